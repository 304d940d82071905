#pragma once
// The client profile sheet of a website-visitor conversation: what the server knows of the
// visitor ("website_profile"), the sales lead attached to the conversation (created and moved
// between statuses with "website_lead") and the client's other conversations.
#include "app_export.h"
#include "core/models/conversation.h"
#include "screens/site_flow/site_flow_common.h"
#include "widgets/adaptive_sheet.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;

class QUILTA_APP_EXPORT SiteProfileSheet : public QWidget {
    Q_OBJECT
public:
    // Sends "website_profile" at once. `close` closes the sheet (may be empty in tests).
    SiteProfileSheet(Conversation conversation, bool leadOnly, SiteOpenConversation openConversation,
                     SheetCloser close, QWidget* parent = nullptr, ChatController* engine = nullptr);

    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    const QString& error() const { return error_; }
    const QJsonObject& answer() const { return answer_; }
    // What the sheet shows now, in order: "header", "pill:<text>", "row:<label>", "first_message",
    // "lead", "ai_summary", "lead:unavailable", "lead:none", "lead:existing", "chips",
    // "dorvex", "history:<conversation id or 0>".
    const QStringList& shownParts() const { return parts_; }
    // The value shown in a row, by its label.
    QString rowValue(const QString& label) const { return rowValues_.value(label); }
    // The selected chip's status, empty when none.
    QString selectedChip() const { return selectedChip_; }

    // The lead operations as the button and the chips run them.
    QCoro::Task<void> runLead(QString op, QString status = {});
    // A tap on the history row of this conversation id (ids below 1 do nothing).
    void openHistory(qint64 conversationId);

private:
    QCoro::Task<void> load();
    void rebuild();
    void addRow(const QString& label, const QString& value, const QUrl& link = {});
    void addHeading(const QString& text);
    void buildLead(const QJsonObject& lead);
    void buildHistory(const QJsonArray& history);

    Conversation conversation_;
    const bool leadOnly_;
    SiteOpenConversation open_;
    SheetCloser close_;
    QPointer<ChatController> cc_;
    QJsonObject answer_;
    bool loading_ = true;
    bool busy_ = false;
    QString error_;
    QStringList parts_;
    QHash<QString, QString> rowValues_;
    QString selectedChip_;
    QVBoxLayout* column_;
};

// Shows the sheet through showAdaptiveSheet; returns when it closes.
QUILTA_APP_EXPORT QCoro::Task<void> showSiteProfile(QWidget* context, Conversation conversation, bool leadOnly,
                                                    SiteOpenConversation openConversation,
                                                    ChatController* engine = nullptr);

}  // namespace quilta
