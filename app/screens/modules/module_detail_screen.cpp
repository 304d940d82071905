/*
 * Shows one record of a module and lets the user act on it. The constructor makes the lasting
 * parts once: the app bar, two text fields, a two-page stack and the controller. Each `updated`
 * signal from the controller runs refresh(), which shows either a state block or a newly built
 * record page, so the widgets on that page, the action buttons among them, live only until the
 * next refresh. The two text fields are lent to the page and parked on the screen between builds,
 * which keeps typed text and focus handling in one place. User actions run as coroutines that hold
 * the screen by QPointer, because it can close while a request is pending.
 */
#include "screens/modules/module_detail_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "screens/modules/module_controllers.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/business/document_viewer_screen.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/refresh_area.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"
#include "widgets/wrap_layout.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Plain-text format matters here: record text that contains markup is shown literally, where
// QLabel's automatic detection could render it as rich text.
QLabel* detailText(const QString& text, double px, int weight, const QColor& color, QWidget* parent, bool selectable = false) {
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(px, weight));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QFrame* detailDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#E2E8F0;border:none;"));
    return line;
}

// A clickable row that runs `onTap`.
class TapRow : public QWidget {
public:
    TapRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // A tap counts only if the left button is released inside the row, so dragging off it cancels.
    // The last test is needed because calling an empty std::function throws.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The label column has a fixed width so that the values of successive rows start at the same x.
// The value is selectable and the label is not.
QWidget* fieldRow(const ModuleField& field, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 8, 0, 8);
    h->setSpacing(10);
    auto* label = detailText(moduleFieldLabel(field.key), 13, 400, Tone::slate500, row);
    label->setFixedWidth(118);
    h->addWidget(label, 0, Qt::AlignTop);
    h->addWidget(detailText(field.value, 13, 500, Tone::ink, row, true), 1, Qt::AlignTop);
    return row;
}

// Facts without a usable value are left out rather than shown as zero or blank. With quantity 0,
// minutes 30 and sku "A1", the second line holds just the minutes text and "A1", joined by a dot.
QWidget* quoteItemRow(const QuoteItemLine& line, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(3);
    auto* top = new QHBoxLayout();
    top->addWidget(detailText(line.name.isEmpty() ? QStringLiteral("—") : line.name, 13, 600, Tone::ink, box), 1);
    if (line.total > 0) top->addWidget(detailText(formatYen(line.total), 13, 600, Tone::ink, box), 0, Qt::AlignRight | Qt::AlignTop);
    col->addLayout(top);
    QStringList facts;
    // The unit price is shown only together with a quantity, so a line with a price but quantity 0
    // shows no price here.
    if (line.quantity > 0)
        facts << s(QStringLiteral("quote_item_line"), {trimNumber(line.quantity), line.unit, formatYen(line.unitPrice)});
    if (line.minutes > 0) facts << s(QStringLiteral("quote_item_minutes"), {trimNumber(line.minutes)});
    if (!line.dimensions.trimmed().isEmpty()) facts << line.dimensions;
    if (!line.sku.trimmed().isEmpty()) facts << line.sku;
    if (!facts.isEmpty()) col->addWidget(detailText(facts.join(QStringLiteral(" · ")), 12, 400, Tone::slate500, box));
    if (!line.notes.trimmed().isEmpty()) col->addWidget(detailText(line.notes, 12, 400, Tone::slate500, box));
    return box;
}

QWidget* commentRow(const ModuleComment& comment, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, comment.mine ? Tone::accentTint : QColor(Qt::white));
    box->setPalette(pal);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(8, 8, 8, 8);
    h->setSpacing(10);
    AvatarSpec look;
    look.name = comment.author;
    look.size = AvatarSize::sm;
    h->addWidget(new Avatar(look, box), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout();
    col->setSpacing(3);
    auto* top = new QHBoxLayout();
    top->addWidget(detailText(comment.author.isEmpty() ? QStringLiteral("—") : comment.author, 13, 700, Tone::ink, box), 1);
    // Keeps the first 16 characters at most. An ISO-style value of 19 characters loses its last
    // three, the seconds; a shorter value is shown whole.
    const QString when = comment.createdAt.size() > 16 ? comment.createdAt.left(16) : comment.createdAt;
    top->addWidget(detailText(when, 11, 400, Tone::slate500, box), 0, Qt::AlignRight);
    col->addLayout(top);
    col->addWidget(detailText(comment.body, 13, 400, Tone::ink, box, true));
    h->addLayout(col, 1);
    return box;
}

// The match is exact and case-sensitive. An empty or unknown viewer gets the general file icon.
QString fileIconFor(const QString& viewer) {
    if (viewer == QLatin1String("pdf")) return QStringLiteral("picture_as_pdf");
    if (viewer == QLatin1String("image")) return QStringLiteral("image");
    return QStringLiteral("insert_drive_file");
}

}  // namespace

ModuleDetailScreen::ModuleDetailScreen(QString moduleKey, qint64 id, QWidget* parent)
    : QWidget(parent), moduleKey_(std::move(moduleKey)), id_(id) {
    setObjectName(QStringLiteral("module-detail"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Tone::slate50);
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    bar_ = new KAppBar(s(QStringLiteral("module_detail_title")), this);
    col->addWidget(bar_);
    const std::optional<ModuleKind> kind = ModuleKinds::fromKey(moduleKey_);
    // An unknown key ends construction here with controller_, stack_, openWeb_ and both text
    // fields still null. Methods that use them test controller_ first, and that test covers them
    // all.
    if (!kind) {
        col->addWidget(new StatusBlock(QStringLiteral("search_off"), s(QStringLiteral("module_not_found")), {}, {}, {}, this), 1);
        bodyState_ = QStringLiteral("not_found");
        return;
    }
    bar_->setSubtitle(ModuleKinds::defaultTitle(*kind));
    bar_->setOnBack([this] { leave(); });
    openWeb_ = new IconBtn(QStringLiteral("open_in_new"), bar_);
    openWeb_->setObjectName(QStringLiteral("module-open-web"));
    openWeb_->setToolTip(s(QStringLiteral("module_open_in_dorvex")));
    // Hidden until refresh() has a record with a web address it accepts.
    openWeb_->setVisible(false);
    bar_->addAction(openWeb_);
    // The address is read from the controller at click time, so the button follows a reload
    // without being connected again.
    connect(openWeb_, &QAbstractButton::clicked, this, [this] {
        if (controller_ && controller_->detail()) openExternal(controller_->detail()->webUrl);
    });

    // Created once as a hidden child of the screen instead of inside buildComments(), so a
    // half-written comment and this connection outlast every rebuild of the page.
    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("module-comment"));
    comment_->setPlaceholderText(s(QStringLiteral("module_comment_placeholder")));
    comment_->setFixedHeight(78);
    comment_->setStyleSheet(QStringLiteral("QPlainTextEdit{border:1px solid #E2E8F0;border-radius:8px;padding:4px;background:#F8FAFC;}"));
    comment_->hide();
    connect(comment_, &QPlainTextEdit::textChanged, this, [this] { updateSendEnabled(); });
    // Same arrangement as the comment field: buildReportActions() borrows it while a reopen is
    // being written.
    reason_ = new QPlainTextEdit(this);
    reason_->setObjectName(QStringLiteral("module-reopen-reason"));
    reason_->setPlaceholderText(s(QStringLiteral("report_reopen_reason")));
    reason_->setFixedHeight(70);
    reason_->setStyleSheet(QStringLiteral("QPlainTextEdit{border:1px solid #E2E8F0;border-radius:8px;padding:4px;background:#F8FAFC;}"));
    reason_->hide();
    connect(reason_, &QPlainTextEdit::textChanged, this, [this] { updateReopenEnabled(); });

    stack_ = new QStackedWidget(this);
    stateHost_ = new QWidget(stack_);
    // A layout constructed with a widget installs itself on it, which is why the pointer can be
    // dropped and fetched again through layout().
    new QVBoxLayout(stateHost_);
    stateHost_->layout()->setContentsMargins(0, 0, 0, 0);
    recordArea_ = new RefreshArea(stack_);
    stack_->addWidget(stateHost_);
    stack_->addWidget(recordArea_);
    col->addWidget(stack_, 1);

    controller_ = new ModuleDetailController(*kind, id_, this);
    // The refresh callback is stored in another widget, so it holds the controller by QPointer
    // instead of relying on its lifetime.
    QPointer<ModuleDetailController> ctl = controller_;
    recordArea_->setOnRefresh([ctl]() -> QCoro::Task<void> {
        if (ctl) return ctl->open(true);
        // The callback must return a task even when the controller is gone, so this makes one that
        // finishes at once. The lambda captures nothing, so its coroutine does not depend on the
        // temporary closure.
        return []() -> QCoro::Task<void> { co_return; }();
    });
    // Connected before open() is started, so that a notification sent during its first synchronous
    // steps is not lost. The refresh() below then draws the current state whether or not one was
    // sent.
    connect(controller_, &SafeNotifier::updated, this, [this] { refresh(); });
    fireAndForget(controller_->open());
    refresh();
}

// The controller is a child of this screen, so Qt deletes it only after this body has run;
// dispose() therefore reaches a live object. It is null when the module key was unknown.
ModuleDetailScreen::~ModuleDetailScreen() {
    if (controller_) controller_->dispose();
}

// Does nothing unless this screen is on top, so a late call cannot pop a page that was opened over
// it. leaving_ is set before pop() so that a mayPop() check made during the pop gets true.
void ModuleDetailScreen::leave() {
    Navigator* nav = Navigator::of(this);
    if (!nav || nav->top() != this) return;
    leaving_ = true;
    nav->pop(QVariant(controller_ && controller_->changed()));
}

// Refuses the first request and queues leave() in its place. For example, a back gesture gets
// false here, then leave() runs, sets leaving_ and pops with the `changed` value. Without a
// controller there is no result to deliver, so the pop is allowed directly.
bool ModuleDetailScreen::mayPop() {
    if (leaving_ || !controller_) return true;
    // Any other way back closes the page with its result too.
    QPointer<ModuleDetailScreen> self(this);
    // The zero timer runs leave() from the event loop, after the caller has finished handling the
    // refusal, instead of starting a second pop inside the first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->leave();
    });
    return false;
}

// Moves a lent field from the old page back to the screen. Reparenting takes it out of that page's
// layout and ownership; otherwise it would be destroyed with the page and the member pointer would
// dangle.
void ModuleDetailScreen::park(QWidget* w) {
    if (!w) return;
    w->hide();
    w->setParent(this);
}

// Rebuilds the visible body from the controller's present state. It can be called at any time, and
// what must survive it has to live in members or in the controller.
void ModuleDetailScreen::refresh() {
    if (!controller_) return;
    const ModuleDetailController& c = *controller_;
    const std::optional<ModuleDetail>& d = c.detail();
    const QString web = d ? d->webUrl : QString();
    openWeb_->setVisible(web.startsWith(QLatin1String("http://")) || web.startsWith(QLatin1String("https://")));
    // These buttons belong to the page about to be replaced. Null makes the two update functions
    // skip them until a builder creates new ones, and it is what the accessors return when a
    // button is not on the page.
    confirmBtn_ = reopenBtn_ = cancelBtn_ = sendBtn_ = nullptr;
    // Both fields must leave the old page before its content is replaced below.
    park(comment_);
    park(reason_);
    QWidget* state = nullptr;
    const auto retry = [this] { fireAndForget(controller_->open()); };
    // The order of these tests decides what wins. Forbidden and not-found replace a record that is
    // already held, while loading and error count only without one, so a reload that is running or
    // has failed leaves the old record on screen.
    if (c.forbidden()) {
        bodyState_ = QStringLiteral("forbidden");
        state = new StatusBlock(QStringLiteral("lock"), s(QStringLiteral("module_forbidden_title")), forbiddenBody(c.error().value_or(QString())));
    } else if (c.loading() && !d) {
        bodyState_ = QStringLiteral("loading");
        state = new QWidget();
        auto* l = new QVBoxLayout(state);
        l->addWidget(new Spinner(24, QColor(), state), 0, Qt::AlignCenter);
    } else if (!c.notFound() && c.error() && !d) {
        bodyState_ = QStringLiteral("error");
        state = new StatusBlock(QStringLiteral("warning_amber"), s(QStringLiteral("module_error_title")), *c.error(),
                                s(QStringLiteral("common_retry")), retry);
    } else if (c.notFound() || !d) {
        bodyState_ = QStringLiteral("not_found");
        state = new StatusBlock(QStringLiteral("search_off"), s(QStringLiteral("module_not_found")), {},
                                s(QStringLiteral("common_retry")), retry);
    }
    if (state) {
        blocks_.clear();
        QLayout* host = stateHost_->layout();
        // takeAt() hands over the layout item, so it is deleted by hand. The widget goes through
        // deleteLater() because this code can be reached from a click on its own retry button,
        // whose handler may still be running.
        while (QLayoutItem* item = host->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        state->setParent(stateHost_);
        host->addWidget(state);
        stack_->setCurrentWidget(stateHost_);
        return;
    }
    bodyState_ = QStringLiteral("record");
    recordArea_->setContent(buildRecord(), true);
    stack_->setCurrentWidget(recordArea_);
}

// Requires a loaded detail, which refresh() ensures by returning early in the other states. Blocks
// appear in the order of the add() calls, and a block with nothing to show is not created at all.
QWidget* ModuleDetailScreen::buildRecord() {
    const ModuleDetailController& c = *controller_;
    const ModuleDetail& d = *c.detail();
    blocks_.clear();
    auto* page = new QWidget();
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(14, 14, 14, 24);
    col->setSpacing(12);
    // Records the name and wraps the content in one step, which keeps blocks() in line with what
    // is on the page. Content widgets are built without a parent and are handed to the ModuleBlock
    // here.
    const auto add = [&](const char* name, QWidget* content) {
        blocks_ << QString::fromLatin1(name);
        col->addWidget(new ModuleBlock(content, QMargins(14, 14, 14, 14), page));
    };

    auto* header = new QWidget();
    auto* h = new QVBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(detailText(QStringLiteral("#") + QString::number(d.id), 11, 500, Tone::slate500, header));
    auto* title = detailText(d.title, 17, 700, Tone::ink, header, true);
    title->setObjectName(QStringLiteral("module-title"));
    h->addWidget(title);
    // The row is skipped when there is neither a status label nor a tag, since an empty one would
    // still take up spacing.
    if (!d.statusLabel.isEmpty() || !d.tags.isEmpty()) {
        auto* chips = new QWidget(header);
        auto* flow = new WrapLayout(chips, 6, 6);
        if (!d.statusLabel.isEmpty()) flow->addWidget(new StatusPill(d.statusLabel, d.statusTone, chips));
        for (const ModuleTag& tag : d.tags) flow->addWidget(new TagChip(tag, 0, chips));
        h->addWidget(chips);
    }
    add("header", header);

    // One positive amount is enough for the card. A quote whose three amounts are all zero gets
    // none.
    if (c.kind() == ModuleKind::quotes && d.money && (d.money->subtotal > 0 || d.money->total > 0 || d.money->material > 0)) {
        auto* money = new QWidget();
        auto* m = new QVBoxLayout(money);
        m->setContentsMargins(0, 0, 0, 0);
        m->setSpacing(10);
        m->addWidget(new BlockHeader(s(QStringLiteral("quote_values_title")), QStringLiteral("payments"), nullptr, money));
        m->addWidget(new MoneyCard(*d.money, money));
        add("money", money);
    }
    if (!d.fields.isEmpty()) {
        auto* fields = new QWidget();
        auto* f = new QVBoxLayout(fields);
        f->setContentsMargins(0, 0, 0, 0);
        f->setSpacing(0);
        // Dividers go between the rows only: three fields give two dividers.
        for (qsizetype i = 0; i < d.fields.size(); ++i) {
            if (i > 0) f->addWidget(detailDivider(fields));
            f->addWidget(fieldRow(d.fields.at(i), fields));
        }
        add("fields", fields);
    }
    if (!d.description.trimmed().isEmpty()) add("description", detailText(d.description, 13, 400, Tone::ink, nullptr, true));
    if (c.kind() == ModuleKind::quotes && !d.lines.isEmpty()) {
        auto* items = new QWidget();
        auto* l = new QVBoxLayout(items);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(new BlockHeader(s(QStringLiteral("quote_items_title"), {qint64(d.lines.size())}), QStringLiteral("list"), nullptr, items));
        // Here a divider comes before each line, the first included, because the block header
        // stands above it: three lines give three dividers.
        for (const QuoteItemLine& line : d.lines) {
            l->addWidget(detailDivider(items));
            l->addWidget(quoteItemRow(line, items));
        }
        add("items", items);
    }
    // Loading or an error is enough to show the block, because the spinner and the retry button
    // need a place. Once loading ends without files or an error, the block is absent.
    if (!c.files().isEmpty() || c.filesLoading() || c.filesError()) add("files", buildFiles());
    // In any other status the actions are not built, so reason_ stays parked and the button
    // pointers stay null.
    if (c.kind() == ModuleKind::reports && (d.status == QLatin1String("awaiting_confirmation") || d.status == QLatin1String("corrected")))
        add("report_actions", buildReportActions());
    // A ticket with no comments still gets the block if the user can edit it, since that is where
    // the first comment is written.
    if (c.kind() == ModuleKind::tickets && (!d.comments.isEmpty() || d.canEdit)) add("comments", buildComments());
    // The stretch takes up spare height, so a short record stays at the top instead of spreading
    // out.
    col->addStretch(1);
    return page;
}

// Heading, error row and file rows are independent, so files already held stay listed while a
// reload runs or after it fails.
QWidget* ModuleDetailScreen::buildFiles() {
    const ModuleDetailController& c = *controller_;
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QWidget* trailing = c.filesLoading() ? new Spinner(14, QColor(), box) : nullptr;
    col->addWidget(new BlockHeader(s(QStringLiteral("module_attachments"), {qint64(c.files().size())}), QStringLiteral("attach_file"), trailing, box));
    if (c.filesError()) {
        auto* row = new QWidget(box);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 8, 0, 0);
        h->addWidget(detailText(*c.filesError(), 12, 400, Tone::slate500, row), 1);
        auto* retry = new KButton(s(QStringLiteral("common_retry")), KButton::Kind::Text, row);
        // Retries the attachments alone; the record itself is not opened again.
        connect(retry, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_->loadFiles()); });
        h->addWidget(retry);
        col->addWidget(row);
    }
    QPointer<ModuleDetailScreen> self(this);
    for (const AttachmentEntry& entry : c.files()) {
        col->addWidget(detailDivider(box));
        // The entry is captured by value, because the loop variable refers into a list that a
        // later load can replace while this row still exists. The QPointer covers a tap that
        // arrives after the screen is gone.
        auto* row = new TapRow([self, entry] {
            if (!self || !self->controller_) return;
            push(self, DocumentViewerScreen::attachment(entry, self->moduleKey_, self->id_), QStringLiteral("attachment"));
        }, box);
        row->setObjectName(QStringLiteral("module-file"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 8, 0, 8);
        h->setSpacing(10);
        auto* tile = new QLabel(row);
        tile->setFixedSize(34, 34);
        tile->setAlignment(Qt::AlignCenter);
        const bool pdf = entry.viewer == QLatin1String("pdf");
        tile->setStyleSheet(pdf ? QStringLiteral("background:#EFF6FF;border-radius:8px;") : QStringLiteral("background:#F1F5F9;border-radius:8px;"));
        // The device pixel ratio is passed on so that the icon is drawn at the screen's real
        // resolution and stays sharp when scaled.
        tile->setPixmap(iconPixmap(fileIconFor(entry.viewer), 18, pdf ? Tone::accent : Tone::slate500, devicePixelRatioF()));
        h->addWidget(tile);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* name = detailText(entry.name.isEmpty() ? QStringLiteral("—") : entry.name, 13, 600, Tone::ink, row);
        // detailText() turns wrapping on; a file name is kept on one line instead.
        name->setWordWrap(false);
        texts->addWidget(name);
        // Each fact is optional. Extension "pdf", size 0 and group "Plans" give "PDF · Plans", and
        // with no facts the second line is omitted.
        QStringList facts;
        if (!entry.ext.trimmed().isEmpty()) facts << entry.ext.toUpper();
        if (entry.size >= 1) facts << formatBytes(entry.size);
        if (!entry.group.trimmed().isEmpty()) facts << entry.group;
        if (!facts.isEmpty()) texts->addWidget(detailText(facts.join(QStringLiteral(" · ")), 11, 400, Tone::slate500, row));
        h->addLayout(texts, 1);
        auto* chevron = new QLabel(row);
        chevron->setPixmap(iconPixmap(QStringLiteral("chevron_right"), 18, Tone::slate400, devicePixelRatioF()));
        h->addWidget(chevron);
        col->addWidget(row);
    }
    return box;
}

// Has three forms. An awaiting report offers confirm and reopen, a corrected one only reopen, and
// while reopening_ is set both show the reason field with cancel and reopen. The mode is kept in a
// member because this widget is rebuilt on each refresh.
QWidget* ModuleDetailScreen::buildReportActions() {
    const ModuleDetailController& c = *controller_;
    const bool awaiting = c.detail()->status == QLatin1String("awaiting_confirmation");
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(detailText(s(awaiting ? QStringLiteral("report_awaiting_hint") : QStringLiteral("report_reopen_hint")), 13, 400, Tone::ink, box));
    if (c.actionError()) col->addWidget(new InlineError(*c.actionError(), box));
    if (reopening_) {
        // setParent() hides a widget, so show() has to come after it. The field is locked while a
        // request runs, so its text cannot drift from what was sent.
        reason_->setParent(box);
        reason_->setEnabled(!c.busy());
        reason_->show();
        col->addWidget(reason_);
    }
    auto* buttons = new QWidget(box);
    auto* flow = new WrapLayout(buttons, 8, 8);
    if (reopening_) {
        cancelBtn_ = new KButton(s(QStringLiteral("common_cancel")), KButton::Kind::Text, buttons);
        cancelBtn_->setObjectName(QStringLiteral("report-cancel-reopen"));
        cancelBtn_->setEnabled(!c.busy());
        connect(cancelBtn_, &QAbstractButton::clicked, this, [this] { cancelReopen(); });
        flow->addWidget(cancelBtn_);
    } else if (awaiting) {
        confirmBtn_ = new KButton(s(QStringLiteral("report_confirm")), KButton::Kind::Filled, buttons);
        confirmBtn_->setObjectName(QStringLiteral("report-confirm"));
        confirmBtn_->setIconName(QStringLiteral("check_circle"));
        confirmBtn_->setEnabled(!c.busy());
        connect(confirmBtn_, &QAbstractButton::clicked, this, [this] { confirm(); });
        flow->addWidget(confirmBtn_);
    }
    reopenBtn_ = new KButton(s(QStringLiteral("report_reopen")), KButton::Kind::Outlined, buttons);
    reopenBtn_->setObjectName(QStringLiteral("report-reopen"));
    reopenBtn_->setColor(Tone::danger);
    connect(reopenBtn_, &QAbstractButton::clicked, this, [this] { reopen(); });
    // The spinner stands for a running reopen only; during a confirmation the disabled buttons are
    // the sign that something is in progress.
    if (c.busy() && reopening_) flow->addWidget(new Spinner(14, Tone::danger, buttons));
    flow->addWidget(reopenBtn_);
    // The enabled state was not set above, so it is worked out here, once reopenBtn_ points to the
    // new button.
    updateReopenEnabled();
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(buttons);
    col->addLayout(row);
    return box;
}

QWidget* ModuleDetailScreen::buildComments() {
    const ModuleDetailController& c = *controller_;
    const ModuleDetail& d = *c.detail();
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new BlockHeader(s(QStringLiteral("module_comments"), {qint64(d.comments.size())}), QStringLiteral("comment"), nullptr, box));
    for (const ModuleComment& comment : d.comments) {
        col->addWidget(detailDivider(box));
        col->addWidget(commentRow(comment, box));
    }
    // A read-only ticket ends here: comment_ stays parked and hidden, and sendBtn_ stays null.
    if (!d.canEdit) return box;
    col->addWidget(detailDivider(box));
    col->addSpacing(8);
    // Borrowed from the screen with any draft still in it, then shown again, because reparenting
    // hides it.
    comment_->setParent(box);
    comment_->setEnabled(!c.busy());
    comment_->show();
    col->addWidget(comment_);
    if (c.actionError()) {
        col->addSpacing(6);
        col->addWidget(new InlineError(*c.actionError(), box));
    }
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch(1);
    if (c.busy()) row->addWidget(new Spinner(16, QColor(), box));
    sendBtn_ = new KButton(s(QStringLiteral("module_comment_send")), KButton::Kind::Filled, box);
    sendBtn_->setObjectName(QStringLiteral("module-comment-send"));
    sendBtn_->setIconName(QStringLiteral("send"));
    connect(sendBtn_, &QAbstractButton::clicked, this, [this] { sendComment(); });
    row->addWidget(sendBtn_);
    col->addLayout(row);
    // A kept draft causes no textChanged signal on a rebuild, so the new button needs its state
    // set explicitly.
    updateSendEnabled();
    return box;
}

// Runs on every edit and after each build. Text made only of spaces or line breaks counts as
// empty, and a missing button is ignored.
void ModuleDetailScreen::updateSendEnabled() {
    if (sendBtn_ && controller_) sendBtn_->setEnabled(!comment_->toPlainText().trimmed().isEmpty() && !controller_->busy());
}

// Before the reason field is open, the button needs only an idle controller, as its first press
// merely opens the field. After that, "  " keeps it disabled and "x" enables it, unless a request
// is running.
void ModuleDetailScreen::updateReopenEnabled() {
    if (!reopenBtn_ || !controller_) return;
    reopenBtn_->setEnabled(!controller_->busy() && (!reopening_ || !reason_->toPlainText().trimmed().isEmpty()));
}

namespace {

// Arguments are taken by value so that the coroutine keeps its own copies across the wait. On
// failure it returns before clearing, so the text remains for another try.
QCoro::Task<void> runSendComment(QPointer<ModuleDetailScreen> screen, QString text) {
    if (!screen || !screen->controller()) co_return;
    const bool ok = co_await screen->controller()->postTicketComment(text);
    // The screen is tested again because it may have been closed during the wait.
    if (!ok || !screen) co_return;
    screen->commentField()->clear();
    screen->commentField()->clearFocus();
}

// Serves both report actions; `reopen` selects which. A failure ends without a toast and leaves
// reopen mode and the written reason as they were. After a confirmation the screen is not touched,
// so that toast does not depend on it still being open.
QCoro::Task<void> runReportAction(QPointer<ModuleDetailScreen> screen, QString reason, bool reopen) {
    if (!screen || !screen->controller()) co_return;
    const bool ok = co_await screen->controller()->confirmReport(reason, reopen);
    if (!ok) co_return;
    if (reopen) {
        if (!screen) co_return;
        // Leaves reopen mode through the same path as the cancel button. That path keeps the
        // written reason, so the field is cleared separately after a success.
        screen->cancelReopen();
        screen->reasonField()->clear();
        toast(quilta::tr("Relato reaberto.", "レポートを再開しました。", "Report reopened."));
    } else {
        toast(quilta::tr("Resolução confirmada.", "解決を確認しました。", "Resolution confirmed."));
    }
}

}  // namespace

// The text is read now, so later edits do not change what this call sends. Emptiness is not tested
// here; the send button's enabled state does that.
void ModuleDetailScreen::sendComment() {
    if (!controller_) return;
    fireAndForget(runSendComment(this, comment_->toPlainText()));
}

void ModuleDetailScreen::confirm() {
    if (!controller_) return;
    fireAndForget(runReportAction(this, QString(), false));
}

// Works in two steps: the first call opens the reason field and sends nothing, the second sends
// the text.
void ModuleDetailScreen::reopen() {
    if (!controller_) return;
    if (!reopening_) {
        reopening_ = true;
        // Must come before setFocus(): refresh() is what places the field on the page and shows
        // it, and a hidden field cannot take the focus.
        refresh();
        reason_->setFocus();
        return;
    }
    fireAndForget(runReportAction(this, reason_->toPlainText(), true));
}

// The written reason is not cleared, so it is there again if the user returns to reopening.
void ModuleDetailScreen::cancelReopen() {
    reopening_ = false;
    refresh();
}

}  // namespace quilta
