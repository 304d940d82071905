/*
 * Switches the composer between the send button, the microphone and the two recording bars. A
 * change in the recorder and a sync() from the composer both end in apply(), which works out what
 * is visible from the recorder's stage, hasText_ and canWrite_. A finished note goes from the
 * recorder through deliver() to the engine's sender, for the conversation set at that moment.
 */
#include "screens/chat/voice/composer_voice.h"

#include "chat/engine/chat_controller.h"
#include "screens/chat/composer/composer_count.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>

namespace quilta {

ComposerVoice::ComposerVoice(ChatController* engine, QWidget* row, QBoxLayout* rowLayout, QWidget* sendButton,
                             QBoxLayout* column, QWidget* counter, QObject* parent)
    : QObject(parent), engine_(engine), row_(row), sendButton_(sendButton), counter_(counter) {
    QPointer<ComposerVoice> self(this);
    recorder_ = new VoiceRecorderController(
        [self](bool on) {
            if (self && self->engine_ && self->conversationId_ != 0) self->engine_->sendTyping(self->conversationId_, on, true);
        },
        [self](VoiceSend note) {
            return deliver(self ? self->engine_ : QPointer<ChatController>(), self ? self->conversationId_ : 0, std::move(note));
        },
        nullptr, this);
    mic_ = new MicHoldButton(recorder_, row);
    // A button that is not in the layout has index -1, so the microphone then goes to position 0.
    if (rowLayout) rowLayout->insertWidget(rowLayout->indexOf(sendButton) + 1, mic_, 0, Qt::AlignBottom);
    bar_ = new VoiceRecordingBar(recorder_, row ? row->parentWidget() : nullptr);
    bar_->hide();
    if (column) column->insertWidget(column->indexOf(row) + 1, bar_);
    overlay_ = new VoiceRecordingBar(recorder_, row ? row->parentWidget() : nullptr);
    overlay_->setObjectName(QStringLiteral("voice-recording-overlay"));
    overlay_->setAutoFillBackground(true);
    overlay_->hide();
    if (row) row->installEventFilter(this);
    connect(recorder_, &VoiceRecorderController::changed, this, &ComposerVoice::apply);
    apply();
}

ComposerVoice::~ComposerVoice() {
    // Disposed here because the recorder is a child and is deleted only in ~QObject, after engine_
    // and conversationId_ are gone; its last typing signal still reads them.
    if (recorder_) recorder_->dispose();
}

QCoro::Task<void> ComposerVoice::deliver(QPointer<ChatController> engine, qint64 conversationId, VoiceSend note) {
    if (!engine || conversationId == 0) co_return;
    const QString path = note.path;
    const QString name = note.fileName;
    const QString caption;
    const QList<int> wave = note.waveform;
    co_await engine->sender().sendAttachment(conversationId, path, name, caption, note.durationMs, wave);
}

void ComposerVoice::sync(bool hasText, bool canWrite) {
    hasText_ = hasText;
    canWrite_ = canWrite;
    apply();
}

void ComposerVoice::apply() {
    const VoiceStage stage = recorder_->stage();
    // Text typed during a recording does not bring the send button back until the recorder is no
    // longer busy.
    micShown_ = !hasText_ || recorder_->busy();
    if (sendButton_) sendButton_->setVisible(!micShown_);
    mic_->setVisible(micShown_);
    mic_->setMicEnabled(canWrite_);
    const bool replace = stage == VoiceStage::locked || stage == VoiceStage::preview;
    // The row stays visible while holding, since the pressed microphone button sits in it.
    if (row_) row_->setVisible(!replace);
    bar_->setVisible(replace);
    const bool holding = stage == VoiceStage::holding;
    if (holding && row_) {
        // over the row, leaving the button under the pointer uncovered
        QRect r = row_->geometry();
        // The button's position is relative to the row, the overlay's to the row's parent: with
        // the row at x 10 and the button at 300, the overlay ends at 309 and the button starts at
        // 310.
        r.setRight(mic_->geometry().left() + row_->geometry().left() - 1);
        overlay_->setGeometry(r);
        overlay_->raise();
    }
    overlay_->setVisible(holding);
    if (counter_) {
        // The stage is still idle while the recorder starts, so starting() is tested as well.
        if (stage == VoiceStage::idle && !recorder_->starting()) {
            if (auto* count = qobject_cast<ComposerCount*>(counter_.data())) count->refresh();
        } else {
            counter_->setVisible(false);
        }
    }
}

bool ComposerVoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == row_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && overlay_->isVisible())
        apply();
    return QObject::eventFilter(watched, event);
}

}  // namespace quilta
