/*
 * Supplies the shared parts the settings pages are built from: a title bar, a scrolling page with
 * a save button, and rows for navigation, text, choices, switches and colours. SubPage owns the
 * frame, and its subclasses or callers fill it through addRow(), setRows() and clearRows(). The
 * clickable rows are bare abstract buttons that paint their own background and let clicks pass
 * through their labels. Radio, switch and swatch rows do not change their own state on a click;
 * they report it through a callback, and the owner then updates or rebuilds them. Most colours are
 * read from the theme while a widget is being built, whereas the paint handlers read them on each
 * repaint.
 */
#include "mail/screens/settings/settings_blocks.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "widgets/controls.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
const KTokens& blockTokens() { return lettraTheme().tokens; }
// Keeps the alpha channel, which the plain name() form drops. Opaque black becomes "#ff000000", a
// form Qt style sheets read as alpha first.
QString blockCss(quint32 argb) { return mailColor(argb).name(QColor::HexArgb); }
// Plain text mode shows any markup in a title or address literally. Ignoring the mouse lets a
// click on the words reach the button that the label lies on; without it, parts of a row would be
// dead.
QLabel* blockText(const QString& text, QWidget* parent, const QString& css, bool wrap = true) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    l->setStyleSheet(css);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
QLabel* blockIcon(const QString& name, int size, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(KIcon::image(name, size, colour, 2.0)));
    l->setFixedSize(size, size);
    l->setScaledContents(true);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
}  // namespace

// The caller still has to place the bar in its own layout. The page is the context of the back
// button's connection, so the handler goes away with the page and never sees a dangling pointer.
QWidget* pageBar(QWidget* page, const QString& title) {
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("lettra-page-bar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 16, 0);
    auto* back = new KIconButton(QStringLiteral("back"), L::t(QStringLiteral("back")), bar);
    back->setObjectName(QStringLiteral("lettra-page-back"));
    QObject::connect(back, &QAbstractButton::clicked, page, [page] { closePage(page); });
    row->addWidget(back);
    auto* head = new QLabel(title, bar);
    head->setObjectName(QStringLiteral("lettra-page-title"));
    head->setTextFormat(Qt::PlainText);
    // The title restyles itself when the theme changes, unlike mutedLine(), whose colour is fixed
    // when it is created.
    followLettraTheme(head, [head] {
        head->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(blockCss(blockTokens().text)));
    });
    row->addWidget(head, 1);
    return bar;
}

// Accepts fractional sizes: 12.5 gives "font-size: 12.5px". Callers may append further rules,
// because the style is a plain list of properties without a selector.
QLabel* mutedLine(const QString& text, double px, QWidget* parent) {
    return blockText(text, parent, QStringLiteral("font-size: %1px; color: %2;").arg(px).arg(blockCss(blockTokens().muted)));
}

// Has no parent until a layout or addRow() adopts it.
QWidget* gap(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

// ---- NavRow ----

NavRow::NavRow(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> onTap, bool danger,
               QWidget* parent)
    : QAbstractButton(parent), icon_(icon), title_(title), subtitle_(subtitle), danger_(danger) {
    setCursor(Qt::PointingHandCursor);
    // The name is derived from the icon, so two rows with the same icon under one parent share an
    // object name.
    setObjectName(QStringLiteral("lettra-nav-") + icon);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The title and subtitle wrap, so the height depends on the width; this flag makes the parent
    // layout ask heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const KTokens& t = blockTokens();
    const QColor red = mailColor(MailColors::kError);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);
    auto* slot = new QWidget(this);
    // The slot is wider than its 20 pixel icon, and the stretch keeps the icon at the left. The
    // text therefore starts at 16 + 28 + 12 = 56 pixels.
    slot->setFixedWidth(28);
    slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* slotRow = new QHBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    slotRow->addWidget(blockIcon(icon, 20, danger ? red : mailColor(t.muted), slot));
    slotRow->addStretch();
    row->addWidget(slot);
    row->addSpacing(12);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->setContentsMargins(0, 0, 0, 0);
    auto* head = blockText(title, this, QStringLiteral("font-size: 15px; font-weight: 500; color: %1;").arg(danger ? red.name() : blockCss(t.text)));
    head->setObjectName(QStringLiteral("lettra-nav-title"));
    head->setMinimumHeight(20);
    col->addWidget(head);
    if (!subtitle.isEmpty()) {
        auto* sub = blockText(subtitle, this, QStringLiteral("font-size: 12.5px; color: %1;").arg(blockCss(t.muted)));
        sub->setObjectName(QStringLiteral("lettra-nav-subtitle"));
        // The limit of two lines is measured with an explicit 13 pixel font, close to the 12.5
        // pixels set in the style sheet. With a line spacing of 16 it comes to 16 * 2 + 2 = 34
        // pixels.
        QFont subFont = sub->font();
        subFont.setPixelSize(13);
        sub->setMaximumHeight(QFontMetrics(subFont).lineSpacing() * 2 + 2);
        col->addWidget(sub);
    }
    row->addLayout(col, 1);
    row->addSpacing(8);
    row->addWidget(blockIcon(QStringLiteral("chevRight"), 20, mailColor(t.muted), this));
    // The callback is moved into the connection, which then owns it; an empty one makes the row do
    // nothing when clicked.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

QSize NavRow::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(320, 48); }

// The total height includes the layout's margins, so the wrapped text and the padding both fit.
int NavRow::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : 48; }

// At rest nothing is painted and the page shows through; the highlight appears only under the
// pointer or while pressed.
void NavRow::paintEvent(QPaintEvent*) {
    if (!underMouse() && !isDown()) return;
    QPainter p(this);
    p.fillRect(rect(), mailColor(blockTokens().highlight));
}

// ---- SubPage ----

SubPage::SubPage(const QString& title, std::function<void()> onSave, QWidget* parent)
    : QWidget(parent), onSave_(std::move(onSave)) {
    // A default name that a subclass can replace in its own constructor, as the AI page does.
    setObjectName(QStringLiteral("lettra-subpage"));
    auto* col = mailSurfaceColumn(this);
    col->addWidget(pageBar(this, title));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("lettra-subpage-body"));
    // The scroll area would paint the rows on its own (the application's) background.
    mailSurface(body_);
    auto* outer = new QVBoxLayout(body_);
    outer->setContentsMargins(16, 8, 16, 28);
    outer->setSpacing(0);
    // The rows get a layout of their own inside outer, so clearRows() can empty it completely
    // without taking the stretch that keeps the rows at the top.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    rows_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(rows_);
    outer->addStretch();
    scroll->setWidget(body_);
    col->addWidget(scroll, 1);
    const SaveFoot foot = saveFoot(this, L::t(QStringLiteral("save")), QStringLiteral("lettra-subpage-save"));
    save_ = foot.button;
    ring_ = foot.ring;
    col->addWidget(foot.foot);
    // Clicks are ignored while a save is running. A page that passes an empty onSave has to
    // connect the button itself.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!busy_ && onSave_) onSave_();
    });
}

// Hands the row over to the body, which deletes it with the page unless clearRows() does so
// earlier.
void SubPage::addRow(QWidget* row) {
    row->setParent(body_);
    rows_->addWidget(row);
}

// The old rows are cleared first, so the list must not contain a row that is already shown unless
// it carries the lettraKeepRow property; otherwise it would be added again and then deleted.
void SubPage::setRows(const QList<QWidget*>& rows) {
    clearRows();
    for (QWidget* r : rows) addRow(r);
}

void SubPage::clearRows() {
    // Deleting a layout item does not delete its widget, so the two are handled separately.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hiding comes first because deleteLater() waits for the event loop, and the old row
            // would otherwise stay visible over the new ones. The delay itself matters: rows are
            // often cleared from a click handler of one of them, and that row must outlive its own
            // signal.
            w->hide();
            if (!w->property("lettraKeepRow").toBool()) w->deleteLater();
        }
        delete item;
    }
}

// Keeps the flag, the button and the ring in step. The caption is emptied while busy because the
// ring is drawn in the middle of the same button. Each setBusy(true) needs a matching
// setBusy(false), or the page can no longer save.
void SubPage::setBusy(bool busy) {
    busy_ = busy;
    save_->setEnabled(!busy);
    save_->setText(busy ? QString() : L::t(QStringLiteral("save")));
    ring_->setVisible(busy);
}

// ---- Label, Hint ----

Label::Label(const QString& text, int top, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    // top is the space above the caption, chosen by the caller; the 6 pixels below tie it to the
    // field that follows.
    col->setContentsMargins(0, top, 0, 6);
    label_ = blockText(text, this, QStringLiteral("font-size: 12.5px; font-weight: 600; color: %1;").arg(blockCss(blockTokens().muted)));
    col->addWidget(label_);
}
QString Label::text() const { return label_->text(); }

Hint::Hint(const QString& text, int top, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, top, 0, 0);
    // The label shows plain text, so the hint goes through htmlToText() first; tags in a
    // translation would otherwise appear as typed.
    label_ = blockText(htmlToText(text), this, QStringLiteral("font-size: 12.5px; color: %1;").arg(blockCss(blockTokens().muted)));
    label_->setObjectName(QStringLiteral("lettra-hint"));
    col->addWidget(label_);
}
QString Hint::text() const { return label_->text(); }

// ---- Text, Upper ----

Text::Text(const QString& label, const QString& value, TextOptions o, QWidget* parent) : QWidget(parent) {
    const KTokens& t = blockTokens();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new Label(label, o.top, this));
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(o.placeholder);
    // A starting value longer than the limit is cut as well: with a limit of 4, "ABCDE" is shown
    // as "ABCD".
    if (o.maxLength) field_->setMaxLength(*o.maxLength);
    if (o.validator) {
        // The field becomes the owner of the validator, so one validator object must not be given
        // to two fields.
        o.validator->setParent(field_);
        field_->setValidator(o.validator);
    }
    field_->setText(value);
    // hidden wins over phone when both are set, since the two call for different input hints.
    if (o.hidden) {
        field_->setEchoMode(QLineEdit::Password);
        field_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    } else if (o.phone) {
        field_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    }
    field_->setEnabled(o.enabled);
    field_->setMinimumHeight(44);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 0 12px;"
                                         " font-size: 15px; color: %3; } QLineEdit:focus { border-color: %4; }")
                              .arg(blockCss(t.background), blockCss(t.divider), blockCss(t.text), blockCss(t.accent)));
    col->addWidget(field_);
}

QString Text::value() const { return field_->text(); }

// Never rejects anything; it rewrites the text in place, so typing "ab1" leaves "AB1" in the
// field.
QValidator::State Upper::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    input = input.toUpper();
    return Acceptable;
}

// ---- PickerField ----

PickerField::PickerField(const QString& label, const QString& value, QList<PickOption> options,
                         std::function<void(const QString&)> onChange, int top, QWidget* parent)
    : QWidget(parent), label_(label), value_(value), options_(std::move(options)), onChange_(std::move(onChange)) {
    const KTokens& t = blockTokens();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new Label(label, top, this));
    auto* box = new QPushButton(this);
    box->setObjectName(QStringLiteral("lettra-picker-box"));
    box->setFixedHeight(48);
    box->setCursor(Qt::PointingHandCursor);
    box->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 10px; text-align: left; }")
                           .arg(blockCss(t.background), blockCss(t.divider)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(13, 0, 12, 0);
    // Wrapping is off because the box has a fixed height with room for one line.
    shown_ = blockText(QString(), box, QStringLiteral("font-size: 15px; color: %1;").arg(blockCss(t.text)), false);
    shown_->setObjectName(QStringLiteral("lettra-picker-text"));
    row->addWidget(shown_, 1);
    row->addWidget(blockIcon(QStringLiteral("chevronDown"), 20, mailColor(t.muted), box));
    col->addWidget(box);
    box_ = box;
    // Fills the label just created above; shown_ must exist before this call. The change callback
    // does not run for the starting value.
    setValue(value);
    connect(box, &QPushButton::clicked, this, [this] { quilta::fireAndForget(pick()); });
}

// A value that matches none of the options gives an empty text, so the box looks blank while
// value_ still keeps it.
QString PickerField::shownText() const {
    for (const PickOption& o : options_)
        if (o.first == value_) return o.second;
    return {};
}

// Changes the value and its text without calling onChange_, so owners can set it without hearing
// their own change back.
void PickerField::setValue(const QString& value) {
    value_ = value;
    shown_->setText(shownText());
}

QCoro::Task<void> PickerField::pick() {
    QPointer<PickerField> self(this);
    const std::optional<PickOption> chosen = co_await pickOne(this, value_, options_, label_);
    // The picker can be destroyed while the chooser is open, for instance when its page redraws,
    // so self is checked before any member is used.
    if (!self) co_return;
    choose(chosen);
}

// An empty choice leaves everything as it was. Otherwise the new value is stored before the
// callback runs, so a callback that reads the picker sees it. Choosing the current value again
// still calls onChange_.
void PickerField::choose(const std::optional<PickOption>& chosen) {
    if (!chosen) return;
    setValue(chosen->first);
    if (onChange_) onChange_(chosen->first);
}

// ---- Pill ----

Pill::Pill(const QString& text, std::optional<QColor> fill, std::optional<QColor> ink, std::optional<QColor> border, QWidget* parent)
    : QLabel(text, parent) {
    const KTokens& t = blockTokens();
    fill_ = fill.value_or(mailColor(t.accentWeak));
    // The border follows the fill when only a fill is given, which makes it invisible. With
    // neither, both take the theme's weak accent; with both, each keeps its own colour.
    border_ = border ? *border : (fill ? *fill : mailColor(t.accentWeak));
    ink_ = ink.value_or(mailColor(t.accentInk));
    setTextFormat(Qt::PlainText);
    setObjectName(QStringLiteral("lettra-pill"));
    // Keeps the pill at the size of its text instead of letting a row stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 2px 8px;"
                                 " font-size: 11px; font-weight: 700; }")
                      .arg(fill_.name(QColor::HexArgb), ink_.name(QColor::HexArgb), border_.name(QColor::HexArgb)));
}

// ---- RadioRow ----

RadioRow::RadioRow(bool selected, const QString& title, const QString& subtitle, std::function<void()> onTap, Pill* pill,
                   QWidget* parent)
    : QAbstractButton(parent), selected_(selected), title_(title) {
    setCursor(Qt::PointingHandCursor);
    const KTokens& t = blockTokens();
    auto* outer = new QVBoxLayout(this);
    // The 10 pixels at the bottom are the gap between cards, and paintEvent() leaves the same
    // strip unpainted. Change both together.
    outer->setContentsMargins(0, 0, 0, 10);
    auto* row = new QHBoxLayout;
    // The left margin makes room for the painted circle, which ends at 13 + 18 = 31 pixels, so 13
    // pixels remain before the text.
    row->setContentsMargins(44, 12, 12, 12);
    auto* col = new QVBoxLayout;
    col->setSpacing(3);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(blockText(title, this, QStringLiteral("font-size: 14.5px; font-weight: 600; color: %1;").arg(blockCss(t.text)), false));
    if (pill) {
        // The row takes ownership of the pill, and the pill ignores the mouse so that clicking it
        // also selects the row.
        pill->setParent(this);
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        head->addWidget(pill);
    }
    head->addStretch();
    col->addLayout(head);
    col->addWidget(blockText(subtitle, this, QStringLiteral("font-size: 12.5px; color: %1;").arg(blockCss(t.muted))));
    row->addLayout(col, 1);
    outer->addLayout(row);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

// Only the owner calls this; a click does not change selected_, so clearing the other radios of a
// group is the owner's task too.
void RadioRow::setSelected(bool on) {
    selected_ = on;
    update();
}

void RadioRow::paintEvent(QPaintEvent*) {
    const KTokens& t = blockTokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In a row 70 pixels high the card takes the upper 60. Moving each edge in by half a pixel
    // centres the 1 pixel outline on whole pixels and keeps it sharp and unclipped.
    const QRectF card = QRectF(rect().adjusted(0, 0, 0, -10)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(mailColor(selected_ ? t.accent : t.divider), 1));
    p.setBrush(mailColor(selected_ ? t.accentWeak : t.background));
    p.drawRoundedRect(card, 12, 12);
    const QRectF circle(12 + 1, 12 + 1 + 1, 18, 18);
    p.setPen(QPen(mailColor(selected_ ? t.accent : t.divider), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(t.accent));
        // Both radii are 4.5, giving a dot 9 pixels wide inside the 18 pixel circle.
        p.drawEllipse(circle.center(), 4.5, 4.5);
    }
}

// ---- SwitchRow ----

namespace {
class SettingsToggle : public QAbstractButton {
public:
    explicit SettingsToggle(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setFixedSize(44, 26);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KTokens& t = lettraTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(isChecked() ? t.accent : t.divider));
        p.drawRoundedRect(QRectF(rect()), 13, 13);
        p.setBrush(Qt::white);
        // The knob keeps 3 pixels from either end: 3 when off, and 44 - 20 - 3 = 21 when on.
        p.drawEllipse(QRectF(isChecked() ? 21 : 3, 3, 20, 20));
    }
};
}  // namespace

// value_ is the state the owner last set, and the inner toggle only mirrors it. A click on the
// toggle or elsewhere on the row asks for the opposite state through onChange_, and nothing moves
// until the owner calls setValue() or rebuilds the row.
SwitchRow::SwitchRow(bool value, const QString& title, const QString& subtitle, std::function<void(bool)> onChange, QWidget* parent)
    : QAbstractButton(parent), value_(value), title_(title), subtitle_(htmlToText(subtitle)), onChange_(std::move(onChange)) {
    setCursor(Qt::PointingHandCursor);
    const KTokens& t = blockTokens();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(8);
    auto* col = new QVBoxLayout;
    col->setSpacing(3);
    col->addWidget(blockText(title, this, QStringLiteral("font-size: 14.5px; font-weight: 600; color: %1;").arg(blockCss(t.text))));
    auto* sub = blockText(subtitle_, this, QStringLiteral("font-size: 12.5px; color: %1;").arg(blockCss(t.muted)));
    sub->setObjectName(QStringLiteral("lettra-switch-subtitle"));
    col->addWidget(sub);
    row->addLayout(col, 1);
    switch_ = new SettingsToggle(this);
    switch_->setObjectName(QStringLiteral("lettra-switch"));
    switch_->setChecked(value);
    row->addWidget(switch_);
    connect(switch_, &QAbstractButton::clicked, this, [this](bool checked) {
        // A checkable button has already flipped itself when clicked arrives. With value_ false,
        // checked is true here: the toggle goes back to off and onChange_ receives true.
        // setChecked() does not emit clicked, so this cannot loop.
        switch_->setChecked(value_);  // the owner decides
        if (onChange_) onChange_(checked);
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onChange_) onChange_(!value_);
    });
}

// Leaves onChange_ alone, so an owner can call it from inside that callback without starting
// another round.
void SwitchRow::setValue(bool on) {
    value_ = on;
    switch_->setChecked(on);
}

void SwitchRow::paintEvent(QPaintEvent*) {
    const KTokens& t = blockTokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(mailColor(t.divider), 1));
    p.setBrush(mailColor(t.background));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- Swatch ----

Swatch::Swatch(const QColor& colour, bool selected, bool custom, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), colour_(colour), selected_(selected), custom_(custom) {
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void Swatch::paintEvent(QPaintEvent*) {
    const KTokens& t = blockTokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 32 pixel disc sits in the middle of the 44 pixel click area: 6 + 32 + 6 = 44.
    const QRectF c(6, 6, 32, 32);
    p.setBrush(colour_);
    p.setPen(selected_ ? QPen(mailColor(t.text), 3) : QPen(mailColor(t.divider), 1));
    // The inset is half the pen width, 1.5 for the 3 pixel ring and 0.5 for the 1 pixel one. The
    // outer edge then stays on the 32 pixel circle, and selecting a colour does not make the disc
    // grow.
    p.drawEllipse(c.adjusted(selected_ ? 1.5 : 0.5, selected_ ? 1.5 : 0.5, selected_ ? -1.5 : -0.5, selected_ ? -1.5 : -0.5));
    if (custom_) p.drawImage(QRectF(c.center().x() - 7.5, c.center().y() - 7.5, 15, 15), KIcon::image(QStringLiteral("edit"), 15, Qt::white, 2.0));
}

SaveFoot saveFoot(QWidget* parent, const QString& text, const QString& objectName) {
    const KTokens& t = blockTokens();
    auto* foot = new QWidget(parent);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 12);
    auto* button = new QPushButton(text, foot);
    button->setObjectName(objectName);
    button->setFixedHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                         " font-size: 15px; font-weight: 600; } QPushButton:disabled { background: %2; }")
                              .arg(mailColor(t.accent).name(), mailColor(t.accent).lighter(130).name()));
    // The ring is laid out inside the button, with a stretch on both sides to centre it. It starts
    // hidden, and the caller shows it while a save runs, as SubPage::setBusy() does.
    auto* ringRow = new QHBoxLayout(button);
    ringRow->setContentsMargins(0, 0, 0, 0);
    auto* ring = new quilta::Spinner(20, Qt::white, button);
    ring->hide();
    ringRow->addStretch();
    ringRow->addWidget(ring);
    ringRow->addStretch();
    footRow->addWidget(button);
    // The three pointers are for access only: foot belongs to parent, and the button and ring
    // belong to foot. The caller still adds foot to a layout.
    return {foot, button, ring};
}

}  // namespace lettra
