// The device panel: building its pages and controls, and turning user
// actions and timer ticks into the panel's signals.
#include "panel/DevCtrl.h"

#include "services/Module3.h"
#include "panel/DevCtrlFit.h"
#include "panel/DevCtrlText.h"
#include "panel/LCDisp.h"
#include "panel/RecvMark.h"
#include "platform/Colors.h"
#include "platform/Grid.h"
#include "platform/Guard.h"
#include "platform/KeyedTabBar.h"
#include "platform/LostFocus.h"
#include "platform/PropertyBag.h"
#include "platform/Second.h"
#include "platform/WidgetStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <vector>

namespace {

// Every panel alive, for DevCtrl::find.
std::vector<DevCtrl *> &allPanels()
{
    // A function-local static, so the list exists before the first panel registers. The
    // constructor adds each panel and the destructor removes it, so the list holds exactly the
    // panels alive, in the order they were built.
    static std::vector<DevCtrl *> panels;
    return panels;
}

// Colours as packed values built by qx::rgb. The builders below turn them into QColor through
// qx::oleToColor, and the one-channel readouts and unit labels take their colours from these.
constexpr uint32_t LightGrey = qx::rgb(224, 224, 224);
constexpr uint32_t Blue = qx::rgb(0, 0, 255);
constexpr uint32_t Red = qx::rgb(255, 0, 0);
constexpr uint32_t DarkRed = qx::rgb(192, 0, 0);
constexpr uint32_t Olive = qx::rgb(128, 128, 0);
// Text colour of the read-only reading boxes in the two-channel layout.
constexpr uint32_t ReadingText = qx::rgb(0, 0, 192);

// Creates a child widget, names it and places it in one step. The parent owns the new widget
// through Qt's parent-child ownership, so callers never delete what make returns.
template <class W>
W *make(QWidget *parent, const QString &name, const QRect &r)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    w->setGeometry(r);
    return w;
}

// Builds the per-element object name, e.g. indexed("txtSval2S", 1) gives "txtSval2S_1".
QString indexed(const char *name, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i); }

QLabel *label(QWidget *parent, const QString &name, const QString &text, const QRect &r)
{
    auto *l = make<QLabel>(parent, name, r);
    l->setText(text);
    return l;
}

// A caption that hides what lies behind it (the stacked caption pairs).
QLabel *opaqueLabel(QWidget *parent, const QString &name, const QString &text, const QRect &r)
{
    // Filling the background makes the label paint over any sibling beneath it. Of two such labels
    // at one place, the one created later is the one seen.
    QLabel *l = label(parent, name, text, r);
    l->setAutoFillBackground(true);
    return l;
}

QLabel *unitLabel(QWidget *parent, const QString &name, const QString &text, int left, int top,
                  uint32_t color)
{
    // Every unit label has the same fixed size. The bold 12-point font replaces the compact panel
    // font for this label only.
    QLabel *l = label(parent, name, text, qx::twipsRect(left, top, 435, 375));
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(12);
    l->setFont(f);
    qx::setTextColor(l, color);
    return l;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text, const QRect &r,
                    bool enabled)
{
    // With StrongFocus a click moves focus onto the button. A box being edited therefore loses
    // focus, and raises its lost-focus signal through eventFilter, on the mouse press, before the
    // button's clicked signal comes on release. Buttons built with enabled false stay greyed until
    // an enable property is written.
    auto *b = make<QPushButton>(parent, name, r);
    b->setText(text);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setEnabled(enabled);
    return b;
}

QLineEdit *box(QWidget *parent, const QString &name, const QRect &r, const QString &text = {})
{
    // Entry and reading boxes: centred text on a light grey base, with an optional initial text.
    auto *e = make<QLineEdit>(parent, name, r);
    e->setAlignment(Qt::AlignCenter);
    e->setText(text);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, qx::oleToColor(LightGrey));
    e->setPalette(pal);
    return e;
}

QComboBox *dropList(QWidget *parent, const QString &name, int left, int top, int width)
{
    // The drop-down gets its width in twips. Its height comes from sizeHint, because the style
    // fixes the height of a combo box. The built width is kept under the dynamic property
    // "designWidth" for later code to read.
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    c->setGeometry(qx::twipsToPx(left), qx::twipsToPx(top), qx::twipsToPx(width),
                   c->sizeHint().height());
    c->setProperty("designWidth", c->width());
    return c;
}

QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, const QRect &r)
{
    auto *g = make<QGroupBox>(parent, name, r);
    g->setTitle(caption);
    return g;
}

QFrame *hLine(QWidget *parent, int left, int top, int right, uint32_t color)
{
    auto *f = new QFrame(parent);
    // A one-pixel-high bar from left to right, both in twips. Its colour comes from the filled
    // window background, not from a frame line.
    f->setGeometry(qx::twipsToPx(left), qx::twipsToPx(top), qx::twipsToPx(right - left), 1);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, qx::oleToColor(color));
    f->setPalette(pal);
    return f;
}

// A seven-segment readout with the panel's design settings.
LCDisp *readout(QWidget *parent, const QString &name, const QRect &r, uint32_t lit, uint32_t litNeg,
                const QString &value, bool time)
{
    // The bag starts from the shared readout design. The writes that follow give the background
    // and border the system button-face colour, so the readout merges with its frame. Unlit
    // segments are light grey for both signs.
    qx::PropertyBag bag = qx::panel::readoutDesign(4, time ? 2 : 0, lit, litNeg, value);
    for (const char *key : {"BackColor1", "BackColor2", "BorderColor"})
        bag.WriteProperty(QLatin1String(key), uint32_t(qx::SysButtonFace));
    bag.WriteProperty("BurnInColor", LightGrey);
    bag.WriteProperty("BurnInColorNeg", LightGrey);
    bag.WriteProperty("YOffset", 0);
    // Only the time readout sets the exponent-digit keys. Those digits hold the seconds of
    // hh:mm:ss, while the main digits hold hh:mm.
    if (time) {
        bag.WriteProperty("SegmentHeightExp", 9);
        bag.WriteProperty("SegmentStyleExp", 0);
        bag.WriteProperty("InterDigitGapExp", 4);
        bag.WriteProperty("XOffsetExp", 88);
    }
    return qx::panel::placeReadout(parent, name, r, bag);
}

// The logo: a small picture drawn once.
QPixmap defaultLogo()
{
    // Drawn on a transparent 80 x 64 pixmap, so the frame's background shows around the shape. The
    // result is returned by value and built anew on each call; buildRunOne calls it once per
    // panel.
    QPixmap pm(80, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.setBrush(QColor(230, 236, 250));
    p.drawRoundedRect(QRectF(6, 14, 62, 36), 6, 6);
    p.setBrush(QColor(0, 0, 160));
    p.drawRect(QRectF(68, 26, 6, 12));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    p.drawText(QRectF(6, 14, 62, 36), Qt::AlignCenter, QStringLiteral("QX"));
    return pm;
}

} // namespace

DevCtrl *DevCtrl::find(int index)
{
    // Linear scan in registration order. It returns nullptr when no live panel has the index. When
    // two panels share an index, the one built first wins; this includes the default 0 that every
    // panel has before set_Index.
    for (DevCtrl *p : allPanels())
        if (p->index_ == index)
            return p;
    return nullptr;
}

template <class... A>
void DevCtrl::raiseGuarded(void (DevCtrl::*event)(A...), std::type_identity_t<A>... args)
{
    // Emits the signal through the member pointer inside qx::guarded, tagged "DevCtrl". The
    // emission is synchronous, so capturing the arguments by reference is enough. The
    // type_identity_t parameters leave A to be deduced from the signal alone, so a literal 0 binds
    // to an int channel and a signal without parameters takes no arguments.
    qx::guarded(QStringLiteral("DevCtrl"), [&] { Q_EMIT(this->*event)(args...); });
}

template <class Sender, class Signal, class... A>
void DevCtrl::relay(Sender *from, Signal what, void (DevCtrl::*event)(A...), std::type_identity_t<A>... args)
{
    // The sender's own arguments are dropped, because the lambda takes none. For example, the
    // index carried by QComboBox::activated never reaches ModeClick. The extra arguments are
    // copied into the lambda. With this as context, the connection ends when the panel is
    // destroyed.
    connect(from, what, this, [this, event, args...] { raiseGuarded(event, args...); });
}

QFont DevCtrl::compactFont()
{
    // The style hint lets Qt fall back to any sans-serif face when no face of that family name
    // exists.
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.5);
    return f;
}

DevCtrl::DevCtrl(QWidget *parent) : QWidget(parent)
{
    // Registration is paired with the removal in the destructor.
    allPanels().push_back(this);
    // 3600 x 7560 twips, converted to pixels.
    resize(qx::twipsToPx(3600), qx::twipsToPx(7560));
    setFont(compactFont());
    // These fields are what the colour getters return, so they must match the colours given below
    // to lcdVol_, lcdCur_, lcdPwr_ and their unit labels.
    volColor_ = Blue;
    curColor_ = Red;
    pwrColor_ = Olive;

    // The tab body is created before the pages. Siblings created later stack above earlier ones,
    // so the pages cover the body and the tab bar sits in its top strip.
    buildTabs();
    // All three pages share one rectangle. Each fills its background, so only the page in front is
    // seen.
    for (int i = 0; i < 3; ++i) {
        auto *page = make<QWidget>(this, indexed("frmDev", i), qx::twipsRect(0, 360, 3375, 7095));
        page->setAutoFillBackground(true);
        frmDev_[size_t(i)] = page;
    }
    // Building the single page registers the focus watches: three in buildCtrlOne, then six in
    // buildCtrlTwo. watches_ has room for exactly these nine.
    buildSinglePage(frmDev_[0]);
    buildAutoPage(frmDev_[1]);
    buildStepPage(frmDev_[2]);
    // The timers are created stopped. Nothing in this constructor starts them.
    buildTimers();
    // Must follow the page builders, because they create the grids that this call sizes and fills.
    layoutGrids();
    // Starts in the one-channel layout, before the single page is first shown.
    set_Dev2S(false);
    // The strip holds only the "key1" tab at this point, so the single-test page is the one shown.
    showPage(1);
}

DevCtrl::~DevCtrl()
{
    // The filters are taken off before the QWidget base destructor deletes the child boxes. This
    // way no focus event reaches eventFilter while the panel is being torn down.
    for (int i = 0; i < watchCount_; ++i)
        watches_[size_t(i)].box->removeEventFilter(this);
    txtVolAuto_->removeEventFilter(this);
    // Erase-remove drops this pointer, so find never returns a destroyed panel.
    auto &all = allPanels();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void DevCtrl::buildTabs()
{
    // The strip's body lies behind the pages; the tabs sit on top of it.
    tabBody_ = make<QFrame>(this, QStringLiteral("tabBody"), qx::twipsRect(0, 330, 3495, 7245));
    // The body starts 30 twips above the bottom of the 360-twip tab bar, so the tabs overlap its
    // top edge. With the bar's own base line turned off, the body's frame draws that edge instead.
    tabBody_->setFrameShape(QFrame::StyledPanel);
    tabDev_ = new qx::KeyedTabBar(this);
    tabDev_->setObjectName(QStringLiteral("tabDev"));
    tabDev_->setGeometry(0, 0, qx::twipsToPx(3495), qx::twipsToPx(360));
    tabDev_->setDrawBase(false);
    tabDev_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 6px; }"));
    // Only the "Single Test" tab exists after building; TabAdd adds the others. Tab clicks go
    // straight to tabClicked and are not relayed as a signal.
    tabDev_->Add(1, QStringLiteral("key1"), QStringLiteral("Single Test"));
    connect(tabDev_, &qx::KeyedTabBar::Click, this, [this] { tabClicked(); });
}

void DevCtrl::buildSinglePage(QWidget *page)
{
    // The frames of each pair occupy the same rectangle, one frame for each layout. The
    // communication frame is shared by both layouts.
    frmRun_ = frame(page, QStringLiteral("frmRun"), QStringLiteral("Run Data"), qx::twipsRect(0, 0, 3375, 2295));
    frmRun2S_ = frame(page, QStringLiteral("frmRun2S"), QStringLiteral("Run Data"), qx::twipsRect(0, 0, 3375, 2295));
    frmCtrl_ = frame(page, QStringLiteral("frmCtrl"), QStringLiteral("Parameter Setting"),
                     qx::twipsRect(0, 2400, 3375, 3615));
    frmCtrl2S_ = frame(page, QStringLiteral("frmCtrl2S"), QStringLiteral("Parameter Setting"),
                       qx::twipsRect(0, 2400, 3375, 3615));
    frmCom_ = frame(page, QStringLiteral("frmCom"), QStringLiteral("Comm Setting"), qx::twipsRect(0, 6120, 3375, 975));
    buildRunOne(frmRun_);
    buildRunTwo(frmRun2S_);
    buildCtrlOne(frmCtrl_);
    buildCtrlTwo(frmCtrl2S_);
    buildComm(frmCom_);
}

void DevCtrl::buildRunOne(QGroupBox *f)
{
    // Only the current readout has a different colour for negative values (dark red). The time
    // readout is wider and starts with both its main and its exponent digits zero.
    lcdVol_ = readout(f, QStringLiteral("lcdVol"), qx::twipsRect(120, 360, 1245, 450), Blue, Blue, "00.00", false);
    lcdCur_ = readout(f, QStringLiteral("lcdCur"), qx::twipsRect(1800, 360, 1245, 450), Red, DarkRed, "00.00", false);
    lcdPwr_ = readout(f, QStringLiteral("lcdPwr"), qx::twipsRect(120, 1000, 1245, 450), Olive, Olive, "00.00", false);
    lcdTime_ = readout(f, QStringLiteral("lcdTime"), qx::twipsRect(120, 1560, 1845, 450), Olive, Olive,
                       "00:00E+00", true);
    lblVolt_ = unitLabel(f, QStringLiteral("lblVolt"), QStringLiteral("V"), 1440, 480, Blue);
    lblCurt_ = unitLabel(f, QStringLiteral("lblCurt"), QStringLiteral(" A"), 3000, 480, Red);
    lblPwrt_ = unitLabel(f, QStringLiteral("lblPwrt"), QStringLiteral("W"), 1440, 1080, Olive);
    // A grey rule separates the voltage and current row from the power and time rows.
    hLine(f, 120, 900, 3240, qx::rgb(128, 128, 128));
    // The logo label sits to the right of the power and time readouts.
    imgLogo_ = make<QLabel>(f, QStringLiteral("imgLogo"), qx::twipsRect(2040, 1005, 1200, 960));
    imgLogo_->setPixmap(defaultLogo());
}

void DevCtrl::buildRunTwo(QGroupBox *f)
{
    label(f, QStringLiteral("lblChn1"), QStringLiteral("Channel1"), qx::twipsRect(720, 360, 1095, 300));
    label(f, QStringLiteral("lblChn2"), QStringLiteral("Channel2"), qx::twipsRect(2040, 360, 1095, 300));
    // Each row describes one reading: its caption, the name stems for its two boxes and unit
    // labels, the target array, and the initial text. The time row has no unit.
    const struct {
        const char *caption, *name, *unitName, *unit, *box;
        int top;
        std::array<QLineEdit *, 2> *boxes;
        const char *text;
    } rows[] = {
        {"Volt:", "lblVol2S", "lblVol2St", "V", "txtVol2S", 720, &txtVol2S_, "00.00"},
        {"Curr:", "lblCur2S", "lblCur2St", "A", "txtCur2S", 1080, &txtCur2S_, "00.00"},
        {"Pwr:", "lblPwr2S", "lblPwr2St", "W", "txtPwr2S", 1440, &txtPwr2S_, "0.0"},
        {"Time:", "lblTime2S", nullptr, nullptr, "txtTime2S", 1800, &txtTime2S_, "00:00:00"},
    };
    // For example, the "Curr:" row creates txtCur2S_0 at x 720 and txtCur2S_1 at x 2040, under the
    // Channel1 and Channel2 headings. It also creates unit labels lblCur2St_0 and lblCur2St_1 at x
    // 1560 and 2880.
    for (const auto &r : rows) {
        label(f, QLatin1String(r.name), QLatin1String(r.caption), qx::twipsRect(120, r.top, 600, 330));
        // The time row is recognised by the address of its target array. Its boxes are 1095 wide
        // instead of 735 so that hh:mm:ss fits.
        const bool time = r.boxes == &txtTime2S_;
        for (int c = 0; c < 2; ++c) {
            QLineEdit *e = box(f, indexed(r.box, c), qx::twipsRect(c == 0 ? 720 : 2040, r.top, time ? 1095 : 735, 330),
                               QLatin1String(r.text));
            // Readings are shown, never typed.
            e->setReadOnly(true);
            qx::setTextColor(e, ReadingText);
            (*r.boxes)[size_t(c)] = e;
            if (r.unit)
                label(f, indexed(r.unitName, c), QLatin1String(r.unit),
                      qx::twipsRect(c == 0 ? 1560 : 2880, r.top, 435, 330));
        }
    }
}

void DevCtrl::buildCtrlOne(QGroupBox *f)
{
    // Each setting has a caption, an entry box and a unit label at the same top. The Start, Stop,
    // Monitor, Continue and Adjust buttons start disabled.
    label(f, QStringLiteral("lblMode"), QStringLiteral("Mode:"), qx::twipsRect(240, 360, 1575, 375));
    cmbMode_ = dropList(f, QStringLiteral("cmbMode"), 1800, 360, 1215);
    lblSval_ = label(f, QStringLiteral("lblSval"), QStringLiteral("Test Val:"), qx::twipsRect(240, 840, 1335, 375));
    lblSlmt_ = label(f, QStringLiteral("lblSlmt"), QStringLiteral("Cutoff Volt:"), qx::twipsRect(240, 1320, 1575, 375));
    lblStim_ = label(f, QStringLiteral("lblStim"), QStringLiteral("Max Time:"), qx::twipsRect(240, 1800, 1575, 375));
    txtSval_ = box(f, QStringLiteral("txtSval"), qx::twipsRect(1800, 840, 855, 375));
    txtSlmt_ = box(f, QStringLiteral("txtSlmt"), qx::twipsRect(1800, 1320, 855, 375));
    txtStim_ = box(f, QStringLiteral("txtStim"), qx::twipsRect(1800, 1800, 855, 375));
    lblSvalt_ = label(f, QStringLiteral("lblSvalt"), QStringLiteral("A"), qx::twipsRect(2760, 840, 435, 375));
    lblSlmtt_ = label(f, QStringLiteral("lblSlmtt"), QStringLiteral("V"), qx::twipsRect(2760, 1320, 435, 375));
    lblStimt_ = label(f, QStringLiteral("lblStimt"), QStringLiteral("M"), qx::twipsRect(2760, 1800, 435, 375));
    cmdRun_ = button(f, QStringLiteral("cmdRun"), QStringLiteral("Start"), qx::twipsRect(120, 2400, 1095, 495), false);
    cmdStop_ = button(f, QStringLiteral("cmdStop"), QStringLiteral("Stop"), qx::twipsRect(1200, 2400, 975, 495), false);
    // Monitor is twice as tall as the others and spans both button rows.
    cmdMonitor_ = button(f, QStringLiteral("cmdMonitor"), QStringLiteral("Monitor"),
                         qx::twipsRect(2160, 2400, 1095, 975), false);
    cmdCont_ = button(f, QStringLiteral("cmdCont"), QStringLiteral("Continue"), qx::twipsRect(120, 2880, 1095, 495), false);
    cmdSet_ = button(f, QStringLiteral("cmdSet"), QStringLiteral("Adjust"), qx::twipsRect(1200, 2880, 975, 495), false);

    // The one-channel buttons always pass channel 0.
    relay(cmdCont_, &QPushButton::clicked, &DevCtrl::ContClick, 0);
    relay(cmdMonitor_, &QPushButton::clicked, &DevCtrl::MonitorClick, 0);
    relay(cmdSet_, &QPushButton::clicked, &DevCtrl::SetClick, 0);
    relay(cmdRun_, &QPushButton::clicked, &DevCtrl::RunClick, 0);
    relay(cmdStop_, &QPushButton::clicked, &DevCtrl::StopClick, 0);
    // activated comes only from the user's choice, not from a programmatic selection. ModeClick
    // carries no index; the handler reads the choice back through the properties.
    relay(cmbMode_, &QComboBox::activated, &DevCtrl::ModeClick);
    // Each box's lost-focus signal carries channel 0, as the buttons do.
    watchFocus(txtSval_, &DevCtrl::SvalLostFocus, 0);
    watchFocus(txtSlmt_, &DevCtrl::SlmtLostFocus, 0);
    watchFocus(txtStim_, &DevCtrl::StimLostFocus, 0);
}

void DevCtrl::buildCtrlTwo(QGroupBox *f)
{
    label(f, QStringLiteral("lblSchn0"), QStringLiteral("Chn1"), qx::twipsRect(1320, 360, 735, 330));
    label(f, QStringLiteral("lblSchn1"), QStringLiteral("Chn2"), qx::twipsRect(2040, 360, 735, 330));
    // One mode list serves both channels in the two-channel layout.
    cmbMode2S_ = dropList(f, QStringLiteral("cmbMode2S"), 1320, 720, 1455);

    // Each caption is a pair of labels at one place: the row captions show
    // element 0, the unit captions element 1.
    struct Row {
        const char *name, *front, *back;
        int top;
        std::array<QLabel *, 2> *labels;
    };
    // The mode labels are not kept after building. This local array only receives their pointers,
    // while the frame goes on owning the labels.
    std::array<QLabel *, 2> modeLabels{};
    const Row rows[] = {
        {"lblMode2S", "Mode:", "运行模式:", 720, &modeLabels},
        {"lblSval2S", "TestVal:", "设定电流:", 1080, &lblSval2S_},
        {"lblSlmt2S", "Curoff V:", "终止电压:", 1440, &lblSlmt2S_},
        {"lblStim2S", "RunTime:", "运行时间:", 1800, &lblStim2S_},
    };
    // Creates the back label first and the front label second, so the front one is on top and,
    // being opaque, hides the back one. front is the element index that shows: 0 for the row
    // captions, 1 for the unit captions.
    const auto stack = [&](const Row &r, int left, int width, int front) {
        const int back = 1 - front;
        (*r.labels)[size_t(back)] = opaqueLabel(f, indexed(r.name, back), QString::fromUtf8(r.back),
                                                qx::twipsRect(left, r.top, width, 330));
        (*r.labels)[size_t(front)] = opaqueLabel(f, indexed(r.name, front), QString::fromUtf8(r.front),
                                                 qx::twipsRect(left, r.top, width, 330));
    };
    // Row captions: element 1 (the back text) is created first, element 0 (the front text) on top
    // of it.
    for (const Row &r : rows)
        stack(r, 240, 1050, 0);
    const Row units[] = {
        {"lblSval2St", "A", "A", 1080, &lblSval2St_},
        {"lblSlmt2St", "V", "V", 1440, &lblSlmt2St_},
        {"lblStim2St", "M", "分", 1800, &lblStim2St_},
    };
    // Unit captions: element 0 holds the back text and element 1 the front text. For lblStim2St_,
    // element 1 reads "M" and covers element 0.
    for (const Row &r : units)
        stack(r, 2880, 435, 1);
    const struct {
        const char *name;
        int top;
        std::array<QLineEdit *, 2> *boxes;
        void (DevCtrl::*signal)(int);
    } boxes[] = {
        {"txtSval2S", 1080, &txtSval2S_, &DevCtrl::SvalLostFocus},
        {"txtSlmt2S", 1440, &txtSlmt2S_, &DevCtrl::SlmtLostFocus},
        {"txtStim2S", 1800, &txtStim2S_, &DevCtrl::StimLostFocus},
    };
    // Six boxes, two per setting, at x 1320 for channel 0 and 2040 for channel 1. Each is watched
    // with its own channel; for example, txtSlmt2S_1 losing focus raises SlmtLostFocus(1).
    for (const auto &b : boxes)
        for (int c = 0; c < 2; ++c) {
            QLineEdit *e = box(f, indexed(b.name, c), qx::twipsRect(c == 0 ? 1320 : 2040, b.top, 735, 330));
            (*b.boxes)[size_t(c)] = e;
            watchFocus(e, b.signal, c);
        }

    hLine(f, 240, 2280, 3120, qx::rgb(128, 128, 128));
    // The three radio buttons share a parent, so Qt makes them mutually exclusive. Chn1 starts
    // checked.
    optChn0_ = make<QRadioButton>(f, QStringLiteral("optChn0"), qx::twipsRect(360, 2400, 855, 330));
    optChn0_->setText(QStringLiteral("Chn1"));
    optChn1_ = make<QRadioButton>(f, QStringLiteral("optChn1"), qx::twipsRect(1200, 2400, 855, 330));
    optChn1_->setText(QStringLiteral("Chn2"));
    optChn2_ = make<QRadioButton>(f, QStringLiteral("optChn2"), qx::twipsRect(2040, 2400, 1305, 330));
    optChn2_->setText(QStringLiteral("All Channel"));
    optChn0_->setChecked(true);

    cmdRun2S_ = button(f, QStringLiteral("cmdRun2S"), QStringLiteral("Start"), qx::twipsRect(240, 2760, 975, 375), false);
    cmdStop2S_ = button(f, QStringLiteral("cmdStop2S"), QStringLiteral("Stop"), qx::twipsRect(1200, 2760, 975, 375), false);
    cmdCont2S_ = button(f, QStringLiteral("cmdCont2S"), QStringLiteral("Continue"), qx::twipsRect(2160, 2760, 975, 375), false);
    cmdSet2S_ = button(f, QStringLiteral("cmdSet2S"), QStringLiteral("Adjust"), qx::twipsRect(240, 3120, 975, 375), false);
    cmdMonitor2S_ = button(f, QStringLiteral("cmdMonitor2S"), QStringLiteral("Monitor"),
                           qx::twipsRect(1200, 3120, 1935, 375), false);
    // Unlike relay, the channel is not fixed at build time. dispatch reads the radio buttons when
    // the click comes.
    auto raiseChosen = [this](QPushButton *b, void (DevCtrl::*signal)(int)) {
        connect(b, &QPushButton::clicked, this, [this, signal] { dispatch(signal); });
    };
    raiseChosen(cmdRun2S_, &DevCtrl::RunClick);
    raiseChosen(cmdStop2S_, &DevCtrl::StopClick);
    raiseChosen(cmdCont2S_, &DevCtrl::ContClick);
    raiseChosen(cmdSet2S_, &DevCtrl::SetClick);
    raiseChosen(cmdMonitor2S_, &DevCtrl::MonitorClick);
    relay(cmbMode2S_, &QComboBox::activated, &DevCtrl::ModeClick);
    // clicked comes from the user only, so setChecked from code raises no ChnClick.
    for (QRadioButton *o : {optChn0_, optChn1_, optChn2_})
        relay(o, &QRadioButton::clicked, &DevCtrl::ChnClick);
}

void DevCtrl::buildComm(QGroupBox *f)
{
    cmbPort_ = dropList(f, QStringLiteral("cmbPort"), 240, 360, 1335);
    cmdConn_ = button(f, QStringLiteral("cmdConn"), QStringLiteral("Connect"), qx::twipsRect(1680, 360, 1455, 495), true);
    // The receive lamp is a boxed mark filled red at build time.
    shpRecv_ = make<qx::panel::RecvMark>(f, QStringLiteral("shpRecv"), qx::twipsRect(3120, 360, 150, 495));
    shpRecv_->setFrameShape(QFrame::Box);
    shpRecv_->setLineWidth(1);
    QPalette pal = shpRecv_->palette();
    pal.setColor(QPalette::Window, qx::oleToColor(Red));
    pal.setColor(QPalette::WindowText, Qt::black);
    shpRecv_->setPalette(pal);
    // Connect is enabled from the start, so the first action open to the user is connecting.
    relay(cmdConn_, &QPushButton::clicked, &DevCtrl::ConnClick);
}

void DevCtrl::buildAutoPage(QWidget *page)
{
    QGroupBox *run = frame(page, QStringLiteral("frmRunAuto"), QStringLiteral("Run Data"), qx::twipsRect(0, 0, 3375, 3375));
    // The run grid fills the run frame below its title.
    gridAutoRun_ = make<qx::Grid>(run, QStringLiteral("gridAutoRun"), qx::twipsRect(0, 240, 3345, 3135));
    QGroupBox *ctrl = frame(page, QStringLiteral("frmCtrlAuto"), QStringLiteral("Parameter Setting"),
                            qx::twipsRect(0, 3600, 3375, 3495));
    cmbModeAuto_ = dropList(ctrl, QStringLiteral("cmbModeAuto"), 1440, 360, 975);
    // The automatic mode list is created at the start-current position but hidden. Only code can
    // fill or read it.
    cmbModeAuto_->hide();
    // Each row gives the caption and unit label names, the caption's top, and the top of its
    // input. The inputs sit slightly higher than their captions from the second row down. The
    // "Change:" row has no unit label; the S and M options beside its list serve as the unit.
    const struct {
        const char *capName, *caption, *unitName, *unit;
        int top, inputTop;
    } rows[] = {
        {"lblStartC", "Start Curr:", "lblSett", "A", 360, 360},
        {"lblStopC", "Stop Curr:", "Label3", "A", 840, 800},
        {"Label4", "Cutoff Volt:", "Label2", "V", 1320, 1250},
        {"lblStep1", "Step:", "Label7", "A", 1800, 1680},
        {"lblStep2", "Change:", nullptr, nullptr, 2280, 2160},
    };
    for (const auto &r : rows) {
        label(ctrl, QLatin1String(r.capName), QLatin1String(r.caption), qx::twipsRect(240, r.top, 1215, 375));
        if (r.unit)
            label(ctrl, QLatin1String(r.unitName), QLatin1String(r.unit), qx::twipsRect(2520, r.top, 435, 375));
    }
    cmbC1Auto_ = dropList(ctrl, QStringLiteral("cmbC1Auto"), 1440, 360, 975);
    cmbC2Auto_ = dropList(ctrl, QStringLiteral("cmbC2Auto"), 1440, 800, 975);
    // This box is not in watches_. eventFilter handles it in its own branch, which raises
    // AutoVolLostFocus without a channel.
    txtVolAuto_ = box(ctrl, QStringLiteral("txtVolAuto"), qx::twipsRect(1440, 1250, 975, 375), QStringLiteral("0.80"));
    cmbStepAuto_ = dropList(ctrl, QStringLiteral("cmbStepAuto"), 1440, 1680, 975);
    cmbTimeAuto_ = dropList(ctrl, QStringLiteral("cmbTimeAuto"), 1440, 2160, 975);
    optAutoSec_ = make<QRadioButton>(ctrl, QStringLiteral("optAutoSec"), qx::twipsRect(2520, 2160, 735, 270));
    optAutoSec_->setText(QStringLiteral("S"));
    optAutoMin_ = make<QRadioButton>(ctrl, QStringLiteral("optAutoMin"), qx::twipsRect(2520, 2400, 735, 270));
    optAutoMin_->setText(QStringLiteral("M"));
    // Seconds is the unit chosen at start.
    optAutoSec_->setChecked(true);
    cmdStartAuto_ = button(ctrl, QStringLiteral("cmdStartAuto"), QStringLiteral("Start"),
                           qx::twipsRect(480, 2760, 1215, 495), true);
    cmdSave_ = button(ctrl, QStringLiteral("cmdSave"), QStringLiteral("Save"), qx::twipsRect(1680, 2760, 1215, 495), true);

    relay(cmdStartAuto_, &QPushButton::clicked, &DevCtrl::AutoTestClick);
    relay(cmdSave_, &QPushButton::clicked, &DevCtrl::AutoSaveClick);
    // Double-clicking the result grid raises AutoListClick.
    relay(gridAutoRun_, &qx::Grid::DblClick, &DevCtrl::AutoListClick);
    txtVolAuto_->installEventFilter(this);
}

void DevCtrl::buildStepPage(QWidget *page)
{
    // The run grid sits above the settings frame, and the settings grid takes most of that frame.
    // The buttons below the settings grid are enabled from the start.
    QGroupBox *run = frame(page, QStringLiteral("frmRunPrg"), QStringLiteral("Run Data"), qx::twipsRect(0, 0, 3375, 2655));
    gridStepRun_ = make<qx::Grid>(run, QStringLiteral("gridStepRun"), qx::twipsRect(0, 240, 3345, 2350));
    QGroupBox *ctrl = frame(page, QStringLiteral("frmCtrlPrg"), QStringLiteral("Parameter Setting"),
                            qx::twipsRect(0, 2640, 3375, 4455));
    gridStepSet_ = make<qx::Grid>(ctrl, QStringLiteral("gridStepSet"), qx::twipsRect(0, 240, 3345, 3195));
    cmdOpenStep_ = button(ctrl, QStringLiteral("cmdOpenStep"), QStringLiteral("Open"), qx::twipsRect(120, 3600, 1095, 375), true);
    cmdSaveStep_ = button(ctrl, QStringLiteral("cmdSaveStep"), QStringLiteral("Save"), qx::twipsRect(1200, 3600, 1095, 375), true);
    cmdSetStep_ = button(ctrl, QStringLiteral("cmdSetStep"), QStringLiteral("Setting"), qx::twipsRect(120, 3960, 1095, 375), true);
    cmdClearStep_ = button(ctrl, QStringLiteral("cmdClearStep"), QStringLiteral("Clear"), qx::twipsRect(1200, 3960, 1095, 375), true);
    cmdStartStep_ = button(ctrl, QStringLiteral("cmdStartStep"), QStringLiteral("Start"), qx::twipsRect(2280, 3600, 975, 735), true);

    // Each button is paired with the signal it raises, all without a channel.
    const std::pair<QPushButton *, void (DevCtrl::*)()> buttons[] = {
        {cmdOpenStep_, &DevCtrl::StepOpenClick}, {cmdSaveStep_, &DevCtrl::StepSaveClick},
        {cmdSetStep_, &DevCtrl::StepSetClick},   {cmdClearStep_, &DevCtrl::StepClrClick},
        {cmdStartStep_, &DevCtrl::StepTestClick},
    };
    for (const auto &[b, event] : buttons)
        relay(b, &QPushButton::clicked, event);
}

void DevCtrl::buildTimers()
{
    // Every timer is a child of the panel, so it is deleted with it, and all get the one interval
    // from qx::secondMs.
    auto timer = [this] {
        auto *t = new QTimer(this);
        t->setInterval(qx::secondMs());
        return t;
    };
    tmrAuto_ = timer();
    tmrStep_ = timer();
    relay(tmrAuto_, &QTimer::timeout, &DevCtrl::AutoTmrOn);
    relay(tmrStep_, &QTimer::timeout, &DevCtrl::StepTmrOn);
    // Each channel has its own curve and show timer. The tick carries the channel, e.g.
    // tmrShow_[1] raises TmrShowOn(1).
    for (int c = 0; c < 2; ++c) {
        tmrCurve_[size_t(c)] = timer();
        tmrShow_[size_t(c)] = timer();
        relay(tmrCurve_[size_t(c)], &QTimer::timeout, &DevCtrl::TmrCurveOn, c);
        relay(tmrShow_[size_t(c)], &QTimer::timeout, &DevCtrl::TmrShowOn, c);
    }
}

void DevCtrl::layoutGrids()
{
    // std::nearbyint uses the current rounding mode, round-half-to-even by default. The widths
    // here work out to 798.33 and 711.25, which become 798 and 711.
    const auto even = [](double v) { return int(std::nearbyint(v)); };
    gridAutoRun_->set_Cols(4);
    // A header row plus ten data rows. Column 0 is 650 wide and each of the other three is (3345 -
    // 650 - 300) / 3 = 798.33, so 798. That leaves 300 of the grid's width unassigned.
    gridAutoRun_->set_Rows(11);
    gridAutoRun_->set_ColWidth(0, 650);
    for (int c = 1; c <= 3; ++c)
        gridAutoRun_->set_ColWidth(c, even((3345 - 650 - 300) / 3.0));
    for (int c = 0; c < 4; ++c)
        gridAutoRun_->set_ColAlignment(c, qx::Grid::AlignCenterCenter);
    writeAutoHeader();
    // The next result goes to row 1, just below the header row that writeAutoHeader filled.
    autoRow_ = 1;

    gridStepRun_->set_Cols(4);
    gridStepRun_->set_Rows(9);
    // 500 + 800 + 850 + 900 = 3050, narrower than the 3345-wide grid.
    const int stepRunWidths[] = {500, 800, 850, 900};
    for (int c = 0; c < 4; ++c) {
        gridStepRun_->set_ColWidth(c, stepRunWidths[c]);
        gridStepRun_->set_ColAlignment(c, qx::Grid::AlignCenterCenter);
    }
    writeStepRunHeader();
    stepRow_ = 1;

    gridStepSet_->set_Cols(5);
    gridStepSet_->set_Rows(11);
    gridStepSet_->set_ColWidth(0, 500);
    // The total is summed from the widths the grid reports back: 500 + 4 x 711 = 3344, one unit
    // short of 3345.
    int total = 500;
    for (int c = 1; c <= 4; ++c) {
        gridStepSet_->set_ColWidth(c, even((3345 - 500) / 4.0));
        total += gridStepSet_->ColWidth(c);
    }
    for (int c = 0; c < 5; ++c)
        gridStepSet_->set_ColAlignment(c, qx::Grid::AlignCenterCenter);
    gridStepSet_->set_Width(total);
    // The columns fill the grid to its border; the last pixel of rounding
    // needs no scroll bar.
    gridStepSet_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows 1 to 10 are numbered in column 0, under the header row.
    for (int r = 1; r <= 10; ++r)
        gridStepSet_->set_TextMatrix(r, 0, QString::number(r));
    writeStepSetHeader();
}

void DevCtrl::watchFocus(QLineEdit *box, void (DevCtrl::*signal)(int), int chn)
{
    // Appends at the next free slot with no bound check. The nine slots match the nine calls made
    // while building. The box keeps its channel and signal for eventFilter to look up.
    watches_[size_t(watchCount_++)] = FocusWatch{box, signal, chn};
    box->installEventFilter(this);
}

bool DevCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // txtVolAuto_ is checked first. Any other box is looked up in every watch, and each matching
    // entry raises its signal with its channel.
    if (qx::lostFocus(event)) {
        if (watched == txtVolAuto_) {
            raiseGuarded(&DevCtrl::AutoVolLostFocus);
        } else {
            for (int i = 0; i < watchCount_; ++i) {
                const FocusWatch &w = watches_[size_t(i)];
                if (w.box == watched)
                    raiseGuarded(w.signal, w.chn);
            }
        }
    }
    // The event always goes on to the base filter and its result is returned. The box itself still
    // handles its focus-out, after the signal's handlers have run.
    return QWidget::eventFilter(watched, event);
}

void DevCtrl::showPage(int page)
{
    // The page in front is the one visible.
    for (int i = 0; i < 3; ++i)
        frmDev_[size_t(i)]->setVisible(i == page - 1);
    frmDev_[size_t(page - 1)]->raise();
}

// The selected tab's key chooses the page.
void DevCtrl::tabClicked() { showPage(qx::panel::pageOfKey(tabDev_->SelectedKey())); }

void DevCtrl::dispatch(void (DevCtrl::*signal)(int))
{
    // Each raise is guarded, so a failing handler for channel 0 goes to the error sink and does
    // not stop the call for channel 1.
    const auto raiseFor = [this, signal](int chn) { raiseGuarded(signal, chn); };
    if (optChn0_->isChecked()) {
        raiseFor(0);
    } else if (optChn1_->isChecked()) {
        raiseFor(1);
    } else {
        // "All Channel": the QPointer becomes null if the panel is destroyed during channel 0's
        // handler or while pending events are processed. In that case the loop stops and channel 1
        // is not raised. The two passes of processEvents let events posted by channel 0's handler
        // be handled before channel 1 is raised.
        QPointer<DevCtrl> self(this);
        raiseFor(0);
        for (int pass = 0; pass < 2 && self; ++pass)
            QCoreApplication::processEvents();
        if (self)
            raiseFor(1);
    }
}
