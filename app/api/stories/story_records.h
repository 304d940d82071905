#pragma once
// The records of the stories feature: one story (StoryItem), one author of the feed with their
// stories (StoryAuthor) and what a composer hands to the send queue (StoryDraft).
//
// Stories are shared objects: the feed, the send queue and the viewer hold the same instances,
// so a story marked seen or an upload's progress shows everywhere at once.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace quilta {

struct StoryDraft;
using StoryPrepare = std::function<QCoro::Task<StoryDraft>()>;

struct QUILTA_APP_EXPORT StoryDraft {
    QString kind = QStringLiteral("text");  // "text", "image" or "video"
    QString file;                           // local file; empty for text stories
    QString fileName;                       // name given to the uploaded part
    QString text;
    QString bg;
    QString font;
    QString thumb;                          // data URL or empty
    bool hd = false;
    std::optional<qint64> durationMs;
    StoryPrepare prepare;                   // optional step that yields the final draft
    bool localCopy = false;                 // the file may show the story until the server's copy
};

class QUILTA_APP_EXPORT StoryItem {
public:
    explicit StoryItem(QJsonObject record = {});

    const QJsonObject& record() const { return record_; }
    // Replaces the record and forgets the decoded thumbnail.
    void setRecord(QJsonObject record);

    qint64 id() const;
    qint64 userId() const;
    QString kind() const;
    QString status() const;
    QString text() const;
    QString bg() const;
    QString font() const;
    QString thumb() const;
    QString mediaUrl() const;
    QString posterUrl() const;
    qint64 durationMs() const;
    qint64 views() const;
    qint64 audienceCount() const;
    bool mine() const;
    QString audience() const;  // "all" when empty
    std::optional<QDateTime> createdAt() const;
    std::optional<QDateTime> expiresAt() const;

    bool processing() const;
    bool hasLocal() const { return !localPath.isEmpty(); }
    bool sending() const;
    bool ready() const;
    // The thumbnail's bytes, decoded once per record; none when there is none or it is broken.
    const std::optional<QByteArray>& thumbBytes() const;

    // Local state.
    bool seen = false;
    QString localPath;
    QString localKey;
    double progress = 0;
    bool failed = false;
    QString error;
    std::optional<StoryDraft> draft;
    qint64 progressMarkMs = 0;  // last progress notification (throttle)
    // The copy kept on disk until the server has the story (empty when none is kept).
    QString outboxKey;
    // The last failure may heal by itself (the server did not answer): sent again when it does.
    bool retryable = false;
    // An earlier run's upload of it was cut off: the feed tells whether the server has it.
    bool unsettled = false;

private:
    QJsonObject record_;
    mutable std::optional<QByteArray> thumbCache_;
    mutable std::optional<std::optional<QDateTime>> createdCache_;  // parsed once per record
    mutable bool thumbTried_ = false;
};
using StoryItemPtr = std::shared_ptr<StoryItem>;

class QUILTA_APP_EXPORT StoryAuthor {
public:
    StoryAuthor() = default;
    static std::shared_ptr<StoryAuthor> fromJson(const QJsonObject& json);

    qint64 userId = 0;
    QString name;
    QString avatarUrl;
    bool mine = false;
    QList<StoryItemPtr> stories;

    StoryItemPtr latest() const { return stories.isEmpty() ? nullptr : stories.last(); }
    std::optional<QDateTime> latestAt() const;
    int unseen() const;
    bool allSeen() const { return unseen() == 0; }
};
using StoryAuthorPtr = std::shared_ptr<StoryAuthor>;

// The id a server value stands for: null 0, an integer as it is, another number truncated,
// anything else read from its text (0 when it is not a number).
QUILTA_APP_EXPORT qint64 storyIdOf(const QJsonValue& value);
// "all", "except" or "only"; anything else is "all".
QUILTA_APP_EXPORT QString normalAudience(const QString& mode);

}  // namespace quilta
