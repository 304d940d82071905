/*
 * Builds the About page of the settings as one card of rows: version, wiki when available, release
 * notes, credits and updates. The update row follows the updater's observable state, a JSON object
 * whose "state" text decides both the subtitle and what a tap does. It listens to that state
 * itself, so its subtitle changes without the page being rebuilt.
 */
#include "core/base/app_info.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"
#include "desktop/desktop_updater.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_strings.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "screens/settings/settings_more_tabs.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_wiki_entry.h"
#include "shell/quilta_whats_new.h"
#include "shell/routes.h"
#include "widgets/icons.h"
#include "widgets/rows.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// With no state the name is empty and matches none of the names tested below, so both callers fall
// through to their last branch.
QString aboutUpdateStateName(const std::optional<QJsonObject>& state) {
    return state ? asStr(state->value(QStringLiteral("state"))) : QString();
}

QWidget* aboutHeader() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("settings-about-version"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    auto* icon = new QLabel;
    icon->setPixmap(iconPixmap(QStringLiteral("info_outline"), 24, Tone::slate600, header->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(QStringLiteral("QUILTA"));
    name->setFont(uiFont(15, 700));
    texts->addWidget(name);
    auto* version = new QLabel(settingsVersionLine(appVersionText, appBuildNumber));
    version->setObjectName(QStringLiteral("settings-about-version-line"));
    version->setFont(uiFont(12));
    QPalette vp = version->palette();
    vp.setColor(QPalette::WindowText, Tone::slate500);
    version->setPalette(vp);
    texts->addWidget(version);
    row->addLayout(texts, 1);
    return header;
}

// The update row, redrawn from the update checker's state.
class AboutUpdateRow : public SettingsRow {
public:
    AboutUpdateRow() : SettingsRow(quilta::tr("Verificar atualizações", "アップデートを確認", "Check for updates")) {
        setObjectName(QStringLiteral("settings-update"));
        setIconName(QStringLiteral("system_update"));
        setTrailing(Trailing::Chevron);
        setSubtitleLines(1);
        // The updater's state is shared and can outlive this row; with the row as context, the
        // connection ends when the row is destroyed.
        connect(&DesktopUpdater::I().state(), &ObservableBase::changed, this, [this] { refresh(); });
        connect(this, &SettingsRow::tapped, this, [] { fireAndForget(settingsUpdateTap()); });
        // The signal reports only later changes, so the first subtitle has to be set here.
        refresh();
    }

private:
    void refresh() { setSubtitle(settingsUpdateSubtitle(DesktopUpdater::I().state().value())); }
};

}  // namespace

// In English, version "2.4.0" and build "118" give "Version 2.4.0 (118) · Linux".
QString settingsVersionLine(const QString& version, const QString& build) {
    return quilta::tr("Versão", "バージョン", "Version") + QLatin1Char(' ') + version + QStringLiteral(" (") + build +
           QStringLiteral(") · Linux");
}

QString settingsUpdateSubtitle(const std::optional<QJsonObject>& state) {
    const QString name = aboutUpdateStateName(state);
    if (name == QLatin1String("uptodate")) return quilta::tr("Você está na versão mais recente.", "最新バージョンです。", "You are on the latest version.");
    if (name == QLatin1String("error")) return quilta::tr("Não foi possível verificar agora.", "今は確認できませんでした。", "Could not check right now.");
    // These states take their text from the updater, which gets the whole object and not just the
    // name.
    if (name == QLatin1String("ready") || name == QLatin1String("installing") || name == QLatin1String("download"))
        return DesktopUpdater::bannerText(state);
    // Covers a missing state and every name not handled above.
    return quilta::tr("O QUILTA se atualiza sozinho em segundo plano.", "QUILTAはバックグラウンドで自動更新されます。",
                      "QUILTA updates itself in the background.");
}

QCoro::Task<void> settingsUpdateTap() {
    // Works on a copy, so the name that is tested and the address that is opened come from the
    // same state.
    const std::optional<QJsonObject> state = DesktopUpdater::I().state().value();
    const QString name = aboutUpdateStateName(state);
    if (name == QLatin1String("ready")) {
        DesktopUpdater::I().install();
        co_return;
    }
    if (name == QLatin1String("download")) {
        // Dereferencing is valid here: a missing state gives an empty name, which cannot match
        // "download".
        openExternal(asStr(state->value(QStringLiteral("url"))));
        co_return;
    }
    // Other states, such as "uptodate" and "error", and a missing state lead to a check, so
    // tapping again after a failure retries it.
    co_await DesktopUpdater::I().check(true);
}

QWidget* buildAboutTab(SettingsScreen& screen) {
    QPointer<SettingsScreen> self(&screen);
    QList<QWidget*> rows;
    rows.append(aboutHeader());

    // The wiki row can be null; it is then left out and the release notes follow the version
    // directly.
    if (SettingsRow* wiki = settingsWikiRow(screen)) rows.append(wiki);

    whatsnew::VarenoWhatsNew& notes = QuiltaWhatsNew::I();
    // The release row takes its texts from the release notes' own string table, in the language
    // those notes resolve, and not from tr().
    const whatsnew::WhatsNewStrings strings(notes.resolveLanguage());
    SettingsRow* release = SettingsRow::nav(QStringLiteral("campaign"), strings.t(QStringLiteral("screen")),
                                            strings.t(QStringLiteral("current"), {{QStringLiteral("v"), appVersionText}}));
    release->setObjectName(QStringLiteral("settings-release-notes"));
    QObject::connect(release, &SettingsRow::tapped, release, [self] {
        // The row is the connection's context, but the history opens from the screen, so the
        // screen has its own guard.
        if (self) QuiltaWhatsNew::openHistory(self);
    });
    rows.append(release);

    SettingsRow* credits = SettingsRow::nav(QStringLiteral("gif_box"),
                                            quilta::tr("Créditos de GIFs e figurinhas", "GIF・スタンプのクレジット", "GIF & sticker credits"),
                                            quilta::tr("Autores e licenças dos pacotes", "パックの作者とライセンス", "Pack authors and licenses"));
    credits->setObjectName(QStringLiteral("settings-credits"));
    QObject::connect(credits, &SettingsRow::tapped, credits,
                     [] { openExternal(AppConfig::chat(QStringLiteral("assets/chat-media/credits.html"))); });
    rows.append(credits);
    rows.append(new AboutUpdateRow);

    auto* page = new VarenoSettingsPage({new SectionLabel(quilta::tr("Sobre", "このアプリについて", "About")), new SettingsCard(rows)});
    page->setObjectName(QStringLiteral("settings-about"));
    return page;
}

}  // namespace quilta
