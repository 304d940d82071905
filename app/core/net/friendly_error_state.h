#pragma once
// The state of the friendly error panel that stands in for a view whose build failed: automatic
// retries after 2, 4, 8, 16 and 30 s with a visible countdown, a retry button, and the technical
// details. The panel widget shows this state; tests drive it without pixels.
#include "app_export.h"
#include "core/net/error_report.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT FriendlyErrorState : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelays[] = {2, 4, 8, 16, 30};  // seconds before each automatic retry
    static constexpr int kAutomaticAttempts = 5;

    FriendlyErrorState(ErrorInfo error, QString stack, QObject* parent = nullptr);

    // Builds the failed view again: true when it was built (the panel goes away), false when it
    // failed again. Unset: nothing encloses the panel, a retry only ends in the same state.
    std::function<bool()> rebuild;
    // The application's navigator: whether it can go back, and going back. Unset: no back link.
    std::function<bool()> canGoBack;
    std::function<void()> goBack;

    int attempt() const { return attempt_; }
    bool retrying() const { return retrying_; }
    bool detailsOpen() const { return detailsOpen_; }
    bool copied() const { return copied_; }
    int countdown() const { return countdown_; }
    bool ticking() const { return tickTimer_.isActive(); }
    bool shown() const { return shown_; }
    bool showBackLink() const { return canGoBack && canGoBack(); }

    // The panel appears (starts the countdown) or goes away (stops every timer).
    void setShown(bool shown);
    // One second passed.
    void tick();
    // The retry button (and the end of a countdown).
    void retry();
    void toggleDetails();
    // The copy button: the technical text for the clipboard; the copied mark stays from now on.
    QString copyDetails();
    void pressBack();

    // Texts in the UI language.
    QString title() const;
    QString subtitle() const;
    QString retryLabel() const;
    QString backLabel() const;
    QString detailsLabel() const;
    QString note() const;
    // The type and short text of the error, the first stack line in the application's own code
    // (if any), and "QUILTA <version>+<build> · macOS".
    QString technicalText() const;
    const ErrorInfo& error() const { return error_; }

    // Tests: shorter intervals than 1 s per tick and 500 ms before a rebuild.
    void setIntervalsForTest(int tickMs, int rebuildDelayMs);
    // Runs the rebuild that a retry scheduled, now.
    void rebuildNow();

signals:
    void changed();
    // The failed view was built again; the owner removes the panel.
    void recovered();

private:
    void schedule();

    ErrorInfo error_;
    QString stack_;
    int attempt_ = 0;
    bool retrying_ = false;
    bool detailsOpen_ = false;
    bool copied_ = false;
    bool shown_ = false;
    int countdown_ = 0;
    QTimer tickTimer_;
    QTimer rebuildTimer_;
};

}  // namespace quilta
