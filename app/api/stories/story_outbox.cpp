/*
 * Keeps unsent stories on disk, one folder per entry with a JSON file and, for a photo or video, a
 * copy of the media. Paths are built in one chain, soRoot to folder to soDir, where an empty
 * string means there is nowhere to store and ends the operation. put writes an entry; markInFlight
 * and mark read it back, change its flags and rewrite it whole; entries lists what soRead accepts.
 * The user id is asked on each call, so calls act on whoever is signed in at that moment.
 */
#include "api/stories/story_outbox.h"

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/owner_only.h"
#include "core/net/session.h"
#include "platform/app_paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>

#include <algorithm>

namespace quilta {

Q_LOGGING_CATEGORY(lcStoryOutbox, "quilta-stories-outbox")

using namespace Qt::Literals::StringLiterals;

namespace {

QString& soBase() {
    static QString base;
    return base;
}

// An empty base has to travel on as empty: QDir of an empty path is the current directory, so
// joining a name to it would put the outbox wherever the program runs.
QString soRoot() {
    const QString base = soBase().isEmpty() ? AppPaths::dataDir() : soBase();
    return base.isEmpty() ? QString() : QDir(base).filePath(QLatin1String(StoryOutbox::kFolder));
}

// A key names a folder: letters, digits and '-' only.
bool soValidKey(const QString& key) {
    // With no dot or slash allowed, a key such as "../7" cannot lead out of the user's folder.
    if (key.isEmpty() || key.size() > 64) return false;
    return std::all_of(key.begin(), key.end(), [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-'); });
}

QString soDir(const QString& key) {
    const QString box = StoryOutbox::folder();
    return box.isEmpty() || !soValidKey(key) ? QString() : QDir(box).filePath(key);
}

// Written in order: the clock's time, a counter of this run, then a random part.
QString soNewKey() {
    static int seq = 0;
    // Zero padding makes the order by name the order of writing, which entries() relies on:
    // "1700000000000-000002" sorts after "1700000000000-000001" within the same millisecond. The
    // whole key has 29 characters, within the 64 of soValidKey.
    return u"%1-%2-%3"_s.arg(Clock::I().nowMs(), 13, 10, QLatin1Char('0'))
        .arg(++seq, 6, 10, QLatin1Char('0'))
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
}

bool soWrite(const QString& dir, const StoryOutboxEntry& e) {
    QSaveFile out(QDir(dir).filePath(QLatin1String(StoryOutbox::kEntryFile)));
    if (!OwnerOnly::open(out)) return false;
    out.write(QJsonDocument(e.toJson()).toJson(QJsonDocument::Compact));
    return out.commit();
}

std::optional<StoryOutboxEntry> soRead(const QString& key) {
    const QString dir = soDir(key);
    if (dir.isEmpty()) return std::nullopt;
    QFile in(QDir(dir).filePath(QLatin1String(StoryOutbox::kEntryFile)));
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    if (!doc.isObject()) return std::nullopt;
    std::optional<StoryOutboxEntry> e = StoryOutboxEntry::fromJson(doc.object());
    // The folder name and the key inside must agree, because later calls find the folder by the
    // entry's key.
    if (!e || e->key != key) return std::nullopt;
    // A file is only ever read from the entry's own folder.
    if (!e->draft.file.isEmpty() && QFileInfo(e->draft.file).absolutePath() != QFileInfo(dir).absoluteFilePath()) return std::nullopt;
    return e;
}

}  // namespace

QJsonObject StoryOutboxEntry::toJson() const {
    QJsonObject j{{u"key"_s, key},
                  {u"kind"_s, draft.kind},
                  {u"file"_s, draft.file},
                  {u"fileName"_s, draft.fileName},
                  {u"text"_s, draft.text},
                  {u"bg"_s, draft.bg},
                  {u"font"_s, draft.font},
                  {u"thumb"_s, draft.thumb},
                  {u"hd"_s, draft.hd},
                  {u"localCopy"_s, draft.localCopy},
                  {u"createdAt"_s, createdAt},
                  {u"expiresAt"_s, expiresAt},
                  {u"failed"_s, failed},
                  {u"error"_s, error},
                  {u"retryable"_s, retryable},
                  {u"inFlight"_s, inFlight}};
    // Left out when unset, so that fromJson gives back an unset duration and not 0.
    if (draft.durationMs) j.insert(u"durationMs"_s, *draft.durationMs);
    return j;
}

std::optional<StoryOutboxEntry> StoryOutboxEntry::fromJson(const QJsonObject& j) {
    StoryOutboxEntry e;
    e.key = asStr(j.value(u"key"_s));
    if (!soValidKey(e.key)) return std::nullopt;
    e.draft.kind = asStr(j.value(u"kind"_s), u"text"_s);
    e.draft.file = asStr(j.value(u"file"_s));
    e.draft.fileName = asStr(j.value(u"fileName"_s));
    e.draft.text = asStr(j.value(u"text"_s));
    e.draft.bg = asStr(j.value(u"bg"_s));
    e.draft.font = asStr(j.value(u"font"_s));
    e.draft.thumb = asStr(j.value(u"thumb"_s));
    e.draft.hd = asBool(j.value(u"hd"_s));
    e.draft.localCopy = asBool(j.value(u"localCopy"_s));
    const QJsonValue duration = j.value(u"durationMs"_s);
    if (duration.isDouble()) e.draft.durationMs = asInt(duration);
    e.createdAt = asStr(j.value(u"createdAt"_s));
    e.expiresAt = asStr(j.value(u"expiresAt"_s));
    e.failed = asBool(j.value(u"failed"_s));
    e.error = asStr(j.value(u"error"_s));
    e.retryable = asBool(j.value(u"retryable"_s));
    e.inFlight = asBool(j.value(u"inFlight"_s));
    return e;
}

void StoryOutbox::setBaseForTest(const QString& base) { soBase() = base; }

QString StoryOutbox::folder() {
    const QString top = soRoot();
    const qint64 user = Session::I().userId();
    if (top.isEmpty() || user <= 0) return {};
    return QDir(top).filePath(QString::number(user));
}

QList<StoryOutboxEntry> StoryOutbox::entries() {
    QList<StoryOutboxEntry> out;
    const QString box = folder();
    if (box.isEmpty()) return out;
    for (const QString& key : QDir(box).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (std::optional<StoryOutboxEntry> e = soRead(key)) out.append(*e);
    return out;
}

std::optional<StoryOutboxEntry> StoryOutbox::put(StoryOutboxEntry e) {
    if (e.key.isEmpty()) e.key = soNewKey();
    const QString dir = soDir(e.key);
    if (dir.isEmpty()) return std::nullopt;
    if (!OwnerOnly::ensureFolder(dir)) {
        qCWarning(lcStoryOutbox) << "cannot create the outbox folder";
        return std::nullopt;
    }
    // An entry read from disk and put again already has its file in this folder and skips the
    // copy.
    if (!e.draft.file.isEmpty() && QFileInfo(e.draft.file).absolutePath() != QFileInfo(dir).absoluteFilePath()) {
        QString name = QFileInfo(e.draft.fileName.isEmpty() ? e.draft.file : e.draft.fileName).fileName();
        // The copy shares the folder with the entry's JSON: a picture called "story.json" is kept
        // as "media-story.json", or soWrite would replace it. The prefix also covers "..", hidden
        // names and an empty name.
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name == QLatin1String(kEntryFile)) name.prepend(u"media-"_s);
        const QString target = QDir(dir).filePath(name);
        // QFile::copy does not overwrite, so a leftover of the same name would make it fail.
        QFile::remove(target);
        if (!QFile::copy(e.draft.file, target) || !OwnerOnly::narrow(target)) {
            qCWarning(lcStoryOutbox) << "cannot copy the story's file";
            QDir(dir).removeRecursively();
            return std::nullopt;
        }
        e.draft.file = target;
    }
    // A function cannot be stored in JSON; clearing it makes the returned entry match the stored
    // one.
    e.draft.prepare = {};
    if (!soWrite(dir, e)) {
        qCWarning(lcStoryOutbox) << "cannot write the outbox entry";
        QDir(dir).removeRecursively();
        return std::nullopt;
    }
    qCInfo(lcStoryOutbox) << "kept" << e.key;
    return e;
}

// Leaves the earlier failed, error and retryable values alone. mark() clears the flag, so an entry
// found with it after a restart had an attempt whose outcome was not recorded.
void StoryOutbox::markInFlight(const QString& key) {
    std::optional<StoryOutboxEntry> e = soRead(key);
    if (!e) return;
    e->inFlight = true;
    if (!soWrite(soDir(key), *e)) qCWarning(lcStoryOutbox) << "cannot mark" << key;
}

void StoryOutbox::mark(const QString& key, bool failed, const QString& error, bool retryable) {
    std::optional<StoryOutboxEntry> e = soRead(key);
    if (!e) return;
    e->failed = failed;
    e->error = error;
    e->retryable = retryable;
    e->inFlight = false;
    if (!soWrite(soDir(key), *e)) qCWarning(lcStoryOutbox) << "cannot mark" << key;
}

void StoryOutbox::remove(const QString& key) {
    const QString dir = soDir(key);
    // isDir() follows links, so a link needs its own test; removing through it would empty the
    // folder it points to.
    if (dir.isEmpty() || !QFileInfo(dir).isDir() || QFileInfo(dir).isSymLink()) return;
    QDir(dir).removeRecursively();
    qCInfo(lcStoryOutbox) << "done with" << key;
}

// Has to run while the session still holds the user's id: with id 0, folder() is empty and nothing
// is deleted.
void StoryOutbox::removeUser() {
    const QString box = folder();
    if (box.isEmpty()) return;
    if (QFileInfo(box).isSymLink()) QFile::remove(box);
    else QDir(box).removeRecursively();
}

}  // namespace quilta
