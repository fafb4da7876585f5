// What the information list says of a channel's run log found at Connect
// or Start (a test that ended while the program was away, a log kept
// aside) is whole on the list at its default width: the time the line
// exists for is never cut off, at the scale the test runs at (ctest runs it
// at 100%, 125% and 200% too: QT_SCALE_FACTOR); the tip has the rest.
#include "RanOnFixture.h"

#include "mainwin/InfoList.h"

#include <QDateTime>
#include <QFileInfo>

using namespace qx;

namespace {

class RunLogLines : public test::RanOnFixture {
protected:
    // Line 5 of tab 0's list, as it is and as channel 2 of a two-channel
    // device would have it, at the widest time ("20:27" is narrower than
    // "00:00" in no font, but both are tried): none is cut.
    void expectWhole()
    {
        auto *list = dynamic_cast<InfoList *>(&w->lstInfo(0));
        ASSERT_NE(list, nullptr);
        // The window as it opens: its default size, laid out.
        w->show();
        ASSERT_TRUE(waitFor([&] { return list->isVisible() && list->viewport()->width() > 100; }));
        QListWidgetItem *line = list->item(5);
        const QString shown = line->text();
        for (const QString &form : {shown, QString(shown).replace(QStringLiteral("Device1"), QStringLiteral("Channel2"))}) {
            SCOPED_TRACE(form.toStdString());
            line->setText(form);
            EXPECT_FALSE(list->isCut(list->indexFromItem(line)))
                << "list " << list->viewport()->width() << " px wide at a device pixel ratio of "
                << list->devicePixelRatioF();
        }
        line->setText(shown);
    }
    QString name() const { return home.file(QLatin1String(LogName)); }
};

const QByteArray Unended = "-----------QX Tester Software------------\r\n"
                           "Device:QM-16\r\n"
                           "Mode:D-CC  1.00A  3.00V\r\n"
                           "Begin Volt:04.00V\r\n"
                           "------------Run Log--------------\r\n"
                           "Time(S)\tCur(A)\tVol(V)\r\n"
                           "Settings:0,100,300,0\r\n"
                           "1\t01.00\t3.960\r\n"
                           "36\t01.00\t3.950\r\n";

} // namespace

TEST_F(RunLogLines, ATestThatEndedAwayAndAKeptLogAreToldWhole)
{
    home.write(QLatin1String(LogName), Unended);
    const QDateTime written = QFileInfo(name()).lastModified();
    startRunning({.setVal = 50, .setLmt = 280, .countMilliAh = 17});
    sim->withDevice([](sim::SimDevice &d) { d.channel(0).running = false; });
    connect();

    // Connected, the device idle: its test ended while the program was
    // away. The line's time is the log's last write, as the tip says.
    ASSERT_TRUE(waitFor([&] { return !info(0, 5).empty(); }));
    EXPECT_EQ(info(0, 5), " Device1: Ended; log " + test::shownLogTime(written));
    const QString tip = w->lstInfo(0).item(5)->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("last written ") + written.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))))
        << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(name())) << tip.toStdString();
    expectWhole();

    // Start: the log is kept aside; the line says which by its time.
    clickStart("0.50", "2.80");
    ASSERT_TRUE(waitFor([&] { return info(0, 5).find("kept") != std::string::npos; }));
    EXPECT_EQ(info(0, 5), " Device1: Log " + test::shownLogTime(written) + " kept");
    expectWhole();
}
