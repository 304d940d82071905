/*
 * Switches the settings screen between a progress ring, an error block and the tab hub, according
 * to the state of the controller it creates. Each change signal from the controller runs
 * showBody(), which picks the state and either refreshes the hub in place or replaces the body
 * widget. The hub makes its tabs from a list of ids plus builder functions that other code
 * registers in SettingsPages. Those entries have to be filled before the hub builds its tabs,
 * because a tab with an empty entry is skipped at that moment.
 */
#include "mail/screens/settings/settings_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/text/text_scale.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "mail/core/app_state.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/screens/settings/settings_general_tab.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_style.h"
#include "widgets/controls.h"
#include "widgets/icons.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
quilta::VarenoIcon hubIcon(const QString& name) { return quilta::VarenoIcon{quilta::IconFont::family(), quilta::IconFont::codepoint(name)}; }
}  // namespace

// Like the entries below, this is a function-local static that starts empty and is returned by
// reference, so start-up code fills it by assignment. Being created on first use, it does not
// depend on the initialisation order of other source files.
SettingsPages::TabBuilder& SettingsPages::accountsTab() {
    static TabBuilder b;
    return b;
}
SettingsPages::TabBuilder& SettingsPages::privacyTab() {
    static TabBuilder b;
    return b;
}
SettingsPages::PageBuilder& SettingsPages::aboutTab() {
    static PageBuilder b;
    return b;
}
SettingsPages::PageBuilder& SettingsPages::syncPage() {
    static PageBuilder b;
    return b;
}
SettingsPages::PageBuilder& SettingsPages::backupPage() {
    static PageBuilder b;
    return b;
}
SettingsPages::PageBuilder& SettingsPages::appearancePage() {
    static PageBuilder b;
    return b;
}
SettingsPages::PageBuilder& SettingsPages::deleteAccountPage() {
    static PageBuilder b;
    return b;
}
SettingsPages::PageBuilder& SettingsPages::planPage() {
    static PageBuilder b;
    return b;
}

bool SettingsPages::open(QWidget* context, const PageBuilder& builder, Ctl* ctl) {
    // Calling an empty std::function would throw std::bad_function_call, so an unfilled entry ends
    // here with no page opened.
    if (!builder) return false;
    openPage(context, builder(ctl));
    return true;
}

// ---- Hub ----

Hub::Hub(Ctl* ctl, QWidget* parent) : QWidget(parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-settings-hub"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    quilta::VarenoSettingsTabs::Options options;
    // "general" is in both lists of tabIds(), so this first selection exists with and without a
    // host.
    options.initialId = QStringLiteral("general");
    options.sideBreakpoint = kSideBreakpoint;
    options.sideWidth = sideWidth();
    options.maxContentWidth = kMaxContent;
    tabs_ = new quilta::VarenoSettingsTabs(buildTabs(), options, this);
    col->addWidget(tabs_);
}

// Read afresh on each call: at a text scale of 1.25 the side column is 232 × 1.25 = 290 wide.
double Hub::sideWidth() { return kSideWidth * quilta::TextScale::value().value(); }

// The order of the ids is the order of the tabs. An id added here also needs its own branch in
// buildTabs().
QStringList Hub::tabIds(bool hasHost) {
    if (hasHost) return {QStringLiteral("general"), QStringLiteral("accounts")};
    return {QStringLiteral("general"), QStringLiteral("accounts"), QStringLiteral("language"),
            QStringLiteral("notifications"), QStringLiteral("account"), QStringLiteral("about")};
}

QList<quilta::VarenoSettingsTab> Hub::buildTabs() const {
    const AppState& st = AppState::instance();
    // Counts as false while no account data is present. The builders capture the value, so a later
    // change of the account reaches the tabs only through a rebuild.
    const bool freeAccount = st.me() && st.me()->free;
    // The builders may run long after this call, so they hold a guarded pointer that turns null if
    // the controller is destroyed first.
    QPointer<Ctl> ctl = ctl_;
    QList<quilta::VarenoSettingsTab> out;
    for (const QString& id : tabIds(st.hasHost())) {
        quilta::VarenoSettingsTab tab;
        tab.id = id;
        if (id == QLatin1String("general")) {
            tab.label = L::t(QStringLiteral("app_tab_general"));
            tab.icon = hubIcon(QStringLiteral("tune"));
            tab.builder = [ctl]() -> QWidget* { return new GeneralTab(ctl); };
        } else if (id == QLatin1String("accounts")) {
            tab.label = L::t(QStringLiteral("set_tab_contas"));
            tab.icon = hubIcon(QStringLiteral("alternate_email"));
            const SettingsPages::TabBuilder& build = SettingsPages::accountsTab();
            // Skips the append at the end of the loop, so the tab is missing altogether. With a
            // host and no accounts entry, "general" is the only tab left.
            if (!build) continue;
            // The lambda stores a copy of the registered function. Assigning a new one to the
            // entry later affects the tabs only after the next rebuild.
            tab.builder = [ctl, freeAccount, build]() -> QWidget* { return build(ctl, freeAccount); };
        } else if (id == QLatin1String("language")) {
            tab.label = L::t(QStringLiteral("set_language"));
            tab.icon = hubIcon(QStringLiteral("translate"));
            tab.builder = [ctl]() -> QWidget* { return new LanguageTab(ctl); };
        } else if (id == QLatin1String("notifications")) {
            tab.label = L::t(QStringLiteral("app_tab_notifications"));
            tab.icon = hubIcon(QStringLiteral("notifications_none"));
            tab.builder = []() -> QWidget* { return new NotificationsTab; };
        } else if (id == QLatin1String("account")) {
            tab.label = L::t(QStringLiteral("app_tab_account"));
            tab.icon = hubIcon(QStringLiteral("shield"));
            const SettingsPages::TabBuilder& build = SettingsPages::privacyTab();
            if (!build) continue;
            tab.builder = [ctl, freeAccount, build]() -> QWidget* { return build(ctl, freeAccount); };
        } else {
            tab.label = L::t(QStringLiteral("app_tab_about"));
            tab.icon = hubIcon(QStringLiteral("info_outline"));
            const SettingsPages::PageBuilder& build = SettingsPages::aboutTab();
            if (!build) continue;
            tab.builder = [ctl, build]() -> QWidget* { return build(ctl); };
        }
        out.append(tab);
    }
    return out;
}

// Runs when the text scale changes and when the controller reports a change while the hub is
// showing, so both the column width and the tab list are renewed.
void Hub::rebuild() {
    tabs_->setSideWidth(sideWidth());
    tabs_->setTabs(buildTabs());
}

// ---- SettingsScreen ----

SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent), ctl_(new Ctl(this)) {
    setObjectName(QStringLiteral("lettra-settings-screen"));
    applyLettraStyle(this);
    const KTokens& t = lettraTheme().tokens;
    mailSurface(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    stack_ = new PageStack(this);
    col->addWidget(stack_);
    root_ = new QWidget;
    root_->setObjectName(QStringLiteral("lettra-settings-root"));
    auto* rootCol = new QVBoxLayout(root_);
    rootCol->setContentsMargins(0, 0, 0, 0);
    rootCol->setSpacing(0);
    rootCol->addWidget(pageBar(root_, L::t(QStringLiteral("set_title"))));
    auto* line = new QFrame(root_);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(mailColor(t.divider).name()));
    rootCol->addWidget(line);
    // The root is the first page on the stack, below the pages the tabs open. Closing it is passed
    // on as the screen's own closed() signal.
    stack_->push(root_);
    connect(stack_, &PageStack::rootClosed, this, &SettingsScreen::closed);
    connect(ctl_, &Ctl::changed, this, &SettingsScreen::showBody);
    connect(&quilta::TextScale::value(), &quilta::ObservableBase::changed, this, [this] {
        // There is no hub while the ring or the error block is showing; one created later reads
        // the current scale itself.
        if (hub_) hub_->rebuild();
    });
    // The connections above are in place and a first body is shown before the load starts, so
    // changes signalled during the load already reach showBody().
    showBody();
    quilta::fireAndForget(ctl_->load());
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::showBody() {
    QString next;
    // Loading is tested first, so it wins even when earlier settings are still present.
    if (ctl_->loading()) next = QStringLiteral("loading");
    else if (!ctl_->settings()) next = QStringLiteral("error");
    else next = QStringLiteral("hub");
    // Keeping the existing hub preserves the selected tab across a settings change; a new Hub
    // would start at "general" again.
    if (next == bodyState_ && next == QLatin1String("hub")) {
        hub_->rebuild();
        return;
    }
    // A repeated loading state leaves the running ring alone. A repeated error is deliberately
    // absent from these shortcuts: the block is built again so that it shows the latest failure.
    if (next == bodyState_ && next == QLatin1String("loading")) return;
    bodyState_ = next;
    if (body_) {
        body_->hide();
        // Deferred deletion matters because the Retry callback of the error block starts a load,
        // and the resulting change signal may arrive here while that block is still handling the
        // click.
        body_->deleteLater();
    }
    // hub_ points to the same widget as body_ when the hub is showing, so it must be cleared too,
    // or the text scale handler would call into a deleted hub.
    hub_ = nullptr;
    auto* rootCol = static_cast<QVBoxLayout*>(root_->layout());
    if (next == QLatin1String("loading")) {
        body_ = new QWidget(root_);
        auto* c = new QVBoxLayout(body_);
        auto* ring = new quilta::Spinner(32, mailColor(lettraTheme().tokens.accent), body_);
        ring->setObjectName(QStringLiteral("lettra-settings-loading"));
        c->addStretch();
        c->addWidget(ring, 0, Qt::AlignCenter);
        c->addStretch();
    } else if (next == QLatin1String("error")) {
        std::exception_ptr failure = ctl_->error();
        // Covers settings that are missing although the controller recorded no exception; the
        // error block then gets a general message.
        if (!failure) failure = std::make_exception_ptr(std::runtime_error(L::t(QStringLiteral("app_err_generic")).toStdString()));
        QPointer<Ctl> ctl = ctl_;
        body_ = new KError(failure, [ctl] {
            if (ctl) quilta::fireAndForget(ctl->load());
        }, root_);
        body_->setObjectName(QStringLiteral("lettra-settings-error"));
    } else {
        hub_ = new Hub(ctl_, root_);
        body_ = hub_;
    }
    // The stretch factor lets the body take all the height left under the title bar and the
    // divider line.
    rootCol->addWidget(body_, 1);
}

}  // namespace lettra
