#pragma once
// The chat server's story actions, in memory: "stories_feed", "story_status", "story_view",
// "story_create", "story_viewers", "story_reply", "story_report", "story_delete",
// "story_prefs_save" and "story_prefs", plus a story media host ("/story-media/<name>") that can
// answer 404, an empty body or never answer.
//
// - The feed is `feed` with "authors" built from `authors` (the author records, stories inside);
//   a viewed story gets "seen" true there; a deleted one leaves its author.
// - "story_create" records its form fields in order and the file; it answers {"story": record}
//   with a new id (from 500), status `createStatus` ("processing" by default), or `createAnswer`
//   when set. Created stories join the demo user's author ("mine" true).
//   The file must be a decodable JPEG for a photo or a known video container (ISO media, Matroska
//   or WebM, AVI); anything else is recorded but answered 400.
// - "story_status" answers the current records of the asked ids.
// - `failWith(action, status)` fails every request of an action (status 0 clears it).
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>

#include <functional>
#include <optional>

namespace quilta::test {

// Whether the server takes `data` as a story file of `kind` ("image" or "video").
bool fakeStoryFileAccepted(const QString& kind, const QByteArray& data);

class FakeChatStories {
public:
    struct Created {
        QList<QPair<QString, QString>> fields;  // the non-file parts, in order
        QString fileField;
        QString fileName;
        QByteArray fileData;
        QList<QString> order;                   // every part's name, files included, in order
        bool valid = true;                      // the file was one the server accepts
    };
    enum class MediaMode { Serve, NotFound, Empty, Stall };

    QJsonObject feed{{QStringLiteral("enabled"), true},
                     {QStringLiteral("push_enabled"), true},
                     {QStringLiteral("limits"), QJsonObject{{QStringLiteral("max_video_s"), 15},
                                                            {QStringLiteral("text_max"), 700},
                                                            {QStringLiteral("max_upload_image_mb"), 8},
                                                            {QStringLiteral("max_upload_video_mb"), 40},
                                                            {QStringLiteral("max_per_day"), 10}}},
                     {QStringLiteral("audience"), QStringLiteral("all")},
                     {QStringLiteral("audience_ids"), QJsonArray()}};
    QList<QJsonObject> authors;
    QString createStatus = QStringLiteral("processing");
    std::optional<QJsonObject> createAnswer;
    int createDelayMs = 0;  // each "story_create" answer waits this long
    // Created stories keep "audience_count", the number of "audience_ids" sent (false: the
    // record leaves it out, as older servers do).
    bool keepAudienceCount = true;
    qint64 myUserId = 7;
    QString myName = QStringLiteral("Test User");
    QHash<qint64, QList<QJsonObject>> viewers;
    QString reportMessage = QStringLiteral("Thanks, we will look at it.");

    QList<Created> created;
    QList<qint64> viewed;
    QList<QPair<qint64, QString>> replies;
    QList<QPair<qint64, QString>> reports;
    QList<qint64> deleted;
    QList<QJsonObject> prefsSaved;
    // Told of every reply (the demo server delivers it as a chat message).
    std::function<void(qint64 storyId, const QString& text)> onReply;
    // Told of every created story (the demo server makes it ready later).
    std::function<void(qint64 storyId)> onCreated;
    // Another instance that answers a request's story actions (one per signed-in account), or
    // none: this one answers.
    std::function<FakeChatStories*(const RecordedRequest&)> forRequest;
    // Where the files of this instance are kept and served when it is not installed itself.
    FakeChatStories* mediaHost = nullptr;

    void install(FakeHttpServer& chat);
    void failWith(const QString& action, int status, const QString& error = QStringLiteral("server_error"));

    // Media files served at "/story-media/<name>".
    void addMedia(const QString& name, const QByteArray& data, MediaMode mode = MediaMode::Serve);
    void setMediaMode(const QString& name, MediaMode mode);
    QString mediaUrl(const QString& name) const;
    int mediaRequests(const QString& name) const { return mediaHits_.value(name); }

    // The story with that id in any author, or none.
    std::optional<QJsonObject> story(qint64 id) const;
    void setStatus(qint64 id, const QString& status);
    // An author record ({user_id, name, avatar_url, mine, stories}).
    static QJsonObject author(qint64 userId, const QString& name, const QList<QJsonObject>& stories, bool mine = false);
    static QJsonObject textStory(qint64 id, qint64 userId, const QString& text, const QString& bg, const QString& font,
                                 const QString& createdAt, bool seen = false);

    // What the people do with stories, for keeping it between runs of the demo: the feed with
    // its preferences, the authors with their stories (seen, status, views), the viewers and the
    // next id. restoreState takes such a document back; false (nothing changed) when it is not
    // one. The files of created stories are named by createdMediaNames() and come back with
    // addMedia.
    QJsonObject stateJson() const;
    bool restoreState(const QJsonObject& state);
    QStringList createdMediaNames() const;
    QByteArray mediaData(const QString& name) const { return media_.value(name).first; }

private:
    Reply answer(const QString& action, const RecordedRequest& r);
    Reply createStory(const RecordedRequest& r);
    Reply media(const RecordedRequest& r);

    FakeHttpServer* server_ = nullptr;
    QHash<QString, QPair<int, QString>> failures_;
    QHash<QString, QPair<QByteArray, MediaMode>> media_;
    QHash<QString, int> mediaHits_;
    qint64 nextId_ = 500;
};

}  // namespace quilta::test
