#pragma once
// KAppBar: the standard bar at the top of a page: leading control, title and subtitle, actions,
// and an optional component hanging under it.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace quilta {

class IconBtn;

// Where a bar is shown, as the shell knows it: whether its navigator can go back, whether it
// lies in the desktop side panel or in a page pushed in the narrow layout, and how to close each.
struct QUILTA_APP_EXPORT BarNavigation {
    bool canPop = false;
    std::function<void()> pop;  // pops the current page if it may
    bool inSide = false;
    std::function<void()> closeSide;
    bool inPage = false;
    std::function<void()> closePage;
};
using BarNavigationResolver = std::function<BarNavigation(const QWidget* bar)>;

// The shell installs the resolver; without one a bar has no derived leading control.
QUILTA_APP_EXPORT void setBarNavigationResolver(BarNavigationResolver resolver);

// Which leading control a bar shows: the given one, a back arrow (navigator), a close button
// (side panel), a back arrow to the chat list (narrow-layout page), or none.
enum class BarLeading { Given, Back, CloseSide, BackToChats, None };
QUILTA_APP_EXPORT BarLeading barLeadingFor(bool hasLeading, bool canPop, bool inSide, bool inPage);
// 16 px title spacing without any leading control, else 0.
QUILTA_APP_EXPORT int barTitleSpacing(BarLeading leading);

class QUILTA_APP_EXPORT KAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit KAppBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setSubtitle(const QString& subtitle);
    QString subtitle() const { return subtitle_; }
    void addAction(QWidget* action);
    void setLeading(QWidget* leading);
    void setBottom(QWidget* bottom);
    void setOnBack(std::function<void()> onBack);

    // Works out the leading control again (the shell calls this when the bar's place changes;
    // it also runs when the bar is shown).
    void refreshLeading();
    BarLeading leadingKind() const { return leadingKind_; }
    int titleSpacing() const { return barTitleSpacing(leadingKind_); }

    // 56 px plus the bottom component's preferred height.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    QRect titleRect() const;

    QString title_;
    QString subtitle_;
    QList<QPointer<QWidget>> actions_;
    QPointer<QWidget> leading_;        // given
    QPointer<IconBtn> derived_;        // worked out
    QPointer<QWidget> bottom_;
    std::function<void()> onBack_;
    BarLeading leadingKind_ = BarLeading::None;
};

// Paints `page` in the page background and gives it a column without margins or spacing for its
// bar and body; returns the column.
QUILTA_APP_EXPORT QVBoxLayout* pageColumn(QWidget* page);

}  // namespace quilta
