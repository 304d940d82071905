#pragma once
// The strip of OVIK's reply suggestions above the composer's input (reply mode "suggest"): finds
// the newest message the user has not answered, asks for up to three suggestions and shows them
// as chips; a chip hands its text to the composer.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace quilta {

class ChatController;
class IconBtn;
class Spinner;

class QUILTA_APP_EXPORT ReplySuggestionsBar : public QWidget {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QStringList>(qint64 conversationId, qint64 messageId)>;
    // How suggestions are fetched (tests replace it); by default ReplySuggestions::fetch.
    static Fetch& fetch();

    ReplySuggestionsBar(ChatController* engine, qint64 conversationId, std::function<void(const QString&)> pick,
                        QWidget* parent = nullptr);

    qint64 conversationId() const { return conversationId_; }
    qint64 targetId() const { return targetId_; }
    bool isLoading() const { return loading_; }
    const QString& error() const { return error_; }
    const QStringList& suggestions() const { return suggestions_; }

    // Looks for the newest unanswered message again (after the first frame and on every change
    // of the conversation's messages).
    void check();
    // The refresh button: a new request for the current message (nothing while loading).
    void refresh();
    // While a voice note is being recorded the bar stays hidden; its suggestions are kept and
    // show again when the recording ends.
    void setRecording(bool recording);
    bool recording() const { return recording_; }

private:
    void load(qint64 messageId, bool force);
    QCoro::Task<void> runFetch(QString key, qint64 messageId);
    void render();

    QPointer<ChatController> engine_;
    qint64 conversationId_;
    std::function<void(const QString&)> pick_;
    qint64 targetId_ = 0;
    bool loading_ = false;
    QString error_;
    QStringList suggestions_;
    bool recording_ = false;

    QWidget* strip_ = nullptr;
    QHBoxLayout* stripLayout_ = nullptr;
    IconBtn* refreshBtn_ = nullptr;
};

}  // namespace quilta
