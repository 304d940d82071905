#pragma once
// The composer's own texts (composer, counter, attachment preview and delivery), in the UI
// language; the extra languages translate the English text.
#include "app_export.h"

#include <QtCore/QString>

namespace quilta::ComposerTexts {

// Composer and mentions.
QUILTA_APP_EXPORT QString mentionsFailed();
QUILTA_APP_EXPORT QString people();
QUILTA_APP_EXPORT QString agents();
QUILTA_APP_EXPORT QString messageHint();
QUILTA_APP_EXPORT QString location();
QUILTA_APP_EXPORT QString locationSub();
QUILTA_APP_EXPORT QString couldNotOpen(const QString& error);
QUILTA_APP_EXPORT QString paste();

// Counter.
QUILTA_APP_EXPORT QString charCountLabel(const QString& count, const QString& max);
QUILTA_APP_EXPORT QString textTooLong(int maxParts);
QUILTA_APP_EXPORT QString longText(int parts);

// Delivery.
QUILTA_APP_EXPORT QString preparingFile();
QUILTA_APP_EXPORT QString queuedOffline();
QUILTA_APP_EXPORT QString compressing(int i, int n);
QUILTA_APP_EXPORT QString uploading(int i, int n);
QUILTA_APP_EXPORT QString couldNotPrepare();
QUILTA_APP_EXPORT QString sendingContinues();

// Preview.
QUILTA_APP_EXPORT QString sendItems(int count);
QUILTA_APP_EXPORT QString cancel();
QUILTA_APP_EXPORT QString addFiles();
QUILTA_APP_EXPORT QString remove();
QUILTA_APP_EXPORT QString addCaption();
QUILTA_APP_EXPORT QString send();
QUILTA_APP_EXPORT QString openInViewer();
QUILTA_APP_EXPORT QString previewFailed();
QUILTA_APP_EXPORT QString play();
QUILTA_APP_EXPORT QString pause();

}  // namespace quilta::ComposerTexts
