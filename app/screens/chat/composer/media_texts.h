#pragma once
// Texts of the composer's emoji, GIF and sticker popover, its emoji picker and the translate
// sheet, in the UI language (the extra languages translate the English text).
#include "app_export.h"

#include <QtCore/QString>

namespace quilta::MediaTexts {

// Input row.
QUILTA_APP_EXPORT QString emojiButton();
QUILTA_APP_EXPORT QString translateButton();

// Media panel.
QUILTA_APP_EXPORT QString stickers();
QUILTA_APP_EXPORT QString credits();
QUILTA_APP_EXPORT QString searchMedia();
QUILTA_APP_EXPORT QString recentChip();
QUILTA_APP_EXPORT QString favoritesChip();
QUILTA_APP_EXPORT QString allChip();
QUILTA_APP_EXPORT QString couldNotLoad();
QUILTA_APP_EXPORT QString recentEmpty();
QUILTA_APP_EXPORT QString favoritesEmpty();
QUILTA_APP_EXPORT QString addFavorite();
QUILTA_APP_EXPORT QString removeFavorite();
QUILTA_APP_EXPORT QString more();

// Emoji picker.
QUILTA_APP_EXPORT QString searchEmoji();
QUILTA_APP_EXPORT QString systemPalette();
QUILTA_APP_EXPORT QString recentEmojiEmpty();
QUILTA_APP_EXPORT QString favoriteEmojiHint();
QUILTA_APP_EXPORT QString noEmoji();
QUILTA_APP_EXPORT QString emojiAdded(const QString& emoji);
QUILTA_APP_EXPORT QString emojiRemoved(const QString& emoji);

// Translate sheet.
QUILTA_APP_EXPORT QString translationPreview();
QUILTA_APP_EXPORT QString translating();
QUILTA_APP_EXPORT QString finePrint();
QUILTA_APP_EXPORT QString useTranslation();
QUILTA_APP_EXPORT QString writeFirst();

}  // namespace quilta::MediaTexts
