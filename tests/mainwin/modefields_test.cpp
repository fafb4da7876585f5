// The setting boxes of a channel by mode and model, and the capacity and
// energy cells.
#include "MainFixture.h"

#include "curves/CurveGraph.h"
#include "curves/ResultReader.h"
#include "mainwin/ModeFields.h"
#include "mainwin/ResultColumns.h"
#include "panel/DevCtrl.h"
#include "platform/Grid.h"

using namespace qx;
using namespace qx::modefields;
using qx::test::MainFixture;

namespace {

// "caption|unit|text|enabled" for one box.
Box box(const char *desc)
{
    // The four fields map in order to caption, unit, text and enabled, and any fourth field other
    // than "1" means disabled, so "Cells||12|1" gives an empty unit and an enabled box.
    const QStringList f = QString::fromUtf8(desc).split('|');
    return {f[0], f[1], f[2], f[3] == "1"};
}

std::string show(const Box &b)
{
    // The first arg call fills %1 to %3 with the strings and the second fills %4. Expected and
    // actual boxes are both rendered this way, so a failed comparison prints all four fields side
    // by side.
    return QStringLiteral("%1|%2|%3|%4").arg(b.caption, b.unit, b.text).arg(b.enabled ? 1 : 0).toStdString();
}

// One table row: a label for the trace, the layout input, and the expected descriptors of the set,
// limit and third boxes.
struct Case {
    const char *what;
    Input in;
    const char *set, *limit, *third;
};

// The defaults are a current scale of 100, a power scale of 1, last discharge mode 0, no CV flag
// and one channel. Most rows therefore give only the model, the mode and the three raw settings.
Input in(int type, int mode, int32_t val, int32_t lmt, int32_t tim, int curScale = 100, int pwrScale = 1,
         int lastDis = 0, bool cv = false, bool two = false)
{
    Input i;
    i.devType = type;
    i.mode = mode;
    i.setVal = val;
    i.setLmt = lmt;
    i.setTim = tim;
    i.curScale = curScale;
    i.pwrScale = pwrScale;
    i.lastDisMode = lastDis;
    i.cvFlag = cv;
    i.dev2S = two;
    return i;
}

// The third box that most rows expect unchanged from the raw time setting of 30.
const char *const Time30 = "Max Time|M|30|1";

} // namespace

TEST(ModeFields, LayoutByModelAndMode)
{
    // Worked scales from the rows: 150 at current scale 100 shows "1.50" A, 1234 at scale 1000
    // shows "1.234", and 255 at power scale 10 shows "25.5" W. A box whose enabled flag is 0 still
    // carries its text.
    const Case cases[] = {
        // group 1: discharge, charge profiles by cells, constant voltage
        {"1 D-CC", in(1, 0, 150, 420, 30), "Test Val|A|1.50|1", "Cutoff Volt|V|4.20|1", Time30},
        {"1 C-CV", in(1, 6, 150, 420, 30), "Test Val|A|1.50|1", "Voltage|V|4.20|1", Time30},
        {"3 cells 112", in(3, 2, 150, 112, 30), "Test Val|A|1.50|1", "Cells||12|1", Time30},
        {"3 cells 1", in(3, 5, 150, 1, 30), "Test Val|A|1.50|1", "Cells||1|1", Time30},
        {"two-channel captions", in(1, 0, 150, 420, 30, 100, 1, 0, false, true), "Test Val|A|1.50|1",
         "Cutoff V|V|4.20|1", "Time|M|30|1"},
        // group 2
        {"5 power scale 10", in(5, 1, 255, 420, 30, 1000, 10), "Test Val|W|25.5|1", "Cutoff Volt|V|4.20|1", Time30},
        {"6 power scale 1", in(6, 1, 25, 420, 30), "Test Val|W|25|1", "Cutoff Volt|V|4.20|1", Time30},
        {"5 C-CV", in(5, 7, 1500, 420, 200, 1000), "Test Val|A|1.50|1", "Voltage|V|4.20|1", "Cutoff Curr|A|0.20|1"},
        {"5 mode 8", in(5, 8, 1500, 420, 200, 1000), "Test Val|A|0.00|0", "Cutoff Volt|V|0.00|0",
         "Cutoff Curr|A|0.20|1"},
        {"5 mode 9", in(5, 9, 1500, 204, 30, 1000), "Test Val|A|1.50|1", "Cells||4|1", Time30},
        // group 3
        {"36 D-CC", in(36, 0, 1234, 420, 30, 1000), "Test Val|A|1.234|1", "Cutoff Volt|V|4.20|1", Time30},
        {"36 C-CV", in(36, 2, 1234, 420, 56, 1000), "Test Val|A|1.234|1", "Voltage|V|4.20|1",
         "Cutoff Curr|A|0.056|1"},
        {"9 with LastDisMode 1", in(9, 2, 150, 420, 20, 100, 1, 1), "Test Val|A|1.50|1", "Voltage|V|4.20|1",
         "Cutoff Curr|A|0.20|1"},
        {"37 D-CP", in(37, 1, 80, 420, 30, 100, 10, 1), "Test Val|W|8.0|1", "Cutoff Volt|V|4.20|1", Time30},
        // group 4
        {"28 CV, CvFlag", in(28, 1, 150, 420, 20, 100, 1, 0, true), "Test Val|A|1.50|0", "Voltage|V|4.20|0",
         "Cutoff Curr|A|0.20|1"},
        {"39 CV, no CvFlag", in(39, 1, 150, 420, 30), "Test Val|A|1.50|1", "Voltage|V|4.20|1", Time30},
        {"9 with LastDisMode 0", in(9, 1, 150, 420, 30), "Test Val|A|1.50|1", "Voltage|V|4.20|1", Time30},
        {"8 D-CC", in(8, 0, 150, 420, 30), "Test Val|A|1.50|1", "Cutoff Volt|V|4.20|1", Time30},
        // group 5
        {"26 meter", in(26, 1, 150, 420, 30), "Test Val|A|1.50|1", "Cutoff Volt|V|4.20|0", Time30},
        {"11 D-CP", in(11, 1, 25, 420, 30), "Test Val|W|25|1", "Cutoff Volt|V|4.20|1", Time30},
        {"11 mode 2", in(11, 2, 150, 420, 30), "Current|A|1.50|1", "Test Val|V|4.20|1", Time30},
        {"11 mode 3", in(11, 3, 150, 420, 30), "Test Val|A|1.50|0", "Cutoff Volt|V|4.20|0", Time30},
        {"11 mode 4", in(11, 4, 150, 420, 30), "Current|A|1.50|1", "Test Val|V|4.20|1", Time30},
        {"35 mode 0", in(35, 0, 1234, 420, 30, 1000), "Test Val|A|1.234|1", "Cutoff Volt|V|4.20|1", Time30},
        {"35 mode 5", in(35, 5, 1234, 420, 30, 1000), "Test Val|A|1.234|1", "Cutoff Volt|V|4.20|1", Time30},
        {"35 mode 1", in(35, 1, 25, 420, 30, 1000), "Test Val|W|25|1", "Cutoff Volt|V|4.20|1", Time30},
        {"9 with LastDisMode 2", in(9, 0, 150, 420, 30, 100, 1, 2), "Test Val|A|1.50|1", "Cutoff Volt|V|4.20|1",
         Time30},
        // group 6
        {"40 D-CC", in(40, 0, 1500, 420, 30, 1000), "Test Val|A|1.500|1", "Cutoff Volt|V|4.20|1", "Max Time|M|0|1"},
        {"40 C-CV", in(40, 1, 1500, 420, 200, 1000), "Test Val|mA|1.500|1", "Cutoff Volt|V|4.20|1",
         "Cutoff Curr|mA|0.200|1"},
        // group 7
        {"41 D-CV", in(41, 1, 150, 420, 30), "Test Val|A|0.00|0", "Test Val|V|4.20|1", Time30},
        {"51 meter", in(51, 0, 150, 420, 30), "Test Val|A|1.50|1", "Cutoff Volt|V|4.20|1", Time30},
    };
    // SCOPED_TRACE attaches the row's label to every failure inside this iteration.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The layout is indexed by SetBox, LimitBox and ThirdBox, and all three boxes are compared
        // for every row.
        const Layout l = layout(c.in);
        EXPECT_EQ(show(l[SetBox]), show(box(c.set)));
        EXPECT_EQ(show(l[LimitBox]), show(box(c.limit)));
        EXPECT_EQ(show(l[ThirdBox]), show(box(c.third)));
    }
}

TEST(ModeFields, ScaleOfZeroIsADivisionError)
{
    Input i = in(1, 0, 150, 420, 30);
    i.curScale = 0;
    // ADD_FAILURE is reached only if layout returns normally. A QxError with another code fails
    // the EXPECT instead.
    try {
        layout(i);
        ADD_FAILURE() << "no error";
    } catch (const QxError &e) {
        EXPECT_EQ(e.code(), ErrDivByZero);
    }
    // Model 6 mode 1 is a power row, so a zero current scale still lays out, and raw 25 at power
    // scale 1 shows "25".
    i = in(6, 1, 25, 420, 30, 0, 1);  // the power mode does not divide by the current scale
    EXPECT_EQ(layout(i)[SetBox].text, "25");
}

// The panel's three boxes of a channel as "caption|unit|text|enabled ; ...".
std::string panelBoxes(const DevCtrl &p, int chn)
{
    // QString::arg fills the lowest-numbered markers first, so the three strings plus one int per
    // box fill %1 to %12 in order. Each group is caption, unit, text and enabled, with the groups
    // joined by " ; ".
    return QStringLiteral("%1|%2|%3|%4 ; %5|%6|%7|%8 ; %9|%10|%11|%12")
        .arg(p.lSval(chn), p.lSvalt(chn), p.tSval(chn))
        .arg(p.SvalEnable(chn) ? 1 : 0)
        .arg(p.lSlmt(chn), p.lSlmtt(chn), p.tSlmt(chn))
        .arg(p.SlmtEnable(chn) ? 1 : 0)
        .arg(p.lStim(chn), p.lStimt(chn), p.tStim(chn))
        .arg(p.StimEnable(chn) ? 1 : 0)
        .toStdString();
}

// Sets up device 0 as identification would (model, scales, mode list) and writes raw channel
// settings, then drives the main window from the fixture's loaded instance.
struct PanelFields : MainFixture {
    void identify(int type, std::initializer_list<const char *> modes, bool two = false)
    {
        DevType[0] = type;  // as identification sets the model's tables
        // These scales match the defaults of in(), so panel texts can be compared with the layout
        // rows above.
        CurScale[0] = VolScale[0] = 100;
        PwrScale[0] = 1;
        DevCtrl &p = w->DevCtrl(0);
        p.set_Dev2S(two);
        // The list is cleared first, so an entry's position equals the mode number that selects
        // it.
        p.ModeClr();
        for (const char *m : modes)
            p.ModeAdd(m);
    }
    void settings(int chn, int mode, int32_t val, int32_t lmt, int32_t tim)
    {
        ChannelState &c = chan(0, chn);
        c.Mode = mode;
        c.SetVal = val;
        c.SetLmt = lmt;
        c.SetTim = tim;
    }
    frmMain *w = &load();
};

// With no model identified, ShowModeFields leaves the designer caption, the disabled state, the
// "00.00" text and "No Device" as they were. It also writes no capacity cell, even though Cap is
// 1.
TEST_F(PanelFields, NoIdentifiedDeviceChangesNothing)
{
    DevCtrl &p = w->DevCtrl(0);
    p.set_lSval(0, "design:");
    p.set_SvalEnable(0, false);
    settings(0, 1, 150, 420, 30);
    chan(0, 0).Cap = 1;
    w->ShowModeFields(0, 0);
    EXPECT_EQ(p.lSval(0), "design:");
    EXPECT_FALSE(p.SvalEnable(0));
    EXPECT_EQ(p.tSval(0), "00.00");
    EXPECT_EQ(p.tMode(), "No Device");
    EXPECT_EQ(w->gridRun(0).TextMatrix(1, 4), "") << "no capacity refresh";
}

TEST_F(PanelFields, PanelShowsTheLayoutAndTheCapacityCells)
{
    identify(11, {"D-CC", "D-CP", "C-CV", "Meter", "D-CV"});
    // Model 11 mode 3 matches the layout row "11 mode 3", with both value boxes disabled. On the
    // panel, captions gain a trailing colon.
    settings(0, 3, 150, 420, 30);
    chan(0, 0).Cap = 2.5f;
    chan(0, 0).Energy = 9.25f;
    w->ShowModeFields(0, 0);
    DevCtrl &p = w->DevCtrl(0);
    EXPECT_EQ(p.tMode(), "Meter");
    EXPECT_EQ(panelBoxes(p, 0), "Test Val:|A|1.50|0 ; Cutoff Volt:|V|4.20|0 ; Max Time:|M|30|1");
    // Channel 0 occupies grid row 1, and columns 4 and 5 hold capacity and energy. A Cap of 2.5 is
    // below ten, so it shows in milli units as "2500mAh".
    EXPECT_EQ(w->gridRun(0).TextMatrix(1, 4), "2500mAh");
    EXPECT_EQ(w->gridRun(0).TextMatrix(1, 5), "9250mWh");

    // Leaving the disabling mode enables both boxes again.
    settings(0, 2, 150, 420, 30);
    w->ShowModeFields(0, 0);
    EXPECT_EQ(p.tMode(), "C-CV");
    EXPECT_EQ(panelBoxes(p, 0), "Current:|A|1.50|1 ; Test Val:|V|4.20|1 ; Max Time:|M|30|1");

    // A mode index without a list entry keeps the mode box and still lays out.
    settings(0, 7, 150, 420, 30);
    // Mode 7 is past the five list entries, so the mode box keeps "C-CV" while the set box follows
    // the layout for mode 7.
    w->ShowModeFields(0, 0);
    EXPECT_EQ(p.tMode(), "C-CV");
    EXPECT_EQ(p.lSval(0), "Test Val:");
}

TEST_F(PanelFields, TwoChannelPanelLaysOutEachChannel)
{
    // Model 17 on a two-channel panel uses the short captions "Cutoff V" and "Time", as in the
    // layout row "two-channel captions".
    identify(17, {"D-CC", "D-CP"}, true);
    settings(0, 0, 150, 420, 30);
    settings(1, 1, 25, 300, 45);
    // Channel 1 is shown first and then channel 0, and each keeps its own boxes. For example, a
    // limit of 300 becomes "3.00" only on channel 1.
    w->ShowModeFields(0, 1);
    w->ShowModeFields(0, 0);
    DevCtrl &p = w->DevCtrl(0);
    EXPECT_EQ(panelBoxes(p, 0), "Test Val:|A|1.50|1 ; Cutoff V:|V|4.20|1 ; Time:|M|30|1");
    EXPECT_EQ(panelBoxes(p, 1), "Test Val:|W|25|1 ; Cutoff V:|V|3.00|1 ; Time:|M|45|1");
    // Channel 1's cell is row 2, and its capacity, still zero, shows as "0mAh".
    EXPECT_EQ(w->gridRun(0).TextMatrix(2, 4), "0mAh");
    // Channel 2 is past the two channels, so ShowModeFields throws.
    EXPECT_THROW(w->ShowModeFields(0, 2), QxError);
}

TEST_F(PanelFields, CapacityAndEnergyCellsSwitchUnitAtTenAndKeepTheirWidth)
{
    // From a thousand on, one decimal fewer; from ten thousand, none.
    const struct {
        float value;
        const char *cap, *energy;
    } cases[] = {{9.999f, "9999mAh", "9999mWh"}, {10, "10.00Ah", "10.00Wh"}, {12.345f, "12.35Ah", "12.35Wh"},
                 {0.0004f, "0mAh", "0mWh"},      {999.994f, "999.99Ah", "999.99Wh"},
                 {999.996f, "1000.0Ah", "1000.0Wh"}, {3386.34f, "3386.3Ah", "3386.3Wh"},
                 {9999.94f, "9999.9Ah", "9999.9Wh"}, {9999.96f, "10000Ah", "10000Wh"},
                 {12345.6f, "12346Ah", "12346Wh"}};
    for (const auto &c : cases) {
        // Channel 1 writes to grid row 2, and capacity and energy get the same value so both cells
        // follow one rule.
        chan(0, 1).Cap = c.value;
        chan(0, 1).Energy = c.value;
        w->ShowCapacity(0, 1);
        EXPECT_EQ(w->gridRun(0).TextMatrix(2, 4), c.cap) << c.value;
        EXPECT_EQ(w->gridRun(0).TextMatrix(2, 5), c.energy) << c.value;
    }
}

// A 12 V 100 Ah battery gives some 1200 Wh: the figure is whole in its cell
// at the window's default size ("3386.34Wh" was cut there), the result file
// says it as the cell does, and the viewer reads it, and the figures that
// files written before hold, as they stand.
TEST_F(PanelFields, AThousandWattHoursFitTheEnergyCellAndReadBackInTheViewer)
{
    // The window is shown and events are processed so the column widths and font metrics are those
    // of the default window size.
    w->show();
    QCoreApplication::processEvents();
    Grid &g = w->gridRun(0);
    for (const float wh : {999.99f, 1200.0f, 3386.34f, 9999.94f, 12345.6f, 99999.4f}) {
        chan(0, 0).Energy = wh;
        w->ShowCapacity(0, 0);
        // On failure, the text that overflowed is printed.
        EXPECT_LE(g.TextWidth(resultgrid::Energy), g.ColWidth(resultgrid::Energy))
            << g.TextMatrix(1, resultgrid::Energy).toStdString();
    }

    // Save Data's file of a run of 100 Ah and 3386.34 Wh, then a file of
    // the form before.
    CurScale[0] = 100;
    // Fills the first four cells of row 1 as a finished run would, so the saved file carries a
    // device and a mode.
    const char *cells[] = {"QM-01", "D-CC", "12.80V", "10.50V"};
    for (int c = 0; c < 4; ++c)
        g.set_TextMatrix(1, c, QLatin1String(cells[c]));
    // A Cap of 100 is past ten, so the cell reads "100.00Ah", and the energy becomes "3386.3Wh".
    chan(0, 0).Cap = 100;
    chan(0, 0).Energy = 3386.34f;
    w->ShowCapacity(0, 0);
    g.set_TextMatrix(1, resultgrid::AvgVolt, QStringLiteral("12.000V"));
    // Each of the three curves gets two points, at t 0 and 1, so the file has data rows to read
    // back.
    for (const float t : {0.0f, 1.0f}) {
        w->CurveGraph(0).AddXY(0, t, 12.5f);
        w->CurveGraph(0).AddXY(1, t, 10.0f);
        w->CurveGraph(0).AddXY(2, t, 0.0f);
    }
    const QString saved = home.file(QStringLiteral("big.csv"));
    bool written = false;
    // The save reports through the callback, and finishSaves waits for it. written is true only if
    // the callback received ok.
    w->WriteDataFile(0, 0, saved, [&](bool ok) { written = ok; });
    w->finishSaves();
    ASSERT_TRUE(written);
    // The older form writes energy with two decimals. The reader must return it as written rather
    // than reformatting it.
    home.write(QStringLiteral("before.csv"), "Device:QM-01\r\nCapacity:100.00Ah\r\nEnergy:3386.34Wh\r\n"
                                             "Time(S),Cur(A),Vol(V)\r\n0,10.00,12.500\r\n1,10.00,12.500\r\n");
    const struct {
        QString path;
        const char *capacity, *energy;
    } files[] = {{saved, "100.00Ah", "3386.3Wh"}, {home.file(QStringLiteral("before.csv")), "100.00Ah", "3386.34Wh"}};
    for (const auto &f : files) {
        const curves::ResultData r = curves::readResultFile(f.path, curves::ReadOptions{});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.cells[curves::ColCapacity].toStdString(), f.capacity);
        EXPECT_EQ(r.cells[curves::ColEnergy].toStdString(), f.energy);
    }
}
