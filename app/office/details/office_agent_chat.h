#pragma once
// The conversation panel of an AI agent or a work-queue task: polls the conversation through the
// office data source, sends the person's messages with a nonce (a resend of the same text reuses
// it, so the server can tell a repeat), answers the agent's proposals and says why writing is not
// possible when the agent may not be addressed. The server speaks either the threaded "talk"
// (version 2) or the earlier "chat" with notes and receipts; "access" says which.
#include "core/base/clock.h"
#include "office/view/office_source.h"

#include <QCoro/QCoroTask>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quilta::office {

// A map value copied, anything else an empty map.
QJsonObject cityMap(const QJsonValue& value);
// The map items of a list value (other items dropped), anything else an empty list.
QJsonArray cityList(const QJsonValue& value);
// 16 bytes of the system's secure random generator as 32 lower-case hexadecimal digits.
QString officeNonce();

class OfficeAgentChat : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxMessages = 80;
    static constexpr int kStickPx = 80;
    static constexpr qint64 kTurnPollMs = 500;
    static constexpr qint64 kIdlePollMs = 4000;
    // After this many failed loads in a row the panel polls only every 30 s until one succeeds.
    static constexpr int kBackoffAfter = 3;
    static constexpr qint64 kBackoffPollMs = 30000;
    static constexpr int kTalkLimit = 4000;
    static constexpr int kChatLimit = 6000;

    OfficeAgentChat(std::shared_ptr<OfficeSource> source, QString lang, QJsonObject target, QJsonObject copy,
                    QWidget* parent = nullptr);
    ~OfficeAgentChat() override;

    // ---- state
    bool loading() const { return loading_; }
    bool sending() const { return sending_; }
    // The last failure shown to the user (empty when the last load or send went through).
    const QString& error() const { return error_; }
    // The receipt of the last message sent and the nonce it was sent with.
    const QString& receipt() const { return receipt_; }
    const QString& nonce() const { return nonce_; }
    // The agent holds threaded talks (access "talk_version" 2) rather than the older chat.
    bool talks() const { return talks_; }

    const QJsonObject& target() const { return target_; }
    QString copyText(const QString& key) const;
    bool turnActive() const;
    bool mayDelegate() const;
    bool mayWrite() const;
    int inputLimit() const { return talks_ ? kTalkLimit : kChatLimit; }
    // The messages listed (version 2): the newest 80 of the thread, oldest first.
    QJsonArray shownMessages() const;
    // The delay before the next poll after a load.
    qint64 nextPollMs() const;
    int failuresInARow() const { return failures_; }

    // One poll of the conversation.
    QCoro::Task<void> load();
    // Sends the text being written.
    QCoro::Task<void> send();
    // Accepts or dismisses (mode) the proposal in a message.
    QCoro::Task<void> answerProposal(qint64 messageId, QString mode);

    // The first load (the panel was opened).
    void start();
    // The application went to the background (true) or came back (false).
    void setPaused(bool paused);
    // The panel closed: no more polls; answers that still arrive change nothing.
    void closeDown();
    bool closed() const { return closed_; }

    // The text being written (the field's text; tests type through it too).
    QString inputText() const;
    void setInputText(const QString& text);
    QPlainTextEdit* input() const { return input_; }
    QScrollArea* scroller() const { return scroll_; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool paused_ = false;
    bool loading_ = false;
    bool sending_ = false;
    QJsonObject data_;
    QString error_;
    QString receipt_;
    QString nonce_;
    QString receiptStatus_ = QStringLiteral("pending");
    bool talks_ = false;
    QString thread_;
    QJsonObject copy_;

    void rebuild();
    void rebuildList();
    void rebuildFooter();
    QWidget* messageCard(const QJsonObject& message, bool delegate);
    QWidget* lineCard(const QString& text);
    void schedule();
    bool stickToEnd() const;
    void jumpToEndLater();
    void inputEdited();
    void fitInput();

    std::shared_ptr<OfficeSource> source_;
    QString lang_;
    QJsonObject target_;
    QJsonObject panelCopy_;
    Clock* clock_;
    std::unique_ptr<ClockTimer> timer_;
    bool closed_ = false;
    bool started_ = false;
    int failures_ = 0;
    bool settingInput_ = false;

    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLay_ = nullptr;
    QWidget* footer_ = nullptr;
    QPlainTextEdit* input_ = nullptr;
    QToolButton* send_ = nullptr;
    QLabel* footerNote_ = nullptr;
    QByteArray shownKey_;
    int footerMode_ = -1;
};

// The panel's width for a window width: the window's, at most 430.
int officeAgentPanelWidth(int windowWidth);

// Opens the panel at the right edge of the context's window over a dark barrier; completes when
// it closes.
QCoro::Task<void> showOfficeAgentConversation(QWidget* context, QJsonObject copy, QString lang,
                                              std::shared_ptr<OfficeSource> source, QJsonObject target);
// The same without waiting: the panel opened, or nullptr without a window.
OfficeAgentChat* openOfficeAgentConversation(QWidget* context, const QJsonObject& copy, const QString& lang,
                                             std::shared_ptr<OfficeSource> source, const QJsonObject& target);

class OfficeView;
// Installs the office's dialogs on a view: the conversation panel on its conversation hook and
// the queue controls in the details dialog's seam.
void wireOfficeDialogs(OfficeView* view);

}  // namespace quilta::office
