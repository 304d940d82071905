// The workspace bootstrap: one request that fills the engine with the whole workspace, with a
// cache protocol that lets the server leave out unchanged blocks; the personal-contacts refresh;
// and the cached workspace: the start-up load from the local database and the workspace lists
// written after each change. Each conversation's stored messages belong to its MessageStore.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_detail.h"
#include "chat/engine/chat_controller_flight.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/message_delete.h"
#include "chat/engine/message_parts.h"
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/media/media_auto_download.h"
#include "core/models/fast_json.h"
#include "core/net/api.h"
#include "core/net/realtime.h"
#include "core/net/session.h"
#include "core/store/db.h"
#include "platform/prefs.h"
#include "platform/thread_priority.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <mutex>

namespace quilta {

namespace {

// Key-value entry of the cached workspace.
constexpr const char* kWorkspacePayloadKey = "workspace_payload";
// The newest conversations whose cached messages load at start (those the warm-up opens).
constexpr int kWarmLoadedConversations = MediaWarmup::kConversations;

// Each kind of list record, read from a QJsonValue or straight from a parsed reply.
struct ReadConversation {
    using T = Conversation;
    static T json(const QJsonValue& v) { return Conversation::fromJson(v); }
    static T fast(const FastJsonValue& v) { return Conversation::fromFast(v); }
};
struct ReadUser {
    using T = ChatUser;
    static T json(const QJsonValue& v) { return ChatUser::fromJson(v); }
    static T fast(const FastJsonValue& v) { return ChatUser::fromFast(v); }
};
struct ReadGroup {
    using T = GroupItem;
    static T json(const QJsonValue& v) { return GroupItem(v.toObject()); }
    static T fast(const FastJsonValue& v) { return GroupItem(toQJsonObject(v.element.get_object().value_unsafe())); }
};

// A list's records: those of its map elements from `from` on, up to `count` of them (anything
// else in the list is left out). The list is `fast` of the parsed reply `doc` when that is set,
// else `json`.
template <class Read>
QList<typename Read::T> recordsOf(const std::shared_ptr<const FastJsonDoc>& doc, simdjson::dom::array fast,
                                  const QJsonArray& json, qsizetype from = 0,
                                  qsizetype count = std::numeric_limits<qsizetype>::max()) {
    QList<typename Read::T> out;
    const auto wanted = [from, count](qsizetype i) { return i >= from && i - from < count; };
    qsizetype i = 0;
    if (doc) {
        for (const simdjson::dom::element e : fast)
            if (wanted(i++) && e.is_object()) out.append(Read::fast(FastJsonValue{doc, e}));
    } else {
        out.reserve(std::max<qsizetype>(0, std::min(json.size() - from, count)));
        for (const QJsonValue& v : json)
            if (wanted(i++) && v.isObject()) out.append(Read::json(v));
    }
    return out;
}

// Records held by the engine, found by id. A workspace read again over the one held is mostly
// unchanged: where a record read is equal to the held record of its id, keep() gives it the held
// one, so the UI thread compares it by identity (the lists' updates, every view's diff) while the
// comparison that reads each field and source map runs on a worker.
template <class T>
class HeldRecords {
public:
    explicit HeldRecords(std::shared_ptr<const QList<T>> held) : list_(std::move(held)) {}
    // The list as the engine held it (its observable's value: replaced, never changed in place).
    const std::shared_ptr<const QList<T>>& list() const { return list_; }
    // The first `count` records of `fresh`.
    void keep(QList<T>& fresh, qsizetype count = std::numeric_limits<qsizetype>::max()) const {
        if (list_->isEmpty()) return;
        // Made on the first worker that asks: over a big list held it takes milliseconds.
        std::call_once(indexed_, [this] {
            at_.reserve(list_->size());
            for (qsizetype i = 0; i < list_->size(); ++i) at_.emplace(list_->at(i).id(), i);
        });
        count = std::min(count, fresh.size());
        for (qsizetype i = 0; i < count; ++i) {
            const auto it = at_.constFind(fresh.at(i).id());
            if (it != at_.constEnd() && list_->at(*it) == fresh.at(i)) fresh[i] = list_->at(*it);
        }
    }

private:
    std::shared_ptr<const QList<T>> list_;
    mutable std::once_flag indexed_;
    mutable QHash<qint64, qsizetype> at_;
};

// The first `n` conversations of `next`, then those of `held` that are not among them: the list
// on screen is right at its head while the rest of the new list is still to come.
QList<Conversation> headOver(const QList<Conversation>& next, qsizetype n, const QList<Conversation>& held) {
    QList<Conversation> out = next.mid(0, n);
    QSet<qint64> ids;
    ids.reserve(out.size());
    for (const Conversation& c : out) ids.insert(c.id());
    out.reserve(out.size() + held.size());
    for (const Conversation& c : held)
        if (!ids.contains(c.id())) out.append(c);
    return out;
}

// A list block of a reply map: its records; anything but a list is an empty list.
template <class Read>
QList<typename Read::T> listBlock(const QJsonObject& reply, const QString& key) {
    return recordsOf<Read>(nullptr, {}, asList(reply.value(key)));
}

const QString kConversationsKey = QStringLiteral("conversations");
const QString kContactsKey = QStringLiteral("contacts");
const QString kPersonalKey = QStringLiteral("personal_contacts");
const QString kAgentsKey = QStringLiteral("agents");
const QString kGroupsKey = QStringLiteral("groups");
const QString kTasksKey = QString::fromLatin1(TaskStore::kTasksKey);
const QString kEventsKey = QString::fromLatin1(TaskStore::kEventsKey);

QJsonArray usersJson(const QList<ChatUser>& users) {
    QJsonArray out;
    for (const ChatUser& u : users) out.append(u.toJson().toJsonObject());
    return out;
}

// The thread the workspace lists are made JSON on ahead of the database's worker.
QThreadPool& workspaceJsonPool() {
    struct OneThread : QThreadPool {
        OneThread() { setMaxThreadCount(1); }
    };
    static OneThread pool;
    return pool;
}

// Writes the workspace lists as they are now (shared, immutable); invalid when the database
// refuses the write. Their JSON is made on the database's worker; `ahead` (where that worker is
// busy with a write before this one) makes it on a thread of its own meanwhile instead, and the
// worker takes it when it comes to this write, so writes keep their order. The JSON is freed on
// the worker after writing either way.
QFuture<bool> writeWorkspaceLists(const ChatController& c, bool ahead) {
    const auto make = [convs = c.conversations.value(), contactList = c.contacts.value(),
                       personal = c.personalContacts.value(), agentList = c.agents.value(),
                       groupItems = c.groups.value()] {
        QJsonArray convJson;
        for (const Conversation& conv : convs) convJson.append(conv.toJson().toJsonObject());
        QJsonArray groupList;
        for (const GroupItem& g : groupItems) groupList.append(g.raw());
        return LocalDb::KvEntries{{kConversationsKey, convJson},
                                  {kContactsKey, usersJson(contactList)},
                                  {kPersonalKey, usersJson(personal)},
                                  {kAgentsKey, usersJson(agentList)},
                                  {kGroupsKey, groupList}};
    };
    try {
        if (!ahead) return LocalDb::I().putKvManyInBackground(make);
        QFuture<LocalDb::KvEntries> entries = QtConcurrent::run(&workspaceJsonPool(), [make] {
            runAsBackgroundWork();
            return make();
        });
        return LocalDb::I().putKvManyInBackground([entries = std::move(entries)]() mutable { return entries.takeResult(); });
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "workspace write stopped:" << e.what();
        return {};
    }
}

// Drops `values` on a worker thread: freeing a big workspace's reply tree or its replaced lists
// takes tens of milliseconds, which the UI thread does not wait for. The caller hands over its
// last references (moved in), so the worker is the one that frees them. Handed over the same way
// as every other worker's task here (QtConcurrent::run), nobody waits for it.
template <class... T>
void releaseOnWorker(T&&... values) {
    (void)QtConcurrent::run(QThreadPool::globalInstance(), [held = std::make_tuple(std::forward<T>(values)...)]() mutable {
        runAsBackgroundWork();
        held = {};
    });
}

// A slice of the bootstrap's work on the UI thread stays under this (a frame is 16 ms).
constexpr qint64 kSliceBudgetNs = 8'000'000;
// The conversations the first slice puts at the head of the list: more than a tall window shows.
constexpr qsizetype kFirstScreenRows = 100;

bool isListKey(const QString& key) {
    return key == kConversationsKey || key == kContactsKey || key == kPersonalKey || key == kAgentsKey || key == kGroupsKey;
}

// A bootstrap reply as the decoding worker leaves it when simdjson reads it (the usual case): the
// map of its blocks but the lists, whose records are read straight from the parsed reply.
struct FastBootstrap {
    std::shared_ptr<const FastJsonDoc> doc;
    QHash<QString, simdjson::dom::array> lists;
};

// The BodyReader of the bootstrap reply (on the decoding worker). Null where simdjson does not
// read the body: the reply is then decoded as every other one.
std::shared_ptr<const void> readBootstrapBody(const QByteArray& body, QJsonObject& map) {
    const QByteArrayView json = Api::trimmedBody(body);
    if (json.isEmpty() || json.front() != '{') return nullptr;
    auto fast = std::make_shared<FastBootstrap>();
    fast->doc = FastJsonDoc::parse(json.data(), json.size());
    simdjson::dom::object root;
    if (!fast->doc || fast->doc->root().get_object().get(root) != simdjson::SUCCESS) return nullptr;
    // A repeated key keeps its last value, as Qt's reader does.
    for (const simdjson::dom::key_value_pair field : root) {
        const QString key = fastText(field.key);
        simdjson::dom::array list;
        if (isListKey(key) && field.value.get_array().get(list) == simdjson::SUCCESS) {
            fast->lists.insert(key, list);
            map.remove(key);
        } else {
            fast->lists.remove(key);
            map.insert(key, toQJsonValue(field.value));
        }
    }
    return fast;
}

}  // namespace

// Where a bootstrap's list blocks are read from: the parsed reply's lists, else the reply map.
struct BootstrapSource {
    QJsonObject reply;
    std::shared_ptr<const FastJsonDoc> doc;
    QHash<QString, simdjson::dom::array> lists;

    // The records of a list block.
    template <class Read>
    QList<typename Read::T> block(const QString& key) const {
        const auto it = lists.constFind(key);
        if (it == lists.constEnd()) return listBlock<Read>(reply, key);
        return recordsOf<Read>(doc, *it, {});
    }
};

// The list blocks of a bootstrap reply as records: plain values, built on any thread.
struct BootstrapRecords {
    QList<Conversation> conversations;  // newest activity first
    QList<ChatUser> contacts, personalContacts, agents;
    QList<GroupItem> groups;

    static QList<Conversation> readConversations(const BootstrapSource& source) {
        return ConversationListStore::sorted(source.block<ReadConversation>(kConversationsKey));
    }
    // Every list but the conversations.
    static BootstrapRecords readOthers(const BootstrapSource& source) {
        BootstrapRecords r;
        r.contacts = source.block<ReadUser>(kContactsKey);
        r.personalContacts = source.block<ReadUser>(kPersonalKey);
        r.agents = source.block<ReadUser>(kAgentsKey);
        r.groups = source.block<ReadGroup>(kGroupsKey);
        return r;
    }
    static BootstrapRecords read(const BootstrapSource& source) {
        BootstrapRecords r = readOthers(source);
        r.conversations = readConversations(source);
        return r;
    }
};

// The lists the engine holds when a bootstrap starts (shared, immutable copies).
struct HeldLists {
    explicit HeldLists(const ChatController& c)
        : conversations(c.conversations.snapshot()), contacts(c.contacts.snapshot()),
          personalContacts(c.personalContacts.snapshot()), agents(c.agents.snapshot()), groups(c.groups.snapshot()) {}
    HeldRecords<Conversation> conversations;
    HeldRecords<ChatUser> contacts, personalContacts, agents;
    HeldRecords<GroupItem> groups;
};

// The records of a bootstrap's lists as the pool threads read them: the conversations in the
// reply's order (one record per map element of the list) and sorted for the list, and the others.
// Records equal to those held are the held ones (HeldRecords).
struct BootstrapReads {
    struct Conversations {
        QList<Conversation> inOrder, sorted;
        // The first slice over the list held (headOver), where one was held.
        QList<Conversation> firstSlice;
    };
    // Read and sorted, with the held records at the head of the sorted list (the first slice).
    QFuture<Conversations> conversations;
    // The same with every held record kept.
    QFuture<Conversations> kept;
    QFuture<BootstrapRecords> others;
    std::shared_ptr<const QList<Conversation>> heldConversations;  // the list the reads started over

    // Starts the reads. Every worker of the bootstrap runs behind the UI thread (runAsBackgroundWork).
    static BootstrapReads start(const BootstrapSource& source, std::shared_ptr<const HeldLists> held) {
        BootstrapReads r;
        r.heldConversations = held->conversations.list();
        r.conversations = QtConcurrent::run([source, held] {
            runAsBackgroundWork();
            Conversations out;
            out.inOrder = source.block<ReadConversation>(kConversationsKey);
            out.sorted = ConversationListStore::sorted(out.inOrder);
            held->conversations.keep(out.sorted, kFirstScreenRows);
            // Over a big list held, reading every held record's id takes milliseconds.
            const QList<Conversation>& list = *held->conversations.list();
            if (!list.isEmpty() && out.sorted.size() > kFirstScreenRows)
                out.firstSlice = headOver(out.sorted, kFirstScreenRows, list);
            return out;
        });
        r.kept = r.conversations.then(QThreadPool::globalInstance(), [held](Conversations out) {
            out.firstSlice = {};
            if (held->conversations.list()->isEmpty()) return out;
            runAsBackgroundWork();
            held->conversations.keep(out.inOrder);
            out.sorted = ConversationListStore::sorted(out.inOrder);  // a stable sort: the same order
            return out;
        });
        r.others = QtConcurrent::run([source, held] {
            runAsBackgroundWork();
            BootstrapRecords records = BootstrapRecords::readOthers(source);
            held->contacts.keep(records.contacts);
            held->personalContacts.keep(records.personalContacts);
            held->agents.keep(records.agents);
            held->groups.keep(records.groups);
            return records;
        });
        return r;
    }
};

namespace {

// A list of the parsed reply as JSON, each map element taken from its record's source map:
// `records` holds one record per map element of the list, in order (as recordsOf reads them), so
// each map is made once, for the records and for the stored payload alike.
template <class T, class SourceMap>
QJsonArray listJson(simdjson::dom::array list, const QList<T>& records, SourceMap sourceMap) {
    QJsonArray out;
    qsizetype next = 0;
    for (const simdjson::dom::element e : list) {
        if (e.is_object() && next < records.size()) out.append(sourceMap(records.at(next++)));
        else out.append(toQJsonValue(e));
    }
    return out;
}

}  // namespace

QCoro::Task<void> ChatController::refreshWorkspace(bool force) {
    if (s_->workspaceFlight) {
        // Join the running flight; a forced call makes it run one more forced pass.
        s_->workspaceForceAgain = s_->workspaceForceAgain || force;
        QPointer<QObject> running = s_->workspaceFlight;
        auto* flight = static_cast<WorkspaceFlight*>(running.data());
        co_await qCoro(flight, &WorkspaceFlight::finished);
        co_return;
    }
    auto* flight = new WorkspaceFlight(this);
    s_->workspaceFlight = flight;
    QPointer<ChatController> self(this);
    QPointer<WorkspaceFlight> guard(flight);
    const qint64 g = s_->generation;
    std::exception_ptr failure;
    try {
        do {
            s_->workspaceForceAgain = false;
            co_await s_->refreshWorkspaceOnce(force);
            if (!self) co_return;
            force = s_->workspaceForceAgain;
        } while (force && s_->generation == g);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (s_->workspaceFlight == flight) s_->workspaceFlight = nullptr;
    if (guard) {
        emit guard->finished();
        guard->deleteLater();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> ChatController::Detail::refreshWorkspaceOnce(bool force) {
    if (Session::I().token().isEmpty()) co_return;
    if (c.syncing.value() && !force) co_return;
    const qint64 now = Clock::I().nowMs();
    if (!force && now - lastWorkspaceRefreshAt < kWorkspaceThrottleMs) co_return;
    lastWorkspaceRefreshAt = now;
    c.syncing.set(true);
    const qint64 g = generation;
    QPointer<ChatController> self(&c);

    // What we hold: only revisions of blocks that are actually stored.
    QJsonObject stored = workspacePayload;
    QJsonObject known;
    const QJsonObject storedRevisions = asMap(stored.value(QStringLiteral("cache_revisions")));
    for (auto it = storedRevisions.constBegin(); it != storedRevisions.constEnd(); ++it)
        if (stored.contains(it.key())) known.insert(it.key(), it.value());

    const QString action = QStringLiteral("bootstrap");
    ApiParams params;
    params.set(QStringLiteral("cache_protocol"), 1);
    params.set(QStringLiteral("cache_user_id"), Session::I().userId());
    params.set(QStringLiteral("known_revisions"),
               QString::fromUtf8(QJsonDocument(known).toJson(QJsonDocument::Compact)));

    bool unauthorized = false;
    bool failed = false;
    try {
        BodyReader reader = readBootstrapBody;  // named: see api.h
        ReadReply read = co_await Api::I().chatRead(action, params, std::move(reader));
        if (!self) co_return;
        if (g != generation || !started) {
            qCInfo(lcEngine) << "bootstrap reply of an ended session dropped";
            if (g == generation) c.syncing.set(false);
            co_return;
        }
        BootstrapSource source;
        source.reply = std::move(read.map);
        if (read.read) {
            const auto fast = std::static_pointer_cast<const FastBootstrap>(read.read);
            source.doc = fast->doc;
            source.lists = fast->lists;
        }
        QJsonObject& reply = source.reply;

        // Unchanged blocks come from the stored workspace.
        const QJsonValue unchanged = reply.value(QStringLiteral("cache_unchanged"));
        if (unchanged.isArray()) {
            for (const QJsonValue& e : unchanged.toArray()) {
                const QString key = e.isString() ? e.toString() : asStr(e);
                if (key.isEmpty() || !stored.contains(key)) continue;
                reply.insert(key, stored.value(key));
                source.lists.remove(key);
            }
        }
        const QJsonObject revisions = asMap(reply.value(QStringLiteral("cache_revisions")));
        QStringList keys = revisions.keys();
        keys << QStringLiteral("cache_revisions") << QStringLiteral("assistant_agent");

        // The blocks to store: the lists read straight from the parsed reply are made JSON on pool
        // threads, a list each, while the records are read and applied; the conversations and
        // groups take their records' source maps, so each map is made once.
        BootstrapReads reads = BootstrapReads::start(source, std::make_shared<const HeldLists>(c));
        QList<QPair<QString, QFuture<QJsonArray>>> listsMaking;
        for (auto list = source.lists.constBegin(); list != source.lists.constEnd(); ++list) {
            const QString& key = list.key();
            if (!keys.contains(key)) continue;
            const simdjson::dom::array items = list.value();
            const std::shared_ptr<const FastJsonDoc> doc = source.doc;  // held while the list is read
            QFuture<QJsonArray> making;
            if (key == kConversationsKey) {
                // Each once its records are read: no pool thread waits for another's task.
                making = reads.kept.then(QThreadPool::globalInstance(), [doc, items](const BootstrapReads::Conversations& read) {
                    runAsBackgroundWork();
                    return listJson(items, read.inOrder, [](const Conversation& c) { return c.rawObject(); });
                });
            } else if (key == kGroupsKey) {
                making = reads.others.then(QThreadPool::globalInstance(), [doc, items](const BootstrapRecords& read) {
                    runAsBackgroundWork();
                    return listJson(items, read.groups, [](const GroupItem& g) { return g.raw(); });
                });
            } else {
                making = QtConcurrent::run([doc, items] {
                    runAsBackgroundWork();
                    return toQJsonArray(items);
                });
            }
            listsMaking.append({key, making});
        }
        if (!co_await applyBootstrapInSlices(source, reads, g)) co_return;
        // What follows (the stored payload, the last sync time, the warm-up) in a turn of its own.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self || g != generation) co_return;
        QJsonObject next;
        for (const QString& key : keys)
            if (!source.lists.contains(key) && source.reply.contains(key)) next.insert(key, source.reply.value(key));
        for (qsizetype i = 0; i < listsMaking.size(); ++i) {
            const QJsonArray list = co_await listsMaking[i].second;
            next.insert(listsMaking[i].first, list);
        }
        if (!self || g != generation) co_return;
        workspacePayload = next;
        QFuture<bool> payloadWrite;
        try {
            payloadWrite = LocalDb::I().putKvManyInBackground(
                [next] { return LocalDb::KvEntries{{QString::fromLatin1(kWorkspacePayloadKey), next}}; });
        } catch (const std::exception& e) {
            qCWarning(lcEngine) << "workspace payload not stored:" << e.what();
        }

        Session::I().setLastSuccessfulSyncAt(Clock::I().nowMs());
        c.syncStale.set(std::nullopt);
        fireAndForget(warmup.warmRecent());
        fireAndForget(warmup.warmAvatars());
        fireAndForget(tasks->refreshTasks());
        fireAndForget(tasks->refreshCalendar());
        // The pass ends when the workspace is stored; the reply's tree, its parse and the records
        // read from it are freed off the UI thread.
        // The lists' JSON is made while the database's worker writes the payload.
        QFuture<bool> listsWrite = writeWorkspaceLists(c, true);
        if (listsWrite.isValid()) co_await listsWrite;
        if (payloadWrite.isValid()) co_await payloadWrite;
        releaseOnWorker(std::move(source), std::move(stored), std::move(read), std::move(reads), std::move(listsMaking));
        if (!self) co_return;
    } catch (const ApiException& e) {
        qCInfo(lcEngine) << "bootstrap failed with status" << e.status();
        unauthorized = e.status() == 401;
        failed = true;
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "bootstrap failed:" << e.what();
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        // 401: the session-expiry path signs the user out; no stale banner for that.
        if (unauthorized) c.syncStale.set(std::nullopt);
        else c.syncStale.set(SyncStale{Session::I().lastSuccessfulSyncAt()});
    }
    if (g == generation) c.syncing.set(false);
}

QCoro::Task<bool> ChatController::Detail::applyBootstrapInSlices(BootstrapSource source, BootstrapReads reads, qint64 g) {
    QPointer<ChatController> self(&c);
    // The conversations and the other lists are read side by side; the list does not wait for the
    // directory.
    const BootstrapReads::Conversations read = co_await reads.conversations;
    if (!self || g != generation || !started) co_return false;
    QList<Conversation> next = read.sorted;

    // The newest conversations first, over the list held; the head grows until it is the list.
    // Over a list held the first slice already shows every conversation, its head right: the
    // whole list follows at once, its unchanged records compared by identity.
    const bool overHeld = !c.conversations.value().isEmpty();
    QElapsedTimer slice;
    slice.start();
    for (qsizetype head = kFirstScreenRows;; head = overHeld ? next.size() : head * 4) {
        const bool whole = head >= next.size();
        QList<Conversation> replaced = c.conversations.value();
        // The first slice was made on the worker over the list held then, if that is still the one.
        const bool madeAhead = head == kFirstScreenRows && !read.firstSlice.isEmpty()
                               && c.conversations.snapshot() == reads.heldConversations;
        c.conversations.set(whole ? next : madeAhead ? read.firstSlice : headOver(next, head, replaced));
        releaseOnWorker(std::move(replaced));  // the records that left the list are freed there
        if (whole) break;
        if (head == kFirstScreenRows) {
            // After the first slice the window gets a turn to paint the list's new head; the rest
            // of the list comes with every unchanged record the held one.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self || g != generation || !started) co_return false;
            next = (co_await reads.kept).sorted;
            if (!self || g != generation || !started) co_return false;
            slice.restart();
        } else if (slice.nsecsElapsed() * 2 > kSliceBudgetNs) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self || g != generation || !started) co_return false;
            slice.restart();
        }
    }
    // The other lists in a turn of their own.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || g != generation || !started) co_return false;
    BootstrapRecords records = co_await reads.others;
    if (!self || g != generation || !started) co_return false;
    records.conversations = next;
    c.applyBootstrapRecords(source.reply, records);
    co_return true;
}

void ChatController::applyBootstrap(const QJsonObject& reply) {
    applyBootstrapRecords(reply, BootstrapRecords::read(BootstrapSource{reply, {}, {}}));
    fireAndForget(persistWorkspace());
}

void ChatController::applyBootstrapRecords(const QJsonObject& reply, const BootstrapRecords& records) {
    const QJsonObject currentUser = asMap(reply.value(QStringLiteral("current_user")));
    if (!currentUser.isEmpty()) {
        const ChatUser u = ChatUser::fromJson(currentUser);
        const std::optional<ChatUser> old = Session::I().user();
        OrderedJsonObject json = u.toJson();
        if (u.email().isEmpty() && old && !old->email().isEmpty()) json.insert(QStringLiteral("email"), old->email());
        if (old && !old->phone().isEmpty()) json.insert(QStringLiteral("phone"), old->phone());
        fireAndForget(Session::I().setUser(ChatUser::fromJson(json.toJsonObject())));
    }

    QList<Conversation> oldConversations = conversations.value();
    QList<ChatUser> oldContacts = contacts.value();
    QList<ChatUser> oldPersonal = personalContacts.value();
    QList<ChatUser> oldAgents = agents.value();
    QList<GroupItem> oldGroups = groups.value();
    conversations.set(records.conversations);
    contacts.set(records.contacts);
    personalContacts.set(records.personalContacts);
    agents.set(records.agents);
    groups.set(records.groups);
    releaseOnWorker(std::move(oldConversations), std::move(oldContacts), std::move(oldPersonal), std::move(oldAgents),
                    std::move(oldGroups));
    if (hasValue(reply, QStringLiteral("external_queue"))) s_->site.applyQueue(reply.value(QStringLiteral("external_queue")));
    canDeleteConversations =
        asBool(asMap(reply.value(QStringLiteral("quilta_caps"))).value(QStringLiteral("can_delete_conversations")));

    if (hasValue(reply, QStringLiteral("translation_prefs")))
        TranslationPrefs::I().apply(reply.value(QStringLiteral("translation_prefs")));
    if (hasValue(reply, QStringLiteral("media_autodl_prefs")))
        MediaAutoDownload::I().apply(reply.value(QStringLiteral("media_autodl_prefs")));
    if (hasValue(reply, QStringLiteral("reply_mode"))) ReplyModePrefs::I().apply(reply.value(QStringLiteral("reply_mode")));
    MessageLimits::apply(reply.value(QStringLiteral("message_limits")));
    MessageDeletePolicy::apply(reply.value(QStringLiteral("message_delete")));
    if (hasValue(reply, QStringLiteral("assistant_agent")))
        assistantAgent.set(AssistantAgent::fromJson(reply.value(QStringLiteral("assistant_agent"))));

    recountUnread();
    realtime().connect(RealtimeConfig::fromJson(reply.value(QStringLiteral("realtime"))));
}

QCoro::Task<void> ChatController::refreshPersonalContacts() {
    QPointer<ChatController> self(this);
    const qint64 g = s_->generation;
    const QString action = QStringLiteral("contacts_list");
    const ApiParams none;
    try {
        const QJsonObject reply = co_await Api::I().chat(action, none);
        if (!self || g != s_->generation) co_return;
        personalContacts.set(listBlock<ReadUser>(reply, QStringLiteral("personal_contacts")));
        fireAndForget(persistWorkspace());
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "personal contacts refresh failed:" << e.what();
    }
}


namespace {

// A stored list as the database's worker reads it: straight from simdjson's parse where simdjson
// reads the text, else decoded as LocalDb::getMany decodes it.
struct StoredList {
    std::shared_ptr<const FastJsonDoc> doc;
    simdjson::dom::array fast;
    QJsonArray json;

    // The list stored under `key`, or none when no list is.
    static std::optional<StoredList> read(const QHash<QString, QByteArray>& texts, const QString& key) {
        const auto text = texts.constFind(key);
        if (text == texts.constEnd()) return std::nullopt;
        StoredList out;
        if (text->startsWith('[')) out.doc = FastJsonDoc::parse(*text);
        if (out.doc && out.doc->root().get_array().get(out.fast) == simdjson::SUCCESS) return out;
        out.doc.reset();
        const std::optional<QJsonValue> v = LocalDb::decodeText(*text);
        if (!v || !v->isArray()) return std::nullopt;
        out.json = v->toArray();
        return out;
    }

    // The records of the map elements from `from` on, up to `count` of them.
    template <class Read>
    QList<typename Read::T> records(qsizetype from = 0, qsizetype count = std::numeric_limits<qsizetype>::max()) const {
        return recordsOf<Read>(doc, fast, json, from, count);
    }
};

// The records of the list stored under `key`, or none when no list is.
template <class Read>
std::optional<QList<typename Read::T>> storedRecords(const QHash<QString, QByteArray>& texts, const QString& key) {
    const std::optional<StoredList> list = StoredList::read(texts, key);
    if (!list) return std::nullopt;
    return list->records<Read>();
}

// The cached workspace as the database's worker reads it: the lists as records (none when a list
// is not stored as a list) and the other entries as they are.
struct CachedWorkspace {
    QHash<QString, QJsonValue> kv;
    std::optional<StoredList> conversationList;  // as stored
    QList<Conversation> firstConversations;      // the records of its first screen
    std::optional<QList<ChatUser>> contacts, personalContacts, agents;
    std::optional<QList<GroupItem>> groups;
};

}  // namespace

QCoro::Task<void> ChatController::loadCache() {
    QPointer<ChatController> self(this);
    const qint64 g = s_->generation;
    try {
        // The conversation list is read first, on its own, and the records of its first screen
        // are made first, so the list shows before the rest of it and the rest of the workspace
        // (the directory, groups, tasks) have been read behind it. The list is stored in order.
        auto cached = std::make_shared<CachedWorkspace>();
        QFuture<bool> head = LocalDb::I().runInBackground([cached](LocalDb& db) {
            cached->conversationList = StoredList::read(db.getManyText({kConversationsKey}), kConversationsKey);
            if (cached->conversationList)
                cached->firstConversations = cached->conversationList->records<ReadConversation>(0, kFirstScreenRows);
        });
        QFuture<bool> rest = LocalDb::I().runInBackground([cached](LocalDb& db) {
            const QHash<QString, QByteArray> lists = db.getManyText({kContactsKey, kPersonalKey, kAgentsKey, kGroupsKey});
            cached->contacts = storedRecords<ReadUser>(lists, kContactsKey);
            cached->personalContacts = storedRecords<ReadUser>(lists, kPersonalKey);
            cached->agents = storedRecords<ReadUser>(lists, kAgentsKey);
            cached->groups = storedRecords<ReadGroup>(lists, kGroupsKey);
            cached->kv = db.getMany({QString::fromLatin1(kWorkspacePayloadKey), kTasksKey, kEventsKey});
        });
        co_await head;
        if (!self || g != s_->generation) co_return;
        if (cached->conversationList) {
            conversations.set(cached->firstConversations);
            // The records of the rest of the list, on a pool thread beside the read of the rest.
            const StoredList list = *cached->conversationList;
            QFuture<QList<Conversation>> others =
                QtConcurrent::run([list] {
                    runAsBackgroundWork();
                    return list.records<ReadConversation>(kFirstScreenRows);
                });
            const QList<Conversation> more = co_await others;
            if (!self || g != s_->generation) co_return;
            if (!more.isEmpty()) conversations.set(cached->firstConversations + more);
            recountUnread();
        }
        co_await rest;
        if (!self || g != s_->generation) co_return;
        const QHash<QString, QJsonValue>& kv = cached->kv;

        const QJsonValue payload = kv.value(QString::fromLatin1(kWorkspacePayloadKey));
        if (payload.isObject()) {
            s_->workspacePayload = payload.toObject();
            const auto has = [this](const char* key) { return s_->workspacePayload.contains(QLatin1String(key)); };
            TranslationPrefs::I().apply(has("translation_prefs") ? s_->workspacePayload.value(QStringLiteral("translation_prefs"))
                                                                 : QJsonValue(QJsonValue::Null));
            if (has("media_autodl_prefs"))
                MediaAutoDownload::I().apply(s_->workspacePayload.value(QStringLiteral("media_autodl_prefs")));
            if (has("reply_mode")) ReplyModePrefs::I().apply(s_->workspacePayload.value(QStringLiteral("reply_mode")));
            assistantAgent.set(AssistantAgent::fromJson(s_->workspacePayload.value(QStringLiteral("assistant_agent"))));
        }

        if (cached->contacts) contacts.set(*cached->contacts);
        if (cached->personalContacts) personalContacts.set(*cached->personalContacts);
        if (cached->agents) agents.set(*cached->agents);
        if (cached->groups) groups.set(*cached->groups);
        s_->tasks->restore(kv.value(kTasksKey), kv.value(kEventsKey));

        recountUnread();
        if (conversations.value().isEmpty() && Session::I().lastSuccessfulSyncAt() > 0)
            Session::I().setLastSuccessfulSyncAt(0);
        outbox_->recount();

        const QList<Conversation> first = conversations.value().mid(0, kWarmLoadedConversations);
        for (const Conversation& c : first) stores_->at(c.id()).load();
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "cache load stopped:" << e.what();
    }
}

QCoro::Task<void> ChatController::persistWorkspace() {
    QFuture<bool> write = writeWorkspaceLists(*this, false);
    if (write.isValid()) co_await write;
}

void ChatController::flushPendingWrites() { stores_->writePending(); }

const QJsonObject& ChatController::workspacePayload() const { return s_->workspacePayload; }

}  // namespace quilta
