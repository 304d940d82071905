#pragma once
// A world for the composer helpers: the composer's world (engine, fake chat server, hand-driven
// clock, a window for toasts) plus the stateful fakes of the user's settings (reply modes,
// translation) and of OVIK's helpers (suggestions, translations).
#include "screens/chat/composer/composer_env.h"
#include "core/compose/reply_suggestions.h"
#include "support/fake_chat_assist.h"
#include "support/fake_chat_settings.h"

#include <QtCore/QJsonArray>

namespace quilta::test {

struct ComposeEnv : ComposerEnv {
    FakeChatSettings settings;
    FakeChatAssist assist;

    ComposeEnv() {
        settings.install(engine.api.servers.chat());
        assist.install(engine.api.servers.chat());
        ReplySuggestions::clearCacheForTest();
    }
    ~ComposeEnv() { ReplySuggestions::clearCacheForTest(); }

    // Every mode allowed in direct conversations; groups without "agent".
    void allowModes() {
        settings.replyModeOptions = [](qint64) {
            const QJsonObject yes{{"available", true}};
            return QJsonObject{{"manual", yes}, {"suggest", yes}, {"agent", yes}};
        };
    }
    // The conversation's translation setting on the server and in the engine's store.
    void setTranslation(qint64 conv, const QJsonObject& entry) {
        QJsonObject convs = settings.translation.value("conversations").toObject();
        convs.insert(QString::number(conv), entry);
        settings.translation.insert("conversations", convs);
        TranslationPrefs::I().apply(settings.translation);
    }
    void setReplyMode(const QString& global, const QJsonObject& convs = {}) {
        settings.replyMode = QJsonObject{{"global", QJsonObject{{"mode", global}}}, {"conversations", convs}};
        ReplyModePrefs::I().apply(settings.replyMode);
    }
    // Messages of a conversation as the engine holds them (oldest first): "o" own, "t" theirs.
    void setMessages(qint64 conv, const QList<QPair<qint64, QString>>& list) {
        QList<Message> out;
        for (const auto& [id, who] : list)
            out << Message::fromJson(QJsonObject{{"id", id}, {"conversation_id", conv}, {"body", QStringLiteral("m%1").arg(id)},
                                                 {"is_mine", who == "o"}, {"sender_id", who == "o" ? 7 : 9},
                                                 {"created_at", "2023-03-01 10:00:00"}});
        e().messagesFor(conv).set(out);
    }
    int count(const QString& action) { return engine.requests(action); }
};

}  // namespace quilta::test
