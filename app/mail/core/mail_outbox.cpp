/*
 * Stores outgoing mails on disk, one folder per entry with a JSON file and copies of the attached
 * files. The folder lies below a user and a mailbox folder whose names are asked from MailFileDirs
 * on each call, so the methods act on whichever mailbox is current. Nothing is cached: entry() and
 * entries() read the disk each time, while put() and setState() rewrite the JSON file. Each path
 * is built from a checked id, and stored files count only when they lie directly in their entry's
 * folder. Methods that change the store emit changed() at their end.
 */
#include "mail/core/mail_outbox.h"

#include "core/base/json.h"
#include "core/base/owner_only.h"
#include "mail/core/mail_file_dirs.h"
#include "platform/app_paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace lettra {

Q_LOGGING_CATEGORY(lcMailOutbox, "lettra-outbox")

using quilta::asInt;
using quilta::asList;
using quilta::asMap;
using quilta::asStr;

namespace {

// Empty means the application's data folder; setBaseForTest() puts another folder in its place.
QString& moBase() {
    static QString base;
    return base;
}

// Empty when no base folder is known. Callers must test for that, as a path built on an empty
// string would be relative to the working directory.
QString moRoot() {
    const QString base = moBase().isEmpty() ? quilta::AppPaths::dataDir() : moBase();
    return base.isEmpty() ? QString() : QDir(base).filePath(QLatin1String(MailOutbox::kFolder));
}

void moMakeDir(const QString& dir) {
    if (!quilta::OwnerOnly::ensureFolder(dir)) throw std::runtime_error("cannot create the outbox folder");
}

// An id names a folder: letters, digits and '-' only.
bool moValidId(const QString& id) {
    // Letters, digits and "-" leave no way to write a separator or "..", so a valid id names
    // exactly one folder directly inside the mailbox folder.
    if (id.isEmpty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-'); });
}

// The stored copy's file name: its place in the list, then the name without separators.
QString moCopyName(int index, const QString& name) {
    QString safe = QFileInfo(name).fileName();
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The prefix avoids empty and hidden names: ".profile" at place 0 is stored as
    // "0-file.profile". The cut to 120 characters keeps the result within usual file name limits.
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.'))) safe.prepend(QStringLiteral("file"));
    return QString::number(index) + QLatin1Char('-') + safe.left(120);
}

QString stateWord(MailOutboxEntry::State s) {
    switch (s) {
    case MailOutboxEntry::State::waiting: return QStringLiteral("waiting");
    case MailOutboxEntry::State::delivering: return QStringLiteral("delivering");
    case MailOutboxEntry::State::failed: return QStringLiteral("failed");
    }
    // Reached only by a value outside the enum; fromJson() likewise reads any unknown word as
    // failed.
    return QStringLiteral("failed");
}

void moWrite(const QString& dir, const MailOutboxEntry& e) {
    // QSaveFile writes to a temporary file and replaces the old one only in commit(), so a crash
    // or a full disk leaves the previous entry whole. A failed write() also shows up as a failed
    // commit(), which is why its result is not tested by itself.
    QSaveFile out(QDir(dir).filePath(QLatin1String(MailOutbox::kEntryFile)));
    if (!quilta::OwnerOnly::open(out)) throw std::runtime_error("cannot write the outbox entry");
    out.write(QJsonDocument(e.toJson()).toJson(QJsonDocument::Compact));
    if (!out.commit()) throw std::runtime_error("cannot write the outbox entry");
}

}  // namespace

QJsonObject MailOutboxEntry::toJson() const {
    QJsonArray list;
    for (const MailOutboxFile& f : files)
        list.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("size"), f.size}, {QStringLiteral("path"), f.path}});
    QJsonObject j{{QStringLiteral("id"), id},
                  {QStringLiteral("state"), stateWord(state)},
                  {QStringLiteral("deliverAt"), deliverAtMs},
                  {QStringLiteral("to"), mail.to},
                  {QStringLiteral("cc"), mail.cc},
                  {QStringLiteral("bcc"), mail.bcc},
                  {QStringLiteral("subject"), mail.subject},
                  {QStringLiteral("body"), mail.body},
                  {QStringLiteral("bodyHtml"), mail.bodyHtml},
                  {QStringLiteral("html"), html},
                  {QStringLiteral("quotedHtml"), quotedHtml},
                  {QStringLiteral("files"), list},
                  {QStringLiteral("reason"), reason}};
    // Left out when unset, so a missing key and an unset value mean the same to fromJson().
    if (mail.draftUid) j.insert(QStringLiteral("draftUid"), *mail.draftUid);
    return j;
}

std::optional<MailOutboxEntry> MailOutboxEntry::fromJson(const QJsonObject& j) {
    MailOutboxEntry e;
    e.id = asStr(j.value(QStringLiteral("id")));
    // The id is the only field that can reject an entry; the others are taken as they can be read.
    if (!moValidId(e.id)) return std::nullopt;
    const QString state = asStr(j.value(QStringLiteral("state")));
    e.state = state == QLatin1String("waiting") ? State::waiting
            : state == QLatin1String("delivering") ? State::delivering
                                                     : State::failed;
    e.deliverAtMs = asInt(j.value(QStringLiteral("deliverAt")));
    e.mail.to = asStr(j.value(QStringLiteral("to")));
    e.mail.cc = asStr(j.value(QStringLiteral("cc")));
    e.mail.bcc = asStr(j.value(QStringLiteral("bcc")));
    e.mail.subject = asStr(j.value(QStringLiteral("subject")));
    e.mail.body = asStr(j.value(QStringLiteral("body")));
    e.mail.bodyHtml = asStr(j.value(QStringLiteral("bodyHtml")));
    const QJsonValue uid = j.value(QStringLiteral("draftUid"));
    // A missing, non-numeric, zero or negative value leaves the uid unset.
    if (uid.isDouble() && asInt(uid) > 0) e.mail.draftUid = asInt(uid);
    e.html = asStr(j.value(QStringLiteral("html")));
    e.quotedHtml = asStr(j.value(QStringLiteral("quotedHtml")));
    e.reason = asStr(j.value(QStringLiteral("reason")));
    for (const QJsonValue& v : asList(j.value(QStringLiteral("files")))) {
        const QJsonObject f = asMap(v);
        const QString path = asStr(f.value(QStringLiteral("path")));
        if (path.isEmpty()) continue;
        e.files.append(MailOutboxFile{asStr(f.value(QStringLiteral("name"))), asInt(f.value(QStringLiteral("size"))), path});
    }
    return e;
}

MailOutbox& MailOutbox::I() {
    // Allocated once and never deleted, so no destructor runs at program exit while other objects
    // may still use it.
    static MailOutbox* box = new MailOutbox();
    return *box;
}

void MailOutbox::setBaseForTest(const QString& base) { moBase() = base; }

QString MailOutbox::folder() {
    const QString top = moRoot();
    if (top.isEmpty()) return {};
    return QDir(QDir(top).filePath(MailFileDirs::userKey())).filePath(MailFileDirs::mailboxKey());
}

QString MailOutbox::entryDir(const QString& id) {
    const QString box = folder();
    if (box.isEmpty() || !moValidId(id)) return {};
    return QDir(box).filePath(id);
}

bool MailOutbox::owns(const QString& id, const QString& path) {
    const QString dir = entryDir(id);
    if (dir.isEmpty() || path.isEmpty()) return false;
    // Compares the parent folder exactly, so a file in a subfolder of the entry does not belong to
    // it.
    return QFileInfo(path).absolutePath() == QFileInfo(dir).absoluteFilePath();
}

QList<MailOutboxEntry> MailOutbox::entries() const {
    QList<MailOutboxEntry> out;
    const QString box = folder();
    if (box.isEmpty()) return out;
    const QStringList ids = QDir(box).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& id : ids)
        if (std::optional<MailOutboxEntry> e = entry(id)) out.append(*e);
    // Earliest delivery first. The sort is stable, so entries with the same time stay in the name
    // order of the listing above.
    std::stable_sort(out.begin(), out.end(), [](const MailOutboxEntry& a, const MailOutboxEntry& b) { return a.deliverAtMs < b.deliverAtMs; });
    return out;
}

std::optional<MailOutboxEntry> MailOutbox::entry(const QString& id) const {
    const QString dir = entryDir(id);
    if (dir.isEmpty()) return std::nullopt;
    QFile in(QDir(dir).filePath(QLatin1String(kEntryFile)));
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    if (!doc.isObject()) return std::nullopt;
    std::optional<MailOutboxEntry> e = MailOutboxEntry::fromJson(doc.object());
    // An entry whose JSON names another id, such as a copied folder, is treated as absent;
    // otherwise later writes would go to a different folder than the one read.
    if (!e || e->id != id) return std::nullopt;
    // A stored file is only ever read from the entry's own folder.
    e->files.removeIf([&id](const MailOutboxFile& f) { return !owns(id, f.path); });
    return e;
}

MailOutboxEntry MailOutbox::put(MailOutboxEntry e) {
    const QString dir = entryDir(e.id);
    if (dir.isEmpty()) throw std::runtime_error("no outbox folder");
    // From the outside in: the user's folder, the mailbox's, then the entry's, so each level goes
    // through ensureFolder() itself.
    moMakeDir(QFileInfo(QFileInfo(dir).absolutePath()).absolutePath());
    moMakeDir(QFileInfo(dir).absolutePath());
    moMakeDir(dir);
    QSet<QString> keep;
    QList<MailOutboxFile> stored;
    for (int i = 0; i < e.files.size(); ++i) {
        MailOutboxFile f = e.files.at(i);
        // Files already in the folder stay where they are, so putting back an entry read by
        // entry() copies nothing.
        if (!owns(e.id, f.path)) {
            QString target = QDir(dir).filePath(moCopyName(i, f.name));
            // A name can be taken after the list was reordered: if the stored "0-a.pdf" has moved
            // to place 1 and a new "a.pdf" comes first, the new one becomes "0-a.pdf-2".
            for (int n = 2; QFileInfo::exists(target); ++n) target = QDir(dir).filePath(moCopyName(i, f.name) + QLatin1Char('-') + QString::number(n));
            if (!QFile::copy(f.path, target) || !quilta::OwnerOnly::narrow(target))
                throw std::runtime_error("cannot copy an attachment into the outbox");
            f.path = target;
        }
        keep.insert(QFileInfo(f.path).fileName());
        stored.append(f);
    }
    e.files = stored;
    // Written after all copies succeeded, so the JSON never names a file that is not there yet.
    // Files no longer listed are deleted only afterwards: if a step above throws, the old entry
    // still has its files.
    moWrite(dir, e);
    keep.insert(QLatin1String(kEntryFile));
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!keep.contains(name)) QFile::remove(QDir(dir).filePath(name));
    qCInfo(lcMailOutbox) << "kept" << e.id << "with" << e.files.size() << "files";
    emit changed();
    // Callers should go on with this returned entry, since its paths point to the stored copies.
    return e;
}

void MailOutbox::setState(const QString& id, MailOutboxEntry::State state, const QString& reason) {
    std::optional<MailOutboxEntry> e = entry(id);
    if (!e) return;
    // Rewrites the whole entry as just read, so only state and reason change. An unknown id does
    // nothing, and a failed write is logged instead of thrown.
    e->state = state;
    e->reason = reason;
    try {
        moWrite(entryDir(id), *e);
    } catch (const std::exception& err) {
        qCWarning(lcMailOutbox) << "could not mark" << id << ":" << err.what();
    }
    emit changed();
}

void MailOutbox::remove(const QString& id) {
    const QString dir = entryDir(id);
    // A link in place of the folder is refused, so the recursive removal cannot reach files
    // elsewhere.
    if (dir.isEmpty() || !QFileInfo(dir).isDir() || QFileInfo(dir).isSymLink()) return;
    QDir(dir).removeRecursively();
    qCInfo(lcMailOutbox) << "done with" << id;
    emit changed();
}

void MailOutbox::removeUser() {
    const QString top = moRoot();
    const QString key = MailFileDirs::userKey();
    // An empty key or ".." would make the path below name the whole outbox or its parent, and the
    // removal would take other users' mails along.
    if (top.isEmpty() || key.isEmpty() || key.contains(QLatin1Char('/')) || key.startsWith(QLatin1Char('.'))) return;
    const QString dir = QDir(top).filePath(key);
    // For a link only the link itself is removed, not the folder it points to.
    if (QFileInfo(dir).isSymLink()) QFile::remove(dir);
    else QDir(dir).removeRecursively();
    emit changed();
}

void MailOutbox::removeAll() {
    const QString top = moRoot();
    if (top.isEmpty()) return;
    if (QFileInfo(top).isSymLink()) QFile::remove(top);
    else QDir(top).removeRecursively();
    emit changed();
}

}  // namespace lettra
