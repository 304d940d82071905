/*
 * Answers the release-notes feed and its pictures from plain fields that a test sets. The routes
 * read those fields at each request, so a changed mode or picture shows in the next answer without
 * a new install().
 */
#include "support/fake_whats_new.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quilta::test {

// QJsonObject sorts its members by key; for another order, assign `document` directly. The mode is
// left as it is.
void FakeWhatsNewFeed::setDocument(const QJsonObject& json) { document = QJsonDocument(json).toJson(QJsonDocument::Compact); }

QString FakeWhatsNewFeed::pictureUrl(const FakeHttpServer& server, const QString& name) {
    return server.url(QStringLiteral("whats_new/img/") + name).toString();
}

void FakeWhatsNewFeed::install(FakeHttpServer& dorvex) {
    // Both handlers keep a pointer to this feed, so it must stay alive and in place as long as the
    // server may call them.
    dorvex.on(feedRoute(), [this](const RecordedRequest&) { return feed(); });
    dorvex.on(pictureRoute(), [this](const RecordedRequest& r) { return picture(r); });
}

Reply FakeWhatsNewFeed::feed() const {
    switch (mode) {
    case Mode::Document: return Reply::text(document, "application/json; charset=utf-8");
    case Mode::NotModified: return Reply::empty(304);
    case Mode::EmptyReleases:
        return Reply::json(QJsonObject{{QStringLiteral("format"), QStringLiteral("vareno-whats-new/1")},
                                       {QStringLiteral("app"), QStringLiteral("quilta")},
                                       {QStringLiteral("releases"), QJsonArray{}}});
    case Mode::BadUtf8: {
        // A valid document except for one byte that no UTF-8 sequence may hold.
        const QByteArray body = R"({"format":"vareno-whats-new/1","app":"quilta","releases":[{"version":"9.9.9","items":[{"type":"new","text":")" +
                                QByteArray("caf\xC3\xA9 \xFF") + R"("}]}]})";
        return Reply::text(body, "application/json; charset=utf-8");
    }
    case Mode::Hang: return Reply::hang();
    case Mode::ServerError: return Reply::error(500, QStringLiteral("server_error"));
    }
    return Reply::error(500);
}

Reply FakeWhatsNewFeed::picture(const RecordedRequest& r) const {
    // The last path segment is the key: "whats_new/img/a.png" looks up "a.png".
    const QString name = r.path.section(QLatin1Char('/'), -1);
    // Checked first, so a name in both collections gets the empty body.
    if (emptyPictures.contains(name)) return Reply::text(QByteArray(), "image/png");
    const auto it = pictures.constFind(name);
    if (it == pictures.constEnd()) return Reply::error(404, QStringLiteral("not_found"));
    return Reply::text(*it, "image/png");
}

}  // namespace quilta::test
