// The information list's lines as drawn: a line wider than the list ends in
// "…" at the list's right edge, and its tooltip shows the whole text, unless
// the line has a tip of its own.
#include "mainwin/InfoList.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QToolTip>

#include <gtest/gtest.h>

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
        EXPECT_EQ(tipOver(c.line).toStdString(), c.tip.toStdString()) << c.line;
    }
}
