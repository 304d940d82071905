#pragma once
// The folder manager page: the bar (Back, "Folders", + for a new top-level folder), then a small
// progress mark, the failure with Retry, the list of folder tiles with the reorder hint, or the
// empty state. Tiles are painted (indent by depth, colour square, name bold when unread, unread
// badge, count, "more") and reorder by dragging with the mouse or Alt+Up/Down; a click opens the
// folder's action sheet. Its state is FoldersState.
#include "app_export.h"
#include "mail/screens/folders/folders_state.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

namespace lettra {

class FolderActionSheet;
class MailListPage;

class QUILTA_APP_EXPORT FolderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    void setFolders(const QList<MailFolder>& folders);
    const QList<MailFolder>& folders() const { return folders_; }

private:
    QList<MailFolder> folders_;
};

class QUILTA_APP_EXPORT FolderTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list: a drop reports the folder's final position instead of moving the item itself.
class QUILTA_APP_EXPORT FolderListView : public QListView {
    Q_OBJECT
public:
    explicit FolderListView(QWidget* parent = nullptr);
    // The final position of a folder dragged from `from` and dropped at `pos`.
    int dropTarget(int from, const QPoint& pos) const;

signals:
    void reorderWanted(int from, int to);

protected:
    void dropEvent(QDropEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class QUILTA_APP_EXPORT FoldersScreen : public QWidget {
    Q_OBJECT
public:
    explicit FoldersScreen(QWidget* parent = nullptr);
    ~FoldersScreen() override;

    FoldersState& state() { return *state_; }
    FolderListView* listView() const { return list_; }
    FolderListModel& model() { return *model_; }
    // "loading", "error", "list" or "empty".
    QString bodyCase() const;
    // Opens the action sheet of a folder.
    FolderActionSheet* openActions(const MailFolder& folder);
    QWidget* part(const QString& name) const { return findChild<QWidget*>(name); }

signals:
    void closed();

private:
    void follow();
    // Highlights the folder of `path` in the list (nothing when it is not there).
    void selectFolder(const QString& path);

    FoldersState* state_;
    MailListPage* body_ = nullptr;
    QWidget* listColumn_ = nullptr;
    FolderListView* list_ = nullptr;
    FolderListModel* model_ = nullptr;
    // The paths of the folders as the list shows them.
    QStringList shown_;
};

}  // namespace lettra
