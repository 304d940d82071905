#include "mail/lettra_kit.h"

#include "mail/core/notifications.h"
#include "mail/screens/reader/reader_state.h"
#include "mail/widgets/common.h"

namespace lettra {

QCoro::Task<void> LettraKit::start(LettraHost* host) { co_await AppState::instance().startEmbedded(host); }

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
