/*
 * Holds the process's one help wiki client and builds the settings row that opens it. Building the
 * row calls QuiltaHelpWiki::I(), which makes the client if there is none, so it exists before the
 * first tap.
 */
#include "screens/settings/settings_wiki_entry.h"

#include "desktop/help_wiki.h"
#include "core/text/app_lang.h"
#include "kits/wiki/vareno_wiki.h"
#include "kits/wiki/vareno_wiki_screen.h"
#include "kits/wiki/wiki_strings.h"
#include "screens/settings/settings_screen.h"
#include "shell/routes.h"
#include "widgets/settings/settings_rows.h"

#include <QtCore/QPointer>

#include <memory>

namespace quilta {

namespace {

std::unique_ptr<VarenoWiki>& helpWikiSlot() {
    static std::unique_ptr<VarenoWiki> wiki;
    return wiki;
}

}  // namespace

VarenoWiki& QuiltaHelpWiki::I() {
    std::unique_ptr<VarenoWiki>& slot = helpWikiSlot();
    if (!slot) {
        const HelpWikiSettings settings = HelpWiki::settings();
        // The kit takes the app's language as resolved, so a device language outside the seven
        // gives the wiki the language of the rest of the app.
        slot = std::make_unique<VarenoWiki>(settings.appKey, settings.indexUrl,
                                            []() -> std::optional<QString> { return AppLang::current(); },
                                            HelpWiki::screenLabels(), settings.timeoutMs, settings.limit);
        // Installed together with the client, so the pusher is in place before anyone can open a
        // page through it.
        VarenoWikiNav::setPusher([](QWidget* context, QWidget* page) { push(context, page); });
    }
    return *slot;
}

// References handed out by I() dangle after this; the next I() makes a new client.
void QuiltaHelpWiki::resetForTest() { helpWikiSlot().reset(); }

SettingsRow* settingsWikiRow(SettingsScreen& screen) {
    VarenoWiki& wiki = QuiltaHelpWiki::I();
    // The texts are fixed when the row is built; another language needs a new row.
    const WikiStrings texts(wiki.resolveLanguage());
    SettingsRow* row = SettingsRow::nav(QStringLiteral("menu_book"), texts.t(QStringLiteral("screen")), texts.t(QStringLiteral("tile_sub")));
    row->setObjectName(QStringLiteral("settings-wiki"));
    QPointer<SettingsScreen> self(&screen);
    QObject::connect(row, &SettingsRow::tapped, row, [self] {
        // Asks I() again instead of capturing `wiki`, which would not survive a reset.
        if (self) VarenoWikiNav::open(&QuiltaHelpWiki::I(), self);
    });
    return row;
}

}  // namespace quilta
