#pragma once
// The company announcements of the business server: the page request's query, the mark-read
// POST, and the text rules that the list and the detail sheet share (HTML bodies to plain text,
// the status label rule, the seen-by summary, the language of the detail).
#include "app_export.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT AnnouncementsApi {
public:
    static constexpr const char* kPath = "api/mobile/dorvex/v1/announcements_page.php";

    // The page query in its order: "ui_lang" always; "read" once the user chose a read filter
    // (also when that filter is the empty text); "scope" when not empty; "q" (trimmed) when not
    // empty.
    static ApiParams query(const std::optional<QString>& read, const QString& scope, const QString& searchText);

    // The page of that query through the offline snapshots: `onCached` gets the kept copy of the
    // same query while the request runs. Fails with ApiException.
    static QCoro::Task<QJsonObject> page(std::optional<QString> read, QString scope, QString searchText,
                                         std::function<void(const QJsonObject&)> onCached = {});

    // Marks one announcement read: JSON {"action": "mark_read", "id": id} with "ui_lang" in the
    // query. Fails with ApiException.
    static QCoro::Task<void> markRead(qint64 id);
};

// Plain text of an announcement body: line breaks for <br> and </p>, other tags removed, the
// five entities &nbsp; &amp; &lt; &gt; &quot; decoded in that order, runs of three or more line
// breaks cut to two, trimmed. Results are kept per body.
QUILTA_APP_EXPORT QString annPlain(const QString& html);
// The card preview: annPlain with every run of white space made one blank.
QUILTA_APP_EXPORT QString annPreview(const QString& html);

// Whether a status label is shown: not when empty or when it looks like a raw key (lower-case
// words joined by underscores).
QUILTA_APP_EXPORT bool annStatusShown(const QString& label);

// The seen-by summary: `label` with "%1$d" and "%2$d" filled when it is not empty, else
// "readers/audience".
QUILTA_APP_EXPORT QString annSeenBySummary(const QString& label, qint64 readers, qint64 audience);

// A filter option's value or label as text (null and "null" count as empty).
QUILTA_APP_EXPORT QString annText(const QJsonValue& value);

// The detail's translations (objects only), its initial language and the translation shown for
// a language (none when no translation has it).
QUILTA_APP_EXPORT QList<QJsonObject> annTranslations(const QJsonObject& item);
QUILTA_APP_EXPORT QString annInitialLang(const QJsonObject& item);
QUILTA_APP_EXPORT std::optional<QJsonObject> annShownTranslation(const QJsonObject& item, const QString& lang);
// The title shown for a language and the content blocks (objects) shown for it.
QUILTA_APP_EXPORT QString annShownTitle(const QJsonObject& item, const QString& lang);
QUILTA_APP_EXPORT QList<QJsonObject> annShownBlocks(const QJsonObject& item, const QString& lang);

// Whether an address named by a reply may be opened as a picture or attachment: http(s) only.
QUILTA_APP_EXPORT bool annOpenableUrl(const QString& address);

}  // namespace quilta
