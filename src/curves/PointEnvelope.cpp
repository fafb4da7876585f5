#include "curves/PointEnvelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

namespace qx::curves {

namespace {

// Joins b, which follows a, into a.
void merge(BlockSummary &a, const BlockSummary &b)
{
    a.gap = a.gap || b.gap;
    if (!b.any)
        return;
    if (!a.any) {
        const bool gap = a.gap;
        a = b;
        a.gap = gap;
        return;
    }
    // Ties keep the earlier point. The order of low and high follows the
    // block each comes from, or that block's own order when both do.
    const bool lowFromB = b.low.y < a.low.y, highFromB = b.high.y > a.high.y;
    if (lowFromB)
        a.low = b.low;
    if (highFromB)
        a.high = b.high;
    if (lowFromB && highFromB)
        a.lowFirst = b.lowFirst;
    else if (lowFromB || highFromB)
        a.lowFirst = highFromB;
}

} // namespace

void PointEnvelope::summarise(const DataPoint *d, int32_t b, BlockSummary &s, float &step) const
{
    const DataPoint *first = d + int64_t(b) * BlockPoints;
    LowHigh lh;
    bool gap = false;
    // A step from or to a point that is no number is NaN: never the longest.
    float longest = 0;
    constexpr float None = std::numeric_limits<float>::quiet_NaN();
    float before = None; // x of the point before, when it is a number
    if (b > 0 && !std::isnan(first[-1].y))
        before = first[-1].x;
    for (int32_t k = 0; k < BlockPoints; ++k) {
        const DataPoint p = first[k];
        if (std::isnan(p.x) || std::isnan(p.y)) {
            gap = true;
            before = None;
            continue;
        }
        lh.take(p, k);
        const float dx = p.x - before;
        if (dx > longest)
            longest = dx;
        before = p.x;
    }
    s = lh.done();
    s.gap = gap;
    step = longest;
}

void PointEnvelope::extend(const DataPoint *d, int32_t count)
{
    // Summaries that cannot be had for want of memory are made by a later
    // call; until then their points are read one by one.
    const int32_t had = blocks();
    try {
        for (int32_t b = blocks(); (int64_t(b) + 1) * BlockPoints <= count; ++b) {
            BlockSummary s;
            float step = 0;
            summarise(d, b, s, step);
            steps_.push_back(step);
            blocks_.push_back(s);
        }
    } catch (const std::bad_alloc &) {
        steps_.resize(blocks_.size());
    }
    if (blocks() > had)
        extendLevels();
}

namespace {

// Levels over per-block values: levels[k - 1] holds every run of 2^k blocks
// from a multiple of 2^k joined into one value. join(a, b) joins b, which
// follows a, into a.

// Adds the runs not joined yet at every level (as many as memory allows:
// a run that cannot be had is read as its halves).
template <class T, class Join>
void extendRuns(const std::vector<T> &blocks, std::vector<std::vector<T>> &levels, Join join) noexcept
{
    try {
        for (size_t k = 1;; ++k) {
            if ((k == 1 ? blocks : levels[k - 2]).size() < 2)
                return;
            if (levels.size() < k)
                levels.emplace_back(); // may move the levels, not their values
            const std::vector<T> &below = k == 1 ? blocks : levels[k - 2];
            std::vector<T> &level = levels[k - 1];
            while (2 * level.size() + 2 <= below.size()) {
                T v = below[2 * level.size()];
                join(v, below[2 * level.size() + 1]);
                level.push_back(v);
            }
        }
    } catch (const std::bad_alloc &) {
    }
}

// Joins anew the runs that hold block b.
template <class T, class Join>
void rejoinRuns(const std::vector<T> &blocks, std::vector<std::vector<T>> &levels, int32_t b, Join join)
{
    for (size_t k = 1; b >= 0 && k <= levels.size(); ++k) {
        const size_t j = size_t(b) >> k;
        std::vector<T> &level = levels[k - 1];
        if (j >= level.size())
            return;
        const std::vector<T> &below = k == 1 ? blocks : levels[k - 2];
        T v = below[2 * j];
        join(v, below[2 * j + 1]);
        level[j] = v;
    }
}

// The level k of the longest run from block b that fits in blocks b .. to
// - 1 (b < to): b a multiple of its length 2^k, and levels holding it (0:
// block b alone). Where a level lacks that run (for want of memory), a
// shorter one is read: a level holds a run only where the one below holds
// both its halves. Shifts and bit counts only, no division.
template <class T>
int longestRun(const std::vector<std::vector<T>> &levels, uint32_t b, uint32_t to)
{
    int k = std::min({std::countr_zero(b), int(std::bit_width(to - b)) - 1, int(levels.size())});
    while (k > 0 && (b >> k) >= levels[size_t(k) - 1].size())
        --k;
    return k;
}

// Blocks from .. to - 1 (from < to) joined one by one.
template <class T, class Join>
T joinBlocks(const std::vector<T> &blocks, int32_t from, int32_t to, Join join)
{
    T v = blocks[size_t(from)];
    for (int32_t b = from + 1; b < to; ++b)
        join(v, blocks[size_t(b)]);
    return v;
}

// Blocks from .. to - 1 (from < to) joined, each step taking the longest
// run from the block it is at that fits in the span: a few values whatever
// its length and start.
template <class T, class Join>
T joinRuns(const std::vector<T> &blocks, const std::vector<std::vector<T>> &levels, int32_t from, int32_t to,
           Join join)
{
    const auto run = [&](uint32_t b, int k) -> const T & { return k == 0 ? blocks[b] : levels[size_t(k) - 1][b >> k]; };
    uint32_t b = uint32_t(from);
    int k = longestRun(levels, b, uint32_t(to));
    T v = run(b, k);
    for (b += 1u << k; b < uint32_t(to); b += 1u << k) {
        k = longestRun(levels, b, uint32_t(to));
        join(v, run(b, k));
    }
    return v;
}

void longer(float &a, float b) { a = std::max(a, b); }

} // namespace

void PointEnvelope::extendLevels() noexcept
{
    extendRuns(blocks_, levels_, merge);
    extendRuns(steps_, stepLevels_, longer);
}

void PointEnvelope::relevel(int32_t b)
{
    rejoinRuns(blocks_, levels_, b, merge);
    rejoinRuns(steps_, stepLevels_, b, longer);
}

void PointEnvelope::changed(const DataPoint *d, int32_t n)
{
    const int32_t b = n / BlockPoints;
    if (n >= 0 && b < blocks()) {
        summarise(d, b, blocks_[size_t(b)], steps_[size_t(b)]);
        relevel(b);
    }
    // The step into the next block starts at the last point of this one.
    if (n >= 0 && (n + 1) % BlockPoints == 0 && b + 1 < blocks()) {
        summarise(d, b + 1, blocks_[size_t(b) + 1], steps_[size_t(b) + 1]);
        relevel(b + 1);
    }
}

BlockSummary PointEnvelope::spanByRuns(int32_t from, int32_t to) const
{
    return joinRuns(blocks_, levels_, from, to, merge);
}

float PointEnvelope::longestStepByRuns(int32_t from, int32_t to) const
{
    return joinRuns(steps_, stepLevels_, from, to, longer);
}

// Spans of this many blocks or fewer are joined block by block: reading a
// few neighbouring values costs less than finding the runs that cover them.
constexpr int32_t ShortSpan = 8;

BlockSummary PointEnvelope::span(int32_t from, int32_t to) const
{
    // Joining summaries in order gives the summary of all their points,
    // however they are grouped.
    return to - from > ShortSpan ? spanByRuns(from, to) : joinBlocks(blocks_, from, to, merge);
}

float PointEnvelope::longestStep(int32_t from, int32_t to) const
{
    return to - from > ShortSpan ? longestStepByRuns(from, to) : joinBlocks(steps_, from, to, longer);
}

} // namespace qx::curves
