/*
 * Builds the parts that task forms share: labelled tap fields, choice chips, the person picker,
 * the page frame and the floating error banner. The fields and chips keep no choice of their own;
 * they report it through a callback, and the owner draws them anew with the new value. For a
 * person, showPersonPicker() opens a sheet with a PersonPickerPanel, whose model rows are painted
 * by PersonRowDelegate, and the chosen id travels back through the sheet's closer. In the picker
 * the id 0 stands for "Nobody", while an empty result means that nothing was chosen.
 */
#include "screens/tasks/task_form_parts.h"

#include "widgets/surfaces.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/rows.h"
#include "widgets/ui_style.h"
#include "widgets/wrap_layout.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

namespace {

// Holds the function that may answer in place of the sheet; it is empty until one is set. It is
// returned by reference because setPersonPickerAnswer() assigns to it.
std::function<std::optional<qint64>(const QList<PersonEntry>&, std::optional<qint64>, bool)>& tfpPickerAnswer() {
    static std::function<std::optional<qint64>(const QList<PersonEntry>&, std::optional<qint64>, bool)> f;
    return f;
}

// The format is set before the text because a QLabel otherwise guesses: a name such as
// "<b>Ana</b>" would be drawn as bold markup and not as typed.
QLabel* tfpLabel(const QString& text, const QString& css) {
    auto* l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setStyleSheet(css);
    return l;
}

}  // namespace

// ---- FieldLabel ----

FieldLabel::FieldLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px; font-weight: 500; padding-bottom: 6px;"));
}

// ---- PickerField ----

PickerField::PickerField(const QString& label, const QString& value, const QString& icon, std::function<void()> onTap,
                         QWidget* trailing, bool placeholder, QWidget* parent)
    : QWidget(parent), value_(value), placeholder_(placeholder), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("pickerField"));
    // The member is tested, since the parameter has been moved from. Without a callback the field
    // shows an arrow and is left out of the tab order.
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(10);
    auto* ic = new QLabel;
    ic->setPixmap(iconPixmap(icon, 16, QColor(0x0A, 0x58, 0xCA)));
    ic->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(ic);
    auto* col = new QVBoxLayout;
    col->setSpacing(1);
    col->addWidget(tfpLabel(label, QStringLiteral("color: #94A3B8; font-size: 10px; background: transparent;")));
    QLabel* v = tfpLabel(value, placeholder ? QStringLiteral("color: #94A3B8; font-size: 14px; font-weight: 500; background: transparent;")
                                            : QStringLiteral("color: #1E293B; font-size: 14px; font-weight: 500; background: transparent;"));
    v->setObjectName(QStringLiteral("pickerValue"));
    v->setMinimumWidth(40);
    // With the Ignored policy a long value does not force the form wider. The label takes the
    // width that is left, at least 40 px.
    v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    col->addWidget(v);
    row->addLayout(col, 1);
    // Adding it to the layout makes it a child of this field, which then owns it.
    if (trailing) row->addWidget(trailing);
    if (!onTap_) setEnabled(true);
}

void PickerField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border is the only sign of keyboard focus. The half-pixel inset below puts the 1 px line
    // fully inside the widget, where its outer half would otherwise be cut off.
    p.setPen(QPen(hasFocus() ? QColor(0x93, 0xC5, 0xFD) : QColor(0xE2, 0xE8, 0xF0), 1));
    p.setBrush(QColor(0xF8, 0xFA, 0xFC));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void PickerField::tap() {
    if (onTap_) onTap_();
}

void PickerField::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the field cancels the tap. The callback may make the owner replace this
    // field, and the base handler still runs on it afterwards, so an owner must drop it with
    // deleteLater() and not delete it directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
    QWidget::mouseReleaseEvent(event);
}

void PickerField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        // The key ends here, so a parent does not act on the same Enter or Space.
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- ChoiceChips ----

ChoiceChips::ChoiceChips(const QList<QPair<QString, QString>>& options, const QString& selected,
                         std::function<void(const QString&)> onSelected, bool enabled, QWidget* parent)
    : QWidget(parent), onSelected_(std::move(onSelected)), enabled_(enabled) {
    auto* wrap = new WrapLayout(this, 6, 6, WrapLayout::HintIsMinimum | WrapLayout::NoClamp);
    for (const auto& o : options) {
        auto* chip = new QPushButton;
        // A single & in a button text marks a shortcut and is not drawn, so "R&D" is passed as
        // "R&&D". The replacement works on a copy because the option is const.
        chip->setText(QString(o.second).replace(QLatin1Char('&'), QLatin1String("&&")));
        chip->setObjectName(QStringLiteral("chip-") + o.first);
        chip->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Compared by key, not by label. A selected key that is not among the options leaves all
        // chips plain.
        const bool on = o.first == selected;
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: #EFF6FF; border: 1px solid #60A5FA; color: #1E3A8A;"
                                                " border-radius: 14px; padding: 5px 12px; font-size: 13px; font-weight: 600; }")
                               : QStringLiteral("QPushButton { background: white; border: 1px solid #CBD5E1; color: #334155;"
                                                " border-radius: 14px; padding: 5px 12px; font-size: 13px; }"));
        chip->setProperty("selected", on);
        const QString value = o.first;
        // The key is captured by value because the click comes long after the loop. A click only
        // reports it; the colours set above stay until the owner builds new chips.
        connect(chip, &QPushButton::clicked, this, [this, value] { choose(value); });
        wrap->addWidget(chip);
    }
}

void ChoiceChips::choose(const QString& value) {
    // Disabled chips remain enabled buttons and keep their normal look; their clicks are dropped
    // here.
    if (enabled_ && onSelected_) onSelected_(value);
}

// ---- people ----

QList<PersonEntry> filterPersonEntries(const QList<PersonEntry>& people, const QString& query) {
    // The whole query is one piece of text, looked for in name and subtitle without regard to
    // case: " sales " finds a person whose subtitle is "Sales Dept". A blank query returns
    // everybody, and the order of the list is kept.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return people;
    QList<PersonEntry> out;
    for (const PersonEntry& p : people)
        if (p.name.toLower().contains(q) || p.subtitle.toLower().contains(q)) out.append(p);
    return out;
}

namespace {

// The data of a row, written by rebuildRows() and read by the delegate and the panel. The name has
// a role of its own, so the display role stays empty.
enum PersonRole : int {
    PersonIdRole = Qt::UserRole + 1,
    PersonNameRole,
    PersonSubtitleRole,
    PersonPhotoRole,
    PersonSelectedRole,
};

// Row metrics: 8 px around a 32 px avatar, 12 px to the texts, room for the check at the end.
constexpr int kPersonRowHeight = 52;
constexpr int kPersonAvatar = 32;
// 8 + 32 + 12 = 52 px before the texts. With the 36 px kept at the right, a row 300 px wide leaves
// 212 px for them.
constexpr int kPersonTextLeft = 8 + kPersonAvatar + 12;
constexpr int kPersonTextRight = 36;

// personRowTexts() measures with these two fonts and the delegate draws with them. They must stay
// the same in both, or the cut would not fit the drawn text.
QFont personNameFont() { return uiFont(14, 500); }
QFont personSubtitleFont() { return uiFont(11); }

// Paints the picker's rows: avatar (or the "Nobody" sign), name and department cut to one line
// each, the chosen person's check; the keyboard's row outlined, the chosen one tinted.
class PersonRowDelegate : public QStyledItemDelegate {
public:
    // The view is the parent and so owns the delegate, which a view does not do by itself in
    // setItemDelegate().
    explicit PersonRowDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {
        // Photos can arrive after a row was painted, so a change in the image cache repaints the
        // visible rows.
        connect(&ImageCache::I(), &ImageCache::updated, this, [this] {
            if (view_) view_->viewport()->update();
        });
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QPainter& p = *painter;
        // The view uses one painter for all its rows, so pen, brush and font are put back at the
        // end.
        p.save();
        smooth(p);
        const QRectF row = QRectF(option.rect).adjusted(0, 1, 0, -1);
        const bool selected = index.data(PersonSelectedRole).toBool();
        // The list has no Qt selection, so the keyboard's row is found through the view's current
        // index and the chosen person through the row's own data.
        const bool current = view_ && view_->currentIndex() == index;
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        if (selected || current || hovered) {
            p.setPen(current ? QPen(Tone::accentBorder, 1.5) : Qt::NoPen);
            p.setBrush(selected ? rowSelectedColor() : rowHoverColor());
            // Half of the 1.5 px pen lies outside the path; the 0.75 inset keeps the outline
            // within the row.
            p.drawRoundedRect(row.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
        }
        const qint64 id = index.data(PersonIdRole).toLongLong();
        const QPointF avatarAt(row.left() + 8, row.center().y() - kPersonAvatar / 2.0);
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // Id 0 is the "Nobody" row and has no avatar. Its 16 px sign sits 8 px into the 32 px
        // circle, (32 - 16) / 2.
        if (id == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(Tone::slate200);
            p.drawEllipse(QRectF(avatarAt, QSizeF(kPersonAvatar, kPersonAvatar)));
            const QPixmap sign = iconPixmap(QStringLiteral("block"), 16, Tone::slate500, dpr);
            p.drawPixmap(QPointF(avatarAt.x() + 8, avatarAt.y() + 8), sign);
        } else {
            AvatarSpec look;
            look.avatarUrl = index.data(PersonPhotoRole).toString();
            look.name = index.data(PersonNameRole).toString();
            look.seed = id;
            look.px = kPersonAvatar;
            paintAvatar(p, avatarAt, look, avatarPhoto(look, dpr));
        }
        PersonEntry entry;
        entry.name = index.data(PersonNameRole).toString();
        entry.subtitle = index.data(PersonSubtitleRole).toString();
        const PersonRowTexts texts = personRowTexts(entry, option.rect.width());
        const double textW = option.rect.width() - kPersonTextLeft - kPersonTextRight;
        const QFont nameFont = personNameFont();
        const QFont subFont = personSubtitleFont();
        const double nameH = lineHeight(nameFont);
        // Without a subtitle its height counts as zero, so the name alone is centred. With heights
        // of 20 and 14 the block would start 17 px above the middle of the row.
        const double subH = texts.subtitle.isEmpty() ? 0 : lineHeight(subFont);
        double y = row.center().y() - (nameH + subH) / 2;
        p.setPen(Tone::ink);
        p.setFont(nameFont);
        // One pixel more than the width the text was cut to, so that rounding does not clip its
        // last letter.
        p.drawText(QRectF(row.left() + kPersonTextLeft, y, textW + 1, nameH), Qt::AlignLeft | Qt::AlignVCenter, texts.name);
        y += nameH;
        if (!texts.subtitle.isEmpty()) {
            p.setPen(Tone::slate500);
            p.setFont(subFont);
            p.drawText(QRectF(row.left() + kPersonTextLeft, y, textW + 1, subH), Qt::AlignLeft | Qt::AlignVCenter, texts.subtitle);
        }
        if (selected) {
            const QPixmap check = iconPixmap(QStringLiteral("check"), 18, Tone::accentStrong, dpr);
            // The 18 px check ends 8 px before the right edge. It lies in the 36 px the texts
            // leave free.
            p.drawPixmap(QPointF(row.right() - 8 - 18, row.center().y() - 9), check);
        }
        p.restore();
    }

    // Rows take the list's width (a list lays its rows out at least as wide as its viewport).
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(1, kPersonRowHeight); }

private:
    QPointer<QListView> view_;
};

}  // namespace

// Gives the two texts as a row of this width shows them. A row narrower than its margins gives a
// text width of 0, not a negative one.
PersonRowTexts personRowTexts(const PersonEntry& person, int width) {
    const double textW = std::max(0, width - kPersonTextLeft - kPersonTextRight);
    // Line breaks and runs of blanks become single blanks, so "Ana\n  Lima" is measured and drawn
    // as "Ana Lima" on one line.
    const auto oneLine = [](QString text) -> QString { return text.replace(u'\n', u' ').simplified(); };
    return {elide(personNameFont(), oneLine(person.name), textW), elide(personSubtitleFont(), oneLine(person.subtitle), textW)};
}

PersonPickerPanel::PersonPickerPanel(QList<PersonEntry> people, std::optional<qint64> selectedId, bool allowNobody,
                                     std::function<void(qint64)> chosen, QWidget* parent)
    : QWidget(parent), people_(std::move(people)), selectedId_(selectedId), allowNobody_(allowNobody), chosen_(std::move(chosen)) {
    setObjectName(QStringLiteral("personPicker"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 8, 12, 12);
    col->setSpacing(8);
    col->addWidget(tfpLabel(quilta::s(QStringLiteral("task_label_responsible")),
                            QStringLiteral("color: #0F172A; font-size: 14px; font-weight: 600;")));
    search_ = new SearchField(quilta::s(QStringLiteral("common_search")));
    search_->setObjectName(QStringLiteral("personSearch"));
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuildRows(); });
    // The panel sees the keys of the search field first, so the arrows move the highlighted row
    // while the focus stays in the search.
    search_->installEventFilter(this);
    col->addWidget(search_);
    model_ = new QStandardItemModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("personList"));
    list_->setModel(model_);
    list_->setItemDelegate(new PersonRowDelegate(list_));
    // Lets the list measure one row for all, which holds because the delegate's size hint is
    // constant.
    list_->setUniformItemSizes(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    // Without tracking, moves with no button pressed would not reach the list, and the row under
    // the mouse would not be tinted.
    list_->setMouseTracking(true);
    list_->viewport()->setAttribute(Qt::WA_Hover, true);
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) choose(index.data(PersonIdRole).toLongLong());
    });
    col->addWidget(list_, 1);
    // Comes last because it reads search_ and fills model_ and list_.
    rebuildRows();
}

// Returns the ids in row order. The optional output names the chosen row only if it is on show: a
// person hidden by the search gives none, and 0 is given when "Nobody" is allowed and no person is
// chosen.
QList<qint64> PersonPickerPanel::shownIds(std::optional<qint64>* selected) const {
    if (selected) {
        selected->reset();
        if (allowNobody_ && (!selectedId_ || *selectedId_ == 0)) *selected = 0;
        else if (selectedId_ && *selectedId_ != 0 && shown_.contains(*selectedId_)) *selected = *selectedId_;
    }
    return shown_;
}

std::optional<qint64> PersonPickerPanel::currentId() const {
    const QModelIndex at = list_->currentIndex();
    if (!at.isValid()) return std::nullopt;
    return at.data(PersonIdRole).toLongLong();
}

void PersonPickerPanel::choose(qint64 id) {
    if (chosen_) chosen_(id);
}

void PersonPickerPanel::moveCurrent(int step) {
    const int rows = model_->rowCount();
    if (rows == 0) return;
    const QModelIndex at = list_->currentIndex();
    // The move stops at the ends and does not wrap: from row 8 of 10, a step of 5 ends on row 9.
    // With no current row, a step up starts at the last row and a step down at the first.
    const int row = at.isValid() ? std::clamp(at.row() + step, 0, rows - 1) : (step < 0 ? rows - 1 : 0);
    list_->setCurrentIndex(model_->index(row, 0));
    list_->scrollTo(model_->index(row, 0));
}

bool PersonPickerPanel::eventFilter(QObject* watched, QEvent* event) {
    // The highlighted row stays in view when the list gets its size (the sheet opening).
    if (watched == list_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        list_->scrollTo(list_->currentIndex());
    if ((watched == search_ || watched == list_) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A page is one row less than fits, so a row of the old view stays visible: at 520 px, 520
        // / 52 - 1 = 9 rows. A very low list still moves by one.
        const int page = std::max(1, list_->viewport()->height() / kPersonRowHeight - 1);
        switch (key->key()) {
        // Returning true keeps the key from the watched widget. Otherwise the focused list would
        // move its current row a second time.
        case Qt::Key_Up: moveCurrent(-1); return true;
        case Qt::Key_Down: moveCurrent(1); return true;
        case Qt::Key_PageUp: moveCurrent(-page); return true;
        case Qt::Key_PageDown: moveCurrent(page); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no current row, as after a search that finds nobody, Enter does nothing but is
            // still taken.
            if (const std::optional<qint64> id = currentId()) choose(*id);
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PersonPickerPanel::rebuildRows() {
    // The model and shown_ are emptied and filled together, so that row number i is the person
    // shown_[i]; the choice of the start row below depends on this.
    model_->clear();
    shown_.clear();
    const auto add = [this](qint64 id, const QString& name, const QString& subtitle, const QString& photo, bool selected) {
        auto* item = new QStandardItem;
        item->setData(id, PersonIdRole);
        item->setData(name, PersonNameRole);
        item->setData(subtitle, PersonSubtitleRole);
        item->setData(photo, PersonPhotoRole);
        item->setData(selected, PersonSelectedRole);
        // Screen readers get the name from here, as the row has no display text.
        item->setData(name, Qt::AccessibleTextRole);
        model_->appendRow(item);
        shown_.append(id);
    };
    // This row is added outside the filter, so it stays on the list during a search.
    if (allowNobody_) add(0, quilta::s(QStringLiteral("hc_nobody")), QString(), QString(), !selectedId_ || *selectedId_ == 0);
    for (const PersonEntry& p : filterPersonEntries(people_, search_->text()))
        add(p.id, p.name, p.subtitle, p.photo, selectedId_ && *selectedId_ == p.id);
    // The keyboard starts on the chosen person while nothing is searched, else on the first match.
    int row = 0;
    // indexOf() gives -1 for a person who is not listed, and max() turns that into the first row.
    // With "Nobody" on top, the third person is found at row 3.
    if (search_->text().trimmed().isEmpty() && selectedId_) row = std::max(0, int(shown_.indexOf(*selectedId_)));
    // An empty list has no row 0, and the current index stays invalid.
    if (row < model_->rowCount()) {
        list_->setCurrentIndex(model_->index(row, 0));
        list_->scrollTo(model_->index(row, 0));
    }
}

// A set function takes the place of the sheet in every later call of showPersonPicker(); an empty
// one brings the sheet back.
void setPersonPickerAnswer(std::function<std::optional<qint64>(const QList<PersonEntry>&, std::optional<qint64>, bool)> answer) {
    tfpPickerAnswer() = std::move(answer);
}

// The list is taken by value because a coroutine keeps its own copy while it waits, when the
// caller's list may be gone.
QCoro::Task<std::optional<qint64>> showPersonPicker(QWidget* context, QList<PersonEntry> people, std::optional<qint64> selectedId,
                                                    bool allowNobody) {
    if (tfpPickerAnswer()) co_return tfpPickerAnswer()(people, selectedId, allowNobody);
    QWidget* window = context ? context->window() : nullptr;
    // Three quarters of the window: 600 px in a window 800 px high. Without a window it is 480 px.
    const int height = window ? int(window->height() * 0.75) : 480;
    const SheetBuilder builder = [people, selectedId, allowNobody, height](const SheetCloser& close) -> QWidget* {
        auto* panel = new PersonPickerPanel(people, selectedId, allowNobody, [close](qint64 id) { close(id); });
        panel->setFixedHeight(height);
        return panel;
    };
    SheetOptions options;
    options.useSafeArea = true;
    const std::optional<QVariant> result = co_await showAdaptiveSheet(context, builder, options);
    // A dismissed sheet must not reach toLongLong(), which would turn an invalid value into 0 and
    // so into a choice of "Nobody".
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return result->toLongLong();
}

// All contacts except bots. The signed-in user is put first if the contacts do not hold that id,
// so a task can be assigned to oneself and nobody is listed twice.
QList<ChatUser> assignableUsers() {
    QList<ChatUser> out;
    for (const ChatUser& u : ChatController::I().contacts.value())
        if (!u.isBot()) out.append(u);
    const std::optional<ChatUser>& me = Session::I().user();
    if (me) {
        bool listed = false;
        for (const ChatUser& u : out) listed = listed || u.id() == me->id();
        if (!listed) out.prepend(*me);
    }
    return out;
}

// ---- AssigneePicker ----

AssigneePicker::AssigneePicker(std::optional<qint64> selectedId, std::function<void(std::optional<qint64>)> onChanged, bool enabled,
                               QWidget* parent)
    : QWidget(parent), selectedId_(selectedId), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("assigneePicker"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new FieldLabel(quilta::s(QStringLiteral("hc_assign_to"))));
    // Stays empty without a selection or when the id is not among the assignable users; the field
    // then shows the "Nobody" text in placeholder grey.
    QString name;
    for (const ChatUser& u : assignableUsers())
        if (selectedId_ && u.id() == *selectedId_) name = u.name();
    auto* chevron = new QLabel;
    chevron->setPixmap(iconPixmap(QStringLiteral("chevron_right"), 18, QColor(0x94, 0xA3, 0xB8)));
    chevron->setStyleSheet(QStringLiteral("background: transparent;"));
    std::function<void()> tap;
    if (enabled) tap = [this] { fireAndForget(pick()); };
    field_ = new PickerField(quilta::s(QStringLiteral("task_label_responsible")), name.isEmpty() ? quilta::s(QStringLiteral("hc_nobody")) : name,
                             QStringLiteral("person"), tap, chevron, name.isEmpty());
    col->addWidget(field_);
}

QCoro::Task<void> AssigneePicker::pick() {
    QPointer<AssigneePicker> self(this);
    QList<PersonEntry> people;
    for (const ChatUser& u : assignableUsers()) people.append({u.id(), u.name(), u.departmentName(), u.avatarUrl()});
    const std::optional<qint64> selected = selectedId_;
    const std::optional<qint64> result = co_await showPersonPicker(this, people, selected, true);
    // Closing the sheet without a choice is not reported, so the owner keeps its value.
    if (!self || !result) co_return;
    // The owner decides whether it still shows this field.
    const auto report = onChanged_;
    // The local copy of the callback lives on even if the owner removes this widget during the
    // call, and nothing of the widget is used after it.
    if (!report) co_return;
    // The picker's 0 becomes an empty value for the owner. selectedId_ and the shown name are left
    // as they are; the owner passes the new id to a new AssigneePicker.
    if (*result == 0) report(std::nullopt);
    else report(*result);
}

// Gives the page its bar and a scrolling column and returns pointers to them. The page owns the
// widgets; the frame only lends them out.
TaskFormFrame buildTaskFormFrame(QWidget* page, const QString& name, int spacing) {
    TaskFormFrame f;
    // The object name ties the style to this one widget: "taskEdit" gives "taskEditScreen" and the
    // selector "#taskEditScreen", so the background is not inherited by the children.
    page->setObjectName(name + QStringLiteral("Screen"));
    // A subclass of QWidget does not paint a style sheet background unless this attribute is set.
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setStyleSheet(QStringLiteral("#%1Screen { background: #F1F5F9; }").arg(name));
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    f.bar = new KAppBar(QString(), page);
    outer->addWidget(f.bar);
    f.scroll = new QScrollArea(page);
    f.scroll->setWidgetResizable(true);
    f.scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(name + QStringLiteral("Body"));
    content->setStyleSheet(QStringLiteral("#%1Body { background: #F1F5F9; }").arg(name));
    f.body = new QVBoxLayout(content);
    f.body->setContentsMargins(16, 14, 16, 24);
    f.body->setSpacing(spacing);
    // Done after the content has its layout; a layout added later would leave the content without
    // a size and so unseen.
    f.scroll->setWidget(content);
    outer->addWidget(f.scroll, 1);
    return f;
}

// The banner is a child of the scroll area but in no layout, so it floats over the content and
// takes no room. Both objects belong to the area and go with it.
TaskFormBanner::TaskFormBanner(QScrollArea* area, const QString& objectName)
    : QObject(area), area_(area), banner_(new InlineError(QString(), area)) {
    banner_->setObjectName(objectName);
    banner_->setCursor(Qt::PointingHandCursor);
    banner_->hide();
    banner_->installEventFilter(this);
    area_->installEventFilter(this);
}

void TaskFormBanner::setMessage(const std::optional<QString>& message) {
    if (!message || message->isEmpty()) {
        banner_->hide();
        banner_->setMessage(QString());
        return;
    }
    // The text is set before place(), because the height depends on how it wraps. raise() then
    // lifts the banner over the scrolled content.
    banner_->setMessage(*message);
    place();
    banner_->show();
    banner_->raise();
}

// Asks whether the banner would be visible if the area were, so the message can be read even
// before the page itself is on screen.
QString TaskFormBanner::message() const { return banner_->isVisibleTo(area_) ? banner_->message() : QString(); }

bool TaskFormBanner::eventFilter(QObject* watched, QEvent* event) {
    // A new width wraps the text differently, so position and height are worked out again.
    if (watched == area_ && event->type() == QEvent::Resize) place();
    if (watched == banner_ && event->type() == QEvent::MouseButtonRelease) clear();
    return QObject::eventFilter(watched, event);
}

void TaskFormBanner::place() {
    // Leaves 12 px on each side: a viewport of 400 px gives a banner 376 px wide. The lower limit
    // of 80 covers an area that has hardly any size yet.
    const int w = qMax(80, area_->viewport()->width() - 24);
    banner_->setGeometry(12, 8, w, banner_->heightForWidth(w));
}

}  // namespace quilta
