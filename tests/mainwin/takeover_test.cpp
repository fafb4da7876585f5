// Taking over a test the device runs that the program did not start: the
// channel's run log is continued only when it is that test's own; any other
// test is a new run (its own log, seconds and the device's count), and the
// log found is kept aside as it was. A device that began its count again at
// a Continue keeps the whole charge through a later take-over.
#include "RanOnFixture.h"

#include "DevSim.h"
#include "curves/CurveGraph.h"
#include "mainwin/device/RunLogLoad.h"
#include "common/FullDisk.h"
#include "link/Frames.h"
#include "panel/DevCtrl.h"
#include "platform/SaveFile.h"
#include "services/State.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qx;

namespace {

// "QM-16" (type 21) discharging at 1.00 A down to 3.00 V, as a run log's
// header and its settings record give it.
const QByteArray Header = "-----------QX Tester Software------------\r\n"
                          "Device:QM-16\r\n"
                          "Mode:D-CC  1.00A  3.00V\r\n"
                          "Begin Volt:04.00V\r\n"
                          "------------Run Log--------------\r\n"
                          "Time(S)\tCur(A)\tVol(V)\r\n";
const QByteArray Settings = "Settings:0,100,300,0\r\n";
// 1.00 A from second 0 to 36: 10 mAh.
const QByteArray Lines = "1\t01.00\t3.960\r\n"
                         "36\t01.00\t3.950\r\n";

using test::HeldProgram;

class TakeOver : public test::RanOnFixture {
protected:
    // A file of the home folder, last written `ago` of the program's seconds ago.
    void writeAgo(const QString &name, const QByteArray &bytes, int64_t ago)
    {
        sinceWritten.start();
        home.write(name, bytes);
        const int64_t ms = QDateTime::currentMSecsSinceEpoch() - ago * secondMs();
        const timespec t{time_t(ms / 1000), long(ms % 1000) * 1000000};
        const timespec times[2] = {t, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(home.file(name)).constData(), times, 0), 0);
    }
    // The run logs of the home folder but the one at `name`.
    QStringList keptLogs(const QString &name) const
    {
        QStringList kept = QDir(home.path()).entryList({QStringLiteral("qx-*.bak")}, QDir::Files, QDir::Name);
        kept.removeAll(name);
        return kept;
    }
    // The data lines of a run log of the home folder.
    QStringList dataLines(const QString &name) const
    {
        QStringList out;
        for (const QString &l : fileLines(name))
            if (!l.isEmpty() && l[0].isDigit())
                out << l;
        return out;
    }
    int lastSecondOf(const QString &name) const
    {
        const QStringList l = dataLines(name);
        return l.isEmpty() ? -1 : l.last().section(QLatin1Char('\t'), 0, 0).toInt();
    }
    // Connected: the running test is taken over and a reading logged after
    // it (the log at `name` no longer `old`, and its last line a data line).
    void connectAndTakeOver(const QString &name, const QByteArray &old)
    {
        connect();
        ASSERT_TRUE(waitFor([&] {
            const QByteArray now = home.read(name);
            const QStringList lines = fileLines(name);
            return Running[0][0] && w->DevCtrl(0).StopEnable() && now != old && now.endsWith("\r\n") &&
                   !lines.isEmpty() && lines.last()[0].isDigit();
        }));
    }
    // The frames that told the device to start or continue.
    QStringList startFrames() const
    {
        QStringList l;
        for (const sim::SimCommand &c : sim->commands())
            if (c.valid && (c.op == Frames::OpStart || c.op == Frames::OpContinue))
                l << QStringLiteral("op %1 set %2 limit %3").arg(c.op).arg(c.pair(1)).arg(c.pair(3));
        return l;
    }
    // When the last log was written.
    QElapsedTimer sinceWritten;
    // Ends the link and the device; the result files of the runs it ended
    // (written on a thread) are complete.
    void leave()
    {
        clickConnect();
        clock.stop(); // no tick reaches the device after it is gone
        closeDevices();
        finishSaves();
    }
};

} // namespace

TEST_F(TakeOver, ContinuesOnlyTheRunningTestsOwnLog)
{
    // The time away counts from the log's time to the take-over, the
    // connect and identification included: in whole real seconds, what a
    // busy machine adds to them stays far inside the counts below (a
    // shortened second made it ten times as much).
    test::ShortSecond realSeconds{1000};
    const QByteArray Ended = Header + Settings + Lines + "End:36,0.0100000\r\n";
    const struct Case {
        const char *what;
        QByteArray log;
        int64_t ago;         // the log last written, program seconds ago
        RunningDevice dev;
        bool own;            // the log is continued
        const char *started; // the frame that tells the device to go on
        int savedMilliAh;    // the result file's capacity; -1: 1.000 A over the log's seconds
        int firstSecond;     // the first run-log second after the take-over, at least (to the log's time)
    } cases[] = {
        // 10 mAh logged, 20 s away at 1.00 A: the device holds about 15.6.
        {"its own log", Header + Settings + Lines, 20, {21, 105, 100, 300, 15}, true,
         "op 8 set 100 limit 300", 15, 36 + 19},
        {"its own log, written before the records", Header + Lines, 20, {21, 105, 100, 300, 15}, true,
         "op 8 set 100 limit 300", 15, 36 + 19},
        // A Continue found the device begun again at 5 mAh: its count holds
        // the 5 since then and the 5.6 of the time away; 5 more are added.
        {"its own log, the device began again at a Continue", Header + Settings + Lines + "Carried:0.0050000\r\n" +
                                                                   "37\t01.00\t3.950\r\n",
         20, {21, 105, 100, 300, 10}, true, "op 8 set 100 limit 300", 15, 37 + 19},
        // The program saw that test end; the device has counted 12 mAh of
        // a test started on its keys since.
        {"a finished log, then a new test", Ended, 60, {21, 105, 100, 300, 12}, false, "", 12, 0},
        {"other settings", Header + Settings + Lines, 20, {21, 105, 50, 280, 17}, false, "", 17, 0},
        {"other settings than the header alone says", Header + Lines + "Settings:0,50,280,0\r\n" + "37\t00.50\t3.950\r\n",
         20, {21, 105, 100, 300, 17}, false, "", 17, 0},
        // More than the log's 10 mAh, but two hours at 1.00 A give 2 Ah.
        {"a count too small for the time away", Header + Settings + Lines, 7200, {21, 105, 100, 300, 16}, false, "",
         16, 0},
        {"a count below the log's, written before the records", Header + Lines, 20, {21, 105, 100, 300, 4}, false, "",
         4, 0},
        // A USB tester's charge is the program's own: half a minute away is
        // counted at its current, three days are not.
        {"a USB tester's own log", Header + "Settings:0,1000,400,0\r\n" + Lines, 30, {26, 320, 1000, 400, 0}, true,
         "op 1 set 1000 limit 400", -1, 36 + 29},
        {"a USB tester's log of three days ago", Header + "Settings:0,1000,400,0\r\n" + Lines, 259200,
         {26, 320, 1000, 400, 0}, false, "", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = c.dev.type == 26 ? QStringLiteral("qx-QM-20-COM3-1-1.bak") : QString::fromLatin1(LogName);
        QByteArray log = c.log;
        if (c.dev.type == 26)
            log.replace("Device:QM-16", "Device:QM-20");
        writeAgo(name, log, c.ago);
        const QDateTime written = QFileInfo(home.file(name)).lastModified();
        startRunning(c.dev);
        connectAndTakeOver(name, log);
        const double tookOver = double(sinceWritten.elapsed()) / secondMs();
        pass(2);

        EXPECT_EQ(startFrames().join(QLatin1Char('|')).toStdString(), c.started);
        const QByteArray now = home.read(name);
        const QStringList lines = dataLines(name);
        ASSERT_FALSE(lines.isEmpty());
        if (c.own) {
            // The same log goes on, after the time away.
            EXPECT_TRUE(now.startsWith(log));
            EXPECT_TRUE(keptLogs(name).isEmpty()) << keptLogs(name).join(' ').toStdString();
            EXPECT_EQ(info(0, 5), "");
            int second = -1;
            for (const QString &l : QString::fromUtf8(now.mid(log.size())).split(QStringLiteral("\r\n")))
                if (!l.isEmpty() && l[0].isDigit()) {
                    second = l.section(QLatin1Char('\t'), 0, 0).toInt();
                    break;
                }
            // The seconds away: from the log's time to the take-over.
            EXPECT_GE(second, c.firstSecond);
            EXPECT_LE(second, c.firstSecond + tookOver + 2);
            // The device tab's chart leaves the time away blank: its
            // current's points, drawn as it draws them on a chart of 600 x
            // 300 (the window of the test is not laid out), show no curve
            // from a column past the log's last reading (a line two pixels
            // wide) to one before the first reading taken over.
            const CurveGraph &tab = w->CurveGraph(0);
            CurveGraph g;
            g.resize(600, 300);
            g.set_BreakStep(tab.BreakStep());
            g.set_ShowCurve(1, true);
            g.set_CurveLineColor(1, 0x0000FF);
            g.set_MaxX(tab.MaxX());
            g.set_MaxY(0, 2);
            for (int32_t k = 0; k < tab.DpCnt(1); ++k)
                g.AddXY(1, tab.DpX(1, k), tab.DpY(1, k));
            g.show();
            const QImage pic = g.Picture();
            int logged = -1;
            for (const QByteArray &l : log.split('\n'))
                if (!l.isEmpty() && l[0] >= '0' && l[0] <= '9')
                    logged = l.left(l.indexOf('\t')).toInt();
            auto column = [&](double t) { return 50 + t / g.XScale(); };
            const int from = int(std::ceil(column(logged))) + 2, to = int(column(second)) - 1;
            ASSERT_GE(to - from, 10) << "too few columns to look at";
            int drawn = 0, away = 0;
            for (int x = 50; x <= 550; ++x)
                for (int y = 40; y <= 250; ++y)
                    if (pic.pixel(x, y) == qRgb(255, 0, 0))
                        ++(x >= from && x <= to ? away : drawn);
            EXPECT_EQ(away, 0);
            EXPECT_GT(drawn, 0);
        } else {
            // A new log of the device's test, its seconds from the take-over;
            // the old one kept whole under the time it was last written.
            const QString kept = QStringLiteral("%1-%2.bak")
                                     .arg(name.chopped(4), written.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
            EXPECT_EQ(keptLogs(name), QStringList{kept});
            EXPECT_EQ(home.read(kept), log);
            // Which log it is by its time; where it went in the line's tip.
            EXPECT_EQ(info(0, 5), " Device1: Log " + test::shownLogTime(written) + " kept");
            if (c.ago > 2 * 86400) { // days ago: the day is named
                EXPECT_EQ(info(0, 5), " Device1: Log " + written.toString(QStringLiteral("MM-dd hh:mm")).toStdString() + " kept");
            }
            EXPECT_EQ(w->lstInfo(0).item(5)->toolTip(),
                      "The device runs another test than the log records; kept as " + home.file(kept));
            EXPECT_TRUE(now.startsWith("-----------QX Tester Software------------\r\n"));
            // Its seconds count from the take-over: no more of them than
            // have passed since the old log was written.
            EXPECT_LE(lines.last().section(QLatin1Char('\t'), 0, 0).toInt(),
                      double(sinceWritten.elapsed()) / secondMs());
            const QString mode = c.dev.setVal == 50 ? QStringLiteral("Mode:D-CC  0.50A  2.80V")
                                                    : c.dev.type == 26 ? QStringLiteral("Mode:D-CC  1.00A  4.00V")
                                                                       : QStringLiteral("Mode:D-CC  1.00A  3.00V");
            EXPECT_TRUE(QString::fromUtf8(now).contains(mode + QStringLiteral("\r\n"))) << now.toStdString();
        }

        const QStringList result = stop();
        const int saved = field(result, QStringLiteral("Capacity:"), QStringLiteral("mAh"));
        if (c.savedMilliAh >= 0)
            EXPECT_EQ(saved, c.savedMilliAh);
        else // the program's own count: every logged second at 1.000 A
            EXPECT_NEAR(saved, lastSecondOf(name) / 3.6, 1.0);
        RecordProperty(c.what, QStringLiteral("saved %1 mAh, device %2 mAh, log's last second %3")
                                   .arg(saved)
                                   .arg(std::lround(sim->channel(0).capacityAh * 1000))
                                   .arg(lastSecondOf(name))
                                   .toStdString());
        leave();
        QFile::remove(home.file(name));
        for (const QString &k : keptLogs(name))
            QFile::remove(home.file(k));
    }
}

TEST_F(TakeOver, UsersContinueGoesOnWithAFinishedLog)
{
    // The user asks for it: a log whose run ended is continued as ever.
    writeAgo(QString::fromLatin1(LogName), Header + Settings + Lines + "End:36,0.0100000\r\n", 600);
    startRunning({21, 105, 100, 300, 10});
    sim->withDevice([](sim::SimDevice &d) { d.channel(0).running = false; });
    connect();
    DevCtrl &p = w->DevCtrl(0);
    p.set_tSval(0, QStringLiteral("1.00"));
    p.set_tSlmt(0, QStringLiteral("3.00"));
    button(0, "cmdCont")->click();
    ASSERT_TRUE(waitFor([&] { return Running[0][0] && lastLogSecond() > 36; }));
    EXPECT_EQ(startFrames().join(QLatin1Char('|')).toStdString(), "op 8 set 100 limit 300");
    const QByteArray now = home.read(QString::fromLatin1(LogName));
    EXPECT_TRUE(now.startsWith(Header + Settings + Lines + "End:36,0.0100000\r\n"));
    EXPECT_LE(dataLines(QString::fromLatin1(LogName))[2].section(QLatin1Char('\t'), 0, 0).toInt(), 36 + 3);
    EXPECT_TRUE(keptLogs(QString::fromLatin1(LogName)).isEmpty());
    EXPECT_EQ(field(stop(), QStringLiteral("Capacity:"), QStringLiteral("mAh")), 10);
}

TEST_F(TakeOver, ANewTestOnTheDevicesKeysAfterAFinishedOneIsANewRun)
{
    // The program runs a test on a small cell (about 11 mAh at 1.20 A) to
    // its cut-off and saves it; then it is gone.
    startDevice();
    sim->withDevice([](sim::SimDevice &d) {
        d.channel(0).battery.capacityAh = 0.011;
        d.channel(0).battery.soc = 1;
    });
    home.write(QStringLiteral("qx.ini"), DefaultIni);
    auto held = std::make_unique<HeldProgram>(home.path(), true);
    ASSERT_TRUE(held->waitRunning());
    // Its log's last word: the result file saved.
    ASSERT_TRUE(waitFor([&] {
        return !sim->channel(0).running && dataFiles().size() == 1 &&
               fileLines(QString::fromLatin1(LogName)).last().startsWith(QLatin1String("Saved:"));
    }));
    const QByteArray finished = home.read(QString::fromLatin1(LogName));
    const QStringList first = fileLines(QStringLiteral("Data/") + dataFiles().first());
    EXPECT_EQ(field(first, QStringLiteral("Capacity:"), QStringLiteral("mAh")), deviceMilliAh());
    ASSERT_TRUE(held->kill());
    const QDateTime written = QFileInfo(home.file(QString::fromLatin1(LogName))).lastModified();

    // A test started on the device's keys: 0.50 A down to 2.80 V, from 0,
    // on a fresh cell.
    sim->withDevice([](sim::SimDevice &d) {
        sim::SimChannel &ch = d.channel(0);
        ch.battery.capacityAh = 1000;
        ch.battery.soc = 0.8;
        ch.running = true;
        ch.mode = 0;
        ch.setVal = 50;
        ch.setLmt = 280;
        ch.setTim = 0;
        ch.capacityAh = 0;
        ch.energyWh = 0;
        ch.testSecs = 0;
    });
    pass(20);
    sim->clearCommands();
    // The take-over comes after this moment, and before the device's
    // time when the test sees it.
    const int64_t beforeTheTakeOver = clockMs();
    connectAndTakeOver(QString::fromLatin1(LogName), finished);
    const double awayFromTheTest = sim->channel(0).testSecs;
    pass(10);
    const QStringList result = stop();
    const double sinceBefore = double(clockMs() - beforeTheTakeOver) / secondMs();

    // Its own run: the device's count, its own seconds from the take-over,
    // its settings; nothing told the device to start or go on.
    EXPECT_EQ(field(result, QStringLiteral("Capacity:"), QStringLiteral("mAh")), deviceMilliAh());
    EXPECT_TRUE(startFrames().isEmpty()) << startFrames().join(' ').toStdString();
    const QStringList log = fileLines(QString::fromLatin1(LogName));
    EXPECT_TRUE(log.contains(QStringLiteral("Mode:D-CC  0.50A  2.80V")));
    // Its seconds count from the take-over, not from the device's start
    // (20 s and more before it): no more than have passed since the connect
    // began until the test saw the result, no fewer than the device's since
    // the test saw the take-over (the frame that ends the test is read
    // after the device stopped; its clock moves a twentieth of a second at
    // a time). A busy machine may take seconds over the connect and
    // identification, and over reading that frame.
    EXPECT_LT(logLines().first().section(QLatin1Char('\t'), 0, 0).toInt(), awayFromTheTest);
    EXPECT_LE(lastLogSecond(), sinceBefore);
    EXPECT_GE(lastLogSecond(), sim->channel(0).testSecs - awayFromTheTest - 2);
    EXPECT_NEAR(result.last().section(QLatin1Char(','), 0, 0).toInt(), lastLogSecond(), 1);
    // The finished run's log, whole, under the time it was last written.
    const QString kept = QStringLiteral("qx-QM-16-COM3-1-1-%1.bak").arg(written.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
    EXPECT_EQ(home.read(kept), finished);
    EXPECT_TRUE(finished.contains("\r\nEnd:"));
}

TEST_F(TakeOver, ACrashAfterStopAndContinueKeepsTheWholeCharge)
{
    // A device that begins its count again when a Continue finds it idle:
    // the charge before the Stop is the program's to carry, through a
    // crash and a take-over too, whether the program was away long enough
    // for the device to count past the log's charge or not.
    for (const int away : {20, 3}) {
        SCOPED_TRACE(away);
        startDevice();
        sim->withDevice([](sim::SimDevice &d) { d.setCountsAgainOnContinue(true); });
        home.write(QStringLiteral("qx.ini"), DefaultIni);
        auto held = std::make_unique<HeldProgram>(home.path(), true);
        ASSERT_TRUE(held->waitRunning());
        ASSERT_TRUE(waitFor([&] { return lastLogSecond() >= 1; }));
        pass(30);
        held->click("stop");
        ASSERT_TRUE(waitFor([&] { return !sim->channel(0).running; }));
        const double beforeStop = sim->channel(0).capacityAh;
        pass(15);
        const int stopped = lastLogSecond();
        held->click("cont");
        ASSERT_TRUE(waitFor([&] { return sim->channel(0).running && lastLogSecond() > stopped + 1; }));
        EXPECT_LT(sim->channel(0).capacityAh, 0.002); // it began again
        pass(30);
        ASSERT_TRUE(held->kill());
        pass(away);

        takeOver();
        pass(5);
        const QStringList result = stop();
        const double whole = (beforeStop + sim->channel(0).capacityAh) * 1000;
        EXPECT_NEAR(field(result, QStringLiteral("Capacity:"), QStringLiteral("mAh")), whole, 1.0);
        RecordProperty("away " + std::to_string(away),
                       QStringLiteral("saved %1 mAh, drawn %2 mAh (%3 before the Stop)")
                           .arg(field(result, QStringLiteral("Capacity:"), QStringLiteral("mAh")))
                           .arg(whole, 0, 'f', 1)
                           .arg(beforeStop * 1000, 0, 'f', 1)
                           .toStdString());
        leave();
    }
}

TEST_F(TakeOver, ALogWhoseRunDidNotEndIsKeptAndNeverWrittenOver)
{
    // A log the program did not see end (the test ended while the program
    // was away), or whose result file was not saved, is that run's only
    // record: a new run keeps it under the time it was last written first,
    // and when it cannot be moved, the new run writes nothing rather than
    // write over it.
    const QByteArray Unended = Header + Settings + Lines;
    const QByteArray Ended = Unended + "End:36,0.0100000\r\n";
    const QByteArray Saved = Ended + "Saved:2024-3-5-9-7-3-QM-16-1-1.csv\r\n";
    const struct Case {
        const char *what;
        QByteArray log;
        bool takeOver;    // the device runs a test of its own; else the user's Start
        bool refused;     // the folder refuses the move
        const char *told; // line 5 of the information list; "%1": the kept log's time
        const char *why;  // the kept log's tip, before its path
    } cases[] = {
        {"Start after a test that ended while the program was away", Unended, false, false,
         " Device1: Log %1 kept", "The program did not see its test end"},
        {"Start after a test the program saw end and saved", Saved, false, false, "", ""},
        {"Start after a test whose result file was not saved", Ended, false, false, " Device1: Log %1 kept",
         "Its test's result file was not saved"},
        {"Start after a log not understood", Unended + "hello\r\n", false, false, " Device1: Log %1 kept",
         "The log was not understood"},
        {"Start, the log cannot be moved", Unended, false, true, " Device1: Files not saved", ""},
        {"a take-over, the log cannot be moved", Unended, true, true, " Device1: Files not saved", ""},
    };
    const QString name = QString::fromLatin1(LogName);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeAgo(name, c.log, 60);
        const QDateTime written = QFileInfo(home.file(name)).lastModified();
        const QString kept =
            QStringLiteral("qx-QM-16-COM3-1-1-%1.bak").arg(written.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
        // D-CC at 0.50 A down to 2.80 V: other settings than the log's.
        startRunning({.setVal = 50, .setLmt = 280, .countMilliAh = 17});
        if (!c.takeOver)
            sim->withDevice([](sim::SimDevice &d) { d.channel(0).running = false; });
        struct Refused {
            explicit Refused(bool on) : before(savefile::detail::setRefusedMove(on ? EACCES : 0)) {}
            ~Refused() { savefile::detail::setRefusedMove(before); }
            int before;
        } refused(c.refused);
        connect();
        if (!c.takeOver)
            clickStart("0.50", "2.80");
        ASSERT_TRUE(waitFor([&] { return Running[0][0] && w->DevCtrl(0).StopEnable() && points(0) >= 4; }));

        EXPECT_EQ(info(0, 5), QString::fromLatin1(c.told)
                                  .replace(QStringLiteral("%1"), QString::fromStdString(test::shownLogTime(written)))
                                  .toStdString());
        if (c.refused) {
            // The old log as it was, nothing of this run in it or beside it.
            EXPECT_EQ(home.read(name), c.log);
            EXPECT_TRUE(keptLogs(name).isEmpty());
            EXPECT_TRUE(errLog().contains(home.file(name) + ": not kept aside: Permission denied"))
                << errLog().toStdString();
            button(0, "cmdStop")->click();
            ASSERT_TRUE(waitFor([&] { return !sim->channel(0).running && info(0, 1) == " Device1: STOP"; }));
            pass(2);
            EXPECT_EQ(home.read(name), c.log);
            EXPECT_TRUE(dataFiles().isEmpty());
        } else {
            // A new log of the new run; the old one whole beside it when its
            // run had not ended.
            EXPECT_TRUE(fileLines(name).contains(QStringLiteral("Mode:D-CC  0.50A  2.80V")));
            EXPECT_FALSE(fileLines(name).contains(QStringLiteral("36\t01.00\t3.950")));
            EXPECT_EQ(keptLogs(name), c.told[0] ? QStringList{kept} : QStringList{});
            if (c.told[0]) {
                EXPECT_EQ(home.read(kept), c.log);
                // The list is narrower than the name: the line's tip has it
                // whole, and why it was kept.
                EXPECT_EQ(w->lstInfo(0).item(5)->toolTip(), QString::fromLatin1(c.why) + "; kept as " + home.file(kept));
            }
        }
        leave();
        for (const QString &f : QDir(home.path()).entryList({QStringLiteral("qx-*.bak")}, QDir::Files))
            QFile::remove(home.file(f));
    }
}

TEST_F(TakeOver, TheProgramRecordsItsSettingsAndTheEndOfARunStoppedAtDisconnect)
{
    startDevice();
    connect();
    run(); // 1.20 A down to 3.00 V
    // Set 1.00 A while nothing can be written: the settings record is
    // written once there is room again.
    {
        test::FullDisk full(0);
        w->DevCtrl(0).set_tSval(0, QStringLiteral("1.00"));
        button(0, "cmdSet")->click();
        ASSERT_TRUE(waitFor([&] { return info(0, 5) == " Device1: Run log not saved"; }));
        ASSERT_TRUE(waitFor([&] { return sim->channel(0).setVal == 100; }));
        pass(3);
    }
    ASSERT_TRUE(waitFor([&] { return fileLines(QLatin1String(LogName)).contains(QStringLiteral("Settings:0,100,300,0")); }));
    pass(3);

    // Frames held up (a busy machine, a quiet device) while the run's
    // seconds go on: three more shown.
    sim->setSilent(true);
    const double countAtSilence = sim->channel(0).capacityAh;
    QStringList shown{w->DevCtrl(0).tTime(0)};
    ASSERT_TRUE(waitFor([&] {
        if (w->DevCtrl(0).tTime(0) != shown.last())
            shown << w->DevCtrl(0).tTime(0);
        return shown.size() == 4;
    }));
    sim->setSilent(false);

    // "Stop running?" answered OK: the device stops, and the log says the
    // run ended, with its last reading's time and count.
    ui.msgAnswers.push_back(MrOk);
    clickConnect();
    ASSERT_FALSE(connected());
    EXPECT_TRUE(waitFor([&] { return !sim->channel(0).running; }));
    const QStringList lines = fileLines(QLatin1String(LogName));
    QStringList records;
    for (const QString &l : lines)
        if (!l.isEmpty() && !l[0].isDigit())
            records << l;
    // Header, the settings of the run's first data frame before its line,
    // the settings of the Set, the end, and the result file saved last.
    ASSERT_EQ(records.size(), 6 + 4) << lines.join('\n').toStdString();
    EXPECT_EQ(records[6], "Settings:0,120,300,0");
    EXPECT_EQ(records[7], "Settings:0,100,300,0");
    // Each before the readings it tells of: the first within the run's
    // first second, the second before the first line at 1.00 A.
    const qsizetype first = lines.indexOf(records[6]), set = lines.indexOf(records[7]);
    for (qsizetype i = 6; i + 2 < lines.size(); ++i) {
        if (i < first) {
            EXPECT_TRUE(lines[i].startsWith(QLatin1String("0\t"))) << lines[i].toStdString();
        }
        EXPECT_EQ(lines[i].contains(QLatin1String("\t01.00\t")), i > set) << lines[i].toStdString();
    }
    const QString end = lines[lines.size() - 2];
    ASSERT_TRUE(end.startsWith(QLatin1String("End:")));
    // The end is the last reading's: its second and its count (within a
    // second's charge and the count's rounding to the mAh of the device's
    // count when it fell silent).
    EXPECT_EQ(end.mid(4).section(',', 0, 0).toInt(), lastLogSecond());
    EXPECT_NEAR(end.section(',', 1).toDouble(), countAtSilence, 0.0011);
    ASSERT_EQ(dataFiles().size(), 1u);
    EXPECT_EQ(lines.last(), "Saved:" + dataFiles()[0]);
}

TEST_F(TakeOver, ALogMovedAwayMidTestStillHeadsTheRunAndTheResultKeepsItsSeconds)
{
    // The user keeps the log while the test runs; the program is killed
    // later, comes back and takes the test over.
    startDevice();
    home.write(QStringLiteral("qx.ini"), DefaultIni);
    auto held = std::make_unique<HeldProgram>(home.path(), true);
    ASSERT_TRUE(held->waitRunning());
    ASSERT_TRUE(waitFor([&] { return lastLogSecond() >= 1; }));
    pass(20);
    ASSERT_TRUE(QFile::rename(home.file(QLatin1String(LogName)), home.file(QStringLiteral("kept.bak"))));
    const QStringList kept = fileLines(QStringLiteral("kept.bak"));
    ASSERT_TRUE(waitFor([&] { return logLines().size() >= 3; }));
    pass(5);
    ASSERT_TRUE(held->kill());
    const double behindBefore = behindWhenWritten();
    pass(20);
    takeOver();
    pass(5);
    const QStringList result = stop();

    // The later log begins as the first did: header and settings record.
    const QStringList log = fileLines(QLatin1String(LogName));
    ASSERT_GE(kept.size(), 8);
    EXPECT_EQ(log.mid(0, 6), kept.mid(0, 6));
    EXPECT_EQ(log[6], "Settings:0,120,300,0");
    EXPECT_TRUE(kept.contains(log[6]));
    const int first = logLines().first().section(QLatin1Char('\t'), 0, 0).toInt();
    EXPECT_GE(first, 20);
    // The result: the run's begin voltage, its seconds as the log has them,
    // the device's count.
    EXPECT_TRUE(result.contains(kept[3])) << kept[3].toStdString();
    EXPECT_NE(kept[3], "Begin Volt:V");
    const qsizetype columns = result.indexOf(QStringLiteral("Time(S),Cur(A),Vol(V)"));
    ASSERT_GE(columns, 0);
    EXPECT_EQ(result[columns + 1].section(QLatin1Char(','), 0, 0).toInt(), first);
    expectTheDevicesResult(result, behindBefore);
    RecordProperty("result", result.join(QStringLiteral(" | ")).toStdString());
}

namespace {

// Holds every run-log load back at its start until let go, and counts the
// loads begun (a log read whole for a take-over).
class LoadGate {
public:
    LoadGate()
    {
        // Held until opened, or until the load is called off (the window's
        // thread waits for the load to end then).
        detail::setRunLogLoadGate([this](const std::atomic<bool> &stop) {
            std::unique_lock<std::mutex> l(lock_);
            ++began_;
            changed_.notify_all();
            while (!open_ && !stop)
                changed_.wait_for(l, std::chrono::milliseconds(10));
        });
    }
    ~LoadGate()
    {
        open();
        detail::setRunLogLoadGate({});
    }
    void open()
    {
        const std::lock_guard<std::mutex> l(lock_);
        open_ = true;
        changed_.notify_all();
    }
    int began()
    {
        const std::lock_guard<std::mutex> l(lock_);
        return began_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    int began_ = 0;
};

// Some 1.4 MiB of readings at 0.01 A, one a second, from second 1 on: a
// days-long log's lines beyond the last MiB; `t` is the last one's second.
QByteArray farLines(int32_t &t)
{
    QByteArray far;
    t = 0;
    while (far.size() < 1400 * 1024)
        far += QByteArray::number(++t) + "\t00.01\t3.960\r\n";
    return far;
}

} // namespace

TEST_F(TakeOver, FramesThatComeWhileItsLogIsReadAreTakenInTheirOrderAfterIt)
{
    // A log read whole while the device sends the frames of ten of its
    // seconds: the test's own (continued from second 36 + 19 on), or one
    // whose settings record, beyond its last MiB, shows another test's (a
    // run of its own begins at the frame that began the take-over).
    int32_t t = 0;
    const QByteArray far = farLines(t);
    const QByteArray Other = "Settings:0,50,280,0\r\n";
    const struct Case {
        const char *what;
        QByteArray log;
        double countMilliAh; // the device's count when the log was written; it runs on at 1.00 A
        int firstSecond, lastFirstSecond; // the range the first reading logged after the wait lies in
        int kept;
    } cases[] = {
        {"its own", Header + Settings + Lines, 10, 36 + 19, std::numeric_limits<int>::max(), 0},
        {"another test's", Header + Other + far + QByteArray::number(t + 1) + "\t00.01\t3.950\r\n",
         t * 0.01 / 3.6 + 1, 0, 2, 1},
    };
    const QString name = QString::fromLatin1(LogName);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeAgo(name, c.log, 20);
        // The device ran on since the log was written, and runs on: its
        // count fits the time away however long the connect takes.
        const double away = 20 + double(sinceWritten.elapsed()) / secondMs();
        startRunning({21, 105, 100, 300, c.countMilliAh + away / 3.6, true});
        LoadGate gate;
        connect();
        ASSERT_TRUE(waitFor([&] { return gate.began() == 1; }));
        const int sentAtLoad = sim->framesSent();
        ASSERT_TRUE(waitFor([&] { return sim->framesSent() >= sentAtLoad + 10; }));
        // Meanwhile the window answers (this wait ran its event loop), the
        // channel says what it waits for, and nothing is logged.
        EXPECT_EQ(info(0, 5), " Device1: Reading its log");
        EXPECT_EQ(home.read(name), c.log);

        gate.open();
        // Once the line no longer says it waits for the log, the ten frames
        // that waited are logged already: none was left out.
        ASSERT_TRUE(waitFor([&] { return info(0, 5) != " Device1: Reading its log"; }));
        const QStringList lines = dataLines(name);
        const int before = c.kept ? 0 : 2; // the lines of the log it went on
        ASSERT_GE(lines.size(), before + 10) << fileLines(name).join('|').toStdString();
        // The log goes on: the frames that waited, each at its own second, in
        // their order: none lost (no second left out), none stacked on one.
        std::vector<int> secs;
        for (const QString &l : lines.mid(before))
            secs.push_back(l.section(QLatin1Char('\t'), 0, 0).toInt());
        SCOPED_TRACE(lines.mid(before).join(QLatin1Char('|')).toStdString());
        EXPECT_GE(secs.front(), c.firstSecond);
        EXPECT_LE(secs.front(), c.lastFirstSecond);
        // The faults are the ten that waited on one second, or left out (a
        // step of ten). A busy machine holding a thread back for part of
        // them does less: the program held reads a late frame's neighbours
        // late or early, the device held sends the frames of the hold
        // together, which the program places close to each other. Half of
        // the ten, five on one second or a step of six, is a fault.
        for (size_t i = 1; i < secs.size(); ++i) {
            EXPECT_GE(secs[i], secs[i - 1]);
            EXPECT_LT(secs[i] - secs[i - 1], 6);
            if (i >= 4) {
                EXPECT_LT(secs[i - 4], secs[i]);
            }
        }
        EXPECT_TRUE(w->DevCtrl(0).StopEnable());
        EXPECT_EQ(gate.began(), 1);
        EXPECT_EQ(keptLogs(name).size(), c.kept);
        leave();
        QFile::remove(home.file(name));
        for (const QString &k : keptLogs(name))
            QFile::remove(home.file(k));
    }
}

TEST_F(TakeOver, ALogWhoseEndShowsAnotherTestIsKeptUnread)
{
    // A days-long log's last MiB decides when it can: a log that it shows
    // is not the running test's own is kept aside without being read
    // whole; only one that may be is read.
    int32_t t = 0;
    const QByteArray far = farLines(t);
    const double farMilliAh = t * 0.01 / 3.6;
    // The tail's readings alone hold some 70 mAh.
    const QByteArray last = QByteArray::number(t + 1) + "\t00.01\t3.950\r\n";
    const QByteArray Other = "Settings:0,50,280,0\r\n";
    const struct Case {
        const char *what;
        QByteArray log;
        double countMilliAh;
        bool read; // read whole
        bool own;
    } cases[] = {
        {"its own", Header + Settings + far + Settings + last, farMilliAh + 1, true, true},
        {"its run ended", Header + Settings + far + last + "End:1,1.0000000\r\n", farMilliAh + 1, false, false},
        {"other settings at its end", Header + Settings + far + Other + last, farMilliAh + 1, false, false},
        {"a count below its end's readings", Header + Settings + far + Settings + last, 20, false, false},
        // Only the whole log tells its settings were other ones.
        {"other settings before its end", Header + Other + far + last, farMilliAh + 1, true, false},
        // The device began again from 0 at a Continue near the log's end: its
        // count holds only what came since the carried record (about 3 mAh
        // for the 20 s away at 1.00 A), far below the tail's readings.
        {"a carried record near its end", Header + Settings + far + "Carried:0.2700000\r\n" + last, 5, true, true},
    };
    const QString name = QString::fromLatin1(LogName);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoadGate gate;
        gate.open();
        writeAgo(name, c.log, 20);
        startRunning({21, 105, 100, 300, c.countMilliAh});
        connectAndTakeOver(name, c.log);
        EXPECT_EQ(gate.began(), c.read ? 1 : 0);
        EXPECT_EQ(keptLogs(name).size(), c.own ? 0 : 1);
        if (c.own) {
            // Every reading on the chart, the first ones taken over after them.
            EXPECT_GE(w->CurveGraph(0).DpCnt(0), t + 1);
            EXPECT_TRUE(home.read(name).startsWith(c.log));
        }
        leave();
        QFile::remove(home.file(name));
        for (const QString &k : keptLogs(name))
            QFile::remove(home.file(k));
    }
}

TEST_F(TakeOver, AStartOrContinueWhileItsLogIsReadLeavesItsRunAlone)
{
    // Channel 1 of a two-channel device ("QM-13") runs a test whose log is
    // read for its take-over; channel 2 is idle. With "All Channel" the
    // panel offers Start and Continue (for channel 2) and Stop (for channel
    // 1). Start and Continue act on channel 2 alone: channel 1's take-over
    // goes on, and its run resumes once, with one Continue, when its log
    // is read.
    const QString name = QStringLiteral("qx-QM-13-COM3-1-1.bak");
    QByteArray header = Header;
    header.replace("Device:QM-16", "Device:QM-13");
    const QByteArray log = header + Settings + Lines;
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start ? "Start" : "Continue");
        writeAgo(name, log, 20);
        // The device runs on: its count fits the time away however long the
        // connect takes, so the log is its own.
        startRunning({17, 105, 100, 300, 15, true});
        LoadGate gate;
        connect();
        ASSERT_TRUE(waitFor([&] { return gate.began() == 1; }));
        DevCtrl &p = w->DevCtrl(0);
        p.findChild<QRadioButton *>(QStringLiteral("optChn2"))->click(); // "All Channel"
        ASSERT_TRUE(waitFor([&] { return p.RunEnable() && p.ContEnable() && p.StopEnable(); }));
        sim->clearCommands();
        if (start) {
            p.set_tSval(1, QStringLiteral("0.50"));
            p.set_tSlmt(1, QStringLiteral("2.80"));
            button(0, "cmdRun2S")->click();
        } else {
            button(0, "cmdCont2S")->click();
        }
        EXPECT_EQ(info(0, 5), " Channel1: Reading its log");
        gate.open();
        ASSERT_TRUE(waitFor([&] { return info(0, 5).empty() && !w->readingRunLog(0); }));
        // Ten more reports: whatever the read's end does has been done.
        ASSERT_TRUE(sim->waitFramesSent(10, 20000));
        QCoreApplication::processEvents();
        const QStringList sent = startFrames();
        // Channel 1: one Continue (command byte 8), its log going on from its
        // last line; never a start.
        EXPECT_EQ(sent.filter(QRegularExpression(QStringLiteral("^op 8 "))).size(), 1) << sent.join(' ').toStdString();
        EXPECT_TRUE(home.read(name).startsWith(log));
        EXPECT_GE(dataLines(name).value(2).section(QLatin1Char('\t'), 0, 0).toInt(), 36);
        EXPECT_TRUE(sim->channel(0).running);
        // Channel 2: started with its boxes' settings; a Continue without a
        // log of its own sends nothing.
        EXPECT_EQ(sim->channel(1).running, start);
        EXPECT_EQ(sent.filter(QStringLiteral("op 1")).size(), start ? 1 : 0) << sent.join(' ').toStdString();
        EXPECT_TRUE(keptLogs(name).filter(QStringLiteral("-1-1-")).isEmpty()) << keptLogs(name).join(' ').toStdString();
        ui.msgAnswers = {MrOk};
        leave();
        QDir(home.file(QStringLiteral("Data"))).removeRecursively();
        QFile::remove(home.file(name));
        for (const QString &k : keptLogs(name))
            QFile::remove(home.file(k));
    }
}

TEST_F(TakeOver, AStopBeforeAContinuesLogIsReadLetsNothingGoOn)
{
    // A two-channel device ("QM-13"): channel 1 runs a test, channel 2 is
    // idle with a log of its own. With "All Channel" Continue reads channel
    // 2's log (channel 1's run goes on); Stop, before that read is done,
    // stops both: the read ends and no Continue goes out after it.
    const QString name = QStringLiteral("qx-QM-13-COM3-1-2.bak");
    QByteArray header = Header;
    header.replace("Device:QM-16", "Device:QM-13");
    const QByteArray log = header + Settings + Lines;
    home.write(name, log);
    startRunning({17, 105, 100, 300, 15});
    connect();
    DevCtrl &p = w->DevCtrl(0);
    ASSERT_TRUE(waitFor([&] { return Running[0][0] && p.StopEnable(); }));
    p.findChild<QRadioButton *>(QStringLiteral("optChn2"))->click(); // "All Channel"
    ASSERT_TRUE(waitFor([&] { return p.ContEnable() && p.StopEnable(); }));
    LoadGate gate;
    sim->clearCommands();
    button(0, "cmdCont2S")->click();
    ASSERT_TRUE(waitFor([&] { return gate.began() == 1; }));
    EXPECT_EQ(info(0, 6), " Channel2: Reading its log");
    button(0, "cmdStop2S")->click();
    // Had the read gone on, it would end now.
    gate.open();
    ASSERT_TRUE(waitFor([&] { return info(0, 6).empty() && !w->readingRunLog(0); }));
    // Ten more reports: whatever the read's end does has been done.
    ASSERT_TRUE(sim->waitFramesSent(10, 20000));
    QCoreApplication::processEvents();
    const QStringList sent = startFrames();
    EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
    EXPECT_FALSE(sim->channel(0).running);
    EXPECT_FALSE(sim->channel(1).running);
    EXPECT_EQ(home.read(name), log);
    ui.msgAnswers = {MrOk};
    leave();
}

TEST_F(TakeOver, ATakeOverReadingItsLogIsARunForStopDisconnectAndExit)
{
    // The log of the running test is read whole (held back meanwhile) when
    // the user stops it, disconnects or closes the program: asked "Stop
    // running?" as any run going on. OK stops the device's test and ends
    // the run with its records once the log is read; Cancel leaves the
    // test running and the log as it was. The line that said the log was
    // being read goes whichever way the read ends.
    const struct Case {
        const char *what;
        const char *how; // "stop", "disconnect" or "exit"
        int answer;      // to "Stop running?"
    } cases[] = {
        {"Stop", "stop", 0},
        {"Disconn, OK", "disconnect", MrOk},
        {"Disconn, Cancel", "disconnect", MrCancel},
        {"Exit, OK", "exit", MrOk},
        {"Exit, Cancel", "exit", MrCancel},
    };
    const QString name = QString::fromLatin1(LogName);
    const QByteArray log = Header + Settings + Lines;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeAgo(name, log, 20);
        // The device runs on: its count fits the time away however long the
        // connect takes, so the log is its own.
        startRunning({21, 105, 100, 300, 15, true});
        LoadGate gate;
        connect();
        ASSERT_TRUE(waitFor([&] { return gate.began() == 1; }));
        EXPECT_EQ(info(0, 5), " Device1: Reading its log");
        EXPECT_TRUE(w->DevCtrl(0).StopEnable());
        sim->clearCommands();
        const bool stops = c.answer != MrCancel;
        // The read may end now: its result reaches the program only through
        // its event loop, which runs once the click below has acted.
        gate.open();
        if (QLatin1String(c.how) == QLatin1String("stop")) {
            button(0, "cmdStop")->click();
            EXPECT_FALSE(w->DevCtrl(0).StopEnable());
            ASSERT_TRUE(waitFor([&] { return dataFiles().size() == 1; }));
            EXPECT_TRUE(ui.msgs.empty());
        } else {
            ui.msgAnswers = {c.answer};
            if (QLatin1String(c.how) == QLatin1String("exit")) {
                ui.msgAnswers.push_front(MrOk); // "Close software?"
                EXPECT_TRUE(w->close());
                EXPECT_EQ(ui.msgTexts(), (QStringList{"Close software?", "Stop running?"}));
                w = nullptr;
            } else {
                clickConnect();
                EXPECT_FALSE(connected());
                EXPECT_EQ(ui.msgTexts(), QStringList{"Stop running?"});
                EXPECT_EQ(info(0, 5), "") << "the line of a read that ended";
            }
        }
        const QStringList sent = startFrames();
        EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString(); // no Continue after a stop
        if (stops) {
            ASSERT_TRUE(waitFor([&] { return !sim->channel(0).running; }));
            EXPECT_EQ(sim->channel(0).endReason, "stop");
            const QStringList lines = fileLines(name);
            ASSERT_EQ(dataFiles().size(), 1) << lines.join('|').toStdString();
            ASSERT_GE(lines.size(), 2);
            EXPECT_TRUE(lines[lines.size() - 2].startsWith(QLatin1String("End:"))) << lines.join('|').toStdString();
            EXPECT_EQ(lines.last(), "Saved:" + dataFiles()[0]);
            EXPECT_TRUE(home.read(name).startsWith(log));
            // The run's points: the log's readings first.
            const QStringList result = fileLines(QStringLiteral("Data/") + dataFiles()[0]);
            EXPECT_TRUE(result.contains(QStringLiteral("1,1.00,3.960"))) << result.join('|').toStdString();
        } else {
            EXPECT_TRUE(sim->channel(0).running);
            EXPECT_EQ(home.read(name), log);
            EXPECT_TRUE(dataFiles().isEmpty());
        }
        if (w && connected()) {
            leave();
        } else {
            if (!w)
                frmMainForm().unload();
            clock.stop();
            closeDevices();
        }
        ui.msgs.clear();
        finishSaves();
        QDir(home.file(QStringLiteral("Data"))).removeRecursively();
        QFile::remove(home.file(name));
    }
}

TEST_F(TakeOver, ATestNotYetTakenOverAddsNothingToTheLastRunsCurve)
{
    // A run ended and saved; its curve stays on the chart. The next Connect
    // finds the device running a test whose log is read for its take-over
    // (held back here); the frames before the read (its parameter frames)
    // and during it add nothing to that curve nor figures to the row, and
    // when the read is called off (Disconn, Cancel) Save Data writes the
    // last run's readings alone, their seconds never going back.
    startDevice();
    connect();
    run("1.20", "3.00");
    pass(5);
    const QStringList result = stop();
    ASSERT_FALSE(result.isEmpty());
    clickConnect();
    ASSERT_FALSE(connected());
    const int32_t points = w->CurveGraph(0).DpCnt(0);
    ASSERT_GT(points, 3);
    clock.stop();
    closeDevices();

    const QString name = QString::fromLatin1(LogName);
    writeAgo(name, Header + Settings + Lines, 20);
    // The device runs on: its count fits the time away however long the
    // connect takes, so the log is its own.
    startRunning({21, 105, 100, 300, 15, true});
    LoadGate gate;
    connect();
    ASSERT_TRUE(waitFor([&] { return gate.began() == 1; }));
    ASSERT_TRUE(sim->waitFramesSent(5, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CurveGraph(0).DpCnt(0), points);
    EXPECT_EQ(cell(0, 1, 6), ""); // no average of the old points

    ui.msgAnswers = {MrCancel}; // "Stop running?": the test goes on
    gate.open(); // its result reaches the program only through its event loop
    clickConnect();
    ASSERT_FALSE(connected());
    EXPECT_TRUE(sim->channel(0).running);
    EXPECT_EQ(w->CurveGraph(0).DpCnt(0), points);
    const QString path = home.file(QStringLiteral("byhand.csv"));
    ui.fileAnswers = {path, path}; // a dialog answered at once is shown again
    w->menuSaveData->trigger();
    w->finishSaves();
    const QStringList byHand = fileLines(QStringLiteral("byhand.csv"));
    ASSERT_EQ(byHand.size(), result.size()) << byHand.join('|').toStdString();
    EXPECT_EQ(byHand.mid(byHand.size() - points), result.mid(result.size() - points));
    leave();
}
