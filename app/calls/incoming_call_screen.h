#pragma once
// IncomingCallScreen: the full-screen page of a call ringing for this user: the kind of call and
// the caller's name at the top, their picture on a pulsing disc in the middle, Decline and
// Answer at the bottom. With no ringing call it is an empty dark page.
#include "app_export.h"

#include <QtWidgets/QWidget>

namespace quilta {

class CallController;
class CallKindLine;
class CallNameText;
class CallPortrait;
class CallRoundButton;

class QUILTA_APP_EXPORT IncomingCallScreen : public QWidget {
    Q_OBJECT
public:
    explicit IncomingCallScreen(CallController& controller, QWidget* parent = nullptr);

    CallRoundButton* declineButton() const { return decline_; }
    CallRoundButton* answerButton() const { return answer_; }
    CallNameText* nameText() const { return name_; }
    CallKindLine* kindLine() const { return kind_; }
    CallPortrait* portrait() const { return portrait_; }
    bool showsCall() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    CallController& controller_;
    QWidget* body_;
    CallKindLine* kind_;
    CallNameText* name_;
    CallPortrait* portrait_;
    CallRoundButton* decline_;
    CallRoundButton* answer_;
};

}  // namespace quilta
