// The mail server's routes for keeping the mailbox in order: search, the user's folders and the
// scheduled sends.
#include "support/fake_mail_backend.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace quilta::test {

namespace {

// A missing delimiter falls back to a dot so that it is never empty. With an empty one the prefix
// test in fmmUnder would take INBOX.Workshop for a folder below INBOX.Work.
QString fmmDelimiter(const QJsonObject& f) {
    const QString d = f.value(QStringLiteral("delimiter")).toString();
    return d.isEmpty() ? QStringLiteral(".") : d;
}

// Compares paths exactly, case included, and gives -1 for an unknown path. Callers must test for
// that before they use the result as an index.
int fmmIndexOf(const QJsonArray& folders, const QString& path) {
    for (int i = 0; i < folders.size(); ++i)
        if (folders.at(i).toObject().value(QStringLiteral("path")).toString() == path) return i;
    return -1;
}

// The delimiter is part of the prefix, so INBOX.Work covers itself and INBOX.Work.Old but not
// INBOX.Workshop.
bool fmmUnder(const QString& path, const QString& root, const QString& delim) { return path == root || path.startsWith(root + delim); }

// One past the last folder of the block that starts at `at` (the folder and everything below).
int fmmBlockEnd(const QJsonArray& folders, int at) {
    const QJsonObject head = folders.at(at).toObject();
    const QString root = head.value(QStringLiteral("path")).toString();
    // Relies on the flat array keeping descendants directly behind their folder, because the scan
    // stops at the first path outside the root. For INBOX.A, INBOX.A.B, INBOX.C and a start of 0
    // the result is 2.
    int end = at + 1;
    while (end < folders.size() && fmmUnder(folders.at(end).toObject().value(QStringLiteral("path")).toString(), root, fmmDelimiter(head)))
        ++end;
    return end;
}

// Ignores case, unlike fmmIndexOf, so "work" collides with "Work". Entries from skipFrom up to but
// not including skipTo are left out of the check; with the defaults of -1 that range is empty and
// the whole array is compared.
bool fmmTaken(const QJsonArray& folders, const QString& path, int skipFrom = -1, int skipTo = -1) {
    for (int i = 0; i < folders.size(); ++i) {
        if (i >= skipFrom && i < skipTo) continue;
        if (folders.at(i).toObject().value(QStringLiteral("path")).toString().compare(path, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

Reply fmmOk() { return Reply::json(QJsonObject{{QStringLiteral("ok"), true}}); }

}  // namespace

// Replaces the list only if the document has the key: an empty array clears it, while an absent
// key leaves the current entries alone.
void FakeMailBackend::loadManaged(const QJsonObject& doc) {
    if (doc.contains(QStringLiteral("scheduled"))) {
        scheduledMails.clear();
        for (const QJsonValue& v : doc.value(QStringLiteral("scheduled")).toArray()) scheduledMails.append(v.toObject());
    }
}

// An empty optional means that no reply was produced here. That doesn't mean nothing happened,
// since the schedule branch changes the list and still returns none.
std::optional<Reply> FakeMailBackend::manageRoute(const RecordedRequest& r, const QString& path) {
    const bool isGet = r.method == "GET";
    const QJsonObject body = r.json.toObject();
    if (path == QLatin1String("search") && isGet) {
        // An empty query is contained in every string, so it matches each mail that passes the
        // account and folder filter.
        const QString q = r.queryValue(QStringLiteral("q")).trimmed();
        const QString folder = r.queryValue(QStringLiteral("folder"));
        QList<QJsonObject> found;
        for (const Mail& m : mails_) {
            // Without a folder the search spans the whole active account.
            if (m.account != active_ || (!folder.isEmpty() && m.folder != folder)) continue;
            for (const char* key : {"subject", "fromName", "fromAddr", "snippet"}) {
                if (m.row.value(QLatin1String(key)).toString().contains(q, Qt::CaseInsensitive)) {
                    found.append(m.row);
                    // One matching field is enough; without the break a mail would be listed once
                    // for each field that matches.
                    break;
                }
            }
        }
        // Newest first. The dates are compared as text, which follows time order as long as they
        // share one ISO format and zone. The stable sort leaves mails with equal dates in mailbox
        // order.
        std::stable_sort(found.begin(), found.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("date")).toString() > b.value(QStringLiteral("date")).toString();
        });
        QJsonArray rows;
        for (const QJsonObject& o : found) rows.append(o);
        return Reply::json(QJsonObject{{QStringLiteral("messages"), rows}});
    }
    if (!isGet && (path == QLatin1String("folders") || path.startsWith(QLatin1String("folders/")))) return folderRoute(path, body);
    if (path == QLatin1String("scheduled") && isGet) {
        QJsonArray list;
        for (const QJsonObject& o : std::as_const(scheduledMails)) list.append(o);
        return Reply::json(QJsonObject{{QStringLiteral("scheduled"), list}});
    }
    if (path == QLatin1String("schedule") && !isGet) {
        // The composer's request is kept by the writing routes too; the list gets the mail.
        const QString text = body.value(QStringLiteral("body")).toString();
        // The number comes from scheduledRequests rather than the list's length, so cancelling an
        // entry doesn't by itself make its id available again.
        scheduledMails.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("s%1").arg(scheduledRequests.size() + 1)},
                                          {QStringLiteral("to"), body.value(QStringLiteral("to")).toString()},
                                          {QStringLiteral("subject"), body.value(QStringLiteral("subject")).toString()},
                                          {QStringLiteral("preview"), text.left(80)},
                                          {QStringLiteral("fireAt"), body.value(QStringLiteral("fireAt"))},
                                          {QStringLiteral("attachCount"), 0}});
        return std::nullopt;
    }
    if (!isGet && path.startsWith(QLatin1String("scheduled/"))) {
        const QString id = body.value(QStringLiteral("id")).toString();
        int at = -1;
        // Runs through the whole list without stopping, so with duplicate ids the last one is
        // used.
        for (int i = 0; i < scheduledMails.size(); ++i)
            if (scheduledMails.at(i).value(QStringLiteral("id")).toString() == id) at = i;
        // The id is checked before the action, so an unknown id gets a 404 whatever the action; a
        // known id with an unknown action falls through to the empty result.
        if (at < 0) return Reply::error(404, QStringLiteral("not_found"));
        if (path == QLatin1String("scheduled/cancel")) {
            scheduledMails.removeAt(at);
            return fmmOk();
        }
        if (path == QLatin1String("scheduled/reschedule")) {
            scheduledMails[at].insert(QStringLiteral("fireAt"), body.value(QStringLiteral("fireAt")));
            return fmmOk();
        }
        if (path == QLatin1String("scheduled/send-now")) {
            // takeAt removes the entry as it returns it, so the mail leaves the scheduled list in
            // the same step and `at` must not be used afterwards.
            const QJsonObject s = scheduledMails.takeAt(at);
            Mail mail;
            // Incremented before use, so nextUid_ holds the last uid given out, not the next free
            // one.
            mail.uid = ++nextUid_;
            mail.account = active_;
            mail.folder = QStringLiteral("INBOX.Sent");
            mail.text = s.value(QStringLiteral("preview")).toString();
            QJsonObject row = makeRow(mail.uid, s.value(QStringLiteral("subject")).toString(), displayNames_.value(active_), active_,
                                      QDateTime::currentDateTimeUtc().toString(Qt::ISODate), false);
            // The folder is held twice: search filters on the mail's own field but returns the
            // row, so both must agree. relocate updates them as a pair for the same reason.
            row.insert(QStringLiteral("folder"), mail.folder);
            row.insert(QStringLiteral("toAddr"), s.value(QStringLiteral("to")).toString());
            row.insert(QStringLiteral("hasAttachments"), s.value(QStringLiteral("attachCount")).toInt() > 0);
            row.insert(QStringLiteral("__sent"), true);
            mail.row = row;
            mails_.append(mail);
            return fmmOk();
        }
    }
    return std::nullopt;
}

std::optional<Reply> FakeMailBackend::folderRoute(const QString& path, const QJsonObject& body) {
    // This is a working copy. Changes take effect only when it is written back to folders_, so an
    // early error return leaves the stored folders as they were.
    QJsonArray folders = folders_.value(active_);
    const QString target = body.value(QStringLiteral("path")).toString();
    // Looked up before the route is known. Creating and ordering don't need it, which is why the
    // check for -1 waits until after those two.
    const int at = fmmIndexOf(folders, target);
    // Moves the block at `at` under `parent` (empty: the top level) with the name `name`.
    const auto relocate = [&](const QString& parent, const QString& name) -> std::optional<Reply> {
        // Returns an error reply on refusal and nothing on success. Every check comes before the
        // first change, because the mails are edited directly and not through a copy. `at` must be
        // valid when this is called.
        const QJsonObject head = folders.at(at).toObject();
        const QString delim = fmmDelimiter(head);
        const int end = fmmBlockEnd(folders, at);
        const QString newPath = (parent.isEmpty() ? QStringLiteral("INBOX") : parent) + delim + name;
        // The block's own entries don't count as a clash, so a change of case alone, such as
        // INBOX.work to INBOX.Work, is allowed.
        if (newPath != target && fmmTaken(folders, newPath, at, end)) return Reply::error(409, QStringLiteral("exists"));
        qint64 newDepth = 0;
        if (!parent.isEmpty()) {
            const int p = fmmIndexOf(folders, parent);
            if (p < 0) return Reply::error(404, QStringLiteral("not_found"));
            // A folder can't go below itself or one of its descendants, since the new parent would
            // be taken out of the array along with the block.
            if (p >= at && p < end) return Reply::error(400, QStringLiteral("invalid_parent"));
            newDepth = folders.at(p).toObject().value(QStringLiteral("depth")).toInteger() + 1;
        }
        // The same shift applies to the whole block. Moving a folder of depth 1 to the top level
        // gives -1, so its child goes from depth 2 to 1.
        const qint64 shift = newDepth - head.value(QStringLiteral("depth")).toInteger();
        QList<QJsonObject> block;
        for (int i = at; i < end; ++i) {
            QJsonObject f = folders.at(i).toObject();
            const QString old = f.value(QStringLiteral("path")).toString();
            // Swaps the old prefix and keeps the rest. With INBOX.Work renamed to INBOX.Jobs,
            // INBOX.Work.Old loses its first 10 characters and becomes INBOX.Jobs.Old.
            const QString moved = newPath + old.mid(target.size());
            f.insert(QStringLiteral("path"), moved);
            f.insert(QStringLiteral("depth"), f.value(QStringLiteral("depth")).toInteger() + shift);
            if (i == at) {
                f.insert(QStringLiteral("name"), name);
                f.insert(QStringLiteral("parent"), parent);
            } else {
                const QString oldParent = f.value(QStringLiteral("parent")).toString();
                // A direct child's parent equals the old target, so nothing remains after the cut
                // and it becomes newPath; deeper folders keep their remainder.
                f.insert(QStringLiteral("parent"), QString(newPath + oldParent.mid(target.size())));
            }
            block.append(f);
            for (Mail& m : mails_) {
                if (m.account != active_ || m.folder != old) continue;
                m.folder = moved;
                m.row.insert(QStringLiteral("folder"), moved);
            }
        }
        // Goes backwards so that each removal leaves the lower indexes valid.
        for (int i = end - 1; i >= at; --i) folders.removeAt(i);
        int insertAt = int(folders.size());
        if (parent == head.value(QStringLiteral("parent")).toString())
            insertAt = at;  // renamed in place
        else if (!parent.isEmpty())
            insertAt = fmmBlockEnd(folders, fmmIndexOf(folders, parent));
        for (const QJsonObject& f : block) folders.insert(insertAt++, f);
        return std::nullopt;
    };

    if (path == QLatin1String("folders")) {
        const QString name = body.value(QStringLiteral("name")).toString().trimmed();
        const QString parent = body.value(QStringLiteral("parent")).toString();
        if (name.isEmpty()) return Reply::error(400, QStringLiteral("invalid_name"));
        // A top-level folder goes to the end; a nested one goes behind the parent's whole block,
        // which keeps descendants contiguous for fmmBlockEnd.
        int insertAt = int(folders.size());
        qint64 depth = 0;
        if (!parent.isEmpty()) {
            const int p = fmmIndexOf(folders, parent);
            if (p < 0) return Reply::error(404, QStringLiteral("not_found"));
            depth = folders.at(p).toObject().value(QStringLiteral("depth")).toInteger() + 1;
            insertAt = fmmBlockEnd(folders, p);
        }
        const QString newPath = (parent.isEmpty() ? QStringLiteral("INBOX") : parent) + QStringLiteral(".") + name;
        if (fmmTaken(folders, newPath)) return Reply::error(409, QStringLiteral("exists"));
        folders.insert(insertAt, QJsonObject{{QStringLiteral("path"), newPath},
                                             {QStringLiteral("name"), name},
                                             {QStringLiteral("color"), QString()},
                                             {QStringLiteral("parent"), parent},
                                             {QStringLiteral("delimiter"), QStringLiteral(".")},
                                             {QStringLiteral("count"), 0},
                                             {QStringLiteral("unread"), 0},
                                             {QStringLiteral("depth"), depth}});
        folders_.insert(active_, folders);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("path"), newPath}});
    }
    if (path == QLatin1String("folders/order")) {
        QJsonArray ordered;
        QSet<QString> seen;
        for (const QJsonValue& v : body.value(QStringLiteral("order")).toArray()) {
            const int i = fmmIndexOf(folders, v.toString());
            // Unknown and repeated paths are dropped. For folders A, B, C and the order C, X, C
            // the result is C, A, B.
            if (i < 0 || seen.contains(v.toString())) continue;
            seen.insert(v.toString());
            ordered.append(folders.at(i));
        }
        // Folders the request didn't name follow in their existing order, so a partial list loses
        // none.
        for (const QJsonValue& f : std::as_const(folders))
            if (!seen.contains(f.toObject().value(QStringLiteral("path")).toString())) ordered.append(f);
        folders_.insert(active_, ordered);
        return fmmOk();
    }
    if (at < 0) return Reply::error(404, QStringLiteral("not_found"));
    if (path == QLatin1String("folders/color")) {
        QJsonObject f = folders.at(at).toObject();
        f.insert(QStringLiteral("color"), body.value(QStringLiteral("color")).toString());
        folders.replace(at, f);
    } else if (path == QLatin1String("folders/rename")) {
        const QString name = body.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty()) return Reply::error(400, QStringLiteral("invalid_name"));
        const QString parent = folders.at(at).toObject().value(QStringLiteral("parent")).toString();
        // Renaming is a move under the same parent, so nested paths and the mails inside follow
        // the new name.
        if (std::optional<Reply> refused = relocate(parent, name)) return refused;
    } else if (path == QLatin1String("folders/move")) {
        const QJsonValue p = body.value(QStringLiteral("parent"));
        // An explicit null means the top level, as toString then gives an empty parent. A missing
        // key is undefined rather than null and is refused.
        if (!p.isNull() && !p.isString()) return Reply::error(400, QStringLiteral("invalid_parent"));
        const QString name = folders.at(at).toObject().value(QStringLiteral("name")).toString();
        if (std::optional<Reply> refused = relocate(p.toString(), name)) return refused;
    } else if (path == QLatin1String("folders/delete")) {
        const int end = fmmBlockEnd(folders, at);
        // The removed paths are collected so that mails in subfolders go too; the account check
        // protects folders of the same path in other accounts.
        QSet<QString> gone;
        for (int i = end - 1; i >= at; --i) {
            gone.insert(folders.at(i).toObject().value(QStringLiteral("path")).toString());
            folders.removeAt(i);
        }
        mails_.removeIf([&](const Mail& m) { return m.account == active_ && gone.contains(m.folder); });
    } else {
        return Reply::error(404, QStringLiteral("not_found"));
    }
    // Shared write-back for colour, rename, move and delete.
    folders_.insert(active_, folders);
    return fmmOk();
}

}  // namespace quilta::test
