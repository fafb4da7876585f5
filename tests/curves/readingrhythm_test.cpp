// A file's rhythm: the usual step between its rows, and the pause it gives,
// in seconds and, against capacity, in mAh.
#include "curves/ReadingRhythm.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace qx::curves;

namespace {

PointStore atTimes(const std::vector<float> &times)
{
    PointStore s;
    for (float t : times)
        s.push_back({t, 1});
    return s;
}

// `a` steps of `first` s, then `b` steps of `then` s.
std::vector<float> steps(int a, float first, int b, float then)
{
    std::vector<float> t{0};
    for (int k = 0; k < a; ++k)
        t.push_back(t.back() + first);
    for (int k = 0; k < b; ++k)
        t.push_back(t.back() + then);
    return t;
}

} // namespace

TEST(ReadingRhythm, TheUsualStepIsTheMedianStepForward)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char *what;
        std::vector<float> times;
        float usual;
    } cases[] = {
        {"no rows", {}, 0},
        {"one row", {7}, 0},
        {"two rows 10 s apart", {0, 10}, 10},
        {"10 s rows around a 60 s hole", {0, 10, 20, 80, 90}, 10},
        {"1 s rows around a 60 s hole", {0, 1, 2, 3, 63, 64}, 1},
        {"rows 2 and 3 s apart", {0, 2, 5, 7, 10, 12, 15}, 2},
        {"seconds written twice count once", {0, 0, 1, 1, 2, 2, 3}, 1},
        {"a step back does not count", {0, 10, 5, 15, 25}, 10},
        {"only steps back", {30, 20, 10}, 0},
        {"a point that is no number", {0, NaN, 10, 20, 30}, 10},
        {"steps 1, 2, 3, 4: the lower middle", {0, 1, 3, 6, 10}, 2},
        {"late in a long run", {1e6f, 1e6f + 30, 1e6f + 60}, 30},
        // Steps that differ in their last bits only: 1, 1 + 1/1024, 1 + 2/1024.
        {"nearly equal steps", {0, 1, 2.0009765625f, 3.0029296875f}, 1.0009765625f},
        {"600 steps of 1 s, 400 of 60 s", steps(600, 1, 400, 60), 1},
        {"400 steps of 1 s, 600 of 60 s", steps(400, 1, 600, 60), 60},
        {"500 steps of 1 s, 500 of 60 s", steps(500, 1, 500, 60), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(usualStep(atTimes(c.times)), c.usual) << c.what;
}

TEST(ReadingRhythm, APauseIsThreeUsualStepsAndNeverBelowFiveSeconds)
{
    const struct {
        float usual, pause; // s
    } cases[] = {
        {0, 5},   // not known: the device tabs' pause
        {0.5f, 5},
        {1, 5},
        {1.5f, 5},
        {2, 6},
        {10, 30},
        {60, 180},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(pauseSeconds(c.usual), c.pause) << c.usual;

    // Against capacity, the charge the largest current delivers in that
    // time: mAh = s x A / 3.6.
    const struct {
        float seconds, amps, mAh;
    } charge[] = {
        {5, 3, 4.16667f},
        {5, 6, 8.33333f},
        {30, 0.9f, 7.5f},
        {180, 0.1f, 5},
        {5, 0, 0},  // no current: nothing rises, nothing breaks
        {5, -1, 0},
    };
    for (const auto &c : charge)
        EXPECT_NEAR(pauseCharge(c.seconds, c.amps), c.mAh, 1e-4) << c.seconds << " s at " << c.amps << " A";
}
