// A run ends once, with the device's own figures, whoever ends it: a
// channel of a two-channel device still running when Disconnect or Exit
// asks "Stop running?" (whatever channel the panel shows), a run the user
// stopped whose end frame has not come when the link ends, and a Continue
// the device answers by ending (with its count, or without one). The
// result row and file name the settings the device ran.
#include "RanOnFixture.h"

#include "DevSim.h"
#include "common/QtPrint.h"
#include "panel/DevCtrl.h"
#include "services/State.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>

using namespace qx;

namespace {

class RunEnd : public test::RanOnFixture {
protected:
    // A two-channel device (type 17, "QM-13"), reporting once a second:
    // channel 1 on a small cell that reaches 3.50 V after about 5 s at
    // 2.00 A, channel 2 on a large one that never reaches 2.50 V.
    void startTwoChannels()
    {
        startDevice(17);
        sim->withDevice([](sim::SimDevice &d) {
            d.channel(0).battery.capacityAh = 0.033;
            d.channel(0).battery.soc = 0.5;
        });
    }
    // Every case begins without the program, the device or their files.
    void endCase()
    {
        frmMainForm().unload();
        w = nullptr;
        clock.stop();
        closeDevices();
        QDir(home.file(QStringLiteral("Data"))).removeRecursively();
        for (const QString &f : QDir(home.path()).entryList({QStringLiteral("*.bak")}, QDir::Files))
            QFile::remove(home.file(f));
        ui.msgs.clear();
    }
    void pick(const char *option) { w->DevCtrl(0).findChild<QRadioButton *>(QLatin1String(option))->click(); }
    static QString logName(int chn) { return QStringLiteral("qx-QM-13-COM3-1-%1.bak").arg(chn + 1); }
    QStringList logOf(int chn) const { return fileLines(logName(chn)); }
    static bool hasEnd(const QStringList &log)
    {
        return std::any_of(log.begin(), log.end(), [](const QString &l) { return l.startsWith(QLatin1String("End:")); });
    }
    static QString line(const QStringList &lines, const QString &key)
    {
        for (const QString &l : lines)
            if (l.startsWith(key))
                return l;
        return {};
    }
};

} // namespace

TEST_F(RunEnd, AChannelStillRunningIsAskedForAndEndedWhateverThePanelShows)
{
    const struct Case {
        const char *what;
        bool first;  // channel 1 runs too, to its cut-off, before the link ends
        bool exit;   // File > Exit; else Disconn
    } cases[] = {
        {"channel 1 ended first, Disconn", true, false},
        {"only channel 2 runs, Disconn", false, false},
        {"channel 1 ended first, Exit", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startTwoChannels();
        connect();
        DevCtrl &p = w->DevCtrl(0);
        ASSERT_TRUE(p.Dev2S());
        p.set_tSval(0, QStringLiteral("2.00"));
        p.set_tSlmt(0, QStringLiteral("3.50"));
        p.set_tSval(1, QStringLiteral("0.50"));
        p.set_tSlmt(1, QStringLiteral("2.50"));
        pick(c.first ? "optChn2" : "optChn1"); // "All Channel" or "Chn2"
        button(0, "cmdRun2S")->click();
        ASSERT_TRUE(waitFor([&] { return sim->channel(1).running && info(0, 2) == " Channel2: START"; }));
        if (c.first) {
            ASSERT_TRUE(waitFor([&] { return sim->channel(0).endReason == "cutoff" && dataFiles().size() == 1; }));
        }
        // The panel shows channel 1, which does not run: its Stop is grey
        // (from its next reading on).
        pick("optChn0");
        ASSERT_TRUE(waitFor([&] { return info(0, 1) == " Channel1: STOP" && !p.StopEnable(); }));
        ASSERT_TRUE(sim->channel(1).running);
        const int before = int(dataFiles().size());

        if (c.exit) {
            ui.msgAnswers = {MrOk, MrOk};
            EXPECT_TRUE(w->close());
            EXPECT_EQ(ui.msgTexts(), (QStringList{"Close software?", "Stop running?"}));
        } else {
            ui.msgAnswers = {MrOk};
            clickConnect();
            ASSERT_FALSE(connected());
            EXPECT_EQ(ui.msgTexts(), QStringList{"Stop running?"});
        }
        ASSERT_TRUE(waitFor([&] { return !sim->channel(1).running; }));
        EXPECT_EQ(sim->channel(1).endReason, "stop");
        // Channel 2 ended with its records: the end, its result file and
        // the record that it was saved.
        const QStringList log = logOf(1);
        EXPECT_TRUE(hasEnd(log)) << log.join('|').toStdString();
        ASSERT_EQ(int(dataFiles().size()), before + 1);
        const QString saved = dataFiles().filter(QStringLiteral("-QM-13-1-2.")).value(0);
        ASSERT_FALSE(saved.isEmpty()) << dataFiles().join(' ').toStdString();
        EXPECT_EQ(log.last(), "Saved:" + saved);
        EXPECT_EQ(line(fileLines(QStringLiteral("Data/") + saved), QStringLiteral("Mode:")),
                  QStringLiteral("Mode:D-CC  0.50A  2.50V"));
        if (!c.exit) {
            EXPECT_FALSE(cell(0, 2, 4).empty()) << "the stopped channel's row was cleared";
        }
        // Channel 1's own run ended once: one end record.
        if (c.first) {
            EXPECT_EQ(logOf(0).filter(QRegularExpression(QStringLiteral("^End:"))).size(), 1);
        }

        if (!c.exit) {
            ui.msgAnswers = {MrOk};
            w->close();
        }
        endCase();
    }
}

TEST_F(RunEnd, ARunStoppedJustBeforeTheLinkEndsEndsWithItsRecords)
{
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "Stop, then Exit" : "Stop, then Disconn");
        // A device that reports every 2 s: Stop and the link's end both go
        // out within its period, before the frame that ends its test.
        startDevice(21, 2);
        connect();
        run("1.00", "3.00");
        ASSERT_TRUE(waitFor([&] { return lastLogSecond() >= 4; }));
        ASSERT_TRUE(sim->waitFramesSent(1, 20000));
        QCoreApplication::processEvents(); // the reading is taken

        const int readings = int(logLines().size());
        button(0, "cmdStop")->click();
        if (exit) {
            ui.msgAnswers = {MrOk};
            EXPECT_TRUE(w->close());
            EXPECT_EQ(ui.msgTexts(), QStringList{"Close software?"});
        } else {
            clickConnect();
            ASSERT_FALSE(connected());
            EXPECT_TRUE(ui.msgs.empty()) << "the stopped run was asked about";
        }
        EXPECT_EQ(int(logLines().size()), readings) << "a frame was read between the clicks";
        ASSERT_TRUE(waitFor([&] { return !sim->channel(0).running; }));

        const QStringList log = fileLines(QLatin1String(LogName));
        ASSERT_EQ(dataFiles().size(), 1u);
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(log[log.size() - 2].section(QLatin1Char(','), 0, 0), QStringLiteral("End:%1").arg(lastLogSecond()));
        EXPECT_EQ(log.last(), "Saved:" + dataFiles()[0]);
        const QStringList result = fileLines(QStringLiteral("Data/") + dataFiles()[0]);
        EXPECT_EQ(line(result, QStringLiteral("Cutoff Volt:")), QStringLiteral("Cutoff Volt:03.96V"));

        if (!exit) {
            // The row stays with the run's figures; the next Connect has
            // nothing to say of a run that ended, and the row then shows
            // no run's figures (its parameter frames carry the device's
            // last count: not a run's).
            EXPECT_EQ(cell(0, 1, 3), "03.96V");
            EXPECT_FALSE(cell(0, 1, 4).empty());
            clickConnect();
            ASSERT_TRUE(waitFor([&] { return identified() && !info(0, 1).empty(); }));
            ASSERT_TRUE(sim->waitFramesSent(2, 20000));
            QCoreApplication::processEvents();
            EXPECT_EQ(info(0, 5), "");
            for (int col : {1, 2, 3, 6})
                EXPECT_EQ(cell(0, 1, col), "") << "column " << col;
            EXPECT_EQ(cell(0, 1, 4), "0mAh");
            EXPECT_EQ(cell(0, 1, 5), "0mWh");
            ui.msgAnswers = {MrOk};
            w->close();
        }
        endCase();
    }
}

TEST_F(RunEnd, TheResultNamesTheSettingsTheDeviceRan)
{
    startDevice();
    connect();
    run("1.20", "3.00");
    // Typed into the boxes while the test runs, never sent (no Adjust).
    DevCtrl &p = w->DevCtrl(0);
    p.set_tSval(0, QStringLiteral("0.50"));
    p.set_tSlmt(0, QStringLiteral("2.50"));
    const int logged = lastLogSecond();
    ASSERT_TRUE(waitFor([&] { return lastLogSecond() >= logged + 2; }));
    EXPECT_EQ(cell(0, 1, 1), "D-CC  1.20A  3.00V");
    const QStringList result = stop();
    EXPECT_EQ(line(result, QStringLiteral("Mode:")), QStringLiteral("Mode:D-CC  1.20A  3.00V"));

    // Sent with Adjust, they are what runs.
    p.set_tSval(0, QStringLiteral("1.20"));
    p.set_tSlmt(0, QStringLiteral("3.00"));
    run("1.20", "3.00");
    p.set_tSval(0, QStringLiteral("0.80"));
    button(0, "cmdSet")->click();
    ASSERT_TRUE(waitFor([&] { return cell(0, 1, 1) == "D-CC  0.80A  3.00V"; }));
    EXPECT_EQ(line(stop(), QStringLiteral("Mode:")), QStringLiteral("Mode:D-CC  0.80A  3.00V"));
}

TEST_F(RunEnd, AStartAnsweredLateOrByAnEndAtOnceKeepsItsRun)
{
    // Idle frames after a Start do not end its run: nothing bounds the time
    // a device takes to report a test running, and the test that then runs
    // is the run's own. A test the device ends as it starts it (a cell
    // already below its cut-off) leaves the run open until the link's end
    // asks for it.
    const struct Case {
        const char *what;
        double delay; // s the device takes to begin the test
        double soc;
    } cases[] = {
        {"the device begins the test 4 s late", 4, 0.8},
        {"a cell below its cut-off", 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        startDevice();
        sim->withDevice([&](sim::SimDevice &d) {
            d.setStartDelay(k.delay);
            d.channel(0).battery.soc = k.soc;
        });
        connect();
        DevCtrl &p = w->DevCtrl(0);
        p.set_tSval(0, QStringLiteral("1.00"));
        p.set_tSlmt(0, QStringLiteral("3.10"));
        button(0, "cmdRun")->click();
        // Six reports after the start: the device has begun (late) or ended.
        ASSERT_TRUE(sim->waitFramesSent(6, 20000));
        QCoreApplication::processEvents();
        EXPECT_FALSE(hasEnd(fileLines(QLatin1String(LogName)))) << fileLines(QLatin1String(LogName)).join('|').toStdString();
        EXPECT_TRUE(dataFiles().isEmpty());
        if (k.delay > 0) {
            // The test runs, and its readings are the run's.
            ASSERT_TRUE(waitFor([&] { return sim->channel(0).running && lastLogSecond() >= k.delay + 2; }));
            button(0, "cmdStop")->click();
            ASSERT_TRUE(waitFor([&] { return dataFiles().size() == 1; }));
            ASSERT_EQ(fileLines(QLatin1String(LogName)).filter(QRegularExpression(QStringLiteral("^End:"))).size(), 1);
            clickConnect();
            EXPECT_TRUE(ui.msgs.empty());
        } else {
            EXPECT_EQ(sim->channel(0).endReason, "cutoff");
            ui.msgAnswers = {MrOk};
            clickConnect();
            EXPECT_EQ(ui.msgTexts(), QStringList{"Stop running?"});
            ASSERT_EQ(dataFiles().size(), 1);
            const QStringList result = fileLines(QStringLiteral("Data/") + dataFiles()[0]);
            EXPECT_EQ(line(result, QStringLiteral("Capacity:")), QStringLiteral("Capacity:0mAh"));
        }
        ASSERT_FALSE(connected());
        const QStringList log = fileLines(QLatin1String(LogName));
        ASSERT_GE(log.size(), 2);
        EXPECT_TRUE(log[log.size() - 2].startsWith(QLatin1String("End:"))) << log.join('|').toStdString();
        EXPECT_EQ(log.last(), "Saved:" + dataFiles()[0]);
        endCase();
    }
}

TEST_F(RunEnd, AContinueAnsweredByTheEndTakesTheDevicesCountOrSaysItHasNone)
{
    const struct Case {
        const char *what;
        bool count;    // the frame that ends a test carries the count
        double period; // s between reports: a quarter of a second reports
                       // the test running between the Continue and its end
    } cases[] = {
        {"the end frame carries the count", true, 1},
        {"the device gives no count", false, 1},
        {"no count, a running frame between", false, 0.25},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const bool count = k.count;
        // 1.00 A down to 3.10 V on a cell of 12 mAh: the device reaches its
        // cut-off after about 11 mAh, 20 s of it while the program is
        // disconnected.
        startDevice(21, k.period);
        sim->withDevice([&](sim::SimDevice &d) {
            d.channel(0).battery.capacityAh = 0.012;
            d.channel(0).battery.soc = 1;
            d.setEndCount(count);
        });
        connect();
        run("1.00", "3.10");
        pass(20);
        ui.msgAnswers = {MrCancel}; // "Stop running?": the device runs on
        clickConnect();
        ASSERT_TRUE(waitFor([&] { return !sim->channel(0).running; }));
        ASSERT_EQ(sim->channel(0).endReason, "cutoff");

        clickConnect();
        ASSERT_TRUE(waitFor([&] { return identified() && !info(0, 5).empty(); }));
        // The parameter frames of every connect frame are over: they hold
        // the device's last count, which is no answer.
        sim->withDevice([](sim::SimDevice &d) { d.channel(0).pendingParams = 0; });
        // Boxes as a program started anew may show them (a parameter frame
        // identified the device): the Continue still carries the run's
        // settings, as its log holds them.
        w->DevCtrl(0).set_tSval(0, QStringLiteral("00.00"));
        w->DevCtrl(0).set_tSlmt(0, QStringLiteral("00.00"));
        button(0, "cmdCont")->click();
        // (A Continue of zeros starts a test of 0 A that never ends.)
        ASSERT_TRUE(waitFor([&] { return dataFiles().size() == 1; }));
        EXPECT_EQ(sim->channel(0).setVal, 100);
        EXPECT_EQ(sim->channel(0).setLmt, 310);
        const double endVolts = sim->channel(0).volts;
        const QStringList log = fileLines(QLatin1String(LogName));
        RecordProperty(k.what,
                       (log.mid(log.size() - 3).join(" | ") + QStringLiteral("; device %1 mAh").arg(deviceMilliAh()))
                           .toStdString());
        ASSERT_GE(log.size(), 2);
        const QString end = log[log.size() - 2];
        ASSERT_TRUE(end.startsWith(QLatin1String("End:"))) << log.join('|').toStdString();
        const int endMilliAh = int(std::lround(end.section(QLatin1Char(','), 1).toDouble() * 1000));
        const QStringList result = fileLines(QStringLiteral("Data/") + dataFiles()[0]);
        EXPECT_EQ(field(result, QStringLiteral("Capacity:"), QStringLiteral("mAh")), endMilliAh);
        if (count) {
            // The device's count and the voltage it ended at: not the
            // log's charge (about 5.6 mAh) and last reading (about 3.6 V).
            EXPECT_EQ(endMilliAh, deviceMilliAh());
            EXPECT_EQ(shownMilliAh(), deviceMilliAh());
            QString cutoff = line(result, QStringLiteral("Cutoff Volt:")).mid(12);
            cutoff.chop(1);
            EXPECT_NEAR(cutoff.toDouble(), endVolts, 0.01) << cutoff.toStdString();
            EXPECT_EQ(info(0, 5), "");
        } else {
            // All the program knows is the logged part: said so.
            EXPECT_LT(endMilliAh, deviceMilliAh() - 3);
            EXPECT_EQ(info(0, 5), " Device1: Logged part only");
        }

        ui.msgAnswers = {MrOk};
        w->close();
        endCase();
    }
}

TEST_F(RunEnd, AStartOrContinueRightAfterStopEndsTheStoppedRunWithItsRecords)
{
    // A device that reports every 2 s: the Start (or Continue) reaches it
    // before the frame that would end the stopped test, so that frame never
    // comes (or comes only after the new command went out). Each test the
    // device ran has its own result, with the device's count at its end to
    // the mAh and a little (the last reading's count: at most 2 s at
    // 1.00 A, 0.6 mAh, behind).
    const struct Case {
        const char *what;
        const char *then;   // "cmdRun" or "cmdCont"
        bool endFrameSent;  // the end frame left the device before the command
    } cases[] = {
        {"Stop, Start", "cmdRun", false},
        {"Stop, Start after the end frame left the device", "cmdRun", true},
        {"Stop, Continue", "cmdCont", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        startDevice(7, 2);
        const QString log = QStringLiteral("qx-QM-05-COM3-1-1.bak");
        connect();
        clickStart("1.00", "3.00");
        ASSERT_TRUE(waitFor([&] { return fileLines(log).filter(QRegularExpression(QStringLiteral("^\\d"))).size() >= 4; }));
        // Just after a reading: the Stop, then at once the next command.
        ASSERT_TRUE(sim->waitFramesSent(1, 20000));
        QCoreApplication::processEvents();
        sim->clearCommands();
        button(0, "cmdStop")->click();
        ASSERT_TRUE(sim->waitForCommand(Frames::OpStop, 20000));
        double firstEnd = 0;
        sim->withDevice([&](sim::SimDevice &d) { firstEnd = d.channel(0).capacityAh * 1000; });
        if (k.endFrameSent) {
            ASSERT_TRUE(sim->waitFramesSent(1, 20000)); // left, not yet read
        }
        button(0, k.then)->click();
        ASSERT_TRUE(waitFor([&] { return sim->channel(0).running && dataFiles().size() == 1; }));
        const int op = QLatin1String(k.then) == QLatin1String("cmdRun") ? Frames::OpStart : Frames::OpContinue;
        ASSERT_TRUE(sim->waitForCommand(op, 20000));
        // The stopped run ended with its records, before the new one began.
        const QStringList first = fileLines(QStringLiteral("Data/") + dataFiles()[0]);
        EXPECT_NEAR(field(first, QStringLiteral("Capacity:"), QStringLiteral("mAh")), firstEnd, 1.5);
        // 12 s more, and Stop: the second run ends with the device's frame.
        pass(12);
        const QStringList second = stop();
        const double secondEnd = sim->channel(0).capacityAh * 1000;
        EXPECT_NEAR(field(second, QStringLiteral("Capacity:"), QStringLiteral("mAh")), secondEnd, 1.5);
        // A Continue's run holds the first part too; a Start's begins anew.
        if (op == Frames::OpContinue)
            EXPECT_GT(secondEnd, firstEnd + 2);
        else
            EXPECT_LT(secondEnd, 12 * 1.00 / 3.6 + 1);
        ASSERT_EQ(dataFiles().size(), 2);
        // The log of the last run ends once, with the file it was saved as.
        const QStringList lines = fileLines(log);
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^End:"))).size(), op == Frames::OpContinue ? 2 : 1)
            << lines.join('|').toStdString();
        EXPECT_TRUE(lines.last().startsWith(QLatin1String("Saved:"))) << lines.join('|').toStdString();
        EXPECT_TRUE(info(0, 5).empty()) << info(0, 5);
        ui.msgAnswers = {MrOk};
        w->close();
        endCase();
    }
}

TEST_F(RunEnd, AllChannelStartsOnlyTheChannelsWithoutARun)
{
    // Channel 1 reaches its cut-off while channel 2 runs: "All Channel"
    // offers Start (for channel 1) and Stop (for channel 2). Start begins
    // channel 1 anew and leaves channel 2's test running, counted on; at
    // Disconnect (OK) every test the device began has its result.
    startTwoChannels();
    connect();
    DevCtrl &p = w->DevCtrl(0);
    p.set_tSval(0, QStringLiteral("2.00"));
    p.set_tSlmt(0, QStringLiteral("3.50"));
    p.set_tSval(1, QStringLiteral("0.50"));
    p.set_tSlmt(1, QStringLiteral("2.50"));
    pick("optChn2");
    button(0, "cmdRun2S")->click();
    ASSERT_TRUE(waitFor([&] { return sim->channel(0).endReason == "cutoff" && dataFiles().size() == 1; }));
    ASSERT_TRUE(sim->channel(1).running);
    ASSERT_TRUE(waitFor([&] { return p.RunEnable() && p.StopEnable(); }));
    const double countBefore = sim->channel(1).capacityAh;
    sim->withDevice([](sim::SimDevice &d) { d.channel(0).battery.soc = 1; }); // a fresh cell on channel 1
    sim->clearCommands();
    button(0, "cmdRun2S")->click();
    EXPECT_TRUE(ui.msgs.empty());
    ASSERT_TRUE(waitFor([&] { return sim->channel(0).running; }));
    int startsOnTwo = 0;
    for (const sim::SimCommand &c : sim->commands())
        startsOnTwo += c.valid && c.op == Frames::OpStart && c.chn == 1;
    EXPECT_EQ(startsOnTwo, 0);
    EXPECT_GE(sim->channel(1).capacityAh, countBefore); // counted on, not begun again

    ui.msgAnswers = {MrOk};
    clickConnect();
    ASSERT_FALSE(connected());
    EXPECT_EQ(ui.msgTexts(), QStringList{"Stop running?"});
    ASSERT_TRUE(waitFor([&] { return !sim->channel(0).running && !sim->channel(1).running && dataFiles().size() == 3; }));
    // Channel 2's one test: one result, the device's count.
    const QStringList two = dataFiles().filter(QStringLiteral("-QM-13-1-2."));
    ASSERT_EQ(two.size(), 1) << dataFiles().join(' ').toStdString();
    const QStringList result = fileLines(QStringLiteral("Data/") + two[0]);
    EXPECT_EQ(field(result, QStringLiteral("Capacity:"), QStringLiteral("mAh")),
              int(std::lround(sim->channel(1).capacityAh * 1000)));
    EXPECT_EQ(logOf(1).filter(QRegularExpression(QStringLiteral("^End:"))).size(), 1);
    endCase();
}

TEST_F(RunEnd, SaveDataAfterTheNextConnectWritesTheRunsOwnFigures)
{
    // A run ended at Disconnect (OK) saves its result; after the next
    // Connect the row is empty but the curve holds the run: Save Data
    // writes it with the run's figures, as the result file has them.
    startDevice();
    connect();
    run("1.20", "3.00");
    pass(20);
    ui.msgAnswers = {MrOk};
    clickConnect();
    ASSERT_FALSE(connected());
    ASSERT_TRUE(waitFor([&] { return dataFiles().size() == 1; }));
    const QStringList saved = fileLines(QStringLiteral("Data/") + dataFiles()[0]);
    const int device = deviceMilliAh();
    EXPECT_NEAR(field(saved, QStringLiteral("Capacity:"), QStringLiteral("mAh")), device, 1);

    clickConnect();
    ASSERT_TRUE(waitFor([&] { return identified() && !info(0, 1).empty(); }));
    EXPECT_EQ(cell(0, 1, 1), "");
    const QString path = home.file(QStringLiteral("byhand.csv"));
    ui.fileAnswers = {path, path}; // a dialog answered at once is shown again
    ASSERT_TRUE(w->menuSaveData->isEnabled());
    w->menuSaveData->trigger();
    ASSERT_FALSE(ui.fileRequests.empty());
    EXPECT_TRUE(ui.fileRequests[0].defaultName.endsWith(QLatin1String("-QM-16-1-1")))
        << ui.fileRequests[0].defaultName.toStdString();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(path); }));
    const QStringList byHand = fileLines(QStringLiteral("byhand.csv"));
    for (const char *key : {"Device:", "Mode:", "Begin Volt:", "Cutoff Volt:", "Capacity:", "Energy:", "Avg Volt:"})
        EXPECT_EQ(line(byHand, QLatin1String(key)), line(saved, QLatin1String(key))) << key;
    EXPECT_NE(line(byHand, QStringLiteral("Capacity:")), QStringLiteral("Capacity:0mAh"));
    EXPECT_EQ(byHand.size(), saved.size()); // the same readings
    ui.msgAnswers = {MrOk};
    w->close();
}
