#pragma once
// The information page's tab bar and what its Media, Files and Links tabs show: the underlined
// tab bar, the media grid (one painted view over a model), the rules of file and link rows, the
// link sheet and opening an item in the attachment viewer.
#include "app_export.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

// A white bar 40 px high with equal-width upper-case labels; the selected one is blue and
// underlined. Keys: "tab-" + index.
class QUILTA_APP_EXPORT UnderlineTabs : public QWidget {
    Q_OBJECT
public:
    UnderlineTabs(QStringList labels, int selected, std::function<void(int)> onSelect, QWidget* parent = nullptr);
    const QStringList& labels() const { return labels_; }
    int selected() const { return selected_; }
    void setSelected(int index);
    // The tab under a point, or -1.
    int tabAt(const QPoint& point) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList labels_;
    int selected_;
    std::function<void(int)> onSelect_;
};

// "attachment_kind" in lower case begins with "image" or "video".
QUILTA_APP_EXPORT bool isVisualItem(const QJsonObject& item);
QUILTA_APP_EXPORT bool isVideoItem(const QJsonObject& item);
// The map entries of a "conversation_media" answer's "items" without pack media (stickers, GIFs,
// emoji and catalogue assets).
QUILTA_APP_EXPORT QList<QJsonObject> sharedMediaItems(const QJsonObject& answer);
// The map entries of a "conversation_links" answer's "items".
QUILTA_APP_EXPORT QList<QJsonObject> sharedLinkItems(const QJsonObject& answer);
// A file row's name ("..." when absent) and detail line (size above 0 and short date, " · ").
QUILTA_APP_EXPORT QString sharedFileName(const QJsonObject& item);
QUILTA_APP_EXPORT QString sharedFileDetail(const QJsonObject& item);
// A link row's title: the host without a leading "www.", else the whole address.
QUILTA_APP_EXPORT QString sharedLinkTitle(const QString& url);
// The address an item opens: the download address when asked for and present, else
// "attachment_url".
QUILTA_APP_EXPORT QString sharedItemAddress(const QJsonObject& item, bool download);
// Opens the item in the attachment viewer; nothing for an empty address.
QUILTA_APP_EXPORT void openSharedItem(QWidget* context, const QJsonObject& item, bool download = false);
// The link sheet: the address, "Open link" and "Copy link".
QUILTA_APP_EXPORT QCoro::Task<void> showLinkSheet(QWidget* context, QString url);

// The visual items of a media list, each with its picture addresses worked out once.
class QUILTA_APP_EXPORT SharedMediaModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PreviewRole = Qt::UserRole + 1, FullRole, VideoRole, ItemRole };
    explicit SharedMediaModel(QObject* parent = nullptr);
    // Keeps the visual items of `items`, in order.
    void setItems(const QList<QJsonObject>& items);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QJsonObject itemAt(int row) const;

private:
    struct Cell {
        QJsonObject item;
        QString preview;  // absolute; may be empty
        QString full;     // absolute; empty when equal to the preview
        bool video = false;
    };
    QList<Cell> cells_;
};

// Three square cells per row with 4 px gaps and margins, painted by one delegate. Pictures come
// from the image cache and carry credentials only where the attachment rules allow them.
class QUILTA_APP_EXPORT SharedMediaGrid : public QListView {
    Q_OBJECT
public:
    explicit SharedMediaGrid(QWidget* parent = nullptr);
    SharedMediaModel* mediaModel() const { return model_; }
    // The cell side for the view's width.
    int cellSide() const;
    // The height all rows need at a width (the grid does not scroll by itself).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

signals:
    void itemActivated(const QJsonObject& item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayoutCells();
    SharedMediaModel* model_;
};

}  // namespace quilta
