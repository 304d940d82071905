#pragma once
// UserDetailScreen: one person's page (route "user"; the side panel on wide windows): a colleague,
// a personal contact, an AI agent or the signed-in user. The engine's cached record shows at
// once; the fuller "user_profile" answer is laid over it (keys only the cached record has stay).
// The header holds the avatar (ringed while the person has stories), the name with presence and
// the guest pill, the AI-agent pill or the role line, the last-seen line and the personal-contact
// pill; then the "Message" tile that opens the direct conversation, the person's detail lines and
// the contact safety actions. A refresh (pull, F5 or the bar's button) loads the profile again.
//
// Keys: "user-detail-refresh", "profile-avatar", "user-detail-name", "presence-badge",
// "user-detail-guest", "user-detail-agent", "user-detail-role", "user-detail-personal",
// "user-detail-message", "user-detail-empty", "user-detail-retry", "user-detail-spinner",
// "info-line-" + key.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;
class KAppBar;
class QuickActionTile;
class RefreshArea;

class QUILTA_APP_EXPORT UserDetailScreen : public QWidget {
    Q_OBJECT
public:
    // What other features of the app fill in; without them the page shows nothing in their place.
    struct Hooks {
        // Opens the story viewer on a person's stories.
        std::function<void(QWidget* context, qint64 userId)> openStories;
        // The person's last known connection place (a line), or none.
        std::function<QWidget*(qint64 userId)> lastSeen;
        // The contact safety bar: user id, name, personal contact, a question asker (text →
        // answer) and what to do once the person was removed or blocked.
        std::function<QWidget*(qint64 userId, const QString& name, bool personal,
                               std::function<QCoro::Task<bool>(QString)> confirm, std::function<void()> removed)>
            safetyBar;
    };
    static Hooks& hooks();
    static void resetForTest();

    UserDetailScreen(ChatController& engine, qint64 userId, std::function<void(qint64)> onOpenConversation = {},
                     QWidget* parent = nullptr);
    ~UserDetailScreen() override;

    // The engine's record of the person: company contacts, then personal contacts, then agents.
    static std::optional<QJsonObject> cachedRecord(const ChatController& engine, qint64 userId);
    // `old` with every key of `profile` laid over it.
    static QJsonObject merged(const std::optional<QJsonObject>& old, const QJsonObject& profile);

    qint64 userId() const { return userId_; }
    const std::optional<QJsonObject>& record() const { return record_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool isBusy() const { return busy_; }
    bool isMe() const;
    bool isAgent() const;
    // "—" without a name.
    QString displayName() const;
    // Role and department, the non-empty ones joined by " · ".
    QString roleLine() const;
    KAppBar* bar() const { return bar_; }
    RefreshArea* area() const { return area_; }

    // Loads the profile ("user_profile" through requireOk).
    QCoro::Task<void> load();
    // Opens the direct conversation; one request at a time.
    QCoro::Task<void> message();

signals:
    void stateChanged();

private:
    void redraw();
    QWidget* buildContent();
    QWidget* buildHeader();
    void closeWith(qint64 conversationId);

    QPointer<ChatController> engine_;
    qint64 userId_;
    std::function<void(qint64)> onOpenConversation_;
    std::optional<QJsonObject> record_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool busy_ = false;
    int generation_ = 0;
    KAppBar* bar_;
    RefreshArea* area_;
};

}  // namespace quilta
