#pragma once
// ChatInfoScreen: the information page of one conversation (route "chat_info/" + id; the side
// panel on wide windows): a person, a group, a website-visitor chat, a business-context chat, a
// partner-portal chat or the self memo. A header (avatar, name, presence, second line), quick
// actions (mute, pin, manage or members, leave) and four tabs: About, Media, Files and Links.
// The conversation is never copied: every build reads the engine's current record.
//
// Keys: "info-avatar", "info-name", "presence-badge", "info-agent", "info-second", "info-mute",
// "info-pin", "info-manage", "info-leave", "info-busy", "underline-tabs", "info-members-label",
// "info-member-" + id, "info-group-spinner", "info-group-error", "info-retry", "info-leave-group",
// "info-delete-group", "info-empty", "info-line-" + key, "media-grid", "file-row-" + index,
// "link-row-" + index, "tab-spinner", "tab-error", "tab-retry", "tab-empty".
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;
class KAppBar;
class UnderlineTabs;

class QUILTA_APP_EXPORT ChatInfoScreen : public QWidget {
    Q_OBJECT
public:
    // What other features fill in; without them nothing shows in their place.
    struct Hooks {
        // The conversation's media auto-download row.
        std::function<QWidget*(qint64 conversationId)> autoDownload;
        // The contact safety bar: user id, name, personal contact, conversation id, a question
        // asker and what to do once the person was removed or blocked.
        std::function<QWidget*(qint64 userId, const QString& name, bool personal, qint64 conversationId,
                               std::function<QCoro::Task<bool>(QString)> confirm, std::function<void()> removed)>
            safetyBar;
    };
    static Hooks& hooks();
    static void resetForTest();

    ChatInfoScreen(ChatController& engine, qint64 conversationId, std::function<void(qint64)> onOpenConversation = {},
                   QWidget* parent = nullptr);
    ~ChatInfoScreen() override;

    qint64 conversationId() const { return conversationId_; }
    int selectedTab() const { return tab_; }
    const std::optional<QJsonObject>& profile() const { return profile_; }
    const std::optional<QJsonObject>& groupAnswer() const { return groupAnswer_; }
    const std::optional<QString>& groupError() const { return groupError_; }
    bool isGroupLoading() const { return groupLoading_; }
    const std::optional<QList<QJsonObject>>& media() const { return media_; }
    const std::optional<QString>& mediaError() const { return mediaError_; }
    const std::optional<QList<QJsonObject>>& links() const { return links_; }
    const std::optional<QString>& linksError() const { return linksError_; }
    bool isBusy() const { return busy_; }
    KAppBar* bar() const { return bar_; }
    // The person record of the header and the About tab.
    QJsonObject personRecord() const;
    QString headerName() const;
    QString secondLine() const;
    bool isAgentConversation() const;

    QCoro::Task<void> loadAbout();
    void selectTab(int index);
    QCoro::Task<void> manage();
    QCoro::Task<void> leave();
    QCoro::Task<void> deleteGroup();
    void toggleMute();

signals:
    void stateChanged();

private:
    QCoro::Task<void> loadMedia();
    QCoro::Task<void> loadLinks();
    QCoro::Task<void> groupAction(bool deleting);
    void redraw();
    QWidget* buildHeader();
    QWidget* buildQuickActions();
    QWidget* buildTabContent();
    QWidget* buildAbout();
    QWidget* buildGroupAbout();
    QWidget* buildMedia();
    QWidget* buildFiles();
    QWidget* buildLinks();
    QWidget* tabState(const std::optional<QString>& error, bool held, int tab);
    void placePinnedTabs();

    QPointer<ChatController> engine_;
    qint64 conversationId_;
    std::function<void(qint64)> onOpenConversation_;
    int tab_ = 0;
    std::optional<QJsonObject> profile_;
    std::optional<QJsonObject> groupAnswer_;
    std::optional<QString> groupError_;
    bool groupLoading_ = false;
    std::optional<QList<QJsonObject>> media_;
    std::optional<QString> mediaError_;
    std::optional<QList<QJsonObject>> links_;
    std::optional<QString> linksError_;
    bool busy_ = false;
    bool mediaLoading_ = false;
    bool linksLoading_ = false;

    KAppBar* bar_;
    QWidget* busySpinner_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    UnderlineTabs* tabs_ = nullptr;
    UnderlineTabs* pinnedTabs_;
};

}  // namespace quilta
