#pragma once
// A test the device runs on while no program reads it: the program killed
// in a process of its own, or disconnected, and a program that connects
// again and takes the test over; what it saves against the device's own
// count and clock.
#include "SimLinkFixture.h"

#include "DevSim.h"
#include "common/Loopback.h"
#include "common/ProcessWait.h"
#include "common/ShortSecond.h"
#include "platform/Clock.h"
#include "platform/PeriodicTimer.h"
#include "platform/Second.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>

namespace qx::test {

// The program in a process of its own (mainwin_held_program, beside this
// test program), in the test's home folder on COM3, with the test's second:
// with run it starts the test (1.20 A down to 3.00 V), else it only
// connects. Its standard output says when its panel shows the test running;
// its standard input takes the panel's Stop and Continue.
class HeldProgram {
public:
    HeldProgram(const QString &home, bool run)
    {
        QStringList args{QStringLiteral("--home"), home, QStringLiteral("--com"), QStringLiteral("3"),
                         QStringLiteral("--second"), QString::number(secondMs())};
        if (run)
            args << QStringLiteral("--run") << QStringLiteral("1.20") << QStringLiteral("3.00");
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mainwin_held_program"), args);
    }
    ~HeldProgram() { kill(); }
    HeldProgram(const HeldProgram &) = delete;
    HeldProgram &operator=(const HeldProgram &) = delete;

    // Waits (with the event loop running) until the program says its
    // panel shows the test running: it started, connected and, with run,
    // started the test. A failure says what it did instead.
    ::testing::AssertionResult waitRunning()
    {
        waitUntil([this] { return running() || proc_.state() == QProcess::NotRunning; }, ProgramGuardMs);
        return running() ? ::testing::AssertionSuccess() : programDidNot(proc_, "no \"running\"", ProgramGuardMs);
    }
    // Clicks the panel's "stop" or "cont" (Continue) in it.
    void click(const char *what)
    {
        proc_.write(QByteArray(what) + '\n');
        proc_.waitForBytesWritten(ProgramGuardMs);
    }
    // Stops it (SIGSTOP: nothing of it runs, as on a machine that holds it
    // back) or lets it go on (SIGCONT).
    void hold(bool on) { ::kill(pid_t(proc_.processId()), on ? SIGSTOP : SIGCONT); }
    // Ends it as a crash or kill -9 does: SIGKILL, no stop, no disconnect,
    // nothing flushed; true once it is reaped, ended by the signal.
    bool kill()
    {
        if (proc_.state() == QProcess::NotRunning)
            return false;
        ::kill(pid_t(proc_.processId()), SIGKILL);
        return ended(proc_) && proc_.exitStatus() == QProcess::CrashExit;
    }

private:
    // The program said its test runs (the event loop brings its output).
    bool running()
    {
        while (proc_.canReadLine())
            running_ = running_ || proc_.readLine().trimmed() == "running";
        return running_;
    }
    QProcess proc_;
    bool running_ = false;
};

// The simulated device's clock run from the program's clock
// (platform/Clock.h), as a device's runs on real time beside the program: a
// periodic timer of a twentieth of the program's second moves it on by the
// clock's time since its last turn. A timer held back on a busy machine so
// delays the device's time a moment but loses none of it, and a test that
// jumps the program's clock (a machine that slept) moves the device's as
// far. (The simulated device's own loop runs on the steady clock, which a
// test cannot jump.) A test the device started since the last
// turn counts from this one: its time never runs ahead of the clock's since
// the start reached it.
class DeviceClock {
public:
    DeviceClock() = default;
    ~DeviceClock() { stop(); }
    DeviceClock(const DeviceClock &) = delete;
    DeviceClock &operator=(const DeviceClock &) = delete;

    void start(sim::DevSim *sim)
    {
        stop();
        sim_ = sim;
        second_ = secondMs();
        last_ = clockMs();
        movedTo_ = last_;
        running_ = false;
        id_ = startPeriodic(std::max(1, second_ / 20), &DeviceClock::tick, reinterpret_cast<intptr_t>(this));
    }
    // No tick runs after it returns: the device may go.
    void stop()
    {
        if (id_)
            killPeriodic(id_);
        id_ = 0;
    }
    // The program's clock time the device's clock last moved to; read it
    // under the device's lock (DevSim::withDevice) with the device's time.
    int64_t movedTo() const { return movedTo_; }

private:
    static void tick(int32_t, intptr_t user)
    {
        auto *self = reinterpret_cast<DeviceClock *>(user);
        const int64_t now = clockMs();
        const double secs = double(now - self->last_) / self->second_;
        self->last_ = now;
        self->sim_->withDevice([&](sim::SimDevice &d) {
            const bool started = !self->running_ && d.channel(0).running;
            self->running_ = d.channel(0).running;
            if (!started)
                d.advance(secs);
            self->movedTo_ = now;
        });
    }
    sim::DevSim *sim_ = nullptr;
    int second_ = 1000;
    int64_t last_ = 0;
    int64_t movedTo_ = 0;
    bool running_ = false;
    int32_t id_ = 0;
};

// A run log's time as the information list names it: the time of day, the
// month and day before it when the log was not written today.
inline std::string shownLogTime(const QDateTime &written)
{
    const bool today = written.date() == QDate::currentDate();
    return written.toString(today ? QStringLiteral("hh:mm") : QStringLiteral("MM-dd hh:mm")).toStdString();
}

// The program beside a simulated device that runs a test already when the
// program connects.
class RunningDeviceFixture : public SimLinkFixture {
protected:
    // A device already running its test when the program connects: D-CC at
    // setVal down to setLmt, no time limit, its count at countMilliAh. Its
    // clock nearly stands, so its count stays as set; with runsOn it runs in
    // the program's seconds (a device that ran on while the program was
    // away, however long the connect takes), its count growing from there.
    struct RunningDevice {
        int type = 21, firmware = 105;
        int32_t setVal = 100, setLmt = 300;
        double countMilliAh = 0;
        bool runsOn = false;
    };
    void startRunning(const RunningDevice &dev)
    {
        sim::DevSimOptions o;
        o.home = home.path();
        o.com = 3;
        o.type = dev.type;
        o.firmware = dev.firmware;
        o.rate = 10;
        o.speed = dev.runsOn ? ShortSecond::perRealSecond() : 0.01;
        sim = std::make_unique<sim::DevSim>(o);
        ASSERT_TRUE(sim->start()) << sim->error().toStdString();
        sim->withDevice([&](sim::SimDevice &d) {
            sim::SimChannel &ch = d.channel(0);
            ch.battery.rOhm = 0;
            ch.battery.capacityAh = 1000;
            ch.battery.soc = 0.8;
            ch.running = true;
            ch.mode = 0;
            ch.setVal = dev.setVal;
            ch.setLmt = dev.setLmt;
            ch.setTim = 0;
            ch.capacityAh = dev.countMilliAh / 1000;
        });
    }
};

// A discharge the device runs on while no program reads it, with the
// program's own timers: type 21 ("QM-16", firmware 1.05) at 1.20 A down to
// 3.00 V on a large cell of 3.96 V without internal resistance (the same
// voltage under load, all test long). The program's second is 100 ms; the
// device's clock runs on the program's clock (DeviceClock) and it reports
// once a second.
class RanOnFixture : public RunningDeviceFixture {
protected:
    static constexpr const char *LogName = "qx-QM-16-COM3-1-1.bak";
    // How long the program stays away, or the device waits, in these tests.
    // The faults the checks look for are that whole time, or its charge at
    // 1.20 A (6.7 mAh), lost or counted twice. A check of the time allows
    // half of it, a check of the charge half of that charge: what a
    // busy machine adds by holding back one of the program's threads for a
    // moment (a tenth of a second is a second here) stays inside, a fault
    // does not.
    static constexpr int Away = 20;
    static constexpr double SecsMargin = Away / 2.0;
    static constexpr double MilliAhMargin = 1.20 * Away / 3.6 / 2;

    void TearDown() override
    {
        clock.stop();
        RunningDeviceFixture::TearDown();
    }

    // The device of type `type` (another model than "QM-16", for a test
    // of what it alone has), reporting once every `period` of its seconds,
    // each channel on the large cell.
    void startDevice(int type = 21, double period = 1)
    {
        sim::DevSimOptions o;
        o.home = home.path();
        o.com = 3;
        o.type = type;
        o.firmware = 105;
        o.rate = ShortSecond::perRealSecond() / period;
        o.speed = 0; // the clock below moves it
        clock.stop();
        sim = std::make_unique<sim::DevSim>(o);
        ASSERT_TRUE(sim->start()) << sim->error().toStdString();
        sim->withDevice([](sim::SimDevice &d) {
            for (int c = 0; c < 2; ++c) {
                sim::Battery &b = d.channel(c).battery;
                b.rOhm = 0;
                b.capacityAh = 1000;
                b.soc = 0.8;
            }
        });
        clock.start(sim.get());
    }
    bool waitFor(const std::function<bool()> &pred) { return waitUntil(pred, 20000); }
    bool sent(int op) const
    {
        for (const sim::SimCommand &c : sim->commands())
            if (c.valid && c.op == op)
                return true;
        return false;
    }
    // The program started (unless it runs) and connected to the device.
    void connect()
    {
        if (!w)
            open();
        choosePort(0, 3);
        clickConnect();
        ASSERT_TRUE(waitFor([&] { return identified(); }));
    }
    // Start with the panel's set current and cut-off voltage typed in (no
    // time limit).
    void run(const char *setVal = "1.20", const char *cutoff = "3.00")
    {
        clickStart(setVal, cutoff);
        ASSERT_TRUE(waitFor([&] { return sim->channel(0).running && lastLogSecond() >= 1; }));
    }
    // The settings typed into channel 1's boxes (no time limit), and Start.
    void clickStart(const char *setVal, const char *cutoff)
    {
        DevCtrl &p = w->DevCtrl(0);
        p.set_tSval(0, QLatin1String(setVal));
        p.set_tSlmt(0, QLatin1String(cutoff));
        p.set_tStim(0, QStringLiteral("0"));
        button(0, "cmdRun")->click();
    }
    // The program's seconds pass.
    void pass(int secs)
    {
        QElapsedTimer t;
        t.start();
        const int ms = ShortSecond::ms(secs);
        waitUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
    }
    // Connected again: the test the device runs on is taken over.
    void takeOver()
    {
        sim->clearCommands();
        const int before = lastLogSecond();
        connect();
        ASSERT_TRUE(waitFor([&] {
            return sent(Frames::OpContinue) && w->DevCtrl(0).StopEnable() && lastLogSecond() > before;
        }));
    }

    // The run log's data lines: "seconds\tcurrent\tvoltage".
    QStringList logLines() const
    {
        QStringList out;
        for (const QString &l : fileLines(QLatin1String(LogName)))
            if (!l.isEmpty() && l[0].isDigit())
                out << l;
        return out;
    }
    int lastLogSecond() const
    {
        const QStringList l = logLines();
        return l.isEmpty() ? -1 : l.last().section(QLatin1Char('\t'), 0, 0).toInt();
    }
    // After a take-over: the frame after the one taken over, whose count
    // the run's capacity follows (the log's charge is shown until then).
    bool waitForTheDevicesCount()
    {
        const qsizetype taken = logLines().size();
        return waitFor([&] { return logLines().size() > taken; });
    }
    // The device's own count in whole mAh, as its frames carry it.
    int deviceMilliAh() const { return int(std::lround(sim->channel(0).capacityAh * 1000)); }
    int shownMilliAh() const
    {
        QString s = w->gridRun(0).TextMatrix(1, 4);
        s.chop(3); // "mAh"
        return s.toInt();
    }
    // The user's Stop: the result file it saves, its lines.
    QStringList stop()
    {
        const QStringList before = dataFiles();
        button(0, "cmdStop")->click();
        EXPECT_TRUE(waitFor([&] { return dataFiles().size() == before.size() + 1; }));
        EXPECT_FALSE(sim->channel(0).running);
        for (const QString &f : dataFiles())
            if (!before.contains(f))
                return fileLines(QStringLiteral("Data/") + f);
        return {};
    }
    static int field(const QStringList &lines, const QString &key, const QString &unit)
    {
        for (const QString &l : lines)
            if (l.startsWith(key) && l.endsWith(unit))
                return l.mid(key.size(), l.size() - key.size() - unit.size()).toInt();
        ADD_FAILURE() << "no " << key.toStdString() << " line";
        return -1;
    }
    // How far the run log's last second is behind the device's clock.
    double behind() const { return sim->channel(0).testSecs - lastLogSecond(); }
    // How far the run log's last second was behind the device's clock when
    // the log was last written (its modification time): a program held
    // back writes its last line some time before it is killed, and a
    // take-over goes on from the log's time, not from the kill.
    double behindWhenWritten() const
    {
        const int64_t agoMs =
            QFileInfo(home.file(QLatin1String(LogName))).lastModified().msecsTo(QDateTime::currentDateTime());
        const int64_t written = clockMs() - agoMs;
        double device = 0;
        int64_t at = 0;
        sim->withDevice([&](sim::SimDevice &d) {
            device = d.channel(0).testSecs;
            at = clock.movedTo();
        });
        return device - double(at - written) / secondMs() - lastLogSecond();
    }
    // How far the program's seconds of the test are behind the device's,
    // both at the moment the device's clock last moved (in seconds, with
    // their parts).
    double lag() const
    {
        double device = 0;
        int64_t at = 0;
        sim->withDevice([&](sim::SimDevice &d) {
            device = d.channel(0).testSecs;
            at = clock.movedTo();
        });
        return device - TestSecs[0][0].secondsAt(at);
    }
    // The result agrees with the device: its count to the mAh, the energy
    // of that count at 3.96 V within the mAh's rounding, and the run log's
    // last second with the device's time: as far behind it as it was when
    // the program last went away (`behindBefore`), within SecsMargin.
    void expectTheDevicesResult(const QStringList &result, double behindBefore)
    {
        const sim::SimChannel d = sim->channel(0);
        EXPECT_EQ(field(result, QStringLiteral("Capacity:"), QStringLiteral("mAh")), deviceMilliAh());
        EXPECT_NEAR(field(result, QStringLiteral("Energy:"), QStringLiteral("mWh")), d.energyWh * 1000, 3);
        EXPECT_NEAR(d.testSecs - lastLogSecond(), behindBefore, SecsMargin);
        // The result's curve ends with the run log, within the one tick
        // by which the curve's seconds and the test's may stand apart (they
        // are two counters of the seconds timer, which runs on its own
        // thread while a run sets or restores them).
        EXPECT_NEAR(result.last().section(QLatin1Char(','), 0, 0).toInt(), lastLogSecond(), 1);
    }
    // Seconds of the run log's longest step from one line to the next.
    int longestStep() const
    {
        int longest = 0, prev = 0;
        for (const QString &l : logLines()) {
            const int t = l.section(QLatin1Char('\t'), 0, 0).toInt();
            longest = std::max(longest, t - prev);
            prev = t;
        }
        return longest;
    }

    ShortSecond second{100};
    DeviceClock clock;
};


} // namespace qx::test
