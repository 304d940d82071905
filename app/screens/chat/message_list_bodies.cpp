// The painted bodies of the list's rows: what their layout needs besides the model (the download
// rules, the signed-in user, the voice-note players, link previews, expanded notes) and what a
// click on them does.
#include "screens/chat/message_list_view.h"

#include "core/base/fire_and_forget.h"
#include "core/media/attachment_ref.h"
#include "core/media/media_auto_download.h"
#include "core/net/session.h"
#include "screens/chat/bodies/audio_bubble.h"
#include "screens/chat/bodies/body_facts.h"
#include "widgets/media/attachment_download.h"

#include <QCoro/QCoroTask>

namespace quilta {

namespace {

AudioBubbleInputs audioInputsOf(const Message& m) {
    AudioBubbleInputs in;
    in.url = audioPlayAddress(m);
    in.title = m.attachmentName();
    in.mine = m.isMine();
    const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
    in.durationMs = am ? am->durationMs : 0;
    in.uploadKey = audioUploadKey(m);
    in.waveform = am ? am->waveform : QList<int>{};
    in.messageId = m.id();
    in.autoLoad = MediaAutoDownload::I().allows(m);
    in.sizeBytes = m.attachmentSizeBytes();
    in.onDownload = [m] { fireAndForget(MediaAutoDownload::I().markDownloaded(m)); };
    return in;
}

// Each file of an album in turn; a failure of one is passed over.
QCoro::Task<void> downloadAlbumFiles(QList<Message> messages, QPointer<QWidget> context) {
    for (const Message& m : messages) {
        // no temporaries inside a co_await expression (GCC 12 may destroy them twice)
        const AttachmentRef ref = AttachmentRef::fromMessage(m);
        try {
            co_await AttachmentDownload::download(ref, context);
        } catch (...) {
        }
        if (!context) co_return;
    }
}

}  // namespace

void MessageListView::fillBodyState(const MessageListRow& row, RowViewState& state) const {
    const Message& m = row.message;
    state.userId = userId_ >= 0 ? userId_ : Session::I().userId();
    state.noteExpanded = noteExpanded_.contains(row.key);
    if (!row.album.isEmpty()) {
        for (const Message& a : row.album) state.allowsMedia = state.allowsMedia && MediaAutoDownload::I().allows(a);
        return;
    }
    state.allowsMedia = MediaAutoDownload::I().kindOf(m).isEmpty() || MediaAutoDownload::I().allows(m);
    if (embeds_ && !m.body().trimmed().isEmpty()) {
        state.linkPreview = embeds_->linkPreviewFor(m);
        previewsUsed_.insert(row.key, state.linkPreview);
    }
    if (bubbleBodyKind(m) != BubbleBody::Audio) return;
    LiveAudio& live = audio_[row.key];
    if (!live.bubble) {
        auto* self = const_cast<MessageListView*>(this);
        live.bubble = new AudioBubble(audioInputsOf(m), self);
        const QString key = row.key;
        connect(live.bubble, &AudioBubble::changed, self, [self, key] { self->onAudioChanged(key); });
        live.message = m;
    } else if (!(live.message == m) || live.bubble->inputs().autoLoad != MediaAutoDownload::I().allows(m)) {
        // the row is being laid out now: no change notice back into the list
        const QSignalBlocker quiet(live.bubble);
        live.bubble->setInputs(audioInputsOf(m));
        live.message = m;
    }
    if (!live.bubble->inputs().uploadKey.isEmpty()) {
        const QSignalBlocker quiet(live.bubble);
        live.bubble->setUploadProgress(uploadProgress_.value(live.bubble->inputs().uploadKey));
    }
    live.height = live.bubble->height();
    state.audio = live.bubble;
}

void MessageListView::onAudioChanged(const QString& key) {
    auto it = audio_.find(key);
    if (it == audio_.end() || !model_) return;
    // the name line comes and goes with the duration: the row's height follows
    if (it->bubble->height() != it->height) {
        it->height = it->bubble->height();
        invalidateRow(model_->indexOfKey(key));
        relayout();
    }
    viewport()->update();
}

void MessageListView::onMediaRulesChanged() {
    width_ = -1;  // every row is laid out again under the new rules
    relayout();
}

void MessageListView::setNoteExpanded(const QString& key, bool expanded) {
    if (expanded == noteExpanded_.contains(key)) return;
    if (expanded) noteExpanded_.insert(key);
    else noteExpanded_.remove(key);
    if (model_) invalidateRow(model_->indexOfKey(key));
    relayout();
}

void MessageListView::setUploadProgress(const QHash<QString, double>& progress) {
    uploadProgress_ = progress;
    for (const LiveAudio& a : std::as_const(audio_)) {
        if (a.bubble && !a.bubble->inputs().uploadKey.isEmpty())
            a.bubble->setUploadProgress(progress.value(a.bubble->inputs().uploadKey));
    }
}

void MessageListView::setUserId(qint64 userId) {
    if (userId == userId_) return;
    userId_ = userId;
    width_ = -1;
    relayout();
}

bool MessageListView::handleBodyHit(const RowHit& hit, const MessageListRow& row) {
    const Message& m = row.message;
    auto albumAt = [&](int i) -> const Message* {
        return i >= 0 && i < row.album.size() ? &row.album[i] : nullptr;
    };
    switch (hit.kind) {
    case RowHit::Kind::OpenMedia:
        emit openAttachmentRequested(hit.value, hit.name, m);
        return true;
    case RowHit::Kind::Gate:
        if (row.album.isEmpty()) {
            fireAndForget(MediaAutoDownload::I().markDownloaded(m));
        } else {
            for (const Message& a : row.album) fireAndForget(MediaAutoDownload::I().markDownloaded(a));
        }
        return true;
    case RowHit::Kind::Download: {
        const Message* target = row.album.isEmpty() ? &m : albumAt(hit.index);
        if (target) fireAndForget(AttachmentDownload::download(AttachmentRef::fromMessage(*target), this));
        return true;
    }
    case RowHit::Kind::VideoPlay:
    case RowHit::Kind::VideoFullscreen:
        if (embeds_) embeds_->activate(m, hit.kind == RowHit::Kind::VideoFullscreen);
        return true;
    case RowHit::Kind::FileOpen:
        emit fileOpenRequested(m);
        return true;
    case RowHit::Kind::AudioPlay:
    case RowHit::Kind::AudioSeek:
    case RowHit::Kind::AudioSpeed: {
        AudioBubble* b = audio_.value(row.key).bubble;
        if (!b) return true;
        if (hit.kind == RowHit::Kind::AudioPlay) b->toggle();
        else if (hit.kind == RowHit::Kind::AudioSeek) b->seekFraction(hit.fraction);
        else b->cycleSpeed();
        return true;
    }
    case RowHit::Kind::NoteToggle:
        setNoteExpanded(row.key, !noteExpanded(row.key));
        return true;
    case RowHit::Kind::LinkCard:
        emit linkActivated(hit.value);
        return true;
    case RowHit::Kind::AlbumTile:
        emit albumOpenRequested(row.album, hit.index);
        return true;
    case RowHit::Kind::AlbumRow:
        if (const Message* a = albumAt(hit.index)) emit fileOpenRequested(*a);
        return true;
    case RowHit::Kind::DownloadAll:
        fireAndForget(downloadAlbumFiles(row.album, QPointer<QWidget>(this)));
        return true;
    case RowHit::Kind::ForwardAll:
        emit albumForwardAllRequested(row.album);
        return true;
    case RowHit::Kind::Translate:
        handleTranslateHit(hit, row);
        return true;
    default:
        return false;
    }
}

}  // namespace quilta
