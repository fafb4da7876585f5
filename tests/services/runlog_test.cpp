// The run-log file: header, data lines and records as written, appending
// after a torn last line (also one left by someone else while the writer
// holds the file open), a new run's header under a writer that holds the
// old file, a log moved aside while held, and what a log's end says of its
// run. Reading a whole log back is the program's loadRunLog
// (tests/mainwin/runlogread_test.cpp).
#include "common/RunLogText.h"
#include "common/TempHome.h"
#include "services/RunLog.h"
#include "platform/QxError.h"

#include <QFile>
#include <optional>
#include <gtest/gtest.h>

using namespace qx;

namespace {

class RunLogFile : public ::testing::Test {
protected:
    QString path(const char *name = "qx-QM-01-COM3-1-1.bak") const { return home.file(QLatin1String(name)); }
    void write(const QByteArray &bytes) const { home.write(QStringLiteral("qx-QM-01-COM3-1-1.bak"), bytes); }
    QByteArray bytes() const { return home.read(QStringLiteral("qx-QM-01-COM3-1-1.bak")); }
    void append(const QString &line) { writer.append(path(), line); }

    test::TempHome home;
    runlog::LineWriter writer; // one channel's, kept from line to line
};

const QByteArray &Header = test::Qm01RunLogHeader;

runlog::Header header()
{
    runlog::Header h;
    h.deviceCaption = QStringLiteral("Device");
    h.model = QStringLiteral("QM-01");
    h.modeCaption = QStringLiteral("Mode");
    h.mode = QStringLiteral("D-CC  1.50A  3.00V");
    h.beginCaption = QStringLiteral("Begin Volt");
    h.beginVolt = QStringLiteral("12.60V");
    return h;
}

} // namespace

TEST_F(RunLogFile, HeaderAndLinesAsWritten)
{
    write("an old run\r\n1\t9.99\t9.999\r\n");
    runlog::writeHeader(path(), header());
    append(runlog::dataLine(1, 1.5f, QStringLiteral("00.00"), 12.34f, std::nullopt));
    append(runlog::dataLine(2, 0.056f, QStringLiteral("0.000"), 4.1f, 25.35f));
    EXPECT_EQ(bytes(), Header + "1\t01.50\t12.340\r\n"
                                "2\t0.056\t4.100\t25.4\r\n");

    EXPECT_EQ(runlog::columnLine(true, false).toStdString(), "Time(S)\tCur(A)\tVol(V)\tTemp(C)");
    EXPECT_EQ(runlog::columnLine(false, true).toStdString(), "Time(S)\tCur(mA)\tVol(V)");
    EXPECT_EQ(runlog::columnLine(true, true).toStdString(), "Time(S)\tCur(A)\tVol(V)\tTemp(C)");
}

TEST_F(RunLogFile, AppendingCutsATornLastLineOff)
{
    // A crash in the middle of a line: the fragment is cut, never glued to.
    write(Header + "1\t01.50\t12.340\r\n2\t01.5");
    append(QStringLiteral("3\t01.50\t12.300"));
    EXPECT_EQ(bytes(), Header + "1\t01.50\t12.340\r\n3\t01.50\t12.300\r\n");

    // A line that lost only its line end, or its LF after the CR.
    write(Header + "1\t01.50\t12.340\r");
    append(QStringLiteral("2\t01.50\t12.300"));
    EXPECT_EQ(bytes(), Header + "2\t01.50\t12.300\r\n");

    // A file that is one fragment; an empty file; a file ending in LF only.
    write("-----------QX Tes");
    append(QStringLiteral("1\t01.50\t12.340"));
    EXPECT_EQ(bytes(), "1\t01.50\t12.340\r\n");
    write("");
    append(QStringLiteral("1\t01.50\t12.340"));
    EXPECT_EQ(bytes(), "1\t01.50\t12.340\r\n");
    write("x\n");
    append(QStringLiteral("1\t01.50\t12.340"));
    EXPECT_EQ(bytes(), "x\n1\t01.50\t12.340\r\n");

    // A fragment longer than the block the cut reads backwards with.
    write(Header + "1\t01.50\t12.340\r\n" + QByteArray(10000, '7'));
    append(QStringLiteral("2\t01.50\t12.300"));
    EXPECT_EQ(bytes(), Header + "1\t01.50\t12.340\r\n2\t01.50\t12.300\r\n");
}

TEST_F(RunLogFile, AFileThatCannotBeWrittenFails)
{
    const QString missing = home.file(QStringLiteral("no-folder/qx.bak"));
    EXPECT_THROW(runlog::writeHeader(missing, header()), QxError);
    EXPECT_THROW(writer.append(missing, QStringLiteral("1\t01.50\t12.340")), QxError);
    // The writer then takes another file as if new.
    append(QStringLiteral("1\t01.50\t12.340"));
    EXPECT_EQ(bytes(), "1\t01.50\t12.340\r\n");
}

TEST_F(RunLogFile, ANewRunsHeaderReplacesTheFileTheWriterHolds)
{
    // A run's lines, then the next run of the channel on the same file:
    // its header starts the file again and its lines follow that header,
    // with or without the writer let go in between.
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo);
        runlog::writeHeader(path(), header());
        append(QStringLiteral("1\t01.50\t12.340"));
        append(QStringLiteral("2\t01.50\t12.300"));
        if (letGo)
            writer.close();
        runlog::writeHeader(path(), header());
        append(QStringLiteral("1\t00.50\t4.100"));
        EXPECT_EQ(bytes(), Header + "1\t00.50\t4.100\r\n");
    }
    // A log removed while held is made again.
    QFile::remove(path());
    append(QStringLiteral("7\t00.50\t4.000"));
    EXPECT_EQ(bytes(), "7\t00.50\t4.000\r\n");
    // A writer given another channel's file leaves the first one as it is.
    writer.append(path("qx-QM-01-COM3-1-2.bak"), QStringLiteral("8\t00.50\t3.900"));
    EXPECT_EQ(bytes(), "7\t00.50\t4.000\r\n");
    EXPECT_EQ(home.read(QStringLiteral("qx-QM-01-COM3-1-2.bak")), "8\t00.50\t3.900\r\n");
}

TEST_F(RunLogFile, ALogMovedAsideKeepsItsLinesAndTheRunGoesOnUnderItsName)
{
    // The user keeps a copy of the log by renaming it while the test runs:
    // the copy holds the lines so far, the next lines make the log anew
    // under the run's name (where Continue looks for it), after the run's
    // header and records.
    const auto lead = [] { return runlog::headerLines(header()) << QStringLiteral("Settings:0,150,300,0"); };
    runlog::writeHeader(path(), header());
    writer.append(path(), QStringLiteral("1\t01.50\t12.340"), lead);
    writer.append(path(), QStringLiteral("2\t01.50\t12.300"), lead);
    ASSERT_TRUE(QFile::rename(path(), path("kept.bak")));
    writer.append(path(), QStringLiteral("3\t01.50\t12.260"), lead);
    EXPECT_EQ(home.read(QStringLiteral("kept.bak")), Header + "1\t01.50\t12.340\r\n2\t01.50\t12.300\r\n");
    EXPECT_EQ(bytes(), Header + "Settings:0,150,300,0\r\n3\t01.50\t12.260\r\n");
}

TEST_F(RunLogFile, TheProgramsRecordsAsWritten)
{
    EXPECT_EQ(runlog::settingsRecord({2, 1000, 400, 5}).toStdString(), "Settings:2,1000,400,5");
    EXPECT_EQ(runlog::carriedRecord(0.0107).toStdString(), "Carried:0.0107000");
    EXPECT_EQ(runlog::endRecord(36, 0.01).toStdString(), "End:36,0.0100000");
    EXPECT_EQ(runlog::savedRecord(QStringLiteral("a\r\nb.csv")).toStdString(), "Saved:a__b.csv");
}

// What a log's end says of its last run, read from at most its last MiB:
// only a log without readings, or whose run ended (and was saved), may be
// written over; anything not understood or not decided is kept.
TEST_F(RunLogFile, TheEndOfALogTellsWhetherItsRunEndedAndWasSaved)
{
    using runlog::LastRun;
    const QByteArray line = "1\t01.00\t3.960\r\n";
    const QByteArray end = "End:36,0.0100000\r\n", saved = "Saved:2024-3-5-9-7-3-QM-01-1-1.csv\r\n";
    const QByteArray settings = "Settings:0,100,300,0\r\n";
    QByteArray many; // some 300 KiB of readings
    for (int i = 0; i < 20000; ++i)
        many += line;
    QByteArray records; // 350 KiB of records and nothing else
    for (int i = 0; i < 16000; ++i)
        records += settings;
    const QByteArray moreRecords = records + records + records + records; // beyond the MiB read
    const QByteArray zeros(2 * 1024 * 1024, '\0');                          // a crash left the tail unwritten
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919 + 13) % 251);
    QByteArray utf16;
    for (const char c : QByteArray("Time(S)\tCur(A)\tVol(V)\r\n1\t01.00\t3.960\r\n"))
        utf16 += QByteArray(1, c) + '\0';
    const struct {
        const char *what;
        QByteArray body;
        LastRun last;
    } cases[] = {
        {"the header alone", "", LastRun::None},
        {"records only", settings + "Carried:0.0010000\r\n", LastRun::None},
        {"records far back from the end, read whole", records, LastRun::None},
        {"readings", line + line, LastRun::Unended},
        {"readings, then their end", line + end, LastRun::Ended},
        {"readings, their end, its result file saved", line + end + saved, LastRun::Saved},
        {"saved, then a record of a run going on", line + end + saved + settings, LastRun::Unended},
        // A header holds no reading: the run it heads has nothing to lose.
        {"saved, then a new run's header", line + end + saved + Header, LastRun::Saved},
        {"an end, then a new run's header", line + end + Header, LastRun::Ended},
        {"saved, then a header and its first reading", line + end + saved + Header + line, LastRun::Unended},
        {"a saved record without an end record", line + saved, LastRun::Unended},
        {"an end, then a record of a run going on", line + end + settings, LastRun::Unended},
        {"an end, then a torn reading", line + end + "2\t01.0", LastRun::Unended},
        {"an end, then a malformed reading", line + end + "2\t01.00\r\n", LastRun::Unended},
        {"a torn end after the readings", line + "End:36,0.01", LastRun::Unended},
        {"a long run's readings", many, LastRun::Unended},
        {"a long run's readings, then their end", many + end + saved, LastRun::Saved},
        {"readings far back, records after them", line + records, LastRun::Unended},
        {"records beyond what is read, nothing else", moreRecords, LastRun::Unended},
        {"lines that end in CR alone", "1\t01.00\t3.960\r2\t01.00\t3.950\rEnd:2,0.0005000\r", LastRun::Unended},
        {"UTF-16 text", utf16, LastRun::Unended},
        {"random bytes", noise + "\r\n", LastRun::Unended},
        {"zero bytes after an ended run", line + end + saved + zeros, LastRun::Unended},
        {"a line not of a run log", line + end + "hello\r\n", LastRun::Unended},
        {"a saved record cut short by zero bytes", line + end + QByteArray("Saved:2024-3-5\0\0\0\0\r\n", 20),
         LastRun::Unended},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write(Header + c.body);
        EXPECT_EQ(runlog::lastRun(path()), c.last);
    }
    // A log that cannot be read is kept, never written over.
    EXPECT_EQ(runlog::lastRun(path("missing.bak")), LastRun::Unended);
}

// What a take-over decides on, from a log's last MiB alone: the last
// settings and end record when the tail holds them, and the charge of the
// tail's readings since its last carried record (the tail's first reading
// follows one it does not hold: it adds nothing).
TEST_F(RunLogFile, ATailSaysWhatItHoldsOfTheRun)
{
    // About 1.4 MiB of readings at 1.00 A, one a second from second 1: the
    // tail begins somewhere among them.
    QByteArray far;
    int32_t t = 0;
    while (far.size() < 1400 * 1024)
        far += QByteArray::number(++t) + "\t01.00\t3.960\r\n";
    const QByteArray settings = "Settings:0,100,300,0\r\n";
    // 36 s at 2.00 A after the far readings: 20 mAh.
    const QByteArray near = QByteArray::number(t + 36) + "\t02.00\t3.950\r\n";
    const QByteArray carried = "Carried:0.5000000\r\n";
    const QByteArray step = QByteArray::number(t + 72) + "\t01.00\t3.940\r\n"; // 36 s at 1.00 A: 10 mAh
    const struct Case {
        const char *what;
        QByteArray body;
        bool whole;
        std::optional<RunSettings> settings;
        bool ended;
        double sinceMilliAh; // < 0: the tail's 1.00 A readings and what follows, worked out below
    } cases[] = {
        {"a short log: the whole of it", settings + "1\t01.00\t3.960\r\n36\t01.00\t3.950\r\n", true,
         RunSettings{0, 100, 300, 0}, false, 10.0},
        {"a short log, 8 mAh of it carried", settings + "36\t01.00\t3.950\r\n" + "Carried:0.0080000\r\n", true,
         RunSettings{0, 100, 300, 0}, false, 2.0},
        {"settings before the tail", settings + far + near + carried + step, false, std::nullopt, false, 10.0},
        {"settings in the tail", far + settings + near + carried + step, false, RunSettings{0, 100, 300, 0}, false,
         10.0},
        {"ended in the tail", settings + far + near + "End:0,1.0000000\r\n", false, std::nullopt, true, -20.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write(Header + c.body);
        const std::optional<runlog::Tail> tail = runlog::readTail(path());
        ASSERT_TRUE(tail);
        EXPECT_EQ(tail->summary.whole, c.whole);
        EXPECT_EQ(tail->summary.settings, c.settings);
        EXPECT_EQ(tail->summary.ended, c.ended);
        EXPECT_GT(tail->summary.readings, 0u);
        if (c.sinceMilliAh >= 0) {
            EXPECT_NEAR(tail->summary.since * 1000, c.sinceMilliAh, 1e-9);
        } else {
            // Every reading of the tail but its first: one second at 1.00 A
            // each, then the 20 mAh.
            const qsizetype from = (Header + c.body).size() - runlog::TailBytes;
            const QByteArray tailBytes = (Header + c.body).mid(from);
            const int first = tailBytes.mid(tailBytes.indexOf('\n') + 1).split('\t').first().toInt();
            EXPECT_NEAR(tail->summary.since * 1000, (t - first) / 3.6 - c.sinceMilliAh, 1e-6);
        }
    }
    EXPECT_FALSE(runlog::readTail(path("missing.bak")));
}
