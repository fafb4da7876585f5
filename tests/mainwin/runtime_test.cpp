// A run's time is the device's time: its seconds are read from the
// program's clock from the moment its start (or Continue) went out, not
// counted by ticks, so a program held back (stopped, busy, a machine asleep)
// loses none of them; readings that queued meanwhile are placed at the
// seconds they were taken, spread over the hold; a take-over goes on from
// the middle of the log's last second plus the time since it was written;
// each elapsed minute goes to the device once; a sweep sends each level once.
//
// The tab on a bare pseudo-terminal with the program's clock held shows
// the rules second by second; the simulated device (its clock on the
// program's clock, tests/mainwin/RanOnFixture.h) shows them end to end.
#include "PtyLinkFixture.h"
#include "RanOnFixture.h"

#include "common/HeldClock.h"
#include "common/QtPrint.h"
#include "curves/CurveGraph.h"
#include "link/COMM.h"
#include "link/PortWatch.h"
#include "platform/Clock.h"
#include "platform/KeyedTabBar.h"
#include "mainwin/ResultSaves.h"
#include "mainwin/device/RunLogLoad.h"

#include <QDir>

#include <QElapsedTimer>
#include <QThread>

#include <cmath>

using namespace qx;
using test::Bytes;
using test::cat;
using test::devFrame;

namespace {

// Type 21 ("QM-16": one channel, "D-CC" only, no temperature) on a bare
// pseudo-terminal, with the program's clock held: the device's frames reach
// the port while the program reads nothing, and the program's seconds move
// only as the test moves them.
class HeldBack : public test::PtyLinkFixture {
protected:
    void SetUp() override
    {
        PtyLinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        w->RecvBytes(0, idle(3960));
        ASSERT_TRUE(identified());
    }
    // Frames at mv millivolts with the device's settings 1.00 A and 3.50 V.
    static Bytes idle(int32_t mv, int32_t cap = 0) { return devFrame(0, 21, {0, mv, cap, 250, 100, 350, 0}); }
    static Bytes running(int32_t mv, int32_t cap = 0) { return devFrame(10, 21, {100, mv, cap, 250, 100, 350, 0}); }
    // Start with the panel's settings 1.00 A, cut-off 3.50 V and the time limit in minutes.
    void run(const char *minutes = "0")
    {
        w->DevCtrl(0).set_tStim(0, QLatin1String(minutes));
        button(0, "cmdRun")->click();
        ASSERT_EQ(wire().substr(0, 5), "FA 01");
    }
    // The device's bytes are in the port's input (nothing reads them: the
    // event loop does not run).
    void arrive(const Bytes &b)
    {
        ASSERT_TRUE(pty.write(b));
        QElapsedTimer t;
        t.start();
        while (COMM::InputWaiting(PortHandle[0]) != int(b.size()) && t.elapsed() < 5000)
            QThread::msleep(1);
        ASSERT_EQ(COMM::InputWaiting(PortHandle[0]), int(b.size()));
    }
    // The program's seconds pass.
    void pass(double secs) { clock.jump(int64_t(std::lround(secs * secondMs()))); }
    QStringList logLines() const
    {
        QStringList out;
        for (const QString &l : fileLines(QStringLiteral("qx-QM-16-COM3-1-1.bak")))
            if (!l.isEmpty() && (l[0].isDigit() || l.startsWith(QLatin1String("End:"))))
                out << l;
        return out;
    }
    // The x of the voltage curve's points.
    QString pointTimes() const
    {
        const CurveGraph &g = w->CurveGraph(0);
        QStringList l;
        for (int n = 0; n < g.DpCnt(0); ++n)
            l << QString::number(g.DpX(0, n));
        return l.join(QLatin1Char(' '));
    }

    test::HeldClock clock;
};

} // namespace

TEST_F(HeldBack, ReadingsThatQueuedWhileTheProgramWasHeldBackAreSpreadOverTheHold)
{
    run();
    pass(1);
    arrive(running(3900));
    w->CommRecv(0);
    EXPECT_EQ(logLines(), QStringList{"1\t01.00\t3.900"});
    // Eight readings of the next eight seconds, read at once after them
    // (the program was stopped, or busy): each at its own second, as the
    // device took them, and the curve goes on through the hold unbroken.
    Bytes held;
    for (int k = 1; k <= 8; ++k)
        held = cat(held, running(3900 - k));
    arrive(held);
    pass(8);
    w->CommRecv(0);
    EXPECT_EQ(logLines(), QStringList({"1\t01.00\t3.900", "2\t01.00\t3.899", "3\t01.00\t3.898", "4\t01.00\t3.897",
                                       "5\t01.00\t3.896", "6\t01.00\t3.895", "7\t01.00\t3.894", "8\t01.00\t3.893",
                                       "9\t01.00\t3.892"}));
    EXPECT_EQ(pointTimes(), "0 1 2 3 4 5 6 7 8 9");
    // One reading read alone is of the moment it is read.
    pass(1.5);
    arrive(running(3880));
    w->CommRecv(0);
    EXPECT_EQ(logLines().last(), "10\t01.00\t3.880");
}

TEST_F(HeldBack, ReadingsReadLateAfterTheStartAreOfTheRunNotBeforeIt)
{
    // The last read was 3 s before the start; the device's first two
    // readings come in the two seconds after it and are read together:
    // they were taken after the start frame went out, over those two
    // seconds, not over the five since that read.
    arrive(idle(3960));
    w->CommRecv(0);
    pass(3);
    run();
    pass(2);
    arrive(cat(running(3900), running(3899)));
    w->CommRecv(0);
    EXPECT_EQ(logLines(), QStringList({"1\t01.00\t3.900", "2\t01.00\t3.899"}));
}

TEST_F(HeldBack, ReadingsAfterASilenceAreOfTheTimeAfterIt)
{
    // A reading at 1 s; the device says nothing for 10 s (the program
    // watches the port meanwhile and finds nothing); its next two readings
    // come in the second after and are read together: they were taken in
    // that second, not over the eleven since the last read.
    run();
    pass(1);
    arrive(running(3900));
    w->CommRecv(0);
    pass(10);
    Q_EMIT w->tmrComm(0).Overdue(); // the port's watch: no byte for a while
    pass(1);
    arrive(cat(running(3899), running(3898)));
    w->CommRecv(0);
    EXPECT_EQ(logLines(), QStringList({"1\t01.00\t3.900", "11\t01.00\t3.899", "12\t01.00\t3.898"}));
}

TEST_F(HeldBack, ReadingsReadTogetherAfterASleepAreOfTheTimeAfterIt)
{
    // A reading at 1 s; the machine sleeps 15 s (the program's clock runs
    // on over it); the device's next two readings come in the second after
    // the wake-up and are read together: taken in that second, not spread
    // back into the sleep, when nothing was measured.
    run();
    pass(1);
    arrive(running(3900));
    w->CommRecv(0);
    clock.sleep(15 * secondMs());
    pass(1);
    arrive(cat(running(3899), running(3898)));
    w->CommRecv(0);
    EXPECT_EQ(logLines(), QStringList({"1\t01.00\t3.900", "16\t01.00\t3.899", "17\t01.00\t3.898"}));
}

TEST_F(HeldBack, FramesWaitingAsATakeOversContinueGoesOutKeepTheirSeconds)
{
    // A take-over of the device's test, its own log just written (1.00 A to
    // second 36, 10 mAh). While the log is read the device's next three
    // readings wait in the port, one a second: they keep those seconds
    // when read after the Continue went out, not all of its moment.
    home.write(QStringLiteral("qx-QM-16-COM3-1-1.bak"),
               "-----------QX Tester Software------------\r\nDevice:QM-16\r\nMode:D-CC  1.00A  3.50V\r\n"
               "Begin Volt:03.99V\r\n------------Run Log--------------\r\nTime(S)\tCur(A)\tVol(V)\r\n"
               "Settings:0,100,350,0\r\n1\t01.00\t3.960\r\n36\t01.00\t3.950\r\n");
    arrive(running(3940, 10));
    w->tmrComm(0).hold(); // nothing reads the port until the log is read
    w->CommRecv(0);
    ASSERT_TRUE(w->readingRunLog(0));
    pass(3);
    arrive(cat(running(3939, 10), running(3938, 10), running(3937, 10)));
    ASSERT_TRUE(logRead());
    ASSERT_EQ(wire().substr(0, 5), "FA 08");
    w->tmrComm(0).release();
    w->CommRecv(0);
    EXPECT_EQ(logLines().mid(2), QStringList({"36\t01.00\t3.940", "37\t01.00\t3.939", "38\t01.00\t3.938",
                                              "39\t01.00\t3.937"}));
}

TEST_F(HeldBack, ADeviceThatKeptSendingIsNeverTakenForSilent)
{
    // The window was busy past the silence limit while the device's frame
    // waited in the port: the port's watch finds it waiting and reads it,
    // no "No Reply" and no entry in the error log.
    run();
    w->setSilenceMs(50);
    pass(1);
    arrive(running(3900));
    QThread::msleep(60); // past the limit since the last frame
    Q_EMIT w->tmrComm(0).Overdue();
    EXPECT_EQ(logLines(), QStringList{"1\t01.00\t3.900"});
    EXPECT_FALSE(errLog().contains(QLatin1String("no reply"))) << errLog().toStdString();
    EXPECT_NE(info(0, 1), " Device1: No Reply");
}

TEST_F(HeldBack, AFrameOfAStoppedTestIsNoNewTestToTakeOver)
{
    // Stop, then at once Start or Continue: a running frame the device sent
    // before it took the Stop, read while the stopped run ends (its result
    // written, a Continue's log read), is of the stopped test: nothing is
    // taken over, and the Start or Continue goes out.
    const auto inputRead = [] {
        QElapsedTimer t;
        t.start();
        while (COMM::InputWaiting(PortHandle[0]) > 0 && t.elapsed() < 10000)
            QThread::msleep(1);
    };
    // The save and the log read wait until that frame has been read.
    detail::setResultSaveGate(inputRead);
    detail::setRunLogLoadGate([inputRead](const std::atomic<bool> &) { inputRead(); });
    for (const char *then : {"cmdRun", "cmdCont"}) {
        SCOPED_TRACE(then);
        run();
        pass(1);
        arrive(running(3900));
        w->CommRecv(0);
        button(0, "cmdStop")->click();
        ASSERT_EQ(wire().substr(0, 5), "FA 02");
        arrive(running(3899)); // sent before the device took the Stop
        button(0, then)->setEnabled(true);
        button(0, then)->click();
        ASSERT_TRUE(logRead());
        EXPECT_EQ(wire().substr(0, 5), QLatin1String(then) == QLatin1String("cmdRun") ? "FA 01" : "FA 08");
        EXPECT_EQ(COMM::InputWaiting(PortHandle[0]), 0);
        EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("qx-QM-16-COM3-1-1-*.bak")}).isEmpty())
            << "a log kept aside for a take-over";
        // The new run ends before the next case.
        button(0, "cmdStop")->click();
        ASSERT_EQ(wire().substr(0, 5), "FA 02");
        arrive(idle(3960));
        w->CommRecv(0);
        w->finishSaves();
    }
    detail::setResultSaveGate({});
    detail::setRunLogLoadGate({});
}

TEST_F(HeldBack, ARunsSecondsCountFromItsStartFrameToTheDevicesEnd)
{
    // Max Time 2 minutes: the device counts from the start frame and ends
    // at 120 s; its first reading comes 2.5 s after the start.
    run("2");
    pass(2.5);
    arrive(running(3900));
    w->CommRecv(0);
    pass(117);
    arrive(running(3890, 33));
    w->CommRecv(0);
    // The frame that ends the test comes within its next second.
    pass(0.6);
    arrive(idle(3960, 33));
    w->CommRecv(0);
    EXPECT_EQ(logLines(), QStringList({"2\t01.00\t3.900", "119\t01.00\t3.890", "120\t00.00\t3.960", "End:120,0.0330000"}));
}

TEST_F(HeldBack, AContinueGoesOnFromTheMiddleOfTheLogsLastSecondAndItsMinutesFromThere)
{
    home.write(QStringLiteral("qx-QM-16-COM3-1-1.bak"),
               "-----------QX Tester Software------------\r\nDevice:QM-16\r\nMode:D-CC  1.00A  3.50V\r\n"
               "Begin Volt:03.99V\r\n------------Run Log--------------\r\nTime(S)\tCur(A)\tVol(V)\r\n"
               "149\t01.00\t3.910\r\n150\t01.00\t3.900\r\n");
    button(0, "cmdCont")->setEnabled(true);
    button(0, "cmdCont")->click();
    ASSERT_TRUE(logRead());
    ASSERT_EQ(wire().substr(0, 5), "FA 08");
    // The last line was written somewhere within second 150: the run goes
    // on from 150.5 as the Continue goes out.
    pass(0.6);
    arrive(running(3890));
    w->CommRecv(0);
    EXPECT_EQ(logLines().last(), "151	01.00	3.890");
    // Its minutes so far were sent before: the third goes at 180 s.
    w->DevCtrl_TmrShowOn(0, 0);
    w->SendConnect(0); // a marker: nothing before it
    EXPECT_EQ(wire(), "FA 05 00 00 00 00 00 00 05 F8");
    pass(28.9);
    w->DevCtrl_TmrShowOn(0, 0);
    EXPECT_EQ(w->DevCtrl(0).tTime(0), "00:03:00");
    EXPECT_EQ(wire(), "FA 0A 00 03 00 00 00 00 09 F8");
}

namespace {

// The program beside the simulated device of RanOnFixture (one reading a
// second, the device's clock on the program's clock), its second 100 ms.
class RunTime : public test::RanOnFixture {
protected:
    // Start with the panel's settings: 1.20 A down to 3.00 V, the time
    // limit in minutes; the program's clock when the start went out.
    int64_t start(const char *minutes)
    {
        DevCtrl &p = w->DevCtrl(0);
        p.set_tSval(0, QStringLiteral("1.20"));
        p.set_tSlmt(0, QStringLiteral("3.00"));
        p.set_tStim(0, QLatin1String(minutes));
        const int64_t at = clockMs();
        button(0, "cmdRun")->click();
        return at;
    }
    // The program's seconds since the clock read `from`.
    static double since(int64_t from) { return double(clockMs() - from) / secondMs(); }
    // The second of the run log's end record; -1 when there is none.
    int endSecond() const
    {
        for (const QString &l : fileLines(log))
            if (l.startsWith(QLatin1String("End:")))
                return l.mid(4).section(QLatin1Char(','), 0, 0).toInt();
        return -1;
    }
    bool ended() const { return endSecond() >= 0 && !dataFiles().isEmpty(); }
    // The seconds of the run log's data lines.
    std::vector<int> logSeconds() const
    {
        std::vector<int> s;
        for (const QString &l : fileLines(log))
            if (!l.isEmpty() && l[0].isDigit())
                s.push_back(l.section(QLatin1Char('\t'), 0, 0).toInt());
        return s;
    }
    int lastSecond() const { return logSeconds().empty() ? -1 : logSeconds().back(); }
    // The times of a result file's curve rows.
    static std::vector<int> rowSeconds(const QStringList &result)
    {
        std::vector<int> s;
        const qsizetype head = result.indexOf(QStringLiteral("Time(S),Cur(A),Vol(V)"));
        for (qsizetype i = head + 1; head >= 0 && i < result.size(); ++i)
            s.push_back(result[i].section(QLatin1Char(','), 0, 0).toInt());
        return s;
    }
    // The run's end agrees with the device's: the end record's second is
    // no earlier than the second the device stopped in (the program counts
    // from the start frame, before the device, and reads the frame that
    // ends the test after it), and no later than the device's time had it
    // run on until `seen` (when the test saw the end) from `before` (a
    // moment before the device stopped: when the test asked for the stop,
    // or the start when the device or the program's engine ended the
    // test). The frame that ends the test may be read late on a busy
    // machine: only the test's own moments bound it.
    void expectTheDevicesEnd(int64_t before, int64_t seen)
    {
        const sim::SimChannel d = sim->channel(0);
        const int end = endSecond();
        EXPECT_GE(end, int(std::floor(d.testSecs)));
        EXPECT_LE(end, d.testSecs + double(seen - before) / secondMs() + 1);
        RecordProperty("end", QStringLiteral("End:%1, last line %2, device %3 s")
                                  .arg(end)
                                  .arg(lastSecond())
                                  .arg(d.testSecs, 0, 'f', 2)
                                  .toStdString());
    }
    void showPage(int pos) { w->DevCtrl(0).findChild<KeyedTabBar *>(QStringLiteral("tabDev"))->set_SelectedIndex(pos); }

    // The run log of the device's model.
    QString log = QLatin1String(LogName);
};

// Readings at rising seconds one after the other, none further than `step`
// from the one before, none sharing a second with more than `same` others.
void expectUnbroken(const std::vector<int> &secs, int step, int same)
{
    for (size_t i = 1; i < secs.size(); ++i) {
        EXPECT_GE(secs[i], secs[i - 1]) << i;
        EXPECT_LE(secs[i] - secs[i - 1], step) << "a break before the reading at " << secs[i];
    }
    for (size_t i = 0; i + size_t(same) < secs.size(); ++i)
        EXPECT_NE(secs[i], secs[i + size_t(same)]) << "readings stacked at " << secs[i];
}

} // namespace

TEST_F(RunTime, AProgramStoppedFifteenSecondsLosesNoneOfTheDevicesTimeNorItsReadings)
{
    // The program in a process of its own, stopped (SIGSTOP) for fifteen of
    // its seconds mid-test while the device runs on and its readings queue
    // in the port.
    startDevice();
    home.write(QStringLiteral("qx.ini"), DefaultIni);
    test::HeldProgram held(home.path(), true);
    ASSERT_TRUE(held.waitRunning());
    ASSERT_TRUE(waitFor([&] { return lastLogSecond() >= 1; }));
    pass(10);
    const size_t before = logSeconds().size();
    held.hold(true);
    pass(15);
    held.hold(false);
    pass(5);
    const int64_t stopped = clockMs();
    held.click("stop");
    ASSERT_TRUE(waitFor([&] { return !sim->channel(0).running && ended(); }));
    const int64_t seen = clockMs();
    expectTheDevicesEnd(stopped, seen);
    // The readings of the hold, from the last one before it on: one a
    // second, as the device took them; the result's curve likewise, with
    // no break (it breaks at steps of more than 5 s). The faults are the
    // hold's fifteen readings on one second, or left out; a thread of the
    // program or of the device held back meanwhile (the device then sends
    // the reports of its hold together) places a few closer or further
    // apart. A step the chart shows as a break, or half the hold's readings
    // on one second, is a fault.
    const std::vector<int> secs = logSeconds();
    ASSERT_GE(secs.size(), before + 15);
    expectUnbroken(std::vector<int>(secs.begin() + long(before) - 1, secs.end()), 5, 7);
    const std::vector<int> rows = rowSeconds(fileLines(QStringLiteral("Data/") + dataFiles().first()));
    ASSERT_GE(rows.size(), before + 15);
    expectUnbroken(rows, 5, 7);
}

TEST_F(RunTime, AMachineThatSleptFifteenSecondsLosesNoneOfTheDevicesTime)
{
    // The program's clock runs on while the machine sleeps, and so does the
    // device's: the clock jumps 15 s at once.
    startDevice();
    connect();
    run();
    pass(5);
    const double before = lag();
    testclock::jump(test::ShortSecond::ms(15));
    pass(5);
    // The device's and the program's seconds stand apart as before, to
    // the moment the device's clock moved at (it moves every twentieth of
    // a second, however far).
    EXPECT_NEAR(lag(), before, 0.5);
    const int64_t stopped = clockMs();
    stop();
    expectTheDevicesEnd(stopped, clockMs());
    // No reading was taken while it slept: the curve breaks there.
    const std::vector<int> secs = logSeconds();
    int longest = 0;
    for (size_t i = 1; i < secs.size(); ++i)
        longest = std::max(longest, secs[i] - secs[i - 1]);
    EXPECT_GE(longest, 15);
}

TEST_F(RunTime, MaxTimeTwoMinutesEndsAtTheDevicesEnd)
{
    startDevice();
    connect();
    const int64_t started = start("2");
    ASSERT_TRUE(test::waitUntil([&] { return ended(); }, 60000));
    const int64_t seenAt = clockMs();
    const double seen = double(seenAt - started) / secondMs();
    EXPECT_EQ(sim->channel(0).endReason, "time");
    // The device ends at 120 s from the start frame: the end record is the
    // second of the frame that says so, which comes within its next second.
    EXPECT_GE(endSecond(), 120);
    EXPECT_LE(endSecond(), seen);
    EXPECT_EQ(lastSecond(), endSecond());
    expectTheDevicesEnd(started, seenAt);
}

TEST_F(RunTime, ASweepSendsEachLevelOnceAndEndsWithTheDevice)
{
    // 0.50 A to 0.80 A in steps of 0.10 A, four seconds each, on a device
    // with a sweep ("QM-07") that reports once a second: a level's reading
    // comes up to a second after its frame.
    startDevice(11);
    log = QStringLiteral("qx-QM-07-COM3-1-1.bak");
    connect();
    showPage(2);
    DevCtrl &p = w->DevCtrl(0);
    p.set_tAutoC1(QStringLiteral("0.5"));
    p.set_tAutoC2(QStringLiteral("0.8"));
    p.set_tAutoStep(QStringLiteral("0.1"));
    p.set_tAutoTime(QStringLiteral("4"));
    p.set_AutoOptSec(true);
    p.set_tAutoVol(QStringLiteral("3.00"));
    sim->clearCommands();
    const int64_t started = clockMs();
    button(0, "cmdStartAuto")->click();
    ASSERT_TRUE(waitFor([&] { return p.AutoCmd() == "Start" && !sim->channel(0).running && ended(); }));
    const int64_t seen = clockMs();
    QStringList levels;
    for (const sim::SimCommand &c : sim->commands())
        if (c.valid && c.op != Frames::OpMinutes)
            levels << QStringLiteral("op %1 %2").arg(c.op).arg(c.pair(1));
    EXPECT_EQ(levels, QStringList({"op 1 50", "op 7 60", "op 7 70", "op 7 80", "op 2 0"}));
    // The program stopped it: the device's time at its stop is the run's,
    // which counts no more seconds than have passed since the start.
    EXPECT_EQ(sim->channel(0).endReason, "stop");
    expectTheDevicesEnd(started, seen);
    EXPECT_LE(endSecond(), double(seen - started) / secondMs());
}

TEST_F(RunTime, SixTakeOversLoseNoTime)
{
    // The program's own second (a take-over's error is a part of a second;
    // what a busy machine adds in reading a frame and writing its line must
    // stay well below it).
    test::ShortSecond realSeconds{1000};
    startDevice();
    connect();
    run();
    pass(3);
    const double first = lag();
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        ui.msgAnswers.push_back(MrCancel); // "Stop running?": the device runs on
        clickConnect();
        ASSERT_FALSE(connected());
        pass(2);
        takeOver();
        // A take-over errs by at most half a second (where within its
        // second the log's last line was written), and not again: the
        // seconds after it are read within theirs as the device's are.
        EXPECT_NEAR(lag(), first, 1.0);
        RecordProperty("take-over " + std::to_string(k), QString::number(lag() - first, 'f', 2).toStdString());
    }
    const int64_t stopped = clockMs();
    stop();
    const int64_t seen = clockMs();
    const sim::SimChannel d = sim->channel(0);
    EXPECT_GE(endSecond(), int(std::floor(d.testSecs)) - 1);
    EXPECT_LE(endSecond(), d.testSecs + double(seen - stopped) / secondMs() + 1);
    RecordProperty("end", QStringLiteral("End:%1, device %2 s").arg(endSecond()).arg(d.testSecs, 0, 'f', 2).toStdString());
}

TEST_F(RunTime, EveryMinuteOfATenMinuteTestGoesToTheDeviceOnce)
{
    test::ShortSecond fast{25}; // ten minutes in fifteen seconds
    startDevice();
    connect();
    start("10");
    ASSERT_TRUE(test::waitUntil([&] { return ended(); }, 120000));
    EXPECT_EQ(sim->channel(0).endReason, "time");
    // Minutes 1 to 9 once each, in order; the tenth when the display's
    // tick came before the frame that ends the test.
    QStringList minutes;
    for (const sim::SimCommand &c : sim->commands())
        if (c.valid && c.op == Frames::OpMinutes)
            minutes << QString::number(c.pair(1));
    if (minutes.size() == 10) {
        EXPECT_EQ(minutes.last(), "10");
    }
    EXPECT_EQ(minutes.mid(0, 9), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_LE(minutes.size(), 10);
    RecordProperty("minutes", minutes.join(QLatin1Char(' ')).toStdString());
}
