// A run log read back as Continue and a take-over read it (loadRunLog, on
// runlog::LineParser): every well-formed reading and the header values,
// the lines passed over by their numbers, the program's records, the run's
// charge and what a take-over decides on.
#include "common/RunLogText.h"
#include "common/TempHome.h"
#include "curves/CurveSlots.h"
#include "mainwin/device/RunLogLoad.h"

#include <QFile>
#include <atomic>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace qx;
using curves::Curve;

namespace {

class RunLogRead : public ::testing::Test {
protected:
    QString path() const { return home.file(QStringLiteral("qx-QM-01-COM3-1-1.bak")); }
    void write(const QByteArray &bytes) const { home.write(QStringLiteral("qx-QM-01-COM3-1-1.bak"), bytes); }
    // The log as the program reads it (currents to two decimals).
    std::optional<LoadedRun> load(const QString &file) const
    {
        const std::atomic<bool> stop{false};
        return loadRunLog(file, 2, stop);
    }
    std::optional<LoadedRun> load() const { return load(path()); }
    // The seconds and values of one of the loaded curves.
    static std::vector<std::pair<float, float>> points(const LoadedRun &r, Curve k)
    {
        std::vector<std::pair<float, float>> out;
        const curves::PointStore &s = r.curves[size_t(k)];
        for (size_t i = 0; i < s.size(); ++i)
            out.emplace_back(s[i].x, s[i].y);
        return out;
    }

    test::TempHome home;
};

const QByteArray &Header = test::Qm01RunLogHeader;

} // namespace

TEST_F(RunLogRead, EveryWellFormedLineIsTakenAndTheOthersAreNamed)
{
    write(Header + "1\t01.50\t12.340\r\n"
                   "\r\n"
                   "2\t01.50\t12.300\n"       // LF alone
                   "3\t01.5\r\n"              // a field missing
                   "4\t01.50\t12.2x0\r\n"     // not a number
                   "5\t01.49\t12.250\t3\r\n"  // a fourth field, without a temperature column
                   "6\t01.49\t12.240\r\n"
                   "7\t01.4");                // torn
    const std::optional<LoadedRun> r = load();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->facts.model.value().toStdString(), "QM-01");
    EXPECT_EQ(r->facts.mode.value().toStdString(), "D-CC  1.50A  3.00V");
    EXPECT_EQ(r->facts.beginVolt.value().toStdString(), "12.60V");
    EXPECT_EQ(r->readings, 3u);
    EXPECT_EQ(points(*r, Curve::Voltage),
              (std::vector<std::pair<float, float>>{{1, 12.34f}, {2, 12.30f}, {6, 12.24f}}));
    EXPECT_EQ(r->last.t, 6);
    EXPECT_DOUBLE_EQ(r->last.cur, 1.49);
    EXPECT_EQ(r->facts.skipped, (std::vector<int>{10, 11, 12, 14}));
}

TEST_F(RunLogRead, TemperatureColumnAndHeaderValues)
{
    // With a temperature column every data line has four fields.
    write("Device:Q\r\n"               // 8 characters: no model
          "Mode:D\r\n"                 // 6 characters: no mode
          "Begin Volt:1\r\n"           // 12 characters: no begin voltage
          "Time(S)\tCur(A)\tVol(V)\tTemp(C)\r\n"
          "10\t00.50\t3.700\t25.0\r\n"
          "11\t00.50\t3.690\r\n"       // three fields: glued or cut
          "12\t00.50\t3.680\t25.1\r\n");
    std::optional<LoadedRun> r = load();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->facts.model);
    EXPECT_FALSE(r->facts.mode);
    EXPECT_FALSE(r->facts.beginVolt);
    EXPECT_EQ(points(*r, Curve::Voltage), (std::vector<std::pair<float, float>>{{10, 3.7f}, {12, 3.68f}}));
    EXPECT_EQ(r->facts.skipped, std::vector<int>{6});

    write("Device:QM\r\nMode:D-\r\nBegin Volt:1V\r\n");
    r = load();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->facts.model.value().toStdString(), "QM");
    EXPECT_EQ(r->facts.mode.value().toStdString(), "D-");
    EXPECT_EQ(r->facts.beginVolt.value().toStdString(), "1V");
    EXPECT_EQ(r->readings, 0u);
    EXPECT_TRUE(r->facts.skipped.empty());

    EXPECT_FALSE(load(home.file(QStringLiteral("none.bak"))));
}

TEST_F(RunLogRead, TheProgramsRecordsGiveTheRunsChargeAndWhatATakeOverDecidesOn)
{
    const QByteArray records = Header + "Settings:0,150,300,0\r\n"
                                        "1\t01.50\t12.340\r\n"
                                        "Carried:0.0107000\r\n"
                                        "2\t01.50\t12.300\r\n"
                                        "Settings:0,100,300,0\r\n"
                                        "Settings:0,1x0,300\r\n" // malformed: passed over
                                        "End:2,0.0009000\r\n"
                                        "Saved:2024-3-5-9-7-3-QM-01-1-1.csv\r\n";
    write(records);
    std::optional<LoadedRun> r = load();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->readings, 2u);
    EXPECT_TRUE(r->facts.skipped.empty());
    ASSERT_TRUE(r->facts.settings);
    EXPECT_EQ(*r->facts.settings, (RunSettings{0, 100, 300, 0}));
    EXPECT_DOUBLE_EQ(r->facts.carried, 0.0107);
    EXPECT_TRUE(r->facts.ended);
    // The device's count at the end, not the lines' 1.5 A for two seconds.
    EXPECT_DOUBLE_EQ(r->charge, 0.0009);
    // What the device counted since it began again: 0.9 mAh less the
    // 10.7 carried, held at 0.
    EXPECT_EQ(r->summary.readings, 2u);
    EXPECT_TRUE(r->summary.ended);
    EXPECT_EQ(r->summary.settings, (RunSettings{0, 100, 300, 0}));
    EXPECT_DOUBLE_EQ(r->summary.since, 0.0);

    // A line after the end record: the run went on (a Continue), its charge
    // from the end's count on: 1.5 A for the one second since.
    write(records + "3\t01.50\t12.280\r\n");
    r = load();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->facts.ended);
    EXPECT_FALSE(r->summary.ended);
    EXPECT_NEAR(r->charge, 0.0009 + 1.5 / 3600, 1e-12);

    // Without an end record: the lines' charge from second 0, 1.5 A for two
    // seconds; nothing carried, so all of it counted since.
    write(Header + "1\t01.50\t12.340\r\n2\t01.50\t12.300\r\n");
    r = load();
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->charge, 3.0 / 3600, 1e-12);
    EXPECT_NEAR(r->summary.since, 3.0 / 3600, 1e-12);
    EXPECT_FALSE(r->summary.settings);
    // With 0.5 mAh carried after the first reading: 0.33 mAh since.
    write(Header + "1\t01.50\t12.340\r\nCarried:0.0005000\r\n2\t01.50\t12.300\r\n");
    r = load();
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->summary.since, 3.0 / 3600 - 0.0005, 1e-12);
}
