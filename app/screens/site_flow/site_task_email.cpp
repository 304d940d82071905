// The task and e-mail sheets, and the date picker of the task's due date.
#include "screens/site_flow/site_sheets.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/translation_store.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "kits/calendar/kcal_picker.h"
#include "screens/site_flow/site_flow_rules.h"
#include "screens/site_flow/site_sheet_parts.h"
#include "widgets/controls.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QString siteTaskCreatedText(qint64 id) {
    const QString n = QString::number(id);
    return quilta::tr(QStringLiteral("Tarefa #") + n + QStringLiteral(" criada."), QStringLiteral("タスク #") + n + QStringLiteral(" を作成しました。"),
                      QStringLiteral("Task #") + n + QStringLiteral(" created."));
}
QString siteSentToText(const QString& address) {
    return quilta::tr(QStringLiteral("Enviado para ") + address + QStringLiteral("."), address + QStringLiteral(" に送信しました。"),
                      QStringLiteral("Sent to ") + address + QStringLiteral("."));
}
QString siteInvalidEmailText() {
    return quilta::tr(QStringLiteral("E-mail inválido."), QStringLiteral("メールアドレスが正しくありません。"), QStringLiteral("Invalid e-mail."));
}
QString siteDueWord() { return quilta::tr(QStringLiteral("Prazo"), QStringLiteral("期限"), QStringLiteral("Due")); }

// Takes the time from the app's Clock, not from the system directly, and yields local time, so the
// day derived from it is the user's own.
QDateTime siteNow() { return QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs()); }

}  // namespace

// Only builds the dialog and does not run it. It is attached to the top-level window of `parent`,
// not to `parent` itself, so it is destroyed with that window.
KCalPickerDialog* siteDueDialog(QWidget* parent, const QDate& initial, const QDate& minimum, const QDate& maximum) {
    // Only "tl" is looked up by its own code; every other language goes through baseCode().
    const KCalLabels& labels =
        AppLang::current() == QLatin1String("tl") ? KCalLabels::of(QStringLiteral("tl")) : KCalLabels::of(AppLang::baseCode());
    return KCalPickerDialog::forDate(parent ? parent->window() : nullptr, siteDueWord(), labels, initial, minimum, maximum,
                                     s(QStringLiteral("common_ok")), s(QStringLiteral("common_cancel")));
}

// Runs the dialog in a nested event loop and returns a day only when it was accepted and both the
// dialog and `parent` outlived the loop. A null `parent` therefore always gives none.
std::optional<QDate> pickSiteDate(QWidget* parent, const QDate& initial, const QDate& minimum, const QDate& maximum) {
    // The window may close while the dialog runs, and it takes its child dialog along.
    QPointer<KCalPickerDialog> dialog(siteDueDialog(parent, initial, minimum, maximum));
    QPointer<QWidget> context(parent);
    const int result = dialog->exec();
    // A null pointer here means the window took the dialog along, so there is no date left to read
    // and nothing to delete.
    if (!dialog) return std::nullopt;
    // Read the date before the delete. exec() does not free the dialog, and without the delete
    // each use would leave one more hidden child on the window until that closes.
    const QDate chosen = dialog->chosenDate();
    delete dialog.data();
    if (result != QDialog::Accepted || !context) return std::nullopt;
    return chosen;
}

// ---- task --------------------------------------------------------------------------------------

SiteTaskSheet::SiteTaskSheet(Conversation conversation, SheetCloser close, QWidget* parent, ChatController* engine)
    : QWidget(parent), conversation_(std::move(conversation)), close_(std::move(close)), cc_(&siteEngine(engine)) {
    setObjectName(QStringLiteral("site-task-sheet"));
    // The contacts are read once, when the sheet is built; later changes to them do not reach the
    // assignee box.
    if (cc_) assignees_ = siteColleagues(cc_->contacts.value(), siteMyId(), true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    column->addWidget(
        sitesheet::title(quilta::tr(QStringLiteral("Criar tarefa"), QStringLiteral("タスクを作成"), QStringLiteral("Create task")), this));
    column->addWidget(sitesheet::hint(quilta::tr(QStringLiteral("A tarefa leva os dados do cliente e o link da conversa."),
                                                 QStringLiteral("お客様の情報と会話リンクが自動で入ります。"),
                                                 QStringLiteral("The task carries the client data and the conversation link.")),
                                      this));
    const QString name = conversation_.displayName();
    title_ = sitesheet::line(quilta::tr(QStringLiteral("Título"), QStringLiteral("タイトル"), QStringLiteral("Title")), this);
    // Only a suggestion that the user can edit. For a client named Ana the English text is "Get
    // back to website client: Ana".
    title_->setText(quilta::tr(QStringLiteral("Retornar ao cliente do site: ") + name, QStringLiteral("サイトのお客様へ折り返し：") + name,
                               QStringLiteral("Get back to website client: ") + name));
    column->addWidget(title_);
    details_ = sitesheet::area(quilta::tr(QStringLiteral("Detalhes"), QStringLiteral("詳細"), QStringLiteral("Details")), 3, this);
    column->addWidget(details_);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    dueButton_ = new KButton(siteDueWord(), KButton::Kind::Outlined, this);
    dueButton_->setObjectName(QStringLiteral("site-task-due"));
    dueButton_->setIconName(QStringLiteral("calendar_today"));
    connect(dueButton_, &QAbstractButton::clicked, this, &SiteTaskSheet::pickDate);
    row->addWidget(dueButton_);
    row->addWidget(sitesheet::hint(quilta::tr(QStringLiteral("Responsável"), QStringLiteral("担当者"), QStringLiteral("Assignee")), this));
    assigneeBox_ = new QComboBox(this);
    assigneeBox_->setObjectName(QStringLiteral("site-task-assignee"));
    styleInputField(assigneeBox_);
    // This entry carries an invalid QVariant in place of an id, which the handler below turns into
    // no assignee.
    assigneeBox_->addItem(quilta::tr(QStringLiteral("Eu"), QStringLiteral("自分"), QStringLiteral("Me")), QVariant());
    for (const ChatUser& u : assignees_) assigneeBox_->addItem(u.name(), u.id());
    // Connected after the box is filled. Adding the first item already changes the current index,
    // but assignee_ starts empty, which agrees with the first entry, so that signal is not needed.
    connect(assigneeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant v = assigneeBox_->itemData(index);
        // An index of -1 also yields invalid data, so an empty selection counts as no assignee.
        assignee_ = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    });
    row->addWidget(assigneeBox_, 1);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    send_ = new KButton(quilta::tr(QStringLiteral("Criar"), QStringLiteral("作成"), QStringLiteral("Create")), KButton::Kind::Filled, this);
    send_->setObjectName(QStringLiteral("site-task-send"));
    // A click handler cannot await, so the coroutine is started detached; send() turns a failed
    // request into a toast itself.
    connect(send_, &QAbstractButton::clicked, this, [this] { fireAndForget(send()); });
    buttons->addWidget(send_);
    column->addLayout(buttons);
}

// Passing none clears the date and brings the plain word back to the button. Change due_ through
// here, or the button goes on showing the old date.
void SiteTaskSheet::setDue(std::optional<QDate> date) {
    due_ = date;
    dueButton_->setText(dueButtonText());
}

QString SiteTaskSheet::dueButtonText() const { return due_ ? siteDueText(*due_) : siteDueWord(); }

void SiteTaskSheet::pickDate() {
    // One reading of the clock serves the initial day and both limits, so they cannot disagree if
    // midnight passes between the calls.
    const QDateTime now = siteNow();
    // The picker's nested event loop can outlive this sheet, so the pointer is checked before any
    // member is touched.
    QPointer<SiteTaskSheet> self(this);
    const std::optional<QDate> picked =
        pickSiteDate(this, siteDueInitial(now, due_), siteDueMinimum(now), siteDueMaximum(now));
    if (self && picked) setDue(picked);  // cancelling keeps the previous choice
}

// Does nothing while a request is running, without an engine, or when the title is blank after
// trimming. It copies what it needs from the fields, waits for the server, then toasts and closes
// with the new task's id. busy_ is reset only on failure, so after a success a second click cannot
// create a duplicate while the sheet goes away.
QCoro::Task<void> SiteTaskSheet::send() {
    if (busy_ || !cc_) co_return;
    const QString title = title_->text().trimmed();
    if (title.isEmpty()) co_return;
    // Both guards live in the coroutine frame. After the co_await this sheet may be gone, so even
    // cc_ must not be read through it; use these copies.
    QPointer<SiteTaskSheet> self(this);
    QPointer<ChatController> cc = cc_;
    QJsonObject params{{QString::fromUtf8("conversation_id"), conversation_.id()}, {QString::fromUtf8("title"), title}};
    const QString details = details_->toPlainText().trimmed();
    if (!details.isEmpty()) params.insert(QString::fromUtf8("description"), details);
    // Optional values are left out of the request instead of being sent empty. With no details,
    // assignee or date, it holds just conversation_id and title.
    if (assignee_) params.insert(QString::fromUtf8("assigned_user_id"), *assignee_);
    // The same siteDueText() also produces the button's text, so changing its format for display
    // changes what the server receives.
    if (due_) params.insert(QString::fromUtf8("due_at"), siteDueText(*due_));
    busy_ = true;
    send_->setEnabled(false);
    const QString action = QString::fromUtf8("website_create_task");
    try {
        // The sheet, the engine or both can be destroyed while this waits. A failure arrives as an
        // exception and is handled below.
        const QJsonObject reply = co_await cc->site().flow(action, params);
        const qint64 id = asInt(asMap(reply.value(QString::fromUtf8("task"))).value(QString::fromUtf8("id")));
        siteSay(siteTaskCreatedText(id));
        // Independent of `self`, since the task exists on the server even if the sheet was
        // dismissed. The refresh is not awaited, so closing does not wait for it.
        if (cc) fireAndForget(cc->taskStore().refreshTasks());
        if (self && close_) close_(QVariant(id));
    } catch (...) {
        siteSay(siteFlowErrorText(std::current_exception()));
        // Unlocks the form for another try; the fields were never cleared, so the typed text is
        // still there.
        if (self) {
            busy_ = false;
            send_->setEnabled(true);
        }
    }
}

QCoro::Task<void> showSiteTask(QWidget* context, Conversation conversation, ChatController* engine) {
    QPointer<ChatController> cc = &siteEngine(engine);
    // Captures by value: the conversation is copied, and the engine is held by a QPointer that
    // turns null if it is destroyed before the sheet is built. The builder itself stays in this
    // coroutine's frame until the sheet has closed.
    SheetBuilder builder = [conversation, cc](const SheetCloser& close) -> QWidget* {
        return new SiteTaskSheet(conversation, close, nullptr, cc);
    };
    SheetOptions options;
    // The value given to the closer is not used here; the sheet has already done the toast and the
    // task refresh.
    co_await showAdaptiveSheet(context, builder, options);
}

// ---- e-mail ------------------------------------------------------------------------------------

SiteEmailSheet::SiteEmailSheet(Conversation conversation, SheetCloser close, QWidget* parent, ChatController* engine)
    : QWidget(parent), conversation_(std::move(conversation)), close_(std::move(close)), cc_(&siteEngine(engine)) {
    setObjectName(QStringLiteral("site-email-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    column->addWidget(sitesheet::title(
        quilta::tr(QStringLiteral("Encaminhar por e-mail"), QStringLiteral("メールで転送"), QStringLiteral("Forward by e-mail")), this));
    address_ = sitesheet::line(quilta::tr(QStringLiteral("Para (e-mail)"), QStringLiteral("宛先（メール）"), QStringLiteral("To (e-mail)")),
                               this);
    // Only advises on-screen keyboards which characters to offer; it does not check the input. The
    // check is in send().
    address_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(address_);
    // The chip keys are the same words that send() passes as the mode. The initial "full" must
    // agree with latestOnly_, which starts false.
    mode_ = new FilterChips({{QStringLiteral("full"), quilta::tr(QStringLiteral("Conversa inteira"), QStringLiteral("会話全体"),
                                                                  QStringLiteral("Whole conversation"))},
                             {QStringLiteral("summary"), quilta::tr(QStringLiteral("Só as últimas 10"), QStringLiteral("最新10件"),
                                                                     QStringLiteral("Latest 10 only"))}},
                            QStringLiteral("full"), this);
    mode_->setObjectName(QStringLiteral("site-email-mode"));
    // Taps go through setLatestOnly(), the same path as calls from code, so the flag and the
    // highlighted chip stay together.
    connect(mode_, &FilterChips::chosen, this, [this](const QString& v) { setLatestOnly(v == QLatin1String("summary")); });
    column->addWidget(mode_);
    message_ = sitesheet::area(quilta::tr(QStringLiteral("Mensagem junto (opcional)"), QStringLiteral("添えるメッセージ（任意）"),
                                          QStringLiteral("Message along (optional)")),
                               3, this);
    column->addWidget(message_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    send_ = new KButton(quilta::tr(QStringLiteral("Enviar"), QStringLiteral("送信"), QStringLiteral("Send")), KButton::Kind::Filled, this);
    send_->setObjectName(QStringLiteral("site-email-send"));
    send_->setIconName(QStringLiteral("send"));
    connect(send_, &QAbstractButton::clicked, this, [this] { fireAndForget(send()); });
    buttons->addWidget(send_);
    column->addLayout(buttons);
}

void SiteEmailSheet::setLatestOnly(bool on) {
    latestOnly_ = on;
    mode_->setSelected(on ? QStringLiteral("summary") : QStringLiteral("full"));
}

// Follows the same pattern as the task sheet's send(), but a bad address is answered with a toast.
// That check comes before busy_ is set, so the form stays usable and the user can correct it at
// once.
QCoro::Task<void> SiteEmailSheet::send() {
    if (busy_ || !cc_) co_return;
    const QString address = address_->text().trimmed();
    if (!siteEmailValid(address)) {
        siteSay(siteInvalidEmailText());
        co_return;
    }
    QPointer<SiteEmailSheet> self(this);
    QPointer<ChatController> cc = cc_;
    // The mode is always sent, while a note that is blank after trimming is left out below.
    QJsonObject params{{QString::fromUtf8("conversation_id"), conversation_.id()},
                       {QString::fromUtf8("email"), address},
                       {QString::fromUtf8("mode"), latestOnly_ ? QString::fromUtf8("summary") : QString::fromUtf8("full")}};
    const QString note = message_->toPlainText().trimmed();
    if (!note.isEmpty()) params.insert(QString::fromUtf8("note"), note);
    busy_ = true;
    send_->setEnabled(false);
    const QString action = QString::fromUtf8("website_email_transcript");
    try {
        // The reply's content is ignored; returning without an exception is what counts as sent.
        co_await cc->site().flow(action, params);
        // Uses the local copy of the address, so the toast is right even if the field was edited
        // or the sheet dismissed during the wait.
        siteSay(siteSentToText(address));
        if (self && close_) close_(QVariant(true));
    } catch (...) {
        siteSay(siteFlowErrorText(std::current_exception()));
        // Touch members only while the sheet exists; the error toast above is shown either way.
        if (self) {
            busy_ = false;
            send_->setEnabled(true);
        }
    }
}

QCoro::Task<void> showSiteEmail(QWidget* context, Conversation conversation, ChatController* engine) {
    QPointer<ChatController> cc = &siteEngine(engine);
    // As with the task sheet, copies are captured so that nothing in the builder refers back to
    // the caller.
    SheetBuilder builder = [conversation, cc](const SheetCloser& close) -> QWidget* {
        return new SiteEmailSheet(conversation, close, nullptr, cc);
    };
    SheetOptions options;
    co_await showAdaptiveSheet(context, builder, options);
}

}  // namespace quilta
