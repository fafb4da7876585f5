#include "mainwin/InfoList.h"

#include <QAccessible>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextLine>
#include <QToolTip>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace qx {

InfoList::InfoList(QWidget *parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
}

bool InfoList::isCut(const QModelIndex &index) const
{
    const QString text = index.data().toString();
    if (text.isEmpty())
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QWidget *self = this;
    // The style's text area, less the margin it keeps on either side.
    const QRect area = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, self);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, self) + 1;
    return option.fontMetrics.horizontalAdvance(text) > area.width() - 2 * margin;
}

int InfoList::tipWidth(const QPoint &globalPos) const
{
    const QFontMetrics fm(QToolTip::font());
    int most = MaxTipChars * fm.averageCharWidth();
    most = std::min(most, window()->width());
    const QScreen *s = QGuiApplication::screenAt(globalPos);
    if (!s)
        s = screen();
    if (s)
        most = std::min(most, s->availableGeometry().width());
    // The tip's label keeps a margin of its frame's width and a pixel on
    // either side, an indent and a pixel more.
    const int frame = 1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this);
    return std::max(most - 2 * frame - 4, MinTipChars * fm.averageCharWidth());
}

QString InfoList::wrapTip(const QString &text, int width)
{
    const QFont font = QToolTip::font();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The blank a line was broken at stays behind.
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    QString wrapped = lines.join(QLatin1Char('\n'));
    // A tip whose first line looks like markup is shown as markup: the
    // text is made markup that shows it as it is, line by line.
    if (Qt::mightBeRichText(wrapped))
        wrapped = Qt::convertFromPlainText(wrapped, Qt::WhiteSpaceNormal);
    return wrapped;
}

bool InfoList::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(e);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            // The line's own tip, else the whole text of a line cut short;
            // either in lines that keep the tip within the window and the
            // screen (a kept log's path and why it was kept are wider than
            // most screens on one line).
            QString tip = index.data(Qt::ToolTipRole).toString();
            if (tip.isEmpty() && isCut(index))
                tip = index.data().toString();
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), wrapTip(tip, tipWidth(help->globalPos())), viewport(),
                                   visualRect(index));
            return true;
        }
    }
    return QListWidget::viewportEvent(e);
}

void InfoList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // One line without an editor: its kept place.
    if (topLeft.isValid() && topLeft == bottomRight && !QAccessible::isActive() && !indexWidget(topLeft) &&
        !isPersistentEditorOpen(topLeft)) {
        const QRect band = lineBand(topLeft);
        if (band.isEmpty()) {
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        // Its data is looked at again when it is drawn.
        places_[size_t(topLeft.row())].checked = false;
        if (viewport()->rect().intersects(band))
            viewport()->update(band);
        return;
    }
    for (Place &p : places_)
        p.checked = false;
    // The item view's own handling (editors, the changed rectangle); the
    // list view's would lay every line out again and repaint them all.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

InfoList::Place *InfoList::place(const QModelIndex &index)
{
    // A layout still to come would come in the middle of this (the view
    // does it before it answers visualRect) and forget every kept place.
    executeDelayedItemsLayout();
    const int row = index.row();
    if (row >= int(places_.size()))
        places_.resize(size_t(row) + 1);
    Place &p = places_[size_t(row)];
    const int dx = horizontalOffset(), dy = verticalOffset();
    if (p.rect.isEmpty() || p.dx != dx || p.dy != dy) {
        // Kept only from a line with text: an empty one has no height of
        // its own to go by.
        if (index.data().toString().isEmpty())
            return nullptr;
        const QRect rect = visualRect(index);
        if (rect.isEmpty())
            return nullptr;
        p.rect = rect;
        p.dx = dx;
        p.dy = dy;
        p.checked = false;
        p.kept = false;
    }
    return &p;
}

QRect InfoList::lineBand(const QModelIndex &index)
{
    const Place *p = place(index);
    if (!p)
        return {};
    // To the view's right edge: a line is as wide as the view (its text
    // clipped there), whatever its text.
    return QRect(p->rect.left(), p->rect.top(), std::max(p->rect.width(), viewport()->width() - p->rect.left()),
                 p->rect.height());
}

bool InfoList::drawsPlainLines() const
{
    // The kept layouts follow the item drawing of the styles they are
    // checked against, left to right.
    static const QString checkedStyle = QStringLiteral("fusion");
    return style()->name().compare(checkedStyle, Qt::CaseInsensitive) == 0 &&
           layoutDirection() == Qt::LeftToRight && viewMode() == ListMode && !isWrapping() &&
           !alternatingRowColors() && state() == NoState &&
           !((hasFocus() || viewport()->hasFocus()) && currentIndex().isValid());
}

bool InfoList::keep(const QModelIndex &index, Place &p)
{
    const QVariant display = index.data(Qt::DisplayRole);
    if (!p.checked) {
        // Text alone: anything else the style draws (or draws otherwise).
        bool plain = display.isNull() || display.typeId() == QMetaType::QString;
        for (int role : {Qt::DecorationRole, Qt::CheckStateRole, Qt::FontRole, Qt::TextAlignmentRole,
                         Qt::ForegroundRole, Qt::BackgroundRole})
            plain = plain && !index.data(role).isValid();
        plain = plain && (model()->flags(index) & Qt::ItemIsEnabled) && !indexWidget(index) &&
                !isPersistentEditorOpen(index);
        p.plain = plain;
        p.checked = true;
    }
    const QString text = display.toString();
    if (!p.plain || text.contains(QLatin1Char('\n')))
        return false;
    if (!p.kept) {
        // What the style's layout of a text-only item takes from the list:
        // the margin it keeps on either side of a text, and whether the
        // text's area is the whole line or the text's own box in it.
        p.margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        p.wholeLine = style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
        p.kept = true;
        p.text.clear();
        p.layout.reset();
    }
    if (p.layout && p.text == text)
        return true;
    p.text = text;
    if (!p.layout)
        p.layout = std::make_unique<QTextLayout>();
    if (text.isEmpty())
        return true;

    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QTextLayout &layout = *p.layout;
    // The glyphs are kept from the layout for the drawing (else it shapes
    // the text again).
    layout.setCacheEnabled(true);
    layout.setFont(font());
    layout.setTextOption(option);
    const auto layOut = [&layout](const QString &t, int width) {
        layout.setText(t);
        layout.beginLayout();
        QTextLine l = layout.createLine();
        l.setLineWidth(width);
        l.setPosition(QPointF(0, 0));
        layout.endLayout();
        return l;
    };
    const QRect &line = p.rect;
    const int m = p.margin;
    QTextLine l = layOut(text, line.width() - 2 * m);
    // The text's area: the whole line, or the text's own box (its margins
    // included) at the line's left, centred on its height; less the
    // margins. A text wider than the area is elided to it.
    QRect textRect = line;
    if (!p.wholeLine) {
        const QSize box(int(std::ceil(l.naturalTextWidth())) + 2 * m, int(std::ceil(l.height())));
        textRect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, box.boundedTo(line.size()),
                                       line);
    }
    textRect.adjust(m, 0, -m, 0);
    // (The style lays a fitting text out in its own width: drawn from the
    // left, it lies where it does in the line's.)
    if (l.naturalTextWidth() > textRect.width())
        l = layOut(fontMetrics().elidedText(text, textElideMode(), textRect.width()), textRect.width());
    p.at = QPointF(textRect.left(), textRect.top() + (textRect.height() - l.height()) / 2);
    return true;
}

void InfoList::paintEvent(QPaintEvent *e)
{
    if (!drawsPlainLines()) {
        QListWidget::paintEvent(e);
        return;
    }
    const QRegion &region = e->region();
    const QItemSelectionModel *selection = selectionModel();
    QVarLengthArray<int, 8> rows; // the lines to draw
    for (int row = 0; row < count(); ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (selection && selection->isSelected(index)) {
            QListWidget::paintEvent(e);
            return;
        }
        Place *p = place(index);
        if (!p || !region.intersects(p->rect))
            continue;
        if (!keep(index, *p)) {
            QListWidget::paintEvent(e);
            return;
        }
        if (!p->text.isEmpty())
            rows.append(row);
    }
    if (rows.isEmpty())
        return;
    QPainter painter(viewport());
    // The colours of the style's item text.
    const QPalette::ColorGroup group =
        !isEnabled() ? QPalette::Disabled : isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    painter.setPen(palette().color(group, QPalette::Text));
    for (int row : rows) {
        const Place &p = places_[size_t(row)];
        painter.setClipRect(p.rect);
        p.layout->draw(&painter, p.at);
    }
}

void InfoList::forgetPlaces()
{
    places_.clear();
}

void InfoList::doItemsLayout()
{
    forgetPlaces();
    QListWidget::doItemsLayout();
}

void InfoList::rowsInserted(const QModelIndex &parent, int start, int end)
{
    forgetPlaces();
    QListWidget::rowsInserted(parent, start, end);
}

void InfoList::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    forgetPlaces();
    QListWidget::rowsAboutToBeRemoved(parent, start, end);
}

void InfoList::resizeEvent(QResizeEvent *e)
{
    forgetPlaces();
    QListWidget::resizeEvent(e);
}

void InfoList::changeEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
        forgetPlaces();
        break;
    default:
        break;
    }
    QListWidget::changeEvent(e);
}

} // namespace qx
