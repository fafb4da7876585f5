// The information list's tooltips on a screen as wide as a desktop's (1600
// x 1000 pixels), at the scale the test runs at (ctest runs it at 100%,
// 125% and 200%: QT_SCALE_FACTOR): a tip as long as the one of a test that
// ended while the program was away (what happened, when, and the run log's
// path) or of a news line cut short is broken into lines, so that it is no
// wider than the main window or the screen, and holds the whole text.
// (The toolkit breaks a plain tip only when it is wider than the screen: on
// a desktop's screen such a tip was one line wider than the window.)
#include "MainFixture.h"
#include "TipLines.h"

#include "mainwin/InfoList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QListWidget>
#include <QScreen>
#include <QToolTip>

using namespace qx;
using qx::test::MainFixture;

namespace {

// Before the test main makes its application: the offscreen platform with
// one screen of 1600 x 1000 pixels (its default is 800 x 800) and windows
// without the frames it makes up for them.
struct WideScreen {
    QString path = QDir::temp().filePath(QStringLiteral("qx-infotips-%1.json").arg(QCoreApplication::applicationPid()));
    WideScreen()
    {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (!platform.isEmpty() && platform != "offscreen")
            return;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(R"({"windowFrameMargins": false, "screens": [{"name": "Wide", "x": 0, "y": 0, "width": 1600,
                    "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    }
    ~WideScreen() { QFile::remove(path); }
} wideScreen;

} // namespace

TEST_F(MainFixture, ALongTipIsBrokenIntoLinesWithinTheWindowAndTheScreen)
{
    frmMain &w = load();
    w.show();
    QCoreApplication::processEvents();
    QListWidget &list = w.lstInfo(0);
    const QScreen *screen = w.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry().width() * screen->devicePixelRatio(), 1600) << "the wide screen";
    const QRect room = screen->availableGeometry();

    const QString ended = QStringLiteral(
        "The test ended while the program was away. Its run log was last written 2026-12-12 16:11:05, when the "
        "program went away: /home/somebody/.local/share/qx-tester/qx-QM-16-ttyUSB0-1-1.bak");
    const QString news = QStringLiteral(
        " 12 Dec 2026 16:11:05  V1.23  New firmware for the QM-16 and QM-20 testers: faster sampling, finer "
        "cut-off steps and a longer log, and the QM-42 charger reads its cells' temperature");
    ASSERT_GT(QFontMetrics(QToolTip::font()).horizontalAdvance(ended), w.width()) << "a tip wider than the window";
    const struct {
        int line;
        QString text, ownTip, tip;
    } cases[] = {
        {5, QStringLiteral(" Device1: Ended; log 16:11"), ended, ended},
        {0, news, {}, news},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        QListWidgetItem *item = list.item(c.line);
        list.scrollToItem(item);
        QCoreApplication::processEvents();
        // Set with no events between it and the tip's request: line 0 is
        // the clock's, which writes it on every tick.
        item->setText(c.text);
        item->setToolTip(c.ownTip);
        const QPoint at = list.visualItemRect(item).topLeft() + QPoint(20, 3);
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        ASSERT_TRUE(QToolTip::isVisible());
        const QString tip = QToolTip::text();
        EXPECT_TRUE(test::holdsWhole(tip, c.tip)) << tip.toStdString();
        QWidget *label = nullptr;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->inherits("QTipLabel") && t->isVisible())
                label = t;
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->width(), w.width()) << "window " << w.width() << " wide";
        EXPECT_LE(label->width(), room.width()) << "screen " << room.width() << " wide";
        EXPECT_TRUE(room.contains(label->geometry()))
            << "tip at " << label->x() << ", " << label->y() << ", " << label->width() << " x " << label->height();
        // The tip goes a moment after it is told to: the next case asks
        // for a tip of its own, not this one still showing.
        QToolTip::hideText();
        ASSERT_TRUE(test::waitUntil([] { return !QToolTip::isVisible(); }));
        item->setText(QString());
        item->setToolTip(QString());
    }
}
