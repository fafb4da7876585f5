#pragma once
// The lowest and the highest point of every whole block of a curve's points,
// kept up to date as points are added. A picture of millions of points
// reads these summaries, a few kilobytes side by side, instead of single
// points scattered over the whole store (a cache and page miss each).
// Apart from them, in an array of its own that only a chart breaking its
// curves at long steps reads, the longest step forward in x of each block.
#include "curves/PointStore.h"

#include <cstdint>
#include <vector>

namespace qx::curves {

// One block of points, or several following one another.
struct BlockSummary {
    DataPoint low, high; // the points of smallest and largest y (the first of equals)
    bool lowFirst = true; // low comes before high (or is the same point)
    bool gap = false;     // some point's x or y is not a number
    bool any = false;     // some point is a number in x and y (low and high are valid)
};

// Gathers a BlockSummary's low and high from points taken in order (the
// points must be numbers; `at` is their place, rising).
struct LowHigh {
    BlockSummary s;
    int64_t lowAt = 0, highAt = 0;
    void take(const DataPoint &p, int64_t at)
    {
        if (!s.any) {
            s.low = s.high = p;
            lowAt = highAt = at;
            s.any = true;
            return;
        }
        if (p.y < s.low.y) {
            s.low = p;
            lowAt = at;
        }
        if (p.y > s.high.y) {
            s.high = p;
            highAt = at;
        }
    }
    BlockSummary done() const
    {
        BlockSummary r = s;
        r.lowFirst = lowAt <= highAt;
        return r;
    }
};

class PointEnvelope {
public:
    static constexpr int32_t BlockPoints = 256;

    // Summarised blocks: points 0 .. blocks() * BlockPoints - 1.
    int32_t blocks() const { return int32_t(blocks_.size()); }
    // Summarises the whole blocks of the first `count` points at d that are
    // not summarised yet (as many as memory allows).
    void extend(const DataPoint *d, int32_t count);
    // Point n at d changed: its block, when summarised, is summarised again.
    void changed(const DataPoint *d, int32_t n);
    void clear()
    {
        blocks_.clear();
        steps_.clear();
        levels_.clear();
        stepLevels_.clear();
    }
    // Blocks from .. to - 1 (0 <= from < to <= blocks()) as one.
    BlockSummary span(int32_t from, int32_t to) const;
    // The longest step forward in x into a point of blocks from .. to - 1
    // (0 <= from < to <= blocks()), from the point before it, both numbers
    // in x and y; the step into a block's first point is the block's. 0
    // when there is none.
    float longestStep(int32_t from, int32_t to) const;

private:
    // Block b of the points at d (its first point at d + b * BlockPoints).
    void summarise(const DataPoint *d, int32_t b, BlockSummary &s, float &step) const;
    // Summarises the runs of blocks not summarised yet at every level (as
    // many as memory allows), and those holding block b anew.
    void extendLevels() noexcept;
    void relevel(int32_t b);
    // span and longestStep of a long span, read by the runs that cover it.
    BlockSummary spanByRuns(int32_t from, int32_t to) const;
    float longestStepByRuns(int32_t from, int32_t to) const;
    std::vector<BlockSummary> blocks_;
    std::vector<float> steps_; // the longest step of each block
    // levels_[k - 1] summarises every run of 2^k blocks from a multiple of
    // 2^k: a span reads the longest runs that fit in it, a few summaries
    // whatever its length (a picture of ten million points reads some
    // 40 000 block summaries a curve otherwise).
    std::vector<std::vector<BlockSummary>> levels_;
    std::vector<std::vector<float>> stepLevels_; // the same for the longest steps
};

} // namespace qx::curves
