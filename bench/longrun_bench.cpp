// longrun_bench: what a days-long run costs the window, on the real program.
// qx-tester-bench (the program with its driver, see
// bench/program/qx-tester-bench.cpp) runs in a temporary home folder with
// automatic saving on, against a simulated device (qx-devsim, type 7, two
// readings a second) on a pseudo-terminal. The run log is one the program
// wrote for a test it started, made --readings long (6 000 000 by default:
// a reading every 0.5 s for 833 hours, some 120 MB) in its own format:
// the program's header and settings record, then the data lines.
//
//   take-over      the program is killed while the device runs the test;
//                  the log is made long; a new program connects and takes
//                  the test over (reading the whole log): from Connect until
//                  the channel runs with every point on its chart
//   save at Stop   then Stop: the device ends the test and the automatic
//                  save writes the result file of all those points: from
//                  Stop until the log's "Saved:" record
//   Continue       the device's test ended while the program was away (its
//                  battery empty), the log made long again without an end
//                  record; a new program connects and the user clicks
//                  Continue: the log is read, the device answers by ending
//                  and the result file is saved: until "Saved:"
//
// For each it prints the window's longest wait (the longest gap between two
// ticks of a 10 ms timer on the window's thread, watched from just before
// the step), the program's peak memory (VmHWM of its process; before the
// save at Stop the peak is set back to what the process then holds, through
// /proc/PID/clear_refs, so that row is the save's own) and how long the
// step took.
//
//   longrun_bench [--readings N] [--program PATH] [--verbose]
#include "ChildLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifndef QX_BENCH_PROGRAM
#define QX_BENCH_PROGRAM "qx-tester-bench"
#endif
#ifndef QX_DEVSIM
#define QX_DEVSIM "qx-devsim"
#endif

namespace {

bool verbose = false;

void note(const QString &text)
{
    if (verbose)
        std::fprintf(stderr, "longrun_bench: %s\n", qPrintable(text));
}

using qx::bench::waitLine;

// Sends a command and waits for the reply that starts with `reply`.
std::optional<QString> ask(QProcess &p, const QByteArray &cmd, const QString &reply, int ms)
{
    note(QStringLiteral("> ") + QString::fromLatin1(cmd));
    p.write(cmd + '\n');
    p.waitForBytesWritten(1000);
    QString got;
    if (!waitLine(p, [&](const QString &l) { return l.startsWith(reply) || l == QLatin1String("timeout"); }, ms, &got) ||
        got == QLatin1String("timeout"))
        return std::nullopt;
    return got;
}

// The process's peak resident memory in MB, from /proc.
double peakMb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// Sets the process's peak back to what it holds now.
bool resetPeak(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// "d.ddd" for a whole number of millivolts.
QByteArray volts(int mV)
{
    QByteArray frac = QByteArray::number(mV % 1000).rightJustified(3, '0');
    return QByteArray::number(mV / 1000) + '.' + frac;
}

// The long log: the program's own lead (header and settings record), then
// n readings half a second apart at the current the program wrote, the
// voltage falling from 4.100 V to 3.000 V; `carried`: a carried record
// before the last two readings (the charge the device's count does not hold
// at a take-over, so that the count it reports covers what follows).
bool writeLog(const QString &path, const QByteArray &lead, const QByteArray &current, qint64 n, bool carried)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out = lead;
    out.reserve(1 << 22);
    const double amps = current.toDouble();
    for (qint64 k = 0; k < n; ++k) {
        if (carried && k == n - 2) {
            // Charge of the readings so far: each over the seconds since the one before.
            out += "Carried:" + QByteArray::number(amps * double((k - 1) / 2) / 3600, 'f', 7) + "\r\n";
        }
        const int mV = 4100 - int(1100 * k / n);
        out += QByteArray::number(k / 2) + '\t' + current + '\t' + volts(mV) + "\r\n";
        if (out.size() >= (1 << 22)) {
            if (f.write(out) != out.size())
                return false;
            out.clear();
        }
    }
    if (f.write(out) != out.size())
        return false;
    f.close();
    // Last written now: the program was away for no time.
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

struct Row {
    const char *what;
    double waitMs = -1, peak = -1, seconds = -1;
};

class Bench {
public:
    explicit Bench(qint64 readings, QString program) : n_(readings), program_(std::move(program)) {}
    ~Bench()
    {
        for (QProcess *p : {&prog_, &sim_})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    bool go(std::vector<Row> &rows)
    {
        if (!home_.isValid())
            return fail("no temporary folder");
        // Automatic saving on: the result file at a run's end.
        QFile ini(home_.filePath(QStringLiteral("qx.ini")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[AUTO]\r\nSAVE=True\r\n") <= 0)
            return fail("qx.ini");
        ini.close();
        sim_.start(QStringLiteral(QX_DEVSIM), {QStringLiteral("--home"), home_.path(), QStringLiteral("--com"),
                                               QStringLiteral("3"), QStringLiteral("--type"), QStringLiteral("7"),
                                               QStringLiteral("--rate"), QStringLiteral("2")});
        if (!waitLine(sim_, [](const QString &l) { return l.startsWith(QLatin1Char('/')); }, 10000))
            return fail("qx-devsim does not start");

        // A test the program starts: its run log's lead and current.
        if (!startProgram() || !ask(prog_, "tabs 1", QStringLiteral("tabs 1"), 20000) ||
            !ask(prog_, "connect", QStringLiteral("connected"), 70000) ||
            !ask(prog_, "run 1.00", QStringLiteral("running"), 70000))
            return fail("the first program does not start the test");
        QByteArray lead, current;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && !readLead(lead, current))
            QThread::msleep(200);
        if (current.isEmpty())
            return fail("the run log has no reading");
        // The program goes away; the device runs on.
        kill();

        // Take-over.
        note(QStringLiteral("writing %1 readings").arg(n_));
        if (!writeLog(log_, lead, current, n_, true))
            return fail("the long log cannot be written");
        Row take{"take-over"};
        if (!startProgram() || !ask(prog_, "tabs 1", QStringLiteral("tabs 1"), 20000) ||
            !ask(prog_, "watch", QStringLiteral("watching"), 10000))
            return fail("the program does not start");
        t.start();
        if (!ask(prog_, "connect", QStringLiteral("connected"), 70000) ||
            !ask(prog_, "taken " + QByteArray::number(n_), QStringLiteral("taken"), 700000))
            return fail("the test was not taken over");
        take.seconds = double(t.elapsed()) / 1000;
        if (!measure(take))
            return false;
        rows.push_back(take);

        // Save at Stop.
        Row save{"save at Stop"};
        if (!resetPeak(prog_.processId()))
            note(QStringLiteral("the peak could not be set back"));
        if (!ask(prog_, "watch", QStringLiteral("watching"), 10000))
            return fail("the program does not answer");
        t.start();
        if (!ask(prog_, "stop", QStringLiteral("stopping"), 700000) ||
            !ask(prog_, "saved " + log_.toLocal8Bit(), QStringLiteral("saved"), 700000))
            return fail("the result file was not saved");
        save.seconds = double(t.elapsed()) / 1000;
        if (!measure(save))
            return false;
        const qint64 csv = resultBytes();
        note(QStringLiteral("result file: %1 bytes").arg(csv));
        kill();

        // Continue over a test that ended while the program was away.
        if (!ask(sim_, "soc 0", QStringLiteral("ok"), 10000))
            return fail("the device's battery cannot be emptied");
        clearData();
        if (!writeLog(log_, lead, current, n_, false))
            return fail("the long log cannot be written");
        Row cont{"Continue"};
        if (!startProgram() || !ask(prog_, "tabs 1", QStringLiteral("tabs 1"), 20000) ||
            !ask(prog_, "connect", QStringLiteral("connected"), 70000) ||
            !ask(prog_, "watch", QStringLiteral("watching"), 10000))
            return fail("the program does not connect");
        t.start();
        if (!ask(prog_, "cont", QStringLiteral("continuing"), 700000) ||
            !ask(prog_, "saved " + log_.toLocal8Bit(), QStringLiteral("saved"), 700000))
            return fail("the continued run's result file was not saved");
        cont.seconds = double(t.elapsed()) / 1000;
        if (!measure(cont))
            return false;
        rows.push_back(cont);
        rows.push_back(save);
        kill();
        return true;
    }

private:
    bool fail(const char *why)
    {
        std::fprintf(stderr, "longrun_bench: %s\n", why);
        QFile err(home_.filePath(QStringLiteral("program.err")));
        if (err.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s", err.readAll().right(2000).constData());
        return false;
    }
    bool startProgram()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        prog_.setProcessEnvironment(env);
        prog_.setProcessChannelMode(QProcess::SeparateChannels);
        prog_.setStandardErrorFile(home_.filePath(QStringLiteral("program.err")), QIODevice::Append);
        prog_.start(program_, {QStringLiteral("--home"), home_.path()});
        return waitLine(prog_, [](const QString &l) { return l == QLatin1String("ready"); }, 20000);
    }
    // Ends the program as a crash would: the device runs on.
    void kill()
    {
        prog_.kill();
        prog_.waitForFinished(10000);
    }
    bool measure(Row &r)
    {
        const std::optional<QString> gap = ask(prog_, "gap", QStringLiteral("gap "), 10000);
        if (!gap)
            return fail("the program does not answer");
        r.waitMs = gap->mid(4).toDouble();
        r.peak = peakMb(prog_.processId());
        return true;
    }
    // The run log's lines before its first reading, and that reading's current.
    bool readLead(QByteArray &lead, QByteArray &current)
    {
        QDirIterator it(home_.path(), {QStringLiteral("*.bak")}, QDir::Files);
        if (!it.hasNext())
            return false;
        log_ = it.next();
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        lead.clear();
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.isEmpty() && line[0] >= '0' && line[0] <= '9') {
                const QList<QByteArray> fields = line.trimmed().split('\t');
                if (fields.size() < 3)
                    return false;
                current = fields[1];
                return true;
            }
            if (!line.isEmpty())
                lead += line + '\n';
        }
        return false;
    }
    qint64 resultBytes() const
    {
        qint64 n = 0;
        for (QDirIterator it(home_.filePath(QStringLiteral("Data")), QDir::Files); it.hasNext();)
            n += QFileInfo(it.next()).size();
        return n;
    }
    void clearData() const { QDir(home_.filePath(QStringLiteral("Data"))).removeRecursively(); }

    qint64 n_;
    QString program_;
    QTemporaryDir home_;
    QProcess sim_, prog_;
    QString log_;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qint64 readings = 6000000;
    QString program = QStringLiteral(QX_BENCH_PROGRAM);
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--readings") && i + 1 < args.size())
            readings = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--program") && i + 1 < args.size())
            program = args[++i];
        else if (args[i] == QLatin1String("--verbose"))
            verbose = true;
        else {
            std::fprintf(stderr, "usage: longrun_bench [--readings N] [--program PATH] [--verbose]\n");
            return 2;
        }
    }
    if (readings < 10) {
        std::fprintf(stderr, "longrun_bench: --readings must be 10 or more\n");
        return 2;
    }
    std::vector<Row> rows;
    Bench b(readings, program);
    const bool ok = b.go(rows);
    std::printf("%lld readings (one every 0.5 s)\n", static_cast<long long>(readings));
    std::printf("%-14s %18s %18s %10s\n", "", "longest wait (ms)", "peak memory (MB)", "took (s)");
    for (const Row &r : rows)
        std::printf("%-14s %18.1f %18.0f %10.1f\n", r.what, r.waitMs, r.peak, r.seconds);
    return ok ? 0 : 1;
}
