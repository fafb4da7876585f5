/*
 * Keeps each curve's points and the facts derived from them. A CurveRec holds its points in a
 * SharedPoints, which copies the store before a change while a reader shares it. AddXY, AddPoints
 * and the two TakePoints append or hand over points, keep xRising and the block envelope Env, and
 * leave the slot count that slotsFor gives. Clear and ClearAll reset a curve to two spare slots.
 * The free functions use DpCnt, xRising and the slots to choose which points are visited: thinStep
 * sets the stride, while firstVisitedAtOrAbove and zoomSpan search, bisecting only while xRising
 * holds.
 */
#include "curves/CurveGraphData.h"

#include "curves/CurveSlots.h"
#include "platform/QxError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace qx::curves {

namespace {

void freshSlots(CurveRec &c)
{
    PointStore fresh;
    fresh.resize(2);
    c.Dp.adopt(std::move(fresh));
    c.DpCnt = 0;
    c.xRising = true;
    c.Env.clear();
}

// Slots that AddXY leaves after `count` points (count >= 1): the last growth
// happened when the count stood at the multiple of GrowBy just below it.
size_t slotsFor(int64_t count)
{
    // E.g. count 1 or 1000 gives 1001 slots and count 1001 gives 2001, because AddXY grew to DpCnt
    // + 1001 at DpCnt 0 and again at 1000.
    return size_t((count - 1) / CurveTable::GrowBy * CurveTable::GrowBy + CurveTable::GrowBy + 1);
}

} // namespace

PointStore &SharedPoints::edit()
{
    if (!p_)
        p_ = std::make_shared<PointStore>();
    else if (p_.use_count() > 1)
        p_ = std::make_shared<PointStore>(*p_); // a reader holds the points: it keeps them as they are
    return *p_;
}

void SharedPoints::adopt(PointStore &&points)
{
    // A sole holder reuses the store object; while it is shared, the reader keeps the old store
    // and the curve gets a new one.
    if (p_ && p_.use_count() == 1) {
        *p_ = std::move(points);
        return;
    }
    p_ = std::make_shared<PointStore>(std::move(points));
}

PointFacts summarisePoints(const PointStore &points)
{
    PointFacts f;
    const size_t most = size_t(std::numeric_limits<int32_t>::max());
    if (points.size() > most || points.capacity() < points.size())
        return f; // not what TakePoints takes as it is: points = 0
    const auto n = int32_t(points.size());
    const DataPoint *d = points.data();
    // The scan stops at the first x below its predecessor; a NaN x also fails the comparison and
    // clears xRising.
    for (int32_t k = 1; k < n && f.xRising; ++k)
        f.xRising = d[k].x >= d[k - 1].x;
    f.env.extend(d, n);
    f.points = n;
    return f;
}

CurveTable::CurveTable() { setCurveCount(CurvesPerSet); }

void CurveTable::setCurveCount(int n)
{
    // Out-of-range counts are clamped rather than refused: 0 becomes 1 and 80 becomes 50.
    n = std::clamp(n, 1, MaxCurves);
    curves_.resize(size_t(n));
    for (auto &c : curves_)
        c.ShowLegend = false;
    // The voltage and current curves of the newest five-curve block; with
    // fewer than five curves there is no such block and nothing is coloured.
    if (n >= CurvesPerSet) {
        curves_[size_t(lastSetSlot(n, Curve::Voltage))].LineColor = Blue;
        curves_[size_t(lastSetSlot(n, Curve::Current))].LineColor = Red;
    }
}

CurveRec &CurveTable::curve(int Index)
{
    if (Index < 0 || Index >= CurveCount())
        raise(ErrSubscript);
    return curves_[size_t(Index)];
}

const CurveRec &CurveTable::curve(int Index) const
{
    // Reuses the non-const overload's bounds check, which changes nothing in the table.
    return const_cast<CurveTable *>(this)->curve(Index);
}

void CurveTable::AddXY(int Index, float x, float y)
{
    CurveRec &c = curve(Index);
    // Refused here so that the increment below cannot overflow int32_t.
    if (c.DpCnt == std::numeric_limits<int32_t>::max())
        raise(ErrOverflow);
    PointStore *store = nullptr;
    try {
        store = &c.Dp.edit();
        // Setting a spare slot may need memory, hence the try.
        store->set(size_t(c.DpCnt), DataPoint{x, y});
    } catch (const std::bad_alloc &) {
        raise(ErrOutOfMemory);
    }
    if (c.DpCnt % GrowBy == 0)
        store->resize(size_t(c.DpCnt) + GrowBy + 1);
    // A NaN x, or one below the previous point, clears xRising; only Clear or a take into an empty
    // curve sets it again.
    if (c.DpCnt > 0 && !(x >= store->data()[c.DpCnt - 1].x))
        c.xRising = false;
    ++c.DpCnt;
    // The envelope covers whole blocks only, so it is extended each time a block fills.
    if (c.DpCnt % PointEnvelope::BlockPoints == 0)
        c.Env.extend(c.Dp.data(), c.DpCnt);
}

void CurveTable::AddPoints(int Index, const DataPoint *points, int32_t n)
{
    CurveRec &c = curve(Index);
    if (n <= 0)
        return;
    // Written as a subtraction so that the check itself cannot overflow.
    if (n > std::numeric_limits<int32_t>::max() - c.DpCnt)
        raise(ErrOverflow);
    const int64_t count = int64_t(c.DpCnt) + n;
    PointStore *store = nullptr;
    try {
        store = &c.Dp.edit();
        store->reserve(size_t(count));
    } catch (const std::bad_alloc &) {
        raise(ErrOutOfMemory);
    }
    const size_t slots = slotsFor(count);
    // Slots only grow, giving the count that n calls of AddXY would leave.
    if (slots > store->size())
        store->resize(slots);
    DataPoint *to = store->data() + c.DpCnt;
    bool rising = c.xRising;
    for (int32_t k = 0; k < n; ++k) {
        const DataPoint d = points[k];
        // For k = 0, to[-1] is the curve's last existing point, which is read only when DpCnt > 0.
        if (c.DpCnt + k > 0 && !(d.x >= to[k - 1].x))
            rising = false;
        to[k] = d;
    }
    c.xRising = rising;
    c.DpCnt = int32_t(count);
    c.Env.extend(c.Dp.data(), c.DpCnt);
}

void CurveTable::TakePoints(int Index, PointStore &&points, std::optional<bool> xRising)
{
    CurveRec &c = curve(Index);
    const size_t most = size_t(std::numeric_limits<int32_t>::max());
    try {
        points.reserve(std::min(points.size(), most)); // every point to take held in memory
    } catch (const std::bad_alloc &) {
        raise(ErrOutOfMemory);
    }
    // A non-empty curve, an empty store or an oversized store goes through AddPoints, which copies
    // at most INT32_MAX points.
    if (c.DpCnt > 0 || points.empty() || points.size() > most) {
        AddPoints(Index, points.data(), int32_t(std::min(points.size(), most)));
        return;
    }
    const auto n = int32_t(points.size());
    const DataPoint *d = points.data();
    bool rising = xRising.value_or(true);
    // A known xRising skips this scan.
    for (int32_t k = 1; !xRising && k < n && rising; ++k)
        rising = d[k].x >= d[k - 1].x;
    // Pads the store to AddXY's slot count; e.g. 1500 points give 2001 slots.
    points.resize(slotsFor(n));
    c.Dp.adopt(std::move(points));
    c.DpCnt = n;
    c.xRising = rising;
    c.Env.clear();
    c.Env.extend(c.Dp.data(), n);
}

void CurveTable::TakePoints(int Index, PointStore &&points, PointFacts &&facts)
{
    CurveRec &c = curve(Index);
    // Facts made for another store (or none: too many points, points not
    // held) are made here, as for a bare store.
    if (c.DpCnt > 0 || points.empty() || facts.points <= 0 || size_t(facts.points) != points.size() ||
        points.capacity() < points.size()) {
        TakePoints(Index, std::move(points), std::nullopt);
        return;
    }
    const int32_t n = facts.points;
    points.resize(slotsFor(n)); // the spare slots read as zero and take no memory
    c.Dp.adopt(std::move(points));
    c.DpCnt = n;
    // The facts are taken as they are, without going over the points again.
    c.xRising = facts.xRising;
    c.Env = std::move(facts.env);
}

void CurveTable::Clear(int Index) { freshSlots(curve(Index)); }

void CurveTable::ClearAll()
{
    for (auto &c : curves_)
        freshSlots(c);
}

DataPoint CurveTable::slot(int Index, int32_t n) const
{
    const CurveRec &c = curve(Index);
    // Bounds are the slots, not DpCnt, so spare slots past the points may be read.
    if (n < 0 || size_t(n) >= c.Dp.size())
        raise(ErrSubscript);
    return c.Dp[size_t(n)];
}

float CurveTable::DpX(int Index, int32_t n) const { return slot(Index, n).x; }
float CurveTable::DpY(int Index, int32_t n) const { return slot(Index, n).y; }

void CurveTable::setDpY(int Index, int32_t n, float y)
{
    DataPoint d = slot(Index, n); // checks
    d.y = y;
    try {
        CurveRec &c = curves_[size_t(Index)];
        c.Dp.edit().set(size_t(n), d); // a spare slot may need memory
        // Only real points feed the envelope; writing a spare slot leaves it alone.
        if (n < c.DpCnt)
            c.Env.changed(c.Dp.data(), n);
    } catch (const std::bad_alloc &) {
        raise(ErrOutOfMemory);
    }
}

int32_t thinStep(int64_t n, double w)
{
    if (!(w >= 1))
        w = 1;
    // E.g. 10000 points on 500 pixels: 10000 / 2000 + 1 = 6, so every sixth point is visited.
    const double s = std::nearbyint(double(n) / (4.0 * w) + 1.0);
    const double most = double(std::max<int64_t>(n, 1));
    return int32_t(std::clamp(s, 1.0, std::min(most, double(std::numeric_limits<int32_t>::max()))));
}

int32_t firstVisitedAtOrAbove(const CurveRec &c, double xd, int32_t s)
{
    const int32_t n = c.DpCnt;
    if (n <= 0 || s < 1)
        return -1;
    // E.g. n = 10 and s = 3 give steps = 3, visiting points 0, 3, 6 and 9.
    const int32_t steps = (n - 1) / s; // visited points are k * s, k = 0 .. steps
    const DataPoint *d = c.Dp.data();
    auto at = [&](int32_t k) { return double(d[size_t(k) * size_t(s)].x); };
    if (c.xRising) {
        // hi = steps + 1 stands for no visited point reaching xd.
        int32_t lo = 0, hi = steps + 1; // first k with x >= xd lies in [lo, hi]
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (at(mid) >= xd)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo <= steps ? lo * s : -1;
    }
    for (int32_t k = 0; k <= steps; ++k)
        if (at(k) >= xd)
            return k * s;
    return -1;
}

PointSpan zoomSpan(const CurveRec &c, float minX, float maxX)
{
    const int32_t n = c.DpCnt;
    PointSpan span{0, n - 1};
    if (n <= 0)
        return span;
    const DataPoint *begin = c.Dp.data(), *end = begin + n;
    if (c.xRising) {
        // jMax is the first index with x >= maxX, and jMin the first with x >= minX. E.g. with x
        // 0, 1, 2, 3, 4, minX 1.5 and maxX 3.5, jMin is 2 and jMax is 4, giving span 2 .. 3.
        const int32_t jMax = int32_t(std::partition_point(begin, end, [&](const DataPoint &p) { return !(p.x >= maxX); }) - begin);
        const int32_t jMin = int32_t(std::partition_point(begin, end, [&](const DataPoint &p) { return !(p.x >= minX); }) - begin);
        span.first = (jMin < n && jMin <= jMax) ? jMin : 0;
        span.last = jMax == n ? n - 1 : (jMax == 0 ? 0 : jMax - 1);
        return span;
    }
    int32_t first = -1;
    for (int32_t j = 0; j < n; ++j) {
        const float x = begin[j].x;
        if (first < 0 && x >= minX)
            first = j;
        // The scan ends at the first x reaching maxX; first can equal that index, leaving first =
        // last + 1.
        if (x >= maxX) {
            span.last = j == 0 ? 0 : j - 1;
            break;
        }
    }
    span.first = first < 0 ? 0 : first;
    return span;
}

} // namespace qx::curves
