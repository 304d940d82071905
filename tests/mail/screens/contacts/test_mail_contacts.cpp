// The address book's rules as tables: initials and the folding table, sections with repeated
// runs and their offsets, the rail's cells and clamping, the search, the chip counts, the
// composer's target, the import toast, export names, job titles, the editor's body and the
// contact photo's sources (bad photos fall back to the avatar).
#include "core/text/app_lang.h"
#include "mail/l10n/l.h"
#include "mail/screens/contacts/contact_rules.h"
#include "mail/widgets/contact_photo.h"
#include "mail/mail_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

using namespace lettra;
using namespace lettra::contacts;

namespace {

// Checks the contact rules by calling them directly, with no server involved. Slots ending in
// _data fill a table, and Qt Test then runs the slot of the same name once for each row. Small
// contacts and generated pictures are the input, and the results are compared as plain text,
// numbers or exact JSON bytes. The section cases fix the heights that the jump case builds on, 34
// for a header and 64 for a contact. The photo cases go one step further and build the widget and
// its avatar look from the same record.
Contact ctOf(const QString& name, const QString& email, const QString& phone = {}, const QString& group = {}) {
    Contact c;
    c.name = name;
    c.email = email;
    c.phone = phone;
    c.sourceGroup = group;
    return c;
}

// Makes a one-colour picture of a known size, so a test can predict its scaled dimensions. The
// buffer writes into png, which therefore has to be declared before it, and it must be open for
// writing when the image is saved.
QString ctPngDataUrl(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace

class MailContactRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first character is folded, upper-cased and kept if it is A to Z; the rest share the "#"
    // section.
    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initial");
        QTest::newRow("plain") << "ana lima" << "a@x.test" << "A";
        QTest::newRow("accented capital E") << QString::fromUtf8("Élodie") << "e@x.test" << "E";
        // Folding has to come before upper-casing here: the table knows the small letter but not
        // its capital (see foldingTable), so the other order would end in "#".
        QTest::newRow("small y with diaeresis") << QString::fromUtf8("ÿves") << "" << "Y";
        QTest::newRow("c cedilla") << QString::fromUtf8("çedric") << "" << "C";
        // This letter is not in the folding table, so it stays outside A to Z; the same holds for
        // the two rows below.
        QTest::newRow("slashed o") << QString::fromUtf8("Øystein") << "o@x.test" << "#";
        QTest::newRow("ae ligature") << QString::fromUtf8("Ærø") << "" << "#";
        QTest::newRow("sharp s") << QString::fromUtf8("ßigrid") << "" << "#";
        QTest::newRow("japanese") << QString::fromUtf8("佐藤 花子") << "h@x.test" << "#";
        QTest::newRow("cyrillic") << QString::fromUtf8("Дмитрий") << "" << "#";
        QTest::newRow("digit") << "3M Brasil" << "" << "#";
        // A name of spaces still counts as a name, so the address is not consulted and the blank
        // first character gives "#".
        QTest::newRow("spaces only: no fallback to the address") << "   " << "bob@x.test" << "#";
        // Only an empty name falls back to the address, which is trimmed first; without the trim
        // this would be "#".
        QTest::newRow("no name: the address") << "" << "  bob@x.test" << "B";
        // A phone-only contact carries a tel: key in its address field, so without a name it sorts
        // under the T of that prefix.
        QTest::newRow("phone only without a name") << "" << "tel:+5511" << "T";
        QTest::newRow("nothing") << "" << "" << "#";
        // The emoji takes two UTF-16 units, and the first of them alone is no letter.
        QTest::newRow("emoji (a surrogate)") << QString::fromUtf8("😀 Joy") << "" << "#";
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, initial);
        QCOMPARE(initialOf(ctOf(name, email)), initial);
    }

    void foldingTable() {
        const QString from = QString::fromUtf8("ÀÁÂÃÄÅàáâãäåÈÉÊËèéêëÌÍÎÏìíîïÒÓÔÕÖòóôõöÙÚÛÜùúûüÇçÑñÝýÿ");
        // Both strings must line up one to one. The count guards against accents arriving as
        // separate combining characters, which would make the input longer than 53.
        QCOMPARE(from.size(), 53);
        QCOMPARE(stripDiacritics(from), QStringLiteral("AAAAAAaaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcNnYyy"));
        // Characters without an entry pass through unchanged, the capital Y with diaeresis among
        // them.
        QCOMPARE(stripDiacritics(QString::fromUtf8("Øß-Ÿ")), QString::fromUtf8("Øß-Ÿ"));
    }

    // A header opens whenever the letter differs from that of the contact before it. Contacts are
    // never regrouped, so a letter that returns later gets a second header.
    void sectionsFollowTheServerOrder() {
        const QList<Contact> list{ctOf("Ana", "a@x"), ctOf("Alice", "b@x"), ctOf("Bia", "c@x"), ctOf("Aurora", "d@x"), ctOf("", "tel:+1")};
        const Sections s = sections(list);
        QStringList shape;
        // An item with a negative contact index is a header; otherwise the index points into the
        // list that was passed in. Headers are written in brackets to tell them from names.
        for (const Sections::Item& i : s.items) shape << (i.contact < 0 ? QStringLiteral("[") + QChar(i.letter) + QLatin1Char(']') : list.at(i.contact).shown());
        QCOMPARE(shape, (QStringList{"[A]", "Ana", "Alice", "[B]", "Bia", "[A]", "Aurora", "[T]", "tel:+1"}));
        // The rail's letters hold A once although it has two headers, in order of first
        // appearance.
        QCOMPARE(s.letters, (QStringList{"A", "B", "T"}));
        // The later "A" header wins: 34 + 64 + 64 + 34 + 64.
        QCOMPARE(s.offsets.value("A"), 260.0);
        // One header and two contacts come before it: 34 + 64 + 64 = 162.
        QCOMPARE(s.offsets.value("B"), 162.0);
        QCOMPARE(s.offsets.value("T"), 260.0 + 34 + 64);
        // Four headers and five contacts make 136 + 320 = 456, the full height of the list.
        QCOMPARE(s.extent, 4 * 34.0 + 5 * 64.0);
        QVERIFY(sections({}).items.isEmpty());
    }

    // With a height of 100 and 4 letters a cell is 25 high, so 24.9 still falls in cell 0 and 25.0
    // starts cell 1.
    void rail_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::newRow("first cell") << 0.0 << 100.0 << 4 << 0;
        QTest::newRow("just before the second") << 24.9 << 100.0 << 4 << 0;
        QTest::newRow("second") << 25.0 << 100.0 << 4 << 1;
        QTest::newRow("above the top clamps") << -40.0 << 100.0 << 4 << 0;
        // 260 / 25 would be cell 10; a drag that leaves the rail stays on the last letter, index
        // 3.
        QTest::newRow("below the bottom clamps") << 260.0 << 100.0 << 4 << 3;
        // Without a height or without letters there is no cell to hit, and -1 says so instead of a
        // clamped index.
        QTest::newRow("no height") << 10.0 << 0.0 << 4 << -1;
        QTest::newRow("no letters") << 10.0 << 100.0 << 0 << -1;
    }
    void rail() {
        QFETCH(double, y);
        QFETCH(double, height);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(railIndex(y, height, count), index);
    }

    // Each contact has its own section here, so a section is 34 + 64 = 98 high. C starts at 2 * 98
    // = 196. D would start at 294, but the maximum passed in is 150 and wins.
    void jumpClampsToTheExtent() {
        const Sections s = sections({ctOf("Ana", "a@x"), ctOf("Bia", "b@x"), ctOf("Caio", "c@x"), ctOf("Duda", "d@x")});
        QCOMPARE(jumpOffset(s, "C", 1000), 196.0);
        QCOMPARE(jumpOffset(s, "D", 150), 150.0);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty: all") << "" << QStringList{"João Silva", "Ana", "tel:+551133332222", "Bob"};
        QTest::newRow("name, any case") << "jo" << QStringList{QString::fromUtf8("João Silva")};
        // Unlike the initials, the search does not fold accents: only the accented spelling in the
        // next row finds this name.
        QTest::newRow("no accent folding") << "joao" << QStringList{};
        QTest::newRow("accented query") << QString::fromUtf8("joão") << QStringList{QString::fromUtf8("João Silva")};
        QTest::newRow("address") << "example.org" << QStringList{"Bob"};
        // The first contact is found through its phone number, as neither its name nor its address
        // holds these characters.
        QTest::newRow("country code with plus") << "+55" << QStringList{QString::fromUtf8("João Silva"), "tel:+551133332222"};
        QTest::newRow("digits across punctuation") << "113333" << QStringList{"tel:+551133332222"};
        // A query without digits leaves nothing to compare with a phone. An empty digit string is
        // contained in any number, so it must not count as a match.
        QTest::newRow("letters only: no phone match") << "zz" << QStringList{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const QList<Contact> book{ctOf(QString::fromUtf8("João Silva"), "js@x.test", "+55 (11) 98765-4321"), ctOf("Ana", "ana@x.test"),
                                  ctOf("", "tel:+551133332222", "+55 11 3333-2222"), ctOf("Bob", "bob@example.org", "12")};
        QStringList got;
        // A nameless contact is listed by its address, which is how the phone-only entry appears
        // in the expected column.
        for (const Contact& c : searched(book, query)) got << (c.name.isEmpty() ? c.email : c.name);
        QCOMPARE(got, found);
    }

    // The four contacts cover a dorvex group, a phone-only key, a personal group and an empty
    // group.
    void chipCountsAndFilters() {
        const QList<Contact> book{ctOf("A", "a@x", {}, "dorvex"), ctOf("B", "tel:+1", "+1"), ctOf("C", "c@x", {}, "personal"),
                                  ctOf("D", "d@x", {}, "")};
        ChipCounts n = chipCounts(book, {});
        // Whatever is not dorvex counts as personal, so B and D, whose group is empty, join C to
        // make 3.
        QCOMPARE((QList<qint64>{n.all, n.email, n.noemail, n.personal, n.dorvex}), (QList<qint64>{4, 3, 1, 3, 1}));
        // Counts sent by the server replace the ones worked out from the list.
        n = chipCounts(book, {{"personal", 40}, {"dorvex", 7}});
        QCOMPARE((QList<qint64>{n.personal, n.dorvex}), (QList<qint64>{40, 7}));
        // The replacement is made key by key: personal is absent here and falls back to the local
        // 3, while dorvex stays at the server's 7.
        n = chipCounts(book, {{"dorvex", 7}});
        QCOMPARE((QList<qint64>{n.personal, n.dorvex}), (QList<qint64>{3, 7}));
        const auto names = [](const QList<Contact>& l) {
            QString s;
            for (const Contact& c : l) s += c.name;
            return s;
        };
        QCOMPARE(names(filtered(book, "all")), QStringLiteral("ABCD"));
        QCOMPARE(names(filtered(book, "email")), QStringLiteral("ACD"));
        QCOMPARE(names(filtered(book, "noemail")), QStringLiteral("B"));
        // The filter uses the same rule as the count, so the contacts with an empty group are
        // listed here too.
        QCOMPARE(names(filtered(book, "personal")), QStringLiteral("BCD"));
        QCOMPARE(names(filtered(book, "dorvex")), QStringLiteral("A"));
        // An unknown filter id shows the whole book instead of an empty list.
        QCOMPARE(names(filtered(book, "unknown")), QStringLiteral("ABCD"));
    }

    void smallTexts() {
        QCOMPARE(composeTarget("a@x.test", "Ana"), QStringLiteral("Ana <a@x.test>"));
        // A name equal to the address adds nothing, so the bare address is used, just as for an
        // empty name.
        QCOMPARE(composeTarget("a@x.test", "a@x.test"), QStringLiteral("a@x.test"));
        QCOMPARE(composeTarget("a@x.test", ""), QStringLiteral("a@x.test"));
        // Counts missing from the reply read as 0.
        QCOMPARE(importToast(QJsonObject{}), QStringLiteral("Imported: 0 new, 0 updated"));
        QCOMPARE(importToast(QJsonObject{{"added", 3}, {"updated", 1}}), QStringLiteral("Imported: 3 new, 1 updated"));
        QCOMPARE(listExportName(QDate(2026, 2, 3), "csv"), QStringLiteral("contatos-2026-02-03.csv"));
        QCOMPARE(syncExportName("vcf"), QStringLiteral("lettra-contatos.vcf"));
        // The leading plus and the digits stay; spaces, brackets and dashes go.
        QCOMPARE(telUri("+55 (11) 3333-2222"), QStringLiteral("tel:+551133332222"));
    }

    // The keys are tried in the order jobTitle, job_title, title. The first one that still has
    // text after trimming wins, so blank and null values pass the turn on.
    void jobTitles_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("title");
        QTest::newRow("jobTitle") << QByteArray(R"({"jobTitle":" Buyer ","job_title":"x","title":"y"})") << "Buyer";
        QTest::newRow("blank jobTitle") << QByteArray(R"({"jobTitle":"   ","job_title":"Clerk","title":"y"})") << "Clerk";
        QTest::newRow("null, then title") << QByteArray(R"({"jobTitle":null,"title":"Chief"})") << "Chief";
        // A title sent as a number is shown as its text, not dropped.
        QTest::newRow("number") << QByteArray(R"({"title":7})") << "7";
        QTest::newRow("none") << QByteArray(R"({})") << "";
    }
    void jobTitles() {
        QFETCH(QByteArray, record);
        QFETCH(QString, title);
        QCOMPARE(jobTitle(QJsonDocument::fromJson(record).object()), title);
    }

    // The expected bodies are whole byte strings, so the order of the keys is part of what is
    // checked, as well as their presence.
    void editorBodies_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("photo");  // "none" for unchanged
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("new") << "  Ana@X.Test " << "" << QStringList{} << "none"
                             << QByteArray(R"({"email":"ana@x.test","name":"Ana","emails":[],"phone":"+1","company":"Co"})");
        // The old key is sent only when there is one; the row above, a new contact, has no such
        // field at all.
        QTest::newRow("edit keeps old") << "ana@x.test" << "ana@x.test" << QStringList{} << "none"
                                        << QByteArray(R"({"email":"ana@x.test","name":"Ana","old":"ana@x.test","emails":[],"phone":"+1","company":"Co"})");
        QTest::newRow("phone-only key") << "ana@x.test" << "tel:+1" << QStringList{} << "none"
                                        << QByteArray(R"({"email":"ana@x.test","name":"Ana","old":"tel:+1","emails":[],"phone":"+1","company":"Co"})");
        // Blank entries go, and so does the main address in any letter case. What is left is
        // trimmed and lower-cased, but two equal extras both stay.
        QTest::newRow("extra addresses") << "ana@x.test" << "" << QStringList{"", "  ", "ANA@x.test", " B@x.test", "b@x.test"} << "none"
                                         << QByteArray(R"({"email":"ana@x.test","name":"Ana","emails":["b@x.test","b@x.test"],"phone":"+1","company":"Co"})");
        // An empty photo is sent as an empty string, meaning removal. Leaving the field out means
        // the photo is unchanged.
        QTest::newRow("photo removed") << "ana@x.test" << "" << QStringList{} << ""
                                       << QByteArray(R"({"email":"ana@x.test","name":"Ana","emails":[],"phone":"+1","company":"Co","photo":""})");
        QTest::newRow("photo picked") << "ana@x.test" << "" << QStringList{} << "data:image/png;base64,AAAA"
                                      << QByteArray(R"({"email":"ana@x.test","name":"Ana","emails":[],"phone":"+1","company":"Co","photo":"data:image/png;base64,AAAA"})");
    }
    void editorBodies() {
        QFETCH(QString, email);
        QFETCH(QString, old);
        QFETCH(QStringList, extra);
        QFETCH(QString, photo);
        QFETCH(QByteArray, body);
        EditorInput in;
        in.email = email;
        // The padding here and in the phone and company shows that these fields are trimmed too.
        in.name = " Ana ";
        in.oldEmail = old;
        in.phone = " +1 ";
        in.company = "Co ";
        in.extra = extra;
        // For "none" the optional stays unset, which is what keeps the photo field out of the
        // body.
        if (photo != QLatin1String("none")) in.photo = photo;
        QCOMPARE(editorBody(in).toJsonText(), body);
    }

    // The source is chosen from how the text begins, while the shown column is what the widget
    // ends up with. They differ when the data cannot be decoded, and the avatar then stands in.
    void photoSources_data() {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "" << "avatar" << "avatar";
        QTest::newRow("png") << ctPngDataUrl(300, 200) << "data" << "data";
        // Leading blanks do not hide the data: prefix.
        QTest::newRow("leading spaces") << QStringLiteral("   ") + ctPngDataUrl(10, 10) << "data" << "data";
        QTest::newRow("no base64 marker") << "data:image/png,abcd" << "data" << "avatar";
        QTest::newRow("not base64") << "data:image/png;base64,@@@@" << "data" << "avatar";
        QTest::newRow("not a picture") << "data:image/png;base64,aGVsbG8=" << "data" << "avatar";
        // A scheme that is neither embedded data nor a web address is not attempted at all.
        QTest::newRow("other scheme") << "ftp://x.test/p.png" << "avatar" << "avatar";
        // The state is read straight after construction, with no wait for the network, so the
        // avatar has to be there from the start.
        QTest::newRow("unreachable web address") << "https://127.0.0.1:1/p.png" << "web" << "avatar";
    }
    void photoSources() {
        QFETCH(QString, photo);
        QFETCH(QString, source);
        QFETCH(QString, shown);
        ContactPhotoLook look{"ana@x.test", "Ana", photo, 40};
        QCOMPARE(look.source(), source);
        KContactPhoto w(look);
        QCOMPARE(w.shown(), shown);
        // Every look paints without failing.
        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        // Declared after the canvas so that it is destroyed first; a painter must not outlive the
        // image it draws on.
        QPainter p(&canvas);
        paintContactPhoto(p, QRect(0, 0, 40, 40), look, 1.0);
    }

    // The height follows the width: 400 x 200 at width 80 becomes 80 x 40. A requested width
    // beyond the picture's own leaves it at 400 x 200, so nothing is scaled up.
    void embeddedDecodesAtTheShownWidth() {
        const QString url = ctPngDataUrl(400, 200);
        const QImage small = KContactPhoto::embedded(url, 80);
        QCOMPARE(small.size(), QSize(80, 40));
        QCOMPARE(KContactPhoto::embedded(url, 1000).size(), QSize(400, 200));
    }

    // A tel: key is no mail address. The avatar gets it as a name with the email left blank, and
    // so has no photo source to ask for.
    void phoneOnlyAvatarAsksNoServerPhoto() {
        const KAvatarLook tel = ContactPhotoLook{"tel:+551133", "", "", 40}.avatar();
        QCOMPARE(tel.email, QString());
        QCOMPARE(tel.name, QStringLiteral("tel:+551133"));
        QVERIFY(tel.photoSource().first.isEmpty());
        const KAvatarLook mail = ContactPhotoLook{"ana@x.test", "Ana", "", 40}.avatar();
        QCOMPARE(mail.email, QStringLiteral("ana@x.test"));
        QVERIFY(!mail.photoSource().first.isEmpty());
    }

    // Qt Test runs this before each test function and each data row. The toast texts above are
    // compared in English, so the language cannot be left to the machine's settings.
    void init() { quilta::AppLang::set(QStringLiteral("en")); }
};

QUILTA_TEST(MailContactRulesTest)
#include "test_mail_contacts.moc"
