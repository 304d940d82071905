/*
 * Shows what is known about a website visitor: contact rows, the sales lead with its actions, and
 * the client's other conversations. The sheet keeps the last answer along with loading, error and
 * busy states, and rebuild() draws everything from these, so a change is made by setting the state
 * and rebuilding rather than by editing widgets. load() fills the answer once, while runLead()
 * replaces only its lead part after a create or status request. Each drawing also records its
 * parts and row values as plain text beside the widgets. Both requests hold the sheet through
 * QPointer, as it can close before the reply.
 */
#include "screens/site_flow/site_profile_sheet.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/translation_store.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "shell/routes.h"
#include "screens/site_flow/site_flow_rules.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/pill.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonArray>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// A one-line text that runs `onTap` when clicked.
class SiteTapLabel : public QLabel {
public:
    SiteTapLabel(const QString& text, std::function<void()> onTap, QWidget* parent)
        : QLabel(text, parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Only the left button runs the action, and an empty function is skipped, since calling one
    // would throw.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// A row that opens as a whole: a click anywhere on it (its labels let the press through), or
// Return/Space with the focus on it.
class SiteTapRow : public QAbstractButton {
public:
    explicit SiteTapRow(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint(); }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so it has to be defined; it draws nothing
    // because the labels inside the row are the whole picture.
    void paintEvent(QPaintEvent*) override {}
};

// The plain text format matters because many of these texts come from the server or the visitor:
// "<b>" is shown as typed and not read as markup.
QLabel* siteText(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// `existing` matters only for "create", where the server may link a lead it already had. Any other
// operation is reported as a status update.
QString siteLeadText(const QString& op, bool existing) {
    if (op == QLatin1String("create") && existing)
        return quilta::tr(QStringLiteral("Lead já existia — ligado à conversa."), QStringLiteral("既存のリードを会話に紐づけました。"),
                          QStringLiteral("Lead already existed — linked to the conversation."));
    if (op == QLatin1String("create"))
        return quilta::tr(QStringLiteral("Lead criado no comercial."), QStringLiteral("営業にリードを作成しました。"),
                          QStringLiteral("Lead created in Sales."));
    return quilta::tr(QStringLiteral("Status do lead atualizado."), QStringLiteral("リードの状態を更新しました。"),
                      QStringLiteral("Lead status updated."));
}

}  // namespace

// The layout must exist before rebuild(), which empties and refills it. load() is started last,
// because it redraws the sheet itself when it ends.
SiteProfileSheet::SiteProfileSheet(Conversation conversation, bool leadOnly, SiteOpenConversation openConversation,
                                   SheetCloser close, QWidget* parent, ChatController* engine)
    : QWidget(parent),
      conversation_(std::move(conversation)),
      leadOnly_(leadOnly),
      open_(std::move(openConversation)),
      close_(std::move(close)),
      cc_(&siteEngine(engine)) {
    setObjectName(QStringLiteral("site-profile-sheet"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(20, 16, 20, 20);
    column_->setSpacing(8);
    rebuild();
    fireAndForget(load());
}

// Runs as a coroutine started by the constructor, with no one waiting for it. A failure is
// therefore turned into text for the sheet and does not leave this method.
QCoro::Task<void> SiteProfileSheet::load() {
    QPointer<SiteProfileSheet> self(this);
    QPointer<ChatController> cc = cc_;
    if (!cc) co_return;
    const QString action = QString::fromUtf8("website_profile");
    const QJsonObject params{{QString::fromUtf8("conversation_id"), conversation_.id()}};
    QJsonObject reply;
    QString failure;
    try {
        reply = co_await cc->site().flow(action, params);
    } catch (...) {
        failure = siteFlowErrorText(std::current_exception());
    }
    // The sheet may have been closed during the wait. No member may be touched before this test,
    // which is why the reply and the failure text are held in local variables until here.
    if (!self) co_return;
    // After a failure the reply is still an empty object, and the error text makes rebuild() stop
    // at the message before it reads the answer.
    answer_ = reply;
    error_ = failure;
    loading_ = false;
    rebuild();
}

// Sends one lead operation, "create" or "status", and redraws the sheet before and after it. The
// busy flag lets one run at a time: a second click during the wait returns at once.
QCoro::Task<void> SiteProfileSheet::runLead(QString op, QString status) {
    if (busy_ || !cc_) co_return;
    QPointer<SiteProfileSheet> self(this);
    QPointer<ChatController> cc = cc_;
    busy_ = true;
    // This redraw shows the lead controls disabled during the request. It also replaces the button
    // or chips whose signal led here, which is possible because rebuild() removes widgets with
    // deleteLater().
    rebuild();
    QJsonObject params{{QString::fromUtf8("conversation_id"), conversation_.id()}, {QString::fromUtf8("op"), op}};
    // The status goes along only when one is given; creating a lead sends none.
    if (!status.isEmpty()) params.insert(QString::fromUtf8("status"), status);
    const QString action = QString::fromUtf8("website_lead");
    try {
        const QJsonObject reply = co_await cc->site().flow(action, params);
        const bool existing = asBool(reply.value(QString::fromUtf8("existing")));
        if (self) {
            // Only the lead part of the stored answer is replaced, so the profile and history stay
            // as loaded and need no second request.
            answer_.insert(QString::fromUtf8("lead"), asMap(reply.value(QString::fromUtf8("lead"))));
            siteSay(siteLeadText(op, existing));
        }
    } catch (...) {
        if (self) siteSay(siteFlowErrorText(std::current_exception()));
    }
    if (!self) co_return;
    // Reached after success and failure alike. If the flag stayed set, the controls would remain
    // disabled and later operations would be refused.
    busy_ = false;
    rebuild();
}

// Closes the sheet first and then opens the other conversation. Ids below 1, the value
// historyConversationId gives for unusable ones, are ignored.
void SiteProfileSheet::openHistory(qint64 conversationId) {
    if (conversationId < 1) return;
    // The function is copied to a local because closing may destroy the sheet, and the member with
    // it, before the call below.
    const SiteOpenConversation open = open_;
    if (close_) close_(QVariant());
    if (open) open(conversationId);
}

// Adds only the label; callers that want the section recorded in parts_ do that themselves.
void SiteProfileSheet::addHeading(const QString& text) {
    auto* l = siteText(text, uiFont(11, 700, 0.5), Tone::slate500, this);
    l->setContentsMargins(0, 10, 0, 0);
    column_->addWidget(l);
}

// Draws one label and value pair and records it under its label. The label is the translated text,
// so the recorded keys change with the interface language, and a second row with the same label
// would replace the first one's value.
void SiteProfileSheet::addRow(const QString& label, const QString& value, const QUrl& link) {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(8);
    auto* name = siteText(label, uiFont(13), Tone::slate500, row);
    name->setFixedWidth(108);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    h->addWidget(name, 0, Qt::AlignTop);
    // Contact text that yields no usable address still appears: a phone of "n/a" has no digits, so
    // siteTelUrl returns an empty URL and the value is drawn as ordinary selectable text.
    if (link.isValid() && !link.isEmpty()) {
        // Full encoding keeps the percent escapes that siteMailtoUrl put in. The text is captured
        // by value, since `link` is only a reference that ends with this call.
        const QString address = link.toString(QUrl::FullyEncoded);
        auto* v = new SiteTapLabel(value, [address] { openExternal(address); }, row);
        v->setFont(uiFont(13, 500));
        QPalette pal = v->palette();
        pal.setColor(QPalette::WindowText, Tone::accent);
        v->setPalette(pal);
        v->setObjectName(QStringLiteral("site-profile-link"));
        h->addWidget(v, 1);
    } else {
        auto* v = siteText(value, uiFont(13), Tone::ink, row);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        h->addWidget(v, 1);
    }
    column_->addWidget(row);
    parts_ << QStringLiteral("row:") + label;
    rowValues_.insert(label, value);
}

// Draws the sheet anew for the first state that applies: loading, then error, then the loaded
// profile. The first two return early, so the code after them can rely on a finished, successful
// answer.
void SiteProfileSheet::rebuild() {
    // takeAt() hands over the layout item, which is deleted here at once, while its widget is
    // deleted later, as it may be the sender of the signal being handled. Stretches have no
    // widget, hence the test.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // These records describe the widgets on show, so they are emptied together with them;
    // otherwise each redraw would add to the previous one's entries.
    parts_.clear();
    rowValues_.clear();
    selectedChip_.clear();
    if (loading_) {
        column_->addStretch(1);
        column_->addWidget(new Spinner(28, QColor(), this), 0, Qt::AlignCenter);
        column_->addStretch(1);
        setMinimumHeight(160);
        parts_ << QStringLiteral("loading");
        return;
    }
    // Takes back the height set for the spinner, which would otherwise stay as a minimum for the
    // finished sheet.
    setMinimumHeight(0);
    if (!error_.isEmpty()) {
        column_->addWidget(siteText(error_, uiFont(14), Tone::danger, this));
        parts_ << QStringLiteral("error");
        return;
    }
    const QJsonObject profile = asMap(answer_.value(QStringLiteral("profile")));
    // Values are trimmed, so one made only of spaces counts as missing and its row is left out
    // below.
    auto str = [&profile](const char* key) { return asStr(profile.value(QLatin1String(key))).trimmed(); };

    // header
    auto* head = new QWidget(this);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 4);
    hl->setSpacing(12);
    AvatarSpec look;
    look.name = str("name");
    // The avatar seed is the negated thread id: thread 42 gives -42.
    look.seed = -asInt(profile.value(QStringLiteral("thread_id")));
    look.size = AvatarSize::lg;
    hl->addWidget(new Avatar(look, head), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    // The profile's own name wins; the conversation's name stands in when the profile has none.
    const QString name = str("name").isEmpty() ? conversation_.displayName() : str("name");
    names->addWidget(siteText(name, uiFont(17, 700), Tone::ink, head));
    if (!str("company").isEmpty()) names->addWidget(siteText(str("company"), uiFont(13), Tone::slate500, head));
    const QString mark = str("crm_kind");
    parts_ << QStringLiteral("header");
    if (!mark.isEmpty()) {
        PillSpec pill;
        // Any mark other than "supplier" is shown as a client; with no mark there is no pill.
        pill.text = mark == QLatin1String("supplier")
                        ? quilta::tr(QStringLiteral("Fornecedor"), QStringLiteral("仕入先"), QStringLiteral("Supplier"))
                        : quilta::tr(QStringLiteral("Cliente"), QStringLiteral("顧客"), QStringLiteral("Client"));
        pill.fg = QColor(0x6D, 0x28, 0xD9);
        pill.bg = QColor(0xED, 0xE9, 0xFE);
        names->addWidget(new Pill(pill, head), 0, Qt::AlignLeft);
        parts_ << QStringLiteral("pill:") + pill.text;
    }
    hl->addLayout(names, 1);
    column_->addWidget(head);

    // The lead-only form skips the contact rows and first message here and the history further
    // down; the header and the lead section are drawn in both forms.
    if (!leadOnly_) {
        if (!str("email").isEmpty())
            addRow(quilta::tr(QStringLiteral("E-mail"), QStringLiteral("E-mail"), QStringLiteral("E-mail")), str("email"),
                   siteMailtoUrl(str("email")));
        if (!str("phone").isEmpty())
            addRow(quilta::tr(QStringLiteral("Telefone"), QStringLiteral("電話"), QStringLiteral("Phone")), str("phone"),
                   siteTelUrl(str("phone")));
        if (!str("locale").isEmpty())
            addRow(quilta::tr(QStringLiteral("Idioma"), QStringLiteral("言語"), QStringLiteral("Language")), langName(str("locale")));
        const QJsonObject origin = asMap(profile.value(QStringLiteral("origin")));
        // Unlike its neighbours this row has no condition, because siteOriginLabel gives the
        // website chat label even for an empty map.
        addRow(quilta::tr(QStringLiteral("Origem"), QStringLiteral("流入元"), QStringLiteral("Origin")), siteOriginLabel(origin));
        const QString page = asStr(origin.value(QStringLiteral("page_url"))).trimmed();
        if (!page.isEmpty()) addRow(quilta::tr(QStringLiteral("Página"), QStringLiteral("ページ"), QStringLiteral("Page")), page);
        if (!str("department_name").isEmpty())
            addRow(quilta::tr(QStringLiteral("Departamento"), QStringLiteral("部署"), QStringLiteral("Department")),
                   str("department_name"));
        if (!str("assigned_user_name").isEmpty())
            addRow(quilta::tr(QStringLiteral("Responsável"), QStringLiteral("担当者"), QStringLiteral("Assignee")),
                   str("assigned_user_name"));
        if (!str("device").isEmpty())
            addRow(quilta::tr(QStringLiteral("Aparelho"), QStringLiteral("端末"), QStringLiteral("Device")), str("device"));
        if (!str("created_at").isEmpty())
            addRow(quilta::tr(QStringLiteral("Início"), QStringLiteral("開始"), QStringLiteral("Started")), str("created_at"));
        const qint64 count = asInt(profile.value(QStringLiteral("message_count")));
        if (count >= 1)
            addRow(quilta::tr(QStringLiteral("Mensagens"), QStringLiteral("メッセージ数"), QStringLiteral("Messages")),
                   QString::number(count));
        // Trimming is used only to decide whether there is a message; the text itself is shown as
        // received, with its line breaks and indentation.
        const QString first = asStr(profile.value(QStringLiteral("first_message")));
        if (!first.trimmed().isEmpty()) {
            addHeading(quilta::tr(QStringLiteral("PRIMEIRA MENSAGEM"), QStringLiteral("最初のメッセージ"), QStringLiteral("FIRST MESSAGE")));
            auto* box = siteText(first, uiFont(13), Tone::ink, this);
            box->setTextInteractionFlags(Qt::TextSelectableByMouse);
            box->setStyleSheet(QStringLiteral("QLabel { background: #F8FAFC; border-radius: 8px; padding: 8px; }"));
            column_->addWidget(box);
            parts_ << QStringLiteral("first_message");
        }
    }
    buildLead(asMap(answer_.value(QStringLiteral("lead"))));
    if (!leadOnly_) buildHistory(asList(answer_.value(QStringLiteral("history"))));
    column_->addStretch(1);
}

// Ends in one of three ways: leads are not available, there is none yet and one can be created, or
// the existing lead is shown with its actions. The AI summary comes before these cases, so it
// appears in all of them when present.
void SiteProfileSheet::buildLead(const QJsonObject& lead) {
    addHeading(quilta::tr(QStringLiteral("LEAD (COMERCIAL)"), QStringLiteral("リード（営業）"), QStringLiteral("LEAD (SALES)")));
    parts_ << QStringLiteral("lead");
    const QJsonObject ai = asMap(lead.value(QStringLiteral("ai_lead")));
    if (!ai.isEmpty()) {
        QStringList lines;
        // The list fixes the order of the lines: summary, details, request. Blank ones are
        // skipped, so the joined text has no empty lines from missing fields.
        for (const char* key : {"summary", "details", "request"}) {
            const QString v = asStr(ai.value(QLatin1String(key))).trimmed();
            if (!v.isEmpty()) lines << v;
        }
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("site-ai-summary"));
        // The selector names the box itself, so the background and rounded corners are not
        // repeated on the labels inside it.
        box->setStyleSheet(QStringLiteral("#site-ai-summary { background: #F5F3FF; border-radius: 8px; }"));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(10, 8, 10, 8);
        v->addWidget(siteText(quilta::tr(QStringLiteral("Resumo da IA"), QStringLiteral("AI の要約"), QStringLiteral("AI summary")),
                              uiFont(12, 600), QColor(0x6D, 0x28, 0xD9), box));
        v->addWidget(siteText(lines.join(u'\n'), uiFont(13), Tone::ink, box));
        column_->addWidget(box);
        parts_ << QStringLiteral("ai_summary");
    }
    if (!asBool(lead.value(QStringLiteral("available")))) {
        column_->addWidget(siteText(quilta::tr(QStringLiteral("Lead do comercial é só da Vareno."),
                                               QStringLiteral("営業リードは VARENO 専用です。"),
                                               QStringLiteral("Sales leads are VARENO only.")),
                                    uiFont(13), Tone::slate500, this));
        parts_ << QStringLiteral("lead:unavailable");
        return;
    }
    const QJsonObject pre = asMap(lead.value(QStringLiteral("pre_registration")));
    // An empty or missing pre-registration means that no lead exists yet. The create button is
    // then all there is to show, and the rows below are skipped.
    if (pre.isEmpty()) {
        column_->addWidget(siteText(quilta::tr(QStringLiteral("Ainda não há lead deste cliente."),
                                               QStringLiteral("このお客様のリードはまだありません。"),
                                               QStringLiteral("No lead for this client yet.")),
                                    uiFont(13), Tone::slate500, this));
        auto* create = new KButton(quilta::tr(QStringLiteral("Criar lead"), QStringLiteral("リード作成"), QStringLiteral("Create lead")),
                                   KButton::Kind::Filled, this);
        create->setObjectName(QStringLiteral("site-lead-create"));
        create->setEnabled(!busy_);
        // The reply to this request replaces the stored lead, so the redraw at the end of
        // runLead() can move on to the existing-lead case without loading the profile again.
        connect(create, &QAbstractButton::clicked, this, [this] { fireAndForget(runLead(QStringLiteral("create"))); });
        column_->addWidget(create, 0, Qt::AlignLeft);
        parts_ << QStringLiteral("lead:none");
        return;
    }
    parts_ << QStringLiteral("lead:existing");
    QStringList title;
    // Blank parts are left out before joining: "Ana" with "Acme" gives "Ana · Acme", and "Ana"
    // alone gives no stray separator.
    for (const char* key : {"name", "company_name"}) {
        const QString v = asStr(pre.value(QLatin1String(key))).trimmed();
        if (!v.isEmpty()) title << v;
    }
    addRow(quilta::tr(QStringLiteral("Lead"), QStringLiteral("リード"), QStringLiteral("Lead")), title.join(QStringLiteral(" · ")));
    const QString status = asStr(pre.value(QStringLiteral("status")));
    addRow(quilta::tr(QStringLiteral("Status"), QStringLiteral("状態"), QStringLiteral("Status")), leadStatusLabel(status));
    // Only an id above 0 counts as a conversion; 0 or a negative id adds no row.
    if (asInt(pre.value(QStringLiteral("converted_client_id"))) > 0)
        addRow(quilta::tr(QStringLiteral("Convertido"), QStringLiteral("顧客化"), QStringLiteral("Converted")),
               quilta::tr(QStringLiteral("Virou cliente"), QStringLiteral("顧客になりました"), QStringLiteral("Became a client")));
    // The status row above is shown to everyone, while the chips that change it need the answer's
    // "can_edit".
    if (asBool(lead.value(QStringLiteral("can_edit")))) {
        const QList<FilterChips::Option> options{{QStringLiteral("new"), leadStatusLabel(QStringLiteral("new"))},
                                                 {QStringLiteral("approved"), leadStatusLabel(QStringLiteral("approved"))},
                                                 {QStringLiteral("archived"), leadStatusLabel(QStringLiteral("archived"))}};
        // A status outside the three options leaves no chip selected. The row above still shows
        // it, because leadStatusLabel returns unknown values unchanged.
        const bool known = status == QLatin1String("new") || status == QLatin1String("approved") ||
                           status == QLatin1String("archived");
        selectedChip_ = known ? status : QString();
        auto* chips = new FilterChips(options, selectedChip_, this);
        chips->setObjectName(QStringLiteral("site-lead-chips"));
        chips->setEnabled(!busy_);
        // The handler keeps its own copy of the status drawn now, as selectedChip_ is cleared at
        // each redraw. Choosing the chip that is already selected sends no request: with "new"
        // current, "new" is ignored and "approved" is sent.
        const QString current = selectedChip_;
        connect(chips, &FilterChips::chosen, this, [this, current](const QString& value) {
            if (value != current) fireAndForget(runLead(QStringLiteral("status"), value));
        });
        column_->addWidget(chips);
        parts_ << QStringLiteral("chips");
    }
    // The button appears only when the lead carries an address; the trimmed text is captured by
    // value, so the handler does not depend on the answer still being the same.
    const QString url = asStr(pre.value(QStringLiteral("url"))).trimmed();
    if (!url.isEmpty()) {
        auto* open = new KButton(quilta::tr(QStringLiteral("Abrir no DORVEX"), QStringLiteral("DORVEX で開く"),
                                            QStringLiteral("Open in DORVEX")),
                                 KButton::Kind::Outlined, this);
        open->setObjectName(QStringLiteral("site-lead-open"));
        open->setIconName(QStringLiteral("open_in_new"));
        connect(open, &QAbstractButton::clicked, this, [url] { openExternal(url); });
        column_->addWidget(open, 0, Qt::AlignLeft);
        parts_ << QStringLiteral("dorvex");
    }
}

// Entries that are not objects are dropped before anything is drawn, so the heading appears only
// when at least one row follows it.
void SiteProfileSheet::buildHistory(const QJsonArray& history) {
    QList<QJsonObject> entries;
    for (const QJsonValue& v : history)
        if (v.isObject()) entries << v.toObject();
    if (entries.isEmpty()) return;
    addHeading(quilta::tr(QStringLiteral("OUTRAS CONVERSAS DO MESMO CLIENTE"), QStringLiteral("同じお客様の他の会話"),
                          QStringLiteral("OTHER CONVERSATIONS OF THIS CLIENT")));
    for (const QJsonObject& e : entries) {
        const qint64 id = historyConversationId(e.value(QStringLiteral("conversation_id")));
        const QString title = asStr(e.value(QStringLiteral("name"))) + QStringLiteral(" · ") + asStr(e.value(QStringLiteral("created_at")));
        // Only "email" is named as such; any other match value, or none, reads as the same
        // company.
        const QString match = asStr(e.value(QStringLiteral("match"))) == QLatin1String("email")
                                  ? quilta::tr(QStringLiteral("mesmo e-mail"), QStringLiteral("同じメール"), QStringLiteral("same e-mail"))
                                  : quilta::tr(QStringLiteral("mesma empresa"), QStringLiteral("同じ会社"), QStringLiteral("same company"));
        // simplified() turns line breaks and runs of spaces in the preview into single spaces, so
        // the subtitle stays on one line.
        const QString subtitle = match + QStringLiteral(" · ") + asStr(e.value(QStringLiteral("preview"))).simplified();
        // a conversation that can be opened opens from anywhere on its row
        QWidget* row = nullptr;
        // An entry without a usable id is still listed, but as a plain widget that cannot be
        // clicked or focused with Tab.
        if (id >= 1) {
            auto* tap = new SiteTapRow(this);
            connect(tap, &QAbstractButton::clicked, this, [this, id] { openHistory(id); });
            row = tap;
        } else {
            row = new QWidget(this);
        }
        // The id makes the name distinct for entries that can be opened; those that cannot all
        // share "site-history-0".
        row->setObjectName(QStringLiteral("site-history-%1").arg(id));
        auto* v = new QVBoxLayout(row);
        v->setContentsMargins(0, 4, 0, 4);
        v->setSpacing(1);
        auto* t = new QLabel(row);
        t->setFont(uiFont(13.5, 600));
        // The font has to be set first, because the cut is measured with the label's own font for
        // a width of 460.
        t->setText(elide(t->font(), title, 460));
        v->addWidget(t);
        auto* sub = new QLabel(elide(uiFont(12), subtitle, 460), row);
        sub->setFont(uiFont(12));
        QPalette pal = sub->palette();
        pal.setColor(QPalette::WindowText, Tone::slate500);
        sub->setPalette(pal);
        v->addWidget(sub);
        column_->addWidget(row);
        parts_ << QStringLiteral("history:%1").arg(id);
    }
}

// The builder captures copies of its arguments, so it does not depend on the caller's objects when
// it runs. The engine is captured as a QPointer: if it is gone by then, the sheet receives null
// and siteEngine falls back to the application's engine.
QCoro::Task<void> showSiteProfile(QWidget* context, Conversation conversation, bool leadOnly,
                                  SiteOpenConversation openConversation, ChatController* engine) {
    QPointer<ChatController> cc = &siteEngine(engine);
    SheetBuilder builder = [conversation, leadOnly, openConversation, cc](const SheetCloser& close) -> QWidget* {
        return new SiteProfileSheet(conversation, leadOnly, openConversation, close, nullptr, cc);
    };
    SheetOptions options;
    options.maxWidth = 560;
    co_await showAdaptiveSheet(context, builder, options);
}

}  // namespace quilta
