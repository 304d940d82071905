#pragma once
// The chat server's per-message actions: "message_action_state" (what the user may do, with
// stateful pins and stars), "message_mark_set" (pin or star on and off), "message_reads" (read
// receipts, scripted per message) and "translate_message" (a translation per target language,
// or the same-language answer). Each can be scripted to fail with a status and code, and
// translations can be held open to see how many run at once.
//
//   FakeChatMessageActions acts(servers.chat());
//   acts.setState(12, {{"ok", true}, {"can_pin", true}});
//   acts.setHoldTranslations(true);   // answers wait for releaseTranslations()
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>

namespace quilta::test {

class FakeChatMessageActions : public QObject {
    Q_OBJECT
public:
    explicit FakeChatMessageActions(FakeHttpServer& server, QObject* parent = nullptr);

    static const QStringList& actions();

    // "message_action_state": the flags for a message (merged over the defaults ok, can_pin,
    // can_forward true and the pinned and starred sets below).
    void setState(qint64 messageId, const QJsonObject& flags) { states_.insert(messageId, flags); }
    void setHangState(bool hang) { hangState_ = hang; }
    void setPinned(qint64 messageId, bool pinned);
    void setStarred(qint64 messageId, bool starred);
    bool isPinned(qint64 messageId) const { return pinned_.contains(messageId); }
    bool isStarred(qint64 messageId) const { return starred_.contains(messageId); }
    // Called after "message_mark_set" changed a pin (for a workspace that shows pins).
    std::function<void(qint64 messageId, bool pinned)> onPinChanged;

    // "message_reads": the answer for a message (default: a direct conversation nobody read).
    void setReads(qint64 messageId, const QJsonObject& answer) { reads_.insert(messageId, answer); }

    // "translate_message": the text for a message and target (default: "[<target>] message <id>").
    void setTranslation(qint64 messageId, const QString& target, const QString& text, const QString& sourceLang = {});
    void setSameLanguage(qint64 messageId, bool same);
    void setTranslateDelay(int ms) { translateDelayMs_ = ms; }
    // While held, each translation request stays open until releaseTranslations().
    void setHoldTranslations(bool hold) { hold_ = hold; }
    int heldTranslations() const;
    // Answers the oldest `count` held requests (all when negative); the number answered.
    int releaseTranslations(int count = -1);

    // Every request of `action` fails with `status` and {"error": code, "message": message}.
    void fail(const QString& action, int status, const QString& code = {}, const QString& message = {});
    void clearFailures() { failures_.clear(); }
    // Drops the connection of every request of `action` (status 0 for the client).
    void drop(const QString& action, bool on = true);

private:
    Reply answer(const RecordedRequest& r);
    QJsonObject stateOf(qint64 messageId) const;
    QJsonObject translationOf(const RecordedRequest& r) const;

    struct Failure {
        int status = 500;
        QString code;
        QString message;
    };
    QHash<QString, Failure> failures_;
    QSet<QString> dropped_;
    QHash<qint64, QJsonObject> states_;
    bool hangState_ = false;
    QSet<qint64> pinned_;
    QSet<qint64> starred_;
    QHash<qint64, QJsonObject> reads_;
    QHash<QString, QJsonObject> translations_;  // "<id>:<target>"
    QSet<qint64> same_;
    int translateDelayMs_ = 0;
    bool hold_ = false;
    QList<QPointer<HttpStream>> held_;
};

}  // namespace quilta::test
