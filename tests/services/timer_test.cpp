// Seconds counters: a run's seconds read from the program's clock, so that
// time the program spends held back (stopped, busy, a machine asleep) is
// counted, and a reading is placed at the second it was taken; RunTestSecs
// / StandTestSecs and RunCurveSecs / StandCurveSecs run and stand a
// channel's TestSecs and TotalSecs.
#include "common/HeldClock.h"
#include "common/ShortSecond.h"
#include "services/SecondsCounter.h"
#include "services/State.h"
#include "services/Timer.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

class SecondsCounters : public ::testing::Test {
protected:
    SecondsCounters() { resetState(); }
    ~SecondsCounters() override { resetState(); }
    // The program's seconds pass (a whole number of milliseconds each).
    void pass(double secs) { clock.jump(int64_t(secs * secondMs())); }

    test::HeldClock clock;
};

} // namespace

TEST_F(SecondsCounters, ACounterIsTheClocksTimeSinceItStartedAndLosesNoneOfIt)
{
    EXPECT_EQ(secondMs(), 1000) << "the program counts whole seconds";
    SecondsCounter c;
    c.store(0);
    EXPECT_FALSE(c.running());
    pass(3);
    EXPECT_EQ(c.load(), 0) << "standing";
    c.run();
    EXPECT_TRUE(c.running());
    pass(2.5);
    EXPECT_EQ(c.load(), 2);
    // The program held back for 15 s (stopped, or the machine asleep): no
    // tick came, and none is needed.
    pass(15);
    EXPECT_EQ(c.load(), 17);
    c.run(); // runs already: goes on as it was
    pass(0.5);
    EXPECT_EQ(c.load(), 18);
    c.stop();
    pass(100);
    EXPECT_EQ(c.load(), 18);
    EXPECT_EQ(c.secondsAt(clock.now()), 18.0);
    // Started again, it goes on from where it stood.
    c.run();
    pass(1.999);
    EXPECT_EQ(c.load(), 19);
    pass(0.001);
    EXPECT_EQ(c.load(), 20);
    // A store sets it anew, running or not.
    c.store(7);
    EXPECT_EQ(c.load(), 7);
    pass(1);
    EXPECT_EQ(c.load(), 8);
}

TEST_F(SecondsCounters, AReadingIsCountedAtTheTimeItWasTaken)
{
    SecondsCounter c;
    c.store(40);
    c.run();
    const int64_t started = clock.now();
    pass(12);
    const struct {
        double taken; // seconds after the start
        int32_t secs;
    } cases[] = {
        {0, 40}, {0.999, 40}, {1, 41}, {4.5, 44}, {11.999, 51}, {12, 52},
        {-3, 40}, // before it started (a frame read late, from before): where it started
    };
    for (const auto &k : cases)
        EXPECT_EQ(c.at(started + int64_t(k.taken * 1000)), k.secs) << k.taken;
    // A standing counter reads what it stands at, whenever.
    c.stop();
    EXPECT_EQ(c.at(started), 52);
    EXPECT_EQ(c.at(started + 60000), 52);
}

TEST_F(SecondsCounters, ARunResumedAtAPartOfASecondCountsOnFromThere)
{
    SecondsCounter c;
    c.storeExact(36.5 + 20.25); // the log's last second, its middle and the time away
    c.run();
    EXPECT_EQ(c.load(), 56);
    EXPECT_DOUBLE_EQ(c.secondsAt(clock.now()), 56.75);
    pass(0.25);
    EXPECT_EQ(c.load(), 57);
}

TEST_F(SecondsCounters, ACounterKeepsTheSecondItStartedWith)
{
    SecondsCounter before;
    before.store(0);
    before.run();
    test::ShortSecond second{100};
    SecondsCounter after;
    after.store(0);
    after.run();
    clock.jump(1000);
    EXPECT_EQ(before.load(), 1);
    EXPECT_EQ(after.load(), 10);
    // Stood and started again, it takes the second of then.
    before.stop();
    before.run();
    clock.jump(500);
    EXPECT_EQ(before.load(), 6);
}

TEST_F(SecondsCounters, EachChannelsCountersRunAndStandOnTheirOwn)
{
    TestSecs[2][1].store(5);
    TotalSecs[2][1].store(9);
    Timer::RunTestSecs(2, 1);
    pass(2);
    EXPECT_EQ(TestSecs[2][1].load(), 7);
    EXPECT_EQ(TotalSecs[2][1].load(), 9) << "the curve's seconds stand";
    Timer::RunCurveSecs(2, 1);
    Timer::RunTestSecs(2, 1); // a second start keeps counting as it was
    pass(3);
    EXPECT_EQ(TestSecs[2][1].load(), 10);
    EXPECT_EQ(TotalSecs[2][1].load(), 12);
    Timer::StandTestSecs(2, 1);
    pass(4);
    EXPECT_EQ(TestSecs[2][1].load(), 10);
    EXPECT_EQ(TotalSecs[2][1].load(), 16);
    Timer::StandCurveSecs(2, 1);
    Timer::StandCurveSecs(2, 1); // standing already: nothing
    pass(1);
    EXPECT_EQ(TotalSecs[2][1].load(), 16);
    // No other channel counted.
    for (int i = 0; i < DevSlots; ++i)
        for (int c = 0; c < ChnSlots; ++c)
            if (i != 2 || c != 1) {
                EXPECT_FALSE(TestSecs[i][c].running() || TotalSecs[i][c].running()) << i << "," << c;
                EXPECT_EQ(TotalSecs[i][c].load(), 0) << i << "," << c;
            }
}
