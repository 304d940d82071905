#pragma once
// Texts of the video card, the full-screen player, the media download button and the link media
// card, in all seven UI languages.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

// The text of `key` in the current UI language, else its English text, else the key itself.
// Keys: "cannot_play", "still_preparing", "preparing", "compressing", "uploading",
// "full_screen", "play", "pause", "close", "cancel", "download".
QUILTA_APP_EXPORT QString videoText(const QString& key);

// Every key of the table, in table order.
QUILTA_APP_EXPORT QStringList videoTextKeys();

}  // namespace quilta
