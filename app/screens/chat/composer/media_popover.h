#pragma once
// The raised card above the composer that holds the media panel. It sits in the composer's
// window (not modal: the field keeps working), follows the composer, and asks to close on Escape
// inside it and on a press anywhere outside both itself and its button.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace quilta {

class QUILTA_APP_EXPORT MediaPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;
    static constexpr int kMaxHeight = 460;
    static constexpr int kRadius = 14;

    // The card's size for a window size: the smaller of (width − 24) and 440, of (height − 160) and 460.
    static QSize sizeFor(const QSize& window);
    // Its place: the bottom-left corner on the anchor's top-left corner, 10 px right and 6 px up.
    static QRect geometryFor(const QSize& window, const QPoint& anchorTopLeft);

    // `anchor` is the composer, `button` the emoji button (presses on it are not outside).
    MediaPopover(QWidget* anchor, QWidget* button, QWidget* content);
    ~MediaPopover() override;

    QWidget* content() const { return content_; }
    void place();

signals:
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> anchor_;
    QPointer<QWidget> button_;
    QPointer<QWidget> window_;
    QWidget* content_;
};

}  // namespace quilta
