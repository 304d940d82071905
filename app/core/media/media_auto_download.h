#pragma once
// Whether the media of a received message may be fetched and shown without the user asking. The
// rules are the user's own and live on the chat server: per network (mobile data, Wi-Fi, roaming)
// a set of media kinds, per conversation "on" or "off"; on this machine a remembered list of
// messages the user downloaded by hand. Roaming is never detected: its rules are kept and edited
// but never applied.
#include "app_export.h"
#include "core/models/message.h"
#include "core/net/api_params.h"

#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT MediaAutoDownload : public QObject {
    Q_OBJECT
public:
    // The manual list in the preferences (not per user), oldest first.
    static constexpr const char* kManualPrefKey = "quilta_media_manual_v1";
    static constexpr int kManualStoredLimit = 3000;

    static MediaAutoDownload& I();
    // Drops the process-wide instance; the next I() starts from the defaults.
    static void resetForTest();

    // "mobile", "wifi", "roaming".
    static const QStringList& networks();
    // "photo", "audio", "video", "document" (the canonical order).
    static const QStringList& kinds();
    // mobile: photo; wifi: all four; roaming (and anything else): none.
    static QSet<QString> defaultKinds(const QString& network);

    // Once: loads the manual list, detects the network and follows connectivity changes and the
    // application's return to the foreground.
    QCoro::Task<void> start();
    // Cancels the connectivity subscription and the lifecycle listener.
    void dispose();

    // A summary {"global": {network: [kinds]}, "conversations": {id: "on" | "off"}}; an empty or
    // non-object summary changes nothing.
    void apply(const QJsonValue& summary);
    // Reads the summary from the server again; failures are ignored.
    QCoro::Task<void> reload();
    // Default network sets and no per-conversation modes; the manual list and network stay.
    void reset();

    bool allows(const Message& message) const;
    // "photo", "video", "audio", "document", or "" when there is nothing to decide.
    static QString kindOf(const Message& message);
    static bool isVoiceNote(const Message& message);
    // "m" + id for a server message, else "u" + textHash of the attachment address.
    static QString manualKey(const Message& message);
    // Jenkins' one-at-a-time hash over UTF-16 units, cut to 30 bits; never 0.
    static quint32 textHash(const QString& text);

    QCoro::Task<void> markDownloaded(Message message);

    // "on", "off" or "default".
    QString conversationMode(qint64 conversationId) const;
    QString summaryOf(const QString& network) const;
    static QString networkLabel(const QString& network);
    static QString kindLabel(const QString& kind);

    // Each changes the rules at once and saves them; on failure puts the previous rules back.
    // None on success, else the text to show.
    QCoro::Task<std::optional<QString>> saveNetwork(QString network, QSet<QString> kinds);
    QCoro::Task<std::optional<QString>> saveConversation(qint64 conversationId, QString mode);
    QCoro::Task<std::optional<QString>> resetDefaults();

    // "wifi" or "mobile".
    const QString& network() const { return network_; }
    QSet<QString> globalKinds(const QString& network) const { return global_.value(network); }
    const QHash<qint64, QString>& conversationModes() const { return conversations_; }
    const QStringList& manualKeys() const { return manualOrder_; }
    // Asks connectivity for the current network; notifies only when it changed.
    void refreshNetwork();

signals:
    void changed();

private:
    MediaAutoDownload();
    // Sends one "media_autodl_prefs_set" and applies the reply's summary. Throws on failure.
    QCoro::Task<void> send(ApiParams params);
    // Sends a change already shown; on failure `rollBack` restores what was there and the error
    // text is the answer.
    QCoro::Task<std::optional<QString>> sendOrRollBack(ApiParams params, std::function<void()> rollBack);
    static QHash<QString, QSet<QString>> defaults();
    static QString joined(const QSet<QString>& kinds);

    QHash<QString, QSet<QString>> global_;
    QHash<qint64, QString> conversations_;
    QString network_ = QStringLiteral("wifi");
    QStringList manualOrder_;
    QSet<QString> manual_;
    bool started_ = false;
    QMetaObject::Connection netChange_;
    QMetaObject::Connection netOnline_;
    QMetaObject::Connection appState_;
};

}  // namespace quilta
