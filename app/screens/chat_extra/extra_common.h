#pragma once
// Small pieces shared by the group editor, the contact picker and the information page: closing
// a page with a result, going back to the first page, the round check mark of selectable rows
// and plain labels.
#include "app_export.h"

#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

class QPropertyAnimation;

class QLabel;
class QLayout;

namespace quilta {

// Closes `page` with `result`: pops it from its navigator when it was pushed there, else closes
// the side panel that shows it. False when it could not be closed.
QUILTA_APP_EXPORT bool closePageWith(QWidget* page, const QVariant& result = {});
// Back to the first route: the page's navigator and the application's, and the side panel closed.
QUILTA_APP_EXPORT void backToFirstRoute(QWidget* page);

// Deletes every item of a layout (its widgets too).
QUILTA_APP_EXPORT void clearExtraLayout(QLayout* layout);

// A 20-px round check mark: filled blue with a white tick when checked, else a grey ring. A change
// cross-fades over 120 ms.
class QUILTA_APP_EXPORT CheckCircle : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal fill READ fill WRITE setFill)
public:
    explicit CheckCircle(bool checked = false, QWidget* parent = nullptr);
    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    // 0 = the empty ring, 1 = the filled mark; between them while the change runs.
    qreal fill() const { return fill_; }
    void setFill(qreal fill);
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool checked_;
    qreal fill_;
    QPropertyAnimation* fade_ = nullptr;
};

// Asks before leaving a group (`deleting` false) or deleting it for everyone; true when confirmed.
QUILTA_APP_EXPORT QCoro::Task<bool> confirmGroupRemoval(QWidget* context, bool deleting);

class ChatController;

// How a removal asked for with `confirmAndRemoveGroup` ended.
struct GroupRemoval {
    bool asked = false;          // confirmed, started and sent to the server
    std::exception_ptr failure;  // the server's refusal or the lost connection; null when done
};

// Leaving a group (`deleting` false) or deleting it for everyone: asks first, then calls `start`
// (false when the screen is busy or has no engine: nothing is sent) and runs the operation. Not
// asked when the user says no or `context` is gone by then; `context` may be gone on return.
QUILTA_APP_EXPORT QCoro::Task<GroupRemoval> confirmAndRemoveGroup(QWidget* context, ChatController* engine,
                                                                 qint64 conversationId, bool deleting,
                                                                 std::function<bool()> start);

}  // namespace quilta
