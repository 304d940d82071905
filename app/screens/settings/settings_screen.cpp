/*
 * Keeps one process-wide table of tab specs and turns it into the tabs of each settings screen.
 * setTabPage, insertTab and resetTabsForTest change only the table; a screen reads it in
 * buildTabs(), from its constructor and from rebuild(), so an open screen shows a changed table at
 * its next rebuild. That rebuild hangs on the change signal of AppLang::code(), not on setLang()
 * itself.
 */
#include "screens/settings/settings_screen.h"

#include "chat/engine/chat_controller.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "l10n/home_strings.h"
#include "screens/settings/settings_general_tab.h"
#include "screens/settings/settings_language_tab.h"
#include "screens/settings/settings_more_tabs.h"
#include "widgets/app_bar.h"
#include "widgets/icons.h"
#include "widgets/settings/media_auto_download_settings.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// The labels are functions because the table is filled once and then kept: plain strings would
// stay in the language that was current at that moment.
QList<SettingsTabSpec> defaultSettingsTabs() {
    return {
        {QStringLiteral("general"), [] { return quilta::tr("Geral", "一般", "General"); }, QStringLiteral("tune"),
         [](SettingsScreen& screen) { return buildGeneralTab(screen); }},
        {QStringLiteral("language"), [] { return quilta::tr("Idioma e texto", "言語と文字", "Language & text"); },
         QStringLiteral("translate"), [](SettingsScreen& screen) { return buildLanguageTab(screen); }},
        {QStringLiteral("storage"), [] { return quilta::tr("Armazenamento e dados", "ストレージとデータ", "Storage and data"); },
         QStringLiteral("storage"),
         [](SettingsScreen&) -> QWidget* { return new VarenoSettingsPage({new MediaAutoDownloadSettings}); }},
        {QStringLiteral("notifications"), [] { return quilta::tr("Notificações", "通知", "Notifications"); },
         QStringLiteral("notifications_none"),
         [](SettingsScreen& screen) { return buildNotificationsTab(screen); }},
        {QStringLiteral("account"), [] { return quilta::tr("Conta e privacidade", "アカウントとプライバシー", "Account & privacy"); },
         QStringLiteral("manage_accounts"), [](SettingsScreen& screen) { return buildAccountTab(screen); }},
        {QStringLiteral("about"), [] { return quilta::tr("Sobre", "このアプリについて", "About"); }, QStringLiteral("info_outline"),
         [](SettingsScreen& screen) { return buildAboutTab(screen); }},
    };
}

// Filled with the defaults on first use, so a feature can install its tab before any screen
// exists, whatever the order of static initialisation.
QList<SettingsTabSpec>& settingsTabSlot() {
    static QList<SettingsTabSpec> tabs = defaultSettingsTabs();
    return tabs;
}

// Both functions of the probe are empty until setMenuProbe() fills them, so a reader has to test
// each one before calling it.
SettingsScreen::MenuProbe& settingsMenuProbeSlot() {
    static SettingsScreen::MenuProbe probe;
    return probe;
}

VarenoIcon settingsTabIcon(const QString& name) {
    return VarenoIcon{IconFont::family(), IconFont::codepoint(name)};
}

}  // namespace

// Returns a copy: changing the returned list leaves the table as it is.
QList<SettingsTabSpec> SettingsScreen::tabTable() { return settingsTabSlot(); }

// Only the page is exchanged; label, icon and position stay. An id that is not in the table
// changes nothing.
void SettingsScreen::setTabPage(const QString& id, std::function<QWidget*(SettingsScreen&)> page) {
    for (SettingsTabSpec& entry : settingsTabSlot()) {
        if (entry.id == id) {
            entry.page = std::move(page);
            return;
        }
    }
}

void SettingsScreen::insertTab(SettingsTabSpec entry, const QString& beforeId) {
    QList<SettingsTabSpec>& tabs = settingsTabSlot();
    // A known id is replaced where it stands and `beforeId` is then ignored: inserting "storage"
    // before "general" into the default table leaves it in third place.
    for (SettingsTabSpec& existing : tabs) {
        if (existing.id == entry.id) {
            existing = std::move(entry);
            return;
        }
    }
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        // An empty `beforeId` is ruled out first, so it can't match an entry whose own id is
        // empty. With the default table, a new tab before "about" lands at index 5 and "about"
        // moves to 6.
        if (!beforeId.isEmpty() && tabs.at(i).id == beforeId) {
            tabs.insert(i, std::move(entry));
            return;
        }
    }
    tabs.append(std::move(entry));
}

void SettingsScreen::resetTabsForTest() { settingsTabSlot() = defaultSettingsTabs(); }

void SettingsScreen::setMenuProbe(MenuProbe probe) { settingsMenuProbeSlot() = std::move(probe); }

const SettingsScreen::MenuProbe& SettingsScreen::menuProbe() { return settingsMenuProbeSlot(); }

// The engine is borrowed: the QPointer doesn't keep it alive, and engine() dereferences it without
// a check, so it must outlive every such call.
SettingsScreen::SettingsScreen(ChatController& engine, QWidget* parent) : QWidget(parent), engine_(&engine) {
    setObjectName(QStringLiteral("settings-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, uiTheme().pageBackground);
    setPalette(pal);
    // The saved choice; "Follow device" until one is read.
    languageCode_ = AppLang::saved();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(s(QStringLiteral("title_configuration")), this);
    column->addWidget(bar_);
    VarenoSettingsTabs::Options options;
    options.sideBreakpoint = kSideBreakpoint;
    options.sideWidth = kSideWidth;
    options.maxContentWidth = kMaxContentWidth;
    tabs_ = new VarenoSettingsTabs(buildTabs(), options, this);
    column->addWidget(tabs_, 1);

    // Connected after bar_ and tabs_ are made, since rebuild() uses both without a check. With the
    // screen as receiver, the connection ends when the screen is destroyed.
    connect(&AppLang::code(), &ObservableBase::changed, this, &SettingsScreen::rebuild);
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::setBusy(bool busy) {
    // Setting the same value again emits nothing. The new value is stored before the signal, so a
    // listener that asks busy() gets the current answer.
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
}

void SettingsScreen::setLang(const QString& code) {
    // Applying the language can run other code before set() returns, and that code may close the
    // screen; the guard is therefore tested before a member is touched. A page built during set()
    // still reads the former languageCode(), and languageCodeChanged announces the new one
    // afterwards.
    QPointer<SettingsScreen> self(this);
    AppLang::set(code);
    if (!self) return;
    languageCode_ = code;
    emit languageCodeChanged();
}

// Reads the table afresh, so besides the new texts it also picks up tabs and pages installed since
// the last build.
void SettingsScreen::rebuild() {
    bar_->setTitle(s(QStringLiteral("title_configuration")));
    tabs_->setTabs(buildTabs());
}

QList<VarenoSettingsTab> SettingsScreen::buildTabs() {
    QList<VarenoSettingsTab> tabs;
    QPointer<SettingsScreen> self(this);
    for (const SettingsTabSpec& entry : settingsTabSlot()) {
        VarenoSettingsTab tab;
        tab.id = entry.id;
        // A spec without a label function shows its id instead.
        tab.label = entry.label ? entry.label() : entry.id;
        tab.icon = settingsTabIcon(entry.icon);
        // The builder keeps copies because it may run after this loop, when the table may have
        // been changed or reset; a captured reference to `entry` could then dangle.
        const auto page = entry.page;
        const QString id = entry.id;
        tab.builder = [self, page, id]() -> QWidget* {
            // Covers both a spec that has no page yet and a builder that outlives its screen;
            // either way the frame gets a widget to show.
            if (!self || !page) return settingsUnavailablePage(id);
            return page(*self);
        };
        tabs.append(tab);
    }
    return tabs;
}

QWidget* settingsUnavailablePage(const QString& id) {
    auto* body = new QWidget;
    // The id makes the name unique to the tab, for example "settings-unavailable-storage".
    body->setObjectName(QStringLiteral("settings-unavailable-") + id);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(32, 48, 32, 32);
    column->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(iconPixmap(QStringLiteral("construction"), 40, Tone::slate400, body->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = new QLabel(homeText(QStringLiteral("unavailable_title")));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setFont(uiFont(16, 600));
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, Tone::ink);
    title->setPalette(tp);
    column->addWidget(title);
    auto* note = new QLabel(homeText(QStringLiteral("unavailable_body")));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setFont(uiFont(14));
    QPalette np = note->palette();
    np.setColor(QPalette::WindowText, Tone::slate500);
    note->setPalette(np);
    column->addWidget(note);
    return new VarenoSettingsPage({body});
}

}  // namespace quilta
