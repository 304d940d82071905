#pragma once
// The friendly panel shown in place of a view that failed to build, and the boundary that builds
// a view and puts the panel in its place when the build throws. The panel's behaviour lives in
// FriendlyErrorState (core); this is its face: a full form (illustration, title, countdown text,
// retry button, Back and Details links, the details box) and, where space is short (under 230 px
// high or 240 px wide), one compact row.
#include "app_export.h"
#include "core/net/error_report.h"
#include "core/net/friendly_error_state.h"

#include <QtWidgets/QWidget>

#include <exception>
#include <functional>

class QLabel;
class QScrollArea;

namespace quilta {

class IconBtn;
class KButton;

class QUILTA_APP_EXPORT FriendlyErrorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactHeight = 230;
    static constexpr int kCompactWidth = 240;

    FriendlyErrorView(ErrorInfo error, QString stack, QWidget* parent = nullptr);

    FriendlyErrorState& state() { return *state_; }
    bool isCompact() const { return compact_; }

    // Where the application's navigator can be asked to go back (unset: no Back link).
    void setNavigator(std::function<bool()> canGoBack, std::function<void()> goBack);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void updateForm();

    FriendlyErrorState* state_;
    bool compact_ = false;
    // full form
    QScrollArea* scroll_;
    QWidget* illustration_;
    QLabel* title_;
    QLabel* subtitle_;
    class RetryButton;
    RetryButton* retry_;
    KButton* back_;
    KButton* details_;
    QWidget* detailsBox_;
    QLabel* technical_;
    QLabel* note_;
    IconBtn* copy_;
    // compact row
    QWidget* compactRow_;
    QLabel* compactTitle_;
    IconBtn* compactRetry_;
};

// Builds a view with `build`; when the build throws, reports the error (with `screen` as its
// place) and shows a FriendlyErrorView that builds the view again on retry.
class QUILTA_APP_EXPORT ErrorBoundary : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent)>;

    ErrorBoundary(QString screen, Builder build, QWidget* parent = nullptr);
    // For a build that has already failed (`failure`, caught by the caller): reports it and
    // starts with the panel; a retry builds with `build`.
    ErrorBoundary(QString screen, Builder build, std::exception_ptr failure, QWidget* parent = nullptr);

    // The built view, or none while the panel stands in for it.
    QWidget* content() const { return content_; }
    FriendlyErrorView* panel() const { return panel_; }

private:
    bool tryBuild();
    void showFailure(const ErrorInfo& failure, const QString& stack);

    QString screen_;
    Builder build_;
    QWidget* content_ = nullptr;
    FriendlyErrorView* panel_ = nullptr;
};

}  // namespace quilta
