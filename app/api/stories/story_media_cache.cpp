/*
 * Downloads story media into a folder of the signed-in user and serves it from there afterwards.
 * get() joins or starts one download per story: the download writes a ".part" file, renames it
 * once complete and passes the path through a shared outcome to everyone waiting. The folder, the
 * running downloads and the test hooks live in one process-wide state without a lock, so calls
 * belong on one thread. prune() and clearAll() remove files again, and the next resolveDir() makes
 * a removed folder anew.
 */
#include "api/stories/story_media_cache.h"

#include "core/base/clock.h"
#include "core/base/owner_only.h"
#include "core/base/reply_wait.h"
#include "core/media/attachment_shared.h"
#include "core/net/api.h"
#include "core/net/session.h"
#include "platform/app_paths.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkInformation>
#include <QtNetwork/QNetworkReply>


namespace quilta {

using namespace Qt::Literals::StringLiterals;

namespace {

struct StoryCacheState {
    std::optional<QString> dir;
    // Keyed "<id>/media". An entry lives from the first request until its download has finished.
    QHash<QString, std::shared_ptr<detail::SharedOutcome>> inflight;
    std::function<std::optional<bool>()> probe;
    // Counts fetches that reached the network stage; a file already on disk does not raise it.
    int started = 0;
};

StoryCacheState& storyCache() {
    static StoryCacheState s;
    return s;
}

struct StoryFetch {
    int status = 0;
    bool ok = false;
};

// Streams the body to disk as it arrives, so a long video is not held in memory whole. `ok` speaks
// for the transfer and the flush; the caller checks the HTTP status. A file that cannot be opened
// returns status 0 without a request.
QCoro::Task<StoryFetch> fetchStoryToPart(QUrl url, QString part) {
    StoryFetch out;
    auto file = std::make_shared<QFile>(part);
    if (!OwnerOnly::open(*file, QIODevice::WriteOnly | QIODevice::Truncate)) co_return out;
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", Api::userAgent().toUtf8());
    ApiClient::setReceiveTimeout(request, StoryMediaCache::kReceiveMs);
    QNetworkReply* reply = Api::I().client().get(request);
    // The handler shares ownership of the file, so the file exists as long as the connection does.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file] { file->write(reply->readAll()); });
    co_await replyFinished(reply);
    // Takes whatever arrived after the last readyRead.
    file->write(reply->readAll());
    const bool flushed = file->flush();
    file->close();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.ok = flushed && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    co_return out;
}

// The arguments are taken by value because the coroutine is not awaited and outlives the statement
// that starts it. Every path, an exception included, has to reach finish(), or those waiting on
// the outcome would wait forever.
QCoro::Task<void> downloadStoryMedia(qint64 id, QString url, std::shared_ptr<detail::SharedOutcome> outcome,
                                     QString key) {
    std::optional<QString> result;
    try {
        const std::optional<QString> dir = StoryMediaCache::resolveDir();
        if (dir) {
            const QString target = QDir(*dir).filePath(StoryMediaCache::fileName(id, u"media"_s));
            // size() is 0 for a missing file as well, so missing and empty files are both fetched.
            if (QFileInfo(target).size() > 0) {
                result = target;
            } else {
                const QString part = target + u".part"_s;
                ++storyCache().started;
                const QUrl address(url);
                const StoryFetch fetched = co_await fetchStoryToPart(address, part);
                if (fetched.ok && fetched.status == 200 && QFileInfo(part).size() > 0) {
                    // QFile::rename does not replace an existing file, so an empty leftover has to
                    // go first. Since the final name appears only by this rename, a half-written
                    // download is not found under it.
                    QFile::remove(target);
                    if (QFile::rename(part, target)) result = target;
                    else QFile::remove(part);
                } else {
                    QFile::remove(part);
                }
            }
        }
    } catch (...) {
        result.reset();
    }
    outcome->finish(result);
    auto& inflight = storyCache().inflight;
    const auto it = inflight.constFind(key);
    // The entry is removed only when it is still this download's own. After resetForTest() the
    // same key may already belong to a newer one, which must stay.
    if (it != inflight.constEnd() && it.value() == outcome) inflight.remove(key);
}

}  // namespace

QString StoryMediaCache::fileName(qint64 id, const QString& kind) {
    return QString::number(id) + QLatin1Char('_') + kind + u".bin"_s;
}

// The cache folder the private story folder goes under (tests give each run its own).
QString& storyCacheBaseOverride() {
    static QString base;
    return base;
}

QString storyCacheBase() {
    const QString& forced = storyCacheBaseOverride();
    return forced.isEmpty() ? AppPaths::cacheDir() : forced;
}

// StoryExportFiles builds on the same base, in a sibling folder. prune() and clearAll() work below
// quilta_stories and so do not reach exports waiting for upload.
QString StoryMediaCache::baseDir() { return storyCacheBase(); }

std::optional<QString> StoryMediaCache::resolveDir() {
    StoryCacheState& s = storyCache();
    if (s.dir && QFileInfo(*s.dir).isDir()) return s.dir;
    QString base = storyCacheBase();
    if (base.isEmpty()) return std::nullopt;
    const QString root = QDir(base).filePath(u"quilta_stories"_s);
    const QString mine = QDir(root).filePath(u"u"_s + QString::number(Session::I().userId()));
    if (!OwnerOnly::ensureFolder(root) || !OwnerOnly::ensureFolder(mine)) return std::nullopt;
    s.dir = mine;
    return s.dir;
}

QCoro::Task<std::optional<QString>> StoryMediaCache::get(qint64 id, QString url) {
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (id <= 0 || url.isEmpty() || !parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return std::nullopt;
    // The key leaves out the address: a second request for story 42 joins the running download
    // even when its url differs.
    const QString key = QString::number(id) + u"/media"_s;
    auto& inflight = storyCache().inflight;
    std::shared_ptr<detail::SharedOutcome> outcome = inflight.value(key);
    if (!outcome) {
        outcome = std::make_shared<detail::SharedOutcome>();
        // The entry must be in place before the download starts. With the file already on disk the
        // download finishes inside the call and removes its own entry; inserted afterwards, the
        // entry would stay for good.
        inflight.insert(key, outcome);
        downloadStoryMedia(id, url, outcome, key);
    }
    std::optional<QString> file = co_await detail::awaitOutcome(outcome);
    co_return file;
}

// Only looks in the remembered folder and creates nothing, so it finds nothing until resolveDir()
// has run.
std::optional<QString> StoryMediaCache::cached(qint64 id, const QString& kind) {
    const StoryCacheState& s = storyCache();
    if (!s.dir || id <= 0) return std::nullopt;
    const QString path = QDir(*s.dir).filePath(fileName(id, kind));
    if (!QFileInfo::exists(path)) return std::nullopt;
    return path;
}

QCoro::Task<bool> StoryMediaCache::onUnmetered() {
    if (storyCache().probe) {
        const std::optional<bool> answer = storyCache().probe();
        // A probe without an answer falls through to the system's own information.
        if (answer) co_return *answer;
    }
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation* info = QNetworkInformation::instance();
    // An unknown network counts as metered, as does any medium other than Wi-Fi or Ethernet.
    if (!info) co_return false;
    const QNetworkInformation::TransportMedium medium = info->transportMedium();
    co_return medium == QNetworkInformation::TransportMedium::WiFi || medium == QNetworkInformation::TransportMedium::Ethernet;
}

// A file stays only if its story is active and it was modified within kMaxAgeS. An empty set of
// ids therefore empties the folder.
QCoro::Task<void> StoryMediaCache::prune(QSet<qint64> activeIds) {
    const std::optional<QString> dir = resolveDir();
    if (!dir) co_return;
    const QDateTime cutoff = QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs()).addSecs(-kMaxAgeS);
    QDirIterator it(*dir, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        bool ok = false;
        // The id is the part before the first underscore: "42_media.bin" and "42_media.bin.part"
        // both give 42. A name that does not start with a number is removed.
        const qint64 id = info.fileName().section(QLatin1Char('_'), 0, 0).toLongLong(&ok);
        if (!ok || !activeIds.contains(id) || info.lastModified() < cutoff) QFile::remove(info.filePath());
    }
}

QCoro::Task<void> StoryMediaCache::clearAll() {
    StoryCacheState& s = storyCache();
    const std::optional<QString> dir = s.dir ? s.dir : resolveDir();
    if (dir) QDir(*dir).removeRecursively();
    // Forgetting the path makes the next resolveDir() build the folder for whoever is signed in
    // then.
    s.dir.reset();
    co_return;
}

void StoryMediaCache::setUnmeteredProbe(std::function<std::optional<bool>()> probe) { storyCache().probe = std::move(probe); }

// The base folder set for a test stays in force; only the state is reset.
void StoryMediaCache::resetForTest() {
    StoryCacheState& s = storyCache();
    s.dir.reset();
    s.inflight.clear();
    s.probe = {};
    s.started = 0;
}

void StoryMediaCache::setBaseForTest(const QString& base) {
    storyCacheBaseOverride() = base;
    // Without this the folder under the previous base would go on being used.
    storyCache().dir.reset();
}

// Removes the folders of all users under the base, where clearAll() removes just one.
void StoryMediaCache::wipeRootForTest() {
    storyCache().dir.reset();
    const QString base = storyCacheBase();
    if (!base.isEmpty()) QDir(QDir(base).filePath(u"quilta_stories"_s)).removeRecursively();
}

int StoryMediaCache::downloadsStarted() { return storyCache().started; }

}  // namespace quilta
