// The mail records' lenient readers and the endpoints' result records.
#include "mail/core/mail_api.h"
#include "mail/core/models.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace lettra;

namespace {
// Text that does not parse gives a null document, whose object() is empty, so a typo in a literal
// reads as a record with no fields instead of stopping the test here.
QJsonObject mailRecordsJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }
}  // namespace

// Gives small JSON objects to the records' fromJson and from readers and checks what each field
// becomes. A plain field of an unexpected type mostly falls back to a default or is converted,
// while a list or object of the wrong type throws MailTypeError; the total and page of a message
// page are strict as well. Slots ending in _data fill a table, and Qt Test runs the slot of the
// same name once for each row.
class MailRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void rowFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("subject");
        QTest::newRow("integer") << QByteArray(R"({"uid": 17, "unread": true, "subject": "Hi"})") << qint64(17) << true << "Hi";
        QTest::newRow("uid as text") << QByteArray(R"({"uid": "17"})") << qint64(17) << false << "";
        // A fraction is neither rounded nor cut: 2.5 gives 0, the same as a uid that is null or
        // missing.
        QTest::newRow("uid fraction") << QByteArray(R"({"uid": 2.5})") << qint64(0) << false << "";
        // Qt's reader keeps 17.0 as the number 17: it cannot be told from an integer.
        QTest::newRow("uid 17.0 reads as 17") << QByteArray(R"({"uid": 17.0})") << qint64(17) << false << "";
        QTest::newRow("uid junk text") << QByteArray(R"({"uid": "x17"})") << qint64(0) << false << "";
        // Neither the text "true" nor the number 1 counts as true; the field stays false unless
        // the JSON value is a real boolean.
        QTest::newRow("unread as text") << QByteArray(R"({"uid": 1, "unread": "true"})") << qint64(1) << false << "";
        QTest::newRow("unread as 1") << QByteArray(R"({"uid": 1, "unread": 1})") << qint64(1) << false << "";
        // Text fields are looser than flags: the number 42 becomes the text "42".
        QTest::newRow("subject number") << QByteArray(R"({"subject": 42})") << qint64(0) << false << "42";
        QTest::newRow("nulls") << QByteArray(R"({"uid": null, "unread": null, "subject": null})") << qint64(0) << false << "";
    }
    // QTEST compares with the column of that name in the current row, so the names here must match
    // those given to addColumn.
    void rowFields() {
        QFETCH(QByteArray, json);
        const MailRow r = MailRow::fromJson(QJsonDocument::fromJson(json).object());
        QTEST(r.uid, "uid");
        QTEST(r.unread, "unread");
        QTEST(r.subject, "subject");
    }

    // With fromAddr alone in the row, who(true) stays empty and does not fall back to the address,
    // while who(false) returns it.
    void rowWhoAndDate() {
        const MailRow r = MailRow::fromJson(mailRecordsJson(R"({"fromAddr": "a@x.test", "date": "2026-03-01T10:00:00Z", "__sent": true})"));
        QCOMPARE(r.who(true), QString());
        QCOMPARE(r.who(false), QStringLiteral("a@x.test"));
        QVERIFY(r.sent);
        QVERIFY(r.date.has_value());
        // Both sides are in UTC, so the result does not depend on the time zone of the machine.
        QCOMPARE(r.date->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
        // A date that cannot be read leaves the optional empty, so callers test has_value() and
        // not the validity of a QDateTime.
        QVERIFY(!MailRow::fromJson(mailRecordsJson(R"({"date": "yesterday"})")).date.has_value());
    }

    void messageSkipsNonObjectAttachments() {
        const MailMessage m = MailMessage::fromJson(
            mailRecordsJson(R"({"uid": 3, "attachments": [null, {"part": "2", "size": "1024"}, {"filename": "a.pdf"}, 7]})"));
        // Of the four entries, null and 7 are skipped and the two objects keep their order, so "2"
        // is at index 0 and "a.pdf" at index 1. The size given as text, "1024", is read as a
        // number.
        QCOMPARE(m.attachments.size(), 2);
        QCOMPARE(m.attachments.at(0).size, qint64(1024));
        QCOMPARE(m.attachments.at(1).filename, QStringLiteral("a.pdf"));
        // Bad entries inside the list are tolerated, but a text in place of the list is an error.
        QVERIFY_THROWS_EXCEPTION(MailTypeError, MailMessage::fromJson(mailRecordsJson(R"({"attachments": "none"})")));
    }

    void folderDelimiter() {
        QCOMPARE(MailFolder::fromJson(mailRecordsJson(R"({"path": "INBOX.A"})")).delimiter, QStringLiteral("."));
        QCOMPARE(MailFolder::fromJson(mailRecordsJson(R"({"delimiter": "/"})")).delimiter, QStringLiteral("/"));
    }

    void meAssistantAndReadOnly() {
        // A missing assistant and one with an empty name both get the default name.
        QCOMPARE(Me::fromJson(QJsonObject{}).assistantName, QStringLiteral("Ulma"));
        QCOMPARE(Me::fromJson(mailRecordsJson(R"({"assistant": {"name": ""}})")).assistantName, QStringLiteral("Ulma"));
        QCOMPARE(Me::fromJson(mailRecordsJson(R"({"assistant": {"name": "Ava"}})")).assistantName, QStringLiteral("Ava"));
        const Me me = Me::fromJson(mailRecordsJson(
            R"({"activeAccount": "Ops@X.test", "readOnlyAccounts": ["OPS@x.test"], "accountIdentities": {"A@x.test": {"c": 1}, "b": 3}})"));
        QVERIFY(me.isReadOnly());
        QCOMPARE(me.accountIdentities.value(QStringLiteral("a@x.test")).value(QStringLiteral("c")).toInt(), 1);
        QVERIFY(me.accountIdentities.value(QStringLiteral("b")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(MailTypeError, Me::fromJson(mailRecordsJson(R"({"assistant": "Ava"})")));
        QVERIFY_THROWS_EXCEPTION(MailTypeError, Me::fromJson(mailRecordsJson(R"({"accounts": "a@x.test"})")));
    }

    void settingsNested() {
        const Settings s = Settings::fromJson(
            mailRecordsJson(R"({"ai": {"autoTranslate": true, "provider": "x"}, "recovery": {"emails": ["a", 2]}, "appearance": {"density": "compact"}})"));
        QVERIFY(s.aiAutoTranslate);
        // Entries that are not text are converted, not dropped: the number 2 in the list becomes
        // "2".
        QCOMPARE(s.recoveryEmails, (QStringList{QStringLiteral("a"), QStringLiteral("2")}));
        QCOMPARE(s.density, QStringLiteral("compact"));
        QVERIFY_THROWS_EXCEPTION(MailTypeError, Settings::fromJson(mailRecordsJson(R"({"ai": "on"})")));
    }

    void folderCountNeedsObject() {
        QVERIFY(!FolderCount::from(QJsonValue(3)).has_value());
        // A count given as text is accepted here, "4" as 4, unlike the counts of a message page,
        // where text gives 0.
        QCOMPARE(FolderCount::from(mailRecordsJson(R"({"unread": "4"})"))->unread, qint64(4));
    }

    // Where fails is true the total is a filler that is not compared, since the reader throws
    // before there is a page to look at.
    void messagesPageTypes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("total");
        // The stray 5 in the list does not make the reader throw; the page is still read and its
        // total is 9.
        QTest::newRow("plain") << QByteArray(R"({"messages": [{"uid": 1}, 5], "total": 9, "page": 1})") << false << qint64(9);
        QTest::newRow("no total") << QByteArray(R"({"messages": []})") << false << qint64(0);
        // A uid may come as text, but total and page may not: "9" throws instead of being read as
        // 9.
        QTest::newRow("total as text") << QByteArray(R"({"total": "9"})") << true << qint64(0);
        QTest::newRow("page as text") << QByteArray(R"({"page": "1"})") << true << qint64(0);
        QTest::newRow("messages not a list") << QByteArray(R"({"messages": {}})") << true << qint64(0);
    }
    void messagesPageTypes() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(MailTypeError, MessagesPage::fromJson(o, false));
            return;
        }
        // The second argument is not part of the JSON; it comes back as the page's stale flag.
        const MessagesPage p = MessagesPage::fromJson(o, true);
        QTEST(p.total, "total");
        QVERIFY(p.stale);
    }

    // A bad count does not fail the page: the text "2" and the fraction 1.5 both give 0 beside a
    // good 3.
    void pageCountsNonIntegersAreZero() {
        const MessagesPage p = MessagesPage::fromJson(mailRecordsJson(R"({"counts": {"primary": 3, "updates": "2", "social": 1.5}})"), false);
        QCOMPARE(p.counts.value(QStringLiteral("primary")), qint64(3));
        QCOMPARE(p.counts.value(QStringLiteral("updates")), qint64(0));
        QCOMPARE(p.counts.value(QStringLiteral("social")), qint64(0));
    }

    // A result counts as ok unless the field is the boolean false: a missing field is ok, and so
    // is the number 0.
    void aiResult() {
        QVERIFY(AiResult::fromJson(QJsonObject{}).ok);
        QVERIFY(!AiResult::fromJson(mailRecordsJson(R"({"ok": false, "error": "x"})")).ok);
        QVERIFY(AiResult::fromJson(mailRecordsJson(R"({"ok": 0})")).ok);
    }
};

QUILTA_TEST(MailRecordsTest)
#include "test_mail_records.moc"
