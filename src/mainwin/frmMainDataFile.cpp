// The result data file: "Save Data" and the automatic save at the end of a
// test (format and names: ResultFile.h).
#include "mainwin/frmMain.h"

#include "curves/CurveGraph.h"
#include "curves/CurveSlots.h"
#include "link/ModelTable.h"
#include "services/Module3.h"
#include "services/Module4.h"
#include "services/Prompt.h"
#include "services/State.h"
#include "mainwin/ResultColumns.h"
#include "mainwin/ResultFile.h"
#include "panel/DevCtrl.h"
#include "platform/AppHome.h"
#include "platform/FileEnding.h"
#include "platform/Grid.h"
#include "platform/QxError.h"
#include "platform/SaveFile.h"
#include "platform/UiServices.h"
#include "tools/ToolPanel.h"

#include <QAction>
#include <QDir>

using qx::curves::Curve;
using qx::curves::curveSlot;

namespace {

// Everything the file says about channel chn of device Index, as the views
// hold it: the content, its points held where the chart keeps them.
qx::ResultSaves::Job gather(const frmMain &w, int Index, int chn)
{
    using namespace qx;
    ResultSaves::Job job;
    resultfile::Content &c = job.content;
    c.sep = resultfile::separator(OptCsv, OptCsvT);

    const ::DevCtrl &p = w.DevCtrl(Index);
    if (p.StepListCnt() > 1 && !p.tStepList(1, 1).isEmpty() && p.Test() == 3 && !dev(Index).Chained) {
        for (int r = 0; r < p.StepListCnt(); ++r)
            c.stepRows.push_back({p.tStepList(r, 0), p.tStepList(r, 1), p.tStepList(r, 2), p.tStepList(r, 3)});
    } else {
        // The figures of the run whose points the curves hold, as it left
        // them: the row may show another link's since (a new Connect empties
        // it while the curves stay).
        const Grid &g = w.gridRun(Index);
        const QStringList &kept = chan(Index, chn).RowOfPoints;
        for (int col = 0; col < resultgrid::SummaryColumns; ++col) {
            c.headers[size_t(col)] = g.TextMatrix(0, col);
            c.cells[size_t(col)] = kept.size() == resultgrid::SummaryColumns ? kept[col] : g.TextMatrix(chn + 1, col);
        }
    }

    const ::CurveGraph &graph = w.CurveGraph(Index);
    c.title = graph.TitleText();
    if (dev(Index).HasTemp && w.menuTemp->isChecked())
        c.columns = resultfile::Columns::WithTemp;
    else if (models::countsMilliamps(DevType[Index]))
        c.columns = resultfile::Columns::CurMilli;
    c.milliAmpDigits = CurScale[Index] != 100;
    c.runSeconds = chan(Index, chn).LogSeconds;

    const int v = curveSlot(chn, Curve::Voltage), cur = curveSlot(chn, Curve::Current),
              third = curveSlot(chn, Curve::PowerOrTemp);
    const int32_t count = graph.DpCnt(v);
    const bool temp = c.columns == resultfile::Columns::WithTemp;
    // The current and third curves are filled together with the voltage
    // curve; one that fell behind fails the save rather than write zeros.
    if (graph.DpCnt(cur) < count || (temp && graph.DpCnt(third) < count))
        raise(ErrSubscript);
    const int32_t from = std::max(RunStartPt[Index][chn], 0);
    if (from >= count)
        return job;
    // Points 0 .. DpCnt - 1 of a curve are held in memory (only its spare
    // slots may not be).
    job.held = {graph.SharePoints(v), graph.SharePoints(cur), temp ? graph.SharePoints(third) : nullptr};
    resultfile::Points &pts = c.points;
    pts.vol = job.held[0]->data() + from;
    pts.cur = job.held[1]->data() + from;
    if (temp)
        pts.third = job.held[2]->data() + from;
    pts.count = size_t(count - from);
    return job;
}

} // namespace

void frmMain::keepRowOfPoints(int Index, int chn)
{
    using namespace qx;
    QStringList row;
    const Grid &g = gridRun(Index);
    for (int col = 0; col < resultgrid::SummaryColumns; ++col)
        row << g.TextMatrix(chn + 1, col);
    chan(Index, chn).RowOfPoints = row;
}

void frmMain::saveResult(int Index, int chn, const QString &path, SaveKind kind, qx::ResultSaves::Done done)
{
    qx::ResultSaves::Job job;
    try {
        job = gather(*this, Index, chn);
    } catch (const std::exception &e) {
        saves_->failLater(QString::fromUtf8(e.what()), std::move(done));
        return;
    }
    saves_->start(path, kind, std::move(job), std::move(done));
}

void frmMain::finishSaves() { saves_->finish(); }

void frmMain::WriteDataFile(int Index, int chn, const QString &FileName, std::function<void(bool written)> done)
{
    saveResult(Index, chn, FileName, SaveKind::Replace,
               [FileName, done = std::move(done)](const QString &saved, const QString &failure) {
                   if (saved.isEmpty())
                       ErrLog(QStringLiteral("ErrWriteData"), FileName + QStringLiteral(": ") + failure);
                   if (done)
                       done(!saved.isEmpty());
               });
}

void frmMain::menuSaveData_Click()
{
    using namespace qx;
    try {
        const int dev = CurDev;
        const ::DevCtrl &p = DevCtrl(dev);
        const int chn = qx::tools::panelChannel(&p);
        if (runOpen(dev, chn))
            return;
        QString title = Module3::LangText(QStringLiteral("Save Data--Device%1").arg(dev + 1));
        // The model of the run the file holds (the row says "No Device"
        // once its link has ended).
        const QStringList &kept = chan(dev, chn).RowOfPoints;
        const QString model = kept.size() == resultgrid::SummaryColumns ? kept[resultgrid::Model]
                                                                         : gridRun(dev).TextMatrix(chn + 1, resultgrid::Model);
        const QString name = resultfile::dialogName(QDateTime::currentDateTime(), model, dev, chn, p.Dev2S());
        if (p.Dev2S())
            title += QStringLiteral("-Channel%1").arg(chn + 1);
        const QString ext = resultfile::extension(OptCsv);
        const QString filter = resultfile::dialogFilter(OptCsv);
        QString path = Module4::ShowFileDialog(this, true, title, filter, name, QString(), QString());
        if (path.isEmpty())
            return;
        path = withEnding(path, ext);
        // The file is written meanwhile; a failure is told when it is known.
        WriteDataFile(dev, chn, path, [](bool written) {
            if (!written)
                promptBox(QStringLiteral("Save failed!"), MbCritical);
        });
    } catch (const std::exception &e) {
        ErrLog(QStringLiteral("ErrSaveData"), QString::fromUtf8(e.what()));
    }
}

void frmMain::AutoSaveData(int Index, int chn, std::function<void(const QString &saved)> done, const QDateTime &when)
{
    using namespace qx;
    const auto failed = [this, Index, chn](const QString &tag, const QString &description) {
        runRecordFailed(Index, chn, RunRecord::Data, tag, description);
    };
    QString path;
    try {
        const QString folder = homePath(QStringLiteral("Data"));
        if (!QDir().mkpath(folder)) {
            saves_->failLater(folder + QStringLiteral(": cannot create the folder"),
                              [failed, done](const QString &, const QString &failure) {
                                  failed(QStringLiteral("ErrSaveData"), failure);
                                  if (done)
                                      done(QString());
                              });
            return;
        }
        const QString model = gridRun(Index).TextMatrix(chn + 1, resultgrid::Model);
        path = folder + QLatin1Char('/') + resultfile::autoName(when, model, Index, chn, OptCsv);
    } catch (const std::exception &e) {
        saves_->failLater(QString::fromUtf8(e.what()), [failed, done](const QString &, const QString &failure) {
            failed(QStringLiteral("ErrSaveData"), failure);
            if (done)
                done(QString());
        });
        return;
    }
    // A new file, never one that is there (another instance's result of
    // the same second, model, tab and channel).
    saveResult(Index, chn, path, SaveKind::NewFile,
               [failed, done, path](const QString &saved, const QString &failure) {
                   if (saved.isEmpty())
                       failed(QStringLiteral("ErrWriteData"), path + QStringLiteral(": ") + failure);
                   if (done)
                       done(saved);
               });
}
