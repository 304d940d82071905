// The demo mailbox's address book and the fake server's contact files: the demo book's shape
// (accents, "#" names, phone-only and read-only entries, photos, the out-of-order run), and vCard
// and CSV written by the server read back to the same entries.
#include "demo_mail.h"
#include "mail/core/models.h"
#include "mail/screens/contacts/contact_rules.h"
#include "mail/widgets/contact_photo.h"
#include "support/fake_mail_backend.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace lettra;
using quilta::test::FakeMailBackend;

// Loads the demo contacts into a fake backend and checks them from two sides. One test turns the
// stored JSON into contacts and sections and checks the features the demo should offer, mostly by
// minimum counts. The other writes the same records as vCard or CSV, parses the text again and
// compares the entries in order. Each test builds its own backend, so nothing carries over between
// them.
class MailContactsDemoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void demoBook() {
        FakeMailBackend backend;
        quilta::devserver::installDemoContacts(backend);
        QList<Contact> book;
        for (const QJsonObject& o : std::as_const(backend.contacts)) book.append(Contact::fromJson(o));
        QVERIFY(book.size() >= 55 && book.size() <= 65);
        const contacts::Sections s = contacts::sections(book);
        int bHeaders = 0, photos = 0, tel = 0, readonly = 0;
        // The comparison is a bool, so a matching header adds 1 and any other item adds 0.
        for (const contacts::Sections::Item& i : s.items) bHeaders += i.contact < 0 && i.letter == u'B';
        for (const Contact& c : book) {
            tel += contacts::isTel(c);
            readonly += c.readonly;
            if (c.photo.startsWith(QLatin1String("data:"))) {
                ++photos;
                // An embedded demo photo must really decode; otherwise the list would quietly show
                // an avatar in its place.
                QVERIFY(!KContactPhoto::embedded(c.photo, 40).isNull());
            }
        }
        // Two headers for one letter mean that the B run is interrupted and starts again further
        // down.
        QCOMPARE(bHeaders, 2);
        QVERIFY(s.letters.contains("#"));
        QVERIFY(tel >= 3);
        QVERIFY(readonly >= 5);
        QVERIFY(photos >= 5);
        // Only the "B" run is out of order.
        QCOMPARE(s.letters.size() + 1, int(std::count_if(s.items.cbegin(), s.items.cend(), [](const auto& i) { return i.contact < 0; })));
    }

    void filesReadBack_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("vcf") << "vcf";
        QTest::newRow("csv") << "csv";
    }
    void filesReadBack() {
        QFETCH(QString, format);
        FakeMailBackend backend;
        quilta::devserver::installDemoContacts(backend);
        const QByteArray text = format == QLatin1String("vcf") ? FakeMailBackend::contactsVcf(backend.contacts) : FakeMailBackend::contactsCsv(backend.contacts);
        const QList<QJsonObject> back = FakeMailBackend::parseContactFile(QString::fromUtf8(text));
        // This comparison ends the test when the sizes differ, so the loop below can index both
        // lists with the same number.
        QCOMPARE(back.size(), backend.contacts.size());
        for (int i = 0; i < back.size(); ++i) {
            QCOMPARE(back.at(i).value("email").toString(), backend.contacts.at(i).value("email").toString());
            // Entries without a name are matched by their address alone.
            if (!backend.contacts.at(i).value("name").toString().isEmpty())
                QCOMPARE(back.at(i).value("name").toString(), backend.contacts.at(i).value("name").toString());
        }
    }
};

QUILTA_TEST(MailContactsDemoTest)
#include "test_mail_contacts_demo.moc"
