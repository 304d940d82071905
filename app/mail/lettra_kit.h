#pragma once
// The mail module's entry points for the chat application: the start of the module's session
// (once per run; later callers share it), its sign-out step and the theme hand-over.
#include "app_export.h"
#include "mail/core/app_state.h"
#include "mail/core/theme.h"

#include <QCoro/QCoroTask>
#include <QtCore/QStringList>

namespace lettra {

class QUILTA_APP_EXPORT LettraKit {
public:
    static constexpr int kSignOutLimitMs = 6000;

    // Starts the module's session with `host`; a start that ran or runs is shared until signOut.
    static QCoro::Task<void> start(LettraHost* host);
    // The chat application's sign-out step: the server sign-out (at most 6 s, errors ignored)
    // when the module is signed in, then the wipe of its token, owner and offline copies, also
    // when the mailbox was never opened. Never fails.
    static QCoro::Task<void> signOut();
    // The module's tokens for the host's brightness and font: the default brand with the fixed
    // blue accent. Replaces the one token set the module draws with; returns it.
    static LettraTheme extendTheme(bool dark, const QString& fontFamily = {}, const QStringList& fallback = {});
};

}  // namespace lettra
