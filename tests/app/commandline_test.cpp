// The program's command line as a user meets it: the exit code and what is
// printed, from the real executable.
#include "common/ProcessWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

using namespace qx;
using test::Outcome;

QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/qx-tester"); }

// Runs the program as over ssh or from a script: no display, no Wayland
// session, the platform chosen by Qt (or `platform` when given), all the
// runs of a batch at once. A run that would open the window never ends:
// it shows as code -1 once the guard has passed.
struct Invocation {
    QStringList args;
    QString platform;
};

std::vector<Outcome> runAll(const std::vector<Invocation> &runs)
{
    std::vector<QStringList> args;
    for (const Invocation &run : runs)
        args.push_back(run.args);
    return test::runAll(program(), args, [&runs](QProcess &p, size_t i) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!runs[i].platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), runs[i].platform);
        p.setProcessEnvironment(env);
    });
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithoutADisplay)
{
    const QStringList help[] = {{"--help"}, {"-h"}, {"-reverse", "--help"}, {"--bogus", "--help"}};
    const QStringList version[] = {{"--version"}, {"-v"}};
    std::vector<Invocation> runs;
    for (const QStringList &args : help)
        runs.push_back({args, {}});
    for (const QStringList &args : version)
        runs.push_back({args, {}});
    const std::vector<Outcome> outcomes = runAll(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Outcome &r = outcomes[i];
        SCOPED_TRACE(runs[i].args.join(' ').toStdString());
        EXPECT_EQ(r.code, 0);
        if (i < std::size(help)) {
            EXPECT_TRUE(r.out.startsWith("Usage: qx-tester [options]")) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains("--home <folder>"));
            EXPECT_TRUE(r.out.contains("--version"));
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        } else {
            EXPECT_EQ(r.out, "QX Tester Software 1.8.9\n");
        }
    }
}

TEST(CommandLine, WhatNeitherTheProgramNorQtTakesIsRefusedWithTheUsageWithoutADisplay)
{
    struct Case {
        QStringList args;
        const char *why;
    };
    const Case cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"stray"}, "Unknown argument 'stray'."},
        {{"--home", "/tmp", "stray"}, "Unknown argument 'stray'."},
        {{"--home"}, "--home needs a folder."},
        {{"--home", "--nosuch"}, "--home needs a folder."},
        {{"--home="}, "--home needs a folder."},
        // Qt's own options and their values are passed over, with one dash
        // or two (the X11 plugin's with one only): the refusal names what
        // comes after them.
        {{"-platform", "offscreen", "--bogus"}, "Unknown option 'bogus'."},
        {{"--platform", "xcb", "-reverse", "-style", "fusion", "-geometry", "640x480+0+0", "--bogus"},
         "Unknown option 'bogus'."},
        {{"-style=fusion", "-stylesheet", "a.qss", "-qwindowtitle", "T", "-session", "s1", "-display", ":0", "x.csv"},
         "Unknown argument 'x.csv'."},
        {{"-name", "n", "-visual", "33", "-nograb", "-dograb", "-widgetcount", "-qwindowgeometry", "1x1", "-v2"},
         "Unknown option 'v2'."},
        {{"--display", ":0"}, "Unknown option 'display'."},
        // A Qt option that needs a value and has none.
        {{"-platform"}, "Missing value after '-platform'."},
        {{"--home", "/tmp", "-style"}, "Missing value after '-style'."},
    };
    // Qt's choice of platform with nothing to connect to, and X11 named.
    std::vector<Invocation> runs;
    for (const QString platform : {"", "xcb"})
        for (const Case &c : cases)
            runs.push_back({c.args, platform});
    const std::vector<Outcome> outcomes = runAll(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case &c = cases[i % std::size(cases)];
        SCOPED_TRACE((runs[i].platform + ": " + c.args.join(' ')).toStdString());
        const Outcome &r = outcomes[i];
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("qx-tester: ") + c.why + "\n\nUsage: qx-tester [options]"))
            << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("could not connect")) << "nothing reached Qt";
    }
    // Nothing was made for the option taken as a folder.
    EXPECT_FALSE(QDir(QStringLiteral("--nosuch")).exists());
}

TEST(CommandLine, QtsOwnOptionsAndTheHomeFolderStartTheProgram)
{
    QTemporaryDir home;
    const QString dir = home.path() + QStringLiteral("/bench home");
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QX_HOME"));
    p.setProcessEnvironment(env);
    // -display belongs to the X11 plugin: another platform leaves it unused.
    p.start(program(), {"-platform", "offscreen", "-reverse", "-style", "fusion", "-display", ":99", "--home", dir});
    // The running program makes its settings file in the folder given.
    EXPECT_TRUE(test::madeFile(p, dir + "/qx.ini"));
    EXPECT_EQ(p.state(), QProcess::Running);
    p.terminate();
    if (!p.waitForFinished(10000))
        p.kill();
    p.waitForFinished();
}

} // namespace
