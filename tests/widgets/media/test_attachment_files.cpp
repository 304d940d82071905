// The attachment file cache against the fake media host: renewal, retries, error bodies, where
// credentials go, shared downloads and the private cache files.
#include "media_test_env.h"
#include "support/test_registry.h"

#include "core/media/attachment_files.h"
#include "core/net/session.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Exercises the attachment cache at two levels. The tables at the top call the address, name and
// error helpers directly; the later tests build a MediaTestEnv, fetch through fake servers, and
// then check both the file on disk and the requests the servers recorded. Counting requests is
// what tells a cache hit, a renewal or a retry from an ordinary download. Replies and sign-in have
// to be set up before the fetch starts, and the environment is local to a test, so nothing is
// carried over through it.
class AttachmentFilesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that once per
    // row. The names and types in QFETCH must match the columns, or the test fails at run time.
    void keyIgnoresSignature_data();
    void keyIgnoresSignature();
    void safeNames_data();
    void safeNames();
    void unsignedAddresses_data();
    void unsignedAddresses();
    void failureReasons_data();
    void failureReasons();
    void expiryWindow_data();
    void expiryWindow();
    void ownHostsAndCredentials_data();
    void ownHostsAndCredentials();

    void downloadsIntoPrivateCacheOnce();
    void renewalBeforeExpiry_data();
    void renewalBeforeExpiry();
    void renewalKeepsDownloadNameAndAck();
    void failedRenewalFallsBackToUnsigned();
    void retryRules_data();
    void retryRules();
    void errorBodies_data();
    void errorBodies();
    void brokenTransferLeavesNoCacheFile();
    void emptyCacheFileIsFetchedAgain();
    void concurrentFetchesShareOneRequest();
    void bearerOnlyToOwnHostsAcrossRedirects();
    void businessCookieStaysOnBusinessServer();
    void localPaths();
    void progressReportsFractions();
};

// The key has to survive re-signing, or a file would be downloaded again whenever its address is
// renewed. It therefore ignores sig and expires in either order, while the path and other
// parameters still count.
void AttachmentFilesTest::keyIgnoresSignature_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("re-signed") << "https://h/f.pdf?expires=1&sig=aa" << "https://h/f.pdf?expires=2&sig=bb" << true;
    QTest::newRow("signed vs plain") << "https://h/f.pdf?sig=aa&expires=1" << "https://h/f.pdf" << true;
    // The signature is the same on both sides, so id alone separates them. A key that dropped the
    // whole query would serve one file in place of the other.
    QTest::newRow("other parameter kept") << "https://h/f.pdf?id=1&sig=a" << "https://h/f.pdf?id=2&sig=a" << false;
    QTest::newRow("other file") << "https://h/a.pdf" << "https://h/b.pdf" << false;
}

void AttachmentFilesTest::keyIgnoresSignature() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    const QString ka = AttachmentFiles::key(a);
    // The key becomes the start of a cache file name, so its shape is fixed. The size check adds
    // something to the pattern: $ also matches before a final line break, which would make 17
    // characters.
    QCOMPARE(ka.size(), 16);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(ka).hasMatch());
    QCOMPARE(ka == AttachmentFiles::key(b), same);
}

// Letters without accents, digits, dot, dash and underscore pass. Other characters become one
// underscore each, counted by character and not by byte: the accented letter takes two bytes in
// UTF-8 but yields a single underscore.
void AttachmentFilesTest::safeNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "report-2024_v1.pdf" << "report-2024_v1.pdf";
    QTest::newRow("spaces and accents") << "relatório final.pdf" << "relat_rio_final.pdf";
    QTest::newRow("empty") << "" << "anexo";
    // The dots may stay because the slashes go: what is left is a single path component, which
    // cannot lead to a parent folder.
    QTest::newRow("traversal") << "../../.bashrc" << ".._.._.bashrc";
    // The percent sign is replaced as well, so decoding the name later cannot bring the slashes
    // back.
    QTest::newRow("encoded traversal") << "..%2F..%2F.bashrc" << ".._2F.._2F.bashrc";
    // QStringLiteral keeps the embedded null character. A plain literal converted to QString would
    // end there and the row would test a shorter name.
    QTest::newRow("control characters") << QStringLiteral("a\nb\u0000c") << "a_b_c";
    // 120 characters go in and the last 90 come out. Cutting from the front keeps the file
    // extension, which decides how the file is opened.
    QTest::newRow("long keeps last 90") << QString(30, QLatin1Char('x')) + QString(90, QLatin1Char('y'))
                                        << QString(90, QLatin1Char('y'));
}

void AttachmentFilesTest::safeNames() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(AttachmentFiles::safeName(name), expected);
}

// Only sig and expires are removed. When they were the whole query the question mark goes too, so
// the result equals the plain address character for character.
void AttachmentFilesTest::unsignedAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("only signature") << "https://h/f.pdf?sig=a&expires=9" << "https://h/f.pdf";
    QTest::newRow("other kept") << "https://h/f.pdf?download=1&sig=a&expires=9" << "https://h/f.pdf?download=1";
    QTest::newRow("no query") << "https://h/f.pdf" << "https://h/f.pdf";
    // Text that does not parse as an address must come back unchanged, not as an empty string.
    QTest::newRow("not an address") << "::::" << "::::";
}

void AttachmentFilesTest::unsignedAddresses() {
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(AttachmentFiles::unsignedUrl(url), expected);
}

// 401, 403 and 404 have fixed texts and ignore the body, as the 401 row shows: its "x" never
// appears. Other statuses give the number, followed by a detail in parentheses if the body is a
// JSON object that has one.
void AttachmentFilesTest::failureReasons_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("401") << 401 << QByteArray("{\"error\":\"x\"}") << "Session expired. Please sign in again.";
    QTest::newRow("403") << 403 << QByteArray() << "You do not have access to this file.";
    QTest::newRow("404") << 404 << QByteArray("nope") << "File not found on the server.";
    // With both fields present, error wins over message.
    QTest::newRow("500 error") << 500 << QByteArray("{\"error\":\"disk full\",\"message\":\"m\"}") << "HTTP 500 (disk full)";
    QTest::newRow("500 message") << 500 << QByteArray("{\"message\":\"busy\"}") << "HTTP 500 (busy)";
    QTest::newRow("500 not json") << 500 << QByteArray("<html>oops</html>") << "HTTP 500";
    QTest::newRow("500 json list") << 500 << QByteArray("[\"x\"]") << "HTTP 500";
    // A detail that is not a string is still shown, converted to text.
    QTest::newRow("502 number error") << 502 << QByteArray("{\"error\":42}") << "HTTP 502 (42)";
    // The body breaks off inside the string, so it does not parse and the half-read "x" must not
    // be shown.
    QTest::newRow("truncated json") << 503 << QByteArray("{\"error\":\"x") << "HTTP 503";
}

void AttachmentFilesTest::failureReasons() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QCOMPARE(AttachmentFiles::failureReason(status, body), expected);
}

// An address counts as expired slightly early, so that it does not run out between the check and
// the download. The edge lies between 59 and 61 seconds ahead. A missing, zero, negative or
// unreadable value means no known deadline and is never expired.
void AttachmentFilesTest::expiryWindow_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("expired");
    // The rows are relative to the same start time that the test gives its manual clock, so the
    // real time of day has no influence.
    const qint64 now = MediaTestEnv::kStartSeconds;
    QTest::newRow("30 s ahead") << QStringLiteral("expires=%1").arg(now + 30) << true;
    QTest::newRow("59 s ahead") << QStringLiteral("expires=%1").arg(now + 59) << true;
    QTest::newRow("61 s ahead") << QStringLiteral("expires=%1").arg(now + 61) << false;
    QTest::newRow("2 min ahead") << QStringLiteral("expires=%1").arg(now + 120) << false;
    QTest::newRow("past") << QStringLiteral("expires=%1").arg(now - 5) << true;
    QTest::newRow("zero") << QStringLiteral("expires=0") << false;
    QTest::newRow("negative") << QStringLiteral("expires=-5") << false;
    QTest::newRow("text") << QStringLiteral("expires=soon") << false;
    // Twenty digits do not fit into 64 bits. The conversion has to fail cleanly; a wrapped value
    // could land in the past and trigger a renewal.
    QTest::newRow("huge") << QStringLiteral("expires=99999999999999999999") << false;
    QTest::newRow("absent") << QStringLiteral("a=1") << false;
}

void AttachmentFilesTest::expiryWindow() {
    QFETCH(QString, query);
    QFETCH(bool, expired);
    // The constant is in seconds and the clock takes milliseconds.
    ManualClock clock(MediaTestEnv::kStartSeconds * 1000);
    Clock::setForTest(&clock);
    const bool result = AttachmentFiles::isExpired(QStringLiteral("https://h/f?") + query);
    // The clock lives on this stack frame, so it is unhooked before the comparison. QCOMPARE
    // returns from the function on failure, and resetting after it would leave a dangling pointer
    // for the next test.
    Clock::setForTest(nullptr);
    QCOMPARE(result, expired);
}

// Being an own host and receiving credentials are separate questions. The http row shows the
// difference: the host belongs to the maker's domain, but a token would travel unencrypted, so
// none is sent.
void AttachmentFilesTest::ownHostsAndCredentials_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("credentials");
    QTest::newRow("chat server") << "https://chat.vareno.example/x" << true << true;
    QTest::newRow("upper case") << "https://CHAT.VARENO.EXAMPLE/x" << true << true;
    QTest::newRow("maker subdomain https") << "https://files.vareno.example/x" << true << true;
    QTest::newRow("maker domain http") << "http://files.vareno.example/x" << true << false;
    // This host ends in the same letters as the own domain but has no dot in front of them, so a
    // bare suffix comparison would accept it.
    QTest::newRow("look-alike") << "https://evilvareno.example/x" << false << false;
    // Here the own domain stands at the front of a foreign one, which a search for the text
    // anywhere in the host would accept.
    QTest::newRow("suffix trick") << "https://vareno.example.evil.test/x" << false << false;
    QTest::newRow("foreign") << "https://cdn.other.test/x" << false << false;
    QTest::newRow("no host") << "files/x.pdf" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void AttachmentFilesTest::ownHostsAndCredentials() {
    QFETCH(QString, url);
    QFETCH(bool, own);
    QFETCH(bool, credentials);
    // The hosts are judged against the application's configuration, so values set by an earlier
    // test must not decide the result.
    AppConfig::resetForTest();
    QCOMPARE(AttachmentFiles::isOwnHost(url), own);
    QCOMPARE(AttachmentFiles::sendsCredentials(QUrl(url)), credentials);
}

// Follows one file through its life in the cache: first download, name and permissions on disk,
// then a hit under a newer signature.
void AttachmentFilesTest::downloadsIntoPrivateCacheOnce() {
    MediaTestEnv env;
    env.media.addFile("report.pdf", "%PDF-1.4 hello", "application/pdf");
    // Ten minutes is well outside the renewal window, so the single request counted below is the
    // download itself.
    const QString url = env.media.signedUrl("report.pdf", env.nowSeconds() + 600);

    const QString file = runTask(AttachmentFiles::fetch(url, "report.pdf"));
    QCOMPARE(readAllOf(file), QByteArray("%PDF-1.4 hello"));
    QCOMPARE(QFileInfo(file).fileName(), AttachmentFiles::key(url) + "_report.pdf");
    QCOMPARE(QFileInfo(file).absolutePath(), QDir(env.cacheRoot.path()).filePath("attachments"));
    const QFileDevice::Permissions perms = QFileInfo(file).permissions();
    QVERIFY(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
    // Attachments are private messages' content, so other accounts on the machine get no access to
    // the file, nor may they list or enter its folder.
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    const QFileInfo dir(QFileInfo(file).absolutePath());
    QVERIFY(!(dir.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther)));
    QVERIFY(!QFileInfo::exists(file + ".part"));
    const QByteArray accept = env.servers.chat().lastRequest().header("Accept");
    QCOMPARE(accept, QByteArray("*/*"));

    // Re-signed later: same cache entry, no second request.
    const QString again = runTask(AttachmentFiles::fetch(env.media.signedUrl("report.pdf", env.nowSeconds() + 900), "report.pdf"));
    QCOMPARE(again, file);
    // The equal path above would also result from downloading again to the same place. The request
    // count proves that the second fetch was served from disk.
    QCOMPARE(env.media.fileRequests("report.pdf"), 1);
    // A missing entry turns into an empty string here, so it fails the comparison instead of
    // dereferencing an empty optional.
    QCOMPARE(runTask(AttachmentFiles::cached(url, "report.pdf")).value_or(QString()), file);
}

void AttachmentFilesTest::renewalBeforeExpiry_data() {
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<int>("renewals");
    QTest::newRow("30 s left: renewed") << 30 << 1;
    QTest::newRow("already expired: renewed") << -300 << 1;
    QTest::newRow("2 min left: used as it is") << 120 << 0;
}

// Renewal and download use the same route on the chat server, so the environment counts them
// separately and the recorded requests are told apart by order: a renewal comes first, the
// download last.
void AttachmentFilesTest::renewalBeforeExpiry() {
    QFETCH(int, secondsLeft);
    QFETCH(int, renewals);
    MediaTestEnv env;
    env.signInForMedia();
    env.media.addFile("a.bin", "abc");
    const QString url = env.media.signedUrl("a.bin", env.nowSeconds() + secondsLeft);
    const QString file = runTask(AttachmentFiles::fetch(url, "a.bin"));
    QCOMPARE(readAllOf(file), QByteArray("abc"));
    QCOMPARE(env.media.renewals("a.bin"), renewals);
    QCOMPARE(env.media.fileRequests("a.bin"), 1);
    const RecordedRequest got = env.servers.chat().requests(env.media.route()).last();
    if (renewals) {
        const RecordedRequest renew = env.servers.chat().requests(env.media.route()).first();
        QCOMPARE(renew.queryValue("json"), QString("1"));
        // The old signature is left out of the renewal request; the bearer token identifies the
        // user instead.
        QVERIFY(renew.queryValue("sig").isNull());
        QCOMPARE(renew.bearerToken(), QByteArray("media-token"));
        // The original address had 30 seconds left or was already past. More than 300 seconds
        // therefore proves that the download used the renewed address.
        QVERIFY(got.queryValue("expires").toLongLong() > env.nowSeconds() + 300);
    } else {
        QCOMPARE(got.queryValue("expires").toLongLong(), env.nowSeconds() + secondsLeft);
    }
}

// Asks for a usable address without downloading. The parameters that are not part of the signature
// must survive the exchange, or the file would lose its download name or the user's
// acknowledgement.
void AttachmentFilesTest::renewalKeepsDownloadNameAndAck() {
    MediaTestEnv env;
    env.signInForMedia();
    const QString url = env.media.signedUrl("a.bin", env.nowSeconds() + 10, "download=1&name=x.bin&ack=1");
    const QString fresh = runTask(AttachmentFiles::usableUrl(url));
    const QUrlQuery q{QUrl(fresh)};
    QCOMPARE(q.queryItemValue("download"), QString("1"));
    QCOMPARE(q.queryItemValue("name"), QString("x.bin"));
    QCOMPARE(q.queryItemValue("ack"), QString("1"));
    QVERIFY(!q.queryItemValue("sig").isEmpty());
    // More than a minute must remain, otherwise the fresh address would itself count as expired
    // and be renewed again on its next use.
    QVERIFY(q.queryItemValue("expires").toLongLong() > env.nowSeconds() + 60);
}

void AttachmentFilesTest::failedRenewalFallsBackToUnsigned() {
    MediaTestEnv env;  // nobody signed in: the renewal is refused
    const QString url = env.media.signedUrl("a.bin", env.nowSeconds() + 10, "download=1");
    // When renewal fails, sig and expires are dropped and download=1 stays. An unsigned address
    // can still work through the bearer token later, whereas the old signature is about to run
    // out.
    QCOMPARE(runTask(AttachmentFiles::usableUrl(url)), env.media.plainUrl("a.bin") + "?download=1");
    // A foreign host is never asked to renew.
    const QString foreign = "https://cdn.other.test/a.bin?expires=1&sig=x";
    // This address expired long ago by the test clock and is still returned untouched, signature
    // included.
    QCOMPARE(runTask(AttachmentFiles::usableUrl(foreign)), foreign);
}

// A retry needs three things at once: status 401 or 403, a signed address and a signed-in user.
// The last three rows each take one of them away. The requests column includes the first attempt,
// and an empty error means the fetch succeeded.
void AttachmentFilesTest::retryRules_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("signedAddress");
    QTest::addColumn<int>("firstStatus");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("error");
    QTest::newRow("403 signed, signed in: unsigned retry succeeds") << true << true << 403 << 2 << QString();
    QTest::newRow("401 signed, signed in: unsigned retry succeeds") << true << true << 401 << 2 << QString();
    QTest::newRow("403 signed, signed out: no retry") << false << true << 403 << 1
                                                       << "You do not have access to this file.";
    QTest::newRow("403 unsigned: no retry") << true << false << 403 << 1 << "You do not have access to this file.";
    QTest::newRow("404 signed: no retry") << true << true << 404 << 1 << "File not found on the server.";
}

void AttachmentFilesTest::retryRules() {
    QFETCH(bool, signedIn);
    QFETCH(bool, signedAddress);
    QFETCH(int, firstStatus);
    QFETCH(int, requests);
    QFETCH(QString, error);
    MediaTestEnv env;
    if (signedIn) env.signInForMedia();
    env.media.addFile("a.bin", "abc");
    // The signature is good for ten minutes, so no renewal request mixes with the attempts being
    // counted.
    const QString url = signedAddress ? env.media.signedUrl("a.bin", env.nowSeconds() + 600) : env.media.plainUrl("a.bin");
    // The refusal is given one time. A second request reaches the file added above, which is why
    // the retry can succeed.
    env.servers.chat().once(env.media.route(), Reply::json(QJsonObject{{"error", "denied"}}, firstStatus));
    QCOMPARE(fetchFailure(url, "a.bin"), error);
    QCOMPARE(env.media.fileRequests("a.bin"), requests);
    if (requests == 2) {
        const RecordedRequest retry = env.servers.chat().requests(env.media.route()).last();
        // Repeating the refused signature would be refused again, so the retry leaves it out and
        // relies on the token alone.
        QVERIFY(retry.queryValue("sig").isNull());
        QVERIFY(retry.queryValue("expires").isNull());
        QCOMPARE(retry.bearerToken(), QByteArray("media-token"));
    }
}

// Success is not judged by status alone. A 200 that carries JSON or no bytes at all is also a
// failure, because saving it would put an error message or an empty file into the cache under the
// attachment's name.
void AttachmentFilesTest::errorBodies_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("500 json error") << 500 << QByteArray("application/json") << QByteArray("{\"error\":\"disk full\"}")
                                    << "HTTP 500 (disk full)";
    QTest::newRow("500 html") << 500 << QByteArray("text/html") << QByteArray("<b>oops</b>") << "HTTP 500";
    QTest::newRow("200 json instead of file") << 200 << QByteArray("application/json; charset=utf-8")
                                              << QByteArray("{\"message\":\"not ready\"}") << "HTTP 200 (not ready)";
    QTest::newRow("200 empty") << 200 << QByteArray("application/pdf") << QByteArray() << "The server returned an empty file.";
    QTest::newRow("second 403 after retry") << 403 << QByteArray("application/json") << QByteArray("{\"error\":\"no\"}")
                                            << "You do not have access to this file.";
}

void AttachmentFilesTest::errorBodies() {
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    MediaTestEnv env;
    env.signInForMedia();
    // Unlike once(), this reply stays in place, so in the 403 row the unsigned retry is refused
    // too and the fetch has to give up.
    env.servers.chat().on(env.media.route(), Reply::text(body, contentType, status));
    const QString url = env.media.signedUrl("a.bin", env.nowSeconds() + 600);
    QCOMPARE(fetchFailure(url, "a.bin"), error);
    QVERIFY(!runTask(AttachmentFiles::cached(url, "a.bin")));
    // Looking at the whole folder also catches leftovers under a different name, which the lookup
    // above would miss.
    QVERIFY(QDir(AttachmentFiles::cacheDir()).entryList(QDir::Files).isEmpty());
}

// A partial file in the cache would be served as the complete attachment from then on, so an
// interrupted transfer must leave nothing behind.
void AttachmentFilesTest::brokenTransferLeavesNoCacheFile() {
    MediaTestEnv env;
    env.signInForMedia();
    const QByteArray body(64 * 1024, 'z');
    // The connection ends after 1000 of 65536 bytes. The status was fine, so the failure can be
    // noticed only from the missing bytes.
    env.servers.chat().on(env.media.route(), Reply::text(body, "application/octet-stream").truncatedAfter(1000));
    const QString url = env.media.plainUrl("big.bin");
    QCOMPARE(fetchFailure(url, "big.bin"), QString("Could not reach the server."));
    QVERIFY(QDir(AttachmentFiles::cacheDir()).entryList(QDir::Files).isEmpty());

    // The same address is tried again with a connection that gives no reply. This also shows that
    // the first failure did not leave something that passes for a cached file.
    env.servers.chat().on(env.media.route(), Reply::drop());
    QCOMPARE(fetchFailure(url, "big.bin"), QString("Could not reach the server."));
    QVERIFY(QDir(AttachmentFiles::cacheDir()).entryList(QDir::Files).isEmpty());
}

void AttachmentFilesTest::emptyCacheFileIsFetchedAgain() {
    MediaTestEnv env;
    env.signInForMedia();
    env.media.addFile("a.bin", "fresh");
    const QString url = env.media.plainUrl("a.bin");
    // Plants an empty file exactly where the cache would look. Opening does not create folders, so
    // the cache folder must exist by now.
    QFile stale(AttachmentFiles::cacheFile(url, "a.bin"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    // Existence is not enough for a hit: a file without content counts as absent, and the fetch
    // below replaces it.
    QVERIFY(!runTask(AttachmentFiles::cached(url, "a.bin")));
    QCOMPARE(readAllOf(runTask(AttachmentFiles::fetch(url, "a.bin"))), QByteArray("fresh"));
    QCOMPARE(env.media.fileRequests("a.bin"), 1);
}

namespace {
// The strings are taken by value because the coroutine goes on after the calling statement has
// ended; a reference to a temporary would dangle after the first suspension. The two pointers must
// stay valid until the caller has seen the count rise.
QCoro::Task<void> fetchInto(QString url, QString name, QString* out, int* done) {
    *out = co_await AttachmentFiles::fetch(url, name);
    // Counted after the result is stored, so a count of 2 means both paths are filled in. If a
    // fetch throws, the count stays short and the caller's wait times out.
    ++*done;
}
}  // namespace

void AttachmentFilesTest::concurrentFetchesShareOneRequest() {
    MediaTestEnv env;
    env.signInForMedia();
    const QString url = env.media.plainUrl("slow.bin");
    // The answer waits until both callers are waiting for it.
    env.servers.chat().on(env.media.route(), Reply::text("shared", "application/octet-stream").after(150));
    QString a, b;
    int done = 0;
    // QCoro tasks start running when called. The first is still waiting for the delayed answer
    // when the second begins, so both overlap on the same file.
    fetchInto(url, "slow.bin", &a, &done);
    fetchInto(url, "slow.bin", &b, &done);
    QTRY_COMPARE_WITH_TIMEOUT(done, 2, 10000);
    QCOMPARE(a, b);
    QCOMPARE(readAllOf(a), QByteArray("shared"));
    // Both callers would get the same path even from two downloads, since the path follows from
    // the address and name. This count is the real check.
    QCOMPARE(env.media.fileRequests("slow.bin"), 1);
}

// Credentials have to be decided anew for each hop of a redirect. Headers simply carried along
// would hand the user's token to whatever server the redirect names.
void AttachmentFilesTest::bearerOnlyToOwnHostsAcrossRedirects() {
    MediaTestEnv env;
    env.signInForMedia();
    FakeHttpServer foreign;
    QVERIFY(foreign.listen());
    foreign.on(Route::get("cdn/*"), Reply::text("from cdn", "application/octet-stream"));
    env.media.redirect("away.bin", foreign.url("cdn/away.bin"));
    env.media.addFile("home.bin", "home");
    env.media.redirect("moved.bin", QUrl(env.media.plainUrl("home.bin")), 301);

    QCOMPARE(readAllOf(runTask(AttachmentFiles::fetch(env.media.plainUrl("away.bin"), "away.bin"))), QByteArray("from cdn"));
    const RecordedRequest own = env.servers.chat().requests(env.media.route()).last();
    // The first hop did carry the token, so its absence on the foreign server below is a decision
    // and not the effect of a missing sign-in.
    QCOMPARE(own.bearerToken(), QByteArray("media-token"));
    QCOMPARE(foreign.requestCount(), 1);
    QVERIFY(!foreign.lastRequest().hasHeader("Authorization"));
    QVERIFY(!foreign.lastRequest().hasHeader("Cookie"));

    // A redirect that stays on the own server keeps the credentials.
    QCOMPARE(readAllOf(runTask(AttachmentFiles::fetch(env.media.plainUrl("moved.bin"), "moved.bin"))), QByteArray("home"));
    // The last request is the one after the redirect, so this checks the second hop and not the
    // first.
    QCOMPARE(env.servers.chat().requests(env.media.route()).last().bearerToken(), QByteArray("media-token"));

    // A file addressed on a foreign host directly gets no credentials either.
    QCOMPARE(readAllOf(runTask(AttachmentFiles::fetch(foreign.url("cdn/direct.bin").toString(), "direct.bin"))),
             QByteArray("from cdn"));
    QVERIFY(!foreign.lastRequest().hasHeader("Authorization"));
}

// The session cookie of the business server follows the same rule as the token: it goes to that
// server and is dropped when the redirect leads elsewhere.
void AttachmentFilesTest::businessCookieStaysOnBusinessServer() {
    MediaTestEnv env;
    env.signInForMedia();
    runTask(Session::I().setDorvexCookie("cookie-123"));
    FakeHttpServer foreign;
    QVERIFY(foreign.listen());
    foreign.on(Route::get("*"), Reply::text("photo", "image/jpeg"));
    env.servers.dorvex().on(Route::get("api/mobile/chat_media.php"), Reply::redirect(foreign.url("photo.jpg").toString()));
    const QString url = env.servers.dorvex().url("api/mobile/chat_media.php").toString() + "?kind=notification_image&message_id=5";
    QCOMPARE(readAllOf(runTask(AttachmentFiles::fetch(url, "photo.jpg"))), QByteArray("photo"));
    // Without this check the test would also pass if the cookie had never been sent at all.
    QCOMPARE(env.servers.dorvex().lastRequest().cookie("VARENOSESSID"), QByteArray("cookie-123"));
    QVERIFY(!foreign.lastRequest().hasHeader("Cookie"));
    QVERIFY(!foreign.lastRequest().hasHeader("Authorization"));
}

void AttachmentFilesTest::localPaths() {
    MediaTestEnv env;
    const QString path = env.cacheRoot.filePath("local.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // A local file is returned under its own path and not copied into the cache.
    QCOMPARE(runTask(AttachmentFiles::fetch(path, "local.txt")), path);
    QCOMPARE(runTask(AttachmentFiles::fetch("file://" + path, "local.txt")), path);
    QCOMPARE(fetchFailure(env.cacheRoot.filePath("missing.txt"), "m.txt"), QString("Local file not found."));
    // An empty address is handled as a missing local file, so it gives a readable error and no
    // request.
    QCOMPARE(fetchFailure(QString(), "m.txt"), QString("Local file not found."));
    QCOMPARE(env.servers.chat().requestCount(), 0);
}

void AttachmentFilesTest::progressReportsFractions() {
    MediaTestEnv env;
    env.signInForMedia();
    env.media.addFile("p.bin", QByteArray(200000, 'p'));
    QList<std::optional<double>> seen;
    // The optional leaves room for an unknown total size. Here the size is known, so the loop
    // below insists on a value in each report.
    FetchProgress progress = [&seen](std::optional<double> f) { seen.append(f); };
    runTask(AttachmentFiles::fetch(env.media.plainUrl("p.bin"), "p.bin", progress));
    QVERIFY(!seen.isEmpty());
    // The last report has to be exactly complete, or a progress display would stop short of the
    // end. The fallback of -1 makes a missing value fail the comparison.
    QCOMPARE(seen.last().value_or(-1), 1.0);
    for (const auto& f : seen) {
        QVERIFY(f.has_value());
        QVERIFY(*f >= 0.0 && *f <= 1.0);
    }
}

QUILTA_TEST(AttachmentFilesTest)
#include "test_attachment_files.moc"
