// The run log of a channel (header at the run start, one line per reading),
// Continue, which reloads it and resumes the run, and Monitor, which records
// curves without a test.
#include "mainwin/frmMain.h"

#include "curves/CurveGraph.h"
#include "curves/CurveSlots.h"
#include "link/COMM.h"
#include "link/Frames.h"
#include "link/ModelTable.h"
#include "services/Module3.h"
#include "platform/Clock.h"
#include "services/RunLog.h"
#include "services/TakeOver.h"
#include "services/State.h"
#include "services/Timer.h"
#include "mainwin/CurveScale.h"
#include "mainwin/ResultColumns.h"
#include "panel/DevCtrl.h"
#include "platform/AppHome.h"
#include "platform/Grid.h"
#include "platform/Numbers.h"
#include "platform/QxError.h"
#include "platform/SaveFile.h"
#include "platform/Second.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <algorithm>
#include <cstdio>
#include <limits>

using qx::curves::Curve;
using qx::curves::curveSlot;

namespace {

// Whether Start may write a new run's header over a log whose last run
// reads so.
bool mayWriteOver(qx::runlog::LastRun last)
{
    using qx::runlog::LastRun;
    return last == LastRun::None || last == LastRun::Saved || (last == LastRun::Ended && !qx::OptSave);
}

// A run log's time (when it was last written) as the information list
// shows it: the time of day, with the month and day before it when it is
// not today, so that the line stays whole at the list's default width with
// " Channel2: " before it at any scale; the tip and the kept log's name
// have the whole date.
QString shownTime(const QDateTime &t)
{
    if (t.date() == QDate::currentDate())
        return t.toString(QStringLiteral("hh:mm"));
    return t.toString(QStringLiteral("MM-dd hh:mm"));
}

// A file name part never leads out of the program folder.
QString namePart(QString s)
{
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s;
}

QString lineNumbers(const std::vector<int> &lines)
{
    QStringList l;
    for (size_t i = 0; i < lines.size() && i < 10; ++i)
        l << QString::number(lines[i]);
    if (lines.size() > 10)
        l << QStringLiteral("...");
    return l.join(QStringLiteral(", "));
}

} // namespace

QString frmMain::RunLogName(int Index, int chn) const
{
    const QString model = gridRun(Index).TextMatrix(chn + 1, qx::resultgrid::Model);
    return qx::homePath(QStringLiteral("qx-%1-%2-%3-%4")
                            .arg(namePart(model), namePart(DevCtrl(Index).tPort()))
                            .arg(Index + 1)
                            .arg(chn + 1));
}

void frmMain::resetRunFailures(int Index, int chn)
{
    runFailures_.at(size_t(Index)).at(size_t(chn)) = 0;
    tellRunRecord(Index, chn, QString());
}

QString frmMain::channelName(int Index, int chn)
{
    return DevCtrl(Index).Dev2S() ? QStringLiteral("Channel%1").arg(chn + 1) : QStringLiteral("Device%1").arg(Index + 1);
}

void frmMain::tellRunRecord(int Index, int chn, const QString &text, const QString &tip)
{
    QListWidget &list = lstInfo(Index);
    QListWidgetItem *line = list.item(5 + chn);
    line->setToolTip(tip);
    if (text.isEmpty()) {
        set_lstInfoLine(Index, 5 + chn, QString());
        return;
    }
    set_lstInfoLine(Index, 5 + chn,
                    QStringLiteral(" ") + qx::Module3::LangText(channelName(Index, chn) + QStringLiteral(": ") + text));
    // The list shows about five lines: this one is brought into view.
    list.scrollToItem(line);
}

void frmMain::runRecordFailed(int Index, int chn, RunRecord what, const QString &tag, const QString &description)
{
    using namespace qx;
    try {
        uint8_t &told = runFailures_.at(size_t(Index)).at(size_t(chn));
        const auto bit = uint8_t(what);
        if (told & bit)
            return;
        told |= bit;
        ErrLog(tag, description);
        const QString lost = what == RunRecord::Log ? QStringLiteral("Run log not saved")
                                                    : QStringLiteral("Data not saved");
        // The error output says it even when the error log cannot be written.
        std::fputs(qPrintable(QStringLiteral("qx-tester: %1: %2: %3\n").arg(channelName(Index, chn), lost, description)),
                   stderr);
        tellRunRecord(Index, chn,
                      told == (uint8_t(RunRecord::Log) | uint8_t(RunRecord::Data)) ? QStringLiteral("Files not saved")
                                                                                   : lost);
    } catch (const std::exception &e) {
        ErrLog(tag, description + QStringLiteral(" (") + QString::fromUtf8(e.what()) + QLatin1Char(')'));
    }
}

qx::runlog::Header frmMain::runLogHeader(int Index, int chn)
{
    using namespace qx;
    const Grid &g = gridRun(Index);
    runlog::Header h;
    h.deviceCaption = g.TextMatrix(0, resultgrid::Model);
    h.model = g.TextMatrix(chn + 1, resultgrid::Model);
    h.modeCaption = g.TextMatrix(0, resultgrid::Mode);
    h.mode = g.TextMatrix(chn + 1, resultgrid::Mode);
    h.beginCaption = g.TextMatrix(0, resultgrid::BeginVolt);
    h.beginVolt = g.TextMatrix(chn + 1, resultgrid::BeginVolt);
    h.temperature = dev(Index).HasTemp && menuTemp->isChecked();
    h.milliAmps = models::countsMilliamps(DevType[Index]);
    return h;
}

void frmMain::WriteRunLogHeader(int Index, int chn, bool keepAnyLog)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    c.BakName = RunLogName(Index, chn);
    resetRunFailures(Index, chn);
    runLogs_.at(size_t(Index)).at(size_t(chn)).close();
    const QString path = c.BakName + QStringLiteral(".bak");
    // A log may be written over only when it holds no reading, or when its
    // run was seen to end and (with automatic saving on) its result file
    // was written. Any other (a test that ended while the program was
    // away, a result file that could not be saved, a log not understood)
    // is all there is of that run: it is kept, never written over; one that
    // cannot be kept leaves this run without files.
    if (QFileInfo(path).isFile()) {
        const std::optional<runlog::Tail> tail = runlog::readTail(path);
        const runlog::LastRun last = tail ? tail->last : runlog::LastRun::Unended;
        if (keepAnyLog || !mayWriteOver(last)) {
            // Why, for the kept log's tip.
            QString why;
            if (keepAnyLog)
                why = QStringLiteral("The device runs another test than the log records");
            else if (!tail || !tail->understood)
                why = QStringLiteral("The log was not understood");
            else if (last == runlog::LastRun::Ended)
                why = QStringLiteral("Its test's result file was not saved");
            else
                why = QStringLiteral("The program did not see its test end");
            if (!keepRunLogAside(Index, chn, path, why)) {
                c.BakName.clear();
                return;
            }
        }
    }
    try {
        runlog::writeHeader(path, runLogHeader(Index, chn));
    } catch (const QxError &e) {
        runRecordFailed(Index, chn, RunRecord::Log, QStringLiteral("ErrBak"), e.description());
    }
}

void frmMain::appendRunLogLine(int Index, int chn, int32_t secs)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    const bool temp = dev(Index).HasTemp && menuTemp->isChecked();
    c.LastLineSecs = secs;
    appendRunLog(Index, chn,
                 runlog::dataLine(secs, c.Cur, CurScale[Index] == 100 ? QStringLiteral("00.00") : QStringLiteral("0.000"),
                                  c.Vol, temp ? std::optional<float>(c.Temp) : std::nullopt));
}

bool frmMain::appendRunLog(int Index, int chn, const QString &line)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    // A log made anew under the run's name (the user or a backup tool moved
    // it away) starts with the run's header and records, as the first did.
    // (Small enough a capture to be held in the function object itself: no
    // allocation for the lines that need no lead, every reading's.)
    const auto lead = [this, Index, chn] {
        const ChannelState &run = chan(Index, chn);
        QStringList l = runlog::headerLines(runLogHeader(Index, chn));
        if (run.LoggedSettings)
            l << runlog::settingsRecord(*run.LoggedSettings);
        if (run.CapBase > 0)
            l << runlog::carriedRecord(double(run.CapBase));
        return l;
    };
    try {
        runLogs_.at(size_t(Index)).at(size_t(chn)).append(c.BakName + QStringLiteral(".bak"), line, lead);
    } catch (const QxError &e) {
        // The reading is still presented; the next one tries again.
        runRecordFailed(Index, chn, RunRecord::Log, QStringLiteral("ErrBak"), e.description());
        return false;
    }
    c.LogEnded = false;
    return true;
}

void frmMain::recordSettings(int Index, int chn, const qx::RunSettings &s)
{
    qx::ChannelState &c = qx::chan(Index, chn);
    if (c.BakName.isEmpty() || c.LoggedSettings == s)
        return;
    // Recorded once written: a failed record is tried again with the next frame.
    if (appendRunLog(Index, chn, qx::runlog::settingsRecord(s)))
        c.LoggedSettings = s;
}

void frmMain::recordCarried(int Index, int chn)
{
    const qx::ChannelState &c = qx::chan(Index, chn);
    if (!c.BakName.isEmpty())
        appendRunLog(Index, chn, qx::runlog::carriedRecord(double(c.CapBase)));
}

void frmMain::recordRunEnd(int Index, int chn)
{
    qx::ChannelState &c = qx::chan(Index, chn);
    if (c.BakName.isEmpty() || c.LogEnded)
        return;
    // The second of the last reading, whose count the capacity is: the
    // seconds counter runs on while the end is processed.
    const int32_t secs = c.LastLineSecs >= 0 ? c.LastLineSecs : qx::TestSecs[Index][chn].load();
    if (appendRunLog(Index, chn, qx::runlog::endRecord(secs, double(c.Cap))))
        c.LogEnded = true;
}

void frmMain::recordSaved(int Index, int chn, const QString &log, const QString &saved)
{
    using namespace qx;
    // Said of an ended run only: a log without its end record is kept. A
    // log moved away meanwhile is not made again for this line alone.
    if (log.isEmpty() || !QFileInfo(log).isFile())
        return;
    QString reason;
    if (!savefile::append(log, runlog::savedRecord(QFileInfo(saved).fileName()).toUtf8() + "\r\n", &reason))
        runRecordFailed(Index, chn, RunRecord::Log, QStringLiteral("ErrBak"), log + QStringLiteral(": ") + reason);
}

void frmMain::showRunTotals(int Index, int chn)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    const int32_t n = CurveGraph(Index).DpCnt(curveSlot(chn, Curve::Voltage)) - RunStartPt[Index][chn];
    if (n > 0)
        c.Energy = std::max(c.Energy, c.VolSum / float(n) * c.Cap);
    ShowCapacity(Index, chn);
}

bool frmMain::noteRunLogRead(const QString &path, const std::optional<qx::LoadedRun> &run)
{
    using namespace qx;
    if (!run) {
        ErrLog(QStringLiteral("ErrCont"), path + QStringLiteral(": cannot be read"));
        return false;
    }
    const std::vector<int> &skipped = run->facts.skipped;
    if (!skipped.empty())
        ErrLog(QStringLiteral("ErrCont"), QStringLiteral("%1: %2 line(s) skipped (line %3)")
                                              .arg(path)
                                              .arg(skipped.size())
                                              .arg(lineNumbers(skipped)));
    return true;
}

bool frmMain::keepRunLogAside(int Index, int chn, const QString &path, const QString &why)
{
    using namespace qx;
    // The writer lets the old file go first.
    runLogs_.at(size_t(Index)).at(size_t(chn)).close();
    const QDateTime t = QFileInfo(path).lastModified();
    // Every field of the time at its full width: kept logs sort by it.
    const QString name =
        QStringLiteral("%1-%2.bak").arg(RunLogName(Index, chn), t.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
    QString reason;
    const QString kept = savefile::keepAside(path, name, &reason);
    if (!kept.isEmpty()) {
        // The list is narrower than a kept log's name: the line says which
        // log it is by its time, the tip where it is.
        tellRunRecord(Index, chn, QStringLiteral("Log %1 kept").arg(shownTime(t)),
                      QStringLiteral("%1; kept as %2").arg(why, QDir::toNativeSeparators(kept)));
        return true;
    }
    // Neither this run's log nor its result file is written: the old run's
    // log is not replaced.
    const QString failure = path + QStringLiteral(": not kept aside: ") + reason;
    runRecordFailed(Index, chn, RunRecord::Log, QStringLiteral("ErrBak"), failure);
    runRecordFailed(Index, chn, RunRecord::Data, QStringLiteral("ErrBak"), failure);
    return false;
}

void frmMain::lookForRunEndedAway(int Index, int chn)
{
    using namespace qx;
    if (chn != 0 && !DevCtrl(Index).Dev2S())
        return;
    const QString path = RunLogName(Index, chn) + QStringLiteral(".bak");
    if (!QFileInfo(path).isFile() || runlog::lastRun(path) != runlog::LastRun::Unended)
        return;
    // Its readings are in the log alone: Continue shows them, the next
    // Start keeps the log aside. The line (as narrow as the list at any
    // scale) gives the time the log was last written, when the program went
    // away, not when the test ended; the tip says so in full.
    const QDateTime written = QFileInfo(path).lastModified();
    tellRunRecord(Index, chn, QStringLiteral("Ended; log %1").arg(shownTime(written)),
                  QStringLiteral("The test ended while the program was away. Its run log was last written %1, "
                                 "when the program went away: %2")
                      .arg(written.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QDir::toNativeSeparators(path)));
}

bool frmMain::resumeRun(int Index, int chn, qx::LoadedRun &&run, int64_t awayMs, int64_t atMs, Resume by)
{
    using namespace qx;
    ChannelState &c = chan(Index, chn);
    resetRun(c);
    c.RowOfPoints.clear();
    ::CurveGraph &g = CurveGraph(Index);
    if (g.Large())
        g.set_Large(false);
    g.set_Size(false);
    // Only this channel's curves are reloaded; the other channel's points,
    // average and energy stay.
    for (const Curve k : curves::AllCurves)
        g.Clear(curveSlot(chn, k));
    RunStartPt[Index][chn] = 0;

    const runlog::Contents &log = run.facts;
    Grid &grid = gridRun(Index);
    if (log.model)
        grid.set_TextMatrix(chn + 1, resultgrid::Model, *log.model);
    if (log.mode)
        grid.set_TextMatrix(chn + 1, resultgrid::Mode, *log.mode);
    if (log.beginVolt)
        grid.set_TextMatrix(chn + 1, resultgrid::BeginVolt, *log.beginVolt);
    if (run.readings == 0)
        return false;

    // The chart's points as read, the scales widened as each point would
    // widen them.
    DeviceState &d = dev(Index);
    float *const extremes[3][2] = {{&d.PlotVMax, &d.PlotVMin}, {&d.PlotIMax, &d.PlotIMin}, {&d.PlotY2Max, &d.PlotY2Min}};
    const float margins[3] = {0.1f, 0.1f, 1.0f};
    for (int k = 0; k < 3; ++k) {
        const LoadedRun::Axis &a = run.axes[size_t(k)];
        curvescale::Pair pr{*extremes[k][0], *extremes[k][1]};
        curvescale::seed(pr, a.first, OptScale, g.MaxY(k), g.MinY(k));
        for (const float v : {a.first, a.max, a.min})
            curvescale::widen(pr, v, margins[k]);
        *extremes[k][0] = pr.max;
        *extremes[k][1] = pr.min;
    }
    c.VolSum = c.VolSum + run.volSum;
    try {
        for (const Curve k : curves::AllCurves)
            g.TakePoints(curveSlot(chn, k), std::move(run.curves[size_t(k)]), std::move(run.summaries[size_t(k)]));
    } catch (const std::exception &e) {
        ErrLog(QStringLiteral("ErrCurve2"), QString::fromUtf8(e.what()));
    }
    const int32_t t = run.last.t;

    const int32_t points = g.DpCnt(curveSlot(chn, Curve::Voltage));
    if (points > 0) // in the form every reading shows it
        grid.set_TextMatrix(chn + 1, resultgrid::AvgVolt, num::format(c.VolSum / float(points), u"0.00") + QLatin1Char('V'));
    grid.set_TextMatrix(chn + 1, resultgrid::CutoffVolt, QString());

    // The run's charge in Ah (the device's own figure at the end the log
    // recorded, and the lines since); the next data frame decides whether
    // it is carried over (the device may still hold the capacity, or the
    // part of it since it last began again from 0).
    const double charge = run.charge;
    c.CapOffset = float(charge);
    c.CapBase = float(std::min(log.carried, charge));
    c.CapResume = true;
    // Until the device's first count the run has the log's charge (and
    // never less after it).
    c.Cap = c.CapOffset;
    c.CapFloor = c.CapOffset;
    showRunTotals(Index, chn);
    // A USB tester's charge is the program's own count: it goes on from
    // the log's last second (the seconds away count at the next reading's
    // current, as any seconds between two readings do).
    if (models::isUsbTester(DevType[Index]))
        c.CapSecs = t;
    // The last reading the log holds, under load: the cut-off should the
    // user stop the run before another.
    c.RunVolText = voltageReadout(Index, float(run.last.vol));
    c.LastLineSecs = t;

    // The log's last line was written within its second: the run goes on
    // from the middle of it, the device's time since then (a take-over)
    // added, as of atMs, and counts on from there, as the device does once
    // the Continue below reaches it. Its minutes so far were sent before.
    const double resumed = t + 0.5 + double(awayMs) / secondMs();
    TestSecs[Index][chn].runFrom(resumed, atMs);
    TotalSecs[Index][chn].runFrom(resumed, atMs);
    c.MinutesSent = TestSecs[Index][chn].load() / 60;
    DevCtrl_TmrShowOn(Index, chn); // the readout shows the run's time at once
    const int32_t total = TotalSecs[Index][chn].load();
    if (dev(Index).CurveMaxT < total)
        dev(Index).CurveMaxT = total;
    CurveAutoScale(Index);
    g.DrawCurve();

    c.BakName = RunLogName(Index, chn);
    c.LoggedSettings = log.settings;
    c.LogEnded = log.ended;
    c.LogSeconds = true;
    c.Run = RunPhase::Live;
    resetRunFailures(Index, chn);
    // The Continue carries the settings the run ran, as its log holds them:
    // a program started anew shows in its boxes only what identified the
    // device (nothing, when that was a parameter frame), and a Continue of
    // zeros would start a test of 0 A without an end.
    if (log.settings) {
        c.Mode = log.settings->mode;
        c.SetVal = log.settings->set;
        c.SetLmt = log.settings->limit;
        c.SetTim = log.settings->third;
        ShowModeFields(Index, chn);
    }
    // A take-over's device runs the test already: the Continue carries the
    // settings, and the frames before and after it are the run's alike. A
    // take-over the user stopped while its log was read sends nothing.
    if (by != Resume::StoppedTakeOver)
        sendRunCommand(Index, chn, models::isUsbTesterFrom320(DevType[Index], DevVer[Index]) ? 1 : 8,
                       by == Resume::Continue);
    SetRunState(Index);
    AdjButtonsFor(Index, false);
    return true;
}

void frmMain::DevCtrl_MonitorClick(int Index, int chn)
{
    using namespace qx;
    ::DevCtrl &panel = DevCtrl(Index);
    // Not while the channel has a run (its curve records then), nor before
    // the device's parameter frames came.
    if (runOpen(Index, chn) || dev(Index).ParCount < 2)
        return;
    if (!panel.TmrCurveEnable(chn)) {
        const ::CurveGraph &g = CurveGraph(Index);
        const int32_t n = g.DpCnt(curveSlot(chn, Curve::Voltage));
        // The curve goes on where it stopped.
        TotalSecs[Index][chn].store(n == 0 ? 0 : num::toInt(g.DpX(curveSlot(chn, Curve::Voltage), n - 1)));
        panel.set_TmrCurveEnable(chn, true);
        Timer::RunCurveSecs(Index, chn);
        set_lstInfoLine(Index, chn + 3,
                        QStringLiteral(" ") + Module3::LangText(channelName(Index, chn) + QStringLiteral(": Monitor ON")));
    } else {
        panel.set_TmrCurveEnable(chn, false);
        Timer::StandCurveSecs(Index, chn);
        set_lstInfoLine(Index, chn + 3, QString());
    }
}
