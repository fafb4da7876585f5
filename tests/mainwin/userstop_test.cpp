// A test the user stops at Disconnect or at Exit ("Stop running?" answered
// OK) ends as a test the device ends: its cut-off, the run log's end, the
// automatic result file with the device's last count and every reading up
// to the stop, and the channel idle, so that Save Data writes it after the
// link ended and the next Start writes over the log only once the result
// file is saved. Cancel leaves the device running and no run behind the
// link: Save Data writes what was recorded, Exit asks nothing of it.
#include "RanOnFixture.h"

#include "DevSim.h"
#include "panel/DevCtrl.h"
#include "services/State.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

using namespace qx;

namespace {

class UserStop : public test::RanOnFixture {
protected:
    // The program gone: its window unloaded, as a restart leaves it.
    void restart()
    {
        frmMainForm().unload();
        w = nullptr;
    }
    QStringList keptLogs() const
    {
        QStringList l = QDir(home.path()).entryList({QStringLiteral("qx-*.bak")}, QDir::Files, QDir::Name);
        l.removeAll(QLatin1String(LogName));
        return l;
    }
    // The summary lines of a result file: "Device:" to "Avg Volt:".
    static QStringList summary(const QStringList &result) { return result.mid(1, 7); }
};

} // namespace

TEST_F(UserStop, AStopAtDisconnectOrExitEndsTheTestWithItsRecords)
{
    const struct Case {
        const char *what;
        bool exit;         // File > Exit, then the program started again; else Disconn
        bool dataRefused;  // the result file cannot be written (Data is a file)
    } cases[] = {
        {"Disconn", false, false},
        {"Exit, then a restart", true, false},
        {"Disconn, the result file not saved", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dataRefused)
            home.write(QStringLiteral("Data"), "not a folder");
        startDevice();
        connect();
        run(); // 1.20 A down to 3.00 V on a cell that holds 3.96 V
        pass(10);

        if (c.exit) {
            ui.msgAnswers = {MrOk, MrOk}; // "Close software?", "Stop running?"
            EXPECT_TRUE(w->close());
        } else {
            ui.msgAnswers = {MrOk}; // "Stop running?"
            clickConnect();
            ASSERT_FALSE(connected());
        }
        ASSERT_TRUE(waitFor([&] { return !sim->channel(0).running; }));
        EXPECT_EQ(sim->channel(0).endReason, "stop");

        // The log: the end at the last reading, with its count; then the
        // result file, when it was written.
        const QStringList log = fileLines(QLatin1String(LogName));
        const qsizetype endAt = log.size() - (c.dataRefused ? 1 : 2);
        ASSERT_GE(endAt, 7);
        const QString end = log[endAt];
        EXPECT_EQ(end.section(QLatin1Char(','), 0, 0), QStringLiteral("End:%1").arg(lastLogSecond()));
        const int endMilliAh = int(std::lround(end.section(QLatin1Char(','), 1).toDouble() * 1000));
        // The device counted on until the stop reached it: a reading's
        // worth (0.33 mAh) at most.
        EXPECT_NEAR(endMilliAh, deviceMilliAh(), 1);
        RecordProperty(std::string(c.what) + ": the end record",
                       QStringLiteral("%1; device counted %2 mAh").arg(end).arg(sim->channel(0).capacityAh * 1000, 0, 'f', 2)
                           .toStdString());
        QStringList result;
        if (c.dataRefused) {
            EXPECT_TRUE(dataFiles().isEmpty());
            EXPECT_EQ(info(0, 5), " Device1: Data not saved");
        } else {
            ASSERT_EQ(dataFiles().size(), 1u);
            EXPECT_EQ(log.last(), "Saved:" + dataFiles()[0]);
            result = fileLines(QStringLiteral("Data/") + dataFiles()[0]);
            EXPECT_EQ(field(result, QStringLiteral("Capacity:"), QStringLiteral("mAh")), endMilliAh);
            EXPECT_TRUE(result.contains(QStringLiteral("Cutoff Volt:03.96V"))) << result.join('\n').toStdString();
            // Every reading up to the stop: the run's start point and one
            // line per log line, the last at the log's last second.
            const qsizetype columns = result.indexOf(QStringLiteral("Time(S),Cur(A),Vol(V)"));
            ASSERT_GE(columns, 0);
            EXPECT_EQ(result.size() - columns - 1, logLines().size() + 1);
            // (The curve's seconds and the log's are two counters of the
            // seconds timer: a tick may stand between them.)
            EXPECT_TRUE(result.last().endsWith(QLatin1String(",1.20,3.960"))) << result.last().toStdString();
            EXPECT_NEAR(result.last().section(QLatin1Char(','), 0, 0).toInt(), lastLogSecond(), 1);
            RecordProperty(std::string(c.what) + ": the result file", summary(result).join(" | ").toStdString());
        }

        if (!c.exit) {
            // The rows stay with the curves; Save Data writes them (File
            // menu and toolbar alike).
            EXPECT_EQ(cell(0, 1, 3), "03.96V");
            EXPECT_EQ(cell(0, 1, 4), QStringLiteral("%1mAh").arg(endMilliAh).toStdString());
            EXPECT_FALSE(Running[0][0]);
            EXPECT_TRUE(w->menuSaveData->isEnabled());
            ui.fileAnswers = {home.file(QStringLiteral("mine.csv")), home.file(QStringLiteral("mine.csv"))};
            w->menuSaveData->trigger();
            w->finishSaves();
            const QStringList mine = fileLines(QStringLiteral("mine.csv"));
            EXPECT_EQ(field(mine, QStringLiteral("Capacity:"), QStringLiteral("mAh")), endMilliAh);
            if (!result.isEmpty()) {
                EXPECT_EQ(summary(mine), summary(result));
                EXPECT_EQ(mine.size(), result.size());
            }
            ui.fileAnswers = {home.file(QStringLiteral("mine2.csv")), home.file(QStringLiteral("mine2.csv"))};
            w->tlbSys_ButtonClick(QStringLiteral("savedat"));
            w->finishSaves();
            EXPECT_EQ(fileLines(QStringLiteral("mine2.csv")), mine);
        } else {
            restart();
        }

        // The next Start writes over the log only when the result file is
        // saved; else the log is kept, and the line says which.
        const QDateTime written = QFileInfo(home.file(QLatin1String(LogName))).lastModified();
        const QByteArray before = home.read(QLatin1String(LogName));
        if (!c.exit)
            clickConnect();
        else
            connect();
        ASSERT_TRUE(waitFor([&] { return identified(); }));
        if (!c.dataRefused) {
            EXPECT_EQ(info(0, 5), "") << "an ended run's log is told as one that ended while away";
        }
        run();
        if (c.dataRefused) {
            ASSERT_EQ(keptLogs().size(), 1u);
            EXPECT_EQ(home.read(keptLogs()[0]), before);
            EXPECT_EQ(info(0, 5), " Device1: Log " + test::shownLogTime(written) + " kept");
        } else {
            EXPECT_TRUE(keptLogs().isEmpty()) << keptLogs().join(' ').toStdString();
        }

        ui.msgAnswers = {MrCancel};
        clickConnect();
        restart();
        clock.stop();
        closeDevices();
        QDir(home.file(QStringLiteral("Data"))).removeRecursively();
        QFile::remove(home.file(QStringLiteral("Data")));
        for (const QString &f : QDir(home.path()).entryList({QStringLiteral("*.bak"), QStringLiteral("*.csv")}, QDir::Files))
            QFile::remove(home.file(f));
    }
}

TEST_F(UserStop, ACancelAtDisconnectLeavesNoRunBehindTheLink)
{
    // Cancel to "Stop running?": the device runs on and the program no
    // longer follows it. What the link recorded is the user's to save (the
    // menu entry is offered and must act), and Exit has no test of a device
    // it is no longer linked to to ask about.
    startDevice();
    connect();
    run();
    pass(5);
    ui.msgAnswers = {MrCancel}; // "Stop running?"
    clickConnect();
    ASSERT_FALSE(connected());
    ASSERT_TRUE(sim->channel(0).running);
    const qsizetype readings = logLines().size();

    ASSERT_TRUE(w->menuSaveData->isEnabled());
    // (A dialog that returns at once is asked again.)
    ui.fileAnswers = {home.file(QStringLiteral("followed.csv")), home.file(QStringLiteral("followed.csv"))};
    w->menuSaveData->trigger();
    w->finishSaves();
    // Named after the run's model, not the row's "No Device".
    ASSERT_FALSE(ui.fileRequests.empty());
    EXPECT_TRUE(ui.fileRequests[0].defaultName.endsWith(QLatin1String("-QM-16-1-1")))
        << ui.fileRequests[0].defaultName.toStdString();
    const QStringList saved = fileLines(QStringLiteral("followed.csv"));
    ASSERT_FALSE(saved.isEmpty()) << "Save Data wrote no file";
    EXPECT_TRUE(saved.contains(QStringLiteral("Mode:D-CC  1.20A  3.00V"))) << saved.join('\n').toStdString();
    // The run's start point and every reading the log took.
    const qsizetype columns = saved.indexOf(QStringLiteral("Time(S),Cur(A),Vol(V)"));
    ASSERT_GE(columns, 0);
    EXPECT_EQ(saved.size() - columns - 1, readings + 1);

    ui.msgs.clear();
    ui.msgAnswers = {MrOk}; // "Close software?"
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ui.msgTexts(), QStringList{QStringLiteral("Close software?")});
    EXPECT_TRUE(sim->channel(0).running);
    restart();
}
