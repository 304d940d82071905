#pragma once
// Protection from another person: ContactSafetyBar (remove from personal contacts, block,
// report) for the person and conversation-information pages, and the report sheet that the bar
// and the message actions open.
#include "api/contacts/contacts_api.h"
#include "app_export.h"
#include "core/models/conversation.h"
#include "widgets/adaptive_sheet.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace quilta {

class KButton;

// Asks the user to confirm a question; true when confirmed.
using SafetyConfirm = std::function<QCoro::Task<bool>(QString question)>;
// confirmDialog in its danger style, on `context`'s window.
QUILTA_APP_EXPORT SafetyConfirm dangerConfirm(QWidget* context);

class QUILTA_APP_EXPORT ContactSafetyBar : public QWidget {
    Q_OBJECT
public:
    struct Values {
        qint64 userId = 0;
        QString name;
        bool isPersonal = false;
        qint64 conversationId = 0;  // 0: not known to the host
        SafetyConfirm confirm;
        std::function<void()> onChanged;  // after a removal or a block (the host closes its page)
    };
    explicit ContactSafetyBar(Values values, QWidget* parent = nullptr);

    const Values& values() const { return values_; }

    // The buttons' work (public so that tests can await it).
    QCoro::Task<void> removeContact();
    QCoro::Task<void> blockPerson();
    QCoro::Task<void> report();

private:
    // Runs contacts_remove or contacts_block for the person; false after a failure (toasted).
    QCoro::Task<bool> call(QString action);
    Values values_;
};

// What one report is about.
struct QUILTA_APP_EXPORT ReportTarget {
    qint64 conversationId = 0;
    bool isPersonal = false;
    qint64 userId = 0;
    QString name;
    qint64 messageId = 0;
    std::function<void()> onBlocked;
};

// The reasons from the server, else "Spam" and "Other"; a failure counts as none.
QUILTA_APP_EXPORT QCoro::Task<QList<ReportReason>> loadReportReasons();
// The first one-to-one conversation with the person that is neither a website-visitor chat nor
// a context chat, in list order; 0 when none.
QUILTA_APP_EXPORT qint64 directConversationWith(const QList<Conversation>& conversations, qint64 userId);

// The sheet's content: the reasons as radio rows, the note (at most 2000 characters), "Also
// block" for personal contacts and the send button.
class QUILTA_APP_EXPORT ReportSheetContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNoteMax = 2000;
    ReportSheetContent(ReportTarget target, QList<ReportReason> reasons, SheetCloser close, QWidget* parent = nullptr);

    const ReportTarget& target() const { return target_; }
    const QList<ReportReason>& reasons() const { return reasons_; }
    QString reason() const { return reason_; }
    void setReason(const QString& key);
    QPlainTextEdit* note() const { return note_; }
    QCheckBox* blockBox() const { return block_; }
    KButton* sendButton() const { return send_; }
    bool sending() const { return sending_; }

    QCoro::Task<void> send();

private:
    ReportTarget target_;
    QList<ReportReason> reasons_;
    SheetCloser close_;
    QString reason_;
    QPlainTextEdit* note_;
    QLabel* counter_;
    QCheckBox* block_ = nullptr;
    KButton* send_;
    bool sending_ = false;
};

// Loads the reasons, finds the direct conversation when `conversationId` is 0 or less, then
// shows the sheet (unless `context` closed meanwhile); completes when the sheet closes.
QUILTA_APP_EXPORT QCoro::Task<void> showReportSheet(QWidget* context, qint64 conversationId, bool isPersonal, qint64 userId,
                                                    QString name, qint64 messageId = 0, std::function<void()> onBlocked = {});

}  // namespace quilta
