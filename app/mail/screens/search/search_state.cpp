/*
 * Holds the search page's state and tells the page through signals when to redraw. Typing starts a
 * delayed contact lookup, and run() searches one folder; both are coroutines that may finish after
 * newer input. Each therefore carries a number taken at its start and gives up if contactSeq_ or
 * searchSeq_ has moved on. visible() and panel() work out what to show from the stored hits, chips
 * and recent searches on each call, so a filter change needs only changed().
 */
#include "mail/screens/search/search_state.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/screens/mail_loaders.h"

#include <QtCore/QPointer>

namespace lettra {

SearchState::SearchState(AppState& session, QString folder, QObject* parent)
    : QObject(parent), session_(session), api_(std::make_unique<MailApi>(session)),
      folder_(folder.isEmpty() ? QStringLiteral("INBOX") : std::move(folder)) {}

// Defined here because the header only declares MailApi, and unique_ptr needs the full type to
// delete it.
SearchState::~SearchState() = default;

void SearchState::spawn(QCoro::Task<void> task) { quilta::fireAndForget(std::move(task)); }

void SearchState::open() {
    recents_ = RecentSearches::load();
    emit changed();
}

bool SearchState::chip(Chip c) const {
    switch (c) {
    case Chip::attachments: return withAttach_;
    case Chip::lastWeek: return lastWeek_;
    case Chip::sent: return inSent_;
    }
    return false;
}

QString SearchState::currentFolder() const { return inSent_ ? QStringLiteral("INBOX.Sent") : folder_; }

void SearchState::onChanged(const QString& text) {
    text_ = text;
    suggesting_ = true;
    debounce_.reset();
    const QString q = text.trimmed();
    // Whatever lookup is under way now answers for an older text.
    const int seq = ++contactSeq_;
    if (q.isEmpty()) {
        contactHits_.clear();
        emit changed();
        return;
    }
    debounce_ = quilta::Clock::I().startTimer(kDebounceMs, [this, q, seq] { spawn(lookUp(q, seq)); });
    emit changed();
}

QCoro::Task<void> SearchState::lookUp(QString q, int seq) {
    QPointer<SearchState> self(this);
    QList<Contact> found;
    try {
        found = co_await api_->contacts(q);
    } catch (...) {
        found.clear();
    }
    // The page may have closed during the wait, so self is tested before any member is read. A
    // failed lookup counts as no contacts and shows no error.
    if (!self || seq != contactSeq_) co_return;
    contactHits_ = found;
    emit changed();
}

void SearchState::pushRecent(const QString& text) {
    const QString q = text.trimmed();
    if (q.isEmpty()) return;
    recents_ = RecentSearches::remember(recents_, q);
    RecentSearches::store(recents_);
}

QCoro::Task<void> SearchState::run(std::optional<QString> text) {
    const QString raw = text ? *text : text_;
    const QString q = raw.trimmed();
    if (q.isEmpty()) co_return;
    if (text) {
        text_ = *text;
        emit textReplaced(*text);
    }
    // The page drops the field's focus at once, which calls focusChanged(false) before the next
    // line runs. After an earlier search that already ends suggesting_ and emits changed().
    emit focusWanted(false);
    pushRecent(q);
    suggesting_ = false;
    lastQuery_ = q;
    searching_ = true;
    error_ = nullptr;
    hits_.clear();
    // If search 1 answers after search 2 has started, 1 != 2 and its rows or its error are
    // ignored. It also leaves searching_ alone, which now belongs to search 2.
    const int seq = ++searchSeq_;
    const QString where = currentFolder();
    emit changed();
    QPointer<SearchState> self(this);
    try {
        QList<MailRow> rows = co_await api_->search(q, where);
        if (!self || seq != searchSeq_) co_return;
        hits_ = rows;
    } catch (...) {
        if (!self || seq != searchSeq_) co_return;
        error_ = std::current_exception();
    }
    searching_ = false;
    emit changed();
}

void SearchState::removeRecent(const QString& text) {
    recents_.removeAll(text);
    RecentSearches::store(recents_);
    emit changed();
}

void SearchState::clear() {
    text_.clear();
    emit textReplaced(QString());
    debounce_.reset();
    ++contactSeq_;
    // Without this the late rows would fill hits_ again after the page was emptied.
    ++searchSeq_;  // a search still under way no longer belongs to the page
    suggesting_ = true;
    lastQuery_.clear();
    hits_.clear();
    error_ = nullptr;
    searching_ = false;
    contactHits_.clear();
    emit changed();
    emit focusWanted(true);
}

void SearchState::toggleChip(Chip c) {
    switch (c) {
    case Chip::attachments: withAttach_ = !withAttach_; break;
    case Chip::lastWeek: lastWeek_ = !lastWeek_; break;
    case Chip::sent: inSent_ = !inSent_; break;
    }
    emit changed();
    // The other two chips filter hits_ in visible(); this one changes the folder, so the server
    // has to be asked again.
    if (c == Chip::sent && !lastQuery_.isEmpty()) spawn(run(lastQuery_));
}

// Losing the focus returns to the results only after a search; before one there is nothing to
// return to and the panel stays.
void SearchState::focusChanged(bool hasFocus) {
    if (hasFocus && !suggesting_) {
        suggesting_ = true;
        emit changed();
    } else if (!hasFocus && suggesting_ && !lastQuery_.isEmpty()) {
        suggesting_ = false;
        emit changed();
    }
}

QList<MailRow> SearchState::visible() const {
    // Seven times 24 hours back from now, not from midnight. A mail exactly at the limit stays;
    // one without a date is left out while the chip is on.
    const QDateTime cutoff = QDateTime::fromMSecsSinceEpoch(quilta::Clock::I().nowMs()).addSecs(-kWeekSeconds);
    QList<MailRow> out;
    for (const MailRow& r : hits_) {
        if (withAttach_ && !r.hasAttachments) continue;
        if (lastWeek_ && (!r.date || *r.date < cutoff)) continue;
        out.append(r);
    }
    return out;
}

SearchPanel SearchState::panel() const {
    SearchPanel p;
    const QString q = text_.trimmed();
    if (!q.isEmpty()) p.contacts = contactHits_.mid(0, SearchPanel::kMaxContacts);
    const QString lower = q.toLower();
    for (const QString& r : recents_) {
        // Matches anywhere, ignoring case: "inv" keeps "Invoice May" and skips "rent". A blank
        // text keeps the first five.
        if (!q.isEmpty() && !r.toLower().contains(lower)) continue;
        p.recents.append(r);
        if (p.recents.size() >= SearchPanel::kMaxRecents) break;
    }
    if (!p.recents.isEmpty()) p.recentTitleKey = q.isEmpty() ? QStringLiteral("ss_recent") : QStringLiteral("ss_suggested");
    if (!q.isEmpty()) p.footerQuery = q;
    p.startHint = q.isEmpty() && p.recents.isEmpty() && contactHits_.isEmpty();
    return p;
}

void SearchState::openAt(int index) {
    const QList<MailRow> rows = visible();
    // An invalid QModelIndex has row -1, which ends here.
    if (index < 0 || index >= rows.size()) return;
    emit openReader(rows.at(index), currentFolder(), rows, index);
}

}  // namespace lettra
