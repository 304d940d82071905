// The document cache against the fake document host: reuse, resumption, progress, restarts,
// failures, cancellation, redirects and the private cache folder.
#include "api/modules/document_cache.h"
#include "screens/modules/modules_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace quilta;
using namespace quilta::test;

namespace {

// The outcome of one successful fetch: the path of the stored file and the progress reports in the
// order they arrived. A failed or cancelled fetch gives no such value, so the tests for those call
// DocumentCache::fetch themselves.
struct Fetched {
    QString file;
    QList<DocProgress> reports;
};

// Runs one fetch to its end before returning. The callback holds the report list by shared
// pointer, so the list lives as long as a copy of the callback does. An expected size of 0 stands
// for unknown.
Fetched fetchDoc(const QString& url, const QString& name, qint64 expected = 0, ApiCancel cancel = ApiCancel()) {
    auto reports = std::make_shared<QList<DocProgress>>();
    const DocumentCache::Progress progress = [reports](const DocProgress& p) { reports->append(p); };
    Fetched f;
    f.file = runTask(DocumentCache::fetch(url, name, expected, progress, cancel));
    f.reports = *reports;
    return f;
}

// Plants the leftover of an earlier download. The partial file is the final cache path plus .part,
// so url and name must be the same ones the later fetch gets. QFile creates no folders, so the
// cache folder has to exist by now.
void writePart(const QString& url, const QString& name, const QByteArray& bytes) {
    QFile part(DocumentCache::cacheFile(url, name) + QStringLiteral(".part"));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write(bytes);
}

// A missing or unreadable file comes back as empty bytes, so comparing it with non-empty data
// fails.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kDocRoute = QStringLiteral("docs/*");

}  // namespace

// Each test builds its own ModulesTestEnv, so request counts start afresh. After a fetch the tests
// look at up to three sides: the bytes on disk, the progress reports, and the requests the fake
// host recorded.
class DocumentCacheTest : public QObject {
    Q_OBJECT
private slots:
    void completeCopyIsReused() {
        ModulesTestEnv env;
        const QByteArray data = patternBytes(300000);
        env.docs.documents[QStringLiteral("a.pdf")] = {data, "application/pdf", "\"v1\""};
        const QString url = env.docUrl(QStringLiteral("a.pdf"));
        const Fetched first = fetchDoc(url, QStringLiteral("a.pdf"), data.size());
        QCOMPARE(readAll(first.file), data);
        const Fetched again = fetchDoc(url, QStringLiteral("a.pdf"), data.size());
        QCOMPARE(again.file, first.file);
        // A stored copy of the expected size is answered with a single report, 300000 of 300000,
        // so a listener still sees the document finish.
        QCOMPARE(again.reports, (QList<DocProgress>{DocProgress{data.size(), data.size()}}));
        const Fetched unknownSize = fetchDoc(url, QStringLiteral("a.pdf"), 0);
        QCOMPARE(unknownSize.reports.size(), 1);
        // Three fetches and one request: the second found the size it expected, and the third
        // passed 0, which leaves no size to compare.
        QCOMPARE(env.dorvex().requestCount(Route::get(kDocRoute)), 1);
        // Another expected size: downloaded again and replaced.
        fetchDoc(url, QStringLiteral("a.pdf"), data.size() + 1);
        QCOMPARE(env.dorvex().requestCount(Route::get(kDocRoute)), 2);
    }

    void resumeAsksForTheMissingRange() {
        ModulesTestEnv env;
        const QByteArray data = patternBytes(10 * 1048576);
        env.docs.documents[QStringLiteral("big.bin")] = {data, "application/octet-stream", "\"big\""};
        const QString url = env.docUrl(QStringLiteral("big.bin"));
        // Three of ten MiB are on disk already. 3 * 1048576 is 3145728, and offsets count from 0,
        // so that number is also the first missing byte and the start of the range.
        writePart(url, QStringLiteral("big.bin"), data.left(3 * 1048576));
        const Fetched f = fetchDoc(url, QStringLiteral("big.bin"), data.size());
        const RecordedRequest r = env.dorvex().requests(Route::get(kDocRoute)).last();
        QCOMPARE(r.header("Range"), QByteArray("bytes=3145728-"));
        // Ranges count bytes of the encoded body, so a compressed reply could not be joined to the
        // raw bytes on disk. identity asks for the body unencoded.
        QCOMPARE(r.header("Accept-Encoding"), QByteArray("identity"));
        QVERIFY(!r.hasHeader("Accept"));
        QCOMPARE(r.bearerToken(), QByteArray("module-token"));
        // The first report already includes the resumed bytes, so progress begins at 3145728 and
        // not at 0.
        QCOMPARE(f.reports.first(), (DocProgress{3145728, 10485760}));
        QCOMPARE(f.reports.last(), (DocProgress{10485760, 10485760}));
        QCOMPARE(readAll(f.file), data);
        QVERIFY(!QFileInfo::exists(f.file + QStringLiteral(".part")));
        // Progress comes at most once per 128 KiB between the first and the last report.
        for (qsizetype i = 1; i + 1 < f.reports.size(); ++i)
            QVERIFY2(f.reports.at(i).received - f.reports.at(i - 1).received >= DocumentCache::kProgressStep,
                     qPrintable(QString::number(i)));
        // With a step of 131072 bytes the missing 7340032 bytes make 56 steps. Two more allow for
        // the first and the last report, so the limit is 58.
        QVERIFY(f.reports.size() <= (data.size() - 3145728) / DocumentCache::kProgressStep + 2);
    }

    void resumeSendsTheValidator() {
        ModulesTestEnv env;
        const QByteArray data = patternBytes(400000);
        env.docs.documents[QStringLiteral("v.bin")] = {data, "application/octet-stream", "\"etag-1\""};
        env.docs.documents[QStringLiteral("v.bin")].mode = FakeDocumentHost::Mode::shortBody;
        const QString url = env.docUrl(QStringLiteral("v.bin"));
        const ApiException e = failureOf(DocumentCache::fetch(url, QStringLiteral("v.bin"), 0, [](const DocProgress&) {}, ApiCancel()));
        QCOMPARE(e.status(), 0);
        // Status 0 marks a failure that is not an HTTP error status. The message gives the
        // received bytes, then the announced ones.
        QCOMPARE(e.message(), QStringLiteral("incomplete 200000/400000"));
        // The half that did arrive stays on disk, and the next fetch takes its range start from
        // the size of this file.
        QCOMPARE(QFileInfo(DocumentCache::cacheFile(url, QStringLiteral("v.bin")) + QStringLiteral(".part")).size(), 200000);
        env.docs.documents[QStringLiteral("v.bin")].mode = FakeDocumentHost::Mode::normal;
        const Fetched f = fetchDoc(url, QStringLiteral("v.bin"));
        const RecordedRequest r = env.dorvex().requests(Route::get(kDocRoute)).last();
        QCOMPARE(r.header("Range"), QByteArray("bytes=200000-"));
        // If-Range ties the partial bytes to the version they came from. A host whose tag still
        // matches sends the rest, and one with a newer document sends the whole of it, so parts of
        // two versions are not joined. The tag from the first reply must therefore outlive the
        // failed fetch.
        QCOMPARE(r.header("If-Range"), QByteArray("\"etag-1\""));
        QCOMPARE(readAll(f.file), data);
    }

    void misbehavingServersRestart_data() {
        QTest::addColumn<int>("mode");
        // The number of requests the fetch needs. A 200 carries the whole body, so that reply is
        // used and replaces the partial bytes. A 206 at a wrong offset and a 416 give nothing to
        // build on, so a second request starts again.
        QTest::addColumn<int>("requests");
        QTest::newRow("200 ignoring the range") << int(FakeDocumentHost::Mode::ignoreRange) << 1;
        QTest::newRow("206 at a wrong offset") << int(FakeDocumentHost::Mode::wrongOffset) << 2;
        QTest::newRow("416 on the resume") << int(FakeDocumentHost::Mode::rangeRefused) << 2;
    }
    void misbehavingServersRestart() {
        QFETCH(int, mode);
        QFETCH(int, requests);
        ModulesTestEnv env;
        const QByteArray data = patternBytes(500000);
        FakeDocumentHost::Document doc{data, "application/octet-stream", {}};
        doc.mode = FakeDocumentHost::Mode(mode);
        env.docs.documents[QStringLiteral("m.bin")] = doc;
        const QString url = env.docUrl(QStringLiteral("m.bin"));
        // Filler stands in for the document's first bytes. If the full reply were appended to it,
        // the file would have 600000 bytes instead of 500000 and the comparison would fail.
        writePart(url, QStringLiteral("m.bin"), QByteArray(100000, 'x'));
        const Fetched f = fetchDoc(url, QStringLiteral("m.bin"));
        QCOMPARE(readAll(f.file), data);
        const QList<RecordedRequest> sent = env.dorvex().requests(Route::get(kDocRoute));
        QCOMPARE(sent.size(), requests);
        QCOMPARE(sent.first().header("Range"), QByteArray("bytes=100000-"));
        // The restart has to go out without Range, or it would repeat the question the host has
        // just answered badly.
        if (requests == 2) QVERIFY(!sent.last().hasHeader("Range"));
    }

    void failures_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("401") << int(FakeDocumentHost::Mode::unauthorized) << 401 << "HTTP 401";
        // A mode of -1 registers no document, so the host has nothing under that name.
        QTest::newRow("missing") << -1 << 404 << "HTTP 404";
    }
    void failures() {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QString, message);
        ModulesTestEnv env;
        if (mode >= 0) {
            FakeDocumentHost::Document doc{patternBytes(10), "text/plain", {}};
            doc.mode = FakeDocumentHost::Mode(mode);
            env.docs.documents[QStringLiteral("f.bin")] = doc;
        }
        const QString url = env.docUrl(QStringLiteral("f.bin"));
        writePart(url, QStringLiteral("f.bin"), QByteArray(4, 'x'));
        const ApiException e = failureOf(DocumentCache::fetch(url, QStringLiteral("f.bin"), 0, [](const DocProgress&) {}, ApiCancel()));
        QCOMPARE(e.status(), status);
        QCOMPARE(e.message(), message);
        QVERIFY(e.body().isEmpty());
        // A refused request must not touch the partial file: its 4 bytes are still there for a
        // later attempt.
        QCOMPARE(QFileInfo(DocumentCache::cacheFile(url, QStringLiteral("f.bin")) + QStringLiteral(".part")).size(), 4);
    }

    void noLengthCountsAsComplete() {
        ModulesTestEnv env;
        const QByteArray data = patternBytes(200000);
        FakeDocumentHost::Document doc{data, "application/octet-stream", {}};
        doc.mode = FakeDocumentHost::Mode::noLength;
        env.docs.documents[QStringLiteral("n.bin")] = doc;
        const Fetched f = fetchDoc(env.docUrl(QStringLiteral("n.bin")), QStringLiteral("n.bin"));
        QCOMPARE(readAll(f.file), data);
        // With neither a length nor an expected size the total is reported as 0, for unknown. Once
        // the stream has ended, the received count becomes the total.
        QCOMPARE(f.reports.first().total, 0);
        QCOMPARE(f.reports.last(), (DocProgress{200000, 200000}));
    }

    void cancelKeepsThePartialFile() {
        ModulesTestEnv env;
        const QString url = env.docUrl(QStringLiteral("slow.bin"));
        Reply slow = Reply::stream("application/octet-stream");
        // The second chunk is held back, so the cancel lands while the download is still running.
        slow.withStatus(200).chunk(QByteArray(150000, 'a')).chunk(QByteArray(150000, 'b'), 3000).finished();
        env.dorvex().once(Route::get(kDocRoute), slow);
        ApiCancel cancel;
        // Cancels from inside the callback at the first report that has bytes in it; stopping at 0
        // would leave no partial content to check. The captured copy and the one passed to fetch
        // must share their state, or the download would not notice the cancel.
        const DocumentCache::Progress progress = [cancel](const DocProgress& p) {
            if (p.received > 0) cancel.cancel();
        };
        bool cancelled = false;
        try {
            runTask(DocumentCache::fetch(url, QStringLiteral("slow.bin"), 0, progress, cancel));
        } catch (const DocumentCancelled&) {
            cancelled = true;
        }
        QVERIFY(cancelled);
        const QFileInfo part(DocumentCache::cacheFile(url, QStringLiteral("slow.bin")) + QStringLiteral(".part"));
        QVERIFY(part.exists());
        // A range and not an exact size, because the cancel may land before the whole first chunk
        // is written. More than 150000 would mean the second chunk got in.
        QVERIFY(part.size() > 0 && part.size() <= 150000);
        QVERIFY(!QFileInfo::exists(DocumentCache::cacheFile(url, QStringLiteral("slow.bin"))));
    }

    void redirectToAnotherOriginDropsCredentials() {
        ModulesTestEnv env;
        const QByteArray data = patternBytes(1000);
        env.otherDocs.documents[QStringLiteral("x.pdf")] = {data, "application/pdf", {}};
        FakeDocumentHost::Document hop{QByteArray(), "text/plain", {}};
        hop.mode = FakeDocumentHost::Mode::redirect;
        hop.redirectTo = env.otherUrl(QStringLiteral("x.pdf"));
        // Both hosts know the same name: here it is an empty redirect, there the real document.
        // Matching bytes therefore prove that the redirect was followed.
        env.docs.documents[QStringLiteral("x.pdf")] = hop;
        const Fetched f = fetchDoc(env.docUrl(QStringLiteral("x.pdf")), QStringLiteral("x.pdf"));
        QCOMPARE(readAll(f.file), data);
        QCOMPARE(env.dorvex().requests(Route::get(kDocRoute)).last().bearerToken(), QByteArray("module-token"));
        // The token and the session cookie belong to the first origin and must not travel to
        // another one. A null cookie value means that it was absent, not merely empty.
        const RecordedRequest away = env.otherHost.requests(Route::get(kDocRoute)).last();
        QVERIFY(!away.hasHeader("Authorization"));
        QVERIFY(away.cookie("VARENOSESSID").isNull());
    }

    void secondFetchJoinsTheRunningOne() {
        ModulesTestEnv env;
        const QByteArray data = patternBytes(600000);
        env.docs.documents[QStringLiteral("j.bin")] = {data, "application/octet-stream", {}};
        const QString url = env.docUrl(QStringLiteral("j.bin"));
        auto a = std::make_shared<std::optional<QString>>();
        auto b = std::make_shared<std::optional<QString>>();
        // The lambda captures nothing and takes its arguments by value, because a coroutine keeps
        // its parameters in its own frame but not the closure's captures. The locals live in that
        // frame too, so they stay valid while the fetch is suspended.
        const auto run = [](QString address, std::shared_ptr<std::optional<QString>> out) -> QCoro::Task<void> {
            const QString name = QString::fromLatin1("j.bin");
            const DocumentCache::Progress none = [](const DocProgress&) {};
            const ApiCancel cancel;
            *out = co_await DocumentCache::fetch(address, name, 0, none, cancel);
        };
        auto t1 = run(url, a);
        auto t2 = run(url, b);
        QVERIFY(waitUntil([&] { return a->has_value() && b->has_value(); }, 10000));
        QCOMPARE(**a, **b);
        // The second call finds the first still running and shares its result. Two separate
        // downloads would write to the same .part path.
        QCOMPARE(env.dorvex().requestCount(Route::get(kDocRoute)), 1);
    }

    void namesAndModes() {
        ModulesTestEnv env;
        const QString long80 = QString(20, QLatin1Char('a')) + QString(60, QLatin1Char('b'));
        // A name of 80 characters is cut to its last 60, which keeps the file extension of a long
        // name.
        QCOMPARE(DocumentCache::safeName(long80), QString(60, QLatin1Char('b')));
        // The blank, the slash and the non-ASCII letter each become an underscore, while dash and
        // dot stay. Without the slash the name cannot open a subfolder.
        QCOMPARE(DocumentCache::safeName(QStringLiteral("a b/c-ç.pdf")), QStringLiteral("a_b_c-_.pdf"));
        const QString one = DocumentCache::cacheFile(QStringLiteral("https://a/x"), QStringLiteral("n.pdf"));
        QCOMPARE(one, DocumentCache::cacheFile(QStringLiteral("https://a/x"), QStringLiteral("n.pdf")));
        QVERIFY(one != DocumentCache::cacheFile(QStringLiteral("https://a/y"), QStringLiteral("n.pdf")));
        QVERIFY(QFileInfo(one).fileName().endsWith(QStringLiteral("_n.pdf")));
        // The file name is 12 characters, an underscore and the safe name. The prefix depends on
        // the address, so two documents both called n.pdf do not overwrite each other.
        QCOMPARE(QFileInfo(one).fileName().indexOf(QLatin1Char('_')), 12);
        env.docs.documents[QStringLiteral("p.bin")] = {patternBytes(100), "application/octet-stream", {}};
        const Fetched f = fetchDoc(env.docUrl(QStringLiteral("p.bin")), QStringLiteral("p.bin"));
        // The mask keeps the owner, user, group and other bits. Exact equality means that group
        // and others have no access at all; the folder also needs the execute bit to be entered,
        // the file below does not.
        QCOMPARE(QFileInfo(DocumentCache::dir()).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(QFileInfo(f.file).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
};

QUILTA_TEST(DocumentCacheTest)
#include "test_document_cache.moc"
