#pragma once
// The yes/no question before an important action, and the notice the user must acknowledge.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

class QAbstractButton;

namespace quilta {

class DialogLayer;
template <class T>
class Pending;

struct QUILTA_APP_EXPORT ConfirmOptions {
    std::optional<QString> confirm;  // the confirming button's text, "OK" when none
    bool danger = false;             // a red confirming button
    QString title;                   // a heading above the message, none when empty
};

// A modal question: the title when given, the message, a "Cancel" text button and a filled confirming
// button. True only when the confirming button was pressed; Cancel, a click outside and Escape
// give false.
QUILTA_APP_EXPORT QCoro::Task<bool> confirmDialog(QWidget* context, QString message, ConfirmOptions options = {});

// Answers `result` from a dialog with two buttons: `ok` closes it with true, `cancel` with false,
// and any other way of closing it (a click outside, Escape) gives false.
QUILTA_APP_EXPORT void answerOkCancel(DialogLayer* layer, QAbstractButton* ok, QAbstractButton* cancel, Pending<bool> result);

struct QUILTA_APP_EXPORT NoticePoint {
    QString icon;
    QString text;
};

struct QUILTA_APP_EXPORT NoticeBody {
    QString title;
    QString intro;  // may be empty
    QList<NoticePoint> points;
    QString footer;  // may be empty
    QString okText;
    QString icon = QStringLiteral("my_location");  // the heading's glyph
};

// The notice's form: a dialog from 600 px wide (or when the width is not a number), a bottom
// sheet below.
QUILTA_APP_EXPORT bool noticeUsesDialog(double windowWidth);

// Shows a notice that only its button (or Return, Enter, Escape) closes; completes once it was
// acknowledged. The content carries the key "loc-notice", the button "loc-notice-ok".
QUILTA_APP_EXPORT QCoro::Task<void> showNoticeDialog(QWidget* context, NoticeBody body);

}  // namespace quilta
