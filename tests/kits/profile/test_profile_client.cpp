// The profile kit's client over real HTTP against the fake profile routes: every request of the
// table (paths, bodies, multipart fields, the postal query), the envelope on error replies, a
// network failure without a message, the masking of My Number values, and which picture
// addresses may be fetched (only relative paths and the transport's own origin).
#include "kits/profile/vareno_profile_client.h"
#include "profile_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

class ProfileClientTest : public QObject {
    Q_OBJECT
private slots:
    void loadWrappedAndBare() {
        ProfileEnv env;
        // The same stored data is read inside the wrapper and then bare. The check for 3 documents
        // keeps two empty records from passing as equal, and the GET count of 2 shows that the
        // second load went to the server again.
        const ProfileData wrapped = runTask(env.client->load());
        env.fake.wrapped = false;
        const ProfileData bare = runTask(env.client->load());
        QCOMPARE(wrapped, bare);
        QCOMPARE(wrapped.documents.size(), 3);
        QCOMPARE(env.count(QStringLiteral("GET"), QStringLiteral("free/profile")), 2);
    }

    void saveBody() {
        ProfileEnv env;
        // The empty address is deliberate: a field the user has cleared must go out as an empty
        // text and not be dropped from the body. The whole "personal" object is compared below, so
        // a missing or an extra key fails too.
        const ProfileData saved =
            runTask(env.client->save({{QStringLiteral("phone"), QStringLiteral("080")}, {QStringLiteral("address"), QString()}}));
        QCOMPARE(env.fake.saves.size(), 1);
        const QJsonObject body = env.fake.saves.first();
        QCOMPARE(body.value(QStringLiteral("consent")), QJsonValue(true));
        QCOMPARE(body.value(QStringLiteral("personal")).toObject(),
                 (QJsonObject{{QStringLiteral("phone"), QStringLiteral("080")}, {QStringLiteral("address"), QString()}}));
        QCOMPARE(profileMapValue(saved.personal, QStringLiteral("phone")), QStringLiteral("080"));
        QVERIFY(saved.consented);
    }

    void errorEnvelopeAndNetwork() {
        ProfileEnv env;
        env.fake.failures.insert(QStringLiteral("save"),
                                 Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid")},
                                                         {QStringLiteral("message"), QStringLiteral("Bad zip")}},
                                             400));
        // The entry without a route name answers the plain profile request of load(). Its body
        // gives neither an error name nor a message, so the code falls back to "error" and
        // message() stays unset.
        env.fake.failures.insert(QString(), Reply::json(QJsonObject{{QStringLiteral("ok"), false}}));
        try {
            runTask(env.client->save({}));
            // Without this line a client that returned normally would skip the catch block, and
            // the case would pass.
            QFAIL("expected a failure");
        } catch (const VarenoProfileException& e) {
            QCOMPARE(e.code(), QStringLiteral("invalid"));
            QCOMPARE(e.message().value_or(QString()), QStringLiteral("Bad zip"));
        }
        try {
            runTask(env.client->load());
            QFAIL("expected a failure");
        } catch (const VarenoProfileException& e) {
            QCOMPARE(e.code(), QStringLiteral("error"));
            QVERIFY(!e.message());
        }
        // Read before close(), so that the offline client aims at the very port that has just
        // stopped listening.
        const QUrl base = env.server.baseUrl();
        env.server.close();
        // A fresh connection to the closed port: no answer at all.
        VarenoProfileClient offline(std::make_shared<FakeProfileTransport>(base), QStringLiteral("free/profile"));
        try {
            runTask(offline.load());
            QFAIL("expected a failure");
        } catch (const VarenoProfileException& e) {
            QCOMPARE(e.code(), QStringLiteral("network"));
            QVERIFY(!e.message());
        }
    }

    void uploads() {
        ProfileEnv env;
        const QString photo = profileTestPhoto();
        runTask(env.client->uploadPhoto(QStringLiteral("face"), photo));
        // Kept now, because each later upload in this case becomes the last request in its turn.
        const RecordedRequest sent = env.server.lastRequest();
        QCOMPARE(sent.path, QStringLiteral("/free/profile/photo"));
        QCOMPARE(sent.formValue(QStringLiteral("kind")), QStringLiteral("face"));
        // Checked first, since the next line dereferences what file() returns.
        QVERIFY(sent.file(QStringLiteral("file")));
        QCOMPARE(sent.file(QStringLiteral("file"))->fileName, QStringLiteral("photo.jpg"));

        // Three kinds of value: padded text, empty text and null. Only "name" comes back, with its
        // blanks untouched; the empty and the null entry are left out of the map.
        env.fake.ocr.insert(QStringLiteral("drivers_license/front"),
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("  A1  ")}, {QStringLiteral("number"), QString()},
                                        {QStringLiteral("conditions"), QJsonValue()}});
        const ProfileTextMap read = runTask(env.client->uploadDocument(QStringLiteral("drivers_license"), QStringLiteral("front"), photo));
        QCOMPARE(read, (ProfileTextMap{{QStringLiteral("name"), QStringLiteral("  A1  ")}}));
        QCOMPARE(env.server.lastRequest().formValue(QStringLiteral("side")), QStringLiteral("front"));
        QCOMPARE(env.server.lastRequest().formValue(QStringLiteral("type")), QStringLiteral("drivers_license"));
        // A successful reply without any read fields gives an empty map and no exception.
        env.fake.failures.insert(QStringLiteral("document"), Reply::json(QJsonObject{{QStringLiteral("ok"), true}}));
        QVERIFY(runTask(env.client->uploadDocument(QStringLiteral("drivers_license"), QStringLiteral("back"), photo)).isEmpty());
    }

    void confirmMasksOnlyMyNumber_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sent");
        // Both rows send "1234 5678 9012". For this type the first eight digits become eight
        // U+25CF characters and the blanks go, leaving the last four; the other type passes
        // unchanged, blanks included.
        QTest::newRow("my number card") << "my_number_card" << QString(8, QChar(0x25CF)) + QStringLiteral("9012");
        QTest::newRow("residence card") << "residence_card" << "1234 5678 9012";
    }
    void confirmMasksOnlyMyNumber() {
        QFETCH(QString, type);
        ProfileEnv env;
        runTask(env.client->confirmDocument(type, {{QStringLiteral("number"), QStringLiteral("1234 5678 9012")}}));
        QCOMPARE(env.fake.confirms.size(), 1);
        QCOMPARE(env.fake.confirms.first().value(QStringLiteral("type")).toString(), type);
        // Read from the body that reached the server, so the masking has to happen in the client
        // before the request is sent.
        QTEST(env.fake.confirms.first().value(QStringLiteral("values")).toObject().value(QStringLiteral("number")).toString(), "sent");
    }

    void postalLookups() {
        ProfileEnv env;
        // The entry is stored under ASCII digits, so the full-width input below finds it only if
        // the client folds it before building the query.
        env.fake.postal.insert(QStringLiteral("1234567"),
                               QJsonArray{QJsonObject{{QStringLiteral("pref"), QStringLiteral("P")}, {QStringLiteral("town"), QJsonValue()}}});
        const QList<ProfileTextMap> found = runTask(env.client->postal(QString::fromUtf8("１２３－４５６７")));
        QCOMPARE(found.size(), 1);
        // The "x" tells two cases apart: a key missing from the map would give "x", while the null
        // town is kept as a key with empty text.
        QCOMPARE(profileMapValue(found.first(), QStringLiteral("town"), QStringLiteral("x")), QString());
        QCOMPARE(env.server.lastRequest().queryValue(QStringLiteral("zip")), QStringLiteral("1234567"));
        // "123-456" holds six digits, so the client must answer with an empty list by itself and
        // the request count must not move.
        const int before = env.server.requestCount();
        QVERIFY(runTask(env.client->postal(QStringLiteral("123-456"))).isEmpty());
        QCOMPARE(env.server.requestCount(), before);
    }

    // Stored pictures: relative paths and the transport's own origin only; the host's
    // credentials never go to another host.
    void filePaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("relative") << "free/profile/file/face-1.jpg" << true;
        QTest::newRow("foreign https") << "https://evil.example/steal.jpg" << false;
        // By the URL rules such an address keeps the base's scheme but replaces its host, so
        // looking for a scheme alone would not catch it.
        QTest::newRow("scheme relative") << "//evil.example/x.jpg" << false;
        QTest::newRow("parent") << "free/profile/../../admin" << false;
        // "%2e%2e" is ".." once decoded, so the check has to hold for the decoded path as well.
        QTest::newRow("encoded parent") << "free/%2e%2e/admin" << false;
        QTest::newRow("file scheme") << "file:///etc/passwd" << false;
        // OWN/ is a marker, replaced in the slot, because the server's address is known only when
        // the env is running.
        QTest::newRow("own origin") << "OWN/free/profile/file/face-1.jpg" << true;
        QTest::newRow("empty") << "" << false;
    }
    void filePaths() {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        ProfileEnv env;
        env.fake.pictures.insert(QStringLiteral("face-1.jpg"), QByteArray("JPEGDATA"));
        // The marker's slash is replaced with it, so the base address must end in a slash of its
        // own for this row to hold.
        path.replace(QStringLiteral("OWN/"), env.server.baseUrl().toString());
        try {
            const QByteArray bytes = runTask(env.client->file(path));
            QVERIFY(allowed);
            QCOMPARE(bytes, QByteArray("JPEGDATA"));
        } catch (const VarenoProfileException& e) {
            QVERIFY(!allowed);
            QCOMPARE(e.code(), QStringLiteral("bad_path"));
            // Zero fetches proves that the path was refused before the transport was asked, and
            // not after a failed download.
            QCOMPARE(env.transport->byteFetches(), 0);
        }
    }
};

QUILTA_TEST(ProfileClientTest)
#include "test_profile_client.moc"
