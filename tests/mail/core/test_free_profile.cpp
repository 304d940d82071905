// The profile kit over the free account's transport against the fake mail server: the whole
// round of requests under "free/profile" (load, save, a photo, a document with its read fields,
// the submission, a postal look-up) with the mail token, stored pictures fetched by their
// relative path and by the mail server's own address, and another host's address refused
// before anything is sent.
#include "kits/profile/vareno_profile_client.h"
#include "mail/core/free.h"
#include "mail/mail_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryFile>
#include <QtGui/QImage>
#include <QtTest/QtTest>

using namespace lettra;
using namespace quilta::test;

// Plays one long scenario through a single client, so later steps build on what earlier ones left
// in the fake server: the document confirmed near the end is the one the last load finds in
// review. The environment must have its seed data and profile before startEmbedded() runs, and the
// client is taken from the started state. Both the returned values and the requests recorded by
// the fake servers are checked.
class FreeProfileTest : public QObject {
    Q_OBJECT
private slots:
    void kitRoundOverTheMailServer() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        env.backend.profile = FakeProfileServer::demo();
        runTask(env.state().startEmbedded(&env.host));
        std::shared_ptr<quilta::VarenoProfileClient> client = freeProfileClient(env.state());
        QCOMPARE(client->base(), QStringLiteral("free/profile"));

        const quilta::ProfileData loaded = runTask(client->load());
        QCOMPARE(loaded.documents.size(), 3);
        // The load was the latest request, so this shows which token the profile calls carry.
        QVERIFY(env.servers.mail().lastRequest().bearerToken().startsWith("mt-"));
        const QString faceUrl = loaded.photos.first().url.value_or(QString());
        QVERIFY(faceUrl.startsWith(QStringLiteral("free/profile/file/")));
        QVERIFY(!QImage::fromData(runTask(client->file(faceUrl))).isNull());
        // The relative path is made absolute on the app's own mail server; the client has to
        // accept this form as well.
        const QString own = AppConfig::apiUrl(faceUrl).toString();
        QVERIFY(!runTask(client->file(own)).isEmpty());

        // Taken before the refused call, so an equal count afterwards proves that the address was
        // turned down locally and not by a server's answer.
        const int before = env.servers.mail().requestCount();
        try {
            runTask(client->file(QStringLiteral("https://evil.example/") + faceUrl));
            // Reached when file() returns without throwing, which would otherwise let the test
            // pass unnoticed.
            QFAIL("another host's address was fetched");
        } catch (const quilta::VarenoProfileException& e) {
            QCOMPARE(e.code(), QStringLiteral("bad_path"));
        }
        QCOMPARE(env.servers.mail().requestCount(), before);

        const quilta::ProfileData saved = runTask(client->save({{QStringLiteral("phone"), QStringLiteral("080")}}));
        QCOMPARE(quilta::profileMapValue(saved.personal, QStringLiteral("phone")), QStringLiteral("080"));

        QTemporaryFile photo;
        QVERIFY(photo.open());
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(&photo, "JPEG"));
        // Closing writes out what is still buffered, so the uploads, which open the picture by
        // name, find it whole. The file stays on disk until the object goes out of scope.
        photo.close();
        runTask(client->uploadPhoto(QStringLiteral("body"), photo.fileName()));
        // The same plain picture serves as the document. It holds no text, so the fields read from
        // it come from the fake server.
        const quilta::ProfileTextMap read =
            runTask(client->uploadDocument(QStringLiteral("my_number_card"), QStringLiteral("front"), photo.fileName()));
        QCOMPARE(quilta::profileMapValue(read, QStringLiteral("my_number_masked")), QStringLiteral("1234 5678 9012"));
        runTask(client->confirmDocument(QStringLiteral("my_number_card"), read));
        const QString sent = env.backend.profile.confirms.last().value(QStringLiteral("values")).toObject()
                                 .value(QStringLiteral("my_number_masked")).toString();
        // The number was read as twelve digits in groups of four. What goes out has the first
        // eight replaced by black circles (U+25CF), the spaces gone and the last four digits kept:
        // eight circles and then 9012.
        QCOMPARE(sent, QString(8, QChar(0x25CF)) + QStringLiteral("9012"));
        QCOMPARE(runTask(client->postal(QStringLiteral("498-0000"))).size(), 2);
        // The confirmation is visible in a fresh load, where the document at index 1 has moved to
        // review.
        QCOMPARE(runTask(client->load()).documents.at(1).status, quilta::ProfileStatus::inReview);
    }
};

QUILTA_TEST(FreeProfileTest)
#include "test_free_profile.moc"
