/*
 * Builds the viewer window (menus, a chart and a summary grid below it) and runs every command on
 * it. Form_Load asks for the axis type first; OpenFile then reads a whole file, adds a curve block
 * and a grid row, waits for the colour dialog, and only then hands the points to the chart, fills
 * the row, merges the ranges and rescales the axes through AutoScale. While either dialog waits,
 * busy_ makes file commands and Clear do nothing and turns a close into closePending_, which the
 * waiting code acts on afterwards. Layout is worked out in twips: fitGrid sets the minimum size
 * and Form_Resize places the grid at the bottom with the chart above it.
 */
#include "curves/frmData.h"

#include "curves/CurveGraph.h"
#include "curves/CurveSlots.h"
#include "curves/MainViews.h"
#include "curves/ReadingRhythm.h"
#include "curves/frmColor.h"
#include "curves/frmCurve.h"
#include "curves/frmType.h"
#include "services/Module3.h"
#include "services/Module4.h"
#include "services/Prompt.h"
#include "services/State.h"
#include "platform/AppHome.h"
#include "platform/FileEnding.h"
#include "platform/DialogWait.h"
#include "platform/Grid.h"
#include "platform/Guard.h"
#include "platform/Picture.h"
#include "platform/Placement.h"
#include "platform/QxError.h"
#include "platform/SaveFile.h"
#include "platform/UiServices.h"
#include "platform/WidgetStyle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QGuiApplication>

using namespace qx;
using namespace qx::curves;

// Starts false; OpenFile sets it only when a file states its device, so files that do not leave it
// as it was.
bool frmData::FineCurAxis = false;

namespace {

// Design size of the client area (twips) with one file row.
constexpr int ClientWidth = 12000;
constexpr int ClientHeight = 8000;
// OpenFile refuses a file once this many are shown.
constexpr int MaxFiles = 10;

// Row 0 of the grid, one caption per column in this order.
const char *const Headers[SummaryColumns] = {"Device", "Mode", "Begin Volt", "Cutoff Volt",
                                             "Capacity", "Energy", "Avg Volt", "Title"};
// Designed widths of columns 0 to 6 (twips); a column whose texts need more
// gets what they need. The title column takes the rest of the grid, at
// least TitleWidth.
constexpr int Widths[SummaryColumns - 1] = {1100, 2200, 1000, 1000, 1100, 1100, 1000};
constexpr int TitleWidth = 1000;
// The chart keeps at least this height (twips) when the window shrinks.
constexpr int MinChartHeight = 2400;

// Returns the new action so the caller can keep it in a member and connect it.
QAction *entry(QMenu *menu, const char *name, const char *caption)
{
    QAction *a = menu->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    return a;
}

// Caption of the viewer's message and input boxes.
QString prompt() { return QStringLiteral("Prompt"); }

// Keeps each log record on one line: "a\r\nb" becomes "a  b", with two spaces.
QString oneLine(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

frmData::frmData()
{
    setObjectName(QStringLiteral("frmData"));
    // Closing deletes the window, which is why code that waits for a dialog checks a QPointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    buildMenus();
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    chart_ = new ::CurveGraph(client);
    chart_->setObjectName(QStringLiteral("CurveGraph"));
    gridRun = new Grid(client);
    gridRun->setObjectName(QStringLiteral("gridRun"));
    gridRun->set_Cols(SummaryColumns);
    // Row 0 holds the headers and row 1 the first file; growGrid adds a row for each further file.
    gridRun->set_Rows(2);
    // No scroll bars: the grid is made exactly as tall as its rows, so every row stays in sight.
    gridRun->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridRun->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Chart and menu handlers run through guarded under a tag; gridRun_Click catches its own
    // exceptions instead.
    connect(chart_, &::CurveGraph::DblClick, this,
            [this] { guarded(QStringLiteral("frmData.CurveGraph_DblClick"), [this] { CurveGraph_DblClick(); }); });
    connect(chart_, &::CurveGraph::LblClick, this, [this](int i) {
        guarded(QStringLiteral("frmData.CurveGraph_LblClick"), [&] { CurveGraph_LblClick(i); });
    });
    connect(gridRun, &Grid::Click, this, [this] { gridRun_Click(); });

    // Design client size plus the menu bar, so the client area gets the designed 12000 x 8000
    // twips.
    resize(twipsToPx(ClientWidth), twipsToPx(ClientHeight) + menuBar()->sizeHint().height());
    // Lower limit for the height that Clear shrinks the window back to.
    baseHeight_ = height();
}

frmData::~frmData()
{
    // The viewer's dialogs go with it.
    frmColorForm().unload();
    frmTypeForm().unload();
    frmCurve2Form().unload();
}

void frmData::buildMenus()
{
    QMenuBar *bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    menuOpenData = entry(mnuFile, "menuOpenData", "Open Data");
    menuSavePic = entry(mnuFile, "menuSavePic", "Save Curve");
    menuCapture = entry(mnuFile, "menuCapture", "Save Picture");
    mnuCurve = bar->addMenu(QStringLiteral("Curve"));
    mnuCurve->setObjectName(QStringLiteral("mnuCurve"));
    menuCur = entry(mnuCurve, "menuCur", "Current");
    menuCur->setCheckable(true);
    menuCur->setChecked(true);
    menuLa = entry(mnuCurve, "menuLa", "Label");
    menuLa->setCheckable(true);
    mnuCurve->addSeparator();
    menuTitle = entry(mnuCurve, "menuTitle", "Title");
    menuXY = entry(mnuCurve, "menuXY", "Coordinate Settings");
    menuClear = entry(mnuCurve, "menuClear", "Clear");

    const struct {
        QAction *action;
        const char *tag;
        void (frmData::*handler)();
    } handlers[] = {
        {menuOpenData, "frmData.menuOpenData_Click", &frmData::menuOpenData_Click},
        {menuSavePic, "frmData.menuSavePic_Click", &frmData::menuSavePic_Click},
        {menuCapture, "frmData.menuCapture_Click", &frmData::menuCapture_Click},
        {menuCur, "frmData.menuCur_Click", &frmData::menuCur_Click},
        {menuLa, "frmData.menuLa_Click", &frmData::menuLa_Click},
        {menuTitle, "frmData.menuTitle_Click", &frmData::menuTitle_Click},
        {menuXY, "frmData.menuXY_Click", &frmData::menuXY_Click},
        {menuClear, "frmData.menuClear_Click", &frmData::menuClear_Click},
    };
    // The tag and member pointer are copied into each lambda, because the table is local and is
    // gone once buildMenus returns.
    for (const auto &h : handlers) {
        const QString tag = QLatin1String(h.tag);
        auto handler = h.handler;
        connect(h.action, &QAction::triggered, this, [this, tag, handler] { guarded(tag, [&] { (this->*handler)(); }); });
    }
}

// ------------------------------------------------------------------ loading

void frmData::showViewer()
{
    // True only while Form_Load runs; a call arriving during its wait for the axis-type dialog
    // must not load a second time.
    static bool loading = false;
    if (loading) {
        // The axis-type question of the load is still open.
        if (frmTypeForm().isOpen())
            frmTypeForm().get().raise();
        return;
    }
    if (frmDataForm().isOpen()) {
        frmData &d = frmDataForm().get();
        d.showNormal();
        d.raise();
        d.activateWindow();
        return;
    }
    frmDataForm().unload(); // a viewer that never finished loading
    loading = true;
    // The viewer can be deleted during Form_Load (it closes on delete), so it is watched rather
    // than held by reference.
    QPointer<frmData> d(&frmDataForm().get());
    const bool loaded = d->Form_Load();
    loading = false;
    // Form_Resize runs after show so the layout uses the real client size.
    if (d && loaded) {
        d->show();
        d->Form_Resize();
    }
}

bool frmData::Form_Load()
{
    // Header row plus one file row, plus the grid frame on both sides, converted to twips.
    gridRun->set_Height(2 * gridRun->RowHeight(0) + pxToTwips(2 * gridRun->frameWidth()));
    for (int c = 0; c < SummaryColumns; ++c) {
        gridRun->set_TextMatrix(0, c, QLatin1String(Headers[c]));
        gridRun->set_ColAlignment(c, Grid::AlignCenterCenter);
        if (c < SummaryColumns - 1)
            gridRun->set_ColWidth(c, Widths[c]);
    }
    centreOnScreen(this, 200);

    // Reset before the dialog, which may set XAxisCap.
    FileCount = 0;
    ranges = DataRanges{};
    PauseSecs = ReadingPause;
    XAxisCap = false;

    // The axis type, asked before the window shows.
    QPointer<frmData> self(this);
    // While set, file commands and Clear return at once and a close is deferred (see closeEvent).
    busy_ = true;
    DlgDone = false;
    waitForDialog(&frmTypeForm().fresh());
    if (!self)
        return false;
    busy_ = false;
    // The close came while the dialog waited; returning false keeps showViewer from showing the
    // window.
    if (closePending_)
        return false;

    setWindowTitle(Module3::LangText(XAxisCap ? QStringLiteral("V--A--mAh") : QStringLiteral("V--A--Second")));
    ::CurveGraph &g = *chart_;
    // FileCount is 0 here, so the first legends end in "1".
    const QString n = QString::number(FileCount + 1);
    g.set_LegendText(curveSlot(0, Curve::Voltage), Module3::LangText(QStringLiteral("Voltage") + n));
    g.set_LegendText(curveSlot(0, Curve::Current), Module3::LangText(QStringLiteral("Current") + n));
    g.set_LegendText(curveSlot(0, Curve::PowerOrTemp), Module3::LangText(QStringLiteral("Temp") + n));
    copyFirstChartStyle(g);
    g.set_ShowAxesY1(menuCur->isChecked());
    g.set_Size(true);
    g.ClearAll();
    return true;
}

// ------------------------------------------------------------------- layout

void frmData::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    guarded(QStringLiteral("frmData.Form_Resize"), [this] { Form_Resize(); });
}

// With the designed widths, fixed is 8500 twips, so the minimum width is 200 + 8500 + 1000 = 9700
// twips plus both grid frames and one pixel. The 300 twips in the minimum height are the top
// margin, the gap between chart and grid and the bottom margin.
int frmData::fitGrid()
{
    // Columns 0 to 6 as wide as their texts need (at least as designed).
    int fixed = 0;
    for (int c = 0; c < ColTitle; ++c) {
        const int w = std::max(Widths[c], gridRun->TextWidth(c));
        if (gridRun->ColWidth(c) != w)
            gridRun->set_ColWidth(c, w);
        fixed += w;
    }
    // The smallest window keeps the chart and every row of the grid in sight,
    // and the chart tall enough for its legends to stack inside the plot
    // area (when no height is enough, the legends are too wide to stack).
    const int minWidth = twipsToPx(200 + fixed + TitleWidth) + 2 * gridRun->frameWidth() + 1;
    // Legend height is measured at the chart width of that minimum window: its width less the 200
    // twips of side margins.
    const int legends = chart_->LegendsHeight(twipsToPx(pxToTwips(minWidth) - 200));
    const int chartHeight = std::max(MinChartHeight, legends > 0 ? pxToTwips(legends + 1) : 0);
    centralWidget()->setMinimumSize(minWidth, twipsToPx(gridRun->Height() + 300 + chartHeight) + 1);
    return fixed;
}

void frmData::Form_Resize()
{
    // fitGrid first, so the column widths and the minimum size match the current texts.
    const int fixed = fitGrid();
    const QWidget *client = centralWidget();
    const int cw = pxToTwips(client->width()), ch = pxToTwips(client->height());
    // The grid and chart keep a 100-twip margin at each side and top. For a 12000 x 8000-twip
    // client: gridW 11800, gridTop 7900 - grid height, chart height gridTop - 200, and with
    // designed widths the title column gets 3300 twips less the frames.
    const int gridW = cw - 200;
    const int gridTop = ch - gridRun->Height() - 100;
    const int chartH = gridTop - 200;
    // Inside the grid's frame, the title column takes what the others leave.
    const int titleW = gridW - fixed - pxToTwips(2 * gridRun->frameWidth());
    // A window not yet grown to its minimum keeps the last layout.
    if (titleW < 0 || chartH <= 0)
        return;
    gridRun->move(twipsToPx(100), twipsToPx(gridTop));
    gridRun->set_Width(gridW);
    chart_->setGeometry(twipsRect(100, 100, gridW, chartH));
    gridRun->set_ColWidth(ColTitle, titleW);
}

void frmData::placeTop()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(x(), s.top() + (s.height() - frameGeometry().height()) / 2 - twipsToPx(200));
    }
}

int frmData::rowHeightPx() const { return twipsToPx(gridRun->RowHeight(0)); }

// The window grows by one row's pixels so the chart keeps its height; a maximised or full-screen
// window keeps its size and the chart gives up the room instead.
void frmData::growGrid()
{
    gridRun->set_Rows(gridRun->Rows() + 1);
    gridRun->set_Height(gridRun->Height() + gridRun->RowHeight(0));
    if (!isMaximized() && !isFullScreen()) {
        resize(width(), height() + rowHeightPx());
        placeTop();
    }
    Form_Resize();
}

// --------------------------------------------------------------- open data

void frmData::menuOpenData_Click()
{
    if (busy_)
        return;
    const QString filter = OptCsv ? QStringLiteral("csv file(*.csv)|*.csv") : QStringLiteral("data file(*.dat)|*.dat");
    const QString path = Module4::ShowFileDialog(this, false, QStringLiteral("Open Data"), filter, QString(),
                                                 QString(), QString());
    if (path.isEmpty())
        return;
    OpenFile(path);
}

void frmData::OpenFile(const QString &path)
{
    if (busy_)
        return;
    if (FileCount >= MaxFiles) {
        ui().msgBox(Module3::LangText(QStringLiteral("Beyond the maximum display number!")), MbInformation,
                    Module3::LangText(prompt()));
        return;
    }

    // The whole file first: nothing changes unless it reads completely.
    ReadOptions opt;
    // The separator to use when the file gives none, chosen from the file's name.
    opt.fallbackSeparator = separatorForName(path, OptCsvT);
    opt.xAxisCap = XAxisCap;
    // The reader is given the ranges tracked so far; the ranges it returns replace them below, and
    // only once the file is accepted.
    opt.ranges = ranges;
    ResultData r;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = readResultFile(path, opt);
        QApplication::restoreOverrideCursor();
    }
    if (!r.ok) {
        const QString where = r.errorLine > 0 ? QStringLiteral("line %1: ").arg(r.errorLine) : QString();
        ui().msgBox(Module3::LangText(QStringLiteral("The file was not opened:")) + QStringLiteral("\n") +
                        QFileInfo(path).fileName() + QStringLiteral("\n") + where + r.error,
                    MbCritical, Module3::LangText(prompt()));
        ErrLog(QStringLiteral("ErrOpenData"), path + QStringLiteral(": ") + where + r.error);
        return;
    }

    ::CurveGraph &g = *chart_;
    // The menu bar is disabled and busy_ set for as long as the colour dialog waits.
    busy_ = true;
    menuBar()->setEnabled(false);
    // The first file fills the block the chart already has (Clear and a load leave exactly one);
    // each later file adds a block and a grid row.
    if (FileCount > 0) {
        if (g.Large())
            g.set_Large(false);
        g.set_Size(false); // no mouse zoom with more than one file
        g.set_CurveCount(g.CurveCount() + CurvesPerSet);
        growGrid();
    }
    // Slots of the newest block, counted back from the curve count.
    const int v = lastSetSlot(g.CurveCount(), Curve::Voltage), i = lastSetSlot(g.CurveCount(), Curve::Current);
    const int cap = lastSetSlot(g.CurveCount(), Curve::Capacity), energy = lastSetSlot(g.CurveCount(), Curve::Energy);
    const QString n = QString::number(FileCount + 1);
    g.set_LegendText(v, Module3::LangText(QStringLiteral("Voltage") + n));
    g.set_LegendText(i, Module3::LangText(QStringLiteral("Current") + n));
    // Voltage uses the left axis 0 and current the axis 1, which menuCur shows or hides.
    g.set_CurveAxesY(v, 0);
    g.set_CurveAxesY(i, 1);

    // Colours and legend of the new curves.
    QPointer<frmData> self(this);
    DlgDone = false;
    waitForDialog(&frmColorForm().fresh());
    if (!self)
        return;
    busy_ = false;
    menuBar()->setEnabled(true);
    // busy_ is already cleared, so this close reaches closeEvent's normal path and the window
    // goes.
    if (closePending_) {
        close();
        return;
    }

    g.set_MinX(0);
    // Against capacity the x axis changes its type and is labelled in mAh.
    if (XAxisCap) {
        g.set_xBarType(1);
        g.set_AxesXTxt(QStringLiteral("[mAh]"));
    }
    // The file's own pause, from the seconds of its rows (before the points
    // go to the chart).
    const float filePause = pauseSeconds(usualStep(r.cap));
    g.TakePoints(v, std::move(r.volt), r.xRising);
    g.TakePoints(i, std::move(r.curr), r.xRising);
    g.TakePoints(cap, std::move(r.cap), r.tRising);
    g.TakePoints(energy, std::move(r.energy), r.tRising);
    // Row 0 is the header, so file n is on row n.
    const int row = FileCount + 1;
    for (int c = 0; c < SummaryColumns; ++c)
        gridRun->set_TextMatrix(row, c, r.cells[size_t(c)]);
    Form_Resize(); // the columns widen to values that need it
    if (r.deviceStated)
        FineCurAxis = r.cells[ColDevice] == QStringLiteral("QM-30");
    // The ranges now cover this file as well as those shown before.
    ranges = r.ranges;
    // The largest pause of all files shown, as explained in the header.
    PauseSecs = std::max(PauseSecs, filePause);

    g.set_ShowCurve(v, true);
    g.set_ShowCurve(i, menuCur->isChecked());
    applyLegends();
    AutoScale();
    g.DrawCurve();
    // Raised last, after the legends have been numbered with FileCount + 1.
    FileCount = FileCount + 1;
}

void frmData::applyLegends()
{
    ::CurveGraph &g = *chart_;
    // A current legend shows only when both Label and Current are checked; a voltage legend needs
    // only Label.
    const bool la = menuLa->isChecked(), cur = menuCur->isChecked();
    // One block of CurvesPerSet curves per file.
    for (int file = 0; file < g.CurveCount() / CurvesPerSet; ++file) {
        g.set_ShowLegend(curveSlot(file, Curve::Current), la && cur);
        g.set_ShowLegend(curveSlot(file, Curve::Voltage), la);
    }
    layoutLegends();
}

void frmData::layoutLegends()
{
    // Setting the first file's third legend (never shown here) lays the
    // shown legends out in a column, as a resize of the chart does.
    const int third = curveSlot(0, Curve::PowerOrTemp);
    chart_->set_ShowLegend(third, chart_->ShowLegend(third));
    fitGrid(); // the legends shown may need a taller chart
}

void frmData::AutoScale()
{
    ::CurveGraph &g = *chart_;
    if (g.MaxX() != float(ranges.XMax))
        g.set_MaxX(float(ranges.XMax));
    const AxisEnds v = scaleAxis(ranges.VMax, ranges.VMin, VoltUnit);
    // FineCurAxis picks the 0.05 A unit for the current axis.
    const AxisEnds i = scaleAxis(ranges.IMax, ranges.IMin, FineCurAxis ? FineCurrentUnit : CurrentUnit);
    if (g.MinY(0) != v.bottom)
        g.set_MinY(0, v.bottom);
    if (g.MaxY(0) != v.top)
        g.set_MaxY(0, v.top);
    if (g.MinY(1) != i.bottom)
        g.set_MinY(1, i.bottom);
    if (g.MaxY(1) != i.top)
        g.set_MaxY(1, i.top);
    // Curves break where no reading was taken: seconds further apart than
    // a pause, or against capacity, more than a pause counts at the largest
    // current shown (mAh; a file with no current above 0 never rises).
    g.set_BreakStep(XAxisCap ? pauseCharge(PauseSecs, ranges.IPeak) : PauseSecs);
}

// -------------------------------------------------------- titles, legends

void frmData::menuTitle_Click() { CurveGraph_DblClick(); }

void frmData::CurveGraph_DblClick()
{
    const auto s = ui().inputBox(QStringLiteral("Please input new title"), prompt(), chart_->TitleText());
    // A cancelled box or an empty answer leaves the title unchanged.
    if (s && !s->isEmpty())
        chart_->set_TitleText(*s);
}

void frmData::CurveGraph_LblClick(int Index)
{
    const auto s = ui().inputBox(QStringLiteral("Please input new label"), prompt(), chart_->LegendText(Index));
    if (s && !s->isEmpty()) {
        chart_->set_LegendText(Index, *s);
        layoutLegends(); // the new width may change the columns
    }
}

void frmData::gridRun_Click()
{
    try {
        const int row = gridRun->MouseRow(), col = gridRun->MouseCol();
        // Only the title cells of file rows can be edited; clicks on row 0 or any other column are
        // ignored.
        if (col != ColTitle || row < 1)
            return;
        const auto s = ui().inputBox(QStringLiteral("Please input new title"), prompt(), gridRun->TextMatrix(row, col));
        if (s && !s->isEmpty())
            gridRun->set_TextMatrix(row, col, *s);
    } catch (const std::exception &e) {
        ErrLog(QStringLiteral("ErrTitle2"), QString::fromStdString(e.what()));
    }
}

void frmData::menuCur_Click()
{
    ::CurveGraph &g = *chart_;
    const bool cur = menuCur->isChecked();
    // The current axis, curves and legends follow the check mark together.
    g.set_ShowAxesY1(cur);
    for (int file = 0; file < g.CurveCount() / CurvesPerSet; ++file) {
        g.set_ShowCurve(curveSlot(file, Curve::Current), cur);
        g.set_ShowLegend(curveSlot(file, Curve::Current), menuLa->isChecked() && cur);
    }
    layoutLegends();
    g.DrawCurve();
}

void frmData::menuLa_Click() { applyLegends(); }

void frmData::menuXY_Click()
{
    if (frmCurve2Form().isOpen()) {
        frmCurve2Form().get().raise();
        return;
    }
    frmCurve2Form().fresh().show();
}

// -------------------------------------------------------------------- clear

void frmData::menuClear_Click()
{
    if (busy_)
        return;
    if (ui().msgBox(Module3::LangText(QStringLiteral("Clear Curve?")), MbOkCancel | MbInformation,
                    Module3::LangText(prompt())) != MrOk)
        return;
    ::CurveGraph &g = *chart_;
    g.ClearAll();
    // Only the rows that held files are emptied; the headers stay.
    for (int r = 1; r <= FileCount; ++r)
        for (int c = 0; c < SummaryColumns; ++c)
            gridRun->set_TextMatrix(r, c, QString());
    // Back to one file row, in the grid and in the window.
    const int extra = gridRun->Rows() - 2;
    if (extra > 0) {
        gridRun->set_Rows(2);
        gridRun->set_Height(gridRun->Height() - extra * gridRun->RowHeight(0));
        fitGrid(); // a smaller minimum first, so the window can shrink
        if (!isMaximized() && !isFullScreen()) {
            // Never lower than the height the window was built with.
            resize(width(), std::max(baseHeight_, height() - extra * rowHeightPx()));
            placeTop();
        }
    }
    Form_Resize();
    // Back to one block, the state Form_Load and OpenFile expect for the first file.
    g.set_CurveCount(CurvesPerSet);
    FileCount = 0;
    ranges = DataRanges{};
    PauseSecs = ReadingPause;
    // Mouse zoom comes back, as it is only turned off for more than one file.
    g.set_Size(true);
}

// ----------------------------------------------------------------- pictures

QImage frmData::Capture(bool withGrid)
{
    const QRect c = chart_->geometry();
    const int w = c.width() + twipsToPx(50);
    // Starts at the chart's top-left and adds 50 twips of border; with the grid, it reaches down
    // to the grid's bottom edge.
    const int h = withGrid ? gridRun->geometry().bottom() + 1 - c.top() + twipsToPx(50) : c.height();
    // At least 1 x 1 pixel, even for a collapsed chart.
    return picture::render(QRect(c.topLeft(), QSize(std::max(w, 1), std::max(h, 1))),
                           {chart_, withGrid ? gridRun : nullptr}, palette().color(QPalette::Window));
}

QString frmData::pictureName() const { return Module4::DateStamp(QDateTime::currentDateTime()); }

bool frmData::savePicture(const QString &title, const QString &defaultName, bool withGrid, const QString &tag)
{
    QString path = Module4::ShowFileDialog(this, true, Module3::LangText(title),
                                           QStringLiteral("bmp file(*.bmp)|*.bmp"), defaultName, QString(), QString());
    // A cancelled dialog is no failure, so true is returned.
    if (path.isEmpty())
        return true;
    // The .bmp ending is added when the chosen name lacks it.
    path = withEnding(path, u"bmp");
    QApplication::processEvents();
    QApplication::processEvents();
    QString reason;
    if (!picture::saveBmp(Capture(withGrid), path, &reason)) {
        ErrLog(tag, QStringLiteral("the picture cannot be written to ") + path + QStringLiteral(": ") + reason);
        promptBox(QStringLiteral("Save failed!"), MbCritical);
        return false;
    }
    return true;
}

void frmData::menuCapture_Click()
{
    savePicture(QStringLiteral("Save Picture"), pictureName(), true, QStringLiteral("ErrCapture"));
}

void frmData::menuSavePic_Click()
{
    try {
        // The default name ends with the Device cell of the last file opened.
        const QString device = gridRun->TextMatrix(std::max(FileCount, 1), ColDevice);
        savePicture(QStringLiteral("Save Curve"), pictureName() + QStringLiteral("-") + device, false,
                    QStringLiteral("ErrSavePic"));
    } catch (const std::exception &e) {
        ErrLog(QStringLiteral("ErrSavePic"), QString::fromStdString(e.what()));
    }
}

// ---------------------------------------------------------------- log, close

void frmData::ErrLog(const QString &tag, const QString &description)
{
    const QDateTime now = QDateTime::currentDateTime();
    // A record reads "yyyy-MM-dd HH:mm:ss:[tag]description", ended by CR LF.
    const QString line = now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                         now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(":[") + oneLine(tag) +
                         QLatin1Char(']') + oneLine(description) + QStringLiteral("\r\n");
    savefile::append(homePath(QStringLiteral("qx.log")), line.toUtf8());
}

void frmData::closeEvent(QCloseEvent *e)
{
    if (busy_) {
        // A dialog of an open is waiting: close it first; the open then
        // ends and closes the viewer.
        closePending_ = true;
        // The close is refused; rejecting the waiting dialog lets Form_Load or OpenFile see
        // closePending_ and finish the close.
        e->ignore();
        if (frmColorForm().isOpen())
            frmColorForm().get().reject();
        if (frmTypeForm().isOpen())
            frmTypeForm().get().reject();
        return;
    }
    QMainWindow::closeEvent(e);
}

qx::FormHolder<frmData> &frmDataForm()
{
    // A single holder for the program, created on first use.
    static qx::FormHolder<frmData> holder;
    return holder;
}
