/*
 * Writes to the clipboard through QGuiApplication, so the application object must exist first,
 * then raises the localized toast.
 */
#include "widgets/copy_text.h"

#include "core/text/i18n.h"
#include "widgets/toast.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace quilta {

void copyText(const QString& text) {
    if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(text);
    toast(quilta::tr("Copiado!", "コピーしました！", "Copied!"));
}

}  // namespace quilta
