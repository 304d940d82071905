/*
 * Draws a button with the current language's flag and name, and opens a popup menu of languages
 * below or above it. A click on the button toggles the menu; a click on an item closes the menu
 * and passes the code to choose(), which emits changed() if the code differs from input_.value.
 * The picker does not store the choice: the host has to call setInput() before the button shows
 * it. Each opening builds a new menu from input_, so a menu that is already open keeps the items
 * it was built with.
 */
#include "kits/lang_picker/vareno_lang_picker.h"

#include "kits/lang_picker/lang_picker_look.h"
#include "widgets/flags/vareno_flag.h"
#include "kits/lang_picker/vareno_lang_list.h"
#include "kits/lang_picker/vareno_language.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

using langpicker::LangPickerLook;

namespace {

constexpr double kPickerMinH = 40;
constexpr double kPickerPadX = 12;
constexpr double kPickerPadY = 6;
constexpr double kPickerGap = 8;
constexpr double kPickerArrowGap = 4;
constexpr double kPickerArrow = 20;
constexpr int kMenuInset = 6;
constexpr double kMenuItemMinW = 200;
constexpr double kMenuItemH = 44;
constexpr double kMenuItemPadX = 12;
constexpr double kMenuCheck = 18;

// Shared by sizeHint() and paintEvent(), so the width that is measured fits the text that is
// drawn.
QFont pickerNameFont() { return langpicker::font(14, 700); }

// One item of the menu.
class LangMenuItem : public langpicker::ChoiceButton {
public:
    // The selected state is fixed here for the item's whole life; a different selection shows up
    // in the next menu.
    LangMenuItem(const VarenoLanguage& language, const QString& name, double flagSize, bool selected, QWidget* parent)
        : ChoiceButton(parent), language_(language), flagSize_(flagSize), selected_(selected) {
        setObjectName(QStringLiteral("vareno-lang-item-") + language.code);
        setText(name);
        setAccessibleName(name);
        setCheckable(true);
        setChecked(selected);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    const QString& code() const { return language_.code; }
    QFont nameFont() const { return langpicker::font(15, 600, langpicker::fontHintFor(language_.code)); }
    QSize sizeHint() const override {
        // Each item reserves room for the check mark, so selected and other items cut long names
        // at the same place. With a flag size of 26 the sum is 92 px plus the name, so names up to
        // 108 px wide stay at the minimum of 200.
        const double w = kMenuItemPadX * 2 + flagSize_ + 12 + QFontMetricsF(nameFont()).horizontalAdvance(text()) + 12 + kMenuCheck;
        return QSize(int(std::ceil(std::max(kMenuItemMinW, w))), int(std::max(kMenuItemH, QFontMetricsF(nameFont()).height() + 12)));
    }

protected:
    // Keeps a click from toggling the checked flag, which stands for the selection given at
    // construction.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const LangPickerLook look = langpicker::look();
        const QColor content = selected_ ? look.primary : look.onSurface;
        // The strengths do not add up, the largest one wins: focus 0.18, selection 0.10, hover
        // 0.06. Hovering over a selected item therefore changes nothing.
        double alpha = selected_ ? 0.10 : 0;
        if (hasFocus()) alpha = std::max(alpha, 0.18);
        else if (underMouse()) alpha = std::max(alpha, 0.06);
        if (alpha > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(langpicker::withAlpha(look.primary, alpha));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QSizeF box = VarenoFlag::boxSizeFor(flagSize_);
        VarenoFlag::paint(p, QPointF(kMenuItemPadX, std::round((height() - box.height()) / 2)), language_.flagId, flagSize_,
                          devicePixelRatioF());
        const double x = kMenuItemPadX + box.width() + 12;
        const double right = width() - kMenuItemPadX - kMenuCheck - 12;
        const QFont f = nameFont();
        p.setFont(f);
        p.setPen(content);
        p.drawText(QRectF(x, 0, std::max(0.0, right - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, std::max(0.0, right - x)));
        if (selected_)
            langpicker::paintCheck(p, QRectF(width() - kMenuItemPadX - kMenuCheck, (height() - kMenuCheck) / 2, kMenuCheck, kMenuCheck),
                                   look.primary);
    }

private:
    VarenoLanguage language_;
    double flagSize_;
    bool selected_;
};

}  // namespace

// The drop-down menu: a popup window holding the items; Up and Down move between them.
class VarenoLangMenu : public QWidget {
public:
    // The picker is also the QObject parent, so the menu cannot outlive it.
    explicit VarenoLangMenu(VarenoLangPicker* picker) : QWidget(picker, Qt::Popup | Qt::FramelessWindowHint), picker_(picker) {
        setObjectName(QStringLiteral("vareno-lang-menu"));
        setAttribute(Qt::WA_DeleteOnClose);
        // Keeps the window's corners see-through outside the rounded panel that paintEvent()
        // draws.
        setAttribute(Qt::WA_TranslucentBackground);
        // A press on the picker's button that closes the menu must not open it again.
        setAttribute(Qt::WA_NoMouseReplay);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(kMenuInset, kMenuInset, kMenuInset, kMenuInset);
        column->setSpacing(0);
        const VarenoLangPicker::Input& in = picker->input();
        for (const VarenoLanguage& language : varenoLanguages(in.codes)) {
            auto* item = new LangMenuItem(language, varenoDisplayName(language.code, in.names), in.flagSize,
                                          language.code == in.value, this);
            const QString code = language.code;
            QObject::connect(item, &QAbstractButton::clicked, this, [this, code] {
                QPointer<VarenoLangPicker> owner = picker_;
                // The menu closes before the choice is reported, so a host that reacts to
                // changed() finds isMenuOpen() false. The picker is tested only after close(), in
                // case it has gone by then.
                close();
                if (owner) owner->choose(code);
            });
            column->addWidget(item);
            items_.append(item);
        }
    }
    const QList<QAbstractButton*>& items() const { return items_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const LangPickerLook look = langpicker::look();
        // Forces the border to full opacity, whatever alpha the theme's outline colour has.
        p.setPen(QPen(langpicker::withAlpha(look.outlineVariant, 1.0), 1));
        p.setBrush(look.surface);
        // The half-pixel inset centres the 1 px pen on the pixel grid, so the border stays sharp
        // and inside the window.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
            close();
            return;
        }
        if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
            const int n = int(items_.size());
            // An empty menu has nothing to focus, and the modulo below would divide by zero.
            if (n == 0) return;
            int at = -1;
            for (int i = 0; i < n; ++i)
                if (items_.at(i)->hasFocus()) at = i;
            // Wraps at both ends and copes with no focus (at = -1). With three items, Down goes
            // from 2 to 0 and from -1 to 0; Up goes from 0 or -1 to 2.
            const int next = e->key() == Qt::Key_Down ? (at + 1) % n : (at <= 0 ? n - 1 : at - 1);
            items_.at(next)->setFocus(Qt::TabFocusReason);
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    QPointer<VarenoLangPicker> picker_;
    QList<QAbstractButton*> items_;
};

VarenoLangPicker::VarenoLangPicker(Input input, QWidget* parent) : QAbstractButton(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("vareno-lang-picker"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Fixed holds the button at its sizeHint() width, while Expanding lets it fill the space the
    // layout offers.
    setSizePolicy(input_.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isMenuOpen()) closeMenu();
        else openMenu();
    });
    langpicker::followTextSize(this);
    refreshLabels();
}

// Deletes the menu while the picker's own members still exist; as a child widget it would
// otherwise go later, in the base class destructor.
VarenoLangPicker::~VarenoLangPicker() {
    if (menu_) delete menu_.data();
}

// Tooltip, size and picture all depend on the input. A longer name needs updateGeometry() for the
// layout as well as update() for the repaint.
void VarenoLangPicker::setInput(Input input) {
    input_ = std::move(input);
    setSizePolicy(input_.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshLabels();
    updateGeometry();
    update();
}

QString VarenoLangPicker::displayName() const { return varenoDisplayName(input_.value, input_.names); }

// A label "Language" with the name "English" gives "Language: English"; the same text serves as
// tooltip and accessible name.
QString VarenoLangPicker::tooltipText() const { return input_.label + QStringLiteral(": ") + displayName(); }

void VarenoLangPicker::refreshLabels() {
    setToolTip(tooltipText());
    setAccessibleName(tooltipText());
}

void VarenoLangPicker::openMenu() {
    // A closed menu that still awaits deletion does not count as open, so a new one can take its
    // place in menu_.
    if (isMenuOpen()) return;
    auto* menu = new VarenoLangMenu(this);
    menu_ = menu;
    menu->adjustSize();
    // The menu is at least as wide as the button, and wider when an item needs it.
    const int w = std::max(menu->sizeHint().width(), width());
    menu->resize(w, menu->sizeHint().height());
    QPoint at = mapToGlobal(QPoint(0, height() + 4));
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Goes above the button when there is no room below. For a button at y 700, 40 px high,
        // with a menu of 300 and a screen ending at 767, the menu would reach from 744 to 1044, so
        // it moves to 700 - 300 - 4 = 396. It does not go above the top of the screen area.
        if (at.y() + menu->height() > area.bottom()) at.setY(std::max(area.top(), mapToGlobal(QPoint(0, 0)).y() - menu->height() - 4));
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp()
        // requires; a menu wider than the screen starts at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - menu->width())));
    }
    menu->move(at);
    menu->show();
    // After the menu is on screen: focus on the selected item, else the first (if any).
    const qsizetype position = input_.codes.indexOf(input_.value);
    QPointer<VarenoLangMenu> guard(menu);
    // A delay of 0 runs this from the event loop, after show() has returned. With the menu as
    // context the call is dropped if the menu is destroyed first, and the check inside covers a
    // menu that was closed but still exists.
    QTimer::singleShot(0, menu, [guard, position] {
        if (!guard || !guard->isVisible()) return;
        const QList<QAbstractButton*>& items = guard->items();
        // A value that is not among the codes gives position -1 and so item 0. With no items the
        // next test fails and focus is left alone.
        const qsizetype at = position >= 0 ? position : 0;
        if (at < items.size()) items.at(at)->setFocus(Qt::PopupFocusReason);
    });
}

void VarenoLangPicker::closeMenu() {
    // Closing also disposes of the menu, through WA_DeleteOnClose.
    if (menu_) menu_->close();
}

// Visibility counts as well as existence, because a closed menu lives on until its deferred
// deletion runs.
bool VarenoLangPicker::isMenuOpen() const { return menu_ && menu_->isVisible(); }

// The buttons belong to the menu and are deleted with it, so fetch the list again after each
// opening.
QList<QAbstractButton*> VarenoLangPicker::menuItems() const { return menu_ ? menu_->items() : QList<QAbstractButton*>{}; }

QWidget* VarenoLangPicker::menu() const { return menu_; }

// Differs from VarenoLangList, which reports a click on the selected row too.
void VarenoLangPicker::choose(const QString& code) {
    // The selected item again only closes the menu.
    if (code == input_.value) return;
    emit changed(code);
}

// Adds up the parts in the order paintEvent() lays them out, so change the two together. The fixed
// parts come to 56 px: a flag box of 26 and a name of 60 give 142. The height stays at 40 until
// the font is taller than 28 px.
QSize VarenoLangPicker::sizeHint() const {
    const QSizeF box = VarenoFlag::boxSizeFor(input_.flagSize);
    const double nameW = std::ceil(QFontMetricsF(pickerNameFont()).horizontalAdvance(displayName()));
    const double w = kPickerPadX * 2 + box.width() + kPickerGap + nameW + kPickerArrowGap + kPickerArrow;
    const double h = std::max(kPickerMinH, std::max(QFontMetricsF(pickerNameFont()).height(), kPickerArrow) + 2 * kPickerPadY);
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

// An expanding picker may shrink until about 24 px are left for the name, which paintEvent() then
// elides. A fixed one may not go below its full size.
QSize VarenoLangPicker::minimumSizeHint() const {
    if (!input_.expand) return sizeHint();
    const QSizeF box = VarenoFlag::boxSizeFor(input_.flagSize);
    return QSize(int(kPickerPadX * 2 + box.width() + kPickerGap + 24 + kPickerArrowGap + kPickerArrow), sizeHint().height());
}

void VarenoLangPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const LangPickerLook look = langpicker::look();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (underMouse() || hasFocus() || isDown()) {
        p.setPen(Qt::NoPen);
        // A press is tinted twice as strongly as hover or focus.
        p.setBrush(langpicker::withAlpha(look.onSurface, isDown() ? 0.10 : 0.05));
        p.drawRoundedRect(frame, 10, 10);
    }
    p.setPen(QPen(hasFocus() ? look.primary : look.outlineVariant, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 10, 10);
    const VarenoLanguage current = varenoLanguage(input_.value);
    const QSizeF box = VarenoFlag::boxSizeFor(input_.flagSize);
    VarenoFlag::paint(p, QPointF(kPickerPadX, std::round((height() - box.height()) / 2)), current.flagId, input_.flagSize,
                      devicePixelRatioF());
    const double x = kPickerPadX + box.width() + kPickerGap;
    const double arrowX = width() - kPickerPadX - kPickerArrow;
    // The name gets what is left between flag and arrow: at width 200 with a flag box of 26, x is
    // 46 and arrowX is 168, which leaves 118. The floor of 0 covers a button too narrow for its
    // parts.
    const double nameRoom = std::max(0.0, arrowX - kPickerArrowGap - x);
    const QFont f = pickerNameFont();
    p.setFont(f);
    p.setPen(look.onSurface);
    p.drawText(QRectF(x, 0, nameRoom, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f).elidedText(displayName(), Qt::ElideRight, nameRoom));
    langpicker::paintDropArrow(p, QRectF(arrowX, (height() - kPickerArrow) / 2, kPickerArrow, kPickerArrow), look.onSurface);
}

// paintEvent() reads underMouse(), so entering and leaving must each ask for a repaint.
void VarenoLangPicker::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void VarenoLangPicker::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace quilta
