/*
 * Provides the custom-painted building blocks of the settings pages: the row, the card that stacks
 * rows with dividers, the note, and the check or radio row of dialogs. A settings row stores what
 * its owner sets and computes its whole layout from its width in geometryFor(), which size hints,
 * painting and child placement share so that they agree. Input flows the other way, as signals:
 * the row does not change its own switch or selection, and the owner answers by calling the
 * setter. The check row of dialogs differs, as it toggles itself like a normal button.
 */
#include "widgets/settings/settings_rows.h"

#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

namespace {

// Measures for geometryFor(). Text starts at 16 without an icon and at 16 + 18 + 14 = 48 with one.
constexpr double kRowPadX = 16;
constexpr double kRowPadY = 12;
constexpr double kRowIcon = 18;
constexpr double kRowIconGap = 14;
constexpr double kRowTrailingGap = 12;
constexpr double kRowMinHeight = 48;
constexpr double kRowSubtitleGap = 2;
constexpr double kRowPillGap = 6;
constexpr double kSwitchW = 36;
constexpr double kSwitchH = 20;

// Measuring and painting both take their fonts from these two functions; a font changed in one
// place alone would make text overflow its computed rectangle.
QFont settingsTitleFont() { return uiFont(14, 500); }
QFont settingsSubtitleFont() { return uiFont(12.5); }

}  // namespace

// ---- SettingsRow ------------------------------------------------------------------------------

SettingsRow::SettingsRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent), title_(title), subtitle_(subtitle), iconColor_(Tone::accent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    refreshAccessible();
    followTextScale(this);
}

// The row has no parent yet; the layout it is added to gives it one. Its subtitle is held to one
// line, while a title may still take two.
SettingsRow* SettingsRow::nav(const QString& icon, const QString& title, const QString& subtitle) {
    auto* row = new SettingsRow(title, subtitle);
    row->setIconName(icon);
    row->setSubtitleLines(1);
    row->setTrailing(Trailing::Chevron);
    return row;
}

// Rows are not grouped here: the owner has to clear the old row and select the new one itself.
SettingsRow* SettingsRow::radio(const QString& title, const QString& subtitle, bool selected) {
    auto* row = new SettingsRow(title, subtitle);
    row->setTrailing(Trailing::Check);
    row->setSelected(selected);
    return row;
}

SettingsRow* SettingsRow::toggle(const QString& title, const QString& subtitle, bool on) {
    auto* row = new SettingsRow(title, subtitle);
    row->setTrailing(Trailing::Switch);
    row->setOn(on);
    return row;
}

// A longer title can wrap to a second line and make the row taller, hence updateGeometry() besides
// the repaint.
void SettingsRow::setTitle(const QString& title) {
    title_ = title;
    refreshAccessible();
    updateGeometry();
    update();
}

void SettingsRow::setSubtitle(const QString& subtitle) {
    subtitle_ = subtitle;
    placeSubtitleLabel();
    refreshAccessible();
    updateGeometry();
    update();
}

// Negative counts become 0. placeSubtitleLabel() elides for exactly 1 and wraps for every other
// value.
void SettingsRow::setSubtitleLines(int lines) {
    subtitleLines_ = std::max(0, lines);
    updateGeometry();
    update();
}

// Moves the subtitle from painted text into a child label, which can be found by its object name.
// The first call creates the label, later ones rename it, and paintEvent() stops drawing the
// subtitle itself.
void SettingsRow::setSubtitleKey(const QString& key) {
    if (!subtitleLabel_) {
        subtitleLabel_ = new QLabel(this);
        // Lets clicks on the subtitle reach the row; otherwise the label would be the widget under
        // the mouse.
        subtitleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps characters such as < and & in a subtitle literal instead of having them read as
        // rich text.
        subtitleLabel_->setTextFormat(Qt::PlainText);
        subtitleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A style sheet, since the pages' scroll areas style their children.
        subtitleLabel_->setStyleSheet(QStringLiteral("color: #64748B; background: transparent;"));
    }
    subtitleLabel_->setObjectName(key);
    placeSubtitleLabel();
}

// Derives font, text and position again from the current width. The elided text goes into the
// label alone; subtitle_ stays complete, so a wider row can show more of it.
void SettingsRow::placeSubtitleLabel() {
    if (!subtitleLabel_) return;
    const Geometry g = geometryFor(width());
    const QFont font = settingsSubtitleFont();
    subtitleLabel_->setFont(font);
    subtitleLabel_->setText(subtitleLines_ == 1 ? elide(font, subtitle_, g.subtitle.width()) : subtitle_);
    subtitleLabel_->setWordWrap(subtitleLines_ != 1);
    // toAlignedRect() rounds outwards, so fractional edges do not cut off a pixel of text.
    subtitleLabel_->setGeometry(g.subtitle.toAlignedRect());
    subtitleLabel_->setVisible(!subtitle_.isEmpty());
}

void SettingsRow::setIconName(const QString& icon) {
    icon_ = icon;
    updateGeometry();
    update();
}

void SettingsRow::setTrailing(Trailing trailing) {
    trailing_ = trailing;
    syncSpinner();
    refreshAccessible();
    updateGeometry();
    update();
}

// No updateGeometry() is needed, since geometryFor() reserves the check mark's room in both
// states.
void SettingsRow::setSelected(bool selected) {
    selected_ = selected;
    refreshAccessible();
    update();
}

void SettingsRow::setOn(bool on) {
    on_ = on;
    refreshAccessible();
    update();
}

void SettingsRow::setDanger(bool danger) {
    danger_ = danger;
    update();
}

// Inert rows ignore taps and keys, take no focus and show no hover. The paler look is separate and
// comes from setDimmed().
void SettingsRow::setInert(bool inert) {
    inert_ = inert;
    setCursor(inert ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(inert ? Qt::NoFocus : Qt::TabFocus);
    update();
}

void SettingsRow::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    update();
}

// The pill takes width from the title, which may then wrap, so the height has to be asked for
// again.
void SettingsRow::setPill(std::optional<PillSpec> pill) {
    pill_ = std::move(pill);
    updateGeometry();
    update();
}

void SettingsRow::refreshAccessible() {
    QString name = title_;
    if (!subtitle_.isEmpty()) name += QStringLiteral(", ") + subtitle_;
    setAccessibleName(name);
    // Has to come before setChecked(), which has no effect on a button that is not checkable.
    setCheckable(trailing_ == Trailing::Switch || trailing_ == Trailing::Check);
    // The accessible state mirrors the owner's value; QAbstractButton's own toggling stays off.
    QAbstractButton::setChecked(trailing_ == Trailing::Switch ? on_ : selected_);
}

void SettingsRow::syncSpinner() {
    if (trailing_ == Trailing::Spinner) {
        if (!spinner_) {
            spinner_ = new Spinner(16, Tone::accent, this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            spinner_->show();
        }
    } else if (spinner_) {
        // The pointer is cleared at once although the deletion waits for the event loop, so a
        // quick return to Spinner creates a new one instead of reusing a dying one.
        spinner_->deleteLater();
        spinner_ = nullptr;
    }
}

// Danger counts as having no trailing mark, in line with paintEvent(), which returns before
// drawing one.
double SettingsRow::trailingWidth() const {
    if (danger_) return 0;
    switch (trailing_) {
    case Trailing::None: return 0;
    case Trailing::Chevron: return 18;
    case Trailing::Check: return selected_ ? 20 : 0;
    case Trailing::Switch: return kSwitchW;
    case Trailing::Spinner: return 16;
    case Trailing::Lock: return 16;
    }
    return 0;
}

// Lays everything out from top 0, then moves the text block down to centre it. At width 360 with
// icon and chevron, text starts at 48 and ends at 360 - 16 - (18 + 12) = 314, a column of 266. A
// title 20 high alone needs 20 + 24 = 44, so the row takes the minimum of 48 and the title starts
// at 14.
SettingsRow::Geometry SettingsRow::geometryFor(double width) const {
    Geometry g;
    double x = kRowPadX;
    if (!icon_.isEmpty()) {
        g.icon = QRectF(x, 0, kRowIcon, kRowIcon);
        x += kRowIcon + kRowIconGap;
    }
    // The check mark's room is kept whether or not the row is selected, so titles do not jump.
    double trail = trailing_ == Trailing::Check ? 20 : trailingWidth();
    const double right = width - kRowPadX - (trail > 0 ? trail + kRowTrailingGap : 0);
    // The lower bounds here and for the title keep widths positive in a very narrow row: at 60
    // with icon and chevron, right - x is 14 - 48 = -34, and 20 is used.
    const double column = std::max(20.0, right - x);
    const QFont tf = settingsTitleFont();
    double pillW = 0;
    if (pill_) pillW = pillSize(*pill_).width() + kRowPillGap;
    // The pill narrows the title alone; the subtitle keeps the full column.
    const double titleW = std::max(10.0, column - pillW);
    const double titleH = TextBlock::heightFor(tf, title_, titleW, 0, 2);
    double textH = titleH;
    g.title = QRectF(x, 0, titleW, titleH);
    if (pill_) {
        const QSizeF ps = pillSize(*pill_);
        // The pill follows the end of the title, but no further than the title's width. In a
        // column of 266 with a pill 40 wide, titleW is 220: a title of 80 puts the pill at 48 + 80
        // + 6 = 134, and one that wraps puts it at 274, ending exactly at 314.
        const double used = std::min(titleW, textWidth(tf, title_));
        g.pill = QRectF(x + used + kRowPillGap, (lineHeight(tf) - ps.height()) / 2, ps.width(), ps.height());
    }
    if (!subtitle_.isEmpty()) {
        const double subH = TextBlock::heightFor(settingsSubtitleFont(), subtitle_, column, 1.3, subtitleLines_);
        g.subtitle = QRectF(x, titleH + kRowSubtitleGap, column, subH);
        textH += kRowSubtitleGap + subH;
    }
    // Rounded up, so that the cast to int in heightForWidth() does not cut a fraction off the last
    // line.
    g.height = std::max(kRowMinHeight, std::ceil(textH + 2 * kRowPadY));
    const double top = (g.height - textH) / 2;
    g.title.translate(0, top);
    // An absent pill or subtitle stays null after the move, because isNull() looks at the size and
    // not at the position.
    g.pill.translate(0, top);
    g.subtitle.translate(0, top);
    if (!g.icon.isNull()) g.icon.moveTop((g.height - kRowIcon) / 2);
    if (trail > 0) {
        // The switch is wider than high; the other marks are squares, so their width serves as
        // height.
        const double th = trailing_ == Trailing::Switch ? kSwitchH : trail;
        g.trailing = QRectF(width - kRowPadX - trail, (g.height - th) / 2, trail, th);
    }
    return g;
}

QSize SettingsRow::sizeHint() const { return QSize(360, heightForWidth(360)); }

QSize SettingsRow::minimumSizeHint() const { return QSize(160, int(kRowMinHeight)); }

int SettingsRow::heightForWidth(int width) const { return int(geometryFor(width).height); }

void SettingsRow::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The label and the spinner are child widgets and not part of paintEvent(), so they have to be
    // moved when the width changes.
    placeSubtitleLabel();
    if (spinner_) {
        const Geometry g = geometryFor(width());
        spinner_->setGeometry(g.trailing.toAlignedRect());
    }
}

void SettingsRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    if (dimmed_) p.setOpacity(0.55);
    if ((hovered_ || hasFocus()) && !inert_) p.fillRect(rect(), rowHoverColor());
    const Geometry g = geometryFor(width());
    // Danger wins over selection, and selection colours the title just on rows with a check mark.
    const QColor titleColor = danger_ ? Tone::danger : (selected_ && trailing_ == Trailing::Check ? Tone::accentStrong : Tone::ink);
    if (!g.icon.isNull()) paintIcon(p, g.icon, icon_, danger_ ? Tone::danger : iconColor_, kRowIcon);
    TextBlock::paint(p, g.title.topLeft(), settingsTitleFont(), title_, g.title.width(), 0, 2, titleColor);
    if (pill_ && !g.pill.isNull()) paintPill(p, g.pill, *pill_);
    // With a label in place the text would otherwise be drawn twice.
    if (!subtitle_.isEmpty() && !subtitleLabel_)
        TextBlock::paint(p, g.subtitle.topLeft(), settingsSubtitleFont(), subtitle_, g.subtitle.width(), 1.3, subtitleLines_,
                         Tone::slate500);
    if (danger_ || g.trailing.isNull()) return;
    switch (trailing_) {
    case Trailing::Chevron: paintIcon(p, g.trailing, QStringLiteral("chevron_right"), Tone::slate400, 18); break;
    case Trailing::Check:
        if (selected_) paintIcon(p, g.trailing, QStringLiteral("check"), Tone::accentStrong, 20);
        break;
    case Trailing::Lock: paintIcon(p, g.trailing, QStringLiteral("lock"), Tone::slate400, 16); break;
    case Trailing::Switch: {
        const QRectF track = g.trailing;
        const QColor on = uiTheme().scheme.primary;
        p.setPen(Qt::NoPen);
        p.setBrush(on_ ? on : Tone::slate300);
        // setOpacity() replaces the earlier value, so a dimmed row is skipped here and keeps its
        // 0.55.
        if (inert_ && !dimmed_) p.setOpacity(0.6);
        p.drawRoundedRect(track, kSwitchH / 2, kSwitchH / 2);
        // The knob is 20 - 4 = 16 wide with 2 around it. On a row 360 wide the track runs from 308
        // to 344, so the knob starts at 310 when off and at 344 - 2 - 16 = 326 when on.
        const double d = kSwitchH - 4;
        const double knobX = on_ ? track.right() - 2 - d : track.left() + 2;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(knobX, track.top() + 2, d, d));
        break;
    }
    // The spinner is a child widget that draws itself.
    case Trailing::Spinner:
    case Trailing::None: break;
    }
}

// Announces the wish and leaves on_ alone: with on_ false it emits tapped, then switched(true),
// and the switch stays off until the owner calls setOn(true). Handlers of tapped must not delete
// the row on the spot, as trailing_ is read afterwards.
void SettingsRow::activate() {
    if (inert_) return;
    emit tapped();
    if (trailing_ == Trailing::Switch) emit switched(!on_);
}

void SettingsRow::mousePressEvent(QMouseEvent* event) {
    if (inert_) {
        // Accepted so that the press does not travel on to the parent widget.
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

// Does not call QAbstractButton for a release, which would toggle a checkable row by itself and
// emit clicked. Owners therefore listen to tapped or switched. A release outside the row cancels
// the tap.
void SettingsRow::mouseReleaseEvent(QMouseEvent* event) {
    if (inert_ || event->button() != Qt::LeftButton || !isDown()) {
        if (isDown()) setDown(false);
        event->accept();
        return;
    }
    setDown(false);
    if (rect().contains(event->position().toPoint())) activate();
    event->accept();
}

void SettingsRow::keyPressEvent(QKeyEvent* event) {
    // Space is handled here too, since the base class would turn it into its own click and toggle.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SettingsRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- SettingsCard -----------------------------------------------------------------------------

namespace {

class SettingsDivider : public QWidget {
public:
    SettingsDivider() {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Tone::slate100);
    }
};

}  // namespace

SettingsCard::SettingsCard(const QList<QWidget*>& rows, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    column_ = new QWidget;
    // This layout has to exist before setRows() runs at the end of the constructor.
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    card_ = new KCard(column_, QMargins(0, 0, 0, 0), QMargins(12, 0, 12, 0));
    outer->addWidget(card_);
    setRows(rows);
}

void SettingsCard::setRows(const QList<QWidget*>& rows) {
    // Rows listed again stay; the others (and the dividers) go.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        // Dividers are never part of the new list, so they always go. Deleting a layout item does
        // not delete its widget, which is why a row that is listed again survives.
        if (QWidget* w = item->widget(); w && !rows.contains(w)) {
            // Hidden right away because deleteLater() acts after control returns to the event
            // loop, and the row would stay visible without a layout until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    bool first = true;
    for (QWidget* row : rows) {
        // Null entries are skipped before the divider is added: A, null, B gives A, one divider,
        // B.
        if (!row) continue;
        if (!first) layout_->addWidget(new SettingsDivider);
        first = false;
        layout_->addWidget(row);
        row->show();
        rows_.append(row);
    }
}

// Rows are held by QPointer, so one deleted elsewhere reads as null and is left out instead of
// dangling.
QList<QWidget*> SettingsCard::rows() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& row : rows_)
        if (row) out.append(row);
    return out;
}

// The fixed object name belongs to the text inside; a caller can name the returned holder without
// losing it.
QWidget* settingsNote(const QString& text, const QMargins& margins) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    auto* note = new TextBlock(text, [] { return uiFont(12); }, Tone::slate500, 1.35);
    note->setObjectName(QStringLiteral("settings-note"));
    layout->addWidget(note);
    return holder;
}

QWidget* settingsDivider() { return new SettingsDivider; }

// ---- SettingsDialogRow ------------------------------------------------------------------------

SettingsDialogRow::SettingsDialogRow(Glyph glyph, const QString& text, bool on, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), current_(on) {
    // Check rows use the button's own checked state and emit toggled. Radio rows stay uncheckable:
    // current_ is fixed at construction and a click just reports clicked, which fits a dialog that
    // closes on the choice.
    if (glyph_ == Glyph::CheckBox) {
        setCheckable(true);
        setChecked(on);
    }
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTextScale(this);
}

QSize SettingsDialogRow::sizeHint() const {
    const bool box = glyph_ == Glyph::CheckBox;
    // The lead must equal the text start in paintEvent(): 56 for a check row and 60 for a radio
    // row. A text 100 wide thus asks for 56 + 100 + 24 = 180, or 184 with the radio glyph.
    const double lead = box ? 24 + 20 + 12 : 24 + 22 + 14;
    const double least = box ? 40.0 : 44.0;
    return QSize(int(lead + textWidth(uiFont(14), text()) + 24), int(std::max(least, lineHeight(uiFont(14)) + (box ? 16 : 18))));
}

void SettingsDialogRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    if (hasFocus() || underMouse()) p.fillRect(rect(), rowHoverColor());
    QRectF glyph;
    if (glyph_ == Glyph::CheckBox) {
        glyph = QRectF(24, (height() - 18) / 2.0, 18, 18);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(uiTheme().scheme.primary);
            p.drawRoundedRect(glyph, 3, 3);
            paintIcon(p, glyph, QStringLiteral("check"), Qt::white, 16);
        } else {
            // The outline is 2 thick and centred on its path, so the path is inset by 1 to keep
            // the stroke inside the 18 square.
            p.setPen(QPen(Tone::slate400, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(glyph.adjusted(1, 1, -1, -1), 2, 2);
        }
    } else {
        glyph = QRectF(24, (height() - 22) / 2.0, 22, 22);
        paintIcon(p, glyph, current_ ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                  current_ ? uiTheme().scheme.primary : Tone::slate400, 22);
    }
    p.setFont(uiFont(14));
    p.setPen(Tone::ink);
    // The 38 is the gap of 14 after the glyph plus the right margin of 24. The check glyph ends at
    // 42, so its text starts at 56; the radio glyph ends at 46, giving 60.
    p.drawText(QRectF(glyph.right() + 14, 0, width() - glyph.right() - 38, height()), Qt::AlignLeft | Qt::AlignVCenter,
               text());
}

void SettingsDialogRow::enterEvent(QEnterEvent* event) {
    // paintEvent() reads the hover state from underMouse(), so entering and leaving need no flag,
    // just a repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsDialogRow::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace quilta
