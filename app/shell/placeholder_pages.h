#pragma once
// Stand-ins for the sign-in screen and the home shell, wired like the real ones: the sign-in
// stand-in shows the expiry banner; the home stand-in lays out the wide layout's panes from the
// pane state and offers the home operations to the shortcuts.
#include "app_export.h"
#include "desktop/desktop_pane.h"
#include "shell/quilta_app.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;

namespace quilta {

class DesktopPageArea;
class DesktopSidePanel;
class RetainedStack;

class QUILTA_APP_EXPORT SignInPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit SignInPlaceholder(SignInContext context, QWidget* parent = nullptr);
    bool showsExpiryBanner() const { return banner_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SignInContext context_;
    QLabel* banner_ = nullptr;
};

class QUILTA_APP_EXPORT HomePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit HomePlaceholder(HomeContext context, QWidget* parent = nullptr);
    ~HomePlaceholder() override;
    const HomeContext& context() const { return context_; }
    QLineEdit* searchField() const { return search_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    void syncPanes();
    QRect dividerRect() const;

    HomeContext context_;
    QWidget* list_;
    QLineEdit* search_;
    QWidget* chatPane_;
    QWidget* chatView_ = nullptr;
    std::optional<qint64> chatShown_;
    QPointer<DesktopSidePanel> sidePanel_;
    RetainedStack* pageHost_;
    QHash<QString, QPointer<DesktopPageArea>> areas_;
    bool dragging_ = false;
};

}  // namespace quilta
