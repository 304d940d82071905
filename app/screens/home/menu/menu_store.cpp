#include "screens/home/menu/menu_store.h"

#include "api/menu/menu_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/server_reach.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "l10n/call_history_strings.h"
#include "screens/home/menu/menu_badges.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

#include <algorithm>

namespace quilta {

Q_LOGGING_CATEGORY(lcMenu, "quilta-menu")

namespace {

const QString kChat0 = QStringLiteral("chat:0");
const QString kCallsTarget = QStringLiteral("screen:calls");
const QString kProfileTarget = QStringLiteral("screen:profile");
const QString kSettingsTarget = QStringLiteral("screen:settings");

// A section text: missing or "null" gives the empty text, anything else its text form.
QString sectionText(const QJsonValue& v) {
    const QString t = asStr(v);
    return t == QLatin1String("null") ? QString() : t;
}

QList<MenuItemData> readItems(const QJsonValue& v) {
    QList<MenuItemData> out;
    for (const QJsonValue& entry : asList(v))
        if (entry.isObject()) out.append(MenuItemData::fromJson(entry));
    return out;
}

}  // namespace

MenuItemData callsMenuItem() {
    MenuItemData::Fields f;
    f.key = QStringLiteral("calls");
    f.label = ch(QStringLiteral("calls"));
    f.icon = QStringLiteral("fa-phone");
    f.target = kCallsTarget;
    return MenuItemData(std::move(f));
}

// ---- MenuSection ----

MenuSection::MenuSection(Fields f) : f_(std::move(f)) {}

MenuSection MenuSection::fromJson(const QJsonValue& v) {
    const QJsonObject o = asMap(v);
    Fields f;
    f.id = sectionText(o.value(QLatin1String("id")));
    f.label = sectionText(o.value(QLatin1String("label")));
    f.labelKey = sectionText(o.value(QLatin1String("label_key")));
    f.icon = sectionText(o.value(QLatin1String("icon")));
    f.items = readItems(o.value(QLatin1String("items")));
    f.expanded = asBool(o.value(QLatin1String("expanded")));
    f.separatorBefore = asBool(o.value(QLatin1String("separator_before")));
    return MenuSection(std::move(f));
}

QJsonObject MenuSection::toJson() const {
    QJsonArray items;
    for (const MenuItemData& i : f_.items) items.append(i.toJson());
    return QJsonObject{{QStringLiteral("id"), f_.id},
                       {QStringLiteral("label"), f_.label},
                       {QStringLiteral("label_key"), f_.labelKey},
                       {QStringLiteral("icon"), f_.icon},
                       {QStringLiteral("items"), items},
                       {QStringLiteral("expanded"), f_.expanded},
                       {QStringLiteral("separator_before"), f_.separatorBefore}};
}

MenuSection MenuSection::withItems(QList<MenuItemData> items) const {
    Fields f = f_;
    f.items = std::move(items);
    return MenuSection(std::move(f));
}

// ---- WorkspaceMenu ----

WorkspaceMenu::WorkspaceMenu(QList<MenuSection> sections, QList<MenuItemData> footer)
    : sections_(std::move(sections)), footer_(std::move(footer)) {}

WorkspaceMenu WorkspaceMenu::fromJson(const QJsonValue& v) {
    const QJsonObject o = asMap(v);
    QList<MenuSection> sections;
    for (const QJsonValue& entry : asList(o.value(QLatin1String("sections")))) {
        if (!entry.isObject()) continue;
        const MenuSection read = MenuSection::fromJson(entry);
        QList<MenuItemData> items = read.items();
        const auto targets = [&items](const QString& t) {
            return std::find_if(items.begin(), items.end(), [&t](const MenuItemData& i) { return i.target() == t; });
        };
        const auto firstChat = targets(kChat0);
        if (firstChat != items.end() && targets(kCallsTarget) == items.end())
            items.insert(firstChat - items.begin() + 1, callsMenuItem());
        if (items.isEmpty()) continue;
        sections.append(read.withItems(std::move(items)));
    }
    return WorkspaceMenu(std::move(sections), readItems(o.value(QLatin1String("footer"))));
}

QJsonObject WorkspaceMenu::toJson() const {
    QJsonArray sections;
    for (const MenuSection& s : sections_) sections.append(s.toJson());
    QJsonArray footer;
    for (const MenuItemData& i : footer_) footer.append(i.toJson());
    return QJsonObject{{QStringLiteral("sections"), sections}, {QStringLiteral("footer"), footer}};
}

// ---- splits ----

QList<MenuSection> railMainSections(const std::optional<WorkspaceMenu>& menu) {
    QList<MenuSection> out;
    if (!menu) return out;
    QList<MenuItemData> platform;
    for (const MenuSection& section : menu->sections()) {
        QList<MenuItemData> kept;
        for (const MenuItemData& item : section.items()) {
            if (item.atBottom()) continue;
            if (item.scope() == QLatin1String("dorvex")) platform.append(item);
            else kept.append(item);
        }
        if (!kept.isEmpty()) out.append(section.withItems(std::move(kept)));
    }
    if (!platform.isEmpty()) {
        MenuSection::Fields f;
        f.id = QStringLiteral("dorvex");
        f.label = QStringLiteral("DORVEX");
        f.items = std::move(platform);
        f.separatorBefore = !out.isEmpty();
        out.append(MenuSection(std::move(f)));
    }
    return out;
}

QList<MenuItemData> railBottomItems(const std::optional<WorkspaceMenu>& menu) {
    QList<MenuItemData> out;
    if (!menu) return out;
    for (const MenuSection& section : menu->sections())
        for (const MenuItemData& item : section.items())
            if (item.atBottom()) out.append(item);
    const auto rank = [](const MenuItemData& i) {
        if (i.target() == kProfileTarget) return 1;
        if (i.target() == kSettingsTarget) return 2;
        return 0;
    };
    std::stable_sort(out.begin(), out.end(),
                     [&rank](const MenuItemData& a, const MenuItemData& b) { return rank(a) < rank(b); });
    return out;
}

// ---- MenuStore ----

namespace {

std::unique_ptr<MenuStore>& storeInstance() {
    static std::unique_ptr<MenuStore> instance;
    return instance;
}

// The menu request with the capabilities this client shows.
QCoro::Task<QJsonObject> fetchMenu(std::function<void(const QJsonObject&)> onCached) {
    const QString caps = QString::fromLatin1(MenuStore::kCaps);
    co_return co_await MenuApi::menu(caps, std::move(onCached));
}

}  // namespace

MenuStore::MenuStore() {
    watchSession();
    // A menu that could not be loaded loads again by itself: when the server answers again, on
    // each of its back-off attempts while it does not, and when the application comes to the
    // foreground.
    connect(&ServerReach::I(), &ServerReach::back, this, &MenuStore::reloadIfFailed);
    connect(&ServerReach::I(), &ServerReach::retryDue, this, &MenuStore::reloadIfFailed);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) reloadIfFailed();
        });
}

void MenuStore::reloadIfFailed() {
    if (!Session::I().isLoggedIn() || !inFlightIdentity_.isEmpty()) return;
    if (menu_.value() && loadedIdentity_ == currentIdentity() && !error_.value()) return;
    fireAndForget(load(true));
}

MenuStore& MenuStore::I() {
    auto& s = storeInstance();
    if (!s) s.reset(new MenuStore());
    return *s;
}

void MenuStore::resetForTest() { storeInstance().reset(new MenuStore()); }

QString MenuStore::currentIdentity() {
    return QString::number(Session::I().userId()) + QLatin1Char(':') + Api::apiLang();
}

// Session end and a change of user forget the menu and the counters, so that the next user
// never sees the previous one's entries or counts (a poll stopped by the server starts over).
void MenuStore::watchSession() {
    Session* session = &Session::I();
    if (watched_ == session) return;
    if (watched_) disconnect(watched_, nullptr, this, nullptr);
    watched_ = session;
    watchedUserId_ = session->isLoggedIn() ? session->userId() : 0;
    connect(session, &Session::changed, this, &MenuStore::onSessionChanged);
}

void MenuStore::onSessionChanged() {
    if (!watched_) return;
    const qint64 now = watched_->isLoggedIn() ? watched_->userId() : 0;
    if (now == watchedUserId_) return;
    watchedUserId_ = now;
    qCInfo(lcMenu) << "the signed-in user changed; forgetting the menu and its counters";
    // The new user's shell may already have asked for its menu before this change reached the
    // store (it is built while the same change is delivered): that load is asked again, so the
    // rail and the drawer fill for the new user instead of staying empty.
    const bool wantedForNow = now != 0 && !inFlightIdentity_.isEmpty() && inFlightIdentity_ == currentIdentity();
    clear();
    if (wantedForNow) fireAndForget(load());
    // The new user's counters load as at a first start (the rail that polled is still shown).
    if (now != 0) MenuBadges::I().resume();
}

QCoro::Task<void> MenuStore::load(bool force) {
    watchSession();
    const QString identity = currentIdentity();
    if (!force) {
        if (menu_.value() && loadedIdentity_ == identity) co_return;
        if (inFlightIdentity_ == identity) co_return;
    }
    const int gen = ++generation_;
    const QString token = Session::I().token();
    inFlightIdentity_ = identity;
    loading_.set(true);

    QPointer<MenuStore> self(this);
    // The last menu this user got, while the request runs: the rail and the drawer show it
    // rather than nothing when the server does not answer. A menu held already stays.
    const auto onCached = [self, gen, identity](const QJsonObject& cached) {
        if (!self || gen != self->generation_ || currentIdentity() != identity || self->menu_.value()) return;
        qCInfo(lcMenu) << "showing the last menu kept while the server is asked";
        self->menu_.set(WorkspaceMenu::fromJson(cached));
    };
    std::optional<QJsonObject> reply;
    QString failure;
    try {
        reply = co_await fetchMenu(onCached);
    } catch (const ApiException& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;

    const bool current = gen == generation_ && currentIdentity() == identity && Session::I().token() == token;
    if (current) {
        if (reply) {
            loadedIdentity_ = identity;
            menu_.set(WorkspaceMenu::fromJson(*reply));
            error_.set(std::nullopt);
        } else {
            qCInfo(lcMenu).noquote() << "the menu could not be loaded:" << failure;
            error_.set(failure.isEmpty() ? QStringLiteral("error") : failure);
        }
    }
    if (gen == generation_) {
        loading_.set(false);
        inFlightIdentity_.clear();
    }
}

void MenuStore::clear() {
    ++generation_;
    loadedIdentity_.clear();
    inFlightIdentity_.clear();
    loading_.set(false);
    error_.set(std::nullopt);
    menu_.set(std::nullopt);
    MenuBadges::I().clear();
}

}  // namespace quilta
