#pragma once
// The group editor: creating a group (CreateGroupScreen, route "create_group") or managing one
// (GroupSettingsScreen, route "group/" + id). One page for both: the group's name and photo, its
// members chosen from the directory, the guest invite link, and leaving or deleting the group.
// Edit mode shows the engine's cached name and photo at once, then the server's member answer.
//
// Keys: "group-name", "group-photo", "group-search", "group-count", "group-row-" + id,
// "group-empty", "group-loading", "group-load-error", "group-retry", "group-invite",
// "group-invite-url", "group-invite-copy", "group-invite-share", "group-error", "group-leave",
// "group-delete", "group-save".
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class Avatar;
class ChatController;
class KAppBar;
class KButton;
class Spinner;

class QUILTA_APP_EXPORT GroupEditor : public QWidget {
    Q_OBJECT
public:
    // conversationId 0 or less: a new group. onCreated: called with the new id after a creation.
    GroupEditor(ChatController& engine, qint64 conversationId, std::function<void(qint64)> onCreated = {},
                QWidget* parent = nullptr);
    ~GroupEditor() override;

    qint64 conversationId() const { return conversationId_; }
    bool editMode() const { return conversationId_ > 0; }
    bool mayManage() const { return mayManage_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    bool isUploading() const { return uploading_; }
    bool isGenerating() const { return generating_; }
    const std::optional<QString>& loadError() const { return loadError_; }
    const std::optional<QString>& actionError() const { return actionError_; }
    const QList<qint64>& selection() const { return selection_; }
    const QList<QJsonObject>& candidates() const { return candidates_; }
    const QSet<qint64>& adminIds() const { return adminIds_; }
    qint64 creatorId() const { return creatorId_; }
    const std::optional<QString>& photoRef() const { return photoRef_; }
    const QString& photoUrl() const { return photoUrl_; }
    bool photoChanged() const { return photoChanged_; }
    const QString& inviteUrl() const { return inviteUrl_; }
    QString nameText() const;
    void setSearchText(const QString& text);
    // The listed rows: candidates other than me matching the search, by name.
    QList<QJsonObject> filtered() const;
    int memberCount() const;
    KAppBar* bar() const { return bar_; }

    void toggle(qint64 id);
    QCoro::Task<void> load();
    QCoro::Task<void> pickPhoto();
    QCoro::Task<void> invite();
    QCoro::Task<void> save();
    QCoro::Task<void> leave();
    QCoro::Task<void> deleteGroup();

signals:
    void stateChanged();

private:
    QCoro::Task<void> removal(bool deleting);
    void redraw();
    void redrawList();
    void redrawCountAndFooter();
    QWidget* buildFooter();
    QWidget* buildRow(const QJsonObject& person);
    qint64 myId() const;

    QPointer<ChatController> engine_;
    qint64 conversationId_;
    std::function<void(qint64)> onCreated_;
    bool loading_ = false;
    std::optional<QString> loadError_;
    bool saving_ = false;
    std::optional<QString> actionError_;
    bool mayManage_ = true;
    QList<qint64> selection_;
    QList<QJsonObject> candidates_;
    QSet<qint64> adminIds_;
    qint64 creatorId_ = 0;
    QString searchText_;
    std::optional<QString> photoRef_;
    QString photoUrl_;
    bool photoChanged_ = false;
    bool uploading_ = false;
    QString inviteUrl_;
    bool generating_ = false;

    KAppBar* bar_;
    QWidget* loadingPanel_;
    QWidget* errorPanel_ = nullptr;
    QVBoxLayout* errorHost_;
    QWidget* page_;
    Avatar* avatar_;
    QWidget* photoBadge_;
    Spinner* photoSpinner_;
    QLineEdit* name_;
    QWidget* countLabel_;
    QLineEdit* search_;
    QVBoxLayout* listHost_;
    QVBoxLayout* footerHost_;
    QWidget* saveBar_;
    KButton* saveButton_;
};

class QUILTA_APP_EXPORT CreateGroupScreen : public GroupEditor {
    Q_OBJECT
public:
    explicit CreateGroupScreen(ChatController& engine, std::function<void(qint64)> onCreated = {},
                               QWidget* parent = nullptr);
};

class QUILTA_APP_EXPORT GroupSettingsScreen : public GroupEditor {
    Q_OBJECT
public:
    GroupSettingsScreen(ChatController& engine, qint64 conversationId, std::function<void(qint64)> onCreated = {},
                        QWidget* parent = nullptr);
};

}  // namespace quilta
