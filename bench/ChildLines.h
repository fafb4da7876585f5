#pragma once
// A child program's standard output read line by line (the driver of
// bench/program/qx-tester-bench.cpp answers each command with one).
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <functional>

namespace qx::bench {

// Reads lines of the child's standard output until one satisfies want
// (the last line read in *got); false at the deadline or when the child
// ended first.
inline bool waitLine(QProcess &p, const std::function<bool(const QString &)> &want, int ms, QString *got = nullptr)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        while (p.canReadLine()) {
            const QString line = QString::fromLocal8Bit(p.readLine()).trimmed();
            if (got)
                *got = line;
            if (want(line))
                return true;
        }
        if (p.state() == QProcess::NotRunning)
            return false;
        p.waitForReadyRead(200);
    }
    return false;
}

} // namespace qx::bench
