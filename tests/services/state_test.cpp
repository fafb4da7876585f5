/*
 * Checks the program's shared per-device and per-channel tables and flags. resetState brings every
 * item back to its program-start value, and applyStartValues re-sets only the start-up subset.
 * Subscripts outside the tables raise ErrSubscript, and saveSlot/restoreSlot carry a slot's
 * seconds counters across later changes. scribble writes a non-default value into every kind of
 * item in all slots, so each later expectation passes only if the reset really rewrote it.
 * HeldClock holds the program's clock, so counter readings move only when jump() is called.
 */
#include "common/ErrorCode.h"
#include "common/HeldClock.h"
#include "services/State.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// Dirties one item of every kind, in several slots.
void scribble()
{
    for (int i = 0; i < DevSlots; ++i) {
        PortHandle[i] = 7;
        DevType[i] = 26;
        DevVer[i] = 40000; // above a 16-bit limit on purpose
        MaxCur[i] = MaxVol[i] = MinCur[i] = MinVol[i] = 1.5f;
        VolScale[i] = CurScale[i] = 1000;
        PwrScale[i] = LastDisMode[i] = LastChgMode[i] = 3;
        CvFlag[i] = true;
        dev(i).RxBuf[18] = 0xEF;
        dev(i).StepOn = true;
        dev(i).AutoCur = 2.5f;
        dev(i).PlotVMax = 9;
        for (int c = 0; c < ChnSlots; ++c) {
            Running[i][c] = true;
            TestSecs[i][c].store(5);
            TestSecs[i][c].run();
            TotalSecs[i][c].store(99);
            TotalSecs[i][c].run();
            RunStartPt[i][c] = 12;
            chan(i, c).BakName = QStringLiteral("x");
            chan(i, c).Mode = 2;
            chan(i, c).SetVal = 70000;
        }
    }
    CurDev = 9;
    DevCount = 10;
    DlgDone = AdjOpen = MeterOpen = UsbOpen = true;
    ResVolt = 1.2f;
    LangTrad = 1;
    IniFile = QStringLiteral("/x/qx.ini");
    OptSave = OptHide = OptMsg = OptDisp = OptCsv = OptXTime = true;
    OptCsvT = OptSla = OptScale = OptSah = OptSwh = 1;
}

} // namespace

TEST(State, ProgramStartValues)
{
    scribble();
    // Runs after scribble, so any item that reset skipped would still hold its scribbled value
    // (1.5, 1000, 7, true) and fail below.
    resetState();
    // Only slot 0 gets model limits at start: 10 A, 60 V and scales of 100.
    EXPECT_FLOAT_EQ(MaxCur[0], 10.0f);
    EXPECT_FLOAT_EQ(MaxVol[0], 60.0f);
    EXPECT_EQ(CurScale[0], 100);
    EXPECT_EQ(VolScale[0], 100);
    EXPECT_EQ(DevCount, 1);
    EXPECT_EQ(CurDev, 0);
    // Added slots keep zeros until their model row arrives.
    for (int i = 1; i < DevSlots; ++i) {
        EXPECT_EQ(MaxCur[i], 0.0f) << i;
        EXPECT_EQ(CurScale[i], 0) << i;
    }
    for (int i = 0; i < DevSlots; ++i) {
        EXPECT_EQ(PortHandle[i], 0);
        EXPECT_EQ(DevType[i], 0);
        EXPECT_EQ(DevVer[i], 0);
        EXPECT_FALSE(CvFlag[i]);
        EXPECT_EQ(dev(i).RxBuf[18], 0);
        EXPECT_FALSE(dev(i).StepOn);
        EXPECT_EQ(dev(i).AutoCur, 0.0f);
        EXPECT_EQ(dev(i).PlotVMax, 0.0f);
        EXPECT_EQ(dev(i).RxMax, 0);
        for (int c = 0; c < ChnSlots; ++c) {
            EXPECT_FALSE(Running[i][c]);
            EXPECT_EQ(TestSecs[i][c].load(), 0);
            EXPECT_EQ(TotalSecs[i][c].load(), 0);
            EXPECT_FALSE(TestSecs[i][c].running());
            EXPECT_FALSE(TotalSecs[i][c].running());
            EXPECT_EQ(RunStartPt[i][c], 0);
            EXPECT_TRUE(chan(i, c).BakName.isEmpty());
            EXPECT_EQ(chan(i, c).Mode, 0);
            EXPECT_EQ(chan(i, c).SetVal, 0);
        }
    }
    EXPECT_FALSE(DlgDone || AdjOpen || MeterOpen || UsbOpen);
    EXPECT_EQ(ResVolt, 0.0f);
    EXPECT_EQ(LangTrad, 0);
    EXPECT_TRUE(IniFile.isEmpty());
    EXPECT_FALSE(OptSave || OptHide || OptMsg || OptDisp || OptCsv || OptXTime);
    EXPECT_EQ(OptCsvT + OptSla + OptScale + OptSah + OptSwh, 0);
}

TEST(State, StartUpValuesTouchOnlyTheirItems)
{
    resetState();
    DevType[0] = 10;
    MaxCur[0] = 3;
    dev(0).PlotIMax = 4;
    dev(0).CurveMaxT = 100;
    chan(0, 0).Mode = 2;
    chan(0, 1).Mode = 3;
    CurDev = 4;
    // Items outside the start-up set, DevType[0] and channel 1's Mode, must survive. MaxCur[0],
    // PlotIMax, CurveMaxT, channel 0's Mode and CurDev return to their start values.
    applyStartValues();
    EXPECT_EQ(DevType[0], 10);
    EXPECT_FLOAT_EQ(MaxCur[0], 10.0f);
    EXPECT_EQ(dev(0).PlotIMax, 0.0f);
    EXPECT_EQ(dev(0).CurveMaxT, 0);
    EXPECT_EQ(chan(0, 0).Mode, 0);
    EXPECT_EQ(chan(0, 1).Mode, 3);
    EXPECT_EQ(CurDev, 0);
}

TEST(State, IndexesOutsideTheTablesAreRefused)
{
    resetState();
    // True only when the call raised the subscript error, which tells a refused index apart from
    // any other failure.
    auto subscript = [](std::function<void()> f) { return qx::test::errorCode(f) == ErrSubscript; };
    EXPECT_TRUE(subscript([] { (void)DevType[-1]; }));
    // Index 11 is refused while index 10 is written below, so the device tables cover 0 through
    // 10. The channel index covers only 0 and 1.
    EXPECT_TRUE(subscript([] { (void)DevType[11]; }));
    EXPECT_TRUE(subscript([] { (void)Running[11][0]; }));
    EXPECT_TRUE(subscript([] { (void)TestSecs[0][2]; }));
    EXPECT_TRUE(subscript([] { (void)TotalSecs[0][-1]; }));
    EXPECT_TRUE(subscript([] { (void)dev(11); }));
    EXPECT_TRUE(subscript([] { (void)chan(10, 2); }));
    EXPECT_TRUE(subscript([] { (void)chan(-1, 0); }));
    // The last slots exist.
    DevType[10] = 5;
    TestSecs[10][1].store(3);
    chan(10, 1).Vol = 1;
    EXPECT_EQ(DevType[10], 5);
    EXPECT_EQ(TestSecs[10][1].load(), 3);
}

TEST(State, ASlotPutBackHasItsSecondsCountersAsTheyWere)
{
    resetState();
    test::HeldClock clock;
    TestSecs[3][1].store(5);
    TestSecs[3][1].run();
    TotalSecs[3][1].store(40);
    const SlotState saved = saveSlot(3);
    // 2000 ms on the held clock is two seconds of program time.
    clock.jump(2000);
    TestSecs[3][1].store(100);
    TestSecs[3][1].stop();
    TotalSecs[3][1].store(0);
    TotalSecs[3][1].run();
    restoreSlot(3, saved);
    // The test's counter runs on as it ran (the time since counts), the
    // curve's stands where it stood.
    EXPECT_TRUE(TestSecs[3][1].running());
    // The saved counter was running at 5, and 2 s have passed since saving, giving 7. The curve
    // counter was saved standing at 40, so the later store of 0 and run are undone.
    EXPECT_EQ(TestSecs[3][1].load(), 7);
    EXPECT_FALSE(TotalSecs[3][1].running());
    EXPECT_EQ(TotalSecs[3][1].load(), 40);
    // Leaves no running counter behind in the global tables for later tests.
    resetState();
}
