#pragma once
// The assistant chat's state: the conversation of this page only (never stored), the text being
// written, and whether a request runs. Every turn sends the whole conversation; a reply adds one
// assistant message (its text, the mails found, a draft answer, a proposed action), a failure
// takes the user's message back out and returns its text to an empty field. Closing the page
// (close() or the state's end) stops the job polling and drops whatever answer comes later.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace lettra {

class AppState;
struct MailRow;

struct QUILTA_APP_EXPORT AssistantMsg {
    QString role;     // "user" or "assistant"
    QString content;  // may be empty for the assistant
    std::optional<QList<QJsonObject>> results;
    std::optional<QString> draft;
    std::optional<QString> action;
    bool discarded = false;
    bool dismissed = false;
    bool operator==(const AssistantMsg&) const = default;

    // The assistant's message of a reply: "reply", "results" (map elements only; none when not a
    // list), "draft"."body" and "action" (none when blank).
    static AssistantMsg fromReply(const QJsonObject& reply);
};

class QUILTA_APP_EXPORT AssistantState : public QObject {
    Q_OBJECT
public:
    explicit AssistantState(AppState& session, QObject* parent = nullptr);
    ~AssistantState() override;

    const QList<AssistantMsg>& messages() const { return messages_; }
    bool busy() const { return busy_; }
    // A mailbox user with the assistant switched on.
    bool enabled() const;
    // The persona's name, "Ulma" without a user or a name.
    QString assistantName() const;
    QString personaIcon() const;
    QString personaPicture() const;
    // The greeting of an empty conversation, with the persona's name for "OVIK".
    QString greetTitle() const;
    QString greetText() const;
    // The own avatar's name (initials, else display name, else address) and address.
    QString meName() const;
    QString meEmail() const;

    const QString& input() const { return input_; }
    // The field's text as the person writes (no notification).
    void setInput(const QString& text) { input_ = text; }

    // Sends the trimmed input; nothing when blank or while busy.
    QCoro::Task<void> send();
    // The conversation as the server takes it: [{"role", "content"}, …].
    QJsonArray history() const;
    void discard(int index);
    void dismiss(int index);
    // A tap on "Send" of a draft or on an action's confirm: nothing can be sent from here.
    static void refuseSend();
    // The composer's body for a draft: one <div>, the text escaped, line breaks as <br>.
    static QString reviewBody(const QString& draft);
    // The reader's row for a result: the result's data with the folder "INBOX".
    static MailRow resultRow(const QJsonObject& result);
    // The toast text of a failed turn: the slow-answer text for a job that never finished.
    static QString failureText(const std::exception_ptr& error);

    // The page went away: no further poll, no change from a late answer.
    void close();
    bool closed() const { return closed_; }

Q_SIGNALS:
    void changed();
    // The field must show this text (a failed turn gave it back, or a send cleared it).
    void inputReplaced(const QString& text);
    void focusInput();
    void scrollToEnd();

private:
    AppState& session_;
    QList<AssistantMsg> messages_;
    QString input_;
    bool busy_ = false;
    bool closed_ = false;
};

}  // namespace lettra
