// The program's own CPU cost, measured as a user runs it: qx-tester-bench
// (the program with a driver that clicks what a user clicks, see
// bench/program/qx-tester-bench.cpp) in a temporary home folder, and ten
// simulated devices (qx-devsim) on pseudo-terminals. By default two sets of
// devices are measured, both giving the program 20 readings a second:
// single-channel ones (type 7) at two readings a second, and two-channel
// ones (type 17) at one reading per channel per second. --type and --rate
// (readings per channel per second) measure one set of another kind, e.g.
// "--type 7 --rate 10" for 100 readings a second. The CPU time is the
// kernel's clock of the program's process (all threads, see cpuSeconds),
// read at the start and the end of each window; the
// bench's own work and the simulators' are not in it. Wall time is not
// used, so builds running beside it change the figures little.
//
// States, each measured for --seconds (60):
//   idle       one tab, nothing connected
//   silent     ten tabs connected and identified, the devices then silent
//              (past the five seconds after which a tab shows "No Reply")
//   running    every channel of every tab runs a test ("D-CC" at --current
//              amperes, 1.00 by default), the first tab shown; the devices'
//              readings wander by a few mV and mA as a real device's do
//              (see startDevices)
// and the cost per reading: the running state's CPU over the readings the
// run logs gained in its window, and the same less the silent state's CPU.
//
// The floor: in the running window, beside the program, qx-floor-bench
// (bench/program/qx-floor-bench.cpp) holds ten more simulated devices of
// the same kind running the same test, and does only what no program can
// leave out: one poll() over the ports, the read, the frame cutting and
// decoding and the run log's line, with the program's own code for each.
// Its CPU over its run logs' new lines is the floor per reading; each cost
// per reading is printed with the floor of the same run and the ratio.
//
// Each platform runs --runs times (a fresh program each, --jobs of them side
// by side); the table shows the median of the runs and, for the running
// state, the lowest and highest. Platforms: "offscreen", and "xcb" on an
// Xvfb of its own when Xvfb is installed (--platform offscreen|xcb|both).
// --program may be given more than once (builds to compare): each run then
// runs every program in turn, and each gets its rows.
//
// --callgrind N counts instructions instead of CPU time, which other work on
// a busy machine leaves alone: the program runs under valgrind's callgrind
// (instrumentation off until the running state has settled), no idle or
// silent window and no floor; the window is N readings (the run logs' new
// lines), switched on and dumped with callgrind_control. It prints the
// window's instructions per reading and the inclusive shares of the device
// tab's information list's painting (the list view's paintEvent) and of the
// chart's (its drawing surface's paintEvent). --keep-profiles DIR keeps
// the profiles (named by the program's folder, platform and process) for
// callgrind_annotate.
#include "ChildLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#ifndef QX_BENCH_PROGRAM
#define QX_BENCH_PROGRAM "qx-tester-bench"
#endif
#ifndef QX_DEVSIM
#define QX_DEVSIM "qx-devsim"
#endif
#ifndef QX_FLOOR
#define QX_FLOOR "qx-floor-bench"
#endif

namespace {

// One kind of device and how often each of its channels reports.
struct Devices {
    int type = 7;
    double rate = 2; // readings per channel per second
    int channels() const { return type == 17 || type == 18 ? 2 : 1; }
};

struct Options {
    int seconds = 60;
    int runs = 1;
    int devices = 10;
    Devices kind;
    QString current = QStringLiteral("1.00"); // A, the tests' set value
    int jobs = 1;
    std::vector<QString> platforms;
    bool verbose = false;
    std::vector<QString> programs;
    int callgrind = 0; // readings counted in instructions; 0: CPU time
    QString profiles;  // --callgrind: a folder the profiles are copied to
};

// Functions whose inclusive cost --callgrind shows, each the first of its
// names found in the profile (a later name is called by an earlier one).
struct Share {
    const char *title;
    std::vector<const char *> functions;
};
const Share Shares[] = {
    {"list paint", {"qx::InfoList::paintEvent(", "QListView::paintEvent("}},
    {"chart paint", {"qx::curves::CurveSurface::paintEvent("}},
};

void note(const Options &o, const QString &text)
{
    if (o.verbose)
        std::fprintf(stderr, "program_bench: %s\n", qPrintable(text));
}

// CPU time of a process, in seconds; nullopt when it is gone. The kernel's
// CPU clock of the whole process (clock_getcpuclockid): the run time of all
// its threads, those that ended included, in nanoseconds, so both ends of a
// window are read on one clock however the threads come and go.
std::optional<double> cpuSeconds(qint64 pid)
{
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &t) != 0)
        return std::nullopt;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

using qx::bench::waitLine;

bool sayAndWait(QProcess &p, const QByteArray &cmd, const QString &reply, int ms)
{
    p.write(cmd + '\n');
    p.waitForBytesWritten(1000);
    return waitLine(p, [&](const QString &l) { return l == reply; }, ms);
}

// Lines of every run log (*.bak) in the home folder.
qint64 runLogLines(const QString &home, const QString &pattern = QStringLiteral("*.bak"))
{
    qint64 n = 0;
    for (QDirIterator it(home, {pattern}, QDir::Files); it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            n += f.readAll().count('\n');
    }
    return n;
}

// A private X server; stops with the object.
class Xvfb {
public:
    bool start()
    {
        // Runs side by side must not pick the same display.
        static std::mutex pick;
        std::lock_guard hold(pick);
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (exe.isEmpty())
            return false;
        for (int n = 90 + int(getpid() % 50); n < 200; ++n) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(n);
            if (QFile::exists(socket) || QFile::exists(lock))
                continue;
            proc_.start(exe, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!proc_.waitForStarted(3000))
                return false;
            for (int i = 0; i < 50 && !QFile::exists(socket); ++i)
                QThread::msleep(100);
            // Another program_bench may have started a server on the same
            // display meanwhile: its socket appears while ours gives up, and
            // the program would run on a server that ends with the other
            // run. The lock file names the server that holds the display.
            QFile owner(lock);
            const bool ours = owner.open(QIODevice::ReadOnly) &&
                              owner.readAll().trimmed().toLongLong() == proc_.processId();
            if (proc_.state() != QProcess::Running || !ours) {
                proc_.kill();
                proc_.waitForFinished(3000);
                continue;
            }
            display_ = QStringLiteral(":%1").arg(n);
            return true;
        }
        return false;
    }
    QString display() const { return display_; }
    ~Xvfb()
    {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.terminate();
            proc_.waitForFinished(3000);
        }
    }

private:
    QProcess proc_;
    QString display_;
};

struct RunFigures {
    std::map<std::string, double> cpu;  // state -> CPU seconds per second
    // --callgrind: the window's instructions, readings and the shares'
    // inclusive instructions (in the order of Shares)
    double ir = 0;
    qint64 irReadings = 0;
    std::vector<double> irShares;
    double readingsPerSecond = 0;
    double perReading = 0;     // running CPU seconds per reading
    double extraPerReading = 0; // (running - silent) CPU seconds per reading
    double floorPerReading = 0; // qx-floor-bench's CPU seconds per reading, same window
};

// Starts ten simulated devices in home; false when one does not start.
// Their readings wander by up to 8 mV and 8 mA, as a real device's do: a
// device's exact values would leave the readouts' texts as they are from
// one reading to the next (a single-channel device reports its current in
// 10 mA steps, and 8 mA moves it a step in about a third of the readings).
bool startDevices(const Options &o, const QString &home, std::vector<std::unique_ptr<QProcess>> &sims)
{
    for (int i = 0; i < o.devices; ++i) {
        auto sim = std::make_unique<QProcess>();
        sim->start(QStringLiteral(QX_DEVSIM),
                   {QStringLiteral("--home"), home, QStringLiteral("--com"), QString::number(3 + i),
                    QStringLiteral("--type"), QString::number(o.kind.type), QStringLiteral("--rate"),
                    QString::number(o.kind.rate), QStringLiteral("--speed"), QStringLiteral("1"),
                    QStringLiteral("--jitter"), QStringLiteral("8"), QStringLiteral("--seed"),
                    QString::number(1 + i)});
        if (!waitLine(*sim, [](const QString &l) { return l.startsWith(QLatin1Char('/')); }, 5000))
            return false;
        sims.push_back(std::move(sim));
    }
    return true;
}

void stopProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.write("quit\n");
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

class Run {
public:
    Run(const Options &o, QString platform, QString program)
        : o_(o), platform_(std::move(platform)), program_(std::move(program))
    {
    }
    ~Run() { stop(); }

    std::optional<RunFigures> go()
    {
        if (!home_.isValid())
            return fail("no temporary folder");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (platform_ == QLatin1String("xcb")) {
            if (!x_.start())
                return fail("Xvfb does not start");
            env.insert(QStringLiteral("DISPLAY"), x_.display());
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform_);
        // The devices exist before the program starts, so its port scan lists them.
        if (!startDevices(o_, home_.path(), sims_))
            return fail("qx-devsim does not start");
        prog_.setProcessEnvironment(env);
        prog_.setProcessChannelMode(QProcess::SeparateChannels);
        prog_.setStandardErrorFile(home_.filePath(QStringLiteral("program.err")));
        if (o_.callgrind) {
            prog_.start(QStringLiteral("valgrind"),
                        {QStringLiteral("--tool=callgrind"), QStringLiteral("--instr-atstart=no"),
                         QStringLiteral("--callgrind-out-file=") + home_.filePath(QStringLiteral("callgrind.out")),
                         program_, QStringLiteral("--home"), home_.path()});
        } else {
            prog_.start(program_, {QStringLiteral("--home"), home_.path()});
        }
        if (!waitLine(prog_, [](const QString &l) { return l == QLatin1String("ready"); }, 20000 * slow()))
            return fail("the program does not start");
        const qint64 pid = prog_.processId();
        RunFigures r;
        if (o_.callgrind)
            return callgrindRun(pid, r);

        settle(3000);
        note(o_, platform_ + QStringLiteral(": idle"));
        if (!measure(pid, "idle", r))
            return fail("the program ended");

        if (!sayAndWait(prog_, "tabs " + QByteArray::number(o_.devices),
                        QStringLiteral("tabs %1").arg(o_.devices), 20000))
            return fail("tabs were not added");
        if (!sayAndWait(prog_, "connect", QStringLiteral("connected"), 70000))
            return fail("the devices did not connect");
        if (!tellDevices("silent on"))
            return fail("the devices did not fall silent");
        settle(7000); // past the silence limit: "No Reply" is shown
        note(o_, platform_ + QStringLiteral(": silent"));
        if (!measure(pid, "silent", r))
            return fail("the program ended");

        if (!tellDevices("silent off"))
            return fail("the devices did not speak again");
        if (!sayAndWait(prog_, "run " + o_.current.toLatin1(), QStringLiteral("running"), 70000))
            return fail("the tests did not start");
        if (!sayAndWait(prog_, "select 1", QStringLiteral("selected 1"), 5000))
            return fail("the first tab was not selected");
        if (!floorHome_.isValid() || !startDevices(o_, floorHome_.path(), floorSims_))
            return fail("the floor's devices do not start");
        floor_.setProcessChannelMode(QProcess::SeparateChannels);
        floor_.setStandardErrorFile(floorHome_.filePath(QStringLiteral("floor.err")));
        floor_.start(QStringLiteral(QX_FLOOR),
                     {QStringLiteral("--home"), floorHome_.path(), QStringLiteral("--ports"),
                      QString::number(o_.devices), QStringLiteral("--type"), QString::number(o_.kind.type)});
        if (!waitLine(floor_, [](const QString &l) { return l == QLatin1String("ready"); }, 10000) ||
            !sayAndWait(floor_, "run " + o_.current.toLatin1(), QStringLiteral("running"), 10000))
            return fail("qx-floor-bench does not start");
        settle(3000);
        note(o_, platform_ + QStringLiteral(": running"));
        const QString floorLogs = QStringLiteral("floor-*.bak");
        const qint64 before = runLogLines(home_.path());
        const qint64 floorBefore = runLogLines(floorHome_.path(), floorLogs);
        const std::optional<double> floorA = cpuSeconds(floor_.processId());
        if (!measure(pid, "running", r))
            return fail("the program ended");
        const std::optional<double> floorB = cpuSeconds(floor_.processId());
        const qint64 readings = runLogLines(home_.path()) - before;
        const qint64 floorReadings = runLogLines(floorHome_.path(), floorLogs) - floorBefore;
        r.readingsPerSecond = double(readings) / o_.seconds;
        if (readings > 0) {
            r.perReading = r.cpu["running"] * o_.seconds / double(readings);
            r.extraPerReading = (r.cpu["running"] - r.cpu["silent"]) * o_.seconds / double(readings);
        }
        if (floorA && floorB && floorReadings > 0)
            r.floorPerReading = (*floorB - *floorA) / double(floorReadings);
        return r;
    }

private:
    // How much longer the program takes for anything: under valgrind, even
    // with the instrumentation off, it runs several times slower.
    int slow() const { return o_.callgrind ? 10 : 1; }

    // --callgrind: tabs, connect, run and the window of o_.callgrind readings.
    std::optional<RunFigures> callgrindRun(qint64 pid, RunFigures &r)
    {
        const int s = slow();
        if (!sayAndWait(prog_, "tabs " + QByteArray::number(o_.devices),
                        QStringLiteral("tabs %1").arg(o_.devices), 20000 * s))
            return fail("tabs were not added");
        if (!sayAndWait(prog_, "connect", QStringLiteral("connected"), 70000 * s))
            return fail("the devices did not connect");
        if (!sayAndWait(prog_, "run " + o_.current.toLatin1(), QStringLiteral("running"), 70000 * s))
            return fail("the tests did not start");
        if (!sayAndWait(prog_, "select 1", QStringLiteral("selected 1"), 5000 * s))
            return fail("the first tab was not selected");
        settle(5000);
        note(o_, platform_ + QStringLiteral(": running, counting instructions"));
        const QString id = QString::number(pid);
        // callgrind_control's chatter stays out of the table.
        const auto control = [](const QStringList &args) {
            QProcess c;
            c.setStandardOutputFile(QProcess::nullDevice());
            c.start(QStringLiteral("callgrind_control"), args);
            return c.waitForFinished(120000) && c.exitStatus() == QProcess::NormalExit && c.exitCode() == 0;
        };
        if (!control({QStringLiteral("-i"), QStringLiteral("on"), id}))
            return fail("callgrind_control does not switch the instrumentation on");
        const qint64 before = runLogLines(home_.path());
        // Twenty times the time the readings take at their rate, and a minute.
        const double perSecond = o_.devices * o_.kind.channels() * o_.kind.rate;
        QElapsedTimer t;
        t.start();
        qint64 readings = 0;
        while ((readings = runLogLines(home_.path()) - before) < o_.callgrind) {
            if (prog_.state() == QProcess::NotRunning ||
                t.elapsed() > qint64(20000 * o_.callgrind / perSecond) + 60000)
                return fail("the readings did not come");
            settle(200);
        }
        if (!control({QStringLiteral("-d"), id}))
            return fail("callgrind_control does not dump the profile");
        // Readings between the count and the switches (at most a few) are
        // taken as half in the window.
        r.irReadings = (readings + runLogLines(home_.path()) - before + 1) / 2;
        QDir home(home_.path());
        const QStringList dumps =
            home.entryList({QStringLiteral("callgrind.out.*")}, QDir::Files, QDir::Time | QDir::Reversed);
        if (dumps.isEmpty())
            return fail("no profile was dumped");
        if (!o_.profiles.isEmpty()) {
            const QString kept = QDir(o_.profiles).filePath(
                QStringLiteral("callgrind.%1.%2.%3").arg(QFileInfo(program_).dir().dirName(), platform_, id));
            QFile::copy(home.filePath(dumps.constFirst()), kept);
            note(o_, QStringLiteral("profile kept as ") + kept);
        }
        QProcess annotate;
        annotate.start(QStringLiteral("callgrind_annotate"),
                       {QStringLiteral("--inclusive=yes"), QStringLiteral("--threshold=100"),
                        home.filePath(dumps.constFirst())});
        if (!annotate.waitForFinished(600000) || annotate.exitCode() != 0)
            return fail("callgrind_annotate failed");
        // Lines "  1,234,567 (..)  file:function [object]"; the totals' line
        // ends in "PROGRAM TOTALS".
        const auto count = [](const QString &line) {
            return line.trimmed().section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(',')).toDouble();
        };
        const QStringList lines = QString::fromLocal8Bit(annotate.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString &l : lines)
            if (l.contains(QLatin1String("PROGRAM TOTALS"))) {
                r.ir = count(l);
                break;
            }
        for (const Share &sh : Shares) {
            double ir = 0;
            for (const char *f : sh.functions) {
                const QString name = QLatin1Char(':') + QLatin1String(f);
                for (const QString &l : lines)
                    if (l.contains(name))
                        ir = std::max(ir, count(l));
                if (ir > 0)
                    break;
            }
            r.irShares.push_back(ir);
        }
        if (r.ir <= 0 || r.irReadings <= 0)
            return fail("the profile has no instructions or no readings");
        return r;
    }

    std::optional<RunFigures> fail(const char *why)
    {
        std::fprintf(stderr, "program_bench (%s): %s\n", qPrintable(platform_), why);
        QFile err(home_.filePath(QStringLiteral("program.err")));
        if (err.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s", err.readAll().right(2000).constData());
        return std::nullopt;
    }
    // One line of the simulators' command language to every device; each
    // answers "ok" once it has taken it.
    bool tellDevices(const QByteArray &line)
    {
        bool ok = true;
        for (auto &s : sims_) {
            s->write(line + '\n');
            s->waitForBytesWritten(1000);
            ok = waitLine(*s, [](const QString &l) { return l == QLatin1String("ok"); }, 5000) && ok;
        }
        return ok;
    }
    // Waits while the children's output keeps being drained.
    void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            prog_.waitForReadyRead(100);
            prog_.readAll();
            if (floor_.isOpen())
                floor_.readAll();
            for (auto *sims : {&sims_, &floorSims_})
                for (auto &s : *sims)
                    s->readAll();
        }
    }
    bool measure(qint64 pid, const char *state, RunFigures &r)
    {
        const std::optional<double> a = cpuSeconds(pid);
        QElapsedTimer t;
        t.start();
        settle(o_.seconds * 1000);
        const std::optional<double> b = cpuSeconds(pid);
        if (!a || !b)
            return false;
        // Divided by the window as planned: the wall clock only says when to stop.
        r.cpu[state] = (*b - *a) / o_.seconds;
        return true;
    }
    void stop()
    {
        stopProcess(prog_);
        stopProcess(floor_);
        for (auto *sims : {&sims_, &floorSims_}) {
            for (auto &s : *sims)
                stopProcess(*s);
            sims->clear();
        }
    }

    const Options &o_;
    QString platform_;
    QString program_;
    QTemporaryDir home_;
    Xvfb x_;
    std::vector<std::unique_ptr<QProcess>> sims_;
    QProcess prog_;
    // The floor: its own devices in its own home (their ports COM3 ..).
    QTemporaryDir floorHome_;
    std::vector<std::unique_ptr<QProcess>> floorSims_;
    QProcess floor_;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int usage()
{
    std::fprintf(stderr, "usage: program_bench [--type T [--rate R]] [--current A] [--seconds S] [--runs N] [--jobs J]\n"
                         "                     [--platform offscreen|xcb|both]\n"
                         "                     [--program PATH (another build of qx-tester-bench; again to compare)]\n"
                         "                     [--callgrind N [--keep-profiles DIR]] [-v]\n"
                         "  --type T   device type of the ten simulated devices (default: type 7 at 2\n"
                         "             readings a second, then type 17 at 1 per channel)\n"
                         "  --rate R   readings per channel per second (default: 20 a second in all)\n"
                         "  --current A  the tests' current in amperes (default 1.00)\n"
                         "  --callgrind N  instructions over N readings of the running state, under\n"
                         "             callgrind (offscreen only unless --platform says otherwise)\n"
                         "  --keep-profiles DIR  copies each run's profile there (callgrind_annotate)\n");
    return 2;
}


// Runs every platform with one kind of device and prints its rows; the
// number of runs that failed.
// The rows' label: the platform, and the program's number when several
// programs are compared.
QString rowLabel(const Options &o, const QString &platform, size_t program)
{
    return o.programs.size() > 1 ? QStringLiteral("%1 #%2").arg(platform).arg(program + 1) : platform;
}

// Runs every program on every platform (each run of each program in turn),
// the results by platform, then program, then run.
std::map<QString, std::vector<std::vector<std::optional<RunFigures>>>> runAll(const Options &o)
{
    std::map<QString, std::vector<std::vector<std::optional<RunFigures>>>> all;
    const size_t programs = o.programs.size();
    for (const QString &p : o.platforms) {
        auto &results = all[p];
        results.assign(programs, std::vector<std::optional<RunFigures>>(size_t(o.runs)));
        // Runs side by side (--jobs) each have their own home, devices and
        // program; only the machine's cores are shared.
        const int total = o.runs * int(programs);
        for (int first = 0; first < total; first += o.jobs) {
            std::vector<std::thread> batch;
            for (int k = first; k < std::min(total, first + o.jobs); ++k) {
                const size_t prog = size_t(k) % programs, run = size_t(k) / programs;
                batch.emplace_back([&o, &p, &results, prog, run] {
                    results[prog][run] = Run(o, p, o.programs[prog]).go();
                });
            }
            for (std::thread &t : batch)
                t.join();
        }
    }
    return all;
}

// --callgrind's table; the number of runs that failed.
int printInstructions(const Options &o)
{
    std::printf("%-14s %12s %10s %12s", "platform", "Ir/reading", "readings", "Ir window");
    for (const Share &sh : Shares)
        std::printf(" %12s", sh.title);
    std::printf("\n");
    int failed = 0;
    for (const auto &[p, programs] : runAll(o)) {
        for (size_t prog = 0; prog < programs.size(); ++prog) {
            std::vector<double> per, total, readings;
            std::vector<std::vector<double>> shares(std::size(Shares));
            for (const std::optional<RunFigures> &r : programs[prog]) {
                if (!r) {
                    ++failed;
                    continue;
                }
                per.push_back(r->ir / double(r->irReadings));
                total.push_back(r->ir);
                readings.push_back(double(r->irReadings));
                for (size_t i = 0; i < shares.size(); ++i)
                    shares[i].push_back(r->irShares[i] / r->ir * 100);
                note(o, QStringLiteral("%1: %2 Ir over %3 readings").arg(rowLabel(o, p, prog)).arg(r->ir, 0, 'f', 0)
                            .arg(r->irReadings));
            }
            if (per.empty())
                continue;
            std::printf("%-14s %12.0f %10.0f %12.4g", qPrintable(rowLabel(o, p, prog)), median(per),
                        median(readings), median(total));
            for (const std::vector<double> &v : shares)
                std::printf(" %11.2f%%", median(v));
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    return failed;
}

// Runs every platform with one kind of device and prints its rows; the
// number of runs that failed.
int measureKind(Options o, const Devices &kind)
{
    o.kind = kind;
    std::printf("\n%d devices of type %d (%d channel%s, %g reading%s per channel per second: %g a second), "
                "tests at %s A, ",
                o.devices, kind.type, kind.channels(), kind.channels() > 1 ? "s" : "", kind.rate,
                kind.rate == 1 ? "" : "s", o.devices * kind.channels() * kind.rate, qPrintable(o.current));
    if (o.callgrind)
        std::printf("%d readings counted, median of %d run(s)\n", o.callgrind, o.runs);
    else
        std::printf("%d s per state, median of %d run(s)\n", o.seconds, o.runs);
    if (o.callgrind)
        return printInstructions(o);
    std::printf("%-10s %8s %8s %9s %15s %10s %10s %8s %6s %10s %6s\n", "platform", "idle %", "silent %",
                "running %", "running min-max", "readings/s", "us/reading", "floor us", "ratio", "less silent",
                "ratio");
    int failed = 0;
    for (const auto &[p, programs] : runAll(o)) {
        for (size_t prog = 0; prog < programs.size(); ++prog) {
            std::map<std::string, std::vector<double>> cpu;
            std::vector<double> rate, per, extra, floor, ratio, extraRatio;
            for (size_t k = 0; k < programs[prog].size(); ++k) {
                const std::optional<RunFigures> &r = programs[prog][k];
                if (!r) {
                    ++failed;
                    continue;
                }
                for (const auto &[state, v] : r->cpu)
                    cpu[state].push_back(v);
                rate.push_back(r->readingsPerSecond);
                per.push_back(r->perReading);
                extra.push_back(r->extraPerReading);
                floor.push_back(r->floorPerReading);
                if (r->floorPerReading > 0) {
                    ratio.push_back(r->perReading / r->floorPerReading);
                    extraRatio.push_back(r->extraPerReading / r->floorPerReading);
                }
                note(o, QStringLiteral("%1 type %2 run %3: idle %4%, silent %5%, running %6%, %7 us/reading, floor %8 us")
                            .arg(rowLabel(o, p, prog))
                            .arg(kind.type)
                            .arg(k + 1)
                            .arg(r->cpu.at("idle") * 100, 0, 'f', 3)
                            .arg(r->cpu.at("silent") * 100, 0, 'f', 3)
                            .arg(r->cpu.at("running") * 100, 0, 'f', 3)
                            .arg(r->perReading * 1e6, 0, 'f', 1)
                            .arg(r->floorPerReading * 1e6, 0, 'f', 1));
            }
            if (rate.empty())
                continue;
            const auto [lo, hi] = std::minmax_element(cpu["running"].begin(), cpu["running"].end());
            const QString range = QStringLiteral("%1-%2").arg(*lo * 100, 0, 'f', 3).arg(*hi * 100, 0, 'f', 3);
            // Each ratio is the median of the runs' own ratios (a run's cost
            // over the floor of that same run).
            std::printf("%-10s %8.3f %8.3f %9.3f %15s %10.1f %10.1f %8.1f %6.1f %10.1f %6.1f\n",
                        qPrintable(rowLabel(o, p, prog)), median(cpu["idle"]) * 100, median(cpu["silent"]) * 100,
                        median(cpu["running"]) * 100, qPrintable(range), median(rate), median(per) * 1e6,
                        median(floor) * 1e6, median(ratio), median(extra) * 1e6, median(extraRatio));
            std::fflush(stdout);
        }
    }
    return failed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    std::optional<int> type;
    std::optional<double> rate;
    QString platform = QStringLiteral("both");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        bool ok = true;
        if (a == QLatin1String("--seconds"))
            o.seconds = value().toInt(&ok);
        else if (a == QLatin1String("--runs"))
            o.runs = value().toInt(&ok);
        else if (a == QLatin1String("--jobs"))
            o.jobs = value().toInt(&ok);
        else if (a == QLatin1String("--type"))
            type = value().toInt(&ok);
        else if (a == QLatin1String("--rate"))
            rate = value().toDouble(&ok);
        else if (a == QLatin1String("--current")) {
            o.current = value();
            const double amps = o.current.toDouble(&ok);
            ok = ok && amps > 0 && amps <= 100;
        }
        else if (a == QLatin1String("--platform"))
            platform = value();
        else if (a == QLatin1String("--program"))
            o.programs.push_back(value());
        else if (a == QLatin1String("--callgrind"))
            o.callgrind = value().toInt(&ok);
        else if (a == QLatin1String("--keep-profiles"))
            o.profiles = value();
        else if (a == QLatin1String("-v"))
            o.verbose = true;
        else if (a.startsWith(QLatin1String("--benchmark")))
            continue; // the other benches' options (scripts/bench passes them on)
        else
            return usage();
        if (!ok || o.seconds < 1 || o.callgrind < 0 || o.runs < 1 || o.jobs < 1 || (type && (*type < 1 || *type > 99)) ||
            (rate && (*rate < 0.1 || *rate > 1000)))
            return usage();
    }
    if (rate && !type)
        return usage();
    if (o.programs.empty())
        o.programs.push_back(QStringLiteral(QX_BENCH_PROGRAM));
    if (o.callgrind && platform == QLatin1String("both"))
        platform = QStringLiteral("offscreen"); // one profile is enough; --platform xcb asks for the other
    if (platform == QLatin1String("both")) {
        o.platforms.push_back(QStringLiteral("offscreen"));
        if (!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            o.platforms.push_back(QStringLiteral("xcb"));
    } else if (platform == QLatin1String("offscreen") || platform == QLatin1String("xcb")) {
        o.platforms.push_back(platform);
    } else {
        return usage();
    }

    // Without --type: 20 readings a second from single-channel devices, then
    // from two-channel ones (each tab then takes both channels together).
    std::vector<Devices> kinds;
    if (type) {
        Devices d{*type, 0};
        d.rate = rate ? *rate : 20.0 / (o.devices * d.channels());
        kinds.push_back(d);
    } else {
        kinds = {Devices{7, 2}, Devices{17, 1}};
    }
    if (o.callgrind)
        std::printf("program_bench: instructions of the program's process (callgrind), running state\n");
    else
        std::printf("program_bench: CPU time of the program's process (user + system), in %% of one core\n");
    if (o.programs.size() > 1)
        for (size_t i = 0; i < o.programs.size(); ++i)
            std::printf("#%zu %s\n", i + 1, qPrintable(o.programs[i]));
    int failed = 0;
    for (const Devices &d : kinds)
        failed += measureKind(o, d);
    return failed ? 1 : 0;
}
