// Frame layout, value-to-pixel mapping and curve paths of the chart, on a
// fixed picture size with fixed text metrics (5 pixels per character, 12
// high, unless a test says otherwise). Expected pixels are worked out by
// hand.
#include "curves/CurveGraphAxes.h"
#include "curves/CurveGraphPath.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

using namespace qx::curves;

namespace {

constexpr int CharW = 5, CharH = 12;

FrameLayout layout(const ChartProps &p, int W = 600, int H = 300, int charW = CharW)
{
    return layoutFrame(p, W, H, [charW](const QString &s) { return QSize(charW * int(s.size()), CharH); });
}

// The x labels (texts with "00:" or digits only, below the plot) in order.
std::vector<TextItem> xLabels(const FrameLayout &f, int H = 300)
{
    std::vector<TextItem> out;
    for (const TextItem &t : f.labels)
        if (t.topLeft.y() > H - 50)
            out.push_back(t);
    return out;
}

const TextItem *find(const FrameLayout &f, const QString &text)
{
    for (const TextItem &t : f.labels)
        if (t.text == text)
            return &t;
    return nullptr;
}

bool hasLabel(const FrameLayout &f, const QString &text, QPoint topLeft)
{
    for (const TextItem &t : f.labels)
        if (t.text == text && t.topLeft == topLeft)
            return true;
    return false;
}

bool hasLine(const std::vector<QLine> &lines, QLine l)
{
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// The pieces of a curve's path on a picture W x H.
std::vector<std::vector<QPoint>> pathOf(const CurveRec &c, const ChartProps &p, int W = 600, int H = 290)
{
    const Scales s = computeScales(p, W, H, p.RightMargin());
    std::vector<QPoint> out;
    std::vector<size_t> starts;
    buildPath(c, p, mapperFor(p, s, c.AxesY, H), W, out, starts);
    std::vector<std::vector<QPoint>> pieces;
    for (size_t k = 0; k < starts.size(); ++k)
        pieces.emplace_back(out.begin() + long(starts[k]),
                            out.begin() + long(k + 1 < starts.size() ? starts[k + 1] : out.size()));
    return pieces;
}

using Pieces = std::vector<std::vector<QPoint>>;

CurveRec curveOf(std::initializer_list<DataPoint> pts)
{
    CurveTable t;
    for (auto d : pts)
        t.AddXY(0, d.x, d.y);
    return t.curve(0);
}

} // namespace

TEST(ChartFrame, DefaultAxesLabelsAndWatermark)
{
    const ChartProps p;
    const FrameLayout f = layout(p);
    EXPECT_EQ(f.RightMargin, 50);
    for (QLine l : {QLine(45, 40, 45, 250), QLine(50, 255, 550, 255), QLine(555, 250, 555, 40)})
        EXPECT_TRUE(hasLine(f.axisLines, l)) << l.x1() << "," << l.y1();

    // x labels 00:00:00 .. 00:01:00 (40 pixels wide) centred on ticks every
    // 50 pixels, half their height below y = H - 38.
    const char *times[] = {"00:00:00", "00:00:06", "00:00:12", "00:00:18", "00:00:24", "00:00:30",
                           "00:00:36", "00:00:42", "00:00:48", "00:00:54", "00:01:00"};
    for (int i = 0; i <= 10; ++i) {
        const TextItem *t = find(f, times[i]);
        ASSERT_NE(t, nullptr) << times[i];
        EXPECT_EQ(t->topLeft, QPoint(50 + 50 * i - 20, 268)) << times[i];
        EXPECT_TRUE(hasLine(f.axisLines, QLine(50 + 50 * i, 255, 50 + 50 * i, 261)));
    }
    // Left labels 0.00 .. 20.00 ending 16 pixels left of the plot area, ticks
    // at y = 250, 229, ..., 40; right labels 0.00 .. 10.00 from x = 566.
    for (int k = 0; k <= 10; ++k) {
        const int ty = 250 - 21 * k;
        const QString left = QString::number(2.0 * k, 'f', 2), right = QString::number(1.0 * k, 'f', 2);
        EXPECT_TRUE(hasLabel(f, left, QPoint(34 - CharW * int(left.size()), ty - 6))) << left.toStdString();
        EXPECT_TRUE(hasLabel(f, right, QPoint(566, ty - 6))) << right.toStdString();
        EXPECT_TRUE(hasLine(f.axisLines, QLine(45, ty, 39, ty)));
        EXPECT_TRUE(hasLine(f.axisLines, QLine(555, ty, 561, ty)));
    }
    // Units half a division above the top labels: 250 - 21 * 10.5 - 6 = 23.5 -> 24.
    EXPECT_EQ(find(f, "[V]")->topLeft, QPoint(34 - 15, 24));
    EXPECT_EQ(find(f, "[A]")->topLeft, QPoint(566, 24));
    EXPECT_EQ(find(f, "[W]"), nullptr);
    EXPECT_EQ(f.watermark.text, WatermarkText);
    EXPECT_EQ(f.watermark.topLeft, QPoint(550 - 35 - 5, 50));
}

TEST(ChartFrame, RightAxesByVisibility)
{
    struct {
        bool y1, y2;
        int rm;
        std::vector<int> axisX; // right axis lines
        int y1Left, y2Left;     // label x, -1 when absent
    } cases[] = {
        {true, true, 100, {505, 555}, 516, 566},
        {false, true, 50, {555}, -1, 566},
        {false, false, 50, {}, -1, -1},
    };
    for (const auto &c : cases) {
        ChartProps p;
        p.ShowAxesY1 = c.y1;
        p.ShowAxesY2 = c.y2;
        p.MaxY[2] = 50;
        const FrameLayout f = layout(p);
        EXPECT_EQ(f.RightMargin, c.rm);
        int rightLines = 0;
        for (QLine l : f.axisLines)
            rightLines += l.x1() == l.x2() && l.y1() == 250 && l.y2() == 40;
        EXPECT_EQ(rightLines, int(c.axisX.size()));
        for (int x : c.axisX)
            EXPECT_TRUE(hasLine(f.axisLines, QLine(x, 250, x, 40))) << x;
        const TextItem *a1 = find(f, "[A]");
        const TextItem *a2 = find(f, "[W]");
        EXPECT_EQ(a1 ? a1->topLeft.x() : -1, c.y1Left);
        EXPECT_EQ(a2 ? a2->topLeft.x() : -1, c.y2Left);
        if (c.y2) {
            EXPECT_NE(find(f, "50.0"), nullptr); // value axis 2 uses one decimal
        }
    }
}

TEST(ChartFrame, XLabelTexts)
{
    EXPECT_EQ(xLabelText(3725, 0), "01:02:05");
    EXPECT_EQ(xLabelText(360000, 0), "100:00:00");
    // Before the start of a run: a sign before the time.
    EXPECT_EQ(xLabelText(-108, 0), "-00:01:48");
    EXPECT_EQ(xLabelText(-3725, 0), "-01:02:05");
    EXPECT_EQ(xLabelText(-0.4, 0), "00:00:00");
    EXPECT_EQ(xLabelText(-108, 1), "-108");
    EXPECT_EQ(xLabelText(1e30, 1).size(), 16); // held where whole numbers stay exact
    ChartProps p;
    p.xBarType = 1;
    p.MaxX = 2500;
    const FrameLayout f = layout(p);
    for (int i = 0; i <= 10; ++i)
        EXPECT_NE(find(f, QString::number(250 * i)), nullptr) << 250 * i;
}

TEST(ChartFrame, CrowdedTimeLabelsAreLeftOutNeverDrawnOverEachOther)
{
    // Labels 48 pixels wide (6 per character): on ticks 50 apart they would
    // leave 2 pixels, fewer than the 4 a label keeps from the last one shown.
    const struct {
        int W;
        std::vector<std::pair<const char *, int>> shown; // text and left edge
    } cases[] = {
        {600, {{"00:00:00", 26}, {"00:00:12", 126}, {"00:00:24", 226}, {"00:00:36", 326}, {"00:00:48", 426},
               {"00:01:00", 526}}},
        // Ticks 25 apart: every third label.
        {350, {{"00:00:00", 26}, {"00:00:18", 101}, {"00:00:36", 176}, {"00:00:54", 251}}},
        // Ticks 90 apart: all of them.
        {1000, {{"00:00:00", 26}, {"00:00:06", 116}, {"00:00:12", 206}, {"00:00:18", 296}, {"00:00:24", 386},
                {"00:00:30", 476}, {"00:00:36", 566}, {"00:00:42", 656}, {"00:00:48", 746}, {"00:00:54", 836},
                {"00:01:00", 926}}},
    };
    for (const auto &c : cases) {
        const FrameLayout f = layout(ChartProps{}, c.W, 300, 6);
        std::vector<std::pair<QString, int>> got;
        for (const TextItem &t : xLabels(f))
            got.emplace_back(t.text, t.topLeft.x());
        std::vector<std::pair<QString, int>> want;
        for (const auto &[text, x] : c.shown)
            want.emplace_back(QString::fromLatin1(text), x);
        EXPECT_EQ(got, want) << "W = " << c.W;
        int ticks = 0;
        for (QLine l : f.axisLines)
            ticks += l.y1() == 255 && l.y2() == 261;
        EXPECT_EQ(ticks, 11) << "every tick stays";
    }
    // Whatever the width, no label comes closer than 4 pixels to the one
    // before it.
    for (int W = 120; W <= 1300; W += 7) {
        const std::vector<TextItem> labels = xLabels(layout(ChartProps{}, W, 300, 6));
        ASSERT_FALSE(labels.empty());
        for (size_t k = 1; k < labels.size(); ++k)
            EXPECT_GE(labels[k].topLeft.x() - (labels[k - 1].topLeft.x() + labels[k - 1].size.width()), 4)
                << "W = " << W;
    }
}

TEST(ChartFrame, NumberAxisLabelsHaveTheDecimalsTheirDivisionsNeed)
{
    // Ten divisions of 50 pixels; every label fits beside the next.
    const struct {
        float min, max;
        std::vector<const char *> texts;
    } cases[] = {
        // A file of 2.78 mAh: the axis to 3, labels 0.3 apart.
        {0, 3, {"0.0", "0.3", "0.6", "0.9", "1.2", "1.5", "1.8", "2.1", "2.4", "2.7", "3.0"}},
        {0, 1, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
        {0, 15, {"0.0", "1.5", "3.0", "4.5", "6.0", "7.5", "9.0", "10.5", "12.0", "13.5", "15.0"}},
        {0, 25, {"0.0", "2.5", "5.0", "7.5", "10.0", "12.5", "15.0", "17.5", "20.0", "22.5", "25.0"}},
        // 278.4 apart: whole numbers stand at most 0.4 from their ticks,
        // a seven-hundredth of a division.
        {0, 2784, {"0", "278", "557", "835", "1114", "1392", "1670", "1949", "2227", "2506", "2784"}},
        {0, 100, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        // A zoomed window: 0.125 apart from 1.2 on.
        {1.2f, 2.45f,
         {"1.200", "1.325", "1.450", "1.575", "1.700", "1.825", "1.950", "2.075", "2.200", "2.325", "2.450"}},
    };
    for (const auto &c : cases) {
        ChartProps p;
        p.xBarType = 1;
        p.MinX = c.min;
        p.MaxX = c.max;
        std::vector<QString> got, want;
        for (const TextItem &t : xLabels(layout(p)))
            got.push_back(t.text);
        for (const char *t : c.texts)
            want.emplace_back(QString::fromLatin1(t));
        EXPECT_EQ(got, want) << c.min << " .. " << c.max;
    }
}

TEST(ChartFrame, TheXAxisUnitStandsAtItsEndInsideThePicture)
{
    // Labels 268 to 280 from the top of a 600 x 300 picture; the last tick
    // at x = 550, half a division beyond it 575.
    const struct Case {
        const char *what;
        float max;
        int charW, charH;
        QPoint unit;            // top-left of "[mAh]"
        const char *lastLabel;  // the last label shown
    } cases[] = {
        // "[mAh]" 25 wide centred on 575; "3.0" ends at 557.
        {"beside the last label", 3, 5, 12, {562, 268}, "3.0"},
        // "2784" ends at 560: the unit moves right to keep 4 pixels from it.
        {"moved clear of the last label", 2784, 5, 12, {564, 268}, "2784"},
        // "27840" (35 wide) ends at 567: beside it the unit (35) would end
        // at 606. It goes under the last tick, on the row below.
        {"on the row below", 27840, 7, 12, {532, 280}, "27840"},
        // Texts 20 high: the labels stand at 272 to 292, the row below
        // would end at 312; the unit is held at 280 and the last label,
        // under it, gives way.
        {"the last label gives way", 27840, 7, 20, {532, 280}, "25056"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChartProps p;
        p.xBarType = 1;
        p.MaxX = c.max;
        p.AxesXTxt = QStringLiteral("[mAh]");
        const FrameLayout f = layoutFrame(p, 600, 300, [&](const QString &s) { return QSize(c.charW * int(s.size()), c.charH); });
        const TextItem *unit = find(f, "[mAh]");
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->topLeft, c.unit);
        std::vector<TextItem> labels;
        for (const TextItem &t : f.labels)
            if (t.topLeft.y() > 250 && t.text != "[mAh]")
                labels.push_back(t);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.back().text.toStdString(), c.lastLabel);
    }

    // A time axis says its unit itself: none by default.
    for (const TextItem &t : xLabels(layout(ChartProps{})))
        EXPECT_TRUE(t.text.startsWith("00:")) << t.text.toStdString();

    // Whatever the width, with one or both right axes: the unit inside the
    // picture, and no two texts below the plot closer than 4 pixels side by
    // side.
    for (const bool both : {false, true})
        for (const float max : {3.0f, 2784.0f, 27840.0f})
            for (int W = 150; W <= 1300; W += 7) {
                ChartProps p;
                p.xBarType = 1;
                p.MaxX = max;
                p.ShowAxesY2 = both;
                p.AxesXTxt = QStringLiteral("[mAh]");
                const FrameLayout f = layout(p, W, 300, 7);
                const TextItem *unit = find(f, "[mAh]");
                ASSERT_NE(unit, nullptr);
                EXPECT_GE(unit->topLeft.x(), 0);
                EXPECT_LE(unit->topLeft.x() + unit->size.width(), W) << "W = " << W;
                EXPECT_LE(unit->topLeft.y() + unit->size.height(), 300) << "W = " << W;
                const std::vector<TextItem> row = xLabels(f);
                for (size_t a = 0; a < row.size(); ++a)
                    for (size_t b = a + 1; b < row.size(); ++b) {
                        const QRect ra(row[a].topLeft, row[a].size), rb(row[b].topLeft, row[b].size);
                        EXPECT_FALSE(ra.adjusted(-4, 0, 4, 0).intersects(rb))
                            << row[a].text.toStdString() << " and " << row[b].text.toStdString() << ", W = " << W;
                    }
            }
}

// The texts of one value axis (labels and unit), from the bottom up.
std::vector<std::pair<QString, int>> axisTexts(const FrameLayout &f, int left)
{
    std::vector<std::pair<QString, int>> out;
    for (const TextItem &t : f.labels)
        if ((left < 0 ? t.topLeft.x() + t.size.width() == 34 : t.topLeft.x() == left))
            out.emplace_back(t.text, t.topLeft.y());
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return out;
}

TEST(ChartFrame, ValueLabelsOfAShortChartAreThinnedAndTheUnitKeepsClear)
{
    // Labels 12 high; two may overlap by 2 rows (a sixth) at most.
    using Texts = std::vector<std::pair<QString, int>>;
    const struct {
        int H;
        Texts left, right; // text and top, bottom up
    } cases[] = {
        // Divisions 7 apart: every second label. The unit, half a division
        // above the top label (30.5 -> 30), would overlap it by 8; it moves
        // up to overlap by 2: 34 - 12 + 2 = 24.
        {160,
         {{"0.00", 104}, {"4.00", 90}, {"8.00", 76}, {"12.00", 62}, {"16.00", 48}, {"20.00", 34}, {"[V]", 24}},
         {{"0.00", 104}, {"2.00", 90}, {"4.00", 76}, {"6.00", 62}, {"8.00", 48}, {"10.00", 34}, {"[A]", 24}}},
        // Divisions 2 apart: the next label shown must start 10 rows higher,
        // five divisions up.
        {110, {{"0.00", 54}, {"10.00", 44}, {"20.00", 34}, {"[V]", 24}}, {{"0.00", 54}, {"5.00", 44}, {"10.00", 34}, {"[A]", 24}}},
        // Divisions 15 apart: every label; the unit (26.5 -> 26) moves up two.
        {240,
         {{"0.00", 184}, {"2.00", 169}, {"4.00", 154}, {"6.00", 139}, {"8.00", 124}, {"10.00", 109}, {"12.00", 94},
          {"14.00", 79}, {"16.00", 64}, {"18.00", 49}, {"20.00", 34}, {"[V]", 24}},
         {}},
    };
    for (const auto &c : cases) {
        const FrameLayout f = layout(ChartProps{}, 600, c.H);
        EXPECT_EQ(axisTexts(f, -1), c.left) << "H = " << c.H;
        if (!c.right.empty()) {
            EXPECT_EQ(axisTexts(f, 566), c.right) << "H = " << c.H;
        }
        int ticks = 0;
        for (QLine l : f.axisLines)
            ticks += l.x1() == 45 && l.x2() == 39;
        EXPECT_EQ(ticks, 11) << "every tick stays, H = " << c.H;
    }
}

TEST(ChartFrame, UnitTextsStayInsideThePictureAtEveryHeight)
{
    // 1000 high: half a division above the top label is 950 - 91 x 10.5 - 6
    // = -11.5, above the picture; the unit stands at its top edge instead.
    const FrameLayout tall = layout(ChartProps{}, 600, 1000);
    EXPECT_EQ(find(tall, "[V]")->topLeft, QPoint(19, 0));
    EXPECT_EQ(find(tall, "[A]")->topLeft, QPoint(566, 0));
    EXPECT_NE(find(tall, "20.00"), nullptr);

    // Whatever the height, with both right axes: every text inside the
    // picture, and no two texts of one axis overlapping by more than two
    // rows.
    ChartProps p;
    p.ShowAxesY2 = true;
    for (int H = 100; H <= 1600; H += 11) {
        const FrameLayout f = layout(p, 600, H);
        for (const TextItem &t : f.labels)
            EXPECT_GE(t.topLeft.y(), 0) << t.text.toStdString() << ", H = " << H;
        for (int left : {-1, 516, 566}) {
            const auto texts = axisTexts(f, left);
            ASSERT_GE(texts.size(), 2u) << "H = " << H;
            EXPECT_EQ(texts.back().first, left < 0 ? "[V]" : left == 516 ? "[A]" : "[W]");
            for (size_t k = 1; k < texts.size(); ++k)
                EXPECT_LE(texts[k].second + CharH - texts[k - 1].second, 2)
                    << texts[k].first.toStdString() << " over " << texts[k - 1].first.toStdString() << ", H = " << H;
        }
    }
}

TEST(ChartFrame, GridsReachTheLastLineAndNeverRunAway)
{
    const FrameLayout f = layout(ChartProps{});
    // Major grid: 11 horizontal lines 250 .. 40 and 11 vertical 50 .. 550.
    ASSERT_EQ(f.majorGrid.size(), 22u);
    EXPECT_TRUE(hasLine(f.majorGrid, QLine(50, 40, 550, 40)));
    EXPECT_TRUE(hasLine(f.majorGrid, QLine(550, 250, 550, 40)));
    // Half-division grid: 10 each way, between the major lines.
    ASSERT_EQ(f.halfGrid.size(), 20u);
    EXPECT_TRUE(hasLine(f.halfGrid, QLine(50, 240, 550, 240)));
    EXPECT_TRUE(hasLine(f.halfGrid, QLine(75, 250, 75, 40)));

    // Single-precision steps that would fall just short of the last line.
    for (auto [w, h] : {std::pair{153, 102}, {159, 107}, {701, 407}}) {
        const FrameLayout g = layout(ChartProps{}, w, h);
        EXPECT_EQ(g.majorGrid.size(), 22u) << w << "x" << h;
        EXPECT_TRUE(hasLine(g.majorGrid, QLine(50, 40, w - 50, 40))) << w << "x" << h;
        EXPECT_TRUE(hasLine(g.majorGrid, QLine(w - 50, h - 50, w - 50, 40))) << w << "x" << h;
    }

    // Pictures with no room for a plot: the grid loops end (an endless one
    // runs into the test's time limit).
    for (auto [w, h] : {std::pair{100, 90}, {0, 0}, {60, 40}, {101, 91}}) {
        const FrameLayout g = layout(ChartProps{}, w, h);
        EXPECT_LE(g.majorGrid.size() + g.halfGrid.size(), 48u) << w << "x" << h;
    }
}

TEST(ChartMapping, RangeEndsAndTheSafeBand)
{
    const ChartProps p;
    const Scales s = computeScales(p, 600, 300, 50);
    EXPECT_FLOAT_EQ(s.XScale, 60.0f / 500);
    const Mapper m = mapperFor(p, s, 0, 300);
    EXPECT_EQ(m(0, 0), QPoint(50, 250));
    EXPECT_EQ(m(60, 20), QPoint(550, 40));
    EXPECT_EQ(m(30, 10), QPoint(300, 145));

    // A zero span, huge and non-numeric values all land inside the band.
    ChartProps flat;
    flat.MaxX = flat.MinX = 5;
    flat.MaxY[0] = flat.MinY[0] = 1;
    const Mapper f = mapperFor(flat, computeScales(flat, 600, 300, 50), 0, 300);
    EXPECT_EQ(f(5, 1), QPoint(50, 250)); // nothing to divide: the origin
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (QPoint q : {f(6, 2), f(4, 0), m(1e30f, -1e30f), m(inf, nan), m(-inf, inf)}) {
        EXPECT_LE(std::abs(q.x()), PixelBand);
        EXPECT_LE(std::abs(q.y()), PixelBand);
    }
    EXPECT_EQ(m(1e30f, 0).x(), PixelBand);
}

// Paths on a picture 600 x 290: x 0..60 over pixels 50..550 (x / 0.12 + 50),
// y 0..20 over pixels 240..40 (240 - 10 y). Lines are cut to the band 64
// pixels around the plot area: x -14 .. 614, y -24 .. 304; a line that does
// not come within the line's width and 2 pixels of the plot area (x offsets
// -4 .. 504, y offsets -4 .. 204 at the default width, 2) is left out.
TEST(ChartPath, EveryPointIsJoinedAndLinesAreCutToTheBand)
{
    ChartProps p;
    const struct {
        const char *what;
        std::initializer_list<DataPoint> points;
        Pieces path;
    } cases[] = {
        // 25 lies above MaxY 20, -2 below MinY: joined like the rest (the
        // painter clips the line at the plot area's edge).
        {"out of range, in the band", {{0, -2}, {6, 1}, {12, 25}, {18, 20}, {24, 0}},
         {{{50, 260}, {100, 230}, {150, -10}, {200, 40}, {250, 240}}}},
        // Offsets (0, 10) -> (50, 10000) -> (100, 10): the line leaves the
        // band at y offset 264, 254 / 9990 of the way (x offset 1.27), and
        // comes back 9736 / 9990 of the way down (x offset 98.73).
        {"beyond the band", {{0, 1}, {6, 1000}, {12, 1}}, {{{50, 230}, {51, -24}}, {{149, -24}, {150, 230}}}},
        // Offsets (0, 0) -> (500000, 600000), far past the pixel band: the
        // line keeps its direction and leaves at x offset 264 * 5 / 6 = 220
        // (held at the pixel band's corner it would run at 45 degrees).
        {"past the pixel band", {{0, 0}, {60000, 60000}}, {{{50, 240}, {270, -24}}}},
        // Offsets (-100, 100), left of the band, -> (100, 400), above it:
        // the line passes the plot area's corner 50 pixels above it (y offset
        // 250 at x offset 0): left out. Back to (200, 100): in at x offset
        // 100 + 100 * 136 / 300 = 145.3.
        {"beyond two sides, wide of the corner", {{-12, 10}, {12, 40}, {24, 10}}, {{{195, -24}, {250, 140}}}},
        // (-100, 160) -> (100, 250) passes the corner 3.2 pixels off (y
        // offset 203.2 at x offset -4): drawn from where it enters the band,
        // x offset -64, 36 / 200 of the way (y offset 176.2), to its own
        // pixel above the plot area, and on to (200, 100).
        {"beyond two sides, across the corner", {{-12, 16}, {12, 25}, {24, 10}},
         {{{-14, 64}, {150, -10}, {250, 140}}}},
        // Offsets 210 and 220, both just above the plot area: the line
        // between them is left out, the lines to and from them drawn.
        {"two points just beyond one side", {{0, 1}, {6, 21}, {12, 22}, {18, 1}},
         {{{50, 230}, {100, 30}}, {{150, 20}, {200, 230}}}},
        // (-100, 220) -> (25, 400) passes the corner outside: at x offset -64
        // (0.288 of the way) it is above the band, which it leaves at 0.244.
        // Back to (200, 100): in at x offset 25 + 175 * 136 / 300 = 104.3.
        {"beyond two sides, past the corner", {{-12, 22}, {3, 40}, {24, 10}}, {{{154, -24}, {250, 140}}}},
        // (0, 10) -> (50, 300) leaves at x offset 50 * 254 / 290 = 43.8; the
        // lines on to (100, 400) and (150, 500) lie above the band; the one
        // from (150, 500), the last point above, to (200, 30) comes back at x
        // offset 150 + 50 * 236 / 470 = 175.1.
        {"beyond one side", {{0, 1}, {6, 30}, {12, 40}, {18, 50}, {24, 3}, {30, 4}},
         {{{50, 230}, {94, -24}}, {{225, -24}, {250, 210}, {300, 200}}}},
        // The same with the points above the band a longer run: the line
        // back comes from the last of them, (200, 600), to (250, 30), in at
        // x offset 200 + 50 * 336 / 570 = 229.5.
        {"beyond one side, a longer run", {{0, 1}, {6, 30}, {12, 40}, {18, 50}, {24, 60}, {30, 3}},
         {{{50, 230}, {94, -24}}, {{279, -24}, {300, 210}}}},
        // One point draws nothing visible; two make one line.
        {"one point", {{3, 3}}, {{{75, 210}}}},
        {"two points", {{3, 3}, {9, 4}}, {{{75, 210}, {125, 200}}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pathOf(curveOf(c.points), p), c.path) << c.what;

    // A line 50 pixels wide could touch the plot area from 52 pixels beyond
    // it: the line between the two points just above it is drawn.
    p.Line = 50;
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {6, 21}, {12, 22}, {18, 1}}), p),
              (Pieces{{{50, 230}, {100, 30}, {150, 20}, {200, 230}}}));
    p.Line = 2;

    // A staircase holds each value until the next point, out of the band too:
    // up at x 12 and out, back in and down at x 24.
    p.YStep = true;
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {12, 2}, {24, 1}}), p),
              (Pieces{{{50, 230}, {150, 230}, {150, 220}, {250, 220}, {250, 230}}}));
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {12, 30}, {24, 1}}), p),
              (Pieces{{{50, 230}, {150, 230}, {150, -24}}, {{250, -24}, {250, 230}}}));
    // Right of the band, x offsets 583.3 and 666.7: the level held back
    // into the band is that of the last point out there (y 8), from the
    // band's edge to x 36.
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {70, 5}, {80, 8}, {36, 2}}), p),
              (Pieces{{{50, 230}, {614, 230}}, {{614, 160}, {350, 160}, {350, 220}}}));
}

TEST(ChartPath, APointThatIsNoNumberBreaksTheCurve)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ChartProps p;
    // Not joined to the axis origin (50, 240), nor across: the curve stops
    // before the point and goes on after it.
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {6, 2}, {12, nan}, {18, 3}, {24, 4}}), p),
              (Pieces{{{50, 230}, {100, 220}}, {{200, 210}, {250, 200}}}));
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {6, 2}, {nan, 5}, {18, 3}, {24, 4}}), p),
              (Pieces{{{50, 230}, {100, 220}}, {{200, 210}, {250, 200}}}));
    // A first point that is no number starts nothing; the next one does.
    EXPECT_EQ(pathOf(curveOf({{nan, 1}, {6, 2}, {12, 3}}), p), (Pieces{{{100, 220}, {150, 210}}}));
    // A point out of the band after the break: the new piece starts where
    // the line from it enters the band, 36 / 270 of the way from offsets
    // (100, 300) to (150, 30).
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {6, nan}, {12, 30}, {18, 3}, {24, 4}}), p),
              (Pieces{{{50, 230}}, {{157, -24}, {200, 210}, {250, 200}}}));
    // A staircase starts its new piece at the next point's own level.
    p.YStep = true;
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {12, 2}, {18, nan}, {24, 1}, {36, 3}}), p),
              (Pieces{{{50, 230}, {150, 230}, {150, 220}}, {{250, 230}, {350, 230}, {350, 210}}}));
    // The zoomed view breaks the same way.
    p.YStep = false;
    p.Large = true;
    p.MinX = 6;
    p.MaxX = 36; // x 6..36 over 50..550: (x - 6) / 0.06 + 50
    // x 40, the first point past the window, is drawn too: (40 - 6) / 0.06 +
    // 50 = 616.7, the line to it cut at the band's edge, x 614 (y 229.6).
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {6, 2}, {12, 3}, {15, nan}, {18, 4}, {24, 5}, {40, 1}}), p),
              (Pieces{{{50, 220}, {150, 210}}, {{250, 200}, {350, 190}, {614, 230}}}));
}

TEST(ChartPath, ThinningVisitsEveryStepAndTheLastPoint)
{
    // 5000 points on a picture 500 wide: step 4, so points 0, 1, 5, 9, ...,
    // 4997 and the last one, 4999. x 0..5000 over pixels 50..450, so point j
    // is at j / 12.5 + 50; y = j mod 20 at 240 - 10 y, so no two points
    // visited one after the other share a pixel.
    ChartProps p;
    p.MaxX = 5000;
    CurveTable t;
    for (int j = 0; j < 5000; ++j)
        t.AddXY(0, float(j), float(j % 20));
    const Pieces got = pathOf(t.curve(0), p, 500, 290);
    ASSERT_EQ(got.size(), 1u);
    const std::vector<QPoint> &path = got[0];
    ASSERT_EQ(path.size(), 1252u); // 0, 1250 visited, 4999
    EXPECT_EQ(path[0], QPoint(50, 240));
    EXPECT_EQ(path[1], QPoint(50, 230));    // point 1
    EXPECT_EQ(path[2], QPoint(50, 190));    // point 5
    EXPECT_EQ(path[3], QPoint(51, 150));    // point 9, x 0.72
    EXPECT_EQ(path[1250], QPoint(450, 70)); // point 4997, y 17
    EXPECT_EQ(path[1251], QPoint(450, 50)); // point 4999, y 19
}

// A million points over x 0..60 (x = 60 j / 1e6) at y 5, on the picture
// 600 x 290: a peak between two thinned visits still shows, in the order
// the points came.
TEST(ChartPath, AMillionPointsKeepTheirPeaksGapsAndOrder)
{
    constexpr int N = 1'000'000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto yOf = [](int j) {
        switch (j) {
        case 300'007: return 15.0f; // x 18.00042: pixel (200, 90), up ...
        case 300'100: return 1.0f;  // ... then down to (200, 230)
        case 600'050: return 2.0f;  // x 36.003: down to (350, 220) ...
        case 600'090: return 12.0f; // ... then up to (350, 120)
        case 800'000: return 25.0f; // x 48, above MaxY 20: out to (450, -10)
        default: return 5.0f;       // row 190
        }
    };
    std::vector<DataPoint> pts(N);
    for (int j = 0; j < N; ++j)
        pts[size_t(j)] = {float(60.0 * j / N), yOf(j)};
    pts[450'000].y = nan; // x 27: the curve breaks there

    CurveTable added, taken;
    for (const DataPoint &d : pts)
        added.AddXY(0, d.x, d.y);
    PointStore store;
    for (const DataPoint &d : pts)
        store.push_back(d);
    taken.TakePoints(0, std::move(store));

    ChartProps p;
    const Pieces got = pathOf(added.curve(0), p);
    EXPECT_EQ(pathOf(taken.curve(0), p), got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].front(), QPoint(50, 190));
    EXPECT_EQ(got[1].back(), QPoint(550, 190));
    // No more points than thinning (4 a pixel column), none above the one
    // out of range.
    size_t drawn = 0;
    for (const auto &piece : got) {
        drawn += piece.size();
        for (QPoint q : piece)
            EXPECT_GE(q.y(), -10) << q.x();
    }
    EXPECT_LE(drawn, 4u * 600);
    EXPECT_NE(std::find(got[1].begin(), got[1].end(), QPoint(450, -10)), got[1].end());
    auto at = [&](QPoint q) {
        const auto k = std::find(got[0].begin(), got[0].end(), q);
        return k == got[0].end() ? -1 : int(k - got[0].begin());
    };
    EXPECT_LT(at(QPoint(200, 90)), at(QPoint(200, 230)));
    EXPECT_GE(at(QPoint(200, 90)), 0);
    const auto later = std::find(got[1].begin(), got[1].end(), QPoint(350, 220));
    ASSERT_NE(later, got[1].end());
    EXPECT_NE(std::find(later, got[1].end(), QPoint(350, 120)), got[1].end());

    // A point changed afterwards shows: x 6 at (100, 60).
    added.setDpY(0, 100'000, 18);
    const Pieces changed = pathOf(added.curve(0), p);
    EXPECT_NE(std::find(changed[0].begin(), changed[0].end(), QPoint(100, 60)), changed[0].end());

    // Zoomed to x 6..54 (800 000 points): x 18.00042 at (x - 6) / 0.096 + 50.
    p.Large = true;
    p.MinX = 6;
    p.MaxX = 54;
    const Pieces zoomed = pathOf(added.curve(0), p);
    ASSERT_EQ(zoomed.size(), 2u);
    const auto up = std::find(zoomed[0].begin(), zoomed[0].end(), QPoint(175, 90));
    ASSERT_NE(up, zoomed[0].end());
    EXPECT_NE(std::find(up, zoomed[0].end(), QPoint(175, 230)), zoomed[0].end());
    EXPECT_EQ(zoomed[0].front(), QPoint(50, 60)); // point 100 000, changed above
}

// The zoomed view draws the points in its window and the first one beyond
// each end where the window ends between points, so the curve runs to the
// plot area's edges (clipped there when painted).
TEST(ChartPath, ZoomedViewDrawsTheWindowAndOnToItsEdges)
{
    ChartProps p;
    p.Large = true;
    // x 12..18 over 50..550 (0.012 a pixel) lies between x 10 and x 20: the
    // line between them, from (10 - 12) / 0.012 + 50 = -116.7 to 716.7 and
    // from row 220 to 230, cut to the band's x -14 (row 221.2) and 614
    // (row 228.8).
    p.MinX = 12;
    p.MaxX = 18;
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {10, 2}, {20, 1}}), p), (Pieces{{{-14, 221}, {614, 229}}}));

    // x 10..40 over 50..550: (x - 10) / 0.06 + 50. x 10 and x 40 lie on the
    // window's ends: nothing beyond them is needed. x 20, y 30 lies above
    // the band (offsets 166.7, 300): the line to it leaves the band 244 / 280
    // of the way (x offset 145.2), the one from it comes back 36 / 270 of
    // the way to x 30 (x offset 188.9).
    p.MinX = 10;
    p.MaxX = 40;
    const CurveRec c = curveOf({{0, 1}, {10, 2}, {20, 30}, {30, 3}, {40, 4}});
    EXPECT_EQ(pathOf(c, p), (Pieces{{{50, 220}, {195, -24}}, {{239, -24}, {383, 210}, {550, 200}}}));

    // x 13..37 (0.048 a pixel): x 10 and x 40 lie beyond its ends, 62.5
    // pixels left of 50 and 562.5 right of it (halves to even); x 20 at
    // offset 145.8 (leaving at 119.0, back at 173.6), x 30 at 354.2.
    p.MinX = 13;
    p.MaxX = 37;
    EXPECT_EQ(pathOf(c, p), (Pieces{{{-12, 220}, {169, -24}}, {{224, -24}, {404, 210}, {612, 200}}}));

    // Every point below the band: nothing.
    p.MinY[0] = 100;
    p.MaxY[0] = 200;
    EXPECT_TRUE(pathOf(c, p).empty());
}

// Where no reading was taken the curve breaks: x rising by more than
// BreakStep (5 here) and by more than a pixel column from one point to the
// next. On the picture 600 x 290, x 0..60 over 50..550 (0.12 a pixel
// column): x / 0.12 + 50, y at 240 - 10 y.
TEST(ChartPath, ACurveBreaksWhereNoReadingWasTaken)
{
    const struct {
        const char *what;
        float maxX;
        bool yStep;
        std::initializer_list<DataPoint> points;
        Pieces path;
    } cases[] = {
        // x 42 at 400, 43 at 408.3, 44 at 416.7.
        {"40 s away among 1 s steps", 60, false,
         {{0, 1}, {1, 1}, {2, 1}, {42, 2}, {43, 2}, {44, 2}},
         {{{50, 230}, {58, 230}, {67, 230}}, {{400, 220}, {408, 220}, {417, 220}}}},
        // 5 s is a reading late, not none taken: x 5 at 91.7, 10 at 133.3.
        {"5 s", 60, false, {{0, 1}, {5, 1}, {10, 2}}, {{{50, 230}, {92, 230}, {133, 220}}}},
        // 5.5 s: x 6.5 at 104.2, 7.6 at 113.3.
        {"5.5 s", 60, false, {{0, 1}, {1, 1}, {6.5f, 1}, {7.6f, 1}},
         {{{50, 230}, {58, 230}}, {{104, 230}, {113, 230}}}},
        // Back 10 s (a log of two runs) is joined: x 30 at 300, 20 at
        // 216.7, 21 at 225.
        {"a step back", 60, false, {{30, 1}, {20, 1}, {21, 2}}, {{{300, 230}, {217, 230}, {225, 220}}}},
        // The reading at x 20 (216.7) stands alone: a dot, the pixel twice.
        // x 40 at 383.3, 41 at 391.7.
        {"a lone reading", 60, false, {{0, 1}, {1, 1}, {20, 3}, {40, 1}, {41, 1}},
         {{{50, 230}, {58, 230}}, {{217, 210}, {217, 210}}, {{383, 230}, {392, 230}}}},
        // A pause among points above the value range: the curve goes out at
        // the top towards x 1 (x offset 8.3 * 254 / 290 = 7.3) and, after the
        // pause, starts at x 20 (216.7) itself, not on a line from x 2.
        {"a pause above the range", 60, false, {{0, 1}, {1, 30}, {2, 30}, {20, 2}, {21, 2}},
         {{{50, 230}, {57, -24}}, {{217, 220}, {225, 220}}}},
        // A pause within points above it: back from x 21 (x offset 175, y
        // offset 300) to x 22 (183.3, 20), in at x offset 176.1.
        {"a pause within points above the range", 60, false,
         {{0, 1}, {1, 30}, {2, 30}, {20, 30}, {21, 30}, {22, 2}, {23, 2}},
         {{{50, 230}, {57, -24}}, {{226, -24}, {233, 220}, {242, 220}}}},
        // So is a first or a last one.
        {"lone ends", 60, false, {{0, 1}, {30, 1}, {31, 2}, {60, 2}},
         {{{50, 230}, {50, 230}}, {{300, 230}, {308, 220}}, {{550, 220}, {550, 220}}}},
        // A staircase holds its level up to the last reading before the
        // pause, not across it: x 30 at 300, 31 at 308.3.
        {"staircase", 60, true, {{0, 1}, {1, 2}, {30, 1}, {31, 2}},
         {{{50, 230}, {58, 230}, {58, 220}}, {{300, 230}, {308, 230}, {308, 220}}}},
        // x 0..30000: 60 s a pixel column. Steps of 50 s lie within one:
        // joined (x 50 at 50.8, 100 at 51.7, 150 at 52.5, halved to even).
        {"50 s within a pixel column", 30000, false, {{0, 1}, {50, 1}, {100, 2}, {150, 2}},
         {{{50, 230}, {51, 230}, {52, 220}}}},
        // Steps of 70 s are wider than one: three dots (x 70 at 51.2, 140
        // at 52.3).
        {"70 s over a pixel column", 30000, false, {{0, 1}, {70, 1}, {140, 2}},
         {{{50, 230}, {50, 230}}, {{51, 230}, {51, 230}}, {{52, 220}, {52, 220}}}},
    };
    for (const auto &c : cases) {
        ChartProps p;
        p.BreakStep = 5;
        p.MaxX = c.maxX;
        p.YStep = c.yStep;
        EXPECT_EQ(pathOf(curveOf(c.points), p), c.path) << c.what;
    }

    // The zoomed view breaks alike: x 10..40 over 50..550, (x - 10) / 0.06
    // + 50; x 11 at 66.7, 12 at 83.3, 30 at 383.3, 31 at 400. The points
    // beyond the window's ends (x 0 and x 50, 716.7, outside the band) lie
    // beyond a pause: no line runs to the plot area's edges.
    ChartProps p;
    p.BreakStep = 5;
    p.Large = true;
    p.MinX = 10;
    p.MaxX = 40;
    EXPECT_EQ(pathOf(curveOf({{0, 1}, {11, 1}, {12, 1}, {30, 2}, {31, 2}, {50, 1}}), p),
              (Pieces{{{67, 230}, {83, 230}}, {{383, 220}, {400, 220}}}));
}

// A thinned curve breaks at a pause whichever points thinning visits or
// summarises: no line crosses the pause's columns, and each side runs to
// the reading next to it.
TEST(ChartPath, ThinnedCurvesBreakWhereTheReadingsPause)
{
    auto noneBetween = [](const Pieces &got, int left, int right) {
        for (const auto &part : got)
            for (QPoint q : part)
                if (q.x() > left && q.x() < right)
                    return false;
        return true;
    };

    // 5000 points on a picture 600 wide, x 0..100 (0.2 a pixel column):
    // step 3 visits points 1, 4, ..., 2005, 2008. Points 0..2006 lie 0.01
    // apart, up to x 20.06 (column 150.3), points 2007.. from x 50 (column
    // 300) on; y = j mod 20 at 240 - 10 y. The pause lies between two
    // visited points: the first part ends at point 2006 (y 6), the second
    // begins at point 2007 (y 7).
    {
        ChartProps p;
        p.BreakStep = 5;
        p.MaxX = 100;
        CurveTable t;
        for (int j = 0; j < 5000; ++j)
            t.AddXY(0, j <= 2006 ? float(j * 0.01) : float(50 + (j - 2007) * 0.01), float(j % 20));
        const Pieces got = pathOf(t.curve(0), p);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].back(), QPoint(150, 180));
        EXPECT_EQ(got[1].front(), QPoint(300, 170));
        EXPECT_TRUE(noneBetween(got, 150, 300));
        p.BreakStep = 0; // never: one line across, as before
        EXPECT_EQ(pathOf(t.curve(0), p).size(), 1u);
    }

    // A pause among readings above the band, passed over at once: 2400
    // points at step 2 (points 1, 3, ... visited), y 30 (row -60) but for
    // point 1002, y 5, the first reading after the pause (x 10.01 to 40).
    // Thinning visits neither it nor the point before it, yet the curve
    // starts there, at 40 / 0.12 + 50 = 383.3, and leaves the band towards
    // point 1003 (x 40.01) at the top, row -24.
    {
        ChartProps p;
        p.BreakStep = 5;
        CurveTable t;
        for (int j = 0; j < 2400; ++j)
            t.AddXY(0, j <= 1001 ? float(j * 0.01) : float(40 + (j - 1002) * 0.01), j == 1002 ? 5.0f : 30.0f);
        EXPECT_EQ(pathOf(t.curve(0), p), (Pieces{{{383, 190}, {383, -24}}}));
    }

    // Two million points (read by block summaries, 256 points a block, in
    // groups of 7 at thinning step 834), y 5 (row 190): x 0..10 before the
    // pause and 50..60 from it on, so x 10 at column 133.3, 50 at 466.7.
    // The pause falls inside block 3906, or on its first point, the first of
    // a group's.
    constexpr int N = 2'000'000;
    for (int pause : {N / 2, 3906 * 256}) {
        PointStore store;
        for (int j = 0; j < N; ++j)
            store.push_back({float(j < pause ? 10.0 * j / pause : 50 + 10.0 * (j - pause) / (N - pause)), 5});
        CurveTable t;
        t.TakePoints(0, std::move(store));
        ChartProps p;
        p.BreakStep = 5;
        const Pieces got = pathOf(t.curve(0), p);
        ASSERT_EQ(got.size(), 2u) << pause;
        EXPECT_EQ(got[0].back(), QPoint(133, 190)) << pause;
        EXPECT_EQ(got[1].front(), QPoint(467, 190)) << pause;
        EXPECT_TRUE(noneBetween(got, 133, 467)) << pause;

        // Zoomed to x 5..55 (0.1 a pixel column): the pause from column 100
        // to 500.
        p.Large = true;
        p.MinX = 5;
        p.MaxX = 55;
        const Pieces zoomed = pathOf(t.curve(0), p);
        ASSERT_EQ(zoomed.size(), 2u) << pause;
        EXPECT_EQ(zoomed[0].back(), QPoint(100, 190)) << pause;
        EXPECT_EQ(zoomed[1].front(), QPoint(500, 190)) << pause;
    }
}
