// Whether a run log is the running test's own when the program takes a test
// over: every rule of takeover::ownsLog, at its boundaries.
#include "services/TakeOver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace qx;

TEST(TakeOverRules, ALogIsTheRunningTestsOwnOnlyWhenEveryRuleHolds)
{
    // The log: 1.00 A from second 0 to 36, 10 mAh, run at D-CC 1.00 A down
    // to 3.00 V; the device reports 1.00 A now.
    const RunSettings logged{0, 100, 300, 0};
    const struct Case {
        const char *what;
        bool log = true;          // the log could be read
        bool points = true;       // it holds data lines
        bool ended = false;       // an end record follows them
        bool settingsRecord = true;
        double carried = 0;       // Ah
        bool usb = false;
        RunSettings device{0, 100, 300, 0};
        double count = 0;         // Ah
        int64_t away = 0;         // s
        bool own = false;
    } cases[] = {
        {.what = "its own", .count = 0.010, .own = true},
        {.what = "a count far beyond the log's", .count = 5, .own = true},
        {.what = "no log could be read", .log = false, .count = 0.010, .own = false},
        {.what = "a log without data lines", .points = false, .count = 0.010, .own = false},
        {.what = "the program saw its run end", .ended = true, .count = 0.010, .own = false},
        {.what = "other settings", .device = {0, 50, 280, 0}, .count = 0.010, .own = false},
        {.what = "other settings, no settings recorded", .settingsRecord = false, .device = {0, 50, 280, 0},
         .count = 0.010, .own = true},
        // An hour away at 1.00 A: 10 mAh and half of 1 Ah, less 10%, is 459 mAh.
        {.what = "an hour away, a count just above half of it", .count = 0.469, .away = 3600, .own = true},
        {.what = "an hour away, a count just below half of it", .count = 0.449, .away = 3600, .own = false},
        // Clock gone back: the log looks written an hour from now, no time away.
        {.what = "a log from the future, the log's charge", .count = 0.0086, .away = -3600, .own = true},
        {.what = "a log from the future, less than the log's charge", .count = 0.008, .away = -3600, .own = false},
        // 10% of 10 mAh is less than the least lag, 1.5 mAh: 8.5 mAh is enough.
        {.what = "within the least lag", .count = 0.0087, .own = true},
        {.what = "beyond the least lag", .count = 0.0083, .own = false},
        // The device began again at a Continue with 8 mAh carried: its count
        // holds the 2 since, 0.5 of them may lag.
        {.what = "carried: the count since", .carried = 0.008, .count = 0.0006, .own = true},
        {.what = "carried: the count began again since", .carried = 0.008, .count = 0.0004, .own = false},
        // A USB tester: its count is no count; the time away decides.
        {.what = "a USB tester 600 s away", .usb = true, .count = 0, .away = 600, .own = true},
        {.what = "a USB tester 601 s away", .usb = true, .count = 0, .away = 601, .own = false},
        {.what = "a USB tester, other settings", .usb = true, .device = {0, 50, 280, 0}, .away = 10, .own = false},
        {.what = "a USB tester, its run ended", .ended = true, .usb = true, .away = 10, .own = false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // What the whole log's reading gives: its readings at seconds 1 and
        // 36, their 10 mAh less what was carried (at least 0) counted since
        // the device began.
        runlog::Summary log;
        if (c.points)
            log.readings = 2;
        log.ended = c.ended;
        if (c.settingsRecord)
            log.settings = logged;
        log.since = c.points ? std::max(0.0, 0.010 - c.carried) : 0.0;
        takeover::Facts f;
        if (c.log)
            f.log = log;
        f.usbTester = c.usb;
        f.device = c.device;
        f.count = c.count;
        f.current = 1.0;
        f.awaySecs = c.away;
        EXPECT_EQ(takeover::ownsLog(f), c.own);
    }
}
