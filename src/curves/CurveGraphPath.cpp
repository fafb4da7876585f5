#include "curves/CurveGraphPath.h"

#include "curves/RoundEven.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx::curves {

namespace {

// A point as pixels right of and above the plot area's lower left corner,
// in double precision: a value far outside the ranges keeps the direction
// of the line to it.
struct Offset {
    double x, y;
};

// How far the band that lines are cut to reaches beyond the plot area: more
// than the clip's widening (half the widest line) plus half the widest line,
// so no part that is cut away would have touched the clip.
constexpr double BandMargin = 64;

// How far beyond the plot area a line of the chart's width can still touch
// the clip: the clip's widening (half the line at most), half the line and
// a pixel of rounding, with a pixel to spare. Within the band.
double reachMargin(int line) { return std::min(double(std::clamp(line, 1, 50)) + 2, BandMargin); }

// The sides of the reach (the plot area widened by reachMargin) a point lies
// beyond, one bit each: a line whose two ends share a bit lies wholly beyond
// that side and is left out; it could not touch the clip.
enum Outcode : unsigned { Inside = 0, Left = 1, Right = 2, Below = 4, Above = 8 };
constexpr unsigned Across = Left | Right, Upright = Below | Above;

// The band cut: the pen that draws the path and the lines it draws, cut to
// the band. A line that reaches into the reach is drawn (to its ends' own
// pixels as far as they lie in the band); one wholly beyond it is left out.
// Points that are numbers are joined (join), the first of a piece started
// (start); breakOff() ends the piece drawn so far.
class BandCut {
public:
    BandCut(const ChartProps &p, const Mapper &map, int W, std::vector<QPoint> &out, std::vector<size_t> &starts)
        : map_(map), yStep_(p.YStep), out_(out), starts_(starts)
    {
        // The plot area in offsets: x 0 .. W - RightMargin - 50, y 0 .. H - 90;
        // the band held inside the mapping's pixel band.
        const double B = PixelBand - 1;
        const double right = double(W) - p.RightMargin() - 50, top = double(map.H) - 90;
        lo_ = {std::max(-BandMargin, -B - 50), std::max(-BandMargin, map.H - 50 - B)};
        hi_ = {std::min(right + BandMargin, B - 50), std::min(top + BandMargin, map.H - 50 + B)};
        // The reach, inside the band.
        const double m = reachMargin(p.Line);
        nearLo_ = {std::max(-m, lo_.x), std::max(-m, lo_.y)};
        nearHi_ = {std::min(right + m, hi_.x), std::min(top + m, hi_.y)};
        left_ = pastLow(map.minX, map.xScale, nearLo_.x);
        right_ = pastHigh(map.minX, map.xScale, nearHi_.x);
        below_ = pastLow(map.minY, map.yScale, nearLo_.y);
        above_ = pastHigh(map.minY, map.yScale, nearHi_.y);
    }
    // Moves the pen to the point: a new piece begins there.
    Q_NEVER_INLINE void start(const DataPoint &d)
    {
        const Offset o = offsetOf(d);
        moveTo(o, outcode(o));
        open_ = true;
    }
    // Draws on to the point (a new piece when the curve was broken).
    Q_ALWAYS_INLINE void join(const DataPoint &d)
    {
        if (open_ && penCode_ != Inside) {
            // Beyond a side of the reach the pen lies beyond too: the line
            // to it (a staircase's two lines too) is left out, and the pen
            // is placed on it only when a line is drawn from it.
            const unsigned side = sideShared(d);
            if (side != Inside) {
                penAt_ = d;
                penPlaced_ = false;
                penCode_ = side;
                drawing_ = false;
                return;
            }
        }
        drawTo(d);
    }
    // A point that is not a number: the piece drawn so far ends.
    void breakOff() { open_ = false; }
    // Points j, j + s, ... up to `to` that join() would leave out because
    // they lie beyond the side of the reach the pen was left beyond: the pen
    // moves on to the last of them at once. Returns the first point not so
    // passed over (past `to` when all were). A point that is no number is
    // never passed over, nor one that x reaches by more than longStep from
    // the point before it (the curve breaks there).
    Q_ALWAYS_INLINE int64_t passBeyond(const DataPoint *d, int64_t j, int64_t to, int64_t s,
                                       float longStep = std::numeric_limits<float>::infinity())
    {
        if (!open_ || penPlaced_)
            return j;
        const int64_t first = j;
        float x = penAt_.x;
        const auto pass = [&](auto beyond) {
            while (j <= to && beyond(d[j]) && !(d[j].x - x > longStep)) {
                x = d[j].x;
                j += s;
            }
        };
        switch (penCode_) {
        case Above:
            pass([this](const DataPoint &p) { return p.y >= above_ && !std::isnan(p.x); });
            break;
        case Below:
            pass([this](const DataPoint &p) { return p.y <= below_ && !std::isnan(p.x); });
            break;
        case Right:
            pass([this](const DataPoint &p) { return p.x >= right_ && !std::isnan(p.y); });
            break;
        case Left:
            pass([this](const DataPoint &p) { return p.x <= left_ && !std::isnan(p.y); });
            break;
        default:
            break;
        }
        if (j > first)
            penAt_ = d[j - s];
        return j;
    }

private:
    // join() once the lines left out by values alone are told apart.
    Q_ALWAYS_INLINE void drawTo(const DataPoint &d)
    {
        if (!open_) {
            start(d);
            return;
        }
        placePen();
        const Offset q = offsetOf(d);
        const unsigned code = outcode(q);
        if (yStep_)
            lineTo({q.x, pen_.y}, (code & Across) | (penCode_ & Upright));
        lineTo(q, code);
    }
    // The offsets of a point that is a number, as the mapping computes them
    // (so a point in the band lands on the mapping's pixel); beyond single
    // precision in double, and a value that gives no number at the origin.
    static double axisOffset(float v, float min, float scale)
    {
        const float f = (v - min) / scale;
        if (std::isfinite(f))
            return double(f);
        const double e = (double(v) - min) / scale;
        if (std::isnan(e))
            return 0.0;
        return std::isinf(e) ? std::copysign(1e300, e) : e;
    }
    Offset offsetOf(const DataPoint &d) const
    {
        return {axisOffset(d.x, map_.minX, map_.xScale), axisOffset(d.y, map_.minY, map_.yScale)};
    }
    // With a scale above 0 an offset never falls as the value rises (each
    // step in single precision keeps the order, and what overflows it lies
    // further out still): a value at or past one whose offset lies beyond
    // a side of the reach lies beyond it too, told by one comparison. These give
    // such a value, or NaN (no value is past it) for a scale that is 0, less
    // or no number.
    static float pastHigh(float min, float scale, double hi)
    {
        constexpr float None = std::numeric_limits<float>::quiet_NaN();
        if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(min))
            return None;
        const float v = float(double(min) + (hi + 1) * double(scale));
        return std::isfinite(v) && axisOffset(v, min, scale) > hi ? v : None;
    }
    static float pastLow(float min, float scale, double lo)
    {
        constexpr float None = std::numeric_limits<float>::quiet_NaN();
        if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(min))
            return None;
        const float v = float(double(min) + (lo - 1) * double(scale));
        return std::isfinite(v) && axisOffset(v, min, scale) < lo ? v : None;
    }
    // A side of the reach that the pen lies beyond and that a point that is a
    // number surely lies beyond too, by its values alone; Inside when none
    // is told so. Only the pen's sides are compared.
    unsigned sideShared(const DataPoint &d) const
    {
        const unsigned pen = penCode_;
        if ((pen & Above) && d.y >= above_)
            return Above;
        if ((pen & Below) && d.y <= below_)
            return Below;
        if ((pen & Right) && d.x >= right_)
            return Right;
        if ((pen & Left) && d.x <= left_)
            return Left;
        return Inside;
    }
    // The pen on the point it was last moved to, with its whole outcode.
    void placePen()
    {
        if (penPlaced_)
            return;
        pen_ = offsetOf(penAt_);
        penCode_ = outcode(pen_);
        penPlaced_ = true;
    }
    // The sides of the reach the offset lies beyond (Inside: in the reach);
    // a point in it, the common case, takes four comparisons.
    unsigned outcode(Offset o) const
    {
        if (o.x >= nearLo_.x && o.x <= nearHi_.x && o.y >= nearLo_.y && o.y <= nearHi_.y)
            return Inside;
        return (o.x < nearLo_.x ? Left : Inside) | (o.x > nearHi_.x ? Right : Inside) |
               (o.y < nearLo_.y ? Below : Inside) | (o.y > nearHi_.y ? Above : Inside);
    }
    // Pixel of an offset in the band (or on its edge, within rounding),
    // rounded as the mapping rounds (halves to even).
    QPoint pixel(Offset o) const
    {
        return QPoint(int(roundEvenSmall(o.x)) + 50, map_.H - (int(roundEvenSmall(o.y)) + 50));
    }
    void moveTo(Offset o, unsigned code)
    {
        pen_ = o;
        penCode_ = code;
        penPlaced_ = true;
        drawing_ = code == Inside;
        if (drawing_)
            begin(o);
    }
    // The line from the pen to b (whose outcode is `code`), cut to the band:
    // where it leaves the band the piece ends, where it comes back a new one
    // begins, so the painter's clip cuts it at the plot area's edge where the
    // line itself crosses. A line on in the reach, and one with both ends
    // beyond one side of it (left out at once), take comparisons only.
    Q_ALWAYS_INLINE void lineTo(Offset b, unsigned code)
    {
        const Offset a = pen_;
        const unsigned from = penCode_;
        pen_.x = b.x;
        pen_.y = b.y;
        penCode_ = code;
        if (drawing_ && code == Inside)
            push(pixel(b));
        else if (from & code)
            drawing_ = false;
        else
            cutLine(a, b);
    }
    // The line a -> b where it may cross the reach: left out when it misses
    // the reach; else the part in the band drawn, a new piece begun where it
    // enters the band (at a, when a lies in the band).
    Q_NEVER_INLINE void cutLine(Offset a, Offset b)
    {
        double t0 = 0, t1 = 1;
        if (!cut(a, b, nearLo_, nearHi_, t0, t1)) {
            drawing_ = false;
            return;
        }
        t0 = 0;
        t1 = 1;
        if (!cut(a, b, lo_, hi_, t0, t1)) { // the reach lies in the band: only by rounding
            drawing_ = false;
            return;
        }
        auto at = [&](double t) { return Offset{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; };
        if (!drawing_)
            begin(t0 > 0 ? at(t0) : a);
        push(pixel(t1 < 1 ? at(t1) : b));
        drawing_ = t1 >= 1;
    }
    // The part t0 .. t1 (0 at a, 1 at b) of the line a -> b inside the
    // rectangle lo .. hi (the band or the reach); false when none is.
    static bool cut(Offset a, Offset b, Offset lo, Offset hi, double &t0, double &t1)
    {
        const double dx = b.x - a.x, dy = b.y - a.y;
        // One edge: the line's points a + t (b - a) with p t <= q are inside it.
        auto edge = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            const double t = q / p;
            if (p < 0) {
                if (t > t1)
                    return false;
                t0 = std::max(t0, t);
            } else {
                if (t < t0)
                    return false;
                t1 = std::min(t1, t);
            }
            return true;
        };
        return edge(-dx, a.x - lo.x) && edge(dx, hi.x - a.x) && edge(-dy, a.y - lo.y) && edge(dy, hi.y - a.y);
    }
    void begin(Offset o)
    {
        starts_.push_back(out_.size());
        out_.push_back(pixel(o));
    }
    void push(QPoint q)
    {
        if (out_.back() != q)
            out_.push_back(q);
    }
    const Mapper &map_;
    const bool yStep_; // a staircase: the held level is drawn before each step
    // The curve is not broken, the next point is joined: set by start(),
    // cleared by breakOff().
    bool open_ = false;
    // The pen is in the band, at the end of the last piece: set by moveTo()
    // (in the reach) and cutLine(), cleared by lineTo() and join() when they
    // leave a line out.
    bool drawing_ = false;
    // Where the pen is, and its outcode (while not placed: a side it surely
    // lies beyond): moved by moveTo() and lineTo(), by placePen() onto
    // penAt_; join() leaves a line out by setting the code alone.
    Offset pen_{0, 0};
    unsigned penCode_ = Inside;
    // False while the pen is on penAt_ but pen_ still holds an earlier point
    // (its offsets are worked out when a line is drawn from it): cleared by
    // join() as it moves penAt_ (passBeyond() moves it on while false), set
    // by placePen() and moveTo().
    bool penPlaced_ = true;
    DataPoint penAt_{0, 0};
    // Fixed by the constructor: the band, the reach, and values surely beyond
    // the reach's sides.
    Offset lo_, hi_, nearLo_, nearHi_;
    float left_, right_, below_, above_;
    std::vector<QPoint> &out_;
    std::vector<size_t> &starts_;
};

// A point whose x or y is not a number: the curve breaks there.
bool isGap(const DataPoint &d) { return std::isnan(d.x) || std::isnan(d.y); }

// Builds the path of one curve in three stages. Thinning picks what is read:
// every s-th point, or, where a step spans a quarter of a block or more, the
// summaries of groups of blocks and the points around them in runs. Breaks
// end the curve at a point that is no number and at a long step in x (no
// reading was taken there). The band cut (BandCut) turns what is joined into
// pixels.
class PathBuilder {
public:
    PathBuilder(const CurveRec &c, const ChartProps &p, const Mapper &map, int W, std::vector<QPoint> &out,
                std::vector<size_t> &starts)
        : c_(c), d_(c.Dp.data()), breaks_(p.BreakStep > 0), longStep_(std::max(p.BreakStep, std::fabs(map.xScale))),
          whole_(std::min<int64_t>(c.Env.blocks(), c.DpCnt / B)), yStep_(p.YStep), out_(out), starts_(starts),
          band_(p, map, W, out, starts)
    {
    }

    // The normal view: the whole curve. Point 0 starts the path; thinning
    // visits from point 1, groups from block 0 (point 0 again is no new
    // pixel).
    void wholeCurve(int W)
    {
        const int64_t n = c_.DpCnt;
        if (!isGap(d_[0])) {
            band_.start(d_[0]);
            last_ = 0;
        }
        const int64_t s = thinStep(n, W);
        reserveFor(n, s);
        walk(perGroup(s) >= 1 ? 0 : 1, n - 1, s);
        finish(n - 1);
    }

    // The zoomed view of x minX .. maxX: the window's points and, where the
    // window ends between two points, the one beyond each end, so the curve
    // runs on to the plot area's edge (where drawing clips it). The first
    // visited point that is a number starts the path.
    void window(float minX, float maxX, int W)
    {
        const int64_t n = c_.DpCnt;
        const PointSpan span = zoomSpan(c_, minX, maxX);
        int64_t first = span.first, lastInSpan = span.last;
        if (first == lastInSpan + 1 && first > 0) {
            // The window falls between two points: the line between them.
            first = lastInSpan;
            lastInSpan = first + 1;
        } else {
            if (first > 0 && first <= lastInSpan && d_[first].x > minX)
                --first;
            if (lastInSpan + 1 < n && d_[lastInSpan + 1].x >= maxX && !(d_[lastInSpan].x >= maxX))
                ++lastInSpan;
        }
        const int64_t s = thinStep(lastInSpan - first + 1, W);
        reserveFor(lastInSpan - first + 1, s);
        walk(first, lastInSpan, s);
        finish(lastInSpan);
    }

private:
    static constexpr int64_t B = PointEnvelope::BlockPoints;

    // Room for the points drawn at thinning step s over `count` points:
    // about one a step (a staircase two), so the path is not copied as it
    // grows.
    void reserveFor(int64_t count, int64_t s)
    {
        out_.reserve(size_t((std::max<int64_t>(count, 0) / std::max<int64_t>(s, 1) + 8) * (yStep_ ? 2 : 1)));
    }

    // ---- Thinning ----

    // Blocks a group holds at thinning step s: about 2 s points, two of them
    // drawn, as many as thinning draws. Less than a block: no groups.
    static int64_t perGroup(int64_t s) { return (2 * s + B / 2) / B; }

    // Visits points from .. to at step s. When s calls for groups, the whole
    // blocks among them are read as groups and the points before and after
    // them (the newest readings among them) in runs of a group's size, so
    // every part of the curve keeps its peaks alike.
    void walk(int64_t from, int64_t to, int64_t s)
    {
        walkFrom_ = from;
        const int64_t per = perGroup(s);
        if (per < 1 || from > to)
            walkByStep(from, to, s);
        else
            walkByGroups(from, to, s, per);
    }

    // Every s-th point from .. to; a run of them beyond the side of the reach
    // the pen was left beyond is passed over at once.
    void walkByStep(int64_t from, int64_t to, int64_t s)
    {
        if (!breaks_) { // no long steps to look for between visits
            for (int64_t j = band_.passBeyond(d_, from, to, s); j <= to; j = band_.passBeyond(d_, j + s, to, s))
                visit(d_[j]);
            return;
        }
        for (int64_t j = from; j <= to; j += s) {
            const int64_t k = band_.passBeyond(d_, j, to, s, longStep_);
            if (k > j)
                last_ = k - s; // the last point passed over, a number
            j = k;
            if (j <= to)
                visitAt(j);
        }
    }

    // Points from .. to in groups of `per` whole blocks, read by their
    // summaries; the points before the first whole block and after the last
    // group in runs of a group's size.
    void walkByGroups(int64_t from, int64_t to, int64_t s, int64_t per)
    {
        const int64_t size = per * B;
        const int64_t firstBlock = (from + B - 1) / B;
        const int64_t groups = std::max<int64_t>(0, (std::min(whole_, (to + 1) / B) - firstBlock) / per);
        const int64_t tail = groups > 0 ? (firstBlock + groups * per) * B : from;
        if (groups > 0)
            visitRuns(from, firstBlock * B - 1); // less than a block
        for (int64_t k = 0; k < groups; ++k) {
            const int64_t b0 = firstBlock + k * per, b1 = b0 + per;
            const BlockSummary g = c_.Env.span(int32_t(b0), int32_t(b1));
            if (g.gap)
                visitRuns(b0 * B, b1 * B - 1); // no line across the gap
            else if (breaks_ && c_.Env.longestStep(int32_t(b0), int32_t(b1)) > longStep_)
                visitBlocksAroundLongSteps(b0, b1);
            else
                visitGroup(g);
        }
        if (to + 1 - tail > 2 * size) {
            // Points not summarised (for want of memory): read by step.
            last_ = tail > from && !isGap(d_[tail - 1]) ? tail - 1 : -1;
            for (int64_t j = tail; j <= to; j += s)
                visitAt(j);
            return;
        }
        for (int64_t j = tail; j <= to; j += size)
            visitRuns(j, std::min(to, j + size - 1));
        last_ = isGap(d_[to]) ? -1 : to;
    }

    // Blocks b0 .. b1 - 1, which hold a long step: each block that holds one
    // (or whose first point is one) is read point by point, the blocks
    // between them by their summaries.
    void visitBlocksAroundLongSteps(int64_t b0, int64_t b1)
    {
        for (int64_t b = b0; b < b1;) {
            int64_t e = b;
            while (e < b1 && !(c_.Env.longestStep(int32_t(e), int32_t(e + 1)) > longStep_))
                ++e;
            if (e > b)
                visitGroup(c_.Env.span(int32_t(b), int32_t(e)));
            if (e < b1)
                visitRuns(e * B, (e + 1) * B - 1);
            b = e + 1;
        }
    }

    // A group of blocks goes through its lowest and highest point in their
    // order; a gap in it ends the piece before them.
    void visitGroup(const BlockSummary &g)
    {
        if (g.gap)
            endStretch(false);
        if (!g.any)
            return;
        const DataPoint &a = g.lowFirst ? g.low : g.high, &b = g.lowFirst ? g.high : g.low;
        band_.join(a);
        band_.join(b);
    }

    // Points from .. to read one by one: each run between gaps goes through
    // its lowest and highest point in their order, and every gap ends the
    // piece, so nothing is drawn across it. A long step (from the point
    // before `from` too, when the walk read it) ends the run at the point
    // before it and starts the next at the point after it.
    void visitRuns(int64_t from, int64_t to)
    {
        LowHigh run;
        auto flush = [&] {
            visitGroup(run.done());
            run = LowHigh{};
        };
        constexpr float None = std::numeric_limits<float>::quiet_NaN();
        float prevX = breaks_ && from > walkFrom_ && !isGap(d_[from - 1]) ? d_[from - 1].x : None;
        for (int64_t j = from; j <= to; ++j) {
            const DataPoint &pt = d_[j];
            if (isGap(pt)) {
                if (run.s.any)
                    flush();
                endStretch(false);
                prevX = None;
                continue;
            }
            if (breaks_) {
                if (isLong(prevX, pt.x)) {
                    if (run.s.any)
                        flush();
                    breakAfter(d_[j - 1]);
                    band_.join(pt);
                }
                prevX = pt.x;
            }
            run.take(pt, j);
        }
        if (run.s.any)
            flush();
    }

    // Visits point j, the next one thinning reads after point last_.
    void visitAt(int64_t j)
    {
        if (breaks_ && last_ >= 0 && isLong(d_[last_].x, d_[j].x))
            longStepsBetween(last_, j);
        visit(d_[j]);
        last_ = isGap(d_[j]) ? -1 : j;
    }

    // One point thinning reads: joined, or a gap that breaks the curve.
    void visit(const DataPoint &pt)
    {
        if (isGap(pt))
            endStretch(false);
        else
            band_.join(pt);
    }

    // The walk's last point, drawn whether thinning visited it or not; the
    // curve's end ends the last stretch.
    void finish(int64_t j)
    {
        if (!isGap(d_[j])) {
            if (breaks_ && last_ >= 0 && isLong(d_[last_].x, d_[j].x))
                longStepsBetween(last_, j);
            band_.join(d_[j]);
        }
        endStretch(false);
    }

    // ---- Breaks ----

    // x rising by more than BreakStep and by more than a pixel column from
    // one point to the next: a long step, where the curve breaks. A
    // comparison with a point that is no number is false.
    bool isLong(float from, float to) const { return to - from > longStep_; }

    // A long step follows point `before` (a number): the curve runs to it
    // and breaks; the caller joins the point after the step, which starts
    // the path anew.
    void breakAfter(const DataPoint &before)
    {
        band_.join(before);
        endStretch(true);
    }

    // Points a + 1 .. b, read one by one after point a (a number) was drawn:
    // the curve runs to the point before each long step and breaks there;
    // the point after it starts the path anew (point b is the caller's).
    void longStepsBetween(int64_t a, int64_t b)
    {
        int64_t prev = a;
        for (int64_t k = a + 1; k <= b; ++k) {
            if (isGap(d_[k]))
                continue;
            if (isLong(d_[prev].x, d_[k].x)) {
                breakAfter(d_[prev]);
                if (k < b)
                    band_.join(d_[k]);
            }
            prev = k;
        }
    }

    // Ends the stretch of curve since the last break (at a long step when
    // atLong, else at a gap or the curve's end). A stretch that a long step
    // begins or ends and that made one part of the path, a single pixel, is
    // drawn as a dot: that pixel twice.
    void endStretch(bool atLong)
    {
        if ((atLong || afterLong_) && starts_.size() == stretchFrom_ + 1 && out_.size() - starts_.back() == 1)
            out_.push_back(out_.back());
        band_.breakOff();
        stretchFrom_ = starts_.size();
        afterLong_ = atLong;
    }

    // Fixed by the constructor.
    const CurveRec &c_;
    const DataPoint *d_;   // the curve's points
    const bool breaks_;    // the chart breaks curves at long steps
    const float longStep_; // x rising by more than this is a long step
    const int64_t whole_;  // the whole blocks that are summarised
    const bool yStep_;
    std::vector<QPoint> &out_;
    std::vector<size_t> &starts_;

    // The first point the walk reads (the step into it is not drawn): set
    // by walk() alone.
    int64_t walkFrom_ = 0;
    // The last point handed to the path point by point (-1: none, or it was
    // no number), so that a step over the points thinning skips is checked:
    // set by wholeCurve() at point 0, by visitAt(), and by walkByStep() and
    // walkByGroups() for the points they read otherwise.
    int64_t last_ = -1;
    // The stretch since the last break: the parts of the path made before
    // it, and whether a long step began it. Set by endStretch() alone.
    size_t stretchFrom_ = 0;
    bool afterLong_ = false;

    // The band cut, fed by every stage above.
    BandCut band_;
};

} // namespace

void buildPath(const CurveRec &c, const ChartProps &p, const Mapper &map, int W, std::vector<QPoint> &out,
               std::vector<size_t> &starts)
{
    out.clear();
    starts.clear();
    if (c.DpCnt < 1)
        return;
    PathBuilder path(c, p, map, W, out, starts);
    if (p.Large)
        path.window(p.MinX, p.MaxX, W);
    else
        path.wholeCurve(W);
}

} // namespace qx::curves
