// Where the data viewer breaks its curves: at a pause in a file's own
// rhythm (a step much longer than its usual one, and never less than the
// device tabs' pause), against time and, counted at the largest current,
// against capacity; and with files overlaid.
#include "ViewerFixture.h"

#include "curves/ColorSwatch.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

using namespace qx;
using namespace qx::curves;
using qx::test::colourRuns;
using qx::test::ViewerFixture;

namespace {

struct Row {
    int t;     // s
    float amps;
};

// Rows from `from` to `to` s, `step` s apart, at `amps`.
std::vector<Row> every(int from, int to, int step, float amps)
{
    std::vector<Row> r;
    for (int t = from; t <= to; t += step)
        r.push_back({t, amps});
    return r;
}

std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A result file's data lines: the voltage falls 1 mV a second from `volts`.
QByteArray file(const std::vector<Row> &rows, double volts = 4.0)
{
    QByteArray text = "Time(S),Cur(A),Vol(V)\r\n";
    for (const Row &r : rows)
        text += QByteArray::number(r.t) + ',' + QByteArray::number(r.amps, 'f', 2) + ',' +
                QByteArray::number(volts - 0.001 * r.t, 'f', 3) + "\r\n";
    return text;
}

// Runs of columns as the x values (axis units) they begin and end at.
struct Span {
    double from, to;
};

} // namespace

class ViewerBreaks : public ViewerFixture {
protected:
    // The runs of colour of `curve` on the viewer's chart match `spans` on
    // an x axis from 0 to maxX: the first begins at the plot area's left
    // edge, every end within a column or two of where its x lies (lines two
    // pixels wide reach a column further).
    void expectSpans(frmData &v, int curve, double maxX, const std::vector<Span> &spans)
    {
        CurveGraph &g = v.CurveGraph();
        QCoreApplication::processEvents();
        const QImage pic = g.Picture();
        const int left = 50, width = pic.width() - g.RightMargin() - 50;
        const auto got = colourRuns(g, pic, g.CurveLineColor(curve));
        ASSERT_EQ(got.size(), spans.size()) << "curve " << curve;
        for (size_t k = 0; k < spans.size(); ++k) {
            EXPECT_NEAR(got[k].first, left + spans[k].from / maxX * width, 2) << "curve " << curve << " run " << k;
            EXPECT_NEAR(got[k].second, left + spans[k].to / maxX * width, 2) << "curve " << curve << " run " << k;
        }
    }
    void closeViewer()
    {
        unloadCurveWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// One file, against time and against capacity: where its current and
// voltage curves run, worked from its rows by hand.
TEST_F(ViewerBreaks, AFileBreaksOnlyAtPausesOfItsOwnRhythm)
{
    const struct {
        const char *what;
        std::vector<Row> rows;
        bool capacity;
        double maxX;             // s or mAh
        std::vector<Span> spans; // s or mAh
    } cases[] = {
        // Rows 10 s apart at 0.9 A (2.5 mAh a row): a pause is above 30 s
        // (7.5 mAh), so the rows make a curve and the 60 s hole (15 mAh)
        // breaks it.
        {"10 s rows, time", every(0, 100, 10, 0.9f) + every(160, 240, 10, 0.9f), false, 240, {{0, 100}, {160, 240}}},
        {"10 s rows, capacity", every(0, 100, 10, 0.9f) + every(160, 240, 10, 0.9f), true, 60, {{0, 25}, {40, 60}}},
        // Two rows 10 s apart are a line.
        {"two rows, time", every(0, 12, 12, 0.9f), false, 12, {{0, 12}}},
        {"two rows, capacity", every(0, 12, 12, 0.9f), true, 3, {{0, 3}}},
        // Rows 2 and 3 s apart stay one curve.
        {"2-3 s rows, time", every(0, 60, 5, 0.9f) + every(2, 57, 5, 0.9f), false, 60, {{0, 60}}},
        // 1 s rows still break above 5 s: 8 s without a row (at 0.9 A,
        // 2 mAh against a pause of 1.25 mAh).
        {"1 s rows, time", every(0, 40, 1, 0.9f) + every(48, 80, 1, 0.9f), false, 80, {{0, 40}, {48, 80}}},
        {"1 s rows, capacity", every(0, 40, 1, 0.9f) + every(48, 80, 1, 0.9f), true, 20, {{0, 10}, {12, 20}}},
        // Against capacity the pause counts at the largest current: 5 s at
        // 3 A is 4.17 mAh. 1 s rows at 3 A (0.833 mAh a row) to 20 s
        // (16.67 mAh), none until 26 s, whose row at 2.7 A adds 6 s x 2.7 A
        // = 4.5 mAh (21.17 mAh): a break. On to 40 s at 3 A: 32.83 mAh,
        // the axis to 33.
        {"3 A, 4.5 mAh without a row", every(0, 20, 1, 3) + every(26, 26, 1, 2.7f) + every(27, 40, 1, 3), true, 33,
         {{0, 16.667}, {21.167, 32.833}}},
        // 5 s at 6 A is 8.33 mAh: 4 s without a row at 6 A, 6.67 mAh, is
        // no pause. 1 s rows to 20 s (33.33 mAh), then from 24 s (40 mAh)
        // to 40 s (66.67 mAh; the axis to 67).
        {"6 A, 6.67 mAh without a row", every(0, 20, 1, 6) + every(24, 40, 1, 6), true, 67, {{0, 66.667}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> rows = c.rows;
        std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.t < b.t; });
        home.write("rows.csv", file(rows));
        frmData &v = openViewer(c.capacity);
        ASSERT_TRUE(open(v, home.file("rows.csv")));
        ASSERT_FLOAT_EQ(v.CurveGraph().MaxX(), float(c.maxX));
        // The current first, drawn over the voltage; then the voltage alone.
        expectSpans(v, 1, c.maxX, c.spans);
        v.menuCur->trigger();
        ASSERT_FALSE(v.menuCur->isChecked());
        expectSpans(v, 0, c.maxX, c.spans);
        closeViewer();
    }
}

// Overlaid files share the chart's one pause, the largest of theirs: a file
// of 10 s rows stays a curve whichever file came first, and a 60 s hole in
// a file of 1 s rows is longer than either pause.
TEST_F(ViewerBreaks, OverlaidFilesKeepTheSlowestRhythmWhole)
{
    home.write("slow.csv", file(every(0, 100, 10, 0.9f) + every(160, 240, 10, 0.9f), 4.0));
    home.write("fast.csv", file(every(0, 40, 1, 0.5f) + every(100, 150, 1, 0.5f), 3.0));
    const std::vector<Span> slow = {{0, 100}, {160, 240}}, fast = {{0, 40}, {100, 150}};
    for (const bool slowFirst : {true, false}) {
        SCOPED_TRACE(slowFirst ? "slow file first" : "fast file first");
        frmData &v = openViewer();
        // Only the voltage curves, the second green.
        v.menuCur->trigger();
        ASSERT_FALSE(v.menuCur->isChecked());
        ASSERT_TRUE(open(v, home.file(slowFirst ? "slow.csv" : "fast.csv")));
        ASSERT_TRUE(open(v, home.file(slowFirst ? "fast.csv" : "slow.csv"), [](frmColor &d) {
            setSwatch(d.lblVolColor, 0x00FF00);
            d.cmdOK->click();
        }));
        ASSERT_NE(v.CurveGraph().CurveLineColor(0), v.CurveGraph().CurveLineColor(5));
        ASSERT_FLOAT_EQ(v.CurveGraph().MaxX(), 240);
        expectSpans(v, 0, 240, slowFirst ? slow : fast);
        expectSpans(v, 5, 240, slowFirst ? fast : slow);
        closeViewer();
    }
}
