#pragma once
// The four sheets of the website-visitor workflow: transfer the conversation to a colleague or a
// department, create an internal team group about the client, create a task about the client,
// and e-mail the transcript. Each sends one chat action through the engine's site flow, reports
// the outcome with a toast and, on failure, stays open with everything typed. An answer that
// arrives after the sheet was dismissed still toasts (and still removes a transferred
// conversation that the user no longer takes part in, and still reloads the tasks).
#include "app_export.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "screens/site_flow/site_flow_common.h"
#include "widgets/adaptive_sheet.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;
class FilterChips;
class KButton;
class KCalPickerDialog;
class SearchField;
class Spinner;

class QUILTA_APP_EXPORT SiteTransferSheet : public QWidget {
    Q_OBJECT
public:
    // Loads "website_departments" at once. `close` receives true after a transfer.
    SiteTransferSheet(Conversation conversation, SheetCloser close, QWidget* parent = nullptr,
                      ChatController* engine = nullptr);

    bool departmentMode() const { return departmentMode_; }
    void setDepartmentMode(bool on);
    const QList<QPair<qint64, QString>>& departments() const { return departments_; }
    // The colleagues listed now (the search applied).
    const QList<ChatUser>& listed() const { return listed_; }
    void setSearch(const QString& text);
    void choosePerson(qint64 userId);
    void chooseDepartment(qint64 departmentId);
    std::optional<qint64> chosenPerson() const { return person_; }
    std::optional<qint64> chosenDepartment() const { return department_; }
    QPlainTextEdit* noteField() const { return note_; }
    bool busy() const { return busy_; }
    bool canSend() const;
    QCoro::Task<void> send();

private:
    QCoro::Task<void> loadDepartments();
    void refreshList();
    void refreshState();

    Conversation conversation_;
    SheetCloser close_;
    QPointer<ChatController> cc_;
    QList<ChatUser> colleagues_;
    QList<ChatUser> listed_;
    QList<QPair<qint64, QString>> departments_;
    bool departmentMode_ = false;
    bool busy_ = false;
    std::optional<qint64> person_;
    std::optional<qint64> department_;
    QString search_;
    FilterChips* mode_;
    SearchField* searchField_;
    QListWidget* list_;
    QPlainTextEdit* note_;
    KButton* send_;
    Spinner* spinner_;
};

class QUILTA_APP_EXPORT SiteGroupSheet : public QWidget {
    Q_OBJECT
public:
    // `close` receives the new group's id.
    SiteGroupSheet(Conversation conversation, SheetCloser close, QWidget* parent = nullptr,
                   ChatController* engine = nullptr);

    const QList<ChatUser>& listed() const { return listed_; }
    void setSearch(const QString& text);
    // Adds the colleague, or removes it when chosen already.
    void toggle(qint64 userId);
    const QList<qint64>& chosen() const { return chosen_; }
    QString buttonText() const;
    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* noteField() const { return note_; }
    bool busy() const { return busy_; }
    QCoro::Task<void> send();

private:
    void refreshList();

    Conversation conversation_;
    SheetCloser close_;
    QPointer<ChatController> cc_;
    QList<ChatUser> colleagues_;
    QList<ChatUser> listed_;
    QList<qint64> chosen_;
    QString search_;
    bool busy_ = false;
    QLineEdit* name_;
    SearchField* searchField_;
    QListWidget* list_;
    QPlainTextEdit* note_;
    KButton* send_;
    Spinner* spinner_;
};

class QUILTA_APP_EXPORT SiteTaskSheet : public QWidget {
    Q_OBJECT
public:
    SiteTaskSheet(Conversation conversation, SheetCloser close, QWidget* parent = nullptr,
                  ChatController* engine = nullptr);

    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* detailsField() const { return details_; }
    // The due date (none until chosen) and the button's text.
    std::optional<QDate> due() const { return due_; }
    void setDue(std::optional<QDate> date);
    QString dueButtonText() const;
    // Opens the due date's picker; cancelling keeps the previous choice.
    KButton* dueButton() const { return dueButton_; }
    // The assignee list (the user included); none: the user.
    const QList<ChatUser>& assignees() const { return assignees_; }
    std::optional<qint64> assignee() const { return assignee_; }
    bool busy() const { return busy_; }
    QCoro::Task<void> send();

private:
    void pickDate();

    Conversation conversation_;
    SheetCloser close_;
    QPointer<ChatController> cc_;
    QList<ChatUser> assignees_;
    std::optional<QDate> due_;
    std::optional<qint64> assignee_;
    bool busy_ = false;
    QLineEdit* title_;
    QPlainTextEdit* details_;
    KButton* dueButton_;
    QComboBox* assigneeBox_;
    KButton* send_;
};

class QUILTA_APP_EXPORT SiteEmailSheet : public QWidget {
    Q_OBJECT
public:
    SiteEmailSheet(Conversation conversation, SheetCloser close, QWidget* parent = nullptr,
                   ChatController* engine = nullptr);

    QLineEdit* addressField() const { return address_; }
    QPlainTextEdit* messageField() const { return message_; }
    // "Latest 10 only" (mode "summary") instead of the whole conversation ("full").
    void setLatestOnly(bool on);
    bool latestOnly() const { return latestOnly_; }
    bool busy() const { return busy_; }
    QCoro::Task<void> send();

private:
    Conversation conversation_;
    SheetCloser close_;
    QPointer<ChatController> cc_;
    bool latestOnly_ = false;
    bool busy_ = false;
    QLineEdit* address_;
    FilterChips* mode_;
    QPlainTextEdit* message_;
    KButton* send_;
};

// The sheets through showAdaptiveSheet. A transfer that went through asks for a forced workspace
// refresh; a group that was created is opened (after a forced refresh) through the callback.
QUILTA_APP_EXPORT QCoro::Task<void> showSiteTransfer(QWidget* context, Conversation conversation,
                                                     ChatController* engine = nullptr);
QUILTA_APP_EXPORT QCoro::Task<void> showSiteGroup(QWidget* context, Conversation conversation,
                                                  SiteOpenConversation openConversation,
                                                  ChatController* engine = nullptr);
QUILTA_APP_EXPORT QCoro::Task<void> showSiteTask(QWidget* context, Conversation conversation,
                                                 ChatController* engine = nullptr);
QUILTA_APP_EXPORT QCoro::Task<void> showSiteEmail(QWidget* context, Conversation conversation,
                                                  ChatController* engine = nullptr);

// The due date's picker in the calendar kit's look, titled "Due", bounded to [minimum, maximum]
// (days outside are not taken); the caller owns it.
QUILTA_APP_EXPORT KCalPickerDialog* siteDueDialog(QWidget* parent, const QDate& initial, const QDate& minimum,
                                                  const QDate& maximum);
// That picker, modal: the chosen day, none when cancelled.
QUILTA_APP_EXPORT std::optional<QDate> pickSiteDate(QWidget* parent, const QDate& initial, const QDate& minimum,
                                                    const QDate& maximum);

}  // namespace quilta
