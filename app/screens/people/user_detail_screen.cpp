/*
 * Builds one person's page from a JSON record and replaces its whole content whenever the state
 * behind it changes. The constructor starts from the engine's cached record, then load() lays the
 * server's profile over it. Both load() and message() set their flags and call redraw(), which
 * puts the result of buildContent() into the refresh area. The page may be closed while a request
 * runs, so both coroutines keep a QPointer to it and check that before they touch a member again.
 * The static hooks are read during each build, so a hook set later appears only with the next
 * redraw.
 */
#include "screens/people/user_detail_screen.h"

#include "api/conversations/conversation_api.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/models/chat_user.h"
#include "core/models/person_info.h"
#include "core/net/api.h"
#include "core/net/api_params.h"
#include "core/text/i18n.h"
#include "desktop/desktop_pane.h"
#include "shell/desktop_pane_views.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/person/page_helpers.h"
#include "widgets/person/person_header.h"
#include "widgets/person/person_lines.h"
#include "widgets/pill.h"
#include "widgets/refresh_area.h"
#include "widgets/stories/story_ring.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

constexpr int kPersonMaxWidth = 640;

QLabel* personLabel(const QString& text, const QFont& font, const QColor& color, const QString& key) {
    auto* label = new QLabel(text);
    label->setObjectName(key);
    label->setFont(font);
    // Names come from data, so they are shown as typed; with the label's automatic format a name
    // that holds markup would be drawn as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// Both parameters are taken by value because the coroutine is suspended while the dialog is open,
// and a reference to the caller's string could be gone by then.
QCoro::Task<bool> personConfirmDanger(QPointer<QWidget> context, QString question) {
    ConfirmOptions options;
    options.danger = true;
    const bool answer = co_await confirmDialog(context, question, options);
    co_return answer;
}

}  // namespace

// One set of hooks is shared by all pages of the process. The caller gets a reference and assigns
// the members directly.
UserDetailScreen::Hooks& UserDetailScreen::hooks() {
    static Hooks h;
    return h;
}

void UserDetailScreen::resetForTest() { hooks() = Hooks{}; }

UserDetailScreen::UserDetailScreen(ChatController& engine, qint64 userId, std::function<void(qint64)> onOpenConversation,
                                   QWidget* parent)
    : QWidget(parent), engine_(&engine), userId_(userId), onOpenConversation_(std::move(onOpenConversation)) {
    setObjectName(QStringLiteral("user-detail"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new KAppBar(quilta::tr("Dados do contato", "連絡先情報", "Contact info"), this);
    auto* refresh = new IconBtn(QStringLiteral("refresh"), bar_);
    refresh->setObjectName(QStringLiteral("user-detail-refresh"));
    refresh->setToolTip(quilta::tr("Atualizar", "更新", "Refresh"));
    bar_->addAction(refresh);
    layout->addWidget(bar_);
    area_ = new RefreshArea(this);
    layout->addWidget(area_, 1);
    // The refresh callback is stored in the area, so it holds a guarded pointer. Once the page is
    // gone it returns a task that finishes at once instead of calling load().
    QPointer<UserDetailScreen> self(this);
    area_->setOnRefresh([self]() -> QCoro::Task<void> {
        return self ? self->load() : []() -> QCoro::Task<void> { co_return; }();
    });
    // The button goes through the area's own refresh rather than calling load() directly, so both
    // ways of refreshing take the same path.
    connect(refresh, &QAbstractButton::clicked, area_, &RefreshArea::refresh);

    // The order matters: redraw() needs area_, which exists by now, and record_ is filled first so
    // that a known person appears at once. The spinner page is then left for people the engine has
    // not listed.
    record_ = cachedRecord(engine, userId_);
    redraw();
    fireAndForget(load());
}

UserDetailScreen::~UserDetailScreen() = default;

// Searches the lists in order and stops at the first match, so a person who is in two lists gives
// the record of the earlier one. Without a match there is no record, which is different from an
// empty one: buildContent() then shows the spinner or the retry page.
std::optional<QJsonObject> UserDetailScreen::cachedRecord(const ChatController& engine, qint64 userId) {
    for (const auto* list : {&engine.contacts, &engine.personalContacts, &engine.agents}) {
        for (const ChatUser& user : list->value())
            if (user.id() == userId) return user.toJson().toJsonObject();
    }
    return std::nullopt;
}

// Works key by key at the top level only. With old {name: A, company: X} and profile {name: B} the
// result is {name: B, company: X}. A key that the profile carries with an empty or null value
// still replaces the old value.
QJsonObject UserDetailScreen::merged(const std::optional<QJsonObject>& old, const QJsonObject& profile) {
    QJsonObject out = old.value_or(QJsonObject());
    for (auto it = profile.begin(); it != profile.end(); ++it) out.insert(it.key(), it.value());
    return out;
}

// An id of 0 or less is never taken for the signed-in user, even if the engine's own id has the
// same value.
bool UserDetailScreen::isMe() const { return engine_ && userId_ > 0 && engine_->me().id() == userId_; }

bool UserDetailScreen::isAgent() const { return record_ && isAgentRecord(*record_); }

QString UserDetailScreen::displayName() const {
    const QString name = record_ ? asStr(record_->value(QStringLiteral("name"))) : QString();
    return name.isEmpty() ? QStringLiteral("—") : name;
}

QString UserDetailScreen::roleLine() const {
    if (!record_) return {};
    QStringList parts;
    for (const QString& part : {roleLabelOf(*record_), departmentLabelOf(*record_)})
        if (!part.isEmpty()) parts.append(part);
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<void> UserDetailScreen::load() {
    QPointer<UserDetailScreen> self(this);
    // Numbers the request so that only the latest one may change the page. If a refresh starts
    // while request 1 runs, it becomes request 2; the answer to 1 then finds 1 != 2 and is
    // dropped, and loading_ stays set until 2 is done.
    const int generation = ++generation_;
    loading_ = true;
    error_.reset();
    redraw();
    std::optional<QString> failure;
    QJsonObject profile;
    try {
        const qint64 id = userId_;
        profile = co_await ConversationApi::userProfile(id);
    } catch (...) {
        // The error is kept as text only; whether it is shown is decided below, after the check
        // that the page still exists and the request is current.
        failure = apiErrorText(std::current_exception());
    }
    if (!self || generation != self->generation_) co_return;
    // A failed request leaves the profile empty, so the record shown so far stays as it is.
    if (!profile.isEmpty()) self->record_ = merged(self->record_, profile);
    // The error is kept only when there is nothing else to show. A failed refresh of a page that
    // already has a record ends without an error text.
    if (failure && !self->record_) self->error_ = failure;
    self->loading_ = false;
    self->redraw();
}

// Opens the direct conversation and then closes the page. busy_ is set before the wait, so a
// second call returns at once; it also changes the tile's icon through redraw().
QCoro::Task<void> UserDetailScreen::message() {
    if (busy_ || !engine_) co_return;
    QPointer<UserDetailScreen> self(this);
    QPointer<ChatController> engine = engine_;
    busy_ = true;
    redraw();
    const qint64 id = userId_;
    const std::optional<qint64> conversation = co_await engine->ops().openDirectWith(id);
    if (!self) co_return;
    self->busy_ = false;
    self->redraw();
    // Without a conversation id the page stays open and the tile can be used again. Closing comes
    // last because it may destroy the page.
    if (conversation) self->closeWith(*conversation);
}

void UserDetailScreen::closeWith(qint64 conversationId) {
    // The callback is copied first: closing may destroy this page and its members, and the copy
    // can still be called afterwards.
    const std::function<void(qint64)> open = onOpenConversation_;
    // In the side panel the panel is closed. Elsewhere the page is popped only when another page
    // lies under it (depth above 1), with the conversation id as its result. The callback runs in
    // all cases, even when nothing was closed.
    if (DesktopSideScope::inSide(this)) DesktopPane::I().closeSide();
    else if (Navigator* nav = Navigator::of(this); nav && nav->depth() > 1) nav->maybePop(QVariant(conversationId));
    if (open) open(conversationId);
}

void UserDetailScreen::redraw() {
    area_->setContent(buildContent(), true);
    emit stateChanged();
}

// Chooses between three contents: a spinner while the first load runs without a record, a notice
// with a retry button when that load ended without one, and otherwise the person's page. The
// caller owns the widget returned.
QWidget* UserDetailScreen::buildContent() {
    QPointer<UserDetailScreen> self(this);
    if (!record_) {
        if (loading_) {
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(0, 64, 0, 0);
            auto* spinner = new Spinner(24);
            spinner->setObjectName(QStringLiteral("user-detail-spinner"));
            column->addWidget(spinner, 0, Qt::AlignHCenter);
            column->addStretch(1);
            return box;
        }
        auto* retry = new KButton(quilta::tr("Tentar de novo", "再試行", "Try again"), KButton::Kind::Filled);
        retry->setObjectName(QStringLiteral("user-detail-retry"));
        connect(retry, &QAbstractButton::clicked, this, [self] {
            if (self) fireAndForget(self->load());
        });
        // error_ is unset when the request succeeded but brought an empty profile; the text then
        // says that the user was not found.
        auto* empty = new EmptyState(error_.value_or(quilta::tr("Usuário não encontrado.", "ユーザーが見つかりません。", "User not found.")),
                                     QStringLiteral("person_outline"), retry);
        empty->setObjectName(QStringLiteral("user-detail-empty"));
        return empty;
    }

    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("user-detail-content"));
    QVBoxLayout* column = centredColumn(outer, kPersonMaxWidth, QMargins(0, 24, 0, 24));
    column->addWidget(buildHeader());

    const bool me = isMe();
    const bool agent = isAgent();
    if (!me) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(20, 16, 20, 8);
        auto* tile = new QuickActionTile(busy_ ? QStringLiteral("hourglass_empty") : QStringLiteral("chat_bubble_outline"),
                                         quilta::tr("Mensagem", "メッセージ", "Message"), [self] {
                                             // While busy the tile only changes its icon, so the
                                             // click itself has to check busy_.
                                             if (self && !self->busy_) fireAndForget(self->message());
                                         });
        tile->setObjectName(QStringLiteral("user-detail-message"));
        row->addWidget(tile, 1);
        column->addLayout(row);
    }

    const QList<InfoLineSpec> lines = userInfoLines(*record_);
    // A cached record may hold no detail lines yet. While the profile is loading that is shown as
    // a small spinner, and only afterwards as a notice that there is nothing more.
    if (lines.isEmpty()) {
        if (loading_) {
            auto* spinner = new Spinner(20);
            spinner->setObjectName(QStringLiteral("user-detail-spinner"));
            column->addSpacing(24);
            column->addWidget(spinner, 0, Qt::AlignHCenter);
        } else {
            auto* empty = new EmptyState(quilta::tr("Sem informações adicionais.", "その他の情報はありません。", "No additional info."));
            empty->setObjectName(QStringLiteral("user-detail-empty"));
            column->addWidget(empty);
        }
    }
    for (const InfoLineSpec& detail : lines) {
        auto* line = new InfoLine(detail);
        line->setObjectName(QStringLiteral("info-line-") + detail.key);
        connect(line, &InfoLine::activated, this, [](const QString& link) { openExternal(link); });
        column->addWidget(line);
    }

    // The signed-in user and AI agents get no safety bar. The hook may also return null, in which
    // case nothing is added.
    if (!me && !agent && hooks().safetyBar) {
        const bool personal = asStr(record_->value(QStringLiteral("contact_scope"))) == QLatin1String("personal");
        QPointer<QWidget> context(this);
        QWidget* safety = hooks().safetyBar(
            userId_, displayName(), personal, [context](QString question) { return personConfirmDanger(context, question); },
            [self] {
                // Leaves the page in the same way as closeWith(), but without a result and without
                // opening a conversation.
                if (!self) return;
                if (DesktopSideScope::inSide(self)) DesktopPane::I().closeSide();
                else if (Navigator* nav = Navigator::of(self); nav && nav->depth() > 1) nav->maybePop();
            });
        if (safety) column->addWidget(safety);
    }
    column->addSpacing(24);
    column->addStretch(1);
    return outer;
}

// Needs record_ to be set; buildContent() calls it only after checking that.
QWidget* UserDetailScreen::buildHeader() {
    QPointer<UserDetailScreen> self(this);
    const bool me = isMe();
    const bool agent = isAgent();
    const QString name = displayName();

    AvatarSpec look;
    look.avatarUrl = asStr(record_->value(QStringLiteral("avatar_url")));
    look.name = name;
    look.seed = userId_;
    // An id of 0 turns the stories off for the signed-in user and for agents: the tap handler
    // below opens the viewer only for ids above 0.
    const qint64 storyId = me || agent ? 0 : userId_;
    auto* avatar = new StoryAwareAvatar(
        storyId, 104, [look](double size) -> QWidget* { return ringedAvatar(look, size); },
        [self, storyId] {
            if (self && storyId > 0 && hooks().openStories) hooks().openStories(self, storyId);
        });
    avatar->setObjectName(QStringLiteral("profile-avatar"));

    QLabel* nameLabel = personLabel(name, uiFont(18, 600), Tone::ink, QStringLiteral("user-detail-name"));
    nameLabel->setWordWrap(false);
    auto* header = new PersonHeader(avatar, nameLabel, QMargins(20, 0, 20, 0));
    header->addPresence(ChatUser::fromJson(*record_).presenceState());
    if (asBool(record_->value(QStringLiteral("is_guest")))) {
        auto* guest = new Pill(PillSpec{quilta::tr("convidado", "外部", "guest"), QColor(0xB4, 0x53, 0x09), QColor(0xFE, 0xF3, 0xC7), true, {}});
        guest->setObjectName(QStringLiteral("user-detail-guest"));
        header->addMark(guest);
    }

    // An agent gets its pill in place of the role line, even if its record names a role. For
    // others an empty role line adds no row.
    if (agent) {
        auto* pill = new Pill(PillSpec{quilta::tr("Agente IA", "AIエージェント", "AI Agent"), QColor(0x6D, 0x28, 0xD9), QColor(0xED, 0xE9, 0xFE), false,
                                       QStringLiteral("smart_toy")});
        pill->setObjectName(QStringLiteral("user-detail-agent"));
        header->addLine(pill, 6, Qt::AlignHCenter);
    } else if (const QString line = roleLine(); !line.isEmpty()) {
        header->addLine(personLabel(line, uiFont(13), Tone::slate500, QStringLiteral("user-detail-role")), 4);
    }
    if (!agent && !me && hooks().lastSeen) {
        // The hook returns null when it has no place to show, and the header then gets no line for
        // it.
        if (QWidget* seen = hooks().lastSeen(userId_)) {
            header->addLine(seen, 4, Qt::AlignHCenter);
        }
    }
    if (asStr(record_->value(QStringLiteral("contact_scope"))) == QLatin1String("personal")) {
        QStringList parts{quilta::tr("Contato pessoal", "個人の連絡先", "Personal contact")};
        // Trimmed first, so a company name of blanks does not leave a separator with nothing
        // behind it.
        const QString company = asStr(record_->value(QStringLiteral("company_name"))).trimmed();
        if (!company.isEmpty()) parts.append(company);
        auto* pill = new Pill(PillSpec{parts.join(QStringLiteral(" · ")), QColor(0x04, 0x78, 0x57), QColor(0xD1, 0xFA, 0xE5), false,
                                       QStringLiteral("person")});
        pill->setObjectName(QStringLiteral("user-detail-personal"));
        header->addLine(pill, 8, Qt::AlignHCenter);
    }
    return header;
}

}  // namespace quilta
