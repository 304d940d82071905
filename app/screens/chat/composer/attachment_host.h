#pragma once
// The overlay host of the conversation page: a preview opened inside it covers only the page's
// content (the conversation pane of the split view) and lays itself out for that size.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quilta {

// A layer of 54 % black over a widget (following its size) holding one centred dialog, at most
// 620 px wide and the layer's height less 48 px. The dialog takes the keyboard focus.
class QUILTA_APP_EXPORT OverlayLayer : public QWidget {
    Q_OBJECT
public:
    OverlayLayer(QWidget* over, QWidget* content);
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();
    QPointer<QWidget> over_;
    QWidget* content_;
};

class QUILTA_APP_EXPORT AttachmentHost : public QWidget {
    Q_OBJECT
public:
    // Closes the overlay with a result (none: cancelled). Calls after the first do nothing.
    using Close = std::function<void(std::optional<QVariant>)>;
    using Builder = std::function<QWidget*(const Close& close)>;

    explicit AttachmentHost(QWidget* child = nullptr, QWidget* parent = nullptr);
    ~AttachmentHost() override;

    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    // The nearest host at or above `widget`, or none.
    static AttachmentHost* of(const QWidget* widget);

    bool isShowing() const { return state_ != nullptr; }
    QWidget* overlay() const;
    // Shows what `builder` makes over the child until it closes; answers its result. While an
    // overlay is open, answers none at once and leaves the open one alone.
    QCoro::Task<std::optional<QVariant>> showOverlay(Builder builder);

private:
    struct State;
    void finish(const std::shared_ptr<State>& state, std::optional<QVariant> result);
    QPointer<QWidget> child_;
    std::shared_ptr<State> state_;
};

}  // namespace quilta
