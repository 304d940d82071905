/*
 * Answers chat actions from a workspace held in memory: blocks by key, the current user and the
 * queue. A bootstrap compares the revisions the client knows with hashes of the present content
 * and leaves out the cached blocks that match. A presence request changes the same user object
 * that later bootstraps return. The handlers read this state when a request arrives, so this
 * object must outlive their use by the server.
 */
#include "support/fake_chat_backend.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quilta::test {

namespace {

QByteArray compact(const QJsonValue& v) {
    // Wrapped in an array so that every kind of value has a JSON text.
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
}

}  // namespace

FakeChatBackend::FakeChatBackend(FakeHttpServer& chat, QObject* parent)
    : QObject(parent),
      cachedKeys_{QStringLiteral("conversations"), QStringLiteral("contacts"), QStringLiteral("personal_contacts"),
                  QStringLiteral("agents"), QStringLiteral("groups")} {
    chat.on(Route::chatAction(QStringLiteral("bootstrap")), [this](const RecordedRequest& r) { return bootstrap(r); });
    chat.on(Route::chatAction(QStringLiteral("presence")), [this](const RecordedRequest& r) { return presence(r); });
    chat.on(Route::chatAction(QStringLiteral("external_queue")),
            [this](const RecordedRequest&) { return Reply::json(queue_); });
    chat.on(Route::chatAction(QStringLiteral("contacts_list")), [this](const RecordedRequest&) {
        // A block that is not set has an undefined value, which QJsonObject does not store, so the
        // reply is then an empty object.
        return Reply::json(QJsonObject{{QStringLiteral("personal_contacts"), blocks_.value(QStringLiteral("personal_contacts"))}});
    });
    chat.on(Route::chatAction(QStringLiteral("realtime_token")), [this](const RecordedRequest&) {
        return Reply::json(QJsonObject{{QStringLiteral("realtime"), blocks_.value(QStringLiteral("realtime"))}});
    });
    chat.on(Route::chatAction(QStringLiteral("media_autodl_prefs")), [this](const RecordedRequest&) {
        return Reply::json(QJsonObject{{QStringLiteral("summary"), blocks_.value(QStringLiteral("media_autodl_prefs"))}});
    });
}

void FakeChatBackend::setBlock(const QString& key, const QJsonValue& value) {
    // No revision is stored here; it is worked out at each bootstrap, so a changed block cannot
    // keep a stale one. An undefined value removes the key.
    blocks_.insert(key, value);
}

void FakeChatBackend::removeBlock(const QString& key) {
    blocks_.remove(key);
}

QString FakeChatBackend::revisionOf(const QJsonValue& value) {
    // Equal content gives an equal revision, so putting back an earlier value also brings back its
    // revision. Object keys are kept sorted and do not affect it by insertion order, but the order
    // of array items does.
    return QString::fromLatin1(QCryptographicHash::hash(compact(value), QCryptographicHash::Sha1).toHex().left(12));
}

Reply FakeChatBackend::bootstrap(const RecordedRequest& r) {
    // Missing or malformed JSON decodes to an empty object, so no block then counts as unchanged.
    lastKnown_ = QJsonDocument::fromJson(r.value(QStringLiteral("known_revisions")).toUtf8()).object();
    const bool cacheProtocol = r.value(QStringLiteral("cache_protocol")) == QLatin1String("1");
    QJsonObject reply;
    // Inserted before the blocks, so a block named "current_user" replaces it.
    if (!currentUser_.isEmpty()) reply.insert(QStringLiteral("current_user"), currentUser_);
    QJsonObject revisions;
    QJsonArray unchanged;
    for (auto it = blocks_.constBegin(); it != blocks_.constEnd(); ++it) {
        if (!cachedKeys_.contains(it.key())) {
            reply.insert(it.key(), it.value());
            continue;
        }
        const QString rev = revisionOf(it.value());
        revisions.insert(it.key(), rev);
        // A key the client did not send reads as an empty string, which cannot equal a 12-digit
        // revision, so the block goes out in full. A matching block is named in "cache_unchanged"
        // and its value left out, but its revision is still listed.
        if (cacheProtocol && lastKnown_.value(it.key()).toString() == rev) unchanged.append(it.key());
        else reply.insert(it.key(), it.value());
    }
    if (cacheProtocol) {
        reply.insert(QStringLiteral("cache_revisions"), revisions);
        if (!unchanged.isEmpty()) reply.insert(QStringLiteral("cache_unchanged"), unchanged);
    }
    return Reply::json(reply).after(bootstrapDelayMs_);
}

Reply FakeChatBackend::presence(const RecordedRequest& r) {
    const QString manual = r.value(QStringLiteral("manual_presence"));
    // The test is for null, not for empty, so a request without a change only reads the user.
    if (!manual.isNull()) {
        currentUser_.insert(QStringLiteral("manual_status"), manual);
        // "available" is shown as "online", "auto" leaves the shown presence as it was, and
        // another value such as "busy" is stored in both fields.
        if (manual == QLatin1String("available")) currentUser_.insert(QStringLiteral("presence"), QStringLiteral("online"));
        else if (manual != QLatin1String("auto")) currentUser_.insert(QStringLiteral("presence"), manual);
    }
    return Reply::json(QJsonObject{{QStringLiteral("current_user"), currentUser_}}).after(presenceDelayMs_);
}

}  // namespace quilta::test
