// The bodies of the list's rows: what their layout needs besides the model (the download rules,
// the signed-in user, the voice-note players, link previews, expanded notes), what a click on them
// does, and the live widgets some of them hold.
#include "screens/chat/message_list_view.h"

#include "core/base/fire_and_forget.h"
#include "core/media/attachment_ref.h"
#include "core/media/media_auto_download.h"
#include "core/net/session.h"
#include "screens/chat/bodies/audio_bubble.h"
#include "screens/chat/bodies/body_facts.h"
#include "widgets/media/attachment_download.h"

#include <QCoro/QCoroTask>
#include <QtCore/QScopedValueRollback>

#include <cmath>

namespace quilta {

namespace {

// Gathers what the audio player needs from one message. Without media info the duration is 0 and
// the waveform is empty, so a player can still be made for a message whose details are unknown.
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
    // Captures the message by value, because the bubble keeps this callback long after the
    // reference passed in here is gone.
    in.onDownload = [m] { fireAndForget(MediaAutoDownload::I().markDownloaded(m)); };
    return in;
}

// Each file of an album in turn; a failure of one is passed over.
QCoro::Task<void> downloadAlbumFiles(QList<Message> messages, QPointer<QWidget> context) {
    // The list is a by-value parameter, so it lives in the coroutine's own frame and these
    // references stay valid across each wait, even if the row that supplied it is rebuilt
    // meanwhile.
    for (const Message& m : messages) {
        // no temporaries inside a co_await expression (GCC 12 may destroy them twice)
        const AttachmentRef ref = AttachmentRef::fromMessage(m);
        try {
            co_await AttachmentDownload::download(ref, context);
        } catch (...) {
        }
        // The view may be destroyed during a download. If it goes away while the second of five
        // files is loading, the third is not started.
        if (!context) co_return;
    }
}

}  // namespace

// Fills in what the layout of one row depends on outside the model. It is const but not free of
// effects: it records the preview used for onEmbedsChanged to compare later, and creates or
// refreshes the row's audio player.
void MessageListView::fillBodyState(const MessageListRow& row, RowViewState& state) const {
    const Message& m = row.message;
    state.userId = userId_ >= 0 ? userId_ : Session::I().userId();
    state.noteExpanded = noteExpanded_.contains(row.key);
    if (!row.album.isEmpty()) {
        // One member that may not load holds back the whole album. The early return also means
        // album rows get neither a link preview nor an audio player.
        for (const Message& a : row.album) state.allowsMedia = state.allowsMedia && MediaAutoDownload::I().allows(a);
        return;
    }
    // A message of no kind known to the download rules has nothing to hold back, so it counts as
    // allowed.
    state.allowsMedia = MediaAutoDownload::I().kindOf(m).isEmpty() || MediaAutoDownload::I().allows(m);
    if (embeds_ && !m.body().trimmed().isEmpty()) {
        state.linkPreview = embeds_->linkPreviewFor(m);
        // An absent preview is recorded too, so that its later arrival shows up as a difference
        // and the row is laid out again.
        previewsUsed_.insert(row.key, state.linkPreview);
    }
    if (bubbleBodyKind(m) != BubbleBody::Audio) return;
    // Creates an empty entry on first use. The reference is used down to the end of the method, so
    // nothing in between may insert into audio_.
    LiveAudio& live = audio_[row.key];
    if (!live.bubble) {
        auto* self = const_cast<MessageListView*>(this);
        live.bubble = new AudioBubble(audioInputsOf(m), self);
        // The key is copied for the lambda, which outlives the row reference. Players are found
        // again by key because row indexes shift as messages come and go.
        const QString key = row.key;
        connect(live.bubble, &AudioBubble::changed, self, [self, key] { self->onAudioChanged(key); });
        // The download permission is compared separately, since the rules can change while the
        // message stays equal.
        live.message = m;
    } else if (!(live.message == m) || live.bubble->inputs().autoLoad != MediaAutoDownload::I().allows(m)) {
        // the row is being laid out now: no change notice back into the list
        const QSignalBlocker quiet(live.bubble);
        live.bubble->setInputs(audioInputsOf(m));
        live.message = m;
    }
    if (!live.bubble->inputs().uploadKey.isEmpty()) {
        const QSignalBlocker quiet(live.bubble);
        // An upload with no recorded progress reads as 0, because value() returns a default for a
        // missing key.
        live.bubble->setUploadProgress(uploadProgress_.value(live.bubble->inputs().uploadKey));
    }
    // Remembers the height this layout is built on; onAudioChanged compares against it to tell a
    // repaint from a real change of row height.
    live.height = live.bubble->height();
    state.audio = live.bubble;
}

// Answers a player's change notice. A new height costs a layout of that row, while any other
// change, such as moving playback, needs only the repaint at the end.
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

// Expansion is stored by row key, so it survives relayouts and shifting indexes. Asking for the
// state a note already has returns before any layout work.
void MessageListView::setNoteExpanded(const QString& key, bool expanded) {
    if (expanded == noteExpanded_.contains(key)) return;
    if (expanded) noteExpanded_.insert(key);
    else noteExpanded_.remove(key);
    if (model_) invalidateRow(model_->indexOfKey(key));
    relayout();
}

// Replaces the whole table, then passes the values on to players already made. Players made later
// read the stored table in fillBodyState, so both paths must use the same upload key.
void MessageListView::setUploadProgress(const QHash<QString, double>& progress) {
    uploadProgress_ = progress;
    for (const LiveAudio& a : std::as_const(audio_)) {
        if (a.bubble && !a.bubble->inputs().uploadKey.isEmpty())
            a.bubble->setUploadProgress(progress.value(a.bubble->inputs().uploadKey));
    }
}

// A negative id means none was set, and fillBodyState then takes the session's user. As any row
// may depend on the user, the reset width makes relayout go through them all.
void MessageListView::setUserId(qint64 userId) {
    if (userId == userId_) return;
    userId_ = userId;
    width_ = -1;
    relayout();
}

// Carries out a click on part of a row's body. True means the hit belonged to a body, even if
// nothing could be done, such as an album index out of range; false leaves it to the caller.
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
        // Releases every member of an album, matching fillBodyState, where a single held member
        // keeps the whole album gated.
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
        // value() is used rather than operator[], so a click on a row without a player does not
        // leave an empty entry behind.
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


// The live widgets of the list's rows (see MessageEmbeds): made while their row is in view (plus
// a margin), placed over the box the row reserved, kept while the row stays, let go when it leaves.
namespace {
constexpr double kEmbedListPadV = 12;  // the list's padding above the first row
}  // namespace

// Swaps the provider. The widgets came from the old one, so they are disposed of before the tables
// of sizes and slots are emptied and the rows are laid out with the new provider's answers.
void MessageListView::setEmbeds(MessageEmbeds* embeds) {
    if (embeds_ == embeds) return;
    if (embeds_) disconnect(embeds_, nullptr, this, nullptr);
    embeds_ = embeds;
    // queued: a provider may notice a change while the list is placing its widgets
    if (embeds_) connect(embeds_, &MessageEmbeds::slotsChanged, this, &MessageListView::onEmbedsChanged, Qt::QueuedConnection);
    for (LiveEmbed& e : live_) disposeEmbed(e.widget);
    live_.clear();
    embedSizes_.clear();
    slotsUsed_.clear();
    width_ = -1;  // every row is laid out again with its slot
    relayout();
}

// Null both when the row has no entry and when its widget was destroyed elsewhere, which leaves
// the entry with an empty pointer.
QWidget* MessageListView::embedWidget(const QString& key) const {
    const auto it = live_.constFind(key);
    return it == live_.constEnd() ? nullptr : it->widget.data();
}

int MessageListView::liveEmbedCount() const {
    int n = 0;
    for (const LiveEmbed& e : live_) n += e.widget ? 1 : 0;
    return n;
}

// Selection mode takes 34 from the row, but leaves at least 60: a row of 400 gives 366, one of 80
// gives 60. Slots and widgets must both be measured with this value, or they would disagree about
// the box.
double MessageListView::embedMaxWidth(const MessageListRow& row) const {
    const double w = row.selecting ? qMax(60.0, rowWidth() - 34) : rowWidth();
    return bubbleContentMaxWidth(w, row.message.isMine());
}

void MessageListView::disposeEmbed(QWidget* widget) {
    if (!widget) return;
    // Deletion waits for the event loop, so without hiding it first the widget would stay on
    // screen until then.
    widget->hide();
    // later: the widget may be the one whose event led here
    widget->deleteLater();
}

// Brings the live widgets in line with the rows in view: walks the visible range, creates, updates
// and places a widget for each reserved box, then drops every entry the walk did not keep.
void MessageListView::syncEmbeds() {
    // Creating, moving or showing a widget can trigger events that lead back here. A nested run
    // would change live_ while the outer one still holds a reference into it.
    if (syncingEmbeds_) return;
    const QScopedValueRollback guard(syncingEmbeds_, true);
    QSet<QString> keep;
    if (model_ && embeds_ && !heights_.isEmpty()) {
        ensureTops();
        const double vh = viewport()->height();
        // Content shorter than the viewport sits at its bottom: 500 of content in a viewport of
        // 800 is shifted down by 300. Both ends of the walk must count this in.
        const double shift = qMax(0.0, vh - contentHeight());
        for (int i = firstRowBelow(scrollTop_ - shift - kEmbedMargin); i < heights_.size(); ++i) {
            // With no shift, a viewport of 800 and a scroll position of 2000, the walk ends at the
            // first row whose top is at least 2788 plus the margin.
            if (shift + kEmbedListPadV + tops_[i] - scrollTop_ >= vh + kEmbedMargin) break;
            // a row with an estimated height has no settled place yet
            if (!measured_[i]) continue;
            const MessageListRow& row = model_->row(i);
            if (row.kind != MessageListRow::Kind::Message) continue;
            // Called before the box is checked, because a row may have no box yet precisely for
            // lack of what this call asks for.
            embeds_->rowShown(row.message);
            const QRectF box = layoutFor(i)->embedRect();
            if (box.isEmpty()) continue;
            const double maxWidth = embedMaxWidth(row);
            LiveEmbed& e = live_[row.key];
            // The provider is consulted only if the message or the width changed; when it refuses
            // the change, the widget is replaced below.
            if (e.widget && !(e.message == row.message && e.maxWidth == maxWidth) &&
                !embeds_->update(e.widget, row.message, maxWidth)) {
                disposeEmbed(e.widget);
                e.widget = nullptr;
            }
            if (!e.widget) {
                e.widget = embeds_->create(row.message, maxWidth, viewport());
                if (!e.widget) {
                    // The lookup above already inserted an entry, so it is taken out again when
                    // the provider makes no widget.
                    live_.remove(row.key);
                    continue;
                }
            }
            e.message = row.message;
            e.maxWidth = maxWidth;
            keep.insert(row.key);
            const QRect rect = visualRect(i);
            // While a row is being swiped, its widget has to move along with the painted bubble.
            const double dx = swiping_ && row.key == pressKey_ ? swipe_.offset : 0;
            e.widget->setGeometry(box.translated(rect.left() + dx, rect.top()).toAlignedRect());
            if (!e.widget->isVisible()) e.widget->show();
            // the widget knows its size better than the estimate the row was laid out with
            const QSizeF want = e.widget->sizeHint();
            // A box of 120.4 against a hint of 120 is left alone; a hint of 180 is stored for the
            // next layout. That layout is only scheduled, because this loop is still reading the
            // row positions.
            if (want.isValid() && std::abs(want.height() - box.height()) >= 1) {
                embedSizes_.insert(row.key, want);
                invalidateRow(i);
                embedRelayout_.start();
            }
        }
    }
    // Without a model or provider nothing was kept, so this removes all widgets.
    for (auto it = live_.begin(); it != live_.end();) {
        if (it->widget && keep.contains(it.key())) {
            ++it;
            continue;
        }
        disposeEmbed(it->widget);
        it = live_.erase(it);
    }
    peakLive_ = qMax(peakLive_, int(live_.size()));
}

// Compares every live widget's wanted size with its box, width included, which syncEmbeds does not
// check. All differences are collected first so that they share one relayout.
void MessageListView::checkEmbedSizes() {
    if (!model_) return;
    bool changed = false;
    for (auto it = live_.cbegin(); it != live_.cend(); ++it) {
        if (!it->widget) continue;
        const int row = model_->indexOfKey(it.key());
        const QSizeF want = it->widget->sizeHint();
        if (row < 0 || !want.isValid()) continue;
        const QRectF box = layoutFor(row)->embedRect();
        if (std::abs(box.height() - want.height()) < 1 && std::abs(box.width() - want.width()) < 1) continue;
        embedSizes_.insert(it.key(), want);
        invalidateRow(row);
        changed = true;
    }
    if (changed) relayout();
}

// Finds the rows whose slot or preview differs from what their last layout used, and lays out only
// those.
void MessageListView::onEmbedsChanged() {
    if (!model_ || !embeds_) return;
    bool changed = false;
    for (int i = 0; i < model_->rowCount(); ++i) {
        const MessageListRow& row = model_->row(i);
        const auto used = slotsUsed_.constFind(row.key);
        if (used == slotsUsed_.constEnd()) continue;  // laid out later with the current slot
        const std::optional<RowEmbedSlot> now = embeds_->slotFor(row.message, embedMaxWidth(row));
        const auto preview = previewsUsed_.constFind(row.key);
        const bool previewChanged = preview != previewsUsed_.constEnd() && *preview != embeds_->linkPreviewFor(row.message);
        if (now == *used && !previewChanged) continue;
        // The remembered size belonged to the old slot and would distort the new one.
        embedSizes_.remove(row.key);
        // A widget survives a change within the same kind of slot; it goes when the slot
        // disappears, appears or changes kind.
        if (auto live = live_.find(row.key); live != live_.end() && (!now || !*used || now->kind != (*used)->kind)) {
            disposeEmbed(live->widget);
            live_.erase(live);
        }
        invalidateRow(i);
        changed = true;
    }
    // widgets that stay take the provider's news (a download rule that now allows previews)
    for (auto it = live_.begin(); it != live_.end(); ++it)
        if (it->widget) embeds_->update(it->widget, it->message, it->maxWidth);
    if (changed) relayout();
}

}  // namespace quilta
