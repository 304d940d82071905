/*
 * Fills a settings page with an optional row that opens the release-notes history and, below it, a
 * centred version line. The row is built only when the constructor gets a release-notes instance,
 * and its texts are read once, in the language that instance resolves. The row's tap reaches page
 * and instance through guarded pointers, since either can be gone by then.
 */
#include "mail/screens/account/about_tab.h"

#include "core/base/app_info.h"
#include "core/base/fire_and_forget.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_strings.h"
#include "kits/release_notes/whats_new_ui.h"
#include "mail/core/app_state.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_blocks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

QString AboutTab::versionLine() {
    return AppState::instance().brand().appName + QStringLiteral(" · ") + L::t(QStringLiteral("app_version")) + QLatin1Char(' ') +
           quilta::appVersionText + QStringLiteral(" (") + quilta::appBuildNumber + QLatin1Char(')');
}

AboutTab::AboutTab(quilta::whatsnew::VarenoWhatsNew* notes, QWidget* parent)
    : quilta::VarenoSettingsPage({}, QMargins(0, 8, 0, 28), parent) {
    setObjectName(QStringLiteral("lettra-settings-about"));
    auto* col = static_cast<QVBoxLayout*>(body()->layout());
    int at = col->count() - 1;
    if (notes) {
        const quilta::whatsnew::WhatsNewStrings texts(notes->resolveLanguage());
        QPointer<quilta::whatsnew::VarenoWhatsNew> instance(notes);
        QPointer<AboutTab> self(this);
        notesRow_ = new NavRow(QStringLiteral("info"), texts.t(QStringLiteral("screen")),
                               texts.t(QStringLiteral("current"), {{QStringLiteral("v"), quilta::appVersionText}}), [self, instance] {
                                   if (self && instance)
                                       quilta::fireAndForget(quilta::whatsnew::VarenoWhatsNewUi::openHistory(instance, self));
                               });
        notesRow_->setParent(body());
        col->insertWidget(at++, notesRow_);
        col->insertWidget(at++, gap(18));
    }
    QLabel* version = mutedLine(versionLine(), 12, body());
    version->setObjectName(QStringLiteral("lettra-about-version"));
    version->setAlignment(Qt::AlignHCenter);
    col->insertWidget(at, version);
}

}  // namespace lettra
