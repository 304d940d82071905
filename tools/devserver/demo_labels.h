#pragma once
// The demo server's own labels in the app's languages: a document's texts are answered in the
// language a request asks for ("ui_lang"; "jp" is Japanese), English when it is unknown.
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace quilta::devserver {

// The English label in `lang`, or the label itself when there is no translation.
QString demoLabel(const QString& english, const QString& lang);
// A copy of a notification document with "title", "intro", the "labels" map's texts and each
// category's "label", "description" and "locked_reason" in `lang`.
QJsonObject demoLabelledDocument(const QJsonObject& document, const QString& lang);

}  // namespace quilta::devserver
