#pragma once
// The detail of one calls-page entry: who it is, Message / Voice / Video, the notice when the
// party cannot be called, and the history of calls with that party with its own paging. It
// rebuilds at every change of the page's detail revision and shows the page's selected entry (or
// the one it was opened for when the selection has been cleared).
#include "app_export.h"
#include "calls/call_history.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace quilta {

class CallsPageState;

class QUILTA_APP_EXPORT CallDetailView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const CallRecord&)> message;
        std::function<void(const CallRecord&, bool video)> call;
        std::function<void(const CallRecord&)> loadMore;
    };

    CallDetailView(CallsPageState* state, CallRecord openedFor, Actions actions, QWidget* parent = nullptr);

    // The entry shown now.
    CallRecord entry() const;
    // The notice under the buttons ("" when none).
    static QString noticeFor(const CallRecord& entry, bool canStartCalls);
    // "Calls (n)" or "Calls (n+)".
    static QString headingFor(int shown, bool more);
    // Texts shown in the history, one per call (date, subtitle, duration), for tests.
    QStringList historyLines() const { return lines_; }
    QString heading() const { return heading_; }
    QString notice() const { return notice_; }

    void rebuild();

private:
    QPointer<CallsPageState> state_;
    CallRecord openedFor_;
    Actions actions_;
    QScrollArea* scroll_;
    QStringList lines_;
    QString heading_;
    QString notice_;
};

}  // namespace quilta
