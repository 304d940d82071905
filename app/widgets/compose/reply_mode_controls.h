#pragma once
// The composer's reply-mode controls: the button showing the mode in force, the picker it opens
// (an anchored menu on wide windows, a sheet on narrow ones) and the banner shown while the AI
// agent answers the conversation.
#include "app_export.h"
#include "chat/engine/reply_mode.h"
#include "widgets/adaptive_menu.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quilta {

class ChatController;
class Conversation;

QUILTA_APP_EXPORT QColor replyModeTint(ReplyMode mode);
QUILTA_APP_EXPORT QString replyModeIcon(ReplyMode mode);

// The entries of the wide picker: "global", then the three modes with ticks, availability and
// their explanations.
QUILTA_APP_EXPORT QList<MenuEntry> replyModeMenuEntries(qint64 conversationId, const Conversation* conversation);

// The mode in force as a button: icon, and from 720 px wide also the label and a chevron.
class QUILTA_APP_EXPORT ReplyModeButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 720;

    ReplyModeButton(ChatController* engine, qint64 conversationId, int size = 36, QWidget* parent = nullptr);

    qint64 conversationId() const { return conversationId_; }
    void setConversationId(qint64 id);
    // The button's height (and its width without the label): the composer's button box.
    void setBoxSize(int size);
    int boxSize() const { return size_; }
    ReplyMode mode() const;
    // Whether the label and chevron show: the window is at least 720 px wide and the composer
    // has room for them beside a usable text field (`setLabelRoom`).
    bool showsLabel() const;
    void setLabelRoom(bool room);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();

    QPointer<ChatController> engine_;
    qint64 conversationId_;
    int size_;
    bool labelRoom_ = true;
};

// Opens the picker for the conversation, applies the choice and explains a failure. The engine
// gives the conversation (for which modes it allows and its name).
QUILTA_APP_EXPORT QCoro::Task<void> showReplyModePicker(QWidget* context, qint64 conversationId, ChatController* engine);

// The sheet body of the picker on narrow windows; `close` is called with the chosen row's id.
class QUILTA_APP_EXPORT ReplyModeSheet : public QWidget {
    Q_OBJECT
public:
    ReplyModeSheet(ChatController* engine, qint64 conversationId, std::function<void(const QString&)> close,
                   QWidget* parent = nullptr);
    // Rebuilds from the preferences and the conversation list.
    void rebuild();
    // The line under the information text, "" when none ("Set by …").
    static QString setByLine(const ConvReplyMode& own);

private:
    QPointer<ChatController> engine_;
    qint64 conversationId_;
    std::function<void(const QString&)> close_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
};

// The violet banner above the input while the AI agent answers, with "Take over".
class QUILTA_APP_EXPORT AgentModeBanner : public QFrame {
    Q_OBJECT
public:
    explicit AgentModeBanner(qint64 conversationId, QWidget* parent = nullptr);
    void setConversationId(qint64 id) { conversationId_ = id; }
    // Switches the conversation to "manual"; a failure shows as a toast.
    QCoro::Task<void> takeOver();

private:
    qint64 conversationId_;
};

}  // namespace quilta
