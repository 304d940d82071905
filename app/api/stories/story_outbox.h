#pragma once
// The user's new stories the server has not taken yet, kept on disk so that they outlive the
// end of the run. Each is a folder under the application's data directory (the run's profile
// folder when it has one), "story-outbox/<user id>/<key>": "story.json" (the draft's fields, its
// creation stamp and its failure) and a copy of its photo or video. An entry is written before
// the upload's request and removed once the server answered with the story, or when the user
// discards it; every user's entries go at sign-out.
#include "api/stories/story_records.h"
#include "app_export.h"

#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT StoryOutboxEntry {
    QString key;
    StoryDraft draft;       // its file inside the entry's folder (none for a text story)
    QString createdAt;      // the queued record's "created_at"
    QString expiresAt;      // the queued record's "expires_at"
    bool failed = false;
    QString error;
    // The failure may heal by itself (no answer from the server): sent again when it answers.
    bool retryable = false;
    // Its upload was under way: the server may have the story without the run having heard.
    bool inFlight = false;

    QJsonObject toJson() const;
    static std::optional<StoryOutboxEntry> fromJson(const QJsonObject& j);
};

class QUILTA_APP_EXPORT StoryOutbox {
public:
    static constexpr const char* kFolder = "story-outbox";
    static constexpr const char* kEntryFile = "story.json";

    // Tests may set the directory that holds "story-outbox".
    static void setBaseForTest(const QString& base);
    // The signed-in user's folder ("" without a user or a data directory).
    static QString folder();
    // The signed-in user's entries in the order they were written; unreadable ones are skipped.
    static QList<StoryOutboxEntry> entries();
    // Writes `entry` (a new key when it has none) with a copy of the draft's file the first time;
    // returns it as stored, or none when it could not be written.
    static std::optional<StoryOutboxEntry> put(StoryOutboxEntry entry);
    // Records an attempt under way, and its outcome.
    static void markInFlight(const QString& key);
    static void mark(const QString& key, bool failed, const QString& error, bool retryable);
    static void remove(const QString& key);
    // Every entry of the signed-in user.
    static void removeUser();
};

}  // namespace quilta
