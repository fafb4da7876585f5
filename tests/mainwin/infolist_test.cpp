// The information list's lines as drawn: a line wider than the list ends in
// "…" at the list's right edge, and its tooltip shows the whole text (in
// lines, tests/mainwin/infotips_test.cpp), unless the line has a tip of its
// own; what the list shows, line by line changed as the clock line changes,
// is what a list drawn the ordinary way shows.
#include "mainwin/InfoList.h"

#include "TipLines.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTextItem>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace qx;

namespace {

// A paint device that keeps the texts drawn on it, as the user reads them.
class TextSpy : public QPaintDevice {
public:
    explicit TextSpy(QSize size) : size_(size) {}
    QString drawn() const { return engine_.texts; }
    QPaintEngine *paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts += item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QString texts;
    };
    QSize size_;
    mutable Engine engine_;
};

class InfoLines : public ::testing::Test {
protected:
    InfoLines()
    {
        for (int i = 0; i < 7; ++i)
            list.addItem(QString());
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.resize(220, 120);
        list.show();
        QApplication::processEvents();
    }
    // The texts drawn on the list's face (one line has text at a time).
    QString drawn()
    {
        TextSpy spy(list.viewport()->size());
        QPainter p(&spy);
        list.viewport()->render(&p);
        return spy.drawn();
    }
    // The tooltip a rest of the mouse over the line shows.
    QString tipOver(int line)
    {
        const QPoint at = list.visualItemRect(list.item(line)).topLeft() + QPoint(20, 3);
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    int textWidth(const QString &text) const { return list.fontMetrics().horizontalAdvance(text); }
    InfoList list;
};

} // namespace

TEST_F(InfoLines, ALineFittingTheListIsDrawnWholeWithNoTip)
{
    // The first line's text is short: the others still have the list's
    // whole width.
    list.item(0)->setText(QStringLiteral(" 12-12"));
    QApplication::processEvents();
    const QString line = QStringLiteral(" Device1: Log 12-12 16:11 kept");
    ASSERT_LT(textWidth(line) + 20, list.viewport()->width());
    list.item(5)->setText(line);
    list.item(0)->setText(QString());
    EXPECT_EQ(drawn().toStdString(), line.toStdString());
    EXPECT_EQ(tipOver(5).toStdString(), "");
}

TEST_F(InfoLines, ALineWiderThanTheListEndsInAnEllipsisAndTipsItsWholeText)
{
    const QString path = QStringLiteral("/home/user/qx-QM-16-ttyUSB0-1-1-2026-12-12-16-11-5.bak");
    const struct {
        int line;
        QString text, ownTip, tip;
    } cases[] = {
        {5, QStringLiteral(" Device1: Ended away 12-12 16:16 and the log's whole name after it"), {},
         QStringLiteral(" Device1: Ended away 12-12 16:16 and the log's whole name after it")},
        // A tip of the line's own stays: the kept log's path.
        {6, QStringLiteral(" Channel2: Log 12-12 16:11 kept, with more words than fit"), path, path},
        {0, QStringLiteral(" Saturday, 12 December 2026 16:11:05  V1.23 and the news after it"), {},
         QStringLiteral(" Saturday, 12 December 2026 16:11:05  V1.23 and the news after it")},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < list.count(); ++i)
            list.item(i)->setText(QString());
        list.item(c.line)->setText(c.text);
        list.item(c.line)->setToolTip(c.ownTip);
        ASSERT_GT(textWidth(c.text), list.viewport()->width()) << c.line;
        const QString shown = drawn();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_GT(shown.size(), 10) << shown.toStdString();
        EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
        const QString tip = tipOver(c.line);
        EXPECT_TRUE(test::holdsWhole(tip, c.tip)) << c.line << ": " << tip.toStdString();
    }
}

namespace {

// The list beside a list widget of the same settings that draws its lines
// the ordinary way, in one window (both active or both not).
class SideBySide : public ::testing::Test {
protected:
    SideBySide()
    {
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        for (QListWidget *l : lists()) {
            for (int i = 0; i < 7; ++i)
                l->addItem(QString());
            l->setUniformItemSizes(true);
            l->setTextElideMode(Qt::ElideRight);
            l->setSelectionMode(QAbstractItemView::NoSelection);
            l->setFocusPolicy(Qt::NoFocus);
            l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            l->setFixedSize(260, 150);
            row->addWidget(l);
        }
        window.show();
        QApplication::processEvents();
    }
    std::vector<QListWidget *> lists() { return {&list, &ordinary}; }
    void setLine(int line, const QString &text)
    {
        for (QListWidget *l : lists())
            l->item(line)->setText(text);
        settle();
    }
    // The ordinary list lays its lines out again on a timer of no delay
    // after a change, and only then asks for its repaint: three rounds of
    // events see both lists painted.
    static void settle()
    {
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    }
    // The list's face as the screen shows it (what the repaints of changed
    // lines left there).
    QImage shown(QListWidget &l)
    {
        const QImage all = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
        return all.copy(QRect(l.viewport()->mapTo(&window, QPoint(0, 0)), l.viewport()->size()))
            .convertToFormat(QImage::Format_RGB32);
    }
    // The list's face drawn anew at twice the pixels.
    static QImage drawnTwice(QListWidget &l)
    {
        QImage img(l.viewport()->size() * 2, QImage::Format_RGB32);
        img.setDevicePixelRatio(2);
        img.fill(Qt::magenta);
        l.viewport()->render(&img);
        return img;
    }
    // Where two pictures differ, for the failure's message.
    static QRect differs(const QImage &a, const QImage &b)
    {
        QRect r;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    r |= QRect(x, y, 1, 1);
        return r;
    }
    void expectSame(const char *step)
    {
        const QImage a = shown(list), b = shown(ordinary);
        EXPECT_TRUE(a == b) << step << ": on screen, differs at " << differs(a, b).x() << "," << differs(a, b).y()
                            << " " << differs(a, b).width() << "x" << differs(a, b).height();
        const QImage c = drawnTwice(list), d = drawnTwice(ordinary);
        EXPECT_TRUE(c == d) << step << ": at twice the pixels, differs at " << differs(c, d).x() << ","
                            << differs(c, d).y() << " " << differs(c, d).width() << "x" << differs(c, d).height();
    }

    QWidget window;
    InfoList list;
    QListWidget ordinary;
};

QString clock(int second)
{
    return QStringLiteral(" 12/12/26 16:11:%1  V1.23").arg(second, 2, 10, QLatin1Char('0'));
}

} // namespace

TEST_F(SideBySide, ClockTicksShowWhatTheOrdinaryListShows)
{
    const QString cut = QStringLiteral(" Device1: Ended away 12-12 16:16 and the log's whole name after it");
    setLine(1, QStringLiteral(" Device1: START"));
    setLine(2, QStringLiteral(" Temp1: 25.0 \u2103"));
    setLine(5, cut);
    ASSERT_GT(list.fontMetrics().horizontalAdvance(cut), list.viewport()->width());
    // What changes between ticks; each step ends with two ticks of the
    // clock line.
    const struct {
        const char *step;
        std::function<void(QListWidget &)> change;
    } steps[] = {
        {"first ticks", [](QListWidget &) {}},
        {"a news text wider than the list in the clock line",
         [&](QListWidget &l) { l.item(0)->setText(cut + cut); }},
        {"narrower", [](QListWidget &l) { l.setFixedSize(200, 150); }},
        {"wider", [](QListWidget &l) { l.setFixedSize(320, 150); }},
        {"a larger font",
         [](QListWidget &l) {
             QFont f = l.font();
             f.setPointSizeF(f.pointSizeF() * 1.5);
             l.setFont(f);
         }},
        {"another text colour",
         [](QListWidget &l) {
             QPalette pal = l.palette();
             pal.setColor(QPalette::Text, QColor(0x20, 0x60, 0xa0));
             l.setPalette(pal);
         }},
        {"a line emptied", [](QListWidget &l) { l.item(1)->setText(QString()); }},
        {"a line of its own colour",
         [](QListWidget &l) { l.item(2)->setForeground(QColor(0xc0, 0x20, 0x20)); }},
        {"a line marked",
         [](QListWidget &l) {
             l.setSelectionMode(QAbstractItemView::SingleSelection);
             l.item(0)->setSelected(true);
         }},
        {"the mark gone", [](QListWidget &l) { l.clearSelection(); }},
    };
    int second = 5;
    for (const auto &s : steps) {
        for (QListWidget *l : lists())
            s.change(*l);
        settle();
        expectSame(s.step);
        for (int tick = 0; tick < 2; ++tick) {
            setLine(0, clock(second++));
            expectSame(s.step);
        }
    }
}
