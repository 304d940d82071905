#pragma once
// The scheduled-sends page: the bar (Back, the title, Refresh; F5 reloads too), then the failure
// with Retry (it wins over an older list), a progress mark before the first answer, the clock
// empty state, or one card per mail: the send-time pill, subject with the attachment count,
// recipients and preview, and Cancel (red), Reschedule and Send now, disabled with a progress
// mark while that card's action runs. Its state is ScheduledState.
#include "app_export.h"
#include "mail/screens/scheduled/scheduled_state.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace lettra {

class MailListPage;

class QUILTA_APP_EXPORT ScheduledScreen : public QWidget {
    Q_OBJECT
public:
    explicit ScheduledScreen(QWidget* parent = nullptr);
    ~ScheduledScreen() override;

    ScheduledState& state() { return *state_; }
    // The card of a mail ("lettra-sch-<id>") and its buttons ("lettra-sch-<id>-now", "-resched",
    // "-cancel", the mark "-busy").
    QWidget* part(const QString& name) const { return findChild<QWidget*>(name); }

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void follow();
    QWidget* card(const ScheduledSend& s, QWidget* parent);

    ScheduledState* state_;
    MailListPage* body_ = nullptr;
    QWidget* listBody_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};

}  // namespace lettra
