/*
 * Keeps the recent-search list in preferences as JSON text and fetches the scheduled sends.
 * remember() touches no storage, so its result lasts only once store() writes it under the key
 * load() reads. ScheduledLoader holds the last list and the last error side by side and emits
 * changed() when a load starts and again when it ends.
 */
#include "mail/screens/mail_loaders.h"

#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "platform/prefs.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>

namespace lettra {

namespace {
QString recentSearchesKey() { return AppState::prefKey(QLatin1String(RecentSearches::kPrefKey)); }

// 1234567.0 gives "1234567", where the plain double form would give "1.23457e+06"; 1.5 stays
// "1.5". Null, arrays and objects give an empty text, which load() drops.
QString recentAsText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == double(qint64(d))) return QString::number(qint64(d));
        return QString::number(d);
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}
}  // namespace

QStringList RecentSearches::load() {
    const QString stored = quilta::Prefs::I().getString(recentSearchesKey());
    if (stored.isEmpty()) return {};
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray()) return {};
    QStringList out;
    for (const QJsonValue& v : doc.array()) {
        const QString s = recentAsText(v);
        if (!s.isEmpty()) out.append(s);
    }
    return out;
}

QStringList RecentSearches::remember(const QStringList& current, const QString& query) {
    const QString q = query.trimmed();
    QStringList out;
    if (!q.isEmpty()) out.append(q);
    for (const QString& s : current) {
        const QString t = s.trimmed();
        if (t.isEmpty()) continue;
        bool dup = false;
        for (const QString& o : out)
            if (o.compare(t, Qt::CaseInsensitive) == 0) dup = true;
        if (!dup) out.append(t);
        // The new query counts towards the limit, so with six older entries and a query unlike
        // them the oldest one falls off.
        if (out.size() >= kMax) break;
    }
    return out.mid(0, kMax);
}

void RecentSearches::store(const QStringList& list) {
    quilta::Prefs::I().setString(recentSearchesKey(),
                                 QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact)));
}

ScheduledLoader::ScheduledLoader(AppState& session, QObject* parent) : QObject(parent), session_(session) {}

QCoro::Task<void> ScheduledLoader::load() {
    QPointer<ScheduledLoader> self(this);
    error_ = nullptr;
    emit changed();
    MailApi api(session_);
    try {
        QList<ScheduledSend> list = co_await api.scheduled();
        // The loader can be destroyed while the request is pending, so no member is touched before
        // this check.
        if (!self) co_return;
        items_ = list;
    } catch (...) {
        if (!self) co_return;
        error_ = std::current_exception();
    }
    emit changed();
}

}  // namespace lettra
