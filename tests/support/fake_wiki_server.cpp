/*
 * Serves a small help wiki from public fields that a test fills and may change between requests.
 * One route dispatches on the "action" query value, and another serves pictures by name. Index and
 * topic answers go through withEtag, while search filters the index's own cards and sends no tag.
 * The counting helpers keep no tally here but read the requests the server recorded.
 */
#include "support/fake_wiki_server.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quilta::test {

void FakeWiki::install(FakeHttpServer& server) {
    server.on(Route::get(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) { return answer(r); });
    server.on(Route::get(QStringLiteral("wiki-img/*")), [this](const RecordedRequest& r) {
        const QString name = r.path.section(QLatin1Char('/'), -1);
        // failImages wins over stallImages, and an unknown name gets 404 in either case.
        if (failImages || !images.contains(name)) return Reply::error(404, QStringLiteral("not_found"));
        const QByteArray bytes = images.value(name);
        // The half is rounded down: of a 5-byte picture, 2 bytes are sent.
        if (stallImages) return Reply::stream("image/png").chunk(bytes.left(bytes.size() / 2));
        return Reply::text(bytes, "image/png");
    });
}

QString FakeWiki::imageUrl(const FakeHttpServer& server, const QString& name) {
    return server.url(QStringLiteral("wiki-img/") + name).toString();
}

int FakeWiki::countAction(const FakeHttpServer& server, const QString& action) {
    int n = 0;
    for (const RecordedRequest& r : server.requests(Route::get(QString::fromLatin1(kPath))))
        if (r.queryValue(QStringLiteral("action")) == action) ++n;
    return n;
}

int FakeWiki::countImages(const FakeHttpServer& server) { return server.requestCount(Route::get(QStringLiteral("wiki-img/*"))); }

QJsonObject FakeWiki::card(const QString& slug, const QString& title, const QString& tab, const QString& topic, const QString& summary) {
    QJsonObject c{{QStringLiteral("slug"), slug}, {QStringLiteral("title"), title}, {QStringLiteral("tab"), tab},
                  {QStringLiteral("summary"), summary}};
    // A card without a topic lacks the member altogether, so a search with a topic filter skips
    // it.
    if (!topic.isEmpty()) c.insert(QStringLiteral("topic"), topic);
    return c;
}

Reply FakeWiki::withEtag(const RecordedRequest& r, const QJsonObject& body) {
    const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
    if (!etags) return Reply::json(body);
    // The tag is 16 hex digits in quotes, taken from the compact JSON, so any change to the body
    // changes what is hashed. As "lang" is part of the index body, each language gets its own tag.
    const QByteArray tag = '"' + QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(16) + '"';
    // The header must equal the tag exactly, quotes included; a list of tags or a weak "W/" form
    // gets the full body.
    if (r.header("if-none-match") == tag) return Reply::empty(304).withHeader("ETag", tag);
    return Reply::json(body).withHeader("ETag", tag);
}

Reply FakeWiki::answer(const RecordedRequest& r) {
    // The stall is tested before failWith, and both before the action, so they apply even to an
    // unknown action. Pictures have their own switches.
    if (stall) return Reply::hang();
    if (failWith != 0) return Reply::error(failWith, QStringLiteral("server_error"));
    const QString action = r.queryValue(QStringLiteral("action"));
    if (action == QLatin1String("index")) {
        // Works on a copy, so the language members never end up in the stored index.
        QJsonObject body = index;
        body.insert(QStringLiteral("lang"), r.queryValue(QStringLiteral("ui_lang")));
        // With the default languages, "de" comes back as "lang": "de" with "lang_fallback": true.
        body.insert(QStringLiteral("lang_fallback"), !languages.contains(r.queryValue(QStringLiteral("ui_lang"))));
        return withEtag(r, body);
    }
    if (action == QLatin1String("topic")) {
        const QString slug = r.queryValue(QStringLiteral("slug"));
        if (!topics.contains(slug)) return Reply::error(404, QStringLiteral("not_found"));
        return withEtag(r, QJsonObject{{QStringLiteral("topic"), topics.value(slug)}});
    }
    if (action == QLatin1String("search")) return search(r).after(searchDelayMs);
    return Reply::error(400, QStringLiteral("bad_action"));
}

Reply FakeWiki::search(const RecordedRequest& r) const {
    const QString q = r.queryValue(QStringLiteral("q")).trimmed().toLower();
    const QString topic = r.queryValue(QStringLiteral("topic"));
    const QString role = r.queryValue(QStringLiteral("role"));
    const QString platform = r.queryValue(QStringLiteral("platform"));
    QJsonArray results;
    for (const QJsonValue& v : index.value(QStringLiteral("topics")).toArray()) {
        const QJsonObject c = v.toObject();
        // Title and summary are joined by a space, so a query may match across the two: "Route"
        // and "Plan" are found by "route plan".
        const QString text = (c.value(QStringLiteral("title")).toString() + QLatin1Char(' ') +
                              c.value(QStringLiteral("summary")).toString()).toLower();
        if (!q.isEmpty() && !text.contains(q)) continue;
        if (!topic.isEmpty() && c.value(QStringLiteral("topic")).toString() != topic) continue;
        const QJsonArray roles = c.value(QStringLiteral("roles")).toArray();
        // A card without roles suits every role. For the role "admin", a card listing just
        // "driver" is skipped and one with no list stays. Platforms work the same way.
        if (!role.isEmpty() && !roles.isEmpty() && !roles.contains(role)) continue;
        const QJsonArray platforms = c.value(QStringLiteral("platforms")).toArray();
        if (!platform.isEmpty() && !platforms.isEmpty() && !platforms.contains(platform)) continue;
        QJsonObject hit = c;
        // The snippet is the whole summary, not an extract around the match.
        hit.insert(QStringLiteral("snippet"), c.value(QStringLiteral("summary")));
        results.append(hit);
    }
    return Reply::json(QJsonObject{{QStringLiteral("results"), results}});
}

}  // namespace quilta::test
