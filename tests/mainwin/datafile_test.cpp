// The result data file, line by line: summary and step-list variants, the
// three separators, the column lines, the data lines of the run; the names
// of the automatic save and of the "Save Data" dialog; failed saves; a save
// whose channel's curves change while it is written.
#include "MainFixture.h"

#include "common/Files.h"
#include "common/FullDisk.h"
#include "common/Loopback.h"
#include "common/StderrPipe.h"

#include "curves/CurveGraph.h"
#include "services/ErrLog.h"
#include "services/Module4.h"
#include "mainwin/ResultFile.h"
#include "mainwin/ResultSaves.h"
#include "panel/DevCtrl.h"
#include "platform/Grid.h"
#include "platform/KeyedTabBar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <semaphore>

using namespace qx;
using test::readFile;

namespace {

// Ends every line, the last one included, with CRLF, so crlf({"a", "b"}) gives "a\r\nb\r\n" and an
// empty list gives an empty array; the expected files are built this way to match the program's
// line endings byte for byte.
QByteArray crlf(std::initializer_list<const char *> lines)
{
    QByteArray out;
    for (const char *l : lines)
        out += QByteArray(l) + "\r\n";
    return out;
}

class DataFile : public test::MainFixture {
protected:
    // The replacement tick source returns 100, 200, 300 and so on, so any two readings taken in a
    // row are exactly 100 apart; the source in place before is kept to be put back.
    DataFile()
    {
        // A file dialog that answers later than 20 ms is taken at its word.
        previousTicks = Module4::setTickSource([t = int64_t(0)]() mutable { return t += 100; });
    }
    // Puts the earlier tick source back, so tests that run after this fixture do not inherit the
    // counting one.
    ~DataFile() override { Module4::setTickSource(previousTicks); }

    // Members are initialised in declaration order: p is taken from w, so w must stay declared
    // above it.
    frmMain &w = load();
    DevCtrl &p = w.DevCtrl(0);
    Module4::TickSource previousTicks;

    // Fills the seven cells 0 to 6 of one result row with the model and fixed figures; the
    // expected files show them, in order, as the Device, Mode, Begin Volt, Cutoff Volt, Capacity,
    // Energy and Avg Volt lines.
    void summary(int row, const char *model)
    {
        const char *cells[] = {model, "D-CC", "4.150V", "3.000V", "1500mAh", "5.80Wh", "3.870V"};
        for (int c = 0; c < 7; ++c)
            w.gridRun(0).set_TextMatrix(row, c, cells[c]);
    }
    // Points (x, current, voltage, third value) on the channel's curves.
    void points(int chn, std::initializer_list<std::array<float, 4>> pts)
    {
        // Each channel owns five curves starting at chn * 5: voltage goes to the first, current to
        // the second and the third value to the third, so channel 1 writes curves 5, 6 and 7 and
        // curves 3 and 4 stay untouched.
        for (const auto &pt : pts) {
            w.CurveGraph(0).AddXY(chn * 5, pt[0], pt[2]);
            w.CurveGraph(0).AddXY(chn * 5 + 1, pt[0], pt[1]);
            w.CurveGraph(0).AddXY(chn * 5 + 2, pt[0], pt[3]);
        }
    }
    QString path(const char *name) const { return home.file(QLatin1String(name)); }
    // "Save Data"'s write of channel chn, and the automatic save: each
    // waited for, the event loop running, until the file is written or
    // the save has failed.
    bool writeData(int chn, const QString &file)
    {
        // The callback fills the optional; if the wait times out after 60000, value_or makes the
        // call count as a failed write.
        std::optional<bool> written;
        w.WriteDataFile(0, chn, file, [&](bool ok) { written = ok; });
        EXPECT_TRUE(test::waitUntil([&] { return written.has_value(); }, 60000));
        return written.value_or(false);
    }
    QString autoSave(const QDateTime &t = QDateTime::currentDateTime())
    {
        // A failed automatic save reports an empty name, so the "?" fallback keeps a timeout apart
        // from a failure.
        std::optional<QString> saved;
        w.AutoSaveData(0, 0, [&](const QString &s) { saved = s; }, t);
        EXPECT_TRUE(test::waitUntil([&] { return saved.has_value(); }, 60000));
        return saved.value_or(QStringLiteral("?"));
    }
    QByteArray errLog() const { return home.read(QStringLiteral("Log/") + errLogFileName(QDate::currentDate())); }
};

} // namespace

TEST_F(DataFile, SummaryCommaOneChannel)
{
    // OptCsv with OptCsvT 0 gives the comma separator; OptCsvT 1 gives the semicolon, and OptCsv
    // false gives tabs.
    OptCsv = true;
    OptCsvT = 0;
    // With a current scale of 100 the current is written with two decimals: 1.004 becomes "1.00".
    // A scale of 1000 gives three: 0.4994 becomes "0.499".
    CurScale[0] = 100;
    summary(1, "QM-01");
    w.CurveGraph(0).set_TitleText("Battery 7");
    // the run starts at the second point
    points(0, {{5, 2.5f, 4.5f, 0}, {6, 1.004f, 4.1234f, 0}, {8.7f, 0.996f, 3.9984f, 0}, {10, 1.2f, 3.5f, 0}});
    // Times are counted from point 1, at 6 s, so the point at 5 s is left out. 8.7 s becomes "2":
    // 8.7 - 6 = 2.7, with the fraction dropped. Voltages keep three decimals: 4.1234 becomes
    // "4.123".
    RunStartPt[0][0] = 1;
    ASSERT_TRUE(writeData(0, path("a.csv")));
    EXPECT_EQ(readFile(path("a.csv")), crlf({
                                           "-----------QX Tester Software-----------",
                                           "Device:QM-01",
                                           "Mode:D-CC",
                                           "Begin Volt:4.150V",
                                           "Cutoff Volt:3.000V",
                                           "Capacity:1500mAh",
                                           "Energy:5.80Wh",
                                           "Avg Volt:3.870V",
                                           "Title:Battery 7",
                                           "------------Curve Data--------------",
                                           "Time(S),Cur(A),Vol(V)",
                                           "0,1.00,4.123",
                                           "2,1.00,3.998",
                                           "4,1.20,3.500",
                                       }));
}

TEST_F(DataFile, SemicolonWithTemperatureOnChannelTwo)
{
    OptCsv = true;
    OptCsvT = 1;
    // Temperature is written with one decimal, so 27.46 becomes "27.5". Times start from the
    // channel's first point, so 100 s and 101 s become 0 and 1.
    CurScale[0] = 1000;
    dev(0).HasTemp = true;
    w.menuTemp->setChecked(true);
    w.InitDual(0);
    summary(1, "QM-13");
    summary(2, "QM-14");
    // Channel 0's point at 3 s must not show up in channel 1's file, whose summary comes from row
    // 2 ("QM-14").
    points(0, {{3, 9, 9, 9}});
    points(1, {{100, 0.5f, 3.7f, 27.46f}, {101, 0.4994f, 3.69f, 27.44f}});
    ASSERT_TRUE(writeData(1, path("b.csv")));
    // the summary of the channel's own row, its own points only
    const QByteArray b = readFile(path("b.csv"));
    EXPECT_TRUE(b.startsWith(crlf({"-----------QX Tester Software-----------", "Device:QM-14"})));
    EXPECT_TRUE(b.endsWith(crlf({"Title:QX Tester Software",
                                 "------------Curve Data--------------",
                                 "Time(S);Cur(A);Vol(V);Temp(C)",
                                 "0;0.500;3.700;27.5",
                                 "1;0.499;3.690;27.4"})));
    // The temperature column needs the menu entry checked as well.
    w.menuTemp->setChecked(false);
    ASSERT_TRUE(writeData(1, path("b.csv")));
    EXPECT_TRUE(readFile(path("b.csv")).endsWith(crlf({"Time(S);Cur(A);Vol(V)", "0;0.500;3.700", "1;0.499;3.690"})));
}

TEST_F(DataFile, TabSeparatedMilliampereHeaderAndEmptyRun)
{
    OptCsv = false;
    // For this device type the current header reads Cur(mA); with no points the file ends right
    // after the column line.
    DevType[0] = 40;
    CurScale[0] = 1000;
    summary(1, "QM-34");
    ASSERT_TRUE(writeData(0, path("c.dat")));
    EXPECT_TRUE(readFile(path("c.dat")).endsWith(crlf({"Title:QX Tester Software",
                                                       "------------Curve Data--------------",
                                                       "Time(S)\tCur(mA)\tVol(V)"})));
    points(0, {{0, 12.345f, 1.5f, 0}});
    ASSERT_TRUE(writeData(0, path("c.dat")));
    EXPECT_TRUE(readFile(path("c.dat")).endsWith(crlf({"Time(S)\tCur(mA)\tVol(V)", "0\t12.345\t1.500"})));
}

TEST_F(DataFile, StepListAfterAFinishedStepProgram)
{
    OptCsv = true;
    OptCsvT = 0;
    summary(1, "QM-01");
    p.StepListClr();
    // The row "1-2" with empty fields is left out of the written step list, and each step line is
    // written with a leading '*'.
    const char *rows[][4] = {{"1-1", "D-CC", "1.500", "5.800"}, {"1-2", "", "", ""}, {"1-3", "Wait", "0", "0"}};
    for (const auto &r : rows) {
        for (int c = 0; c < 4; ++c)
            p.set_tStepList(c, r[c]);
        p.StepListAdd();
    }
    p.TabClear();
    p.TabAdd(1, "key1");
    p.TabAdd(2, "key3");
    auto *tabs = p.findChild<KeyedTabBar *>(QStringLiteral("tabDev"));
    // Picking the tab keyed "key3" makes the panel's Test() 3, which is the case where the step
    // list replaces the summary.
    tabs->set_SelectedIndex(tabs->IndexOfKey("key3"));
    ASSERT_EQ(p.Test(), 3);

    ASSERT_TRUE(writeData(0, path("d.csv")));
    EXPECT_EQ(readFile(path("d.csv")), crlf({
                                           "-----------QX Tester Software-----------",
                                           "*Step,Mode,Capacity,Energy",
                                           "*1-1,D-CC,1.500,5.800",
                                           "*1-3,Wait,0,0",
                                           "Title:QX Tester Software",
                                           "------------Curve Data--------------",
                                           "Time(S),Cur(A),Vol(V)",
                                       }));
    // During the program, or on another page, the summary is written.
    dev(0).Chained = true;
    ASSERT_TRUE(writeData(0, path("d.csv")));
    EXPECT_TRUE(readFile(path("d.csv")).contains("\r\nDevice:QM-01\r\n"));
    dev(0).Chained = false;
    tabs->set_SelectedIndex(1);
    ASSERT_TRUE(writeData(0, path("d.csv")));
    EXPECT_TRUE(readFile(path("d.csv")).contains("\r\nDevice:QM-01\r\n"));
}

TEST_F(DataFile, FailedWriteKeepsTheEarlierFileAndIsLogged)
{
    summary(1, "QM-01");
    home.write("e.csv", "earlier\r\n");
    // a current curve that fell behind the voltage curve
    w.CurveGraph(0).AddXY(0, 1, 4);
    EXPECT_FALSE(writeData(0, path("e.csv")));
    EXPECT_EQ(readFile(path("e.csv")), "earlier\r\n");
    EXPECT_TRUE(errLog().contains("[ErrWriteData]")) << errLog().toStdString();

    // a target that cannot be a file
    QDir(home.path()).mkdir("taken.csv");
    // With a folder in the way, the write fails, and the entryList check shows no temporary file
    // is left beside the target.
    EXPECT_FALSE(writeData(0, path("taken.csv")));
    // nothing left behind beside it
    EXPECT_EQ(QDir(home.path()).entryList({"taken*"}, QDir::AllEntries | QDir::Hidden), QStringList{"taken.csv"});
}

TEST_F(DataFile, SaveDataOnAFullDiskKeepsTheEarlierFileAndSaysSo)
{
    OptCsv = true;
    OptCsvT = 0;
    summary(1, "QM-01");
    points(0, {{0, 1, 4, 0}, {1, 1, 3.9f, 0}});
    home.write("kept.csv", "earlier\r\n");
    ui.fileAnswers = {path("kept.csv")};
    {
        // The full-disk limit holds only inside this block, so finishSaves runs inside it, making
        // the save happen under the limit. The hidden ".*.csv*" pattern later checks that no
        // partly written temporary file remains.
        test::FullDisk full(200);
        w.menuSaveData->trigger();
    w.finishSaves();
    }
    EXPECT_EQ(readFile(path("kept.csv")), "earlier\r\n");
    EXPECT_EQ(ui.msgTexts(), QStringList{"Save failed!"});
    EXPECT_TRUE(errLog().contains("[ErrWriteData]" + path("kept.csv").toUtf8() + ": File too large"))
        << errLog().toStdString();
    EXPECT_EQ(QDir(home.path()).entryList({"*.csv", ".*.csv*"}, QDir::Files | QDir::Hidden), QStringList{"kept.csv"});
}

TEST_F(DataFile, AnAutomaticSaveNeverReplacesAFile)
{
    OptCsv = true;
    OptCsvT = 0;
    summary(1, "QM-01");
    points(0, {{0, 1, 4, 0}});
    // Another instance's result of the same second, model, tab and channel.
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 3));
    QDir(home.path()).mkpath("Data");
    home.write("Data/2024-3-5-9-7-3-QM-01-1-1.csv", "the other instance's\r\n");
    // Each new save of the same second takes the next free suffix, -2 and then -3, and the other
    // instance's file is never written to.
    EXPECT_EQ(autoSave(t), home.file("Data/2024-3-5-9-7-3-QM-01-1-1-2.csv"));
    EXPECT_EQ(autoSave(t), home.file("Data/2024-3-5-9-7-3-QM-01-1-1-3.csv"));
    EXPECT_EQ(home.read("Data/2024-3-5-9-7-3-QM-01-1-1.csv"), "the other instance's\r\n");
    EXPECT_TRUE(home.read("Data/2024-3-5-9-7-3-QM-01-1-1-3.csv").endsWith("0,1.00,4.000\r\n"));
}

TEST_F(DataFile, AnAutomaticSaveOnAFullDiskLeavesNoShortFileAndIsTold)
{
    OptCsv = true;
    OptCsvT = 0;
    summary(1, "QM-01");
    // Sixty points make the result file bigger than the room the 600 limit leaves, while an
    // error-log entry still fits.
    for (int s = 0; s < 60; ++s)
        points(0, {{float(s), 1, 4 - s * 0.01f, 0}});
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 3));
    QDir(home.path()).mkpath("Data");
    test::StderrPipe err;
    {
        // Room for an entry of the error log, not for the result file.
        test::FullDisk full(600);
        EXPECT_EQ(autoSave(t), "");
        // A second failure in the same run is not told again.
        EXPECT_EQ(autoSave(t), "");
    }
    EXPECT_EQ(QDir(home.file("Data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(w.lstInfoLine(0, 5), " Device1: Data not saved");
    const QString file = home.file("Data/2024-3-5-9-7-3-QM-01-1-1.csv");
    EXPECT_EQ(err.linesWith("not saved"),
              QStringList{"qx-tester: Device1: Data not saved: " + file + ": File too large"});
    const QString entry = "[ErrWriteData]" + file + ": File too large";
    // The failure is told once: a single stderr line and a single log entry, even though the save
    // was tried twice.
    EXPECT_EQ(errLog().count(entry.toUtf8()), 1) << errLog().toStdString();

    // The channel's next run starts with a clear line.
    w.WriteRunLogHeader(0, 0);
    EXPECT_EQ(w.lstInfoLine(0, 5), "");
}

TEST_F(DataFile, Names)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 3));
    // Device and channel indices are zero-based and written one-based, so (3, 1) gives "-4-2".
    // Month, day and seconds are not padded, giving "3", "5" and "3". The last argument picks
    // ".csv" or ".dat".
    EXPECT_EQ(resultfile::autoName(t, "QM-01", 0, 0, true), "2024-3-5-9-7-3-QM-01-1-1.csv");
    EXPECT_EQ(resultfile::autoName(t, "QM-13", 3, 1, false), "2024-3-5-9-7-3-QM-13-4-2.dat");
    // The dialog's name has no extension. With the last argument true it gains a further "-2", as
    // a two-channel device with channel 2 shown does in SaveDataDialog.
    EXPECT_EQ(resultfile::dialogName(t, "QM-01", 0, 0, false), "2024-3-5-9-7-3-QM-01-1-1");
    EXPECT_EQ(resultfile::dialogName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0)), "QM-13", 1, 1, true),
              "2024-12-31-23-59-0-QM-13-2-2-2");
}

TEST_F(DataFile, AutomaticSaveCreatesDataWhenMissing)
{
    OptCsv = false;
    summary(1, "QM-01");
    QDir(home.file("Data")).removeRecursively();
    ASSERT_FALSE(QDir(home.file("Data")).exists());
    points(0, {{7, 1, 4, 0}});

    const QString saved = autoSave();
    ASSERT_FALSE(saved.isEmpty());
    const QString name = QFileInfo(saved).fileName();
    EXPECT_EQ(QFileInfo(saved).absolutePath(), QDir(home.file("Data")).absolutePath());
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}(-\d{1,2}){5}-QM-01-1-1\.dat$)").match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(readFile(saved).endsWith(crlf({"Time(S)\tCur(A)\tVol(V)", "0\t1.00\t4.000"})));

    // A folder that cannot be made: logged, nothing saved.
    QDir(home.file("Data")).removeRecursively();
    // A plain file named Data stops the folder from being made, so the save returns an empty name
    // and logs [ErrSaveData].
    home.write("Data", "a file in the way");
    EXPECT_TRUE(autoSave().isEmpty());
    EXPECT_TRUE(errLog().contains("[ErrSaveData]"));
}

TEST_F(DataFile, SaveDataDialog)
{
    OptCsv = true;
    OptCsvT = 0;
    summary(1, "QM-01");
    struct Case {
        const char *chosen, *written;
    } cases[] = {{"test", "test.csv"}, {"test.CSV", "test.CSV"}, {"test.csv", "test.csv"}, {"t.Csv", "t.Csv"}};
    for (const Case &c : cases) {
        ui.fileAnswers = {path(c.chosen)};
        w.menuSaveData->trigger();
    w.finishSaves();
        EXPECT_TRUE(QFile::exists(path(c.written))) << c.chosen;
        QFile::remove(path(c.written));
    }
    ASSERT_EQ(ui.fileRequests.size(), 4u);
    const FileDialogRequest &r = ui.fileRequests.back();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Save Data--Device1");
    EXPECT_EQ(r.filter, "csv file(*.csv)|*.csv");
    EXPECT_TRUE(r.defaultName.endsWith("-QM-01-1-1")) << r.defaultName.toStdString();
    EXPECT_TRUE(ui.msgs.empty());

    // ".dat" when the option is off; a cancelled dialog writes nothing.
    OptCsv = false;
    // An empty answer stands for a cancelled dialog; the request is still recorded, so its filter
    // can be checked.
    ui.fileAnswers = {QString()};
    w.menuSaveData->trigger();
    w.finishSaves();
    EXPECT_EQ(ui.fileRequests.back().filter, "data file(*.dat)|*.dat");

    // Two channels, channel 2 shown: title and name carry the channel.
    w.InitDual(0);
    p.set_Dev2S(true);
    summary(2, "QM-13");
    p.findChild<QRadioButton *>("optChn1")->click();
    ASSERT_EQ(p.chn(), "1");
    ui.fileAnswers = {path("two")};
    w.menuSaveData->trigger();
    w.finishSaves();
    EXPECT_EQ(ui.fileRequests.back().title, "Save Data--Device1-Channel2");
    EXPECT_TRUE(ui.fileRequests.back().defaultName.endsWith("-QM-13-1-2-2"));
    EXPECT_TRUE(readFile(path("two.dat")).contains("\r\nDevice:QM-13\r\n"));

    // A running channel: nothing at all.
    const size_t asked = ui.fileRequests.size();
    // While the shown channel runs, Save Data asks nothing, so the count of file requests stays
    // the same.
    Running[0][1] = true;
    w.menuSaveData->trigger();
    w.finishSaves();
    EXPECT_EQ(ui.fileRequests.size(), asked);
    Running[0][1] = false;

    // A failed save is told to the user.
    QDir(home.path()).mkdir("busy.dat");
    ui.fileAnswers = {path("busy.dat")};
    w.menuSaveData->trigger();
    w.finishSaves();
    ASSERT_EQ(ui.msgTexts(), QStringList{"Save failed!"});
    EXPECT_EQ(ui.msgs.back().style, MbCritical);
}

TEST_F(DataFile, ASaveWritesThePointsItWasStartedWith)
{
    OptCsv = true;
    OptCsvT = 0;
    summary(1, "QM-01");
    // The save's thread waits until the chart has changed under it.
    std::binary_semaphore go(0);
    struct Gate {
        // The installed gate makes the save's thread block on the semaphore, so the chart can be
        // changed after the save has begun; the destructor removes the gate so later saves are not
        // held.
        explicit Gate(std::binary_semaphore &s) { detail::setResultSaveGate([&s] { s.acquire(); }); }
        ~Gate() { detail::setResultSaveGate({}); }
    } gate(go);
    ::CurveGraph &g = w.CurveGraph(0);
    const struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"a point changed", [&] { g.set_DpY(0, 1, 3.5f); g.set_DpY(1, 1, 2.0f); }},
        {"readings added (the store grows and may move)",
         [&] {
             for (int s = 3; s < 3000; ++s)
                 points(0, {{float(s), 1, 3.0f, 0}});
         }},
        {"the curves cleared and a new run begun",
         [&] {
             for (int k = 0; k < 5; ++k)
                 g.Clear(k);
             points(0, {{0, 2, 3.0f, 0}});
         }},
    };
    // Each case starts from three fresh points, starts the save, changes the chart, then releases
    // the thread; the file must still hold exactly the three points that were there when the save
    // began.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 5; ++k)
            g.Clear(k);
        points(0, {{0, 1, 4, 0}, {1, 1, 3.9f, 0}, {2, 1, 3.8f, 0}});
        std::optional<bool> written;
        w.WriteDataFile(0, 0, path("race.csv"), [&](bool ok) { written = ok; });
        c.change();
        go.release();
        ASSERT_TRUE(test::waitUntil([&] { return written.has_value(); }, 60000));
        EXPECT_TRUE(*written);
        EXPECT_TRUE(readFile(path("race.csv")).endsWith(crlf({"Time(S),Cur(A),Vol(V)", "0,1.00,4.000", "1,1.00,3.900",
                                                             "2,1.00,3.800"})))
            << readFile(path("race.csv")).toStdString();
    }
    // The chart has what it was given meanwhile.
    EXPECT_EQ(g.DpCnt(0), 1);
    EXPECT_EQ(g.DpY(0, 0), 3.0f);
}
