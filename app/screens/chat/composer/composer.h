#pragma once
// The input area at the foot of the conversation page: keeps what the user writes as the
// conversation's draft in the chat engine, announces typing, offers @-mentions, shows the message
// being replied to, and hands texts (with the ids of the mentioned users) and files to the
// engine's outbox. Files come from the attach menu, a paste or a drop and go through the
// attachment preview.
#include "app_export.h"
#include "composer_logic.h"
#include "core/media/attachment_pending.h"
#include "core/models/conversation.h"
#include "widgets/compose/reply_suggestions_bar.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace quilta {

class AgentModeBanner;
class AutoSendController;
class AutoSendStrip;
class ChatController;
class ComposerCount;
class ReplyModeButton;
class ReplySuggestionsBar;
class ComposerField;
class ComposerVoice;
class IconBtn;
class MediaPickerPanel;
class MediaPopover;
class MentionList;
class ReplyChip;
class SendButton;

class QUILTA_APP_EXPORT Composer : public QWidget {
    Q_OBJECT
public:
    // The kinds of the attach menu, in their order.
    static const QStringList& attachKinds();  // "gallery", "file", "audio", "location"
    // Narrower than this (a conversation beside the side panel) the reply-mode button drops its
    // label, so the text field keeps about 300 px.
    static constexpr int kReplyLabelFrom = 600;

    Composer(ChatController& engine, QWidget* parent = nullptr);
    ~Composer() override;

    // The conversation written to. Switching keeps each conversation's draft in the engine.
    void setConversation(qint64 conversationId);
    qint64 conversationId() const { return conversationId_; }
    // The user may write here; without it the field is disabled and the buttons do nothing.
    void setCanWrite(bool canWrite);
    bool canWrite() const { return canWrite_; }
    // Inside another page: takes the keyboard focus once shown.
    void setEmbedded(bool embedded);

    // The page's entries.
    void focusField();
    // Re-reads the conversation's reply draft (after the page chose a message to reply to).
    void refreshReply();
    // Replaces the selection with `text`, caret after it.
    void insertText(const QString& text);
    // Replaces the whole text (a picked reply suggestion), drops the mentions and focuses.
    void useSuggestion(const QString& text);
    // Opens the preview for these files; completes when it has closed.
    QCoro::Task<void> attachFiles(QList<PendingAttachment> files);
    // Pastes files or a picture (through the preview), else the clipboard's text. Every paste
    // goes here: the paste keys, the context menu and the middle button (the selection).
    QCoro::Task<void> pasteSmart(QClipboard::Mode mode = QClipboard::Clipboard);
    // The send button and Enter. With translate-before-send on, waits for the translation and
    // sends it; `original` sends the text as typed.
    void send();
    QCoro::Task<void> sendMessage(bool original);
    // "Send original" of the translation strip.
    void sendOriginal();
    // "Retry" of the translation strip: translates the draft again.
    void retryTranslation();

    // Translate-before-send and reply modes, as the composer applies them now.
    bool sendAutoOn() const;
    QString sendLang() const;
    static QString defaultTranslateTarget();
    bool showReplyMode() const;
    bool isResolving() const { return resolving_; }
    AutoSendController* autoSend() const { return autoSend_; }
    AutoSendStrip* autoSendStrip() const { return autoSendStrip_; }
    ReplyModeButton* replyModeButton() const { return replyModeBtn_; }
    AgentModeBanner* agentBanner() const { return agentBanner_; }
    ReplySuggestionsBar* suggestionsBar() const { return suggestionsBar_; }

    // State, for the widget and for tests.
    QString text() const;
    const std::optional<MentionQuery>& mentionQuery() const { return query_; }
    const QList<MentionToken>& mentionTokens() const { return tokens_; }
    QList<ChatUser> candidates() const;
    ComposerField* field() const { return field_; }
    ComposerCount* counter() const { return count_; }
    ComposerVoice* voice() const { return voice_; }
    bool isPasting() const { return pasting_; }
    bool previewOpen() const { return previewOpen_; }

    // The emoji, GIF and sticker popover (composer_media.cpp).
    // The emoji button: closes the popover when open, else opens it with a fresh panel.
    void togglePanel();
    // Closes the popover (when open) and gives the focus back to the field.
    void closePanel();
    bool panelOpen() const { return panelOpen_; }
    MediaPopover* popover() const;
    MediaPickerPanel* panel() const;
    // An emoji from the panel: inserted at the selection; the popover stays open.
    void insertEmoji(const QString& emoji);
    // The translate button: the translate sheet, whose translation replaces the text.
    QCoro::Task<void> translateDraft();
    IconBtn* emojiButton() const { return emojiBtn_; }
    IconBtn* translateButton() const { return translateBtn_; }

    // Whether the attach menu offers "Location" for this conversation.
    static bool canShareLocation(qint64 conversationId, const std::optional<Conversation>& conversation);
    // The ids of the attach menu's entries.
    static QStringList attachMenuIds(bool canShareLocation);
    // Runs the attach button's action.
    QCoro::Task<void> attach();

    // The file picker (replaceable for tests): kind "gallery", "audio" or "file"; the chosen
    // paths, empty when cancelled. Throws when the picker cannot open.
    static std::function<QStringList(QWidget* parent, const QString& kind)>& pickFiles();
    // The attach menu (replaceable for tests): the ids offered; the chosen id, or none.
    static std::function<QCoro::Task<std::optional<QString>>(Composer*, QStringList ids)>& chooseAttachKind();

signals:
    // "Location" was chosen in the attach menu.
    void locationRequested(qint64 conversationId);
    // A notice shown as a toast (mentions that could not load, a picker that failed).
    void said(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ComposerKey onKey(const ComposerKeyInput& in);
    // A change of the field's text or caret; `announce` sends the typing signal.
    void onChanged(bool announce);
    void applyMention(const ChatUser& user);
    QCoro::Task<void> loadMentionCandidates();
    void rebuild();
    void onPrefs();
    void syncReplyMode();
    void syncSuggestionsWithRecorder();
    void resetMentions();
    void setFieldText(const QString& text, int caret);
    void dropFiles(const QStringList& paths);
    void say(const QString& text);
    void buildMediaButtons(QHBoxLayout* row);
    void syncMediaButtons(double box, bool hasText);
    static QCoro::Task<std::optional<QString>> defaultChooseAttachKind(Composer* composer, QStringList ids);

    QPointer<ChatController> engine_;
    qint64 conversationId_ = 0;
    bool canWrite_ = true;
    bool embedded_ = false;
    bool loading_ = false;       // the field is being filled from a draft
    bool pasting_ = false;
    bool previewOpen_ = false;
    bool focusedOnce_ = false;
    std::optional<MentionQuery> query_;
    QList<MentionToken> tokens_;
    QList<ChatUser> people_;
    QList<ChatUser> agents_;
    int mentionGeneration_ = 0;
    bool resolving_ = false;
    QString lastDraft_;

    MentionList* mentionList_ = nullptr;
    ReplyChip* replyChip_ = nullptr;
    QWidget* inputRow_ = nullptr;
    IconBtn* attachBtn_ = nullptr;
    IconBtn* emojiBtn_ = nullptr;
    IconBtn* translateBtn_ = nullptr;
    QPointer<MediaPopover> popover_;
    bool panelOpen_ = false;
    QWidget* fieldBox_ = nullptr;
    ComposerField* field_ = nullptr;
    SendButton* sendBtn_ = nullptr;
    ComposerCount* count_ = nullptr;
    ComposerVoice* voice_ = nullptr;
    AutoSendController* autoSend_ = nullptr;
    AutoSendStrip* autoSendStrip_ = nullptr;
    ReplyModeButton* replyModeBtn_ = nullptr;
    AgentModeBanner* agentBanner_ = nullptr;
    QPointer<ReplySuggestionsBar> suggestionsBar_;
    QWidget* column_ = nullptr;
};

}  // namespace quilta
