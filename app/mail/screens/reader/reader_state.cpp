/*
 * Drives the reading of one mail: it fetches the body, then the conversation around it, and tracks
 * which card is open, the star, the AI panel and the place in the list. `load()` resets all
 * per-mail state, while `openCard()` switches cards inside the conversation and reuses bodies
 * already fetched. Requests are coroutines that outlive the call that started them, so each flow
 * takes a generation number or a key before `co_await` and checks it, plus a `QPointer`, on
 * return. Mail actions go through `act()`, and those that take the mail away end in
 * `removeCard()`. Translations live in a process-wide cache shared by all readers.
 */
#include "mail/screens/reader/reader_state.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/core/mail_html_sanitizer.h"
#include "mail/core/notifications.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

namespace lettra {

namespace {

// Successful translations, kept for one signed-in owner and mailbox at a time.
struct ReaderTranslations {
    // The `translationScope()` the results belong to. The keys in `results` do not carry it, so a
    // differing scope must empty the map before it is read or written.
    QString scope;
    // Keyed by `translationKey()`. Entries are not trimmed one by one; they go when the scope
    // changes or `clearTranslations()` runs.
    QHash<QString, AiResult> results;
};
// Created on first use and kept until the process ends, so a mail opened again in another reader
// finds its translation.
ReaderTranslations& readerTranslations() {
    static ReaderTranslations t;
    return t;
}

const QString& readerTrashFolder() {
    static const QString f = QStringLiteral("INBOX.Trash");
    return f;
}

}  // namespace

// `session` is held by reference and must outlive the reader. Nothing is fetched here: until
// `load()` runs, the conversation is just the given row, built from `row_` because `row` has been
// moved from.
ReaderState::ReaderState(AppState& session, MailRow row, QString folder, QList<MailRow> list, int index, QObject* parent)
    : QObject(parent), session_(session), api_(session), row_(std::move(row)), folder_(std::move(folder)), list_(std::move(list)),
      idx_(index) {
    conv_ = {row_};
}

// `QPointer` guards turn null only in the `QObject` destructor, which runs after this body.
// Raising the counters first makes every waiting request out of date already at this point.
ReaderState::~ReaderState() {
    ++loadGen_;
    ++cardGen_;
    ++aiGen_;
}

// Starts a coroutine that nobody awaits. Its result is dropped, so the task has to report errors
// through state or a toast.
void ReaderState::spawn(QCoro::Task<void> task) { quilta::fireAndForget(std::move(task)); }

// Builds for example "INBOX::42". The folder is needed because mail uids are unique only within
// one folder, and a conversation can span several.
QString ReaderState::key(const QString& folder, qint64 uid) { return folder + QStringLiteral("::") + QString::number(uid); }
// A row without a folder of its own belongs to the folder being read. `rowKey()` and
// `messageKey()` apply the same fallback, so a row and its message usually give the same key;
// `load()` handles the case where they differ.
QString ReaderState::folderOf(const MailRow& row) const { return row.folder.isEmpty() ? folder_ : row.folder; }
QString ReaderState::rowKey(const MailRow& row) const { return key(folderOf(row), row.uid); }
QString ReaderState::messageKey(const MailMessage& m) const { return key(m.folder.isEmpty() ? folder_ : m.folder, m.uid); }

// The newest knowledge wins: a star set here, then the flag of the loaded mail, then the flag of
// the list row, which is all there is before the body arrives.
bool ReaderState::isStarred() const {
    if (starred_) return *starred_;
    if (msg_) return msg_->flagged;
    return row_.flagged;
}

bool ReaderState::readOnly() const { return session_.me() && session_.me()->isReadOnly(); }

bool ReaderState::isSentRow(const MailRow& row) const { return row.sent || folderOf(row) == QLatin1String("INBOX.Sent"); }

// A mail without recipients shows the user's own address, or nothing when no user is known. The
// ellipsis comes on top of `kDetailsChars`, so a cut line is one character longer than the limit.
QString ReaderState::recipientsLine(const MailMessage& m) const {
    QString to = m.to;
    if (to.isEmpty()) to = session_.me() ? session_.me()->email : QString();
    if (to.size() > kDetailsChars) to = to.left(kDetailsChars) + QStringLiteral("…");
    return to;
}

bool ReaderState::aiEnabled() const { return session_.me() && session_.me()->aiEnabled; }

// Maps the app language to the code sent with a translation request. "jp" and "tl" match what
// `guessLang()` returns, which `maybeAutoTranslate()` relies on when it compares the two. Any
// language not listed gives "pt".
QString ReaderState::target() const {
    const QString code = L::code();
    if (code == QLatin1String("ja")) return QStringLiteral("jp");
    if (code == QLatin1String("fil")) return QStringLiteral("tl");
    if (code == QLatin1String("en")) return QStringLiteral("en");
    return QStringLiteral("pt");
}

void ReaderState::closeAi() {
    // A running request goes on: its result is kept, hidden until the panel opens again.
    aiOpen_ = false;
    emitChanged();
}

// Runs in two stages: the body first, shown as soon as it is there, then the conversation. A
// failed body sets `error_` and ends the run; a failed conversation lookup changes nothing.
QCoro::Task<void> ReaderState::load() {
    // Raising all three counters drops the answers of an earlier load, of a card still being
    // fetched and of an AI request for the previous mail.
    const int gen = ++loadGen_;
    ++cardGen_;
    ++aiGen_;
    loading_ = true;
    error_ = nullptr;
    conv_ = {row_};
    bodies_.clear();
    cardErrors_.clear();
    openDetails_.clear();
    loadingKey_.reset();
    openKey_ = rowKey(row_);
    // With no mail loaded, `act()`, `star()`, `compose()` and `ai()` do nothing, so a click during
    // loading cannot hit the previous mail.
    msg_.reset();
    starred_.reset();
    aiOpen_ = aiBusy_ = aiReplyReady_ = aiAuto_ = false;
    aiText_.clear();
    aiError_.clear();
    emit scrollToTop();
    emitChanged();

    QPointer<ReaderState> self(this);
    const MailRow row = row_;
    const QString rowFolder = folderOf(row);
    try {
        MailMessage m = co_await api_.message(row.uid, rowFolder);
        // Fetching the body marks the mail read on the server: its alert is done with.
        Notifications::instance().mailRead(rowFolder, row.uid);
        // `self` must be tested first, since reading `loadGen_` of a destroyed reader would be
        // invalid. The alert is cleared before this test because the fetch took effect even if the
        // reader has closed.
        if (!self || gen != loadGen_) co_return;
        const QString k = key(m.folder.isEmpty() ? rowFolder : m.folder, m.uid);
        bodies_.insert(k, m);
        msg_ = m;
        loading_ = false;
        openKey_ = k;
        emitChanged();
        bodyArrived(m);
        maybeAutoTranslate(m);
    } catch (...) {
        if (!self || gen != loadGen_) co_return;
        error_ = std::current_exception();
        loading_ = false;
        emitChanged();
        co_return;
    }

    // The conversation is looked up by subject, so a blank one has nothing to search for and the
    // mail stays alone.
    const QString subject = row.subject.trimmed();
    if (subject.isEmpty()) co_return;
    try {
        const QString listFolder = folder_;
        QList<MailRow> rows = co_await api_.thread(listFolder, subject);
        // An answer of one row or none adds nothing to the single card already shown.
        if (!self || gen != loadGen_ || rows.size() <= 1) co_return;
        // The cards run in the opposite order to the server's answer. `refs()` turns them round
        // again.
        std::reverse(rows.begin(), rows.end());
        conv_ = rows;
        for (const MailRow& r : std::as_const(conv_)) {
            if (r.uid != row.uid) continue;
            const QString k = rowKey(r);
            // The row in the conversation can name another folder than the loaded message did. If
            // the body was stored as "INBOX::42" and the row's key is "INBOX.Work::42", the body
            // moves to the new key; otherwise the open card would find no body and be fetched
            // again.
            if (openKey_ && k != *openKey_) {
                if (bodies_.contains(*openKey_)) bodies_.insert(k, bodies_.take(*openKey_));
                openKey_ = k;
            }
            break;
        }
        emitChanged();
    } catch (...) {
        // The conversation is a nicety: the single mail stays.
    }
}

// Opens a card, or folds it when it is already open. A lone mail cannot be folded.
QCoro::Task<void> ReaderState::openCard(MailRow row) {
    const QString k = rowKey(row);
    if (openKey_ && *openKey_ == k) {
        if (conv_.size() > 1) {
            // Folding also cancels a fetch in progress: its answer then fails the `cardGen_` test
            // and does not come back as an open card.
            ++cardGen_;
            openKey_.reset();
            loadingKey_.reset();
            emitChanged();
        }
        co_return;
    }
    const int gen = ++cardGen_;
    openKey_ = k;
    // A card that failed stays open with its error. The next click folds it, and the one after
    // that gets here and tries again.
    cardErrors_.remove(k);
    if (bodies_.contains(k)) {
        msg_ = bodies_.value(k);
        // The override belonged to the card shown before. This mail's own star is in its stored
        // body, which `star()` keeps up to date.
        starred_.reset();
        loadingKey_.reset();
        emitChanged();
        co_return;
    }
    loadingKey_ = k;
    emitChanged();
    QPointer<ReaderState> self(this);
    const QString rowFolder = folderOf(row);
    try {
        MailMessage m = co_await api_.message(row.uid, rowFolder);
        Notifications::instance().mailRead(rowFolder, row.uid);
        if (!self || gen != cardGen_) co_return;  // another card was opened meanwhile
        bodies_.insert(k, m);
        msg_ = m;
        starred_.reset();
        loadingKey_.reset();
        emitChanged();
        bodyArrived(m);
        maybeAutoTranslate(m);
    } catch (...) {
        if (!self || gen != cardGen_) co_return;
        cardErrors_.insert(k, std::current_exception());
        loadingKey_.reset();
        emitChanged();
    }
}

void ReaderState::toggleDetails(const QString& messageKey) {
    // `remove()` returns true when the key was present, so one call both tests and closes.
    if (!openDetails_.remove(messageKey)) openDetails_.insert(messageKey);
    emitChanged();
}

// Steps to a neighbour and returns false at either end or without a list. It only changes the row
// and emits `moved`; the body shown is still the old one until `load()` runs.
bool ReaderState::go(int delta) {
    if (list_.isEmpty()) return false;
    const int next = idx_ + delta;
    if (next < 0 || next >= list_.size()) return false;
    idx_ = next;
    row_ = list_.at(next);
    emitChanged();
    emit moved(row_);
    return true;
}

// Swaps the data without a signal or a fetch. An empty list sets the index to -1, the mark
// `setList()` uses for a reader opened without a list.
void ReaderState::show(MailRow row, QString folder, QList<MailRow> list, int index) {
    row_ = std::move(row);
    folder_ = std::move(folder);
    list_ = std::move(list);
    idx_ = list_.isEmpty() ? -1 : index;
}

// Takes over a refreshed list while keeping the reader on its mail. If the mail was at 3 and two
// new ones arrived above it, the index becomes 5 and `go(1)` still leads to the same neighbour.
void ReaderState::setList(const QList<MailRow>& rows) {
    if (list_.isEmpty() && idx_ < 0) return;  // opened without a list: no position to keep
    int at = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).uid == row_.uid) {
            at = i;
            break;
        }
    // The mail is no longer in the list, so the old list stays and stepping goes on from the old
    // position.
    if (at < 0) return;
    // Same length, same position and the same uids in order mean nothing visible changed, so no
    // signal is sent.
    bool same = at == idx_ && rows.size() == list_.size();
    for (int i = 0; same && i < rows.size(); ++i) same = rows.at(i).uid == list_.at(i).uid;
    if (same) return;
    list_ = rows;
    idx_ = at;
    emitChanged();
}

// Sends one operation for the loaded mail and returns whether it worked. Failures are shown here
// as a toast, so callers just stop on false. The arguments are taken by value because the
// coroutine still needs them after its caller has returned.
QCoro::Task<bool> ReaderState::act(QString op, QString dest) {
    if (!msg_) co_return false;
    // A copy, since `msg_` may be replaced or reset while the request runs.
    const MailMessage m = *msg_;
    const QString mailFolder = m.folder.isEmpty() ? folder_ : m.folder;
    QPointer<ReaderState> self(this);
    try {
        co_await api_.action(m.uid, op, mailFolder, dest);
        co_return true;
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        if (self) MailMessageBar::I().toast(L::t(QString::fromUtf8("fail_prefix")) + errText(e), true);
        co_return false;
    }
}

QCoro::Task<void> ReaderState::star() {
    if (!msg_) co_return;
    // The new state is settled before the request, and the display changes only once the server
    // has agreed.
    const bool next = !isStarred();
    const QString shownKey = messageKey(*msg_);
    QPointer<ReaderState> self(this);
    const QString op = next ? QString::fromUtf8("star") : QString::fromUtf8("unstar");
    const bool ok = co_await act(op);
    if (!ok || !self) co_return;
    session_.bump();
    // The star state belongs to the mail it was set on.
    if (msg_ && messageKey(*msg_) == shownKey) {
        starred_ = next;
        bodies_[shownKey].flagged = next;
        msg_->flagged = next;
    } else if (bodies_.contains(shownKey)) {
        bodies_[shownKey].flagged = next;
    }
    emitChanged();
}

QCoro::Task<void> ReaderState::unread() {
    QPointer<ReaderState> self(this);
    const QString op = QString::fromUtf8("unread");
    const bool ok = co_await act(op);
    if (!ok || !self) co_return;
    session_.bump();
    MailMessageBar::I().toast(L::t(QString::fromUtf8("toast_marked_unread")));
}

// A mail already in the trash gets the prompt for final deletion. Before the body is there, the
// folder of the row decides.
QString ReaderState::trashPromptKey() const {
    const QString f = msg_ ? (msg_->folder.isEmpty() ? folder_ : msg_->folder) : folderOf(row_);
    return f == readerTrashFolder() ? QStringLiteral("dlg_del_one_perm") : QStringLiteral("dlg_del_one");
}

QCoro::Task<void> ReaderState::trash() {
    if (!msg_) co_return;
    const QString k = openKey_.value_or(messageKey(*msg_));
    QPointer<ReaderState> self(this);
    const QString op = QString::fromUtf8("trash");
    const bool ok = co_await act(op);
    // The card goes only after the server has accepted; on failure it stays and `act()` has shown
    // the reason. `spam()`, `archive()` and `move()` work the same way.
    if (ok && self) removeCard(k, L::t(QString::fromUtf8("toast_to_trash")));
}

QCoro::Task<void> ReaderState::spam() {
    if (!msg_) co_return;
    const QString k = openKey_.value_or(messageKey(*msg_));
    QPointer<ReaderState> self(this);
    const QString op = QString::fromUtf8("spam");
    const bool ok = co_await act(op);
    if (ok && self) removeCard(k, L::t(QString::fromUtf8("toast_to_spam")));
}

QCoro::Task<void> ReaderState::archive() {
    if (!msg_) co_return;
    const QString k = openKey_.value_or(messageKey(*msg_));
    QPointer<ReaderState> self(this);
    const QString op = QString::fromUtf8("archive");
    const bool ok = co_await act(op);
    if (ok && self) removeCard(k, L::t(QString::fromUtf8("toast_archived")));
}

QCoro::Task<void> ReaderState::move(QString dest) {
    if (!msg_) co_return;
    const QString k = openKey_.value_or(messageKey(*msg_));
    QPointer<ReaderState> self(this);
    const QString op = QString::fromUtf8("move");
    const bool ok = co_await act(op, dest);
    if (ok && self) removeCard(k, L::t(QString::fromUtf8("toast_moved")));
}

// The first successful answer is kept and reused, even an empty one.
QCoro::Task<QList<MailFolder>> ReaderState::moveFolders() {
    if (folders_) {
        const QList<MailFolder> known = *folders_;
        co_return known;
    }
    QPointer<ReaderState> self(this);
    try {
        const FoldersResult r = co_await api_.folders();
        if (self) folders_ = r.tags;
        co_return r.tags;
    } catch (...) {
        co_return QList<MailFolder>{};  // asked again next time
    }
}

// Drops the card of a mail that has left its folder and shows `text`. With a single card the
// reader asks to be closed; otherwise the first remaining card opens, unless another mail is being
// read, which then stays untouched.
void ReaderState::removeCard(const QString& cardKey, const QString& text) {
    session_.bump();
    MailMessageBar::I().toast(text);
    if (conv_.size() <= 1) {
        emit exitRequested(true);
        return;
    }
    QList<MailRow> kept;
    for (const MailRow& r : std::as_const(conv_))
        if (rowKey(r) != cardKey) kept.append(r);
    conv_ = kept;
    bodies_.remove(cardKey);
    const bool wasOpen = openKey_ && *openKey_ == cardKey;
    // A folded card has no `openKey_` but its mail is still in `msg_`, so both are checked before
    // deciding that the removed mail was not the current one.
    if (!wasOpen && msg_ && messageKey(*msg_) != cardKey) {
        emitChanged();
        return;
    }
    // Without this, a fetch still running for the removed card could put its mail back on show.
    ++cardGen_;
    openKey_.reset();
    msg_.reset();
    loadingKey_.reset();
    emitChanged();
    if (conv_.isEmpty()) {
        emit exitRequested(true);
        return;
    }
    spawn(openCard(conv_.first()));
}

// Strips a whole run of prefixes at the start in any case: "Re: FW: re: Plan" becomes "Plan".
// "Report: May" is kept, because a prefix must be followed by a colon.
QString ReaderState::baseSubject(const QString& subject) {
    static const QRegularExpression prefixes(QStringLiteral("^((re|res|fwd|fw|enc)\\s*:\\s*)+"), QRegularExpression::CaseInsensitiveOption);
    QString s = subject;
    s.remove(prefixes);
    return s.trimmed();
}

QString ReaderState::quoted(const MailMessage& m) {
    const QString head = escapeHtml(m.fromName.isEmpty() ? m.fromAddr : m.fromName) + QStringLiteral(" &lt;") + escapeHtml(m.fromAddr) +
                         QStringLiteral("&gt; · ") + escapeHtml(longDate(m.date));
    QString body;
    // HTML mail is cleaned before it goes into the quote. Plain text is escaped first and gets its
    // line breaks after, as the reverse order would escape the `<br>` tags too: "a<b" and "c" on
    // two lines give "a&lt;b<br>c".
    if (!m.html.trimmed().isEmpty()) body = MailHtmlSanitizer::clean(m.html).html;
    else body = escapeHtml(m.text).replace(QStringLiteral("\n"), QStringLiteral("<br>"));
    return QStringLiteral("<blockquote style=\"border-left:3px solid #e3e5e8;margin:0 0 0 2px;padding-left:12px;color:#5f6368\">"
                          "<div style=\"margin-bottom:8px\">") +
           head + QStringLiteral("</div><div>") + L::t(QStringLiteral("rd_subject")) + QStringLiteral(": ") + escapeHtml(m.subject) +
           QStringLiteral("</div><div>") + L::t(QStringLiteral("rd_to")) + QStringLiteral(": ") + escapeHtml(m.to) +
           QStringLiteral("</div><br>") + body + QStringLiteral("</blockquote>");
}

// Builds the draft for a reply, a reply to all or a forward; a forward leaves the recipients
// empty. Returns nothing while no mail is loaded.
std::optional<ComposeRequest> ReaderState::compose(ComposeMode mode, const std::optional<QString>& aiDraft) const {
    if (!msg_) return std::nullopt;
    const MailMessage& m = *msg_;
    const QString me = session_.me() ? session_.me()->email.toLower() : QString();
    const QString sender = (m.replyTo.isEmpty() ? m.fromAddr : m.replyTo).toLower();
    ComposeRequest c;
    c.mode = mode;
    if (mode == ComposeMode::reply) {
        c.to = sender;
    } else if (mode == ComposeMode::replyAll) {
        // When answering all on one's own mail, To stays empty and the other recipients go to Cc.
        c.to = (sender.isEmpty() || sender == me) ? QString() : sender;
        QStringList cc;
        for (const QString& a : m.allRecipients) {
            const QString x = a.trimmed().toLower();
            // Addresses are compared trimmed and in lower case, so each appears once, and neither
            // the user nor the sender is repeated in Cc.
            if (x.isEmpty() || x == me || x == sender || cc.contains(x)) continue;
            cc.append(x);
        }
        c.cc = cc.join(QStringLiteral(", "));
    }
    c.subject = (mode == ComposeMode::forward ? QStringLiteral("Fwd: ") : QStringLiteral("Re: ")) + baseSubject(m.subject);
    if (aiDraft) c.html = escapeHtml(*aiDraft).replace(QStringLiteral("\n"), QStringLiteral("<br>"));
    c.quotedHtml = quoted(m);
    c.message = m;
    return c;
}

ComposeRequest ReaderState::mailto(const QString& address) {
    ComposeRequest c;
    c.to = address;
    return c;
}

// Guesses the language from the subject and the start of the text. Returns "jp", "pt", "en" or
// "tl", or an empty string when the evidence is too thin.
QString ReaderState::guessLang(const MailMessage& m) {
    QString s = m.subject + QStringLiteral("\n") + m.text;
    if (s.size() > kGuessChars) s = s.left(kGuessChars);
    if (s.trimmed().isEmpty()) return {};
    int cjk = 0;
    for (const QChar c : std::as_const(s)) {
        // Counts kana and the main blocks of Chinese characters.
        const ushort u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF)) ++cjk;
    }
    // Two such characters are enough up to 80 characters of text; beyond that 2.5 % is needed, for
    // example 25 in 1000. A few foreign characters in a long mail therefore do not decide it.
    if (cjk >= std::max(2.0, 0.025 * double(s.size()))) return QStringLiteral("jp");
    // The words in the lists carry a blank on both sides so that they match whole words only. The
    // added blanks let the first and last word match as well.
    const QString w = QStringLiteral(" ") + s.toLower() + QStringLiteral(" ");
    static const QStringList pt{QStringLiteral(" não "),   QStringLiteral(" você "),     QStringLiteral(" obrigado "),
                                QStringLiteral(" obrigada "), QStringLiteral(" prezado "), QStringLiteral(" bom dia "),
                                QStringLiteral(" boa tarde "), QStringLiteral(" segue "),  QStringLiteral(" anexo "),
                                QStringLiteral(" estamos "), QStringLiteral(" para "),     QStringLiteral(" que "),
                                QStringLiteral(" de ")};
    static const QStringList en{QStringLiteral(" the "),   QStringLiteral(" and "),  QStringLiteral(" your "),  QStringLiteral(" you "),
                                QStringLiteral(" please "), QStringLiteral(" attached "), QStringLiteral(" regards "),
                                QStringLiteral(" hello "), QStringLiteral(" this "), QStringLiteral(" is "),    QStringLiteral(" are "),
                                QStringLiteral(" with ")};
    static const QStringList tl{QStringLiteral(" mga "),   QStringLiteral(" ang "),   QStringLiteral(" ng "),     QStringLiteral(" sa "),
                                QStringLiteral(" ay "),    QStringLiteral(" ito "),   QStringLiteral(" salamat "), QStringLiteral(" po "),
                                QStringLiteral(" kayo "),  QStringLiteral(" para sa "), QStringLiteral(" namin "), QStringLiteral(" ninyo ")};
    auto score = [&w](const QStringList& words) {
        int n = 0;
        // Each listed word counts once however often it occurs. "This is your invoice" scores 3
        // for English: this, is, your.
        for (const QString& x : words)
            if (w.contains(x)) ++n;
        return n;
    };
    int sp = score(pt);
    static const QRegularExpression accents(QStringLiteral("[ãõçáéíóú]"), QRegularExpression::CaseInsensitiveOption);
    // One accented letter weighs as much as two words, which alone reaches the minimum of 2.
    if (accents.match(s).hasMatch()) sp += 2;
    const int se = score(en);
    const int st = score(tl);
    QString best = QStringLiteral("pt");
    int top = sp;
    // Only a strictly higher score takes the lead, so a tie goes to "pt" first, then to "en".
    // "para sa iyo" gives 1 for "pt" and 2 for "tl", so "tl" wins.
    if (se > top) {
        top = se;
        best = QStringLiteral("en");
    }
    if (st > top) {
        top = st;
        best = QStringLiteral("tl");
    }
    return top >= 2 ? best : QString();
}

// Changes with the owner or the mailbox, which is what makes the cached translations of another
// account unusable.
QString ReaderState::translationScope() const {
    const QString owner = session_.host() ? session_.host()->owner() : QString();
    return owner + QStringLiteral("|") + session_.cacheScope();
}

// The target language is part of the key, so after a change of app language the old translation is
// not found and a new one is requested.
QString ReaderState::translationKey(const MailMessage& m, const QString& t) const {
    return (m.folder.isEmpty() ? folder_ : m.folder) + QStringLiteral("|") + QString::number(m.uid) + QStringLiteral("|") + t;
}

int ReaderState::cachedTranslations() { return int(readerTranslations().results.size()); }
void ReaderState::clearTranslations() {
    readerTranslations().results.clear();
    readerTranslations().scope.clear();
}

// Runs when a body has just arrived. It shows a cached translation at once or starts a request,
// and skips short mails and those already in the target language. An undecided guess does not stop
// it.
void ReaderState::maybeAutoTranslate(const MailMessage& m) {
    // `aiEnabled()` is false without a signed-in user, so it must come first: it is what makes the
    // `me()` access after it valid.
    if (!aiEnabled() || !session_.me()->autoTranslate) return;
    const QString t = target();
    if (QString(m.subject + QStringLiteral(" ") + m.text).trimmed().size() < kMinTranslateChars) return;
    const QString g = guessLang(m);
    if (!g.isEmpty() && g == t) return;
    ReaderTranslations& cache = readerTranslations();
    if (cache.scope != translationScope()) {
        cache.results.clear();
        cache.scope = translationScope();
    }
    const QString k = translationKey(m, t);
    if (cache.results.contains(k)) {
        const AiResult r = cache.results.value(k);
        // A request still running for another mail would otherwise overwrite this text when it
        // returns.
        ++aiGen_;
        aiOpen_ = true;
        aiBusy_ = false;
        aiAuto_ = true;
        aiReplyReady_ = false;
        aiError_.clear();
        aiText_ = r.text;
        aiEngine_ = r.engine;
        emitChanged();
        return;
    }
    spawn(ai(QStringLiteral("translate"), true, {}, t));
}

// Lists the mails an AI request refers to, from the last card to the first, with the loaded mail
// added at the end if it is not among the cards.
QJsonArray ReaderState::refs() const {
    QList<QJsonObject> out;
    for (qsizetype i = conv_.size() - 1; i >= 0; --i)
        out.append(QJsonObject{{QStringLiteral("folder"), folderOf(conv_.at(i))}, {QStringLiteral("uid"), conv_.at(i).uid}});
    if (msg_) {
        const QString f = msg_->folder.isEmpty() ? folder_ : msg_->folder;
        bool found = false;
        for (const QJsonObject& o : std::as_const(out))
            if (o.value(QStringLiteral("folder")).toString() == f && o.value(QStringLiteral("uid")).toInteger() == msg_->uid) found = true;
        if (!found) out.append(QJsonObject{{QStringLiteral("folder"), f}, {QStringLiteral("uid"), msg_->uid}});
    }
    // The cut takes from the front, so the first cards of the conversation and an added mail
    // survive. With a limit of 3, a, b, c, d, e becomes c, d, e.
    if (out.size() > kMaxRefs) out = out.mid(out.size() - kMaxRefs);
    QJsonArray a;
    for (const QJsonObject& o : std::as_const(out)) a.append(o);
    return a;
}

// The plain-text form of the mail sent to the AI. Its labels are fixed and do not follow the app
// language; empty To and Cc lines are left out, and the date is in local time.
QString ReaderState::threadText(const MailMessage& m) {
    QString s = QStringLiteral("Assunto: ") + m.subject + QStringLiteral("\nDe: ") + m.fromName + QStringLiteral(" <") + m.fromAddr +
                QStringLiteral(">");
    if (!m.to.isEmpty()) s += QStringLiteral("\nPara: ") + m.to;
    if (!m.cc.isEmpty()) s += QStringLiteral("\nCc: ") + m.cc;
    s += QStringLiteral("\nData: ") + (m.date ? m.date->toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) : QString());
    s += QStringLiteral("\n\n") + m.text;
    return s;
}

// Runs one AI action on the loaded mail and fills the panel. Starting another action, or loading
// another mail, makes this one's answer out of date, and it is then dropped without touching the
// panel.
QCoro::Task<void> ReaderState::ai(QString action, bool autoRun, QString instruction, QString targetCode) {
    if (!msg_) co_return;
    const MailMessage m = *msg_;
    const int gen = ++aiGen_;
    aiOpen_ = true;
    aiBusy_ = true;
    aiAuto_ = autoRun;
    aiReplyReady_ = false;
    aiText_.clear();
    aiError_.clear();
    aiEngine_.clear();
    aiBusyLabel_ = L::t(action == QLatin1String("summarize")   ? QString::fromUtf8("ai_busy_summary")
                        : action == QLatin1String("translate") ? QString::fromUtf8("ai_busy_translate")
                                                               : QString::fromUtf8("ai_busy_reply"));
    emitChanged();
    ++aiRequests_;
    QPointer<ReaderState> self(this);
    const QJsonArray references = refs();
    const QString thread = threadText(m);
    // Taken before the request, so the result is filed under the account that asked for it even if
    // the session changes meanwhile.
    const QString scope = translationScope();
    try {
        const AiResult r = co_await api_.ai(action, thread, instruction, targetCode, references);
        if (!self || gen != aiGen_) co_return;
        if (!r.ok) {
            aiBusy_ = false;
            aiError_ = r.error.isEmpty() ? L::t(QString::fromUtf8("app_err_generic")) : r.error;
            emitChanged();
            co_return;
        }
        // Only successful translations with a known target are cached; summaries and replies are
        // requested anew each time.
        if (action == QLatin1String("translate") && !targetCode.isEmpty()) {
            ReaderTranslations& cache = readerTranslations();
            if (cache.scope != scope) {
                cache.results.clear();
                cache.scope = scope;
            }
            cache.results.insert(translationKey(m, targetCode), r);
        }
        aiBusy_ = false;
        aiText_ = r.text;
        aiEngine_ = r.engine;
        // A reply of nothing but blanks is not offered as a draft.
        aiReplyReady_ = action == QLatin1String("reply") && !r.text.trimmed().isEmpty();
        emitChanged();
    } catch (const ApiError& e) {
        if (!self || gen != aiGen_) co_return;
        aiBusy_ = false;
        // A timeout is recognised by code 0 together with its error name and has its own message;
        // other errors use the general text.
        aiError_ = (e.code() == 0 && e.error() == QLatin1String("ai_timeout")) ? L::t(QString::fromUtf8("ai_timeout")) : errText(e);
        emitChanged();
    } catch (...) {
        if (!self || gen != aiGen_) co_return;
        aiBusy_ = false;
        aiError_ = errText(std::current_exception());
        emitChanged();
    }
}

}  // namespace lettra
