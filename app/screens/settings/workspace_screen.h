#pragma once
// WorkspaceScreen: the page "My company" (page kind "workspace", desktop page "screen:workspace"):
// the company as the business server describes it (name, active people against the seats, the
// file storage in use) and its people with their roles. It only reads; pull-to-refresh (or F5)
// loads again. A summary once shown stays until a later reply brings a new one; a later failure
// keeps it without a message.
//
// Keys: "ws_company", "ws_seats", "ws_seats_bar", "ws_storage", "ws_storage_bar",
// "ws_member_" + position, "ws_loading", "ws_error".
#include "app_export.h"
#include "screens/settings/workspace_rules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class KAppBar;
class RefreshArea;

// The thin rounded bar of the seats and the storage: light grey, filled to `fill` in `color`.
class QUILTA_APP_EXPORT WorkspaceBar : public QWidget {
    Q_OBJECT
public:
    WorkspaceBar(double fill, const QColor& color, QWidget* parent = nullptr);
    double fill() const { return fill_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override { return QSize(200, 6); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fill_;
    QColor color_;
};

class QUILTA_APP_EXPORT WorkspaceScreen : public QWidget {
    Q_OBJECT
public:

    explicit WorkspaceScreen(QWidget* parent = nullptr);
    ~WorkspaceScreen() override;

    QCoro::Task<void> load();

    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<WorkspaceSummary>& summary() const { return summary_; }
    const QList<WorkspaceMember>& members() const { return members_; }

    KAppBar* bar() const { return bar_; }
    RefreshArea* area() const { return area_; }

private:
    void redraw();
    QWidget* buildContent();

    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<WorkspaceSummary> summary_;
    QList<WorkspaceMember> members_;
    int generation_ = 0;
    KAppBar* bar_;
    RefreshArea* area_;
};

}  // namespace quilta
