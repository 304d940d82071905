/*
 * Reads a JSON update feed over HTTP, compares the version it names with the installed one and
 * keeps the outcome as a state map that the interface observes. Timers armed by start() and the
 * user's checkNow() both go through check(), which lets one run at a time, and on to runCheck().
 * Every failure found on the way is thrown as an exception and ends in runCheck()'s handler, where
 * only a manual check turns it into a visible state. The coroutines hold a QPointer to the updater
 * and test it after each wait, because the object may be gone by then.
 */
#include "desktop/desktop_updater.h"

#include "core/base/app_info.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/base/loopback_host.h"
#include "core/base/reply_wait.h"
#include "core/net/api.h"
#include "core/net/api_client.h"
#include "core/net/app_config.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QSysInfo>
#include <QtNetwork/QNetworkReply>

#include <stdexcept>

namespace quilta {

// The category name is the same as the one in the window code, so one logging filter rule governs
// both.
Q_LOGGING_CATEGORY(lcUpdater, "quilta-desktop")

namespace desktop_update {

namespace {

// The digits of a part are joined, not cut at the first other character: in "1.2.3-beta4" the
// third part "3-beta4" gives 34.
qint64 versionPart(const QStringList& parts, int index) {
    if (index >= parts.size()) return 0;
    QString digits;
    for (const QChar c : parts.at(index))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    // A part without digits, or with more than 64 bits can hold, makes toLongLong() fail and
    // counts as 0.
    return ok ? v : 0;
}

}  // namespace

// Parts are compared as numbers, so 1.10.0 is newer than 1.9.9, which a text comparison would get
// wrong. The first differing part decides.
int compareVersions(const QString& versionA, qint64 buildA, const QString& versionB, qint64 buildB) {
    const QStringList a = versionA.split(QLatin1Char('.'));
    const QStringList b = versionB.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        const qint64 x = versionPart(a, i);
        const qint64 y = versionPart(b, i);
        if (x != y) return x < y ? -1 : 1;
    }
    // Reached only when the three parts are equal: 1.4.0 build 28 beats 1.4.0 build 27, but 1.3.9
    // build 99 loses to both.
    if (buildA != buildB) return buildA < buildB ? -1 : 1;
    return 0;
}

InstalledVersion installedFrom(const QString& versionText, const QString& buildText) {
    InstalledVersion v;
    bool ok = false;
    v.build = buildText.trimmed().toLongLong(&ok);
    if (!ok) v.build = 0;
    v.version = versionText;
    const qsizetype plus = versionText.indexOf(QLatin1Char('+'));
    if (plus >= 0) {
        v.version = versionText.left(plus);
        // An explicit build number wins over the one in the text: "1.4.0+27" with "12" gives build
        // 12, with "0" or unreadable text build 27.
        if (v.build == 0) {
            const qint64 after = versionText.mid(versionText.lastIndexOf(QLatin1Char('+')) + 1).toLongLong(&ok);
            v.build = ok ? after : 0;
        }
    }
    return v;
}

QString platformKey() {
    // This is the architecture the program was built for, not that of the machine it happens to
    // run on.
    const QString cpu = QSysInfo::buildCpuArchitecture();
    if (cpu == QLatin1String("arm64")) return QStringLiteral("linux-arm64");
    return QStringLiteral("linux-x86_64");
}

bool addressAllowed(const QUrl& address, const QUrl& feed) {
    // A relative address has no host to compare, so it is refused before the host test.
    if (!address.isValid() || address.isRelative() || address.host().isEmpty()) return false;
    if (address.host().compare(feed.host(), Qt::CaseInsensitive) != 0 || feed.host().isEmpty()) return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    // The hosts are already known to be equal here, so testing the feed's host for loopback covers
    // the address too.
    return scheme == QLatin1String("http") && feed.scheme().toLower() == QLatin1String("http") && isLoopbackHost(feed.host());
}

}  // namespace desktop_update

namespace {

std::unique_ptr<DesktopUpdater>& desktopUpdaterSlot() {
    static std::unique_ptr<DesktopUpdater> updater;
    return updater;
}

// The notes in the UI language, else the English ones.
QString notesIn(const QJsonObject& notes) {
    QString note = asStr(notes.value(AppLang::current()));
    if (note.isEmpty()) note = asStr(notes.value(QStringLiteral("en")));
    return note;
}

// Derives from std::runtime_error so that the std::exception handler in runCheck() catches it
// along with other failures.
class UpdateCheckFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text travels as UTF-8 inside the exception; runCheck() decodes it with fromUtf8(), so
// accented messages survive.
[[noreturn]] void failCheck(const QString& why) { throw UpdateCheckFailure(why.toStdString()); }

// Deletion is left to the event loop, so the client is not destroyed in the middle of the callback
// that resumed the coroutine.
struct UpdaterClientLater {
    void operator()(ApiClient* client) const { client->deleteLater(); }
};

// The feed's body, read as text. Fails on a transport failure, a time-out and any status
// other than 2xx.
QCoro::Task<QByteArray> fetchUpdateFeed(QUrl url) {
    std::unique_ptr<ApiClient, UpdaterClientLater> client(new ApiClient());
    // The current limits are read first and two of them replaced, which leaves any other limit as
    // it was.
    ApiTimeouts timeouts = client->timeouts();
    timeouts.connectMs = DesktopUpdater::kConnectMs;
    timeouts.receiveMs = DesktopUpdater::kReceiveMs;
    client->setTimeouts(timeouts);
    QNetworkRequest request(url);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("User-Agent", Api::userAgent().toUtf8());
    QNetworkReply* reply = client->get(request);
    co_await replyFinished(reply);
    // Time-outs are tested before the status, so the user's log names the time-out and not a
    // general network error.
    const TimeoutKind timeout = ApiClient::timeoutOf(reply);
    if (timeout != TimeoutKind::None) failCheck(ApiClient::timeoutText(timeout));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status code no HTTP answer arrived at all, so the reply's own error text is the
    // reason.
    if (!status.isValid()) failCheck(reply->errorString());
    const int code = status.toInt();
    if (code < 200 || code > 299) failCheck(QStringLiteral("HTTP %1").arg(code));
    co_return reply->readAll();
}

}  // namespace

DesktopUpdater& DesktopUpdater::I() {
    auto& updater = desktopUpdaterSlot();
    if (!updater) updater.reset(new DesktopUpdater());
    return *updater;
}

// Destroying the old instance clears the QPointers held by its timers and running checks, which
// then stop without touching it.
void DesktopUpdater::resetForTest() { desktopUpdaterSlot().reset(new DesktopUpdater()); }

DesktopUpdater::DesktopUpdater() {
    connect(&AppLang::code(), &ObservableBase::changed, this, &DesktopUpdater::relocalizeNotes);
}

void DesktopUpdater::relocalizeNotes() {
    const std::optional<QJsonObject>& offer = state_.value();
    // Only an offer carries notes; the other states are left alone.
    if (!offer || asStr(offer->value(QStringLiteral("state"))) != QLatin1String("download")) return;
    QJsonObject next = *offer;
    // All languages of the notes were kept with the offer, so a language change needs no new
    // request.
    next.insert(QStringLiteral("notes"), notesIn(offeredNotes_));
    publish(std::move(next));
}

desktop_update::InstalledVersion DesktopUpdater::installed() {
    return desktop_update::installedFrom(appVersionText, appBuildNumber);
}

void DesktopUpdater::start() {
    QPointer<DesktopUpdater> self(this);
    // Each call of start() adds another single check, while the periodic timer is armed only once.
    firstChecks_.push_back(Clock::I().startTimer(kFirstCheckMs, [self] {
        if (self) fireAndForget(self->check(false));
    }));
    if (!periodic_) armPeriodic();
}

void DesktopUpdater::armPeriodic() {
    QPointer<DesktopUpdater> self(this);
    periodic_ = Clock::I().startTimer(kPeriodMs, [self] {
        if (!self) return;
        // Armed again before the check begins, so the period runs from one firing to the next and
        // a slow or failed check does not delay it.
        self->armPeriodic();
        fireAndForget(self->check(false));
    });
}

void DesktopUpdater::publish(std::optional<QJsonObject> next) { state_.set(std::move(next)); }

QCoro::Task<void> DesktopUpdater::check(bool manual) {
    if (checking_) co_return;
    checking_ = true;
    QPointer<DesktopUpdater> self(this);
    co_await runCheck(manual);
    if (!self) co_return;
    // Cleared before the signal, because checkNow() tests the flag again when the signal wakes it.
    checking_ = false;
    emit checkEnded();
}

// Waits in a loop, since another waiter may have begun a new check by the time this one wakes.
// Nothing suspends between the end of the loop and check(true), so the manual check is not turned
// away as a duplicate.
QCoro::Task<QString> DesktopUpdater::checkNow() {
    QPointer<DesktopUpdater> self(this);
    while (self && checking_) co_await qCoro(this, &DesktopUpdater::checkEnded);
    if (!self) co_return QString();
    co_await check(true);
    if (!self) co_return QString();
    co_return statusText(state_.value());
}

QCoro::Task<void> DesktopUpdater::runCheck(bool manual) {
    QPointer<DesktopUpdater> self(this);
    const desktop_update::InstalledVersion mine = installed();
    try {
        const QUrl feedUrl = AppConfig::updateFeedUrl();
        const QByteArray body = co_await fetchUpdateFeed(feedUrl);
        if (!self) co_return;
        QJsonObject feed;
        // An empty body is no error: it reads as a feed without a version and so withdraws an
        // earlier offer. Malformed JSON does fail.
        if (!body.trimmed().isEmpty()) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
            if (error.error != QJsonParseError::NoError) failCheck(QStringLiteral("JSON: ") + error.errorString());
            feed = doc.object();  // anything but an object reads as empty
        }
        const QString version = asStr(feed.value(QStringLiteral("version")));
        const qint64 build = asInt(feed.value(QStringLiteral("build")));
        const QJsonObject uptodate{{QStringLiteral("state"), QStringLiteral("uptodate")},
                                   {QStringLiteral("version"), mine.version}};
        if (!version.isEmpty() && desktop_update::compareVersions(version, build, mine.version, mine.build) > 0) {
            const QJsonObject notes = asMap(feed.value(QStringLiteral("notes")));
            const QString note = notesIn(notes);
            const QJsonObject platform =
                asMap(asMap(feed.value(QStringLiteral("platforms"))).value(desktop_update::platformKey()));
            const QString url = asStr(platform.value(QStringLiteral("url"))).trimmed();
            // A newer version with no address for this platform cannot be offered, so a manual
            // check answers "uptodate" and a periodic one clears the state.
            if (url.isEmpty()) {
                publish(manual ? std::optional<QJsonObject>(uptodate) : std::nullopt);
                co_return;
            }
            // Strict parsing makes a malformed address invalid, which addressAllowed() refuses.
            if (!desktop_update::addressAllowed(QUrl(url, QUrl::StrictMode), feedUrl))
                failCheck(QStringLiteral("URL de atualização fora do domínio permitido"));
            // Stored before publishing, so that relocalizeNotes() finds the notes that belong to
            // the offer on show.
            offeredNotes_ = notes;
            publish(QJsonObject{{QStringLiteral("state"), QStringLiteral("download")},
                                {QStringLiteral("version"), version},
                                {QStringLiteral("notes"), note},
                                {QStringLiteral("url"), url}});
            co_return;
        }
        publish(std::nullopt);
        if (manual) publish(uptodate);
    } catch (const std::exception& e) {
        const QString why = QString::fromUtf8(e.what());
        qCInfo(lcUpdater).noquote() << "quilta-desktop updater:" << why;
        // A failed background check is only logged and leaves an earlier offer standing.
        if (self && manual)
            publish(QJsonObject{{QStringLiteral("state"), QStringLiteral("error")}, {QStringLiteral("message"), why}});
    }
}

QString DesktopUpdater::bannerText(const std::optional<QJsonObject>& state) {
    if (!state) return {};
    const QString kind = asStr(state->value(QStringLiteral("state")));
    const QString v = asStr(state->value(QStringLiteral("version")));
    if (kind == QLatin1String("download"))
        return quilta::tr(QStringLiteral("Nova versão ") + v + QStringLiteral(" disponível — baixar"),
                          QStringLiteral("新しいバージョン ") + v + QStringLiteral(" があります（ダウンロード）"),
                          QStringLiteral("New version ") + v + QStringLiteral(" available — download"));
    if (kind == QLatin1String("installing"))
        return quilta::tr("Atualizando o QUILTA…", "QUILTAを更新しています…", "Updating QUILTA…");
    if (kind == QLatin1String("ready"))
        return quilta::tr(QStringLiteral("QUILTA ") + v + QStringLiteral(" pronto — reinicie para atualizar"),
                          QStringLiteral("QUILTA ") + v + QStringLiteral(" の準備ができました。再起動して更新"),
                          QStringLiteral("QUILTA ") + v + QStringLiteral(" is ready — restart to update"));
    return {};
}

QString DesktopUpdater::statusText(const std::optional<QJsonObject>& state) {
    // With no state the kind is empty and falls through to the general text at the end.
    const QString kind = state ? asStr(state->value(QStringLiteral("state"))) : QString();
    if (kind == QLatin1String("uptodate"))
        return quilta::tr("Você está na versão mais recente.", "最新バージョンです。", "You are on the latest version.");
    if (kind == QLatin1String("error"))
        return quilta::tr("Não foi possível verificar agora.", "今は確認できませんでした。", "Could not check right now.");
    if (kind == QLatin1String("download") || kind == QLatin1String("ready") || kind == QLatin1String("installing"))
        return bannerText(state);
    // The installed package is updated by the system's package tools: the client only looks.
    return quilta::tr("O QUILTA procura novas versões em segundo plano.", "QUILTAはバックグラウンドで新しいバージョンを確認します。",
                      "QUILTA looks for new versions in the background.");
}

}  // namespace quilta
