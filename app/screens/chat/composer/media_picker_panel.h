#pragma once
// The content of the composer's emoji popover: the emoji picker, and the GIF and sticker pages
// of the engine's media catalogue (search, category chips, favourites, paging), with a kind bar
// at the bottom. GIFs and stickers are sent at once; emoji go to the composer's field.
#include "app_export.h"
#include "core/models/media_records.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace quilta {

class ChatController;
class EmojiPickerView;
class IconBtn;
class NetImage;
class SearchField;
class Spinner;

// One GIF or sticker: its picture, a favourite star in the corner; click sends, a long press
// toggles the favourite.
class QUILTA_APP_EXPORT MediaCell : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    MediaCell(const MediaItem& item, QWidget* parent = nullptr);
    const MediaItem& item() const { return item_; }
    IconBtn* star() const { return star_; }

signals:
    void send(const MediaItem& item);
    void toggleFavorite(const MediaItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MediaItem item_;
    NetImage* picture_;
    IconBtn* star_;
    QTimer longPress_;
    bool longFired_ = false;
};

// A category chip: an icon (or an emoji) before the label; highlighted when current.
class QUILTA_APP_EXPORT MediaChip : public QAbstractButton {
    Q_OBJECT
public:
    MediaChip(const QString& id, const QString& label, const QString& icon, const QString& emoji, QWidget* parent = nullptr);
    QString id() const { return id_; }
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString id_;
    QString icon_;
    QString emoji_;
    bool highlighted_ = false;
};

class QUILTA_APP_EXPORT MediaPickerPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellMax = 92;
    static constexpr int kCellGap = 6;

    // `onSystemPalette` and `onClose` may be empty.
    MediaPickerPanel(ChatController& engine, qint64 conversationId, std::function<void(const QString&)> onEmoji,
                     std::function<void()> onSystemPalette, std::function<void()> onClose, QWidget* parent = nullptr);
    ~MediaPickerPanel() override;

    QString kind() const { return kind_; }
    QString category() const { return category_; }
    void pickKind(const QString& kind);
    void pickCategory(const QString& id);
    void openCredits();
    // The credits address now: the catalogue's, else the chat server's page.
    QUrl creditsUrl() const;

    EmojiPickerView* emojiPicker() const { return emoji_; }
    SearchField* searchField() const { return search_; }
    QList<MediaChip*> chips() const;
    MediaChip* chip(const QString& id) const;
    QList<MediaCell*> cells() const;
    QAbstractButton* moreCell() const { return more_; }
    QLabel* message() const { return message_; }
    // Columns and cell side of the grid for a width.
    static QPair<int, int> gridFor(int width);

    // Opens web addresses (replaceable for tests).
    static std::function<void(const QUrl&)>& openExternal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMediaPage();
    void rebuildChips();
    void syncChips();
    void showCatalog();
    void layoutGrid();
    void onSearch(const QString& text);
    void loadMore();

    QPointer<ChatController> engine_;
    qint64 conversationId_;
    std::function<void()> onClose_;
    QString kind_ = QStringLiteral("emoji");
    QString category_;

    QStackedWidget* body_ = nullptr;
    EmojiPickerView* emoji_ = nullptr;
    QWidget* mediaPage_ = nullptr;
    SearchField* search_ = nullptr;
    QScrollArea* chipScroll_ = nullptr;
    QWidget* chipRow_ = nullptr;
    QHBoxLayout* chipLayout_ = nullptr;
    QList<MediaChip*> chips_;
    QStackedWidget* results_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* gridScroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QList<MediaCell*> cells_;
    QAbstractButton* more_ = nullptr;
    Spinner* moreSpinner_ = nullptr;
    QList<QAbstractButton*> kindTabs_;
    IconBtn* creditsBtn_ = nullptr;
};

}  // namespace quilta
