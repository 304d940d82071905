#pragma once
// The voice-note part of the composer: one recorder per composer, the microphone button in place
// of the send button while there is nothing to send (or a recording is under way), and the
// recording bar: over the kept input row while holding, instead of it when locked or previewing.
#include "app_export.h"
#include "screens/chat/voice/voice_recorder_controller.h"
#include "screens/chat/voice/voice_widgets.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QBoxLayout;

namespace quilta {

class ChatController;

class QUILTA_APP_EXPORT ComposerVoice : public QObject {
    Q_OBJECT
public:
    // `row`: the composer's input row; `rowLayout`: its layout, where the button goes after
    // `sendButton`; `column`: the layout holding the row, where the bar goes after it; `counter`:
    // shown only while idle.
    ComposerVoice(ChatController* engine, QWidget* row, QBoxLayout* rowLayout, QWidget* sendButton, QBoxLayout* column,
                  QWidget* counter, QObject* parent);
    ~ComposerVoice() override;

    void setConversation(qint64 conversationId) { conversationId_ = conversationId; }
    // The composer's state: trimmed text present, and whether the user may write.
    void sync(bool hasText, bool canWrite);

    VoiceRecorderController* recorder() const { return recorder_; }
    MicHoldButton* micButton() const { return mic_; }
    VoiceRecordingBar* bar() const { return bar_; }
    // Whether the microphone stands where the send button was.
    bool micShown() const { return micShown_; }

    static QCoro::Task<void> deliver(QPointer<ChatController> engine, qint64 conversationId, VoiceSend note);

private:
    void apply();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<ChatController> engine_;
    qint64 conversationId_ = 0;
    QPointer<QWidget> row_;
    QPointer<QWidget> sendButton_;
    QPointer<QWidget> counter_;
    VoiceRecorderController* recorder_ = nullptr;
    MicHoldButton* mic_ = nullptr;
    VoiceRecordingBar* bar_ = nullptr;      // locked and preview: in the column
    VoiceRecordingBar* overlay_ = nullptr;  // holding: over the input row
    bool hasText_ = false;
    bool canWrite_ = true;
    bool micShown_ = true;
};

}  // namespace quilta
