/*
 * Shows a RecipientController as a wrapping line of chips with a text input, and offers contacts
 * while the user types. onInput() passes typed text to the controller and starts a short timer
 * that ends in search(); the answer fills the menu, whose rows call pick(). A comma, a semicolon,
 * Enter or leaving the field runs commit(), which has the controller turn the text into
 * recipients. The controller holds the data, and its changed signal makes rebuild() create the
 * chips afresh. seq_ numbers the searches, so raising it makes answers still on their way count
 * for nothing.
 */
#include "mail/widgets/recipient_field.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <cmath>

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// Chips, the input and the trailing controls flowing left to right, wrapping, 6 px apart.
class RecipientFlow : public QLayout {
public:
    explicit RecipientFlow(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 8, 0, 8); }
    ~RecipientFlow() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // value() gives null for an index out of range, which is how QLayout's callers find the end.
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placement without moving anything, so the height promised for a width is the
    // height later used.
    int heightForWidth(int w) const override { return place(QRect(0, 0, w, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    // The largest single item sets the minimum, since the rest can wrap below it. sizeHint()
    // returns the same, leaving the real height to heightForWidth().
    QSize minimumSize() const override {
        QSize s(0, 0);
        for (QLayoutItem* item : items_) s = s.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return s + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        place(r, true);
    }

private:
    // Lays the items out in rows and returns the total height with margins. For a width of 300 and
    // items 120, 120 and 100 wide, all 32 high, the third would end at 252 + 100 = 352, so it
    // wraps: 8 + 32 + 6 + 32 + 8 = 86.
    int place(const QRect& r, bool apply) const {
        const QMargins m = contentsMargins();
        const QRect area = r.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
        const int gap = 6;
        int x = area.x();
        int y = area.y();
        int rowH = 0;
        QList<std::pair<QLayoutItem*, QRect>> row;
        // An item can be centred in its row only when the tallest one is known, so a row is
        // collected first and placed when it ends.
        auto flush = [&] {
            for (auto& [item, g] : row) {
                g.moveTop(y + (rowH - g.height()) / 2);
                if (apply) item->setGeometry(g);
            }
            row.clear();
        };
        for (QLayoutItem* item : items_) {
            // Items of hidden widgets count as empty and take neither room nor a gap.
            if (item->isEmpty()) continue;
            QSize s = item->sizeHint();
            s.setWidth(std::min(s.width(), std::max(1, area.width())));
            // QRect::right() is the last pixel inside, hence the + 1. The first test keeps an item
            // at the start of a row from wrapping, which would leave an empty row above it.
            if (x > area.x() && x + s.width() > area.right() + 1) {
                flush();
                x = area.x();
                y += rowH + gap;
                rowH = 0;
            }
            row.append({item, QRect(QPoint(x, y), s)});
            x += s.width() + gap;
            rowH = std::max(rowH, s.height());
        }
        flush();
        return y + rowH - r.y() + m.bottom();
    }
    QList<QLayoutItem*> items_;
};

// One recipient: a pill with the avatar, the shown text and (while enabled) a remove mark.
class RecipientChipView : public QWidget {
public:
    RecipientChipView(const Recipient& r, bool removable, QWidget* parent) : QWidget(parent), r_(r), removable_(removable) {
        setObjectName(QStringLiteral("lettra-recipient-chip"));
        // The chip shows the name when there is one, so the tooltip is where the address can be
        // read.
        setToolTip(r.email);
    }
    std::function<void()> onRemove;
    QString shown() const { return r_.shown(); }
    QSize sizeHint() const override {
        // The text's advance is rounded up (and a pixel added), so a whole address is never
        // elided by the few fractions of a pixel its glyphs add up to.
        const int textW = int(std::ceil(QFontMetricsF(fontMetrics13Font()).horizontalAdvance(r_.shown()))) + 1;
        // A removable chip with textW = 80 is 35 + 80 + 24 = 139 px wide. drawnText() and
        // paintEvent() subtract the same amounts, so the three must change together.
        const int w = kTextX + textW + (removable_ ? 24 : 12);
        return {std::min(w, RecipientField::kChipMaxWidth), 32};
    }
    // The text as drawn at the chip's width (elided only when the chip is at its widest).
    QString drawnText() const {
        const int textW = width() - kTextX - (removable_ ? 24 : 12);
        return fontMetrics13().elidedText(r_.shown(), Qt::ElideRight, textW);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KTokens& t = lettraTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(t.accentWeak));
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        KAvatarLook look;
        look.name = r_.shown();
        look.email = r_.email;
        look.size = 24;
        look.photo = r_.hasAvatar;
        paintKAvatar(p, QRect(4, (height() - 24) / 2, 24, 24), look);
        // The same font as fontMetrics13Font(); if they differ, the measured width no longer fits
        // the drawn text.
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(mailColor(t.accentInk));
        const int textW = width() - kTextX - (removable_ ? 24 : 12);
        p.drawText(QRect(kTextX, 0, textW, height()), Qt::AlignVCenter | Qt::AlignLeft, drawnText());
        if (removable_) {
            const QRect x = removeRect();
            p.drawImage(x, KIcon::image(QStringLiteral("x"), 14, mailColor(t.accentInk), devicePixelRatioF()));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The 14 px mark reacts in a square 5 px larger on each side, 24 px in all. Clicks
        // elsewhere on the chip do nothing.
        if (removable_ && removeRect().adjusted(-5, -5, 5, 5).contains(e->position().toPoint()) && onRemove) onRemove();
    }

private:
    static constexpr int kTextX = 4 + 24 + 7;  // the avatar and its gap
    QRect removeRect() const { return QRect(width() - 19, (height() - 14) / 2, 14, 14); }
    QFont fontMetrics13Font() const {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        return f;
    }
    QFontMetrics fontMetrics13() const { return QFontMetrics(fontMetrics13Font()); }
    Recipient r_;
    bool removable_;
};

// One suggestion row of the menu; it never takes the focus, so the input keeps it.
class RecipientSuggestionRow : public QWidget {
public:
    RecipientSuggestionRow(const Contact& c, QWidget* parent) : QWidget(parent), c_(c) {
        // The lower row holds just the address, the higher one a name above an address. showMenu()
        // adds these heights up, so they have to be fixed before the row is used.
        setFixedHeight(c.name.isEmpty() ? 46 : 52);
        setFocusPolicy(Qt::NoFocus);
        // Makes the row repaint when the pointer enters or leaves, which the underMouse() test in
        // paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> onPick;

protected:
    void paintEvent(QPaintEvent*) override {
        const KTokens& t = lettraTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(mailColor(t.highlight));
            p.drawRoundedRect(rect(), 8, 8);
        }
        KAvatarLook look;
        look.name = c_.name.isEmpty() ? c_.email : c_.name;
        look.email = c_.email;
        look.size = 30;
        look.photo = c_.hasAvatar;
        paintKAvatar(p, QRect(10, (height() - 30) / 2, 30, 30), look);
        const int x = 10 + 30 + 11;
        const int w = width() - x - 10;
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(mailColor(t.text));
        const QString first = c_.name.isEmpty() ? c_.email : c_.name;
        // Without a name the address is already the main text, so it is centred and the second
        // line is left out.
        if (c_.name.isEmpty()) {
            p.drawText(QRect(x, 0, w, height()), Qt::AlignVCenter, QFontMetrics(f).elidedText(first, Qt::ElideRight, w));
            return;
        }
        p.drawText(QRect(x, 8, w, 18), Qt::AlignVCenter, QFontMetrics(f).elidedText(first, Qt::ElideRight, w));
        QFont g = font();
        g.setPixelSize(12);
        p.setFont(g);
        p.setPen(mailColor(t.muted));
        p.drawText(QRect(x, 27, w, 16), Qt::AlignVCenter, QFontMetrics(g).elidedText(c_.email, Qt::ElideRight, w));
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onPick) onPick();
    }

private:
    Contact c_;
};

}  // namespace

// The controller and the session are kept by address, not copied. The session has to outlive the
// field's searches, each of which builds a MailApi on it.
RecipientField::RecipientField(RecipientController& controller, Params params, AppState& session, QWidget* parent)
    : QWidget(parent), controller_(&controller), params_(std::move(params)), session_(session) {
    setObjectName(QStringLiteral("lettra-recipient-field"));
    const KTokens& t = lettraTheme().tokens;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    line_ = new QWidget(this);
    line_->setObjectName(QStringLiteral("lettra-recipient-line"));
    line_->setAttribute(Qt::WA_StyledBackground);
    line_->setStyleSheet(QStringLiteral("#lettra-recipient-line { border-bottom: 1px solid %1; }").arg(mailColor(t.divider).name()));
    // The parent argument installs the flow as the layout of line_; rebuild() gets it back from
    // there.
    new RecipientFlow(line_);
    col->addWidget(line_);
    input_ = new QLineEdit(line_);
    input_->setObjectName(QStringLiteral("lettra-recipient-input"));
    input_->setPlaceholderText(params_.hint);
    input_->setFrame(false);
    input_->setMinimumWidth(120);
    input_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    input_->setStyleSheet(QStringLiteral("QLineEdit { font-size: 15px; background: transparent; color: %1; }").arg(mailColor(t.text).name()));
    input_->installEventFilter(this);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lettra-recipient-invalid"));
    note_->setTextFormat(Qt::PlainText);
    note_->setStyleSheet(QStringLiteral("font-size: 11.5px; color: #d93025;"));
    note_->hide();
    col->addWidget(note_);
    // The trailing widgets come from the caller and become children of the line, which then
    // deletes them with itself.
    for (QWidget* w : std::as_const(params_.trailing)) w->setParent(line_);
    // textEdited comes only from the user's edits, so a setText() made for the controller does not
    // return to onInput().
    connect(input_, &QLineEdit::textEdited, this, &RecipientField::onInput);
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        // Enter ends the typing: a search still on its way must not open the menu afterwards,
        // where the next click would land on it.
        dropPendingSearch();
        commit();
        hideMenu();
        input_->setFocus();
    });
    connect(controller_, &RecipientController::changed, this, &RecipientField::rebuild);
    connect(controller_, &RecipientController::inputChanged, this, [this] {
        // setText() moves the cursor to the end. The comparison leaves the input alone when the
        // controller merely repeats what was typed, so editing in the middle of the text works.
        if (controller_ && input_->text() != controller_->input()) input_->setText(controller_->input());
    });
    // The controller may already hold text and recipients, for which no signal will come.
    input_->setText(controller_->input());
    rebuild();
    // Queued, so the focus is set from the event loop, after the constructor has returned and the
    // caller could place the field.
    if (params_.autofocus) QMetaObject::invokeMethod(input_, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

RecipientField::~RecipientField() {
    debounce_.reset();
    // The menu is a child of the window, not of this field, so it would outlive the field, with
    // rows that call back into it.
    if (menu_) menu_->deleteLater();
}

void RecipientField::setFieldEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    input_->setEnabled(enabled);
    // A chip takes its remove mark at construction, so switching the field on or off needs new
    // chips.
    rebuild();
}

QStringList RecipientField::chipTexts() const {
    QStringList out;
    if (!controller_) return out;
    for (const Recipient& r : controller_->recipients()) out.append(r.shown());
    return out;
}

QStringList RecipientField::drawnChipTexts() const {
    QStringList out;
    // The cast holds because rebuild() puts nothing but RecipientChipView objects into chips_.
    for (QWidget* c : chips_) out.append(static_cast<const RecipientChipView*>(c)->drawnText());
    return out;
}

// isHidden() reflects the note's own state, so this also works before the window is shown.
QString RecipientField::invalidText() const { return note_->isHidden() ? QString() : note_->text(); }

void RecipientField::syncNote() {
    if (!controller_) return;
    const QString invalid = controller_->invalidEntry();
    note_->setText(invalid.isEmpty() ? QString() : L::t(QStringLiteral("app_cp_invalid_addr"), {{QStringLiteral("a"), invalid}}));
    note_->setVisible(!invalid.isEmpty());
}

bool RecipientField::menuShown() const { return menu_ && !suggestions_.isEmpty(); }

void RecipientField::rebuild() {
    if (!controller_) return;
    auto* flow = line_->layout();
    // The call may come from a chip's own mouse handler by way of onRemove, so the chips are left
    // for the event loop to delete.
    for (QWidget* c : std::as_const(chips_)) c->deleteLater();
    // Deleting a layout item leaves its widget alive: input_ and the trailing widgets survive the
    // emptying and go back in after the chips.
    chips_.clear();
    while (flow->count() > 0) delete flow->takeAt(0);
    const QList<Recipient>& rs = controller_->recipients();
    for (int i = 0; i < rs.size(); ++i) {
        auto* chip = new RecipientChipView(rs.at(i), enabled_, line_);
        // The index stays right because a change of the list replaces all chips and their
        // callbacks.
        chip->onRemove = [this, i] { removeChip(i); };
        chips_.append(chip);
        flow->addWidget(chip);
        // A new child of a visible parent starts hidden, and the flow skips hidden widgets.
        chip->show();
    }
    flow->addWidget(input_);
    for (QWidget* w : std::as_const(params_.trailing)) flow->addWidget(w);
    syncNote();
    line_->updateGeometry();
    updateGeometry();
}

void RecipientField::removeChip(int index) {
    if (!controller_ || !enabled_) return;
    controller_->removeAt(index);
    // The controller's signal rebuilds the chips but does not run the page's onChanged; changed()
    // does.
    changed();
}

void RecipientField::onInput(const QString& text) {
    if (!controller_) return;
    // setInvalidEntry() emits nothing, so the note is hidden by hand below.
    controller_->setInvalidEntry({});
    controller_->setInput(text);
    note_->hide();
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char(';'))) {
        dropPendingSearch();
        commit();
        hideMenu();
        return;
    }
    if (params_.onChanged) params_.onChanged();
    // Each edit replaces the timer, so a search starts only after a pause of kDebounceMs. A
    // request already sent keeps its number here; the text comparison in search() discards its
    // answer.
    debounce_.reset();
    const QString q = text.trimmed();
    if (q.isEmpty()) {
        dropPendingSearch();
        hideMenu();
        return;
    }
    QPointer<RecipientField> self(this);
    debounce_ = quilta::Clock::I().startTimer(kDebounceMs, [self, q] {
        if (self) quilta::fireAndForget(self->search(q));
    });
}

void RecipientField::commit() {
    if (!controller_) return;
    // An empty input with a refused entry still noted goes on below, so that the note is cleared.
    if (controller_->input().trimmed().isEmpty() && controller_->invalidEntry().isEmpty()) {
        if (params_.onChanged) params_.onChanged();
        return;  // nothing to turn into chips
    }
    const QStringList refused = controller_->commitPending();
    // Set before changed(), whose rebuild() copies it into the note. That call is needed even when
    // all parts are refused, because commitPending() then emits no changed().
    controller_->setInvalidEntry(refused.isEmpty() ? QString() : refused.first());
    changed();
}

void RecipientField::changed() {
    if (params_.onChanged) params_.onChanged();
    rebuild();
}

// q is taken by value, since the coroutine runs on after its caller's string may be gone.
QCoro::Task<void> RecipientField::search(QString q) {
    const int mine = ++seq_;
    QPointer<RecipientField> self(this);
    MailApi api(session_);
    try {
        const QList<Contact> found = co_await api.contacts(q);
        // The field may have been destroyed during the wait, so self is tested before any member
        // is touched. A different seq_ means a newer search, or that the typing ended; then the
        // menu is left as it is.
        if (!self || mine != self->seq_) co_return;
        // Answers for a text that is no longer in the field are stale.
        if (self->input_->text().trimmed() != q) {
            hideMenu();
            co_return;
        }
        suggestions_ = found.mid(0, kMaxSuggestions);
        if (suggestions_.isEmpty()) hideMenu();
        else showMenu();
    } catch (...) {
        // The same guard applies after a failure, which shows no message and just closes the menu.
        if (!self || mine != self->seq_) co_return;
        hideMenu();
    }
}

void RecipientField::dropPendingSearch() {
    // Stops a search that has not started yet; the new number below disowns one already waiting
    // for its answer.
    debounce_.reset();
    ++seq_;
}

void RecipientField::pick(const Contact& c) {
    if (!controller_) return;
    // For an address already in the list this adds nothing, yet the typed text is still cleared.
    // With the input empty, an answer for the old text no longer matches and cannot reopen the
    // menu.
    controller_->add(Recipient{c.email, c.name, c.hasAvatar});
    controller_->setInput({});
    input_->clear();
    controller_->setInvalidEntry({});
    hideMenu();
    input_->setFocus();
    changed();
}

void RecipientField::hideMenu() {
    // menuShown() looks at this list as well as at the menu, so both are reset together.
    suggestions_.clear();
    if (menu_) {
        menu_->hide();
        // Deferred because pick() calls this from inside a row's mouse handler, and its contact
        // lives in that row's callback.
        menu_->deleteLater();
        menu_ = nullptr;
    }
}

void RecipientField::showMenu() {
    if (menu_) menu_->deleteLater();
    // As a child of the window the menu can reach beyond the field's own area, and it stays an
    // ordinary widget, not a popup that takes the keyboard.
    QWidget* host = window();
    const KTokens& t = lettraTheme().tokens;
    auto* menu = new QFrame(host);
    menu->setObjectName(QStringLiteral("lettra-recipient-menu"));
    // If a click on the menu took the focus from the input, FocusOut would commit the half-typed
    // text and hide the menu before the row got its release.
    menu->setFocusPolicy(Qt::NoFocus);
    menu->setStyleSheet(QStringLiteral("#lettra-recipient-menu { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(mailColor(t.surface).name(), mailColor(t.border).name()));
    auto* col = new QVBoxLayout(menu);
    col->setContentsMargins(6, 6, 6, 6);
    col->setSpacing(0);
    // Starts with the 6 px margins at top and bottom; three rows with names give 12 + 3 * 52 =
    // 168.
    int h = 12;
    for (const Contact& c : std::as_const(suggestions_)) {
        auto* row = new RecipientSuggestionRow(c, menu);
        // The contact is copied, because pick() leads to hideMenu(), which clears suggestions_
        // while the contact is in use.
        row->onPick = [this, c] { pick(c); };
        col->addWidget(row);
        h += row->height();
    }
    const QPoint at = mapTo(host, QPoint(0, line_->height() + 4));
    menu->setGeometry(at.x(), at.y(), width(), std::min(h, 280));
    menu->show();
    menu->raise();
    menu_ = menu;
}

bool RecipientField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Backspace in an empty input takes the last chip. Auto-repeat is left out, so holding
            // the key to erase text stops before the chips.
            if (k->key() == Qt::Key_Backspace && !k->isAutoRepeat() && input_->text().isEmpty() && controller_ &&
                !controller_->recipients().isEmpty()) {
                controller_->removeLast();
                changed();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Another window taking the focus (or the window closing) is not leaving the field.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
                // The same order as for Enter: end the search, commit, then close the menu, so a
                // late answer cannot open it under a field the user has left.
                dropPendingSearch();
                commit();
                hideMenu();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecipientField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The input may grow to the field's width but its limit never falls below its minimum of 120
    // px.
    input_->setMaximumWidth(std::max(120, width()));
}

}  // namespace lettra
