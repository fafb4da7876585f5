#pragma once
// Runs the application's event loop as the program does, until the program
// ends it (its exit code) or, failing that, a watchdog ends it with 1: a
// guard against a program that never ends, as long as the waits on other
// programs (ProcessWait.h), so a loaded machine never reaches it.
#include "common/ProcessWait.h"

#include <QCoreApplication>
#include <QTimer>

namespace qx::test {

inline int execWithWatchdog(int watchdogMs = ProgramGuardMs)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(watchdogMs);
    return QCoreApplication::exec();
}

} // namespace qx::test
