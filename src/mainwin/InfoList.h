#pragma once
// The information list of a device tab: a fixed set of one-line entries
// whose texts change (the status line every second, START/STOP, "No
// Reply"). A changed entry repaints its own line only; the list's layout is
// not redone for it, as the item view would do for any change of an item's
// data (the lines keep their places).
// A line is as wide as the list: a longer text ends in "…" (as the list's
// text elide mode says), and the line's tooltip then shows the whole text,
// unless the line has a tooltip of its own (that one is shown instead).
// A tip is broken into lines at most MaxTipChars average characters wide,
// and never wider than the list's window or the screen.
// The line's place is kept from its first change until the list is laid
// out anew: the item view would work it out again from the text's size
// (shaping the text) for every change.
// A plain line (text only, not selected, no focus frame) is drawn from a
// kept layout: the text's area and colour are worked out once for the
// line's place, and a new text is shaped once, where the style's item
// drawing shapes it three times and works everything else out again. It
// looks the same as the style draws it (the list's tests compare the
// pixels); anything else is drawn by the item view as usual.
#include <QListWidget>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace qx {

class InfoList : public QListWidget {
    Q_OBJECT
public:
    // Every line is one line of the list's font, so all are as high as the
    // first: the view then finds a line's place without shaping its text
    // (its width is the view's, as any line of a list going down is).
    explicit InfoList(QWidget *parent = nullptr);

    void doItemsLayout() override;

    // Whether the line's text is wider than the line shows (it is elided).
    bool isCut(const QModelIndex &index) const;

    // Widest and narrowest a tip's lines are broken to, in average
    // characters of the tooltip's font.
    static constexpr int MaxTipChars = 50, MinTipChars = 10;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // How wide a tip's text may be for a tip shown at globalPos: MaxTipChars,
    // within the list's window and the screen there, less the tip's margins.
    int tipWidth(const QPoint &globalPos) const;
    // The text as the tip shows it: broken between words into lines no
    // wider than `width` pixels in the tooltip's font (a word wider than
    // that, a path, anywhere).
    static QString wrapTip(const QString &text, int width);

    struct Place {
        QRect rect; // viewport coordinates, at the offsets below
        int dx = 0, dy = 0;
        // Whether the line is plain, looked at again after a change of its
        // data.
        bool checked = false;
        bool plain = false;
        // The kept layout: what the style's item layout takes from the list
        // for this place, the text, and the text as laid out and drawn at
        // "at" (elided when cut).
        bool kept = false;
        int margin = 0;
        bool wholeLine = false;
        QString text;
        std::unique_ptr<QTextLayout> layout;
        QPointF at;
    };

    // The band of the viewport that a line's changes repaint.
    QRect lineBand(const QModelIndex &index);
    // The line's kept place, found again when the view has scrolled; null
    // for a line not laid out (hidden, or without text before it ever had).
    Place *place(const QModelIndex &index);
    // Whether the view draws nothing around or over its lines that the
    // kept layouts leave out (selection, focus frame, drag, alternate rows,
    // a style whose item drawing they are not checked against).
    bool drawsPlainLines() const;
    // Makes the line's kept layout match its data; false when the line is
    // not plain.
    bool keep(const QModelIndex &index, Place &p);
    void forgetPlaces();

    std::vector<Place> places_;
};

} // namespace qx
