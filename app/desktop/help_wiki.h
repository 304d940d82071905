#pragma once
// The chat application's help wiki: the settings the wiki kit is created with, and the names of
// the screens that wiki topics refer to.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT HelpWikiSettings {
    QString appKey;
    QString indexUrl;
    std::optional<QString> language;  // the app's resolved UI language (also when it follows the device)
    int timeoutMs = 0;
    int limit = 0;
};

class QUILTA_APP_EXPORT HelpWiki {
public:
    // App key "quilta", the business server's origin + "/api/wiki/v1.php", 8 s, 80 topics.
    static HelpWikiSettings settings();
    // Screen key → language ("en", "pt", "ja") → label.
    static const QHash<QString, QHash<QString, QString>>& screenLabels();
    // The label of a screen in a UI language: the table's (English for languages it lacks),
    // else `indexLabel` from the wiki index, else the key with "_" and "-" shown as spaces.
    static QString screenLabel(const QString& key, const QString& language, const QString& indexLabel = {});
};

}  // namespace quilta
