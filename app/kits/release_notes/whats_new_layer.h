#pragma once
// A modal layer inside a window, for the kit's dialog, picture viewer and (when the host gives no
// page stack) history screen: a barrier over the whole window that takes every click, keeps the
// keyboard focus inside the layer and holds back the window's shortcuts, with one content widget
// placed by the owner. It stands on the modal layer every in-window layer shares, not on the
// application's overlays, so the kit stays free of the application's widgets.
#include "app_export.h"
#include "widgets/modal/modal_layer.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

namespace quilta::whatsnew {

class QUILTA_APP_EXPORT WhatsNewLayer : public ModalLayer {
    Q_OBJECT
public:
    struct Options {
        QColor barrier = QColor(0x0F, 0x17, 0x2A, 0x66);
        bool barrierCloses = false;  // a click on the barrier asks to close
        bool escapeCloses = true;    // Escape asks to close
    };
    // Placement of the content for a window size.
    using Place = std::function<QRect(const QSize& window)>;

    WhatsNewLayer(QWidget* window, Options options);
    ~WhatsNewLayer() override;

    // The content (owned by the layer) and where it goes; placed again on every window resize.
    void setContent(QWidget* content, Place place);
    QWidget* content() const { return content_; }
    void relayout();

    // Shows the layer and gives the focus to `focus` (or the content's first focusable widget).
    void open(QWidget* focus = nullptr);
    // Hides and deletes the layer (once); emits closed().
    void close();

    // The top-most open layer of a window, if any.
    static WhatsNewLayer* topmost(const QWidget* window);

signals:
    void barrierClicked();
    void escapePressed();
    void closed();

protected:
    QWidget* focusTarget() const override { return firstFocusable(); }
    void followWindow() override { relayout(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* firstFocusable() const;

    Options options_;
    QPointer<QWidget> content_;
    Place place_;
    bool pressOnBarrier_ = false;
};

}  // namespace quilta::whatsnew
