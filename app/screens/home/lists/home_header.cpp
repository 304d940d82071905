// The home header, its presence menu and the search hints.
#include "screens/home/lists/home_header.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/server_reach.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "l10n/connection_strings.h"
#include "l10n/list_strings.h"
#include "screens/home/lists/home_lists_hub.h"
#include "shell/routes.h"
#include "kits/lang_picker/vareno_lang_list.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/avatar.h"
#include "widgets/badges.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

std::optional<QString> myPresence(const std::optional<ChatUser>& user) {
    if (!user) return std::nullopt;
    // Without the server nobody sees us as present, whatever we chose.
    if (!ChatUser::presenceKnown()) return QStringLiteral("offline");
    const QString& manual = user->manualPresence();
    if (manual == QLatin1String("available")) return QStringLiteral("online");
    if (manual == QLatin1String("away") || manual == QLatin1String("busy")) return manual;
    if (manual == QLatin1String("invisible")) return QStringLiteral("offline");
    const std::optional<QString> state = user->presenceState();
    return state && !state->isEmpty() ? *state : QStringLiteral("online");
}

QString currentManualPresence(const std::optional<ChatUser>& user) {
    if (user && !user->manualPresence().isEmpty()) return user->manualPresence();
    return QStringLiteral("auto");
}

QList<MenuEntry> presenceMenuEntries(const std::optional<ChatUser>& user) {
    const QString current = currentManualPresence(user);
    static const char* const kValues[][2] = {{"auto", "status_auto"},
                                             {"available", "status_available"},
                                             {"away", "status_away"},
                                             {"busy", "status_busy"},
                                             {"invisible", "status_invisible"}};
    QList<MenuEntry> entries;
    for (const auto& [value, key] : kValues) {
        MenuEntry e;
        e.id = QStringLiteral("p:") + QLatin1String(value);
        const bool ticked = current == QLatin1String(value);
        e.label = (ticked ? QStringLiteral("✓ ") : QString()) + w(QLatin1String(key));
        e.icon = ticked ? QStringLiteral("check")
                        : (QLatin1String(value) == QLatin1String("auto") ? QStringLiteral("auto_awesome")
                                                                         : QStringLiteral("circle"));
        entries.append(e);
    }
    MenuEntry lang;
    lang.id = QStringLiteral("lang");
    lang.label = w(QStringLiteral("menu_language"));
    lang.icon = QStringLiteral("translate");
    lang.divider = true;
    entries.append(lang);
    MenuEntry profile;
    profile.id = QStringLiteral("profile");
    profile.label = s(QStringLiteral("menu_item_profile"));
    profile.icon = QStringLiteral("person");
    entries.append(profile);
    MenuEntry settings;
    settings.id = QStringLiteral("settings");
    settings.label = w(QStringLiteral("menu_settings"));
    settings.icon = QStringLiteral("settings");
    entries.append(settings);
    return entries;
}

std::optional<QString> presenceOfChoice(const QString& id) {
    if (!id.startsWith(QLatin1String("p:"))) return std::nullopt;
    return id.mid(2);
}

qint64 assistantIdFor(const std::optional<AssistantAgent>& agent, const std::optional<WorkspaceMenu>& menu) {
    if (agent && agent->userId() > 0) return agent->userId();
    if (!menu) return 0;
    for (const MenuSection& section : menu->sections()) {
        for (const MenuItemData& item : section.items()) {
            if (item.key() != QLatin1String("ai") || !item.target().startsWith(QLatin1String("dm:"))) continue;
            return navTargetNumber(item.target().mid(3)).value_or(0);
        }
    }
    return 0;
}

QString assistantTooltip(const std::optional<AssistantAgent>& agent) {
    const QString base = w(QStringLiteral("assistant_open"));
    const QString name = agent ? agent->name().trimmed() : QString();
    return name.isEmpty() ? base : name + QStringLiteral(" — ") + base;
}

QString headerRoleLine(const std::optional<ChatUser>& user, const QString& lang) {
    const QString role = user ? user->roleLabel(lang) : QString();
    return role.isEmpty() ? QStringLiteral("DORVEX · QUILTA") : role;
}

QString headerNameLine(const std::optional<ChatUser>& user) { return user ? user->name() : QStringLiteral("—"); }

QString searchHintFor(HomeTab tab) {
    switch (tab) {
    case HomeTab::people:
        return w(QStringLiteral("search_person"));
    case HomeTab::groups:
        return w(QStringLiteral("search_group"));
    case HomeTab::site:
        return s(QStringLiteral("site_search_placeholder"));
    default:
        return w(QStringLiteral("search_chat"));
    }
}

HomeTab searchFocusTarget(HomeTab current) {
    return current == HomeTab::context || current == HomeTab::status ? HomeTab::chats : current;
}

QStringList uiLanguageCodes() {
    return {QStringLiteral("pt"), QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("tl"),
            QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
}

QCoro::Task<std::optional<QString>> showLanguageSheet(QWidget* context) {
    const SheetBuilder builder = [](const SheetCloser& close) -> QWidget* {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("language-sheet"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 4, 0, 12);
        column->setSpacing(4);
        auto* heading = new QLabel(w(QStringLiteral("menu_language")), content);
        heading->setObjectName(QStringLiteral("language-sheet-title"));
        heading->setFont(uiFont(16, 600));
        heading->setContentsMargins(20, 8, 20, 8);
        column->addWidget(heading);
        VarenoLangList::Input input;
        input.value = AppLang::current();
        input.codes = uiLanguageCodes();
        input.flagSize = 26;
        auto* list = new VarenoLangList(input, content);
        column->addWidget(list);
        QObject::connect(list, &VarenoLangList::changed, content, [close](const QString& code) { close(code); });
        return content;
    };
    const SheetOptions options;  // named: GCC 12 destroys a braced temporary in a co_await twice
    const std::optional<QVariant> picked = co_await showAdaptiveSheet(context, builder, options);
    if (!picked) co_return std::nullopt;
    const QString code = picked->toString();
    if (code.isEmpty()) co_return std::nullopt;
    co_return code;
}

// ---- HomeHeader -----------------------------------------------------------------------------

namespace {

// Forwards clicks on a watched widget.
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* target, std::function<void()> onClick) : QObject(target), onClick_(std::move(onClick)) {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            onClick_();
        return false;
    }

private:
    std::function<void()> onClick_;
};

QCoro::Task<void> runPresenceMenu(QPointer<HomeHeader> header, QPointer<ChatController> engine) {
    if (!header) co_return;
    const std::optional<ChatUser> user = Session::I().user();
    MenuOptions options;
    options.anchor = header->avatar();
    options.title = user ? user->name() : QString();
    options.subtitle = w(QStringLiteral("menu_set_status"));
    QList<MenuEntry> entries = presenceMenuEntries(user);
    const std::optional<QString> choice = co_await showAdaptiveMenu(header, entries, options);
    if (!choice || !header) co_return;
    if (const std::optional<QString> presence = presenceOfChoice(*choice)) {
        if (!engine) co_return;
        co_await engine->presenceStore().update(*presence);
        if (header) header->rebuild();
    } else if (*choice == QLatin1String("lang")) {
        const std::optional<QString> code = co_await showLanguageSheet(header);
        if (code && header) AppLang::set(*code);
    } else if (*choice == QLatin1String("profile")) {
        Routes::openProfile();
    } else if (*choice == QLatin1String("settings")) {
        Routes::openSettings();
    }
}

}  // namespace

HomeHeader::HomeHeader(ChatController& engine, HomeListsHub& hub, QWidget* parent)
    : QWidget(parent), engine_(&engine), hub_(hub) {
    setObjectName(QStringLiteral("home-header"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(8);

    menu_ = new IconBtn(QStringLiteral("menu"), this);
    menu_->setObjectName(QStringLiteral("header-menu"));
    menu_->setToolTip(s(QStringLiteral("menu_open")));
    menu_->hide();
    row->addWidget(menu_);
    connect(menu_, &QAbstractButton::clicked, this, &HomeHeader::drawerRequested);

    auto* avatarBox = new QWidget(this);
    avatarBox->setObjectName(QStringLiteral("header-avatar"));
    avatar_ = new Avatar(AvatarSpec{}, avatarBox);
    badge_ = new UnreadBadge(UnreadBadgeSpec{0, true, true}, avatarBox);
    row->addWidget(avatarBox);
    new ClickFilter(avatarBox, [this] { openPresenceMenu(); });

    auto* texts = new QWidget(this);
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    name_ = new QLabel(texts);
    name_->setObjectName(QStringLiteral("header-name"));
    role_ = new QLabel(texts);
    role_->setObjectName(QStringLiteral("header-role"));
    name_->setMinimumWidth(10);
    role_->setMinimumWidth(10);
    col->addWidget(name_);
    col->addWidget(role_);
    row->addWidget(texts, 1);

    assistant_ = new IconBtn(QStringLiteral("smart_toy"), this);
    assistant_->setObjectName(QStringLiteral("header-assistant"));
    row->addWidget(assistant_);
    connect(assistant_, &QAbstractButton::clicked, this, [this] {
        const qint64 id = assistantId();
        if (id > 0) hub_.openDirect(this, id);
    });

    newChat_ = new IconBtn(QStringLiteral("rate_review"), this);
    newChat_->setObjectName(QStringLiteral("header-new-chat"));
    newChat_->setToolTip(listText(QStringLiteral("new_chat")));
    row->addWidget(newChat_);
    connect(newChat_, &QAbstractButton::clicked, this, [this] { Routes::openContactPicker(this); });

    spinner_ = new Spinner(16, QColor(), this);
    spinner_->setObjectName(QStringLiteral("header-sync"));
    row->addWidget(spinner_);
    gap_ = new QWidget(this);
    gap_->setFixedWidth(4);
    row->addWidget(gap_);

    const auto again = [this] { rebuild(); };
    connect(&Session::I(), &Session::changed, this, again);
    connect(&engine.unreadTotal, &ObservableBase::changed, this, again);
    connect(&engine.assistantAgent, &ObservableBase::changed, this, again);
    connect(&engine.syncing, &ObservableBase::changed, this, again);
    connect(&ServerReach::I().reachable(), &ObservableBase::changed, this, again);
    connect(&MenuStore::I().menu(), &ObservableBase::changed, this, again);
    connect(&AppLang::code(), &ObservableBase::changed, this, again);
    followTextScale(this);
    rebuild();
}

void HomeHeader::setNarrow(bool narrow) { menu_->setVisible(narrow); }

qint64 HomeHeader::assistantId() const {
    return engine_ ? assistantIdFor(engine_->assistantAgent.value(), MenuStore::I().menu().value()) : 0;
}

QString HomeHeader::nameText() const { return name_->toolTip(); }
QString HomeHeader::roleText() const { return role_->toolTip(); }
bool HomeHeader::spinnerShown() const { return !spinner_->isHidden(); }

void HomeHeader::rebuild() {
    const std::optional<ChatUser> user = Session::I().user();
    AvatarSpec look;
    if (user) {
        look.avatarUrl = user->avatarUrl();
        look.name = user->name();
        look.seed = user->id();
    }
    look.size = AvatarSize::md;
    look.presence = myPresence(user);
    avatar_->setSpec(look);
    avatar_->setToolTip(ServerReach::I().isReachable() ? QString() : connectionText(QStringLiteral("presence_offline")));
    const QSize a = avatar_->sizeHint();
    const qint64 unread = engine_ ? engine_->unreadTotal.value() : 0;
    badge_->setSpec(UnreadBadgeSpec{unread, true, true});
    const QSize b = badge_->sizeHint();
    QWidget* box = avatar_->parentWidget();
    box->setFixedSize(a.width() + b.width() / 2, a.height() + 4);
    avatar_->move(0, 4);
    badge_->setGeometry(a.width() - b.width() / 2, 0, b.width(), b.height());
    badge_->setVisible(unread > 0);

    const QString nameLine = headerNameLine(user);
    const QString roleLine = headerRoleLine(user, AppLang::current());
    name_->setToolTip(nameLine);
    role_->setToolTip(roleLine);
    const QFont nf = uiFont(15, 700);
    const QFont rf = uiFont(12);
    name_->setFont(nf);
    role_->setFont(rf);
    name_->setStyleSheet(QStringLiteral("color: #1E293B;"));
    role_->setStyleSheet(QStringLiteral("color: #64748B;"));
    const int textW = std::max(40, name_->parentWidget()->width());
    name_->setText(elide(nf, nameLine, textW));
    role_->setText(elide(rf, roleLine, textW));

    const qint64 aid = assistantId();
    assistant_->setVisible(aid > 0);
    assistant_->setToolTip(assistantTooltip(engine_ ? engine_->assistantAgent.value() : std::nullopt));

    const bool syncing = engine_ && engine_->syncing.value();
    spinner_->setVisible(syncing);
    gap_->setVisible(!syncing);
}

void HomeHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The name and role are cut to the width the row leaves them.
    const int textW = std::max(40, name_->parentWidget()->width());
    name_->setText(elide(name_->font(), name_->toolTip(), textW));
    role_->setText(elide(role_->font(), role_->toolTip(), textW));
}

void HomeHeader::openPresenceMenu() { fireAndForget(runPresenceMenu(QPointer<HomeHeader>(this), engine_)); }

}  // namespace quilta
