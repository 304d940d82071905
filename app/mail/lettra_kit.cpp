#include "mail/lettra_kit.h"

#include "mail/core/notifications.h"
#include "mail/screens/account/account_pages.h"
#include "mail/screens/reader/reader_state.h"
#include "mail/whats_new.h"
#include "mail/widgets/common.h"

#include <QtCore/QPointer>

namespace lettra {

namespace {
// QUILTA_MAIL_STANDALONE=1: the module runs as if on its own once the host signed it in, so the
// host-less settings (language, notifications, account and privacy, about, appearance) can be
// tried against the demo server; theme and accent choices then repaint the module.
bool lettraStandaloneSwitch() { return qEnvironmentVariableIntValue("QUILTA_MAIL_STANDALONE") == 1; }
void lettraFollowOwnTheme() {
    static QPointer<AppState> following;
    if (following == &AppState::instance()) return;
    following = &AppState::instance();
    QObject::connect(&AppState::instance(), &AppState::changed, &AppState::instance(), [] {
        const AppState& st = AppState::instance();
        if (st.hasHost()) return;
        const LettraTheme now = lettraTheme();
        lettraThemeState().set(buildLettraTheme(st.brand(), st.theme().value_or(QString()) == QLatin1String("dark"),
                                                now.fontFamilyFallback, now.fontFamily));
    });
}
}  // namespace

QCoro::Task<void> LettraKit::start(LettraHost* host) {
    installAccountPages([] { return &whatsNew(); });
    co_await AppState::instance().startEmbedded(host);
    AppState& st = AppState::instance();
    if (lettraStandaloneSwitch() && st.isRunning() && st.hasHost()) {
        lettraFollowOwnTheme();
        st.detachHost();
    }
}

QCoro::Task<void> LettraKit::signOut() {
    try {
        co_await Notifications::instance().stopStream();
    } catch (...) {
    }
    try {
        co_await AppState::instance().hostSignOut(kSignOutLimitMs);
    } catch (...) {
    }
    AuthImageCache::I().clear();
    ReaderState::clearTranslations();
}

LettraTheme LettraKit::extendTheme(bool dark, const QString& fontFamily, const QStringList& fallback) {
    lettra::extendTheme(dark, fontFamily, fallback);
    return lettraTheme();
}

}  // namespace lettra
