/*
 * Decides after an update which release notes are due, and gathers those notes from a built-in
 * document, a stored feed answer and the feed itself. `check` compares the running version with
 * the seen one in the preferences and calls `load` only when the cheaper tests have not settled
 * the matter. `prime` has to run before other preferences are written, because a new installation
 * is recognised by the absence of foreign keys. The coroutines guard members with a QPointer or
 * use only locals after an await, as the controller may be gone by then.
 */
#include "kits/release_notes/vareno_whats_new.h"

#include "core/base/app_info.h"
#include "kits/release_notes/whats_new_http.h"
#include "platform/prefs.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtNetwork/QNetworkAccessManager>

#include <exception>

namespace quilta::whatsnew {

Q_LOGGING_CATEGORY(lcWhatsNew, "vareno_whats_new")

namespace {

// One source for the whole process, shared by every controller; a function-local static avoids
// depending on the order of static initialisation.
std::function<QString()>& wnDeviceLanguageSource() {
    static std::function<QString()> source;
    return source;
}

QString wnDeviceLanguage() {
    const auto& source = wnDeviceLanguageSource();
    return source ? source() : QLocale::system().name();
}

// Strict UTF-8: any malformed sequence is a failure.
std::optional<QString> wnStrictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError must be asked afterwards.
    // The stateless flag makes a sequence cut off at the end an error instead of holding it back
    // for a next call.
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

VarenoWhatsNew::VarenoWhatsNew(QString app, LanguageSource language, QUrl feedUrl, QString builtInAsset, QString imageBase,
                               int maxReleases, int timeoutMs, QObject* parent)
    : QObject(parent),
      app_(std::move(app)),
      language_(std::move(language)),
      feedUrl_(std::move(feedUrl)),
      builtInAsset_(std::move(builtInAsset)),
      imageBase_(std::move(imageBase)),
      maxReleases_(maxReleases),
      timeoutMs_(timeoutMs),
      network_(makeWhatsNewNetwork(this)) {}

VarenoWhatsNew::~VarenoWhatsNew() = default;

QString VarenoWhatsNew::seenKey() const { return QLatin1String(kKeyPrefix) + app_ + QStringLiteral(".seen"); }
QString VarenoWhatsNew::optOutKey() const { return QLatin1String(kKeyPrefix) + app_ + QStringLiteral(".opt_out"); }
QString VarenoWhatsNew::serverCacheKey() const { return QLatin1String(kKeyPrefix) + app_ + QStringLiteral(".server_cache"); }

QString VarenoWhatsNew::currentVersion() {
    if (!version_) {
        version_ = versionSource_ ? versionSource_() : builtVersionText() + QLatin1Char('+') + builtBuildNumber();
    }
    return *version_;
}

void VarenoWhatsNew::setVersionSource(std::function<QString()> source) {
    versionSource_ = std::move(source);
    // Drops the cached text, so that the next currentVersion call asks the new source.
    version_.reset();
}

void VarenoWhatsNew::setDeviceLanguageSource(std::function<QString()> source) { wnDeviceLanguageSource() = std::move(source); }

QString VarenoWhatsNew::resolveLanguage(const QStringList& extra) const {
    // A language named by the host is returned without a check against the known list; only the
    // device's language has to pass it. A device language "ko" that is not in `extra` therefore
    // gives "ja".
    const QString host = normalizeLang(language_ ? language_().value_or(QString()) : QString());
    if (!host.isEmpty()) return host;
    const QString device = normalizeLang(wnDeviceLanguage());
    static const QStringList known{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("tl"),
                                   QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
    if (!device.isEmpty() && (known.contains(device) || extra.contains(device))) return device;
    return QStringLiteral("ja");
}

bool VarenoWhatsNew::hasOtherKeys() const {
    const QString prefix = QLatin1String(kKeyPrefix);
    const QStringList keys = Prefs::I().allKeys();
    // The bare prefix covers the notes keys of every app name, so this kit's own entries never
    // make an installation look used.
    return std::any_of(keys.begin(), keys.end(), [&prefix](const QString& k) { return !k.startsWith(prefix); });
}

std::optional<QString> VarenoWhatsNew::seenVersion() const {
    const QString seen = Prefs::I().getString(seenKey());
    if (seen.isEmpty()) return std::nullopt;
    return seen;
}

QCoro::Task<WhatsNewDecision> VarenoWhatsNew::check() {
    QPointer<VarenoWhatsNew> self(this);
    const QString current = currentVersion();
    const std::optional<QString> seen = seenVersion();
    if (seen && *seen == current) co_return WhatsNewDecision{QStringLiteral("same"), {}};
    // No seen version but foreign keys means an installation that was in use before any version
    // was settled; it passes on and can get the notes of its current version.
    if (!seen && !hasOtherKeys()) co_return WhatsNewDecision{QStringLiteral("first_install"), {}};
    if (optedOut()) co_return WhatsNewDecision{QStringLiteral("opted_out"), {}};

    const WhatsNewData document = co_await load();
    // If the controller died during the load, the limit 0 leaves `due` empty and the answer is
    // "no_content".
    const int limit = self ? maxReleases_ : 0;
    const QString currentBase = versionBase(current);
    const std::optional<QString> seenBase = seen ? std::optional<QString>(versionBase(*seen)) : std::nullopt;
    QList<WhatsNewRelease> due;
    // With seen base 3.2.0, current base 3.4.0 and limit 3, a release 3.5.0 is skipped as not yet
    // installed, 3.4.0 and 3.3.0 are taken, and 3.2.0 is not. The loop stops at the limit, so the
    // document's order decides which releases are kept.
    for (const WhatsNewRelease& r : document.releases) {
        if (due.size() >= limit) break;
        if (r.items.isEmpty() || compareVersions(r.version, currentBase) > 0) continue;
        const bool wanted = seenBase ? compareVersions(r.version, *seenBase) > 0 : compareVersions(r.version, currentBase) == 0;
        if (wanted) due.append(r);
    }
    if (due.isEmpty()) co_return WhatsNewDecision{QStringLiteral("no_content"), {}};
    co_return WhatsNewDecision{QStringLiteral("show"), std::move(due)};
}

void VarenoWhatsNew::markSeen() { Prefs::I().setString(seenKey(), currentVersion()); }

bool VarenoWhatsNew::optedOut() const { return Prefs::I().getBool(optOutKey(), false); }

void VarenoWhatsNew::setOptedOut(bool value) { Prefs::I().setBool(optOutKey(), value); }

void VarenoWhatsNew::prime() {
    try {
        if (seenVersion()) return;
        // An installation already in use is left without a seen version, so that `check` can still
        // offer it the current notes.
        if (!hasOtherKeys()) Prefs::I().setString(seenKey(), currentVersion());
    } catch (const std::exception& e) {
        qCWarning(lcWhatsNew).noquote() << "prime —" << e.what();
    } catch (...) {
        qCWarning(lcWhatsNew).noquote() << "prime — unknown error";
    }
}

std::optional<QString> VarenoWhatsNew::imageRef(const WhatsNewItem& item) const {
    if (!item.image) return std::nullopt;
    const QString& image = *item.image;
    if (image.startsWith(QLatin1String("http://")) || image.startsWith(QLatin1String("https://")) ||
        image.startsWith(QLatin1String("assets/")))
        return image;
    // With the default base, "menu.png" becomes "assets/whats_new/menu.png"; the base must bring
    // its own trailing slash.
    return imageBase_ + image;
}

QString VarenoWhatsNew::assetFilePath(const QString& assetPath) {
    if (assetPath.startsWith(QLatin1Char(':')) || assetPath.startsWith(QLatin1Char('/'))) return assetPath;
    return QStringLiteral(":/") + assetPath;
}

WhatsNewData VarenoWhatsNew::readBuiltIn() const {
    QFile file(assetFilePath(builtInAsset_));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcWhatsNew).noquote()
            << QStringLiteral("sem %1 (%2) — rode o build pelo release.sh").arg(builtInAsset_, file.errorString());
        return {};
    }
    return WhatsNewData::parse(QString::fromUtf8(file.readAll()));
}

QCoro::Task<WhatsNewData> VarenoWhatsNew::load(bool refresh) {
    if (document_ && !refresh) co_return *document_;
    QPointer<VarenoWhatsNew> self(this);
    // Sources are merged in the order built-in, stored, fetched. A failed fetch still leaves the
    // first two.
    WhatsNewData current = readBuiltIn();
    const QString cacheKey = serverCacheKey();
    if (Prefs::I().contains(cacheKey)) current = current.mergedWith(WhatsNewData::parse(Prefs::I().getString(cacheKey)));
    const std::optional<QString> fetched = co_await fetchFeed();
    if (fetched) {
        // The raw answer is stored, not the merged result, so a later run merges it with whatever
        // document its own build contains. The key was copied before the await because `this` may
        // be gone here.
        Prefs::I().setString(cacheKey, *fetched);
        current = current.mergedWith(WhatsNewData::parse(*fetched));
    }
    if (self) document_ = current;
    co_return current;
}

QCoro::Task<std::optional<QString>> VarenoWhatsNew::fetchFeed() {
    QUrl url = feedUrl_;
    if (!url.isValid() || url.isEmpty()) co_return std::nullopt;
    const QString version = versionBase(currentVersion());
    const QByteArray query = "app=" + QUrl::toPercentEncoding(app_) + "&version=" + QUrl::toPercentEncoding(version) + "&history=1";
    // This replaces any query already in the feed address. The values are percent-encoded
    // beforehand, so a "+" or "&" inside them cannot be read as a separator.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    const WhatsNewGetLimits limits{timeoutMs_, timeoutMs_};  // named: GCC 12 destroys a braced temporary in a co_await twice
    const std::optional<QByteArray> body = co_await whatsNewGet(network_, url, limits);
    if (!body) co_return std::nullopt;
    std::optional<QString> text = wnStrictUtf8(*body);
    // An answer without releases counts as a failure, which keeps `load` from overwriting a useful
    // stored copy with it.
    if (!text || WhatsNewData::parse(*text).releases.isEmpty()) co_return std::nullopt;
    co_return text;
}

}  // namespace quilta::whatsnew
