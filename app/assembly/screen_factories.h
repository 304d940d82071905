#pragma once
// Installs the feature screens into the root view's factories and the shell's plug-ins (the
// sign-in screen, the home shell, the conversation page, …). A factory already set (by a test,
// say) is kept.
#include "app_export.h"

#include <QtCore/QtGlobal>

class QWidget;

namespace quilta {

class HomeBanners;

// Call once before the root view is built.
QUILTA_APP_EXPORT void installScreenFactories();

// A conversation's page: its messages with the composer below.
QUILTA_APP_EXPORT QWidget* buildConversationPage(qint64 conversationId, bool embedded, QWidget* parent = nullptr);

// The banners above the home lists, following the engine and the update checker.
QUILTA_APP_EXPORT HomeBanners* buildHomeBanners();

}  // namespace quilta
