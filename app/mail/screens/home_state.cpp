/*
 * Keeps what the mailbox shows (folder, tab, filter, rows, selection, the mail in the pane) and
 * changes it on user actions, server answers and live mail events. The rows are the source:
 * regroup() derives the threads from them, and changed() tells the views to read again. Requests
 * are coroutines that check after a wait whether this object still lives before touching it.
 * open() takes the stream hooks and starts the first load; the destructor gives the hooks back
 * unless a newer state has them.
 */
#include "mail/screens/home_state.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/core/notifications.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QTimer>

namespace lettra {

namespace {
Q_LOGGING_CATEGORY(lcMailHome, "LETTRA-HOME")

// The list that holds the stream's hooks. A new list (after a mailbox switch) takes them over
// before the old one is gone; the old one's teardown then leaves them alone.
QPointer<HomeState>& homeStreamOwner() {
    // A guarded pointer, so it reads null once the owning state has been destroyed.
    static QPointer<HomeState> owner;
    return owner;
}

// A mail without a thread key becomes a thread of its own: uid 42 gets "u42". With the empty key
// itself, all such mails would fall into one thread.
QString homeThreadKey(const MailRow& row) {
    return row.threadKey.isEmpty() ? QStringLiteral("u") + QString::number(row.uid) : row.threadKey;
}

// A further page after the rows so far. New mail put in at the top since the first page moves
// the server's page boundaries down: the rows already there are not added again.
QList<MailRow> hsJoinRows(const QList<MailRow>& rows, const QList<MailRow>& more) {
    // With 9, 8, 7 on screen and 7, 6, 5 arriving, the result is 9, 8, 7, 6, 5.
    QSet<qint64> shown;
    shown.reserve(rows.size());
    for (const MailRow& r : rows) shown.insert(r.uid);
    QList<MailRow> joined = rows;
    for (const MailRow& r : more)
        if (!shown.contains(r.uid)) joined.append(r);
    return joined;
}
}  // namespace

bool MailThread::unread() const {
    for (const MailRow& r : rows)
        if (r.unread) return true;
    return false;
}

QList<qint64> MailThread::uids() const {
    QList<qint64> out;
    out.reserve(rows.size());
    for (const MailRow& r : rows) out.append(r.uid);
    return out;
}

// Threads stand in the order in which their first row appears, and rows keep their order within a
// thread: a1, b1, a2 becomes [a1, a2], [b1].
QList<MailThread> MailThread::group(const QList<MailRow>& rows) {
    QList<MailThread> out;
    // Maps a key to an index in `out`, not to a pointer, because appending can move the threads in
    // memory.
    QHash<QString, qsizetype> at;
    at.reserve(rows.size());
    for (const MailRow& r : rows) {
        const QString key = homeThreadKey(r);
        const auto it = at.constFind(key);
        if (it == at.cend()) {
            at.insert(key, out.size());
            out.append(MailThread{{r}});
        } else {
            out[*it].rows.append(r);
        }
    }
    return out;
}

// These strings go to the server as the tab of a request, are the keys of the tab counts and
// complete the "tab_" text keys. Their order is the order of the buttons.
const QStringList& HomeState::tabs() {
    static const QStringList t{QStringLiteral("principal"), QStringLiteral("promocoes"), QStringLiteral("social"),
                               QStringLiteral("atualizacoes")};
    return t;
}

const QStringList& HomeState::filters() {
    static const QStringList f{QStringLiteral("all"), QStringLiteral("unread"), QStringLiteral("attach"),
                               QStringLiteral("star")};
    return f;
}

HomeState::HomeState(AppState& session, QObject* parent) : QObject(parent), session_(session) {
    // Created without a parent, so the destructor has to delete it.
    api_ = new MailApi(session_);
    connect(&session_, &AppState::draftGone, this, &HomeState::dropDraft);
    connect(&Notifications::instance(), &Notifications::mailsWereRead, this, &HomeState::mailsRead);
}

void HomeState::mailsRead(const QString& folder, const QList<qint64>& uids) {
    // The server has them read now (the reader fetched the body, however long that took): the
    // rows lose their bold and dot at once, and the list and counters are asked again, which
    // now answer read. A reload on a timer raced a long body and lost (a 5 MB digest).
    if (folder != folder_) return;
    bool changedAny = false;
    for (MailRow& r : rows_)
        if (r.unread && uids.contains(r.uid)) {
            r.unread = false;
            changedAny = true;
        }
    // Stops here when no row was unread, so a repeated report causes neither a repaint nor further
    // requests.
    if (!changedAny) return;
    regroup();
    emit changed();
    // A list of several pages is not asked again, since load() would fetch each of its pages; its
    // rows were already corrected above.
    if (page_ == 1) spawn(load(false, true));
    spawn(loadCounts());
}

void HomeState::restartForMailbox() {
    // Raised before anything else: requests still on their way compare their own copy with it and
    // drop the old mailbox's answer.
    ++mailbox_;
    folder_ = QStringLiteral("INBOX");
    title_.clear();
    tab_ = QStringLiteral("principal");
    filter_ = QStringLiteral("all");
    page_ = 1;
    loading_ = true;
    // Must be cleared here. A loadMore() of the old mailbox returns without touching the flag, and
    // left set it would block every further page.
    loadingMore_ = false;
    offline_ = false;
    error_ = nullptr;
    rows_.clear();
    threads_.clear();
    tabCounts_.clear();
    folderCounts_.clear();
    total_ = 0;
    selected_.clear();
    paneRow_.reset();
    ++paneGeneration_;
    emit changed();
    spawn(load());
    spawn(loadCounts());
}

// A draft that no longer exists leaves the list at once, without waiting for a reload.
void HomeState::dropDraft(qint64 uid) {
    if (folder_ != QLatin1String("INBOX.Drafts")) return;
    QList<MailRow> kept;
    for (const MailRow& r : rows_)
        if (r.uid != uid) kept.append(r);
    if (kept.size() != rows_.size()) {
        // The total shrinks with the rows. With 20 of 20 loaded, 19 rows against a total of 20
        // would look like another page to fetch.
        total_ = std::max<qint64>(0, total_ - qint64(rows_.size() - kept.size()));
        rows_ = kept;
        selected_.removeAll(uid);
        regroup();
        emit changed();
    }
    // Asked even if no row was removed: the draft may lie on a page that is not loaded yet.
    spawn(loadCounts());
}

HomeState::~HomeState() {
    // The guarded pointer is cleared only later, in QObject's own destructor, so an owner still
    // finds itself here. If another state has taken over, its hooks and the running stream are
    // left alone.
    if (open_ && (homeStreamOwner() == this || homeStreamOwner().isNull())) {
        Notifications& n = Notifications::instance();
        disconnect(&n.tapped, nullptr, this, nullptr);
        n.onNew = nullptr;
        n.onSync = nullptr;
        quilta::fireAndForget(n.stopStream());
    }
    delete api_;
}

// Nobody waits for the task, so it has to check by itself that its objects still exist.
void HomeState::spawn(QCoro::Task<void> task) { quilta::fireAndForget(std::move(task)); }

// Works once; further calls return at the flag.
void HomeState::open() {
    if (open_) return;
    open_ = true;
    // Set before the hooks are replaced, so that the destructor of an earlier state sees that they
    // are no longer its own.
    homeStreamOwner() = this;
    Notifications& n = Notifications::instance();
    QPointer<HomeState> self(this);
    // The hooks are plain functions, which Qt does not drop with this object as it does a
    // connection; hence the guarded pointer inside them.
    n.onNew = [self](const QList<MailRow>& rows, std::optional<qint64>) {
        if (self) self->onNewMail(rows);
    };
    n.onSync = [self] {
        if (self) self->onSync();
    };
    connect(&n.tapped, &quilta::ObservableBase::changed, this, &HomeState::onTapped);
    spawn(n.startStream());
    spawn(boot());
}

QCoro::Task<void> HomeState::boot() {
    QPointer<HomeState> self(this);
    // The account comes first because showTabs() reads it, and that decides which tab the first
    // load asks for. If the refresh fails, the load goes ahead without an account.
    if (!session_.me()) {
        try {
            co_await session_.refreshMe();
        } catch (...) {
        }
        if (!self) co_return;
    }
    co_await load();
    if (!self) co_return;
    co_await loadCounts();
}

QString HomeState::folderLabel(const QString& path) {
    if (path == QLatin1String("INBOX")) return L::t(QStringLiteral("folder_inbox"));
    if (path == QLatin1String("INBOX.Sent")) return L::t(QStringLiteral("folder_sent"));
    if (path == QLatin1String("INBOX.Drafts")) return L::t(QStringLiteral("folder_drafts"));
    if (path == QLatin1String("INBOX.spam")) return L::t(QStringLiteral("folder_spam"));
    if (path == QLatin1String("INBOX.Trash")) return L::t(QStringLiteral("folder_trash"));
    // An unknown path comes back unchanged; title() relies on that to tell a user's folder from a
    // system one.
    return path;
}

QString HomeState::title() const {
    // A system folder's label follows the language; a user folder keeps its own name.
    const QString system = folderLabel(folder_);
    // For "INBOX.Work" with the label "Work" the system label equals the path, so "Work" is shown,
    // or the path if there is no label. "INBOX.Trash" shows the translated label whatever title_
    // holds.
    return title_.isEmpty() || system != folder_ ? system : title_;
}

// Tabs belong to the inbox, unless the account has a single inbox. While the account is unknown
// they are shown.
bool HomeState::showTabs() const {
    if (folder_ != QLatin1String("INBOX")) return false;
    return !(session_.me() && session_.me()->singleInbox);
}

bool HomeState::readOnly() const { return session_.me() && session_.me()->isReadOnly(); }

// One fitting mail is enough for the whole thread to match.
bool HomeState::matches(const MailThread& thread, const QString& filter) {
    for (const MailRow& r : thread.rows) {
        if (filter == QLatin1String("unread") && r.unread) return true;
        if (filter == QLatin1String("attach") && r.hasAttachments) return true;
        if (filter == QLatin1String("star") && r.flagged) return true;
    }
    // Reached when no row fitted: that means no for the three known filters, and yes for "all" or
    // any other name.
    return !(filter == QLatin1String("unread") || filter == QLatin1String("attach") || filter == QLatin1String("star"));
}

QList<MailThread> HomeState::visible() const {
    if (filter_ == QLatin1String("all")) return threads_;
    QList<MailThread> out;
    for (const MailThread& t : threads_)
        if (matches(t, filter_)) out.append(t);
    return out;
}

void HomeState::regroup() { threads_ = MailThread::group(rows_); }

// The zero timer lets the running load and the handlers of changed() finish first, so one page's
// fill does not start inside another's.
void HomeState::fillLater() {
    QPointer<HomeState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->fillFilter();
    });
}

// `fresh` applies to the first page only. A silent load leaves the loading state alone, and its
// failure is not shown.
QCoro::Task<void> HomeState::load(bool fresh, bool silent) {
    QPointer<HomeState> self(this);
    // A further page still on its way belongs to the list this load replaces.
    const int gen = ++listGen_;
    if (!silent) {
        loading_ = true;
        error_ = nullptr;
        emit changed();
    }
    // Copied before the first wait, because the user can switch folder or tab meanwhile and all
    // requests of this load must ask for the same list.
    const QString folder = folder_;
    const QString tab = showTabs() ? tab_ : QString();
    const int mailbox = mailbox_;
    // A reload asks again for every page the list holds (another folder or tab starts at the
    // first), so a mail far down stays in the list with the rows around it after the reader, an
    // action, a sync or Refresh.
    const int pages = std::max(1, page_);
    std::optional<MessagesPage> got;
    std::exception_ptr failure;
    try {
        got = co_await api_->messages(folder, 1, fresh, tab);
    } catch (...) {
        // A catch block may not contain co_await, so the exception is kept and the second attempt
        // runs after it.
        failure = std::current_exception();
    }
    if (!self || mailbox != mailbox_) co_return;
    // A refresh the server does not answer falls back to the offline copy, as on opening.
    if (!got && fresh) {
        try {
            got = co_await api_->messages(folder, 1, false, tab);
        } catch (...) {
        }
        if (!self || mailbox != mailbox_) co_return;
    }
    int fetched = 1;
    // With page_ at 3, pages 1 to 3 are asked for, but the loop ends sooner once the rows reach
    // the total.
    while (got && fetched < pages && got->rows.size() < got->total) {
        std::optional<MessagesPage> next;
        try {
            next = co_await api_->messages(folder, fetched + 1, false, tab);
        } catch (...) {
        }
        if (!self || mailbox != mailbox_) co_return;
        // Another folder, tab or reload took the list's place meanwhile: that one is shown.
        if (gen != listGen_) co_return;
        // A later page that fails or is empty does not spoil the load: the pages that came are
        // shown, and `fetched` tells how many.
        if (!next || next->rows.isEmpty()) break;
        got->rows = hsJoinRows(got->rows, next->rows);
        got->total = next->total;
        ++fetched;
    }
    try {
        // Brings a failed request into the same handler as other errors, with the first failure
        // and not the fallback's.
        if (!got) std::rethrow_exception(failure);
        const MessagesPage& p = *got;
        rows_ = p.rows;
        total_ = p.total;
        tabCounts_ = p.counts;
        offline_ = p.stale;
        // The number of pages really held, which can be lower than before; loadMore() continues
        // from it.
        page_ = fetched;
        loading_ = false;
        error_ = nullptr;
        // Every successful load ends the selection, a silent one included.
        selected_.clear();
        regroup();
        emit changed();
        fillLater();
    } catch (...) {
        // The old rows stay in place on a failure.
        loading_ = false;
        if (!silent) error_ = std::current_exception();
        // With rows on screen the failure would not show at all: it is said.
        if (!silent && !rows_.isEmpty()) MailMessageBar::I().toast(errText(std::current_exception()), true);
        emit changed();
    }
}

QCoro::Task<void> HomeState::loadMore() {
    // One further page at a time, and none while the first page is on its way.
    if (loadingMore_ || loading_) co_return;
    QPointer<HomeState> self(this);
    loadingMore_ = true;
    emit changed();
    const QString folder = folder_;
    const QString tab = showTabs() ? tab_ : QString();
    // page_ itself is raised only once the page has arrived, so a failed page is asked for again
    // the next time.
    const int next = page_ + 1;
    const int mailbox = mailbox_;
    const int gen = listGen_;
    try {
        MessagesPage p = co_await api_->messages(folder, next, false, tab);
        // loadingMore_ is left alone here: after a mailbox switch it belongs to the new mailbox,
        // and restartForMailbox() has already reset it.
        if (!self || mailbox != mailbox_) co_return;
        if (gen != listGen_) {
            // Another folder, tab or a reload took the list's place meanwhile: the page is not
            // theirs (the list asks again when scrolled to its end).
            loadingMore_ = false;
            emit changed();
            co_return;
        }
        page_ += 1;
        rows_ = hsJoinRows(rows_, p.rows);
        total_ = p.total;
        regroup();
        loadingMore_ = false;
        emit changed();
        fillLater();
    } catch (...) {
        if (!self || mailbox != mailbox_) co_return;
        loadingMore_ = false;
        emit changed();
    }
}

// If the request fails, the previous counts stay.
QCoro::Task<void> HomeState::loadCounts() {
    QPointer<HomeState> self(this);
    const int mailbox = mailbox_;
    try {
        QMap<QString, FolderCount> c = co_await api_->counts();
        if (!self || mailbox != mailbox_) co_return;
        folderCounts_ = c;
        emit changed();
    } catch (...) {
    }
}

// Filters look only at loaded rows, so a filter can leave few threads although the folder holds
// more. Further pages are wanted until kFillThreads are visible, kFillPages are loaded or no rows
// are left.
bool HomeState::wantsFill() const {
    return filter_ != QLatin1String("all") && !loading_ && !loadingMore_ && rows_.size() < total_ && page_ < kFillPages &&
           visible().size() < kFillThreads;
}

// Each page that arrives calls this again through fillLater(), until wantsFill() says no. A failed
// page does not, which ends the chain.
bool HomeState::fillFilter() {
    if (!wantsFill()) return false;
    spawn(loadMore());
    return true;
}

bool HomeState::onScroll(int offset, int maxExtent) {
    if (loadingMore_ || loading_ || rows_.size() >= total_) return false;
    // True once the end is nearer than kScrollAheadPx, so the next page is asked for before the
    // user reaches it.
    if (offset <= maxExtent - kScrollAheadPx) return false;
    spawn(loadMore());
    return true;
}

void HomeState::goFolder(const QString& path, const QString& label) {
    folder_ = path;
    title_ = label;
    tab_ = QStringLiteral("principal");
    // Set before load(), which would otherwise ask for as many pages as the previous folder had
    // open.
    page_ = 1;
    paneRow_.reset();
    emit changed();
    spawn(load());
}

void HomeState::setTab(const QString& tab) {
    tab_ = tab;
    page_ = 1;
    emit changed();
    spawn(load());
}

// The filter works on the rows at hand, so there is no reload, only a fill when too few threads
// match.
void HomeState::setFilter(const QString& filter) {
    filter_ = filter;
    emit changed();
    fillFilter();
}

void HomeState::toggle(qint64 uid) {
    if (selected_.contains(uid))
        selected_.removeAll(uid);
    else
        selected_.append(uid);
    emit changed();
}

void HomeState::clearSelection() {
    if (selected_.isEmpty()) return;
    selected_.clear();
    emit changed();
}

// Widens each selected uid to its thread: with 9 selected and a thread of 9, 7, 4 the result is 9,
// 7, 4. No uid appears twice.
QList<qint64> HomeState::selectedThreadUids() const {
    QList<qint64> out;
    for (const qint64 uid : selected_) {
        bool found = false;
        for (const MailThread& t : threads_) {
            if (t.head().uid != uid) continue;
            for (const qint64 u : t.uids())
                if (!out.contains(u)) out.append(u);
            found = true;
            break;
        }
        // A uid that heads no thread now, for instance after a regroup, is still passed on by
        // itself.
        if (!found && !out.contains(uid)) out.append(uid);
    }
    return out;
}

// Shows the result before the server has answered and corrects it by a reload. The arguments are
// taken by value because the coroutine outlives the caller's copies.
QCoro::Task<void> HomeState::act(QList<qint64> uids, QString op) {
    QPointer<HomeState> self(this);
    // These operations leave the mail in its folder; with any other the rows disappear at once.
    const bool keeps = op == QLatin1String("read") || op == QLatin1String("unread") || op == QLatin1String("star") ||
                       op == QLatin1String("unstar");
    if (!keeps) {
        QList<MailRow> kept;
        for (const MailRow& r : rows_)
            if (!uids.contains(r.uid)) kept.append(r);
        rows_ = kept;
    }
    selected_.clear();
    regroup();
    emit changed();
    const QString folder = folder_;
    bool failed = false;
    QString failText;
    try {
        if (uids.size() == 1)
            co_await api_->action(uids.first(), op, folder);
        else
            co_await api_->bulkAction(uids, op, folder);
    } catch (const ApiError& e) {
        // Only noted here, since the reload below has to wait and co_await is not allowed in a
        // catch block.
        failed = true;
        failText = errText(e);
    }
    if (!self) co_return;
    if (failed) {
        MailMessageBar::I().toast(failText, true);
        // Brings back the rows taken out above. It is silent, so the list does not go into its
        // loading state.
        co_await load(false, true);
        co_return;
    }
    if (op == QLatin1String("read")) Notifications::instance().mailsRead(folder, uids);
    QString key;
    if (op == QLatin1String("trash")) key = QStringLiteral("toast_moved");
    else if (op == QLatin1String("archive")) key = QStringLiteral("toast_archived");
    else if (op == QLatin1String("spam")) key = QStringLiteral("toast_to_spam");
    else if (op == QLatin1String("unread")) key = QStringLiteral("toast_marked_unread");
    // Reading and starring have no text and pass without a message.
    if (!key.isEmpty()) MailMessageBar::I().toast(L::t(key));
    co_await load(false, true);
    if (!self) co_return;
    co_await loadCounts();
}

void HomeState::setAvailableWidth(int width) {
    const bool wide = width >= kWideFrom;
    // Resizing within one layout changes nothing; only crossing the limit does.
    if (wide == wide_) return;
    wide_ = wide;
    std::optional<MailRow> moved;
    // The narrow layout has no pane, so the mail open in it is taken out and opened again as a
    // page.
    if (!wide_ && paneRow_) {
        moved = paneRow_;
        paneRow_.reset();
    }
    emit changed();
    if (moved) {
        QPointer<HomeState> self(this);
        const MailRow row = *moved;
        // Waits until the handlers of changed() are done, so the page opens over the narrow
        // layout. The empty list and -1 mean that it comes without neighbours.
        QTimer::singleShot(0, this, [self, row] {
            if (self) emit self->openPage(row, self->folder_, {}, -1);
        });
    }
}

void HomeState::openThread(const MailThread& thread) {
    const MailRow head = thread.head();
    // Drafts go to their own signal in both layouts and never to the reader.
    if (folder_ == QLatin1String("INBOX.Drafts")) {
        emit openDraft(head);
        return;
    }
    if (wide_) {
        paneRow_ = head;
        ++paneGeneration_;
        emit changed();
        return;
    }
    QList<MailRow> heads;
    int index = -1;
    // The page receives the heads of all loaded threads, whatever the filter, and the position of
    // the tapped one; it stays -1 if the thread is not among them.
    for (const MailThread& t : threads_) {
        if (t.head().uid == head.uid && index < 0) index = int(heads.size());
        heads.append(t.head());
    }
    emit openPage(head, folder_, heads, index);
}

// Takes over the row without raising paneGeneration_, unlike openThread(). With no pane open, or
// the same mail in it, nothing happens.
void HomeState::followPane(const MailRow& row) {
    if (!paneRow_ || paneRow_->uid == row.uid) return;
    paneRow_ = row;
    emit changed();
}

void HomeState::closePane(bool changedMail) {
    paneRow_.reset();
    emit changed();
    if (changedMail) {
        spawn(load(false, true));
        spawn(loadCounts());
    }
}

void HomeState::onNewMail(const QList<MailRow>& rows) {
    if (folder_ == QLatin1String("INBOX") && page_ == 1) {
        // New rows go in front, and group() orders threads by their first row, so a reply lifts
        // its whole thread to the top.
        QList<MailRow> joined = rows;
        joined.append(rows_);
        rows_ = joined;
        regroup();
        emit changed();
    }
    spawn(loadCounts());
}

void HomeState::onSync() {
    spawn(load(false, true));
    spawn(loadCounts());
}

void HomeState::resumed() {
    // Before open() there is no stream or list to bring up to date.
    if (!open_) return;
    spawn(Notifications::instance().startStream());
    spawn(load(false, true));
    spawn(loadCounts());
}

void HomeState::onTapped() {
    Notifications& n = Notifications::instance();
    const std::optional<TappedAlert> tap = n.tapped.value();
    if (!tap) return;
    // Cleared so that one tap opens one message. `tap` is a copy and stays valid, and a call
    // caused by this change finds no value and returns.
    n.tapped.set(std::nullopt);
    spawn(openUid(tap->uid, tap->folder));
}

QCoro::Task<void> HomeState::openUid(qint64 uid, QString folder) {
    // The alert names one message: fetch exactly it. Falling back to another row of the folder
    // would open a message the user never tapped.
    QPointer<HomeState> self(this);
    const QString where = folder.isEmpty() ? QStringLiteral("INBOX") : folder;
    std::optional<MailRow> row;
    try {
        const MailMessage m = co_await api_->message(uid, where);
        MailRow r;
        // Keeps the uid that was asked for when the answer carries 0.
        r.uid = m.uid ? m.uid : uid;
        r.subject = m.subject;
        r.fromName = m.fromName;
        r.fromAddr = m.fromAddr;
        r.date = m.date;
        r.flagged = m.flagged;
        r.folder = where;
        row = r;
    } catch (...) {
        qCInfo(lcMailHome) << "the tapped message could not be opened";
    }
    // If the message could not be fetched, nothing opens.
    if (!self || !row) co_return;
    if (wide_) {
        paneRow_ = *row;
        ++paneGeneration_;
        emit changed();
        co_return;
    }
    emit openPage(*row, where, {}, -1);
}

}  // namespace lettra
