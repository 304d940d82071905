/*
 * Shows a searchable list of callable entries over a window and hands the choice back to a waiting
 * coroutine. pick() collects the candidates, opens the dialog and waits on its Pending; typing
 * refills the model from the index, and a click or Enter goes to choose(). The choice, the close
 * button and the overlay's finished signal complete the same Pending, and the code counts on the
 * first completion standing. A result must therefore be completed before the dialog is closed.
 */
#include "calls/screens/call_picker.h"

#include "calls/screens/call_history_look.h"
#include "chat/engine/chat_controller.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "l10n/call_history_strings.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

constexpr int kPickerRowHeight = 52;

// Rebuilds the record from the JSON map under Qt::UserRole, so it depends on that role and not on
// the model's class.
class CallPickerDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(300, kPickerRowHeight); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QPainter& p = *painter;
        p.save();
        smooth(p);
        const CallRecord r(index.data(Qt::UserRole).toJsonObject());
        const QRectF box = QRectF(option.rect).adjusted(8, 2, -8, -2);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QColor tint = Tone::slate500;
            tint.setAlphaF(0.06);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(box, 8, 8);
        }
        AvatarSpec a;
        a.avatarUrl = callAvatarUrl(r);
        a.name = r.name();
        a.seed = r.avatarSeed();
        a.size = AvatarSize::sm;
        const double d = a.dim();
        paintAvatar(p, QPointF(box.left() + 8, box.center().y() - d / 2), a,
                    avatarPhoto(a, option.widget ? option.widget->devicePixelRatioF() : 1.0));
        const double x = box.left() + 8 + d + 12;
        const double w = std::max(0.0, box.right() - 8 - x);
        const QFont nf = uiFont(13.5, 500);
        const QFont gf = uiFont(11.5);
        const double nh = lineHeight(nf);
        // Zero for anything but a group, which centres the name alone. For a group both lines are
        // centred as one block: heights of 18 and 15 start 16.5 above the middle.
        const double gh = r.isGroup() ? lineHeight(gf) : 0;
        const double top = box.center().y() - (nh + gh) / 2;
        p.setFont(nf);
        p.setPen(Tone::ink);
        p.drawText(QRectF(x, top, w, nh), Qt::AlignLeft | Qt::AlignVCenter, elide(nf, r.name(), w));
        if (r.isGroup()) {
            p.setFont(gf);
            p.setPen(Tone::slate500);
            p.drawText(QRectF(x, top + nh, w, gh), Qt::AlignLeft | Qt::AlignVCenter, ch(QStringLiteral("group")));
        }
        p.restore();
    }
};

}  // namespace

// A full reset, since a new filter text can replace any row; indexes the view held before are
// invalid afterwards.
void CallPickerModel::setEntries(QList<CallRecord> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int CallPickerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

QVariant CallPickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const CallRecord& r = entries_[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return r.name();
    // The whole record as a JSON map, which the delegate turns back into a CallRecord.
    if (role == Qt::UserRole) return QVariant(r.map());
    return {};
}

CallPicker::CallPicker(QWidget* window, QList<CallPickerCandidate> candidates)
    : Overlay(window, [] {
          Options o;
          o.scrim = Tone::scrim;
          o.radius = 16;
          return o;
      }()),
      index_(candidates) {
    setObjectName(QStringLiteral("call-picker"));
    const Theme theme = callSectionTheme(uiTheme());
    QPalette pal = panel()->palette();
    pal.setColor(QPalette::Window, theme.dialog.background);
    panel()->setPalette(pal);

    auto* col = new QVBoxLayout(panel());
    col->setContentsMargins(16, 12, 12, 12);
    col->setSpacing(10);
    auto* top = new QHBoxLayout();
    auto* title = new QLabel(ch(QStringLiteral("new")), panel());
    title->setObjectName(QStringLiteral("call-picker-title"));
    title->setFont(uiFont(17, 600));
    top->addWidget(title, 1);
    auto* close = new IconBtn(QStringLiteral("close"), panel());
    close->setObjectName(QStringLiteral("call-picker-close"));
    close->setToolTip(quilta::tr(QStringLiteral("Fechar"), QStringLiteral("閉じる"), QStringLiteral("Close")));
    connect(close, &QAbstractButton::clicked, this, [this] {
        result_.complete(std::nullopt);
        // `this->` is needed: a bare `close` would name the button variable declared above, not
        // the method.
        this->close();
    });
    top->addWidget(close);
    col->addLayout(top);

    search_ = new SearchField(ch(QStringLiteral("pick")), panel());
    search_->setObjectName(QStringLiteral("call-picker-search"));
    col->addWidget(search_);

    model_ = new CallPickerModel(this);
    list_ = new QListView(panel());
    list_->setObjectName(QStringLiteral("call-picker-list"));
    list_->setModel(model_);
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted along with the list.
    list_->setItemDelegate(new CallPickerDelegate(list_));
    // Lets the view measure one row for the whole list. This holds only while the delegate's
    // sizeHint() is the same for each row.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    // Adds the keyboard: Enter on the current row emits activated without a click.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    col->addWidget(list_, 1);

    none_ = new QLabel(ch(QStringLiteral("no_results")), panel());
    none_->setObjectName(QStringLiteral("call-picker-none"));
    none_->setAlignment(Qt::AlignCenter);
    none_->setFont(uiFont(13));
    QPalette np = none_->palette();
    np.setColor(QPalette::WindowText, Tone::slate500);
    none_->setPalette(np);
    // Has the same stretch as the list. applyFilter() shows just one of the two, so the message
    // fills the space the list leaves.
    col->addWidget(none_, 1);

    connect(search_, &QLineEdit::textChanged, this, &CallPicker::applyFilter);
    // Covers a dialog that ends without its close button. After a choice this runs as well, but
    // the result has been completed by then.
    connect(this, &Overlay::finished, this, [this] { result_.complete(std::nullopt); });
    // The search field starts empty and emits no textChanged for that, so the first fill has to be
    // called by hand.
    applyFilter(QString());
}

void CallPicker::applyFilter(const QString& text) {
    model_->setEntries(index_.filter(text));
    const bool empty = model_->rowCount() == 0;
    list_->setVisible(!empty);
    none_->setVisible(empty);
}

// A row outside the current entries, such as the -1 of an invalid index, is ignored and leaves the
// dialog open. The record is handed over before close(), because closing completes the result with
// no choice.
void CallPicker::choose(int row) {
    if (row < 0 || row >= model_->entries().size()) return;
    result_.complete(model_->entries()[row]);
    close();
}

// Centres the panel with at least 24 px around it. In a window of 1000 × 600 the width is capped
// at 460 and the height becomes 552, placed at 270, 24. The outer max keeps a window smaller than
// 48 px from giving a negative size.
void CallPicker::layoutPanel() {
    const int margin = 24;
    const int w = std::max(0, std::min(kMaxWidth, width() - 2 * margin));
    const int h = std::max(0, std::min(kMaxHeight, height() - 2 * margin));
    panel()->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

QWidget* CallPicker::initialFocus() const { return search_; }

// A snapshot of the engine's lists: index_ is filled only in the constructor, so a dialog already
// open does not pick up later changes.
QList<CallPickerCandidate> CallPicker::engineCandidates() {
    ChatController& engine = ChatController::I();
    return callPickerCandidates(engine.contacts.value(), engine.personalContacts.value(), engine.conversations.value(),
                                engine.groups.value());
}

QCoro::Task<std::optional<CallRecord>> CallPicker::pick(QWidget* context) {
    QWidget* window = hostWindowFor(context);
    if (!window) co_return std::nullopt;
    auto* picker = new CallPicker(window, engineCandidates());
    // Taken out before open(), and the picker is not touched after the wait, so the coroutine does
    // not need the dialog to be alive when it resumes.
    Pending<CallRecord> result = picker->result();
    picker->open();
    co_return co_await result;
}

}  // namespace quilta
