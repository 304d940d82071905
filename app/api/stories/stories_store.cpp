/*
 * Holds the story feed and the queue of stories still being sent, and keeps both in step with the
 * server. A refresh replaces the authors, puts back what only this device knows, drops queue items
 * the feed now carries, then restarts polling and waiting uploads. Uploads run one at a time, with
 * a copy in the outbox where one could be stored. notify() raises a revision number that makes the
 * derived lists rebuild at the next read. Coroutines check a QPointer before touching the store
 * after an await; the feed and the poll also compare a generation number that clear() raises.
 */
#include "api/stories/stories_store.h"

#include "api/stories/story_export_files.h"

#include "api/stories/stories_api.h"
#include "api/stories/story_media_cache.h"
#include "api/stories/story_outbox.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/session.h"
#include "core/text/i18n.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <algorithm>

namespace quilta {

Q_LOGGING_CATEGORY(lcStories, "quilta-stories")

using namespace Qt::Literals::StringLiterals;

namespace {

// Holds a pointer rather than the store itself, so resetForTest() can destroy the store and the
// next I() builds a new one.
std::unique_ptr<StoriesStore>& storiesInstance() {
    static std::unique_ptr<StoriesStore> store;
    return store;
}

// Accepts a number or whole digits in text. "abc", "40.5", true, null and a missing key give the
// fallback.
int limitOr(const QJsonObject& limits, const QString& key, int fallback) {
    const QJsonValue v = limits.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    bool numeric = v.isDouble();
    if (!numeric && v.isString()) v.toString().trimmed().toLongLong(&numeric);
    return numeric ? int(asInt(v, fallback)) : fallback;
}

QDateTime storyLocalNow() { return QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs()); }

// Qt prints a plain local time without its offset, so the time is first tied to a fixed one: nine
// o'clock at UTC+9 ends in 09:00:00+09:00.
QString storyIsoLocal(const QDateTime& t) {
    const QDateTime local = t.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

bool emptyThumbValue(const QJsonValue& v) {
    const QString t = asStr(v);
    return t.isEmpty();
}

// Newest first; an author without a dated latest story counts as 1 January 2000. Each author's
// time is read once, not at every comparison.
void sortByLatest(QList<StoryAuthorPtr>& list) {
    const qint64 floor = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    QList<QPair<qint64, StoryAuthorPtr>> keyed;
    keyed.reserve(list.size());
    for (const StoryAuthorPtr& a : list) {
        const std::optional<QDateTime> at = a->latestAt();
        keyed.append({at ? at->toMSecsSinceEpoch() : floor, a});
    }
    // Stable, so authors with equal times, the undated ones among them, keep the server's order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (qsizetype i = 0; i < keyed.size(); ++i) list[i] = keyed.at(i).second;
}

}  // namespace

// One snapshot of the lists computed from authors_ and queue_, valid for a single revision.
struct StoriesStore::Derived {
    // The largest 64-bit value, out of practical reach for a counter raised by one, so an unfilled
    // snapshot passes for no real revision.
    quint64 revision = ~quint64(0);
    StoryAuthorPtr me;
    QList<StoryAuthorPtr> others, recent, viewed, viewerOrder, unseen;
    QHash<qint64, StoryAuthorPtr> byUser;
};

StoriesStore& StoriesStore::I() {
    auto& store = storiesInstance();
    if (!store) store.reset(new StoriesStore());
    return *store;
}

// Coroutines still awaiting an answer find their QPointer null once the store is destroyed.
void StoriesStore::resetForTest() {
    auto& store = storiesInstance();
    if (store) store->stop();
    store.reset();
}

// The revision goes up before the signal, so a slot that reads a derived list gets the new state.
// A change to the authors, the queue or a seen mark has to end here, or the getters go on
// returning the old lists.
void StoriesStore::notify() {
    ++revision_;
    emit changed();
}

// ---- Derived views ----

StoryAuthorPtr StoriesStore::myAuthor() const {
    for (const StoryAuthorPtr& a : authors_)
        if (a->mine) return a;
    return nullptr;
}

// Rebuilds only when the revision has moved. The reference lasts until the next rebuild, which is
// why the public getters copy out of it.
const StoriesStore::Derived& StoriesStore::derived() const {
    if (derived_ && derived_->revision == revision_) return *derived_;
    auto d = std::make_shared<Derived>();
    d->revision = revision_;

    // Me: my author and the queue items the feed does not carry yet.
    const StoryAuthorPtr mine = myAuthor();
    QSet<qint64> mineIds;
    if (mine)
        for (const StoryItemPtr& s : mine->stories) mineIds.insert(s->id());
    QList<StoryItemPtr> extra;
    // An item without a server id (below 1) always counts as extra; one with an id does so only
    // until the feed lists it. A story just uploaded thus neither vanishes nor shows twice.
    for (const StoryItemPtr& q : queue_)
        if (q->id() < 1 || !mineIds.contains(q->id())) extra.append(q);
    if (!extra.isEmpty()) {
        // A new author is built because the feed's object is shared with authors_: appending there
        // would add the queue items again at every rebuild.
        auto merged = std::make_shared<StoryAuthor>();
        const std::optional<ChatUser>& user = Session::I().user();
        // The session user stands in while the feed has no author of mine; without a user the id
        // is 0 and the name empty.
        merged->userId = mine ? mine->userId : (user ? user->id() : 0);
        merged->name = mine ? mine->name : (user ? user->name() : QString());
        merged->avatarUrl = mine ? mine->avatarUrl : (user ? user->avatarUrl() : QString());
        merged->mine = true;
        if (mine) merged->stories = mine->stories;
        merged->stories += extra;
        d->me = merged;
    } else {
        d->me = mine;
    }

    for (const StoryAuthorPtr& a : authors_) {
        if (a->mine) continue;
        d->others.append(a);
        if (!a->allSeen()) d->unseen.append(a);
        // The first entry with stories wins for a user id. Entries marked as mine were skipped
        // above, so authorOf() does not find them.
        if (!a->stories.isEmpty() && !d->byUser.contains(a->userId)) d->byUser.insert(a->userId, a);
    }
    // The same authors as unseen, but this copy is sorted below while unseen keeps the feed's
    // order.
    d->recent = d->unseen;
    for (const StoryAuthorPtr& a : d->others)
        if (a->allSeen()) d->viewed.append(a);
    sortByLatest(d->recent);
    sortByLatest(d->viewed);
    // My own stories come first, then authors with something unseen, then those fully seen. An
    // unseen author from 09:00 therefore precedes a seen one from 10:00.
    if (d->me) d->viewerOrder.append(d->me);
    d->viewerOrder += d->recent;
    d->viewerOrder += d->viewed;
    derived_ = d;
    return *derived_;
}

StoryAuthorPtr StoriesStore::me() const { return derived().me; }
QList<StoryAuthorPtr> StoriesStore::others() const { return derived().others; }
QList<StoryAuthorPtr> StoriesStore::recent() const { return derived().recent; }
QList<StoryAuthorPtr> StoriesStore::viewed() const { return derived().viewed; }
QList<StoryAuthorPtr> StoriesStore::viewerOrder() const { return derived().viewerOrder; }
QList<StoryAuthorPtr> StoriesStore::unseenAuthors() const { return derived().unseen; }
StoryAuthorPtr StoriesStore::authorOf(qint64 userId) const { return derived().byUser.value(userId); }

// Each feed builds new item objects, so a pointer held by a screen can be outdated; this finds the
// current object by id. An item not yet accepted has no id to search for and is returned as it is.
// The feed wins over the queue, and null means that neither has the story now.
StoryItemPtr StoriesStore::live(const StoryItemPtr& item) const {
    if (!item) return nullptr;
    const qint64 id = item->id();
    if (id < 1) return item;
    for (const StoryAuthorPtr& a : authors_)
        for (const StoryItemPtr& s : a->stories)
            if (s->id() == id) return s;
    for (const StoryItemPtr& q : queue_)
        if (q->id() == id) return q;
    return nullptr;
}

// ---- Life cycle ----

void StoriesStore::armRefresh() {
    QPointer<StoriesStore> self(this);
    refreshTimer_ = Clock::I().startTimer(kRefreshMs, [self] {
        if (!self) return;
        // The next round is armed before this refresh starts, so a slow or failed request does not
        // end the cycle.
        self->armRefresh();
        fireAndForget(self->refresh());
    });
}

void StoriesStore::start() {
    // Exported photos left by an earlier run go; those still waiting in this run's queue stay.
    QSet<QString> waiting;
    for (const StoryItemPtr& q : queue_)
        if (q->draft && !q->draft->file.isEmpty()) waiting.insert(QFileInfo(q->draft->file).absoluteFilePath());
    StoryExportFiles::sweep(waiting);
    takeUpOutbox();
    // A repeated start() keeps the running timer instead of adding a second cycle.
    if (!refreshTimer_) armRefresh();
    fireAndForget(refresh());
}

void StoriesStore::keep(const StoryItemPtr& item) {
    // The outbox key marks an item as already stored, so a second call does nothing. If put()
    // stores nothing, the key stays empty and the upload goes on without a kept copy.
    if (!item || !item->draft || !item->outboxKey.isEmpty()) return;
    StoryOutboxEntry entry;
    entry.draft = *item->draft;
    entry.createdAt = asStr(item->record().value(u"created_at"_s));
    entry.expiresAt = asStr(item->record().value(u"expires_at"_s));
    if (const std::optional<StoryOutboxEntry> stored = StoryOutbox::put(entry)) item->outboxKey = stored->key;
}

// The stories an earlier run left unsent join the queue: those that waited, or failed without
// an answer, go again now; those the server refused stay failed until retried or discarded.
void StoriesStore::takeUpOutbox() {
    // Entries whose key a queue item already holds are skipped, so a second start() does not queue
    // a story twice.
    QSet<QString> queued;
    for (const StoryItemPtr& q : queue_)
        if (!q->outboxKey.isEmpty()) queued.insert(q->outboxKey);
    bool added = false;
    for (const StoryOutboxEntry& e : StoryOutbox::entries()) {
        if (queued.contains(e.key)) continue;
        const StoryItemPtr item = queuedItem(e.draft, e.createdAt, e.expiresAt);
        item->outboxKey = e.key;
        item->failed = e.failed && !e.retryable;
        item->error = item->failed ? e.error : QString();
        // The earlier run ended while this upload awaited its answer, so the server may or may not
        // have it. The failed mark keeps the pump away, retryable lets retryWhenBack() pick it up,
        // and unsettled makes that method look in the feed first.
        if (e.inFlight) {
            // Not sent again before the feed says the server does not have it.
            item->failed = true;
            item->retryable = true;
            item->unsettled = true;
        }
        queue_.append(item);
        added = true;
        qCInfo(lcStories) << "taking up an unsent story again";
    }
    if (!added) return;
    notify();
    fireAndForget(pump());
}

// The server answered again: what failed for want of an answer goes again, unless the feed
// shows that a cut-off upload reached it.
void StoriesStore::retryWhenBack() {
    bool any = false;
    // Walks a copy, because the loop removes items from queue_.
    const QList<StoryItemPtr> waiting = queue_;
    for (const StoryItemPtr& q : waiting) {
        if (!q->failed || !q->retryable) continue;
        // The doubt is settled once, against the feed that refresh() has just applied. A story not
        // found there falls through and is sent again.
        if (q->unsettled) {
            q->unsettled = false;
            if (feedHas(q)) {
                qCInfo(lcStories) << "a cut-off story had reached the server";
                StoryOutbox::remove(q->outboxKey);
                q->outboxKey.clear();
                queue_.removeAll(q);
                any = true;
                continue;
            }
        }
        q->failed = false;
        q->retryable = false;
        q->error.clear();
        q->progress = 0;
        any = true;
    }
    if (!any) return;
    notify();
    fireAndForget(pump());
}

// Matches by content, since a cut-off upload brought no id back: the kind and text must be equal
// and the feed's story not too old. If either creation time is missing, kind and text decide
// alone.
bool StoriesStore::feedHas(const StoryItemPtr& item) const {
    const StoryAuthorPtr mine = myAuthor();
    if (!mine || !item->draft) return false;
    const std::optional<QDateTime> queued = item->createdAt();
    for (const StoryItemPtr& s : mine->stories) {
        if (s->kind() != item->draft->kind || s->text() != item->draft->text) continue;
        const std::optional<QDateTime> at = s->createdAt();
        // The slack leaves room for the server's clock running behind this device's: a story
        // queued at T still matches one dated T minus kSettleSlackMs, but nothing earlier.
        if (queued && at && *at < queued->addMSecs(-kSettleSlackMs)) continue;
        return true;
    }
    return false;
}

// Drops the timers and nothing else. A request already under way still comes back, so clear()
// raises the generation as well.
void StoriesStore::stop() {
    refreshTimer_.reset();
    pollTimer_.reset();
}

void StoriesStore::clear() {
    stop();
    // refresh() and pollOnce() compare this with the number they took before awaiting, so an
    // answer asked for under the previous account is not applied to the next one.
    ++generation_;
    authors_.clear();
    // Unsent stories go with the account.
    StoryOutbox::removeUser();
    queue_.clear();
    localPaths_.clear();
    sentAudienceCounts_.clear();
    enabled_ = false;
    loaded_ = false;
    // The next account starts from everyone, never from the previous user's chosen people.
    audience_ = u"all"_s;
    audienceIds_.clear();
    notify();
    StoryExportFiles::sweep();
    StoryExportFiles::resetForTest();
    fireAndForget(StoryMediaCache::clearAll());
}

// ---- Feed ----

void StoriesStore::applyFeed(const QJsonObject& answer) {
    enabled_ = asBool(answer.value(u"enabled"_s));
    const QJsonValue push = answer.value(u"push_enabled"_s);
    // A missing or null push choice counts as on.
    pushEnabled_ = push.isUndefined() || push.isNull() ? true : asBool(push);
    const QJsonObject limits = asMap(answer.value(u"limits"_s));
    maxVideoS_ = limitOr(limits, u"max_video_s"_s, 15);
    textMax_ = limitOr(limits, u"text_max"_s, 700);
    maxUploadImageMb_ = limitOr(limits, u"max_upload_image_mb"_s, 8);
    maxUploadVideoMb_ = limitOr(limits, u"max_upload_video_mb"_s, 40);
    const QJsonValue aud = answer.value(u"audience"_s);
    // An answer without an audience leaves the current choice and its ids alone.
    if (!aud.isUndefined() && !aud.isNull()) {
        audience_ = normalAudience(asStr(aud));
        QList<qint64> ids;
        for (const QJsonValue& v : asList(answer.value(u"audience_ids"_s))) {
            const qint64 id = storyIdOf(v);
            if (id >= 1) ids.append(id);
        }
        audienceIds_ = ids;
    }
    QList<StoryAuthorPtr> list;
    for (const QJsonValue& v : asList(answer.value(u"authors"_s)))
        if (v.isObject()) list.append(StoryAuthor::fromJson(v.toObject()));
    // All authors and items are now new objects, so local paths and audience counts have to be put
    // back straight away.
    authors_ = list;
    attachLocal();
}

// Applies an answer without the follow-up of refresh(): no polling, pruning or retry starts here.
void StoriesStore::loadFeed(const QJsonObject& answer) {
    applyFeed(answer);
    loaded_ = true;
    notify();
}

void StoriesStore::attachLocal() {
    const StoryAuthorPtr mine = myAuthor();
    if (!mine) return;
    QSet<qint64> ids;
    for (const StoryItemPtr& s : mine->stories) {
        ids.insert(s->id());
        const auto path = localPaths_.constFind(s->id());
        // The file may have been deleted since the upload; the item then goes on without a local
        // path.
        if (path != localPaths_.constEnd() && QFileInfo::exists(*path)) s->localPath = *path;
        fillAudienceCount(s);
    }
    // The feed carries these stories now, so the queue's copies go. Items without a server id and
    // failed ones stay.
    queue_.removeIf([&ids](const StoryItemPtr& q) { return q->id() >= 1 && !q->failed && ids.contains(q->id()); });
}

void StoriesStore::fillAudienceCount(const StoryItemPtr& item) {
    if (!item || !item->mine()) return;
    const QJsonValue count = item->record().value(u"audience_count"_s);
    // A count from the server wins, as a number or as text that is not blank. Otherwise the number
    // noted at upload is filled in: a story sent to 4 chosen people shows 4 even if the feed
    // leaves the count out.
    if (count.isDouble() || (count.isString() && !count.toString().trimmed().isEmpty())) return;
    const auto sent = sentAudienceCounts_.constFind(item->id());
    if (sent == sentAudienceCounts_.constEnd()) return;
    QJsonObject r = item->record();
    r.insert(u"audience_count"_s, *sent);
    item->setRecord(r);
}

// Has to run after the feed is applied, so that the ids handed to the prune are the current ones;
// queued stories count as active too.
void StoriesStore::startPrune() {
    QSet<qint64> active;
    for (const StoryAuthorPtr& a : authors_)
        for (const StoryItemPtr& s : a->stories) active.insert(s->id());
    for (const StoryItemPtr& q : queue_) active.insert(q->id());
    fireAndForget(StoryMediaCache::prune(active));
}

QCoro::Task<void> StoriesStore::refresh() {
    // An overlapping call returns at once, without waiting for the running request.
    if (refreshing_) co_return;
    refreshing_ = true;
    QPointer<StoriesStore> self(this);
    const int gen = generation_;
    const QString action = u"stories_feed"_s;
    const ApiParams params{{u"ui_lang"_s, Api::apiLang()}};
    bool ok = false;
    QJsonObject answer;
    try {
        answer = co_await Api::I().chat(action, params);
        ok = true;
    } catch (const std::exception& e) {
        qCInfo(lcStories) << "feed failed:" << e.what();
    }
    if (!self) co_return;
    if (ok && gen == generation_) {
        applyFeed(answer);
        loaded_ = true;
        notify();
        ensurePolling();
        startPrune();
        // Comes after the feed is applied, because cut-off uploads are looked up in it. The answer
        // itself is the sign that the server can be reached again.
        retryWhenBack();
    } else if (gen == generation_) {
        // A failed request also counts as loaded; the authors stay as they were and no
        // notification goes out.
        loaded_ = true;
    }
    // Reached for an outdated answer too: with the flag left set, every later refresh() would
    // return at once.
    refreshing_ = false;
}

QCoro::Task<void> StoriesStore::markSeen(StoryItemPtr item) {
    if (!item || item->seen || item->mine() || item->id() <= 0) co_return;
    // Set before the request, so the lists change at once and a second call during the await stops
    // at the check above.
    item->seen = true;
    notify();
    const QString action = u"story_view"_s;
    const ApiParams params{{u"story_id"_s, item->id()}};
    try {
        co_await Api::I().chat(action, params);
    } catch (const std::exception&) {
        // Stays seen here; the server learns it next time.
    }
}

// ---- Processing poll ----

QList<StoryItemPtr> StoriesStore::myProcessing() const {
    QList<StoryItemPtr> out;
    for (const StoryAuthorPtr& a : authors_)
        if (a->mine)
            for (const StoryItemPtr& s : a->stories)
                if (s->processing()) out.append(s);
    for (const StoryItemPtr& q : queue_)
        if (q->id() >= 1 && q->processing()) out.append(q);
    return out;
}

void StoriesStore::ensurePolling() {
    if (!myProcessing().isEmpty()) {
        // A pending timer or an awaited answer schedules the next poll itself; starting here as
        // well would run two chains side by side.
        if (pollScheduled() || polling_) return;
        // Kept across calls, so the time limits count from when processing was first noticed, not
        // from the latest feed.
        if (!pollStart_) pollStart_ = Clock::I().nowMs();
        scheduleNextPoll();
    } else {
        pollTimer_.reset();
        pollStart_.reset();
    }
}

void StoriesStore::scheduleNextPoll() {
    const qint64 elapsed = pollStart_ ? Clock::I().nowMs() - *pollStart_ : 0;
    // Past the limit no timer is set. pollStart_ stays, so later feeds end here as well until
    // nothing is processing and ensurePolling() resets it.
    if (elapsed > kPollLimitMs) {
        pollTimer_.reset();
        return;
    }
    QPointer<StoriesStore> self(this);
    // Polls come every kPollFastMs while less than kPollFastForMs has passed, and every
    // kPollSlowMs from then on.
    pollTimer_ = Clock::I().startTimer(elapsed < kPollFastForMs ? kPollFastMs : kPollSlowMs, [self] {
        if (self) fireAndForget(self->pollOnce());
    });
}

QCoro::Task<void> StoriesStore::pollOnce() {
    const QList<StoryItemPtr> snapshot = myProcessing();
    if (snapshot.isEmpty()) {
        pollTimer_.reset();
        pollStart_.reset();
        co_return;
    }
    QList<qint64> ids;
    // A story may be held as two objects, one in the feed and one in the queue. Its id is asked
    // for once, and the loop over the snapshot below updates both.
    for (const StoryItemPtr& s : snapshot)
        if (!ids.contains(s->id())) ids.append(s->id());
    QPointer<StoriesStore> self(this);
    const int gen = generation_;
    polling_ = true;
    const QString action = u"story_status"_s;
    const ApiParams params{{u"ids"_s, StoriesApi::joinIds(ids)}};
    QJsonObject answer;
    bool ok = false;
    try {
        answer = co_await Api::I().chat(action, params);
        ok = true;
    } catch (const std::exception&) {
        // The next poll tries again.
    }
    if (!self || gen != generation_) co_return;
    polling_ = false;
    if (ok) {
        bool changedStatus = false;
        for (const QJsonValue& v : asList(answer.value(u"stories"_s))) {
            if (!v.isObject()) continue;
            const QJsonObject fresh = v.toObject();
            const qint64 id = storyIdOf(fresh.value(u"id"_s));
            for (const StoryItemPtr& item : snapshot) {
                if (item->id() != id) continue;
                QJsonObject record = fresh;
                // Has to be compared before setRecord() replaces the old status. Only a status
                // change leads to a notification; other new fields are stored quietly.
                if (asStr(record.value(u"status"_s)) != item->status()) changedStatus = true;
                // Without this an answer lacking a thumb would wipe the one already shown.
                if (emptyThumbValue(record.value(u"thumb"_s)) && !item->thumb().isEmpty())
                    record.insert(u"thumb"_s, item->thumb());
                item->setRecord(record);
            }
        }
        if (changedStatus) notify();
    }
    if (myProcessing().isEmpty()) {
        pollTimer_.reset();
        pollStart_.reset();
    } else {
        // Also reached after a failed request, so an error costs one interval and not the whole
        // chain.
        scheduleNextPoll();
    }
}

// ---- Send queue ----

StoryItemPtr StoriesStore::queuedItem(const StoryDraft& d, const QString& createdAt, const QString& expiresAt) {
    // Built under the keys of a server record, so that StoryItem reads queued and published
    // stories alike. The id 0 stands for not accepted yet.
    QJsonObject r{{u"id"_s, 0},
                  {u"user_id"_s, Session::I().userId()},
                  {u"kind"_s, d.kind},
                  {u"status"_s, u"sending"_s},
                  {u"text"_s, d.text},
                  {u"bg"_s, d.bg},
                  {u"font"_s, d.font},
                  {u"thumb"_s, d.thumb},
                  {u"mine"_s, true},
                  {u"audience"_s, audience_},
                  {u"audience_count"_s, qint64(audienceIds_.size())},
                  {u"created_at"_s, createdAt},
                  {u"expires_at"_s, expiresAt},
                  {u"duration_ms"_s, d.durationMs ? QJsonValue(*d.durationMs) : QJsonValue()}};
    auto item = std::make_shared<StoryItem>(r);
    item->seen = true;
    // The server id is 0 for each new queue item, so a counter gives every one a key of its own,
    // l3 after l2.
    item->localKey = u"l"_s + QString::number(++localSeq_);
    if (d.localCopy && !d.file.isEmpty()) item->localPath = d.file;
    item->draft = d;
    return item;
}

void StoriesStore::enqueue(QList<StoryDraft> drafts) {
    if (drafts.isEmpty()) return;
    // One time for the whole batch: its stories share the creation time and expire 86,400 seconds
    // later.
    const QDateTime batch = storyLocalNow();
    for (const StoryDraft& d : drafts) {
        const StoryItemPtr item = queuedItem(d, storyIsoLocal(batch), storyIsoLocal(batch.addSecs(24 * 3600)));
        // Kept before the upload starts; a draft still to be prepared is kept once it is.
        if (!d.prepare) keep(item);
        queue_.append(item);
    }
    notify();
    fireAndForget(pump());
}

void StoriesStore::retry(const StoryItemPtr& item) {
    // An item waiting or uploading is not failed, so a retry cannot start it twice. If the pump is
    // already running, its loop finds the item by itself.
    if (!item || !item->failed) return;
    item->failed = false;
    item->error.clear();
    item->progress = 0;
    notify();
    fireAndForget(pump());
}

void StoriesStore::discard(const StoryItemPtr& item) {
    if (item && item->draft) StoryExportFiles::release(item->draft->file);
    if (item && !item->outboxKey.isEmpty()) {
        // Without this the next run would take the discarded story up again from the outbox.
        StoryOutbox::remove(item->outboxKey);
        item->outboxKey.clear();
    }
    queue_.removeAll(item);
    notify();
}

void StoriesStore::removeMine(qint64 id) {
    for (const StoryAuthorPtr& a : authors_)
        if (a->mine) a->stories.removeIf([id](const StoryItemPtr& s) { return s->id() == id; });
    // My author goes with the last story, so me() is null, or only the queue's items, rather than
    // an empty entry.
    authors_.removeIf([](const StoryAuthorPtr& a) { return a->mine && a->stories.isEmpty(); });
    queue_.removeIf([id](const StoryItemPtr& s) { return s->id() == id; });
    notify();
}

QCoro::Task<void> StoriesStore::setAudience(QString mode, QList<qint64> ids) {
    audience_ = normalAudience(mode);
    // For "all" the chosen people are dropped, so no leftover ids travel with the next story.
    audienceIds_ = audience_ == QLatin1String("all") ? QList<qint64>() : ids;
    notify();
    const QString action = u"story_prefs_save"_s;
    const ApiParams params{{u"audience"_s, audience_}, {u"audience_ids"_s, StoriesApi::joinIds(audienceIds_)}};
    try {
        co_await Api::I().chat(action, params);
    } catch (const std::exception&) {
        // The choice stays here and goes with every new story.
    }
}

QCoro::Task<void> StoriesStore::pump() {
    // A single pump keeps the uploads one after another. A second call may return at once, because
    // the running loop searches the queue anew each round and finds what was added meanwhile.
    if (pumping_) co_return;
    pumping_ = true;
    QPointer<StoriesStore> self(this);
    int successes = 0;
    int failures = 0;
    try {
        for (;;) {
            StoryItemPtr next;
            for (const StoryItemPtr& q : self->queue_)
                if (q->sending()) {
                    next = q;
                    break;
                }
            if (!next) break;
            // uploadOne() has to leave the item either failed or with the server's record; an
            // untouched item would be picked again without end.
            const bool sent = co_await self->uploadOne(next);
            if (!self) co_return;
            if (sent) ++successes;
            else ++failures;
            self->notify();
        }
    } catch (...) {
        // Lowered on the way out as well, or no later call could send anything.
        if (self) self->pumping_ = false;
        throw;
    }
    // Lowered before the refresh below, because that can reach retryWhenBack(), whose own pump
    // would otherwise return at once.
    pumping_ = false;
    // One message covers the whole run: 3 sent and 1 failed gives the partial text, 0 sent and 1
    // failed the error further down.
    if (successes > 0) {
        emit toastRequested(failures == 0 ? quilta::tr("Atualização de status compartilhada.", "ストーリーを共有しました。",
                                               "Status update shared.")
                                          : quilta::tr("Parte das atualizações não foi enviada. Abra \"Meu status\" para tentar de novo.",
                                               "一部のストーリーを送信できませんでした。「マイストーリー」から再送できます。",
                                               "Some updates were not sent. Open \"My status\" to try again."));
        co_await refresh();
        // refresh() may have failed or returned early, and the uploaded items in the queue still
        // need their processing polled.
        if (self) self->ensurePolling();
    } else if (failures > 0) {
        emit toastRequested(quilta::tr("Não deu para enviar o status. Abra \"Meu status\" para tentar de novo.",
                               "ストーリーを送信できませんでした。「マイストーリー」から再送できます。",
                               "Could not send the status. Open \"My status\" to try again."));
    }
}

// Sends one item and returns true only when the server gave the story an id. Server and
// preparation errors end up in the item's own fields rather than reaching the pump.
QCoro::Task<bool> StoriesStore::uploadOne(StoryItemPtr item) {
    QPointer<StoriesStore> self(this);
    item->progressMarkMs = Clock::I().nowMs();
    try {
        if (item->draft && item->draft->prepare) {
            // Copied out, so the callable lives through the await even though the item's draft is
            // replaced afterwards.
            StoryPrepare prepare = item->draft->prepare;
            StoryDraft prepared = co_await prepare();
            if (!self) co_return false;
            // Cleared so that a retry sends the prepared file instead of preparing it again.
            prepared.prepare = {};
            item->draft = prepared;
            if (!prepared.file.isEmpty()) item->localPath = prepared.file;
            if (!prepared.thumb.isEmpty()) {
                QJsonObject r = item->record();
                r.insert(u"thumb"_s, prepared.thumb);
                item->setRecord(r);
            }
            notify();
        }
        // Does nothing for a draft stored when it was queued; one that had to be prepared is
        // stored here, with its final file.
        keep(item);
        const StoryDraft d = item->draft.value_or(StoryDraft());
        StoryCreateArgs args;
        // The audience is read now, not when the story was queued, so a change made while it
        // waited applies to it.
        args.audience = audience_;
        args.audienceIds = audienceIds_;
        args.bg = d.bg;
        args.durationMs = d.durationMs;
        args.file = d.file;
        args.fileName = d.fileName;
        args.font = d.font;
        args.hd = d.hd;
        args.text = d.text;
        args.thumb = d.thumb;
        // The callback holds the item weakly and the store through a QPointer, so a late call
        // after either is gone does nothing.
        std::weak_ptr<StoryItem> weak = item;
        args.onSend = [self, weak](qint64 sent, qint64 total) {
            const StoryItemPtr it = weak.lock();
            if (!self || !it || total <= 0) return;
            // A total of 0 or less was turned away above, which also rules out a division by zero;
            // 512 of 2048 bytes gives 0.25.
            it->progress = double(sent) / double(total);
            const qint64 now = Clock::I().nowMs();
            // The progress value follows every call, but listeners hear of it only after more than
            // kProgressEveryMs, as each notification rebuilds the derived lists.
            if (now - it->progressMarkMs > kProgressEveryMs) {
                it->progressMarkMs = now;
                self->notify();
            }
        };
        // Written before the request goes out: if the run ends meanwhile, takeUpOutbox() finds the
        // mark and waits for the feed instead of sending a second copy at once.
        if (!item->outboxKey.isEmpty()) StoryOutbox::markInFlight(item->outboxKey);
        const QJsonObject answer = co_await StoriesApi::create(args);
        if (!self) co_return false;
        const QJsonValue storyValue = answer.value(u"story"_s);
        QJsonObject story = storyValue.isObject() ? storyValue.toObject() : QJsonObject();
        const qint64 id = storyIdOf(story.value(u"id"_s));
        // An answer without a usable story id counts as a refusal. It is not retryable, so it
        // waits for the user to retry or discard it.
        if (!storyValue.isObject() || id < 1) {
            item->failed = true;
            item->retryable = false;
            item->error = asStr(answer.value(u"message"_s));
            if (!item->outboxKey.isEmpty()) StoryOutbox::mark(item->outboxKey, true, item->error, false);
            co_return false;
        }
        // The server has it: the kept copy has done its job.
        if (!item->outboxKey.isEmpty()) {
            StoryOutbox::remove(item->outboxKey);
            item->outboxKey.clear();
        }
        if (emptyThumbValue(story.value(u"thumb"_s))) story.insert(u"thumb"_s, d.thumb);
        // Stores the id as the number storyIdOf() read, so later comparisons use the same value.
        story.insert(u"id"_s, id);
        // How many people it went to, as sent, for a server that does not say.
        sentAudienceCounts_.insert(id, qint64(args.audienceIds.size()));
        item->setRecord(story);
        // Needs both the new id in the record and the count noted above, so it comes after them.
        fillAudienceCount(item);
        item->progress = 1.0;
        // The path is cleared before the file is released, so localPaths_ below does not take in a
        // file that is being given up.
        if (StoryExportFiles::owns(d.file)) {
            // An exported photo has done its job once the server holds the story.
            if (item->localPath == d.file) item->localPath.clear();
            StoryExportFiles::release(d.file);
        }
        // The next feed brings a new object for this story; attachLocal() gives it this path, so
        // the local file can still be used.
        if (!item->localPath.isEmpty()) localPaths_.insert(id, item->localPath);
        co_return true;
    } catch (const ApiException& e) {
        item->failed = true;
        item->error = e.message();
        // No answer, or a gateway that had none: it may heal by itself.
        item->retryable = e.status() == 0 || e.status() == 502 || e.status() == 503 || e.status() == 504;
    } catch (const std::exception& e) {
        item->failed = true;
        item->error = QString::fromUtf8(e.what());
        item->retryable = false;
    }
    // Records the outcome for the next run: a retryable failure is then sent again, a refused one
    // comes back as failed with its message.
    if (self && !item->outboxKey.isEmpty()) StoryOutbox::mark(item->outboxKey, true, item->error, item->retryable);
    co_return false;
}

}  // namespace quilta
