/*
 * Stands in for the real home item actions and turns each request into a short text in one shared
 * list, so a test can check what was asked and in which order. No window, dialog or network is
 * involved; the answers come from fields the test may set beforehand.
 */
#pragma once
// Home item actions that only record what was asked of them.
#include "screens/home/lists/home_item_menus.h"

#include <QCoro/QCoroTask>
#include <QtCore/QStringList>

namespace quilta::test {

// Records what the menus ask for.
class RecordingActions : public HomeItemActions {
public:
    QStringList calls;
    // Answer given by both the leave and the delete confirmation.
    bool confirm = true;
    // Set it to nullopt to play a direct chat that could not be had.
    std::optional<qint64> direct = 77;

    void openConversation(QWidget*, qint64 id) override { calls << QStringLiteral("open:%1").arg(id); }
    void openUrl(const QString& address) override { calls << QStringLiteral("url:") + address; }
    void togglePinned(qint64 id) override { calls << QStringLiteral("pin:%1").arg(id); }
    QCoro::Task<void> setMuted(qint64 id, bool muted) override {
        // The flag is written as a number: muting 5 gives "mute:5:1". QCoro tasks start at the
        // call, so the entry exists even before anyone awaits.
        calls << QStringLiteral("mute:%1:%2").arg(id).arg(muted);
        co_return;
    }
    QCoro::Task<void> siteAction(qint64 id, QString action) override {
        calls << QStringLiteral("site:%1:%2").arg(id).arg(action);
        co_return;
    }
    QCoro::Task<void> archiveForMe(qint64 id) override {
        calls << QStringLiteral("archive:%1").arg(id);
        co_return;
    }
    QCoro::Task<bool> confirmAndLeave(QWidget*, Conversation c) override {
        calls << QStringLiteral("leave:%1").arg(c.id());
        co_return confirm;
    }
    QCoro::Task<bool> confirmAndDelete(QWidget*, Conversation c) override {
        calls << QStringLiteral("delete:%1").arg(c.id());
        co_return confirm;
    }
    QCoro::Task<std::optional<qint64>> directConversation(qint64 userId) override {
        calls << QStringLiteral("direct:%1").arg(userId);
        co_return direct;
    }
    QCoro::Task<std::optional<qint64>> queueConversation(ExternalQueueItem item) override {
        calls << QStringLiteral("queue:%1").arg(item.conversationId());
        co_return std::nullopt;
    }
    void openUser(QWidget*, qint64 userId) override { calls << QStringLiteral("user:%1").arg(userId); }
};

}  // namespace quilta::test
