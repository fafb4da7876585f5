#include "curves/ReadingRhythm.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qx::curves {

float usualStep(const PointStore &points)
{
    // The steps that count are positive finite floats, whose bit patterns
    // order as their values do: the median is found by the upper 16 bits of
    // its pattern first (counting the steps of each upper half), then by the
    // lower 16 among the steps that share its upper half. Two passes over the
    // points and a fixed table of counts, however long the file: no copy of
    // its steps.
    const DataPoint *p = points.data();
    const size_t n = std::min(points.size(), points.capacity());
    auto eachStep = [&](auto &&f) {
        for (size_t i = 1; i < n; ++i) {
            const float s = p[i].x - p[i - 1].x;
            if (s > 0 && std::isfinite(s))
                f(std::bit_cast<uint32_t>(s));
        }
    };
    std::vector<size_t> count(size_t(1) << 16);
    size_t steps = 0;
    eachStep([&](uint32_t b) {
        ++count[b >> 16];
        ++steps;
    });
    if (steps == 0)
        return 0;
    size_t rank = (steps - 1) / 2; // of the lower middle step, from 0
    uint32_t high = 0;
    while (rank >= count[high])
        rank -= count[high++];
    std::fill(count.begin(), count.end(), 0);
    eachStep([&](uint32_t b) {
        if (b >> 16 == high)
            ++count[b & 0xFFFF];
    });
    uint32_t low = 0;
    while (rank >= count[low])
        rank -= count[low++];
    return std::bit_cast<float>(high << 16 | low);
}

float pauseSeconds(float usual) { return std::max(ReadingPause, PauseFactor * usual); }

float pauseCharge(float seconds, float amps)
{
    // 1 A for 1 s is 1000 mAs, 1 / 3.6 mAh.
    return amps > 0 ? float(double(seconds) * amps / 3.6) : 0;
}

} // namespace qx::curves
