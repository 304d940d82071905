/*
 * Fetches an index, topics, search results and images over HTTP and keeps answers for times when
 * the network fails. JSON requests go through get, which sends the stored ETag along, returns a
 * new or confirmed body, and otherwise falls back to the stored one, marked stale. A fresh and
 * small enough index starts a background run that pulls its topics and their images through the
 * same calls and so fills the store. The methods are coroutines and the object may be destroyed
 * while a reply is awaited, so get, index and the prefetch run test a QPointer before they touch
 * members again.
 */
#include "kits/wiki/vareno_wiki.h"

#include "core/base/fire_and_forget.h"
#include "core/base/owner_only.h"
#include "core/base/reply_wait.h"
#include "platform/app_paths.h"
#include "platform/prefs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcWiki, "vareno-wiki")

std::function<QString()>& wikiDeviceLanguageSource() {
    // One source for the whole process, shared by all instances, and created on first use.
    static std::function<QString()> source;
    return source;
}

// Sends no cookies and refuses to keep those a reply brings.
class WikiNoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Bounds a reply's steps: until the headers arrive (`headersMs`), then the body (`bodyMs`, as a
// whole, or between two pieces of data with `perData`; 0: no limit). Body data goes to `sink`
// when one is given; a sink that refuses aborts the reply.
class WikiReplyWatch : public QObject {
public:
    // The watch is a child of the reply and is destroyed with it, so its flags must be read before
    // control returns to the event loop after the reply has been closed.
    WikiReplyWatch(QNetworkReply* reply, int headersMs, int bodyMs, bool perData, std::function<bool(const QByteArray&)> sink)
        : QObject(reply), reply_(reply), bodyMs_(bodyMs), perData_(perData), sink_(std::move(sink)) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Set before the abort, because aborting emits finished and whoever waits for that
            // reads this flag to learn the reason.
            timedOut = true;
            if (reply_) reply_->abort();
        });
        timer_.start(headersMs);
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            // The signal can arrive more than once for one reply; only the first one may switch
            // the timer over to the body's limit.
            if (headersIn) return;
            headersIn = true;
            // Starting a running timer again replaces the limit for the headers with the one for
            // the body.
            if (bodyMs_ > 0) timer_.start(bodyMs_);
            else timer_.stop();
        });
        if (sink_) {
            connect(reply, &QNetworkReply::readyRead, this, [this] {
                if (!reply_ || refused) return;
                const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // The body of any other status, such as an error page, never reaches the sink and
                // stays in the reply.
                if (status != 200) return;
                if (!sink_(reply_->readAll())) {
                    refused = true;
                    reply_->abort();
                    return;
                }
                // Each accepted piece starts the time again, so the limit applies to a pause in
                // the data and not to the whole transfer.
                if (perData_ && bodyMs_ > 0) timer_.start(bodyMs_);
            });
        }
        connect(reply, &QNetworkReply::finished, this, [this] { timer_.stop(); });
    }

    bool timedOut = false;
    bool headersIn = false;
    bool refused = false;

private:
    QPointer<QNetworkReply> reply_;
    int bodyMs_;
    bool perData_;
    std::function<bool(const QByteArray&)> sink_;
    QTimer timer_;
};

QNetworkRequest wikiRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // The network layer's own cache is left out, so a 304 reaches get as it is and is answered
    // from the entries kept in Prefs.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

QString wikiReplyError(QNetworkReply* reply, const WikiReplyWatch* watch) {
    // An aborted reply describes itself as cancelled, which would hide that the time ran out.
    if (watch && watch->timedOut) return QStringLiteral("time-out");
    return reply->errorString();
}

// Drops the reply and its connection.
void wikiClose(QNetworkReply* reply) {
    if (!reply) return;
    // Only a running reply is aborted. Deletion is deferred because this can run while the reply
    // is still delivering its finished signal.
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
}

}  // namespace

VarenoWiki::VarenoWiki(QString product, QString endpoint, Language language, ScreenLabels screenLabels, int timeoutMs,
                       int prefetchLimit, QObject* parent)
    : QObject(parent),
      product_(std::move(product)),
      endpoint_(std::move(endpoint)),
      language_(std::move(language)),
      screenLabels_(std::move(screenLabels)),
      timeoutMs_(timeoutMs),
      prefetchLimit_(prefetchLimit),
      network_(new QNetworkAccessManager(this)) {
    network_->setCookieJar(new WikiNoCookies(network_));
}

VarenoWiki::~VarenoWiki() = default;

// Applies to every instance, existing ones included, from their next language lookup on. An empty
// function brings the system locale back.
void VarenoWiki::setDeviceLanguageSource(std::function<QString()> source) { wikiDeviceLanguageSource() = std::move(source); }

QString VarenoWiki::prefix() const { return QStringLiteral("vareno_wiki.") + product_; }

// The address contains the language and all parameters, so each combination has an entry of its
// own.
QString VarenoWiki::storeKeyFor(const QString& address) const { return prefix() + QStringLiteral(".c.") + wikiHash(address); }

QStringList VarenoWiki::storedKeys() const { return Prefs::I().getStringList(prefix() + QStringLiteral(".keys")); }

// Starts with the product and the language, and a parameter of the same name replaces the value in
// place; others are appended in the order given. That order matters, because the result is also
// what the store key is made from.
QString VarenoWiki::requestAddress(const QList<QPair<QString, QString>>& params) const {
    QList<QPair<QString, QString>> items{{QStringLiteral("product"), product_}, {QStringLiteral("ui_lang"), resolveLanguage()}};
    for (const auto& p : params) {
        bool replaced = false;
        for (auto& item : items)
            if (item.first == p.first) {
                item.second = p.second;
                replaced = true;
            }
        if (!replaced) items.append(p);
    }
    QUrlQuery query;
    // Values are encoded here because QUrlQuery would leave some characters alone: a plus sign
    // becomes %2B and can't be read as a space, and an ampersand becomes %26 and can't end the
    // value.
    for (const auto& item : items) query.addQueryItem(item.first, QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    QUrl url(endpoint_);
    // Replaces any query the endpoint already carried.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

// The two fields written here are the ones get reads back. An empty etag is stored as well and
// makes the next request unconditional.
void VarenoWiki::store(const QString& address, const QString& etag, const QJsonObject& body) {
    const QString key = storeKeyFor(address);
    QJsonObject entry;
    entry.insert(QStringLiteral("etag"), etag);
    entry.insert(QStringLiteral("body"), body);
    Prefs::I().setString(key, QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    remember(key);
}

// Keeps the list ordered from oldest to newest store and drops entries from the front once there
// are more than kMaxStored. A confirmed or stale answer doesn't come through here, so reading an
// entry doesn't make it newer.
void VarenoWiki::remember(const QString& key) {
    Prefs& prefs = Prefs::I();
    const QString listKey = prefix() + QStringLiteral(".keys");
    QStringList keys = prefs.getStringList(listKey);
    // Removing before appending moves a known key to the end and prevents duplicates: with a, b,
    // c, storing a again gives b, c, a.
    keys.removeAll(key);
    keys.append(key);
    QStringList evicted;
    while (keys.size() > kMaxStored) evicted.append(keys.takeFirst());
    prefs.setStringList(listKey, keys);
    for (const QString& old : evicted) prefs.remove(old);
}

// The parameters are taken by value, so they stay valid while the coroutine is suspended. The
// result is empty when there is neither a usable reply nor a stored body.
QCoro::Task<std::optional<VarenoWiki::Answer>> VarenoWiki::get(QList<QPair<QString, QString>> params, bool cache) {
    QPointer<VarenoWiki> self(this);
    const QString address = requestAddress(params);
    const QString key = storeKeyFor(address);
    Prefs& prefs = Prefs::I();
    std::optional<QJsonObject> stored;
    // An entry that can't be parsed is removed and treated as missing, so the request goes out
    // without an etag and brings a full body.
    if (prefs.contains(key)) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(prefs.getString(key).toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) stored = doc.object();
        else prefs.remove(key);
    }
    // Holds a reference to a local of this coroutine, whose frame lives on across the wait. The
    // true marks the answer as stale.
    const auto fallback = [&stored]() -> std::optional<Answer> {
        if (!stored) return std::nullopt;
        return Answer{stored->value(QStringLiteral("body")).toObject(), true};
    };

    QNetworkRequest request = wikiRequest(QUrl(address));
    request.setRawHeader("accept", "application/json");
    const QString etag = stored ? stored->value(QStringLiteral("etag")).toString() : QString();
    if (!etag.isEmpty()) request.setRawHeader("if-none-match", etag.toUtf8());
    QNetworkReply* reply = network_->get(request);
    // The headers get twice the timeout and the whole body one more: with 10000 ms that is 20 s
    // and then 10 s. Without a sink the body collects in the reply until it is read below.
    auto* watch = new WikiReplyWatch(reply, 2 * timeoutMs_, timeoutMs_, false, {});
    co_await replyFinished(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A timeout while the body arrives leaves a status of 200 with part of the data, so the status
    // alone isn't enough. Status 0 means that no HTTP answer came.
    const bool transportFailed = watch->timedOut || status == 0;
    const QString failure = transportFailed ? wikiReplyError(reply, watch) : QString();
    const QByteArray body = transportFailed ? QByteArray() : reply->readAll();
    const QByteArray tag = reply->rawHeader("ETag");
    // All that is needed from the reply and the watch has been copied by now.
    wikiClose(reply);
    // The object may have been destroyed during the wait, and store needs its members.
    if (!self) co_return std::nullopt;
    if (transportFailed) {
        qCDebug(lcWiki).noquote() << QString(QStringLiteral("vareno_wiki: ") + address + QStringLiteral(" — ") + failure);
        co_return fallback();
    }
    // The server has confirmed the stored body, so it counts as fresh. A 304 without a stored
    // entry falls through to the next line and gives no answer.
    if (status == 304 && stored) co_return Answer{stored->value(QStringLiteral("body")).toObject(), false};
    if (status != 200) co_return fallback();
    // Decoding happens when the result is assigned to text, so hasError says something only after
    // that. Bad UTF-8 is turned away here, before the parser sees replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    QJsonParseError error{};
    const QJsonDocument doc = decoder.hasError() ? QJsonDocument() : QJsonDocument::fromJson(text.toUtf8(), &error);
    if (decoder.hasError() || error.error != QJsonParseError::NoError || !doc.isObject()) {
        const QString why = decoder.hasError() ? QStringLiteral("malformed UTF-8") : QStringLiteral("not a JSON object");
        qCDebug(lcWiki).noquote() << QString(QStringLiteral("vareno_wiki: ") + address + QStringLiteral(" — ") + why);
        co_return fallback();
    }
    const QJsonObject object = doc.object();
    // Reached only with a complete JSON object, so a failed or malformed reply can't overwrite a
    // good entry.
    if (cache) store(address, QString::fromUtf8(tag), object);
    co_return Answer{object, false};
}

QCoro::Task<std::optional<WikiLoad<WikiIndex>>> VarenoWiki::index() {
    QPointer<VarenoWiki> self(this);
    QList<QPair<QString, QString>> params;
    params.append({QStringLiteral("action"), QStringLiteral("index")});
    const std::optional<Answer> answer = co_await get(params, true);
    if (!answer || !self) co_return std::nullopt;
    const WikiIndex idx = WikiIndex::fromJson(answer->body);
    // A stale answer means the server couldn't be used just now, so no further requests are
    // started. With a limit of 30, an index of 30 topics is prefetched and one of 31 isn't. The
    // caller gets the index without waiting for the run.
    if (!answer->stale && idx.topics.size() <= prefetchLimit_) fireAndForget(prefetchGuarded(idx));
    co_return WikiLoad<WikiIndex>{idx, answer->stale};
}

QCoro::Task<std::optional<WikiLoad<WikiTopic>>> VarenoWiki::topic(QString slug) {
    QList<QPair<QString, QString>> params;
    params.append({QStringLiteral("action"), QStringLiteral("topic")});
    params.append({QStringLiteral("slug"), slug});
    const std::optional<Answer> answer = co_await get(params, true);
    // A reply that arrives but holds no topic object counts as no topic, the same as a failed
    // request.
    if (!answer || !answer->body.value(QStringLiteral("topic")).isObject()) co_return std::nullopt;
    co_return WikiLoad<WikiTopic>{WikiTopic::fromJson(answer->body.value(QStringLiteral("topic")).toObject()), answer->stale};
}

QCoro::Task<WikiLoad<QList<WikiTopicCard>>> VarenoWiki::search(QString query, std::optional<WikiIndex> index, QString platform,
                                                               QString role, QString screen) {
    const QString q = query.trimmed();
    // A blank query gives an empty result that isn't stale, without any request.
    if (q.isEmpty()) co_return WikiLoad<QList<WikiTopicCard>>{{}, false};
    QList<QPair<QString, QString>> params;
    params.append({QStringLiteral("action"), QStringLiteral("search")});
    params.append({QStringLiteral("q"), q});
    if (!screen.isEmpty()) params.append({QStringLiteral("topic"), screen});
    if (!role.isEmpty()) params.append({QStringLiteral("role"), role});
    if (!platform.isEmpty()) params.append({QStringLiteral("platform"), platform});
    // Search answers aren't stored, so typed queries don't push topics out of the limited store.
    const std::optional<Answer> answer = co_await get(params, false);
    // An empty results array is a real answer and is returned as such; only a missing, stale or
    // oddly shaped one leads to the local search below.
    if (answer && !answer->stale && answer->body.value(QStringLiteral("results")).isArray()) {
        QList<WikiTopicCard> cards;
        for (const QJsonValue& v : answer->body.value(QStringLiteral("results")).toArray())
            if (v.isObject()) cards.append(WikiTopicCard::fromJson(v.toObject()));
        co_return WikiLoad<QList<WikiTopicCard>>{cards, false};
    }
    // Without an index the local search has nothing to look through. The true in the result tells
    // the caller that the cards didn't come from the server.
    const QList<WikiTopicCard> topics = index ? index->topics : QList<WikiTopicCard>();
    co_return WikiLoad<QList<WikiTopicCard>>{localSearch(topics, q, platform, role, screen), true};
}

// The index is taken by value because index() doesn't wait for this run, and its own copy is gone
// by the time the run resumes.
QCoro::Task<void> VarenoWiki::prefetchGuarded(WikiIndex index) {
    // A second run while one is going on ends at once and emits no signal of its own. The flag is
    // set before the first wait, so no other call can slip in between.
    if (prefetching_) co_return;
    prefetching_ = true;
    QPointer<VarenoWiki> self(this);
    try {
        co_await prefetch(index);
    } catch (...) {
        // The run ends; the flag is cleared below whatever happened.
    }
    // The flag and the signal belong to the object, which may have been destroyed during the run.
    if (!self) co_return;
    prefetching_ = false;
    emit prefetchFinished();
}

// Works strictly one after the other: each topic, then each of its images, is awaited before the
// next request starts.
QCoro::Task<void> VarenoWiki::prefetch(WikiIndex index) {
    QPointer<VarenoWiki> self(this);
    for (const WikiTopicCard& card : index.topics) {
        if (!self) co_return;
        QList<QPair<QString, QString>> params;
        params.append({QStringLiteral("action"), QStringLiteral("topic")});
        params.append({QStringLiteral("slug"), card.slug});
        // The value of this call is partly its side effect: the topic lands in the store, where
        // topic() finds it when the network is gone. A topic stored earlier is sent with its etag
        // and may cost no more than a 304.
        const std::optional<Answer> answer = co_await get(params, true);
        if (!self) co_return;
        // One topic that fails is passed over and the run goes on with the next.
        if (!answer || !answer->body.value(QStringLiteral("topic")).isObject()) continue;
        const WikiTopic topic = WikiTopic::fromJson(answer->body.value(QStringLiteral("topic")).toObject());
        for (const QString& image : topic.images()) {
            if (!self) co_return;
            // The path isn't needed here; what counts is that the file is on disk afterwards.
            co_await imageFile(image);
        }
    }
}

static QString& wikiImageFolderOverride() {
    static QString folder;
    return folder;
}

void VarenoWiki::setImageFolderForTest(const QString& folder) { wikiImageFolderOverride() = folder; }

QString VarenoWiki::imageFolder() {
    // An empty override means the default folder.
    if (!wikiImageFolderOverride().isEmpty()) return wikiImageFolderOverride();
    return AppPaths::cacheDir() + QStringLiteral("/vareno_wiki_img");
}

// The same address leads to the same file, which is how imageFile finds an earlier download.
QString VarenoWiki::imagePathFor(const QString& url) { return imageFolder() + QLatin1Char('/') + wikiHash(url); }

bool VarenoWiki::imageAddressAllowed(const QString& url) { return wikiSecureAddress(url); }

QCoro::Task<std::optional<QString>> VarenoWiki::imageFile(QString url) {
    // Tested before the disk or the network is touched.
    if (!imageAddressAllowed(url)) co_return std::nullopt;
    QPointer<VarenoWiki> self(this);
    const QString folder = imageFolder();
    if (!OwnerOnly::ensureFolder(folder)) co_return std::nullopt;
    const QString path = imagePathFor(url);
    const QFileInfo existing(path);
    // A file with content is returned without asking the server whether the image has changed. One
    // of zero length counts as missing and is fetched again.
    if (existing.isFile() && existing.size() > 0) co_return path;

    // QSaveFile writes to a temporary file and puts it in place on commit, so an interrupted
    // download doesn't appear under the final path. Ownership is shared because the sink kept by
    // the watch can outlive this coroutine.
    auto file = std::make_shared<QSaveFile>(path);
    if (!OwnerOnly::open(*file, QIODevice::WriteOnly)) {
        qCDebug(lcWiki).noquote() << QString(QStringLiteral("vareno_wiki: imagem ") + url + QStringLiteral(" — ") + file->errorString());
        co_return std::nullopt;
    }
    // Counts what has been received, including a piece that is then refused for going over the
    // limit.
    auto written = std::make_shared<qint64>(0);
    const auto sink = [file, written](const QByteArray& data) {
        *written += data.size();
        if (*written > kMaxImageBytes) return false;
        // A short write, such as on a full disk, counts as a refusal and ends the download.
        return file->write(data) == data.size();
    };
    QNetworkReply* reply = network_->get(wikiRequest(QUrl(url)));
    // Headers within 20 s; then the body may take as long as it needs while data keeps coming.
    auto* watch = new WikiReplyWatch(reply, kImageHeadersMs, timeoutMs_, true, sink);
    co_await replyFinished(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString failure;
    // The watch's own reasons come first, since both end in an abort that would otherwise show up
    // as a general network error. The last test also passes on what is still unread in the reply,
    // so it must run before the reply is closed.
    if (watch->refused) failure = QStringLiteral("too large or not writable");
    else if (watch->timedOut) failure = QStringLiteral("time-out");
    else if (status != 200 && status != 0) failure = QStringLiteral("HTTP ") + QString::number(status);
    else if (reply->error() != QNetworkReply::NoError) failure = reply->errorString();
    else if (!sink(reply->readAll())) failure = QStringLiteral("too large or not writable");
    wikiClose(reply);
    if (!failure.isEmpty() || *written == 0) {
        // Discards the temporary file; nothing is put at the final path.
        file->cancelWriting();
        if (failure.isEmpty()) failure = QStringLiteral("empty body");
        if (self) qCDebug(lcWiki).noquote() << QString(QStringLiteral("vareno_wiki: imagem ") + url + QStringLiteral(" — ") + failure);
        co_return std::nullopt;
    }
    if (!file->commit()) co_return std::nullopt;
    co_return path;
}

// Follows the same limits as imageFile but collects in memory and leaves nothing on disk.
QCoro::Task<std::optional<QByteArray>> VarenoWiki::imageBytes(QString url) {
    if (!imageAddressAllowed(url)) co_return std::nullopt;
    auto bytes = std::make_shared<QByteArray>();
    const auto sink = [bytes](const QByteArray& data) {
        // The size is tested before appending, so the buffer never grows beyond kMaxImageBytes.
        if (bytes->size() + data.size() > kMaxImageBytes) return false;
        bytes->append(data);
        return true;
    };
    QNetworkReply* reply = network_->get(wikiRequest(QUrl(url)));
    auto* watch = new WikiReplyWatch(reply, kImageHeadersMs, timeoutMs_, true, sink);
    co_await replyFinished(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The tests run from left to right, and the closing sink call collects the remaining bytes
    // only if all the others passed.
    const bool ok = !watch->refused && !watch->timedOut && status == 200 && reply->error() == QNetworkReply::NoError &&
                    sink(reply->readAll());
    wikiClose(reply);
    if (!ok || bytes->isEmpty()) co_return std::nullopt;
    co_return *bytes;
}

QString VarenoWiki::resolveLanguage() const {
    // A language from the host is used whether or not it is in the list of known ones below; that
    // list applies to the device's language alone.
    const QString host = normalizeLang(language_ ? language_() : std::nullopt);
    if (!host.isEmpty()) return host;
    const auto& source = wikiDeviceLanguageSource();
    QString device = source ? source() : QLocale::system().name();
    device = normalizeLang(device);
    // Deprecated codes the platform may still report.
    static const QHash<QString, QString> renamed{{QStringLiteral("iw"), QStringLiteral("he")},
                                                 {QStringLiteral("in"), QStringLiteral("id")},
                                                 {QStringLiteral("ji"), QStringLiteral("yi")}};
    device = renamed.value(device, device);
    static const QStringList known{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("tl"),
                                   QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
    // A device set to pt keeps pt, while one set to fr gets ja.
    return known.contains(device) ? device : QStringLiteral("ja");
}

// Looks first in the host's labels, then in the index's screens, then for a card in the screens
// tab whose topic is this id, and last makes a label from the id itself.
QString VarenoWiki::screenLabel(const QString& id, const QString& lang, const std::optional<WikiIndex>& index) const {
    const auto own = screenLabels_.constFind(id);
    if (own != screenLabels_.constEnd()) {
        for (const QString& code : {lang, QStringLiteral("ja"), QStringLiteral("en")}) {
            const QString label = own->value(code);
            if (!label.isEmpty()) return label;
        }
        // An id the host lists without a usable label ends here, and the index isn't consulted for
        // it.
        return id;
    }
    if (index) {
        for (const WikiFacet& facet : index->screens)
            if (facet.id == id && facet.label && !facet.label->isEmpty()) return *facet.label;
        for (const WikiTopicCard& card : index->topics)
            if (card.topic == id && card.tab == QLatin1String("screens")) return card.title;
    }
    // Works on a copy: user_list-view becomes "user list view".
    QString plain = id;
    plain.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    return plain;
}

}  // namespace quilta
