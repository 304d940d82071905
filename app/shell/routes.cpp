/*
 * Turns page requests into widgets and places them. An open call usually fills a PageArgs, has
 * Routes::build run the builder registered for the kind, and hands the page to one of three
 * routes: push for a navigator, pushOrSide for the side panel when there is room, or pageOrPush
 * for the keyed pages of DesktopPane. Builders, call hooks, the URL opener and the conversation
 * bar sit in one shared RouteHooks object, so features plug in at run time and a missing hook
 * falls back to a default or does nothing. Outside links pass a scheme check before they reach the
 * opener.
 */
#include "shell/routes.h"

#include "api/modules/module_records.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "desktop/desktop_pane.h"
#include "shell/desktop_pane_views.h"
#include "shell/navigator.h"
#include "widgets/app_bar.h"
#include "widgets/friendly_error_view.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace quilta {

Q_LOGGING_CATEGORY(lcRoutes, "quilta-routes")

namespace {

// Each callable may be empty, and the code that uses it tests for that before the call. All the
// replaceable state is kept here so that resetForTest can clear it with one assignment.
struct RouteHooks {
    QHash<QString, PageBuilder> builders;
    std::function<bool(const QUrl&)> opener;
    std::function<void(qint64, bool)> startCall;
    std::function<void(const QString&, qint64, bool, qint64)> pushIncoming;
    std::function<QWidget*(QWidget*)> wrapCalls;
    Routes::ConversationBar conversationBar;
};

// The function-local static is built on first use, so a feature may register itself at any moment
// without depending on the initialisation order of globals.
RouteHooks& hooks() {
    static RouteHooks h;
    return h;
}

// A label wins over everything else. Otherwise the title comes from the table, or is the kind
// itself when the table lacks it, and a positive id is appended: "report" with id 42 gives "Report
// 42", with id 0 just "Report".
QString titleFor(const QString& kind, const PageArgs& args) {
    static const QHash<QString, QString> titles{
        {QStringLiteral("chat_room"), QStringLiteral("Conversation")},
        {QStringLiteral("chat_info"), QStringLiteral("Conversation info")},
        {QStringLiteral("group_settings"), QStringLiteral("Group settings")},
        {QStringLiteral("user"), QStringLiteral("Profile")},
        {QStringLiteral("contact_picker"), QStringLiteral("New chat")},
        {QStringLiteral("create_group"), QStringLiteral("New group")},
        {QStringLiteral("add_by_code"), QStringLiteral("Add contact")},
        {QStringLiteral("attachment"), QStringLiteral("Attachment")},
        {QStringLiteral("vudizu_case"), QStringLiteral("Case")},
        {QStringLiteral("report"), QStringLiteral("Report")},
        {QStringLiteral("contacts"), QStringLiteral("Contacts")},
        {QStringLiteral("partners"), QStringLiteral("Business cards")},
        {QStringLiteral("my_card"), QStringLiteral("My card")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
        {QStringLiteral("profile"), QStringLiteral("Profile")},
        {QStringLiteral("workspace"), QStringLiteral("Workspace")},
        {QStringLiteral("tasks"), QStringLiteral("Tasks")},
        {QStringLiteral("lettra"), QStringLiteral("Mail")},
        {QStringLiteral("office"), QStringLiteral("Office")},
    };
    if (!args.label.isEmpty()) return args.label;
    const QString base = titles.value(kind, kind);
    return args.id > 0 ? QStringLiteral("%1 %2").arg(base).arg(args.id) : base;
}

Navigator* navigatorFor(QWidget* context) {
    if (Navigator* nav = Navigator::of(context)) return nav;
    return Navigator::root();
}

// The callback may outlive the widget it was made for, so it holds a QPointer: once the widget is
// destroyed, openConvFrom receives null instead of a dangling address.
std::function<void(qint64)> openConvCallback(QWidget* context) {
    QPointer<QWidget> ctx(context);
    return [ctx](qint64 id) { Routes::openConvFrom(ctx, id); };
}

PageArgs argsWith(qint64 id, QWidget* context) {
    PageArgs a;
    a.id = id;
    a.onOpenConversation = openConvCallback(context);
    return a;
}

// A page whose build threw: the friendly error panel in its place, which builds the page again
// on retry and offers Back while the navigator holding it can go back.
QWidget* failedPage(const QString& kind, const PageBuilder& builder, const PageArgs& args, std::exception_ptr failure) {
    // The builder and arguments are captured by value because a retry runs long after build has
    // returned. The new page is given the parent passed in by the boundary; a null page is passed
    // on as it is.
    const ErrorBoundary::Builder rebuild = [builder, args](QWidget* parent) -> QWidget* {
        QWidget* page = builder(args);
        if (page) page->setParent(parent);
        return page;
    };
    auto* boundary = new ErrorBoundary(kind, rebuild, std::move(failure));
    boundary->setObjectName(QStringLiteral("failed-page"));
    boundary->setProperty("routeKind", kind);
    QPointer<ErrorBoundary> page(boundary);
    // Both callbacks look the navigator up when they run, since the boundary is not on any
    // navigator yet at this point. The QPointer makes them do nothing, or answer false, once the
    // boundary is gone.
    boundary->panel()->setNavigator(
        [page] {
            const Navigator* nav = page ? Navigator::of(page) : nullptr;
            return nav && nav->canPop();
        },
        [page] {
            if (Navigator* nav = page ? Navigator::of(page) : nullptr) nav->maybePop();
        });
    return boundary;
}

}  // namespace

QWidget* placeholderPage(const QString& title, const QString& detail) {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("placeholder-page"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new KAppBar(title, page));
    auto* body = new QLabel(detail, page);
    body->setAlignment(Qt::AlignCenter);
    body->setFont(uiFont(14));
    QPalette lp = body->palette();
    lp.setColor(QPalette::WindowText, Tone::slate500);
    body->setPalette(lp);
    layout->addWidget(body, 1);
    return page;
}

// Takes charge of the page in both outcomes. With no navigator at all the page is scheduled for
// deletion and the result is completed at once with no value, so a caller waiting for it does not
// wait forever.
Pending<QVariant> push(QWidget* context, QWidget* page, const QString& name) {
    if (Navigator* nav = navigatorFor(context)) return nav->push(page, name);
    Pending<QVariant> none;
    if (page) page->deleteLater();
    none.complete(std::nullopt);
    return none;
}

namespace {

// The address as a URL when it is one an outside application may open: http, https, mailto, tel.
std::optional<QUrl> externalUrl(const QString& address) {
    // Surrounding blanks are dropped before the strict parse. Text without a scheme is refused as
    // well, because an empty scheme is not in the list; so is "file", which is why local files
    // take their own way to the opener.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("tel")};
    if (!url.isValid() || !allowed.contains(url.scheme().toLower())) return std::nullopt;
    return url;
}

// Does no scheme check itself; callers with text from elsewhere go through externalUrl first. An
// exception from the opener counts as a refusal, so callers deal only with true or false.
bool openUrlOutside(const QUrl& url) {
    try {
        const auto& opener = hooks().opener;
        return opener ? opener(url) : QDesktopServices::openUrl(url);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool tryOpenExternal(const QString& address) {
    const std::optional<QUrl> url = externalUrl(address);
    // The order matters: the optional is dereferenced only after it is known to hold a URL.
    return url && openUrlOutside(*url);
}

void openExternal(const QString& address) {
    const std::optional<QUrl> url = externalUrl(address);
    // Two failures are kept apart here: an address that externalUrl refuses is dropped silently,
    // while one that was accepted but could not be opened brings up the message.
    if (url && !openUrlOutside(*url)) {
        toast(tr(QStringLiteral("Não foi possível abrir o link."), QStringLiteral("リンクを開けませんでした。"),
                 QStringLiteral("Could not open the link.")));
    }
}

bool openLocalFileDesktop(const QString& path) {
    return openUrlOutside(QUrl::fromLocalFile(path));
}

// An empty builder unregisters the kind, after which build returns the placeholder for it. A
// second registration replaces the first.
void Routes::setPageBuilder(const QString& kind, PageBuilder builder) {
    if (builder) hooks().builders.insert(kind, std::move(builder));
    else hooks().builders.remove(kind);
}

// Has three outcomes: the builder's page, an error panel if the builder threw, or a placeholder if
// there is no builder or it returned null. The result is therefore not null, and callers place it
// without a check. The new page has not been placed anywhere yet, so the caller must hand it on.
QWidget* Routes::build(const QString& kind, const PageArgs& args) {
    const auto it = hooks().builders.constFind(kind);
    if (it != hooks().builders.constEnd()) {
        // Copied out of the hash because a builder may itself register or remove builders, which
        // could invalidate the iterator and destroy the callable while it runs.
        const PageBuilder builder = *it;
        try {
            if (QWidget* page = builder(args)) return page;
        } catch (...) {
            // The exception is captured inside the handler, the only place where current_exception
            // still refers to it.
            return failedPage(kind, builder, args, std::current_exception());
        }
    }
    QWidget* page = placeholderPage(titleFor(kind, args));
    page->setProperty("routeKind", kind);
    return page;
}

bool Routes::hasPageBuilder(const QString& kind) { return hooks().builders.contains(kind); }

void Routes::setUrlOpener(std::function<bool(const QUrl&)> opener) { hooks().opener = std::move(opener); }

void Routes::resetForTest() { hooks() = RouteHooks{}; }

// The side panel needs three things: the wide layout, at least kSideFrom of available width, and a
// context that is not already inside the side panel. A page opened from within the panel is pushed
// on its nearest navigator instead.
void Routes::pushOrSide(QWidget* context, QWidget* page, const QString& name) {
    DesktopPane& pane = DesktopPane::I();
    if (pane.wide && pane.availableWidth >= DesktopPane::kSideFrom && !DesktopSideScope::inSide(context)) {
        pane.openSide(name, page);
        return;
    }
    push(context, page, name);
}

// Pages left on the root navigator are popped first, as they would otherwise stay over the chat
// area where the keyed page appears. The page may be null: callers pass that when the pane already
// holds one under the key.
void Routes::pageOrPush(const QString& key, QWidget* page, bool ownHeader) {
    if (Navigator* root = Navigator::root()) root->popToFirst();
    DesktopPane::I().openPage(key, page, ownHeader);
}

// Goes back to the first page of the navigator around the context, then opens the conversation
// from the root navigator. The root is preferred as context because the page that asked may be
// among those just popped; the given context serves only when there is no root.
void Routes::openConvFrom(QWidget* context, qint64 conversationId) {
    if (Navigator* nav = navigatorFor(context)) nav->popToFirst();
    QWidget* appContext = Navigator::root();
    openConversation(appContext ? appContext : context, conversationId);
}

void Routes::openConversation(QWidget* context, qint64 id) {
    DesktopPane& pane = DesktopPane::I();
    // In the narrow layout the conversation is a page of its own, pushed on the navigator; the
    // selected id is left untouched.
    if (!pane.wide) {
        PageArgs args;
        args.id = id;
        push(context, build(QStringLiteral("chat_room"), args), QStringLiteral("chat_room/%1").arg(id));
        return;
    }
    if (Navigator* root = Navigator::root()) root->popToFirst();
    // Must run before the id is set, since it compares with the previous selection. With 7
    // selected, opening 7 again keeps the side panel, while opening 9 closes it because its
    // content belongs to 7.
    if (pane.selectedId().value() != std::optional<qint64>(id)) pane.closeSide();
    pane.closePage();
    // Set last, so whoever reacts to the new selection finds the side panel and the covering page
    // already dealt with.
    pane.selectedId().set(id);
}

void Routes::openChatInfo(QWidget* context, qint64 id) {
    pushOrSide(context, build(QStringLiteral("chat_info"), argsWith(id, context)), QStringLiteral("chat_info/%1").arg(id));
}

void Routes::openGroupSettings(QWidget* context, qint64 id) {
    pushOrSide(context, build(QStringLiteral("group_settings"), argsWith(id, context)), QStringLiteral("group/%1").arg(id));
}

void Routes::openUser(QWidget* context, qint64 id) {
    pushOrSide(context, build(QStringLiteral("user"), argsWith(id, context)), QStringLiteral("user/%1").arg(id));
}

void Routes::openContactPicker(QWidget* context) {
    // Id 0 means there is no subject, so a title made by titleFor carries no number.
    push(context, build(QStringLiteral("contact_picker"), argsWith(0, context)), QStringLiteral("contacts"));
}

void Routes::openCreateGroup(QWidget* context) {
    push(context, build(QStringLiteral("create_group"), argsWith(0, context)), QStringLiteral("create_group"));
}

void Routes::openAddByCode(QWidget* context, const QString& code) {
    PageArgs a = argsWith(0, context);
    a.text = code;
    push(context, build(QStringLiteral("add_by_code"), a), QStringLiteral("add_by_code"));
}

QWidget* Routes::openAttachment(QWidget* context, const QString& address, const QString& name, const QString& mime,
                                std::function<void()> onActions) {
    PageArgs a;
    a.text = address;
    // The name travels as the label, so a placeholder shown in place of the viewer is titled with
    // the attachment's name.
    a.label = name;
    a.mime = mime;
    a.onActions = std::move(onActions);
    QWidget* page = build(QStringLiteral("attachment"), a);
    push(context, page, QStringLiteral("attachment"));
    return page;
}

void Routes::openVudizuCase(QWidget* context, qint64 caseId) {
    PageArgs a;
    a.id = caseId;
    push(context, build(QStringLiteral("vudizu_case"), a), QStringLiteral("vudizu_case/%1").arg(caseId));
}

void Routes::openReport(QWidget* context, qint64 reportId) {
    PageArgs a;
    a.id = reportId;
    push(context, build(QStringLiteral("report"), a), QStringLiteral("report/%1").arg(reportId));
}

void Routes::openContacts(QWidget* context) {
    pageOrPush(QStringLiteral("screen:contacts"), build(QStringLiteral("contacts"), argsWith(0, context)));
}

void Routes::openPartners(QWidget*) { pageOrPush(QStringLiteral("screen:partners"), build(QStringLiteral("partners"), {})); }
void Routes::openMyCard() { pageOrPush(QStringLiteral("screen:my_card"), build(QStringLiteral("my_card"), {})); }
void Routes::openSettings() { pageOrPush(QStringLiteral("screen:settings"), build(QStringLiteral("settings"), {})); }
void Routes::openProfile() { pageOrPush(QStringLiteral("screen:profile"), build(QStringLiteral("profile"), {})); }
void Routes::openWorkspace() { pageOrPush(QStringLiteral("screen:workspace"), build(QStringLiteral("workspace"), {})); }
void Routes::openTasks() { pageOrPush(QStringLiteral("tab:1"), build(QStringLiteral("tasks"), {})); }

namespace {

// The business calendar page: a bar titled in the UI language over the calendar body.
class CalendarPage : public QWidget {
public:
    // The body is obtained through build, so it may be a feature's calendar, a placeholder or an
    // error panel; the bar above it is there in each case.
    CalendarPage() {
        setObjectName(QStringLiteral("calendar-page"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar_ = new KAppBar(s(QStringLiteral("nav_calendar")), this);
        layout->addWidget(bar_);
        layout->addWidget(Routes::build(QStringLiteral("calendar_body"), {}), 1);
        // The page may be kept while the language changes, so the title is looked up again on each
        // change. Using the page as receiver ends the connection when the page is destroyed.
        connect(&AppLang::code(), &ObservableBase::changed, this, [this] { bar_->setTitle(s(QStringLiteral("nav_calendar"))); });
    }

private:
    KAppBar* bar_;
};

}  // namespace

// A new CalendarPage is made only if the pane holds none under "tab:2"; otherwise null is passed,
// so no second calendar is built and the kept one retains its state.
void Routes::openCalendar() { pageOrPush(QStringLiteral("tab:2"), DesktopPane::I().pageFor(QStringLiteral("tab:2")) ? nullptr : new CalendarPage()); }

// Goes through the enum and back, so the result is the key that ModuleKinds itself uses, or an
// empty text for a key it does not know.
QString Routes::moduleKindFromKey(const QString& key) {
    const std::optional<ModuleKind> kind = ModuleKinds::fromKey(key);
    return kind ? ModuleKinds::key(*kind) : QString();
}

// Looks in the table of dedicated screens first, then among the generic module kinds, and opens
// nothing for a key found in neither. For example, "tickets" builds the kind "vudizu_cases" but is
// kept under "screen:tickets": the page key comes from the module key, not from the kind.
bool Routes::openModule(const QString& key, const QString& label) {
    struct Entry {
        const char* key;
        const char* kind;
        bool ownHeader;
    };
    static const Entry table[] = {
        {"quotes", "vudizu_quotes", true},       {"tickets", "vudizu_cases", true},
        {"reports", "report_center", true},      {"announcements", "announcements", true},
        {"lettra", "lettra", false},             {"office", "office", false},
        {"team_location", "team_location", true},
    };
    PageArgs args;
    args.label = label;
    const QString pageKey = QStringLiteral("screen:") + key;
    for (const Entry& e : table) {
        if (key != QLatin1String(e.key)) continue;
        // A page already held under the key is not built again, so a different label given on a
        // later call has no effect on it.
        const bool kept = bool(DesktopPane::I().pageFor(pageKey));
        pageOrPush(pageKey, kept ? nullptr : build(QString::fromLatin1(e.kind), args), e.ownHeader);
        return true;
    }
    if (!ModuleKinds::fromKey(key)) return false;
    // The generic list page serves many modules, so it needs the key in its arguments to know
    // which one to show.
    args.text = key;
    const bool kept = bool(DesktopPane::I().pageFor(pageKey));
    pageOrPush(pageKey, kept ? nullptr : build(QStringLiteral("module_list"), args), true);
    return true;
}

void Routes::setCallHooks(std::function<void(qint64, bool)> startCall,
                          std::function<void(const QString&, qint64, bool, qint64)> pushIncoming) {
    hooks().startCall = std::move(startCall);
    hooks().pushIncoming = std::move(pushIncoming);
}

// Without a wrapper the page comes back unchanged, so the caller can use the result in either
// case.
QWidget* Routes::wrapCalls(QWidget* page) { return hooks().wrapCalls ? hooks().wrapCalls(page) : page; }

void Routes::setCallWrapper(std::function<QWidget*(QWidget*)> wrap) { hooks().wrapCalls = std::move(wrap); }

void Routes::setConversationBar(ConversationBar build) { hooks().conversationBar = std::move(build); }

bool Routes::hasConversationBar() { return bool(hooks().conversationBar); }

QWidget* Routes::conversationBar(qint64 conversationId, QWidget* parent, ChatController* engine) {
    return hooks().conversationBar ? hooks().conversationBar(conversationId, parent, engine) : nullptr;
}

// Does nothing when no hook is set; hasCallHooks lets a caller find that out beforehand.
void Routes::startCall(qint64 conversationId, bool video) {
    if (hooks().startCall) hooks().startCall(conversationId, video);
}

bool Routes::hasCallHooks() { return bool(hooks().startCall); }

// Unpacks the loosely typed request with the JSON helpers and passes it on, or drops it when no
// hook is set. The hook takes the conversation id before the video flag and the session id last;
// both ids are qint64, so the compiler would not notice a swap.
void Routes::onPushCall(const QVariantMap& request) {
    const QJsonObject r = QJsonObject::fromVariantMap(request);
    const qint64 sessionId = asInt(r.value(QStringLiteral("session_id")));
    const qint64 conversationId = asInt(r.value(QStringLiteral("conversation_id")));
    const QString caller = asStr(r.value(QStringLiteral("caller")));
    const bool video = asBool(r.value(QStringLiteral("video")));
    if (hooks().pushIncoming) hooks().pushIncoming(caller, conversationId, video, sessionId);
}

}  // namespace quilta
