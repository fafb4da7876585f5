#pragma once
// Waits on another program that a test started (a QProcess): for the next
// line it prints, for a file it makes, for its end, and for a batch of
// runs at once. Each wait ends on what the program does: what was waited
// for, or the program's end before it (at once, with its exit and its
// error output in the failure). A start is not waited for apart: every
// wait waits for it first.
//
// The one deadline, ProgramGuardMs, is a guard against a program that
// hangs, never what decides a pass: a sanitizer build starting beside
// parallel builds takes seconds, the guard a minute and a half. It stays
// under a test's own time limit (120 s, cmake/QxLibrary.cmake) so that a
// failure says what did not happen.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {

inline constexpr int ProgramGuardMs = 90000;

// A failure saying that the program did not do `what`, and what it did
// instead: not start, end (how, and its error output unless that is
// forwarded), or go on past the guard.
inline ::testing::AssertionResult programDidNot(QProcess &p, const std::string &what, int guardMs)
{
    auto failure = ::testing::AssertionFailure();
    failure << QFileInfo(p.program()).fileName().toStdString() << ' ' << p.arguments().join(' ').toStdString()
            << ": " << what << ": ";
    if (p.error() == QProcess::FailedToStart)
        return failure << "it did not start (" << p.errorString().toStdString() << ')';
    if (p.state() != QProcess::NotRunning)
        return failure << "still running after " << guardMs / 1000 << " s";
    if (p.exitStatus() == QProcess::CrashExit)
        failure << "it crashed";
    else
        failure << "it ended with exit code " << p.exitCode();
    if (p.processChannelMode() != QProcess::ForwardedChannels &&
        p.processChannelMode() != QProcess::ForwardedErrorChannel) {
        const QByteArray err = p.readAllStandardError();
        if (!err.isEmpty())
            failure << ", saying:\n" << err.toStdString();
    }
    return failure;
}

// The next line the program prints on its standard output, its line end
// and spaces trimmed; a failure when it ends or falls silent first.
inline ::testing::AssertionResult nextLine(QProcess &p, QString &line, int guardMs = ProgramGuardMs)
{
    const QDeadlineTimer guard(guardMs);
    while (!p.canReadLine()) {
        if (p.state() == QProcess::NotRunning || guard.hasExpired())
            return programDidNot(p, "no line printed", guardMs);
        p.waitForReadyRead(int(std::max<qint64>(guard.remainingTime(), 1)));
    }
    line = QString::fromLocal8Bit(p.readLine()).trimmed();
    return ::testing::AssertionSuccess();
}

// The program has ended (how is the caller's to check); a failure when it
// did not start or still runs at the guard.
inline ::testing::AssertionResult ended(QProcess &p, int guardMs = ProgramGuardMs)
{
    if (p.state() != QProcess::NotRunning)
        p.waitForFinished(guardMs);
    if (p.state() != QProcess::NotRunning || p.error() == QProcess::FailedToStart)
        return programDidNot(p, "no end", guardMs);
    return ::testing::AssertionSuccess();
}

// The program has made the file at `path`; a failure when it ends first.
inline ::testing::AssertionResult madeFile(QProcess &p, const QString &path, int guardMs = ProgramGuardMs)
{
    const QDeadlineTimer guard(guardMs);
    while (!QFile::exists(path)) {
        if (p.state() == QProcess::NotRunning || guard.hasExpired())
            return programDidNot(p, "no file " + path.toStdString(), guardMs);
        p.waitForFinished(20); // a look every 20 ms, at once at its end
    }
    return ::testing::AssertionSuccess();
}

// What a run of a program did: its exit code (-1: no start, or still
// running at the guard and then killed; -2: crashed) and what it printed.
struct Outcome {
    int code = -1;
    QString out, err;
};

// Runs the program once for each argument list, all at once, so that a
// loaded machine gives the runs its time together rather than one after
// the other, and waits for every run to end. setUp(process, i) readies run
// i before its start (its environment, say).
inline std::vector<Outcome> runAll(const QString &program, const std::vector<QStringList> &args,
                                   const std::function<void(QProcess &, size_t)> &setUp = {})
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (size_t i = 0; i < args.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        if (setUp)
            setUp(*p, i);
        p->start(program, args[i]);
        procs.push_back(std::move(p));
    }
    const QDeadlineTimer guard(ProgramGuardMs);
    std::vector<Outcome> out;
    for (auto &p : procs) {
        Outcome r;
        if (!ended(*p, int(std::max<qint64>(guard.remainingTime(), 1)))) {
            p->kill();
            p->waitForFinished();
        } else {
            r.code = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2;
            r.out = QString::fromLocal8Bit(p->readAllStandardOutput());
            r.err = QString::fromLocal8Bit(p->readAllStandardError());
        }
        out.push_back(r);
    }
    return out;
}

} // namespace qx::test
