#pragma once
// The full-window viewer of an album: pages through every photo and video of the album with the
// message actions at hand. Photos zoom up to 5×; videos open in an outside application. Wide
// windows (700 px and more) get previous and next buttons; every window pages by dragging.
#include "app_export.h"
#include "core/models/message.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPropertyAnimation;

namespace quilta {

class IconBtn;

// The horizontal pager with a zoomable picture per page.
class QUILTA_APP_EXPORT AlbumPager : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset WRITE setOffset)
public:
    static constexpr double kMaxZoom = 5;
    static constexpr int kAnimationMs = 220;

    explicit AlbumPager(QList<Message> messages, int index, QWidget* parent = nullptr);
    int page() const { return page_; }
    int count() const { return int(messages_.size()); }
    double offset() const { return offset_; }
    void setOffset(double offset);
    // Moves to `page` (clamped), animated unless `animate` is false.
    void goTo(int page, bool animate = true);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    bool animating() const;
    // The picture of a photo page cannot be shown (it failed to load or to decode).
    bool failed(int page) const;

signals:
    void pageChanged(int page);
    void videoTapped(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void settle(int page);
    void paintPage(QPainter& p, int index, const QRectF& box) const;

    QList<Message> messages_;
    int page_ = 0;
    double offset_ = 0;
    double zoom_ = 1;
    QPointF pan_;
    QPropertyAnimation* anim_ = nullptr;
    bool pressed_ = false;
    bool dragged_ = false;
    QPointF pressAt_, last_;
    double pressOffset_ = 0;
};

class QUILTA_APP_EXPORT AlbumViewerScreen : public QWidget {
    Q_OBJECT
public:
    using MessageAction = std::function<void(const Message&)>;
    static constexpr int kArrowMinWidth = 700;

    AlbumViewerScreen(QList<Message> messages, int index, MessageAction onReply, MessageAction onForward,
                      MessageAction onActions, QWidget* parent = nullptr);

    int page() const { return pager_->page(); }
    QString title() const;
    AlbumPager* pager() const { return pager_; }
    bool previousShown() const;
    bool nextShown() const;
    // The header's actions on the message shown.
    void download();
    void reply();
    void forward();
    void more();

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void close();
    void openExternal();
    const Message& current() const { return messages_[pager_->page()]; }

    QList<Message> messages_;
    MessageAction onReply_, onForward_, onActions_;
    QLabel* title_ = nullptr;
    AlbumPager* pager_ = nullptr;
    IconBtn* prev_ = nullptr;
    IconBtn* next_ = nullptr;
    // Over the page whose picture cannot be shown: why, and the ways to the file.
    QWidget* failed_ = nullptr;
};

// Opens the viewer as a full page ("album") over the context's navigator.
QUILTA_APP_EXPORT AlbumViewerScreen* openAlbumViewer(QWidget* context, const QList<Message>& messages, int index,
                                                     AlbumViewerScreen::MessageAction onReply,
                                                     AlbumViewerScreen::MessageAction onForward,
                                                     AlbumViewerScreen::MessageAction onActions);

}  // namespace quilta
