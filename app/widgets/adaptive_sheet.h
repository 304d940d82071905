#pragma once
// Panels that fit the window: a centred dialog from 560 px wide, a bottom sheet below. The two
// layers are also the building blocks of menus, questions and notices.
#include "app_export.h"
#include "widgets/overlay.h"

#include <QtCore/QVariant>

#include <functional>
#include <optional>

class QScrollArea;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

// A bottom sheet: a panel rising from the window's bottom edge over a tinted barrier, with a
// drag handle; it may grow to nearly the window's height and scrolls beyond that.
class QUILTA_APP_EXPORT BottomSheet : public Overlay {
    Q_OBJECT
public:
    struct SheetOptions {
        bool dismissible = true;  // barrier click, Escape and dragging down close it
        bool dragHandle = true;
    };
    BottomSheet(QWidget* window, QWidget* content, SheetOptions options);
    QWidget* content() const { return content_; }
    static constexpr double kMaxWidth = 640;

protected:
    void layoutPanel() override;
    QWidget* initialFocus() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dragBy(double dy);
    void dragEnd();

    QWidget* content_;
    QScrollArea* scroll_;
    QWidget* handle_ = nullptr;
    SheetOptions sheet_;
    double drag_ = 0;
};

// A centred dialog: at least `margins` from the window's edges, between the width limits, at
// most `maxHeightFraction` of the window's height; the content scrolls beyond that.
class QUILTA_APP_EXPORT DialogLayer : public Overlay {
    Q_OBJECT
public:
    struct DialogOptions {
        bool dismissible = true;
        double radius = 16;
        QMargins margins{40, 24, 40, 24};  // least distance from the window's edges
        double minWidth = 280;
        double maxWidth = 560;
        double maxHeightFraction = 1.0;
        int topGap = 0;  // space above the content inside the dialog
    };
    DialogLayer(QWidget* window, QWidget* content, DialogOptions options);
    QWidget* content() const { return content_; }

protected:
    void layoutPanel() override;
    QWidget* initialFocus() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* content_;
    QScrollArea* scroll_;
    DialogOptions dialog_;
};

// The panel content's way to close its sheet or dialog with a value.
using SheetCloser = std::function<void(const QVariant& value)>;
using SheetBuilder = std::function<QWidget*(const SheetCloser& close)>;

struct QUILTA_APP_EXPORT SheetOptions {
    double maxWidth = 520;
    bool useSafeArea = false;  // desktop windows have no unsafe areas; kept for callers
};

// Opens the panel the builder makes: a dialog on a wide window (white, 14 px corners, 40 px from
// the left and right edges and 32 px from top and bottom at least, content at most `maxWidth`
// wide and 85 % of the window high, starting 12 px below the top edge), a bottom sheet on a
// narrow one. Both close on a click outside. Answers what the panel closed with, none when
// dismissed.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QVariant>> showAdaptiveSheet(QWidget* context, SheetBuilder builder,
                                                                         SheetOptions options = {});

}  // namespace quilta
