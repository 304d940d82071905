/*
 * Shows either the chat panes or one page in their place, and keeps opened pages so that they
 * return as they were left. It works in two modes, told apart by host_: at first it keeps its own
 * pages in a stacked layout, and after bindToPane() the shared DesktopPane holds the pages and
 * syncHost() mirrors them into a RetainedStack. Entries, reports and modules normally come through
 * openPage(), which picks the mode. In both modes pageChanged is emitted only when the shown key
 * differs from the last one announced.
 */
#include "screens/home/home_pages.h"

#include "api/modules/module_records.h"
#include "core/store/office_preferences.h"
#include "desktop/desktop_pane.h"
#include "screens/home/unavailable_page.h"
#include "shell/desktop_pane_views.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QStackedLayout>

namespace quilta {

Q_LOGGING_CATEGORY(lcHomePages, "quilta-home")

HomePages::HomePages(QWidget* panes, QWidget* parent) : QWidget(parent), panes_(panes) {
    setObjectName(QStringLiteral("rail-pages"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    if (!panes_) {
        panes_ = new QWidget();
        panes_->setObjectName(QStringLiteral("chats"));
    }
    stack_->addWidget(panes_);
    opener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

// The key is the part of a page key before the first slash, so a factory for "report" also serves
// "report/7". Factories are tried before the routes; a page already built is not replaced.
void HomePages::setPageFactory(const QString& key, PageFactory factory) { factories_.insert(key, std::move(factory)); }

// Once bound, the answer comes from the pane, not from the stack: the page's view itself rather
// than the area wrapped around it.
QWidget* HomePages::shownWidget() const {
    if (!host_) return stack_->currentWidget();
    const PanePageRef page = DesktopPane::I().page().value();
    return page ? page->view.data() : panes_.data();
}

QWidget* HomePages::pageWidget(const QString& key) const {
    if (!host_) return pages_.value(key);
    const PanePageRef page = DesktopPane::I().pageFor(key);
    return page ? page->view.data() : nullptr;
}

QStringList HomePages::retainedPageKeys() const {
    if (!host_) return pages_.keys();
    QStringList keys;
    for (const PanePageRef& page : DesktopPane::I().pages()) keys << page->key;
    return keys;
}

std::optional<QString> HomePages::shownPageKey() const {
    if (!host_) return shown_;
    const PanePageRef page = DesktopPane::I().page().value();
    return page ? std::optional<QString>(page->key) : std::nullopt;
}

// Null until the stack has built the area for this key, and for every key while unbound, since
// only the builders in syncHost() fill areas_.
DesktopPageArea* HomePages::areaFor(const QString& key) const { return areas_.value(key).data(); }

// Exact keys in the table win over the generic record list. An unknown key gives an empty string,
// with ownHeader still set to true; the pointer may be null when the caller does not need it.
QString HomePages::routeKindFor(const QString& key, bool* ownHeader) {
    struct Entry {
        const char* key;
        const char* kind;
        bool ownHeader;
    };
    static const Entry table[] = {
        {"screen:calls", "calls", true},
        {"screen:my_purchases", "my_purchases", true},
        {"screen:ai", "agents", true},
        {"tab:1", "tasks", true},
        {"screen:settings", "settings", true},
        {"screen:partners", "partners", true},
        {"screen:my_card", "my_card", true},
        {"screen:profile", "profile", true},
        {"screen:workspace", "workspace", true},
        {"screen:contacts", "contacts", true},
        {"screen:quotes", "vudizu_quotes", true},
        {"screen:tickets", "vudizu_cases", true},
        {"screen:reports", "report_center", true},
        {"screen:announcements", "announcements", true},
        {"screen:lettra", "lettra", false},
        {"screen:office", "office", false},
        {"screen:team_location", "team_location", true},
        {"screen:location_settings", "location_settings", true},
    };
    for (const Entry& e : table) {
        if (key != QLatin1String(e.key)) continue;
        if (ownHeader) *ownHeader = e.ownHeader;
        return QString::fromLatin1(e.kind);
    }
    if (ownHeader) *ownHeader = true;
    // Any other key that names a record kind opens the generic list, as Routes::openModule does.
    if (key.startsWith(QLatin1String("screen:")) && ModuleKinds::fromKey(key.mid(7))) return QStringLiteral("module_list");
    return {};
}

// A one-way switch; a second call does nothing. The panes leave the local layout before the host
// takes them over, and the closing syncHost() picks up pages the pane already holds. From then on
// pages_ is no longer consulted.
void HomePages::bindToPane() {
    if (host_) return;
    stack_->removeWidget(panes_);
    host_ = new RetainedStack(this);
    host_->setObjectName(QStringLiteral("rail-pages-stack"));
    stack_->addWidget(host_);
    stack_->setCurrentWidget(host_);
    DesktopPane& pane = DesktopPane::I();
    connect(&pane.page(), &ObservableBase::changed, this, &HomePages::syncHost);
    connect(&OfficePreferences::background(), &ObservableBase::changed, this, &HomePages::syncHost);
    syncHost();
}

// The value is stored for areas built later and passed on to those that exist. An entry whose area
// has been deleted reads as null and is skipped.
void HomePages::setWide(bool wide) {
    wide_ = wide;
    for (const QPointer<DesktopPageArea>& area : std::as_const(areas_)) {
        if (area) area->setWide(wide);
    }
}

// Hands the host one builder per open page plus the panes, then the active key, which has to name
// one of those builders. It also runs when the background preference changes; comparing with
// shown_ keeps that from emitting pageChanged.
void HomePages::syncHost() {
    if (!host_) return;
    DesktopPane& pane = DesktopPane::I();
    QHash<QString, RetainedStack::Builder> builders;
    QPointer<QWidget> panes = panes_;
    builders.insert(QStringLiteral("chats"), [panes] {
        // The host's own stack hid the panes when it moved them here.
        if (panes) panes->setVisible(true);
        return panes.data();
    });
    // Guarded, so a builder that runs after this widget is gone still returns an area, wide by
    // default, and records nothing.
    QPointer<HomePages> self(this);
    for (const PanePageRef& page : pane.pages()) {
        builders.insert(page->key, [self, page] {
            auto* area = new DesktopPageArea(page, self ? self->wide_ : true);
            if (self) self->areas_.insert(page->key, area);
            return area;
        });
    }
    // Leaving the office view ends it unless it may go on in the background.
    QSet<QString> drop;
    if (!OfficePreferences::background().value()) drop.insert(QStringLiteral("screen:office"));
    host_->setDrop(drop);
    host_->setPages(builders);
    const PanePageRef shown = pane.page().value();
    host_->setActive(shown ? shown->key : QStringLiteral("chats"));
    const std::optional<QString> key = shown ? std::optional<QString>(shown->key) : std::nullopt;
    if (key != shown_) {
        shown_ = key;
        emit pageChanged(key);
    }
}

QWidget* HomePages::buildPage(const QString& key, const QString& title, bool* ownHeader) {
    const QString factoryKey = key.section(QLatin1Char('/'), 0, 0);
    *ownHeader = true;
    if (const PageFactory factory = factories_.value(factoryKey)) {
        if (QWidget* page = factory(key, title)) return page;
    }
    bool own = true;
    const QString kind = routeKindFor(key, &own);
    if (!kind.isEmpty() && Routes::hasPageBuilder(kind)) {
        PageArgs args;
        // This is the label of the chosen entry and stays empty when there was none, unlike title,
        // which has fallbacks.
        args.label = pendingTitle_;
        // Only the generic record list reads its module key; the other pages take no text (the
        // partners page would read it as the company to show).
        if (kind == QLatin1String("module_list")) args.text = key.mid(7);
        if (QWidget* page = Routes::build(kind, args)) {
            *ownHeader = own;
            return page;
        }
    }
    // The stand-in has no bar of its own: the page area supplies the way back.
    *ownHeader = false;
    return new UnavailablePage(key, title);
}

void HomePages::openBound(const QString& key) {
    // The calendar page is the routes' own frame around an installed calendar body.
    if (key == QLatin1String("tab:2") && !factories_.contains(key) && Routes::hasPageBuilder(QStringLiteral("calendar_body"))) {
        Routes::openCalendar();
        return;
    }
    // The pane still holds this page's view, so none is built and null is passed along with the
    // key.
    if (DesktopPane::I().pageFor(key)) {
        Routes::pageOrPush(key, nullptr);
        return;
    }
    QString title = pendingTitle_;
    if (title.isEmpty()) {
        // Opened without an entry (a shortcut, a route): the label its target has in the menu.
        MenuItemData::Fields f;
        f.target = key;
        title = navItemLabel(MenuItemData(f));
    }
    if (title.isEmpty()) title = key;
    bool ownHeader = true;
    QWidget* view = buildPage(key, title, &ownHeader);
    Routes::pageOrPush(key, view, ownHeader);
}

// The title is held only while openNavTarget() runs; clearing it afterwards keeps a page opened
// later by a shortcut from taking this entry's label.
void HomePages::openItem(const MenuItemData& item) {
    pendingTitle_ = navItemLabel(item);
    openNavTarget(*this, item);
    pendingTitle_.clear();
}

void HomePages::selectTab(HomeTab tab) {
    if (tab_ == tab) return;
    tab_ = tab;
    emit tabChanged(tab);
}

void HomePages::openPage(const QString& key) {
    if (host_) {
        openBound(key);
        return;
    }
    // The whole key identifies a page while the part before the slash picks the factory:
    // "report/7" and "report/8" share a factory but get a widget each. Opening a key again shows
    // the same widget. The routes are not asked in this mode.
    if (!pages_.contains(key)) {
        const QString title = pendingTitle_.isEmpty() ? key : pendingTitle_;
        const QString factoryKey = key.section(QLatin1Char('/'), 0, 0);
        const PageFactory factory = factories_.value(factoryKey);
        QWidget* page = factory ? factory(key, title) : nullptr;
        if (!page) page = new UnavailablePage(key, title);
        pages_.insert(key, page);
        stack_->addWidget(page);
    }
    showKey(key);
}

void HomePages::closePage() {
    if (host_) {
        DesktopPane::I().closePage();
        return;
    }
    showKey(std::nullopt);
}

// An unknown key changes nothing. The stack is set before the comparison, so the right widget is
// in front even when the key is unchanged and no signal follows.
void HomePages::showKey(const std::optional<QString>& key) {
    QWidget* target = key ? pages_.value(*key) : panes_.data();
    if (!target) return;
    stack_->setCurrentWidget(target);
    if (shown_ == key) return;
    shown_ = key;
    emit pageChanged(key);
}

bool HomePages::isOpenableAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()) return false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

void HomePages::openExternal(const QString& address) {
    // Strict parsing makes malformed text invalid instead of repairing it, so the check below
    // judges what was really given.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isOpenableAddress(url)) {
        qCInfo(lcHomePages) << "an address with another scheme is not opened";
        return;
    }
    if (opener_) opener_(url);
}

// When bound, with a route builder and no installed factory, the report is pushed as a route such
// as "report/7". Otherwise it becomes a retained page under that same key.
void HomePages::openReport(qint64 id) {
    if (host_ && !factories_.contains(QStringLiteral("report")) && Routes::hasPageBuilder(QStringLiteral("report"))) {
        PageArgs args;
        args.id = id;
        push(this, Routes::build(QStringLiteral("report"), args), QStringLiteral("report/%1").arg(id));
        return;
    }
    openPage(QStringLiteral("report/") + QString::number(id));
}

// Follows the same choice as openReport().
void HomePages::openVudizuCase(qint64 id) {
    if (host_ && !factories_.contains(QStringLiteral("vudizu_case")) && Routes::hasPageBuilder(QStringLiteral("vudizu_case"))) {
        PageArgs args;
        args.id = id;
        push(this, Routes::build(QStringLiteral("vudizu_case"), args), QStringLiteral("vudizu_case/%1").arg(id));
        return;
    }
    openPage(QStringLiteral("vudizu_case/") + QString::number(id));
}

// The earlier title is restored rather than cleared, because this may run inside openItem(), whose
// title is still in use. An empty label leaves that title in force.
void HomePages::openModule(const QString& moduleKey, const QString& label) {
    const QString saved = pendingTitle_;
    if (!label.isEmpty()) pendingTitle_ = label;
    openPage(QStringLiteral("screen:") + moduleKey);
    pendingTitle_ = saved;
}

void HomePages::dropRetainedPage(const QString& key) {
    if (host_) {
        // The predicate names the pages to keep, so everything but this key stays.
        DesktopPane::I().prunePages([&key](const QString& k) { return k != key; });
        areas_.remove(key);
        // Called directly because dropping a page that is not the shown one need not change
        // page(), the signal that would otherwise bring the stack up to date.
        syncHost();
        return;
    }
    QWidget* page = pages_.take(key);
    if (!page) return;
    // The panes are brought forward before the page leaves the stack, so the layout does not
    // choose a neighbour by itself. deleteLater() then lets a handler of the page that led here
    // finish first.
    if (shown_ == key) showKey(std::nullopt);
    stack_->removeWidget(page);
    page->deleteLater();
}

}  // namespace quilta
