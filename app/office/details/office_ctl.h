#pragma once
// The work-queue controls of a task: the section the details dialog shows (buttons by the task's
// state, the slots button, notes) and the two-step exchange on the call "ctl": a request, the
// server's confirmation code shown to the person, the code typed back, the confirmation. The
// server decides who may act; the control state's "can" only hides buttons.
#include "core/base/ordered_json.h"
#include "office/view/office_source.h"

#include <QCoro/QCoroTask>

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quilta::office {

class OfficeView;

// What the section and its exchanges need of the office view.
struct OfficeCtlEnv {
    std::shared_ptr<OfficeSource> source;
    QString lang;
    QJsonObject ctl;  // the control state ("can", "dry") as the start-up query answered it
    std::function<QString(const QString& key, const QMap<QString, QString>& params)> tr;
    QPointer<QWidget> view;  // the exchange ends without a word once the view is gone

    static OfficeCtlEnv of(OfficeView* view);
    QString text(const QString& key, const QMap<QString, QString>& params = {}) const;
    bool alive() const { return !view.isNull(); }
    bool dry() const { return ctl.value(QLatin1String("dry")) == QJsonValue(true); }
    bool can() const { return ctl.value(QLatin1String("can")) == QJsonValue(true); }
};

namespace officectl {

// The actions offered for a task state, in button order (the slots button comes after them).
QStringList actionsFor(const QString& state);
// The argument an action's button sends: 30 for "defer", none for the others.
std::optional<int> argumentFor(const QString& action);
// A JSON value as the text shown or sent: texts as they are, whole numbers without a fraction,
// booleans as "true"/"false", null or absent as the empty text.
QString valueText(const QJsonValue& value);
// {"op": "request", "action", "task", "arg" only when there is one}.
OrderedJsonObject requestBody(const QString& action, const QString& task, std::optional<int> arg);
// {"op": "confirm", "id" as the request answer gave it, "code" as typed without its spaces}.
OrderedJsonObject confirmBody(const QJsonValue& id, const QString& code);
// A six-character code in two groups of three ("123 456"); any other code as it is.
QString codeShown(const QString& code);
// The answer the client makes of a failed call: "forbidden" when a request was refused with
// HTTP 403, "http" for anything else.
QJsonObject failureAnswer(const QString& failureText, bool confirmStep);
// "ov3_ctl_err_" + the answer's "error" ("http" when none) with {min}, {max} and {s}.
QString errText(const OfficeCtlEnv& env, const QJsonObject& answer);
// The question of the confirmation: the action's label ("slots" with " → " and the number) and
// the task, or the system text for the slots.
QString confirmLabel(const OfficeCtlEnv& env, const QString& action, std::optional<int> arg);

}  // namespace officectl

// The section for a task record: the title line, then the buttons and notes, or the view-only note.
QWidget* officeCtlSection(const OfficeCtlEnv& env, const QJsonObject& task, QWidget* parent = nullptr);

// One exchange: the slots picker when needed, the request, then a message, the view dialog or the
// confirmation with its code and the confirm call. Completes when the exchange has ended.
QCoro::Task<void> officeCtlRequest(OfficeCtlEnv env, QString action, QString task, std::optional<int> arg);

// A message bar with `text` while the view is still there.
void officeCtlMsg(const OfficeCtlEnv& env, const QString& text);

// The dialogs of the exchange (open in the view's window).
// The slots picker: the chosen number, none when closed without a choice.
QCoro::Task<std::optional<int>> officeCtlPickSlots(QPointer<QWidget> context, QString title);
// The view dialog: the task's lines, one close button.
QCoro::Task<void> officeCtlShowLines(QPointer<QWidget> context, QString title, QString text, QString closeText);
struct OfficeCtlConfirmTexts {
    QString title, question, dryText, code, fieldLabel, closeText, confirmText;
    bool dry = false;
};
// The confirmation: the code to type back; the typed text when confirmed, none otherwise.
QCoro::Task<std::optional<QString>> officeCtlConfirm(QPointer<QWidget> context, OfficeCtlConfirmTexts texts);

// Puts the section into the details dialog's seam (once per process).
void installOfficeCtlSection();

}  // namespace quilta::office
