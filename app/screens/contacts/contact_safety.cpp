/*
 * Removes, blocks or reports a person. The remove and block buttons start coroutines that ask for
 * confirmation, send one request through call(), refresh the contact list and then run the host's
 * callback. A report takes another path: showReportSheet() loads the reasons, settles the
 * conversation and opens ReportSheetContent, whose send() makes the request. The widgets may be
 * destroyed during a wait, so values needed later are copied to locals, and members are read again
 * only after a QPointer check.
 */
#include "screens/contacts/contact_safety.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "screens/contacts/contacts_texts.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/plain_label.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// Holds the widget through a QPointer because the returned function may be called after the widget
// is gone; the dialog is then given a null context, not a dangling pointer.
SafetyConfirm dangerConfirm(QWidget* context) {
    QPointer<QWidget> ctx(context);
    return [ctx](QString question) -> QCoro::Task<bool> {
        ConfirmOptions options;
        options.danger = true;
        return confirmDialog(ctx, std::move(question), options);
    };
}

ContactSafetyBar::ContactSafetyBar(Values values, QWidget* parent) : QWidget(parent), values_(std::move(values)) {
    setObjectName(QStringLiteral("contact-safety-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 0);
    row->setSpacing(8);
    if (values_.isPersonal) {
        auto* remove = new KButton(contacts_text::removeContact(), KButton::Kind::Outlined, this);
        remove->setObjectName(QStringLiteral("safety-remove"));
        remove->setIconName(QStringLiteral("person_remove"));
        connect(remove, &QAbstractButton::clicked, this, [this] { fireAndForget(removeContact()); });
        row->addWidget(remove);
        auto* blockBtn = new KButton(contacts_text::block(), KButton::Kind::Outlined, this);
        blockBtn->setObjectName(QStringLiteral("safety-block"));
        blockBtn->setColor(Tone::danger);
        connect(blockBtn, &QAbstractButton::clicked, this, [this] { fireAndForget(blockPerson()); });
        row->addWidget(blockBtn);
    }
    auto* reportBtn = new KButton(contacts_text::report(), KButton::Kind::Outlined, this);
    reportBtn->setObjectName(QStringLiteral("safety-report"));
    reportBtn->setColor(Tone::danger);
    connect(reportBtn, &QAbstractButton::clicked, this, [this] { fireAndForget(report()); });
    row->addWidget(reportBtn);
    row->addStretch(1);
}

// The user id is read before the first wait and no member is touched after it, so the request, the
// refresh and the toast can complete even when the bar is destroyed meanwhile. The list is
// refreshed before true is returned, so the caller's callback runs after the refresh.
QCoro::Task<bool> ContactSafetyBar::call(QString action) {
    const ApiParams fields{{QString::fromLatin1("user_id"), values_.userId}};
    try {
        const QJsonObject reply = co_await contactsCall(action, fields);
        Q_UNUSED(reply);
        co_await ChatController::I().refreshPersonalContacts();
        co_return true;
    } catch (const ApiException& e) {
        toast(e.message());
    }
    co_return false;
}

QCoro::Task<void> ContactSafetyBar::removeContact() {
    QPointer<ContactSafetyBar> self(this);
    // A host may supply its own question; an empty function falls back to dangerConfirm(). The
    // local copy keeps the function alive during the wait, even when the bar and its values_ go.
    const SafetyConfirm confirm = values_.confirm ? values_.confirm : dangerConfirm(this);
    const QString question = contacts_text::confirmRemove();
    const bool yes = co_await confirm(question);
    // self is tested before values_ is read below: the page may have closed while the question was
    // open.
    if (!self || !yes) co_return;
    const std::function<void()> changed = values_.onChanged;
    const QString action = QString::fromLatin1("contacts_remove");
    const bool ok = co_await call(action);
    // Only a removal that happened closes the host page; a failure was toasted.
    if (ok && changed) changed();
}

QCoro::Task<void> ContactSafetyBar::blockPerson() {
    QPointer<ContactSafetyBar> self(this);
    const SafetyConfirm confirm = values_.confirm ? values_.confirm : dangerConfirm(this);
    const QString question = contacts_text::confirmBlock();
    const bool yes = co_await confirm(question);
    if (!self || !yes) co_return;
    // Copied before the request because the bar may be gone when the answer arrives.
    const std::function<void()> changed = values_.onChanged;
    const QString action = QString::fromLatin1("contacts_block");
    const bool ok = co_await call(action);
    // call() has already toasted the failure, so neither the success toast nor the callback may
    // follow.
    if (!ok) co_return;
    toast(contacts_text::blockedToast());
    if (changed) changed();
}

// Passes 0 as the message id, since the report is about the person, and gives onChanged as the
// callback for a block. A report that blocks nobody therefore does not run onChanged.
QCoro::Task<void> ContactSafetyBar::report() {
    const Values v = values_;
    co_await showReportSheet(this, v.conversationId, v.isPersonal, v.userId, v.name, 0, v.onChanged);
}

QCoro::Task<QList<ReportReason>> loadReportReasons() {
    QList<ReportReason> reasons;
    const QString action = QString::fromLatin1("contacts_report_reasons");
    const ApiParams none;
    try {
        const QJsonObject reply = co_await contactsCall(action, none);
        reasons = reportReasonsFrom(reply);
    } catch (...) {
        // The built-in pair stands in for reasons that cannot be loaded.
    }
    // An empty answer is treated like a failed one, so that the sheet has a reason to preselect.
    if (reasons.isEmpty()) reasons = builtInReportReasons();
    co_return reasons;
}

// For user 7, a list with group 5 followed by one-to-one chat 9 with that user gives 9: the group
// is skipped even when the user belongs to it.
qint64 directConversationWith(const QList<Conversation>& conversations, qint64 userId) {
    for (const Conversation& c : conversations) {
        if (c.isGroup() || c.isSite() || c.isContext()) continue;
        if (c.otherUser() && c.otherUser()->id() == userId) return c.id();
    }
    return 0;
}

namespace {

QLabel* reportLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return plainLabel(text, font, color, {}, true, parent);
}

}  // namespace

ReportSheetContent::ReportSheetContent(ReportTarget target, QList<ReportReason> reasons, SheetCloser close, QWidget* parent)
    : QWidget(parent), target_(std::move(target)), reasons_(std::move(reasons)), close_(std::move(close)) {
    setObjectName(QStringLiteral("report-sheet"));
    // The first reason is preselected; with an empty list reason_ stays empty.
    if (!reasons_.isEmpty()) reason_ = reasons_.first().first;
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 18, 20, 20);
    l->setSpacing(10);
    auto* title = reportLabel(contacts_text::report() + QStringLiteral(": ") + target_.name, uiFont(17, 700), Tone::ink, this);
    title->setObjectName(QStringLiteral("report-title"));
    l->addWidget(title);
    l->addWidget(reportLabel(contacts_text::reportExplanation(), uiFont(12), Tone::slate500, this));
    auto* group = new QButtonGroup(this);
    for (const ReportReason& r : reasons_) {
        auto* radio = new QRadioButton(r.second, this);
        radio->setObjectName(QStringLiteral("report-reason-") + r.first);
        radio->setFont(uiFont(14));
        radio->setChecked(r.first == reason_);
        group->addButton(radio);
        const QString key = r.first;
        connect(radio, &QRadioButton::toggled, this, [this, key](bool on) {
            if (on) reason_ = key;
        });
        l->addWidget(radio);
    }
    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("report-note"));
    note_->setPlaceholderText(contacts_text::noteHint());
    note_->setFont(uiFont(14));
    note_->setTabChangesFocus(true);
    note_->setFixedHeight(int(lineHeight(uiFont(14)) * 3 + 16));
    l->addWidget(note_);
    counter_ = reportLabel(QStringLiteral("0/%1").arg(kNoteMax), uiFont(11), Tone::slate400, this);
    counter_->setAlignment(Qt::AlignRight);
    l->addWidget(counter_);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = note_->toPlainText();
        // Text over the limit is cut and put back: 2005 characters become the first 2000, and the
        // counter reads "2000/2000". The blocker stops setPlainText() from calling this slot
        // again, and the cursor is moved to the end because setPlainText() leaves it at the start.
        if (text.size() > kNoteMax) {
            QSignalBlocker hold(note_);
            note_->setPlainText(text.left(kNoteMax));
            QTextCursor cursor = note_->textCursor();
            cursor.movePosition(QTextCursor::End);
            note_->setTextCursor(cursor);
        }
        counter_->setText(QStringLiteral("%1/%2").arg(note_->toPlainText().size()).arg(kNoteMax));
    });
    // For other people block_ stays null, and send() relies on that.
    if (target_.isPersonal) {
        block_ = new QCheckBox(contacts_text::alsoBlock(), this);
        block_->setObjectName(QStringLiteral("report-block"));
        block_->setFont(uiFont(14));
        block_->setChecked(true);
        l->addWidget(block_);
    }
    send_ = new KButton(contacts_text::sendReport(), KButton::Kind::Filled, this);
    send_->setObjectName(QStringLiteral("report-send"));
    send_->setColor(Tone::danger);
    send_->setFixedHeight(46);
    send_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(send_, &QAbstractButton::clicked, this, [this] { fireAndForget(send()); });
    l->addWidget(send_);
}

void ReportSheetContent::setReason(const QString& key) {
    // Checking the radio button fires the slot that stores the key, so reason_ and the rows stay
    // in step; a key without a row changes nothing.
    if (auto* radio = findChild<QRadioButton*>(QStringLiteral("report-reason-") + key)) radio->setChecked(true);
}

// sending_ turns away a second call while a request runs. It is reset after a failure so that the
// person can try again, and stays set after a success, when the sheet closes.
QCoro::Task<void> ReportSheetContent::send() {
    if (sending_) co_return;
    QPointer<ReportSheetContent> self(this);
    sending_ = true;
    send_->setEnabled(false);
    // The fields are taken from the widgets here, before the wait, as the sheet may be closed by
    // the time the answer comes. Without the block box, "block" is false.
    const ApiParams fields{{QString::fromLatin1("user_id"), target_.userId},
                           {QString::fromLatin1("reason"), reason_},
                           {QString::fromLatin1("note"), note_->toPlainText()},
                           {QString::fromLatin1("conversation_id"), target_.conversationId},
                           {QString::fromLatin1("message_id"), target_.messageId},
                           {QString::fromLatin1("block"), block_ && block_->isChecked()}};
    const QString action = QString::fromLatin1("contacts_report");
    // Copied because target_ goes with the sheet, while the callback runs after the sheet has
    // closed.
    const std::function<void()> onBlocked = target_.onBlocked;
    try {
        const QJsonObject reply = co_await contactsCall(action, fields);
        toast(asStr(reply.value(QLatin1String("message"))));
        const bool blocked = asBool(reply.value(QLatin1String("blocked")));
        if (self) {
            const SheetCloser close = close_;
            if (close) close(QVariant(true));  // the content goes with the sheet
        }
        // Runs with or without the sheet: a block that the server confirmed must still reach the
        // contact list and the host.
        if (blocked) {
            co_await ChatController::I().refreshPersonalContacts();
            if (onBlocked) onBlocked();
        }
        co_return;
    } catch (const ApiException& e) {
        toast(e.message());
    }
    if (!self) co_return;
    sending_ = false;
    send_->setEnabled(true);
}

QCoro::Task<void> showReportSheet(QWidget* context, qint64 conversationId, bool isPersonal, qint64 userId, QString name,
                                  qint64 messageId, std::function<void()> onBlocked) {
    QPointer<QWidget> ctx(context);
    const QList<ReportReason> reasons = co_await loadReportReasons();
    qint64 conversation = conversationId;
    // The list is searched when the host does not know the conversation: 0 becomes 42 if chat 42
    // is the one-to-one chat with the person, and stays 0 when none is found.
    if (conversation <= 0) {
        const qint64 found = directConversationWith(ChatController::I().conversations.value(), userId);
        if (found > 0) conversation = found;
    }
    if (!ctx) co_return;
    ReportTarget target;
    target.conversationId = conversation;
    target.isPersonal = isPersonal;
    target.userId = userId;
    target.name = name;
    target.messageId = messageId;
    target.onBlocked = std::move(onBlocked);
    SheetBuilder builder = [target, reasons](const SheetCloser& close) -> QWidget* {
        return new ReportSheetContent(target, reasons, close);
    };
    const SheetOptions options;  // not the default {}: GCC 12 destroys a braced temporary in a co_await twice
    const std::optional<QVariant> result = co_await showAdaptiveSheet(ctx, builder, options);
    // The sheet's content sends the report itself, so the result is not needed; the wait just lets
    // the caller know that the sheet closed.
    Q_UNUSED(result);
}

}  // namespace quilta
