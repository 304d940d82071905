// Attachments: preview kinds, one verdict request shared by every asker, the unknown verdict
// (kept for a reply without one, asked again after a failure), reason texts, preview error texts
// and file names, and the safety chip and dialog driven offscreen.
#include "core/text/app_lang.h"
#include "mail/core/api_error.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/attachment_scan.h"
#include "mail/widgets/scan_dialog.h"
#include "mail/mail_home_env.h"
#include "mail/mail_test_env.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

// Type and hint default to empty, so a case that leaves them out is judged by its file name alone.
MailAttachment attOf(const QString& part, const QString& name, const QString& type = {}, const QString& hint = {}) {
    MailAttachment a;
    a.part = part;
    a.filename = name;
    a.mimeType = type;
    a.previewKind = hint;
    return a;
}

// A warn verdict whose numbers disagree on purpose: 45 entries are listed while entryCount says
// 120, so a dialog that counts the wrong one is caught. Only entry 0 is encrypted.
QJsonObject attZipVerdict() {
    QJsonArray entries;
    for (int i = 0; i < 45; ++i)
        entries.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("docs/file_%1.txt").arg(i)},
                                   {QStringLiteral("size"), 100 + i},
                                   {QStringLiteral("encrypted"), i == 0}});
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("warn")},
                       {QStringLiteral("reasons"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("archive_encrypted")}}}},
                       {QStringLiteral("entries"), entries},
                       {QStringLiteral("entryCount"), 120}};
}

}  // namespace

// Qt Test runs each slot once, or once per row where a slot of the same name with the suffix _data
// fills a table. The rows reach the slot by column name through QFETCH, so a renamed column must
// change in both places.
class MailAttachmentTest : public QObject {
    Q_OBJECT
private slots:
    // The language is needed this early because previewErrors_data() already calls L::t() to build
    // its expected texts, and Qt Test runs the _data slots before init().
    void initTestCase() { quilta::AppLang::set(QStringLiteral("en")); }
    // Runs before every row. Verdicts outlive the call that asked for them, so one kept from an
    // earlier test would answer without a request and upset the request counts.
    void init() {
        quilta::AppLang::set(QStringLiteral("en"));
        clearAttachmentScans();
    }

    // An empty kind means that no preview is offered. The order of precedence shown by the rows is
    // a known hint first, then the name's extension or the type.
    void previewKinds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("kind");
        // Name and type both say text here, yet the hint decides, and it is matched without regard
        // to case.
        QTest::newRow("hint in capitals wins") << "notes.txt" << "text/plain" << "IMAGE" << "image";
        QTest::newRow("pdf by extension") << "report.PDF" << "application/octet-stream" << "" << "pdf";
        QTest::newRow("pdf by type") << "x" << "application/pdf" << "" << "pdf";
        QTest::newRow("jpg") << "photo.JPG" << "" << "" << "image";
        // The name has no extension, so the type must match even with a parameter after the
        // semicolon.
        QTest::newRow("jpeg type with parameter") << "x" << "image/jpeg; name=x" << "" << "image";
        QTest::newRow("text") << "notes.txt" << "text/plain" << "" << "";
        QTest::newRow("no extension") << "README" << "application/x-unknown" << "" << "";
        QTest::newRow("tar.gz") << "archive.tar.gz" << "" << "" << "";
        QTest::newRow("office") << "Q3 report (final).xlsx" << "" << "" << "office";
        // Being an image type is not enough: both the extension and image/tiff are refused.
        QTest::newRow("tiff no preview") << "scan.tiff" << "image/tiff" << "" << "";
        // A hint outside the known kinds does not end the search; the extension .docx still gives
        // office.
        QTest::newRow("unknown hint ignored") << "a.docx" << "" << "video" << "office";
        QTest::newRow("extension too long") << "a.abcdefghi" << "" << "" << "";
    }
    void previewKinds() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, hint);
        QFETCH(QString, kind);
        QCOMPARE(attachmentPreviewKind(attOf(QStringLiteral("2"), name, type, hint)), kind);
    }

    // Malformed members are dropped or given defaults one by one, and the usable rest is kept: the
    // reason 1 and the entry "x" vanish while their neighbours stay.
    void verdictReadsBadInput() {
        const AttachmentScan s = AttachmentScan::fromJson(QJsonObject{
            {QStringLiteral("reasons"), QJsonArray{1, QJsonObject{{QStringLiteral("code"), QStringLiteral("macro")}}}},
            {QStringLiteral("entries"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("a")}, {QStringLiteral("encrypted"), 1}, {QStringLiteral("size"), 12.9}}, QStringLiteral("x")}},
            {QStringLiteral("entryCount"), QStringLiteral("9")}});
        // The input has no status at all. It reads as "warn", so a damaged verdict leads to a
        // question rather than passing as safe.
        QCOMPARE(s.status, QStringLiteral("warn"));
        QCOMPARE(s.reasons.size(), 1);
        QCOMPARE(s.entries.size(), 1);
        // The number 1 does not count as true; only a JSON boolean does.
        QVERIFY(!s.entries.first().encrypted);
        // The fraction is cut, not rounded to 13. QJsonValue::toInt() would give 0 for a number
        // that is not whole, so switching to it would break this.
        QCOMPARE(s.entries.first().size, 12);
        // A count sent as the string "9" is not converted, and it is not replaced by the number of
        // entries read either.
        QCOMPARE(s.entryCount, 0);
        // Every status but "safe" asks first, an unknown word too.
        AttachmentScan odd;
        odd.status = QStringLiteral("quarantined");
        QVERIFY(odd.needsConfirm());
    }

    void oneRequestSharedAndFailuresAskedAgain() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        // Replies are keyed by message number and part. An object is sent as the verdict, a number
        // is the HTTP status to fail with, and "none" gives a reply that holds no verdict.
        env.backend.scans.insert(QStringLiteral("1|2"), QJsonObject{{QStringLiteral("status"), QStringLiteral("danger")}});
        env.backend.scans.insert(QStringLiteral("1|3"), 500);
        env.backend.scans.insert(QStringLiteral("1|4"), QStringLiteral("none"));
        const MailAttachment danger = attOf(QStringLiteral("2"), QStringLiteral("invoice.pdf.exe"));
        // Tile, preview and download ask at once: one request.
        auto first = scanAttachment(1, QStringLiteral("INBOX"), danger);
        // Both tasks are created before either is waited for. Running the first to its end here
        // would only test the kept verdict, not the sharing of a request under way.
        auto second = scanAttachment(1, QStringLiteral("INBOX"), danger);
        const AttachmentScan a = runTask(std::move(first));
        const AttachmentScan b = runTask(std::move(second));
        QVERIFY(a.isDanger());
        QCOMPARE(a, b);
        // Asked once more after the verdict arrived; the count of one below shows that this answer
        // came from the kept result.
        QVERIFY(runTask(scanAttachment(1, QStringLiteral("INBOX"), danger)).isDanger());
        QCOMPARE(env.mailCalls(QStringLiteral("attachment/1/scan")).size(), 1);
        const RecordedRequest r = env.mailCalls(QStringLiteral("attachment/1/scan")).first();
        QCOMPARE(r.queryValue(QStringLiteral("part")), QStringLiteral("2"));
        QCOMPARE(r.queryValue(QStringLiteral("filename")), QStringLiteral("invoice.pdf.exe"));

        // A 500: the unknown verdict, asked again next time.
        const MailAttachment failing = attOf(QStringLiteral("3"), QStringLiteral("x.zip"));
        QCOMPARE(runTask(scanAttachment(1, QStringLiteral("INBOX"), failing)), AttachmentScan::unknown());
        // Changing the backend's answer makes the difference visible: a kept failure would still
        // give the unknown verdict, while a new request gives "safe".
        env.backend.scans.insert(QStringLiteral("1|3"), QJsonObject{{QStringLiteral("status"), QStringLiteral("safe")}});
        QVERIFY(runTask(scanAttachment(1, QStringLiteral("INBOX"), failing)).isSafe());
        // No verdict in the reply: unknown, and kept.
        const MailAttachment silent = attOf(QStringLiteral("4"), QStringLiteral("y.bin"));
        QCOMPARE(runTask(scanAttachment(1, QStringLiteral("INBOX"), silent)), AttachmentScan::unknown());
        QCOMPARE(runTask(scanAttachment(1, QStringLiteral("INBOX"), silent)), AttachmentScan::unknown());
        // One request for the dangerous part, two for the failing one and one for the silent one:
        // 1 + 2 + 1 = 4.
        QCOMPARE(env.mailCalls(QStringLiteral("attachment/1/scan")).size(), 4);
    }

    void reasonTexts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        QTest::newRow("detail filled") << "double_ext" << ".pdf.exe" << "" << "Name disguised with a double extension (.pdf.exe)";
        QTest::newRow("empty brackets dropped") << "double_ext" << "" << "" << "Name disguised with a double extension";
        QTest::newRow("where appended") << "double_ext" << "" << "a.zip" << "Name disguised with a double extension — Found in: a.zip";
        // A code without a text shows its lookup key, the code behind the prefix "scanr_", instead
        // of an empty line.
        QTest::newRow("unknown code shows key") << "nope" << "" << "" << "scanr_nope";
    }
    void reasonTexts() {
        QFETCH(QString, code);
        QFETCH(QString, detail);
        QFETCH(QString, where);
        QFETCH(QString, text);
        // The expected texts are English literals, so a wrong language fails here with a clear
        // cause and not as a puzzling text difference.
        QCOMPARE(L::code(), QStringLiteral("en"));
        QCOMPARE(scanReasonText({code, detail, where}), text);
    }

    void previewErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("offline") << 0 << "" << L::t(QStringLiteral("app_offline"));
        // The server's "gone" is not shown: a 404 gets the general text. Compare the 503 row,
        // where the server's own message wins.
        QTest::newRow("404") << 404 << "gone" << htmlToText(L::t(QStringLiteral("att_preview_error")));
        QTest::newRow("413") << 413 << "" << L::t(QStringLiteral("app_att_too_large"));
        QTest::newRow("415") << 415 << "" << htmlToText(L::t(QStringLiteral("att_preview_none")));
        QTest::newRow("502") << 502 << "x" << L::t(QStringLiteral("app_att_converter_down"));
        QTest::newRow("503 server's message") << 503 << "busy now" << "busy now";
        QTest::newRow("504") << 504 << "" << L::t(QStringLiteral("app_att_converter_down"));
        QTest::newRow("500 without message") << 500 << "" << htmlToText(L::t(QStringLiteral("att_preview_error")));
    }
    void previewErrors() {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, text);
        // The error code is "x" in every row, so only the status and the message can decide the
        // text.
        const ApiError e(status, QStringLiteral("x"), message);
        QCOMPARE(previewErrorText(&e), text);
    }

    void fileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The original extension stays and .pdf is added after it; a name that already ends in
        // .pdf, as in the next row, gets no second one.
        QTest::newRow("office keeps blanks and brackets") << "Q3 report (final).xlsx" << "pv_7_Q3 report (final).xlsx.pdf";
        // Everything up to the last separator goes, leaving "a:b.pdf", and the colon becomes an
        // underscore.
        QTest::newRow("path and colon") << "C:\\dir/a:b.pdf" << "pv_7_a_b.pdf";
        // Nothing is left after trimming, so the name is made from the number passed in, here 7.
        QTest::newRow("blank") << "  " << "pv_7_anexo_7.pdf";
        // U+202E makes the text after it display right to left, so this name would look like
        // "invoiceexe.pdf". The character is removed, not replaced by an underscore.
        QTest::newRow("direction override dropped") << QString::fromUtf8("invoice\u202Efdp.exe") << "pv_7_invoicefdp.exe.pdf";
        // Two dots name the parent folder, so they are treated like a blank name.
        QTest::newRow("dots only") << ".." << "pv_7_anexo_7.pdf";
    }
    void fileNames() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(previewFileName(7, name), file);
    }

    void chipLooks_data() {
        QTest::addColumn<QString>("status");  // "-": still checking
        QTest::addColumn<QString>("label");
        QTest::addColumn<quint32>("border");
        QTest::newRow("checking") << "-" << "scan_checking" << 0u;
        QTest::newRow("safe") << "safe" << "scan_safe" << 0xFFA8DAB5u;
        QTest::newRow("danger") << "danger" << "scan_danger" << 0xFFF4B4AEu;
        QTest::newRow("warn") << "warn" << "scan_warn" << 0xFFF6D77Au;
        // An unknown status looks like a warning, in line with needsConfirm() asking first for it.
        QTest::newRow("other word") << "odd" << "scan_warn" << 0xFFF6D77Au;
    }
    void chipLooks() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(quint32, border);
        // Stays empty for "-": the chip is told that no verdict has come yet by a missing scan,
        // not by one with an empty status.
        std::optional<AttachmentScan> scan;
        if (status != QLatin1String("-")) {
            scan = AttachmentScan{};
            scan->status = status;
        }
        const ScanChip::Look look = ScanChip::lookFor(scan);
        QCOMPARE(look.labelKey, label);
        QCOMPARE(look.border, border);
        // The built chip is checked besides the static lookFor(), so the widget cannot drift from
        // the look it is meant to show.
        ScanChip chip(scan);
        QCOMPARE(chip.labelText(), L::t(label));
    }

    // A safe verdict's tooltip depends on which engine gave it; any reasons of a warning are
    // joined in order with " / ", and without reasons there is no tooltip.
    void chipTooltips() {
        AttachmentScan safe;
        safe.status = QStringLiteral("safe");
        safe.engine = QStringLiteral("clamav+rules");
        QCOMPARE(ScanChip::tooltipFor(safe), L::t(QStringLiteral("scan_tip_av")));
        safe.engine = QStringLiteral("rules");
        QCOMPARE(ScanChip::tooltipFor(safe), L::t(QStringLiteral("scan_tip_rules")));
        AttachmentScan warn;
        QCOMPARE(ScanChip::tooltipFor(warn), QString());
        warn.reasons = {{QStringLiteral("macro"), {}, {}}, {QStringLiteral("scan_error"), {}, {}}};
        QCOMPARE(ScanChip::tooltipFor(warn), scanReasonText(warn.reasons.at(0)) + QStringLiteral(" / ") + scanReasonText(warn.reasons.at(1)));
    }

    void archiveListsThirtyOfMany() {
        const AttachmentScan zip = AttachmentScan::fromJson(attZipVerdict());
        ScanDialog dialog(QStringLiteral("bundle.zip"), zip, true);
        // The dialog lists at most 30 of the 45 entries it was given.
        QCOMPARE(dialog.entryLines().size(), 30);
        QCOMPARE(dialog.entryLines().first(), QStringLiteral("docs/file_0.txt 🔒 ") + L::t(QStringLiteral("scan_pw")));
        // The remainder is taken from entryCount, 120 - 30 = 90; counting the received entries
        // would give 45 - 30 = 15.
        QCOMPARE(dialog.moreLine(), L::t(QStringLiteral("scan_more_files"), {{QStringLiteral("n"), QStringLiteral("90")}}));
        // "warn": no acknowledgement, the confirm button opens at once.
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("scan-ack")));
        // The lookup goes by object name and is used without a null check, so renaming the button
        // in the dialog crashes this test instead of failing it.
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("scan-confirm"))->isEnabled());
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("scan-confirm"))->text(), L::t(QStringLiteral("scan_open_anyway")));
    }

    void dangerNeedsTheTick() {
        AttachmentScan danger = AttachmentScan::fromJson(QJsonObject{
            {QStringLiteral("status"), QStringLiteral("danger")},
            {QStringLiteral("reasons"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("double_ext")}, {QStringLiteral("detail"), QStringLiteral(".pdf.exe")}}}}});
        // The last argument selects the confirm button's wording: false gives the download text
        // here, true gave the open text for the archive.
        ScanDialog dialog(QString::fromUtf8("invoice\u202Efdp.exe"), danger, false);
        auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("scan-confirm"));
        auto* ack = dialog.findChild<QCheckBox*>(QStringLiteral("scan-ack"));
        QVERIFY(confirm && ack);
        QCOMPARE(confirm->text(), L::t(QStringLiteral("scan_download_anyway")));
        QVERIFY(!confirm->isEnabled());
        ack->click();
        QVERIFY(confirm->isEnabled());
        // A second click takes the tick away, and the button must follow: the acknowledgement has
        // to hold at the moment of confirming.
        ack->click();
        QVERIFY(!confirm->isEnabled());
        // The name is plain text without its direction override.
        auto* file = dialog.findChild<QLabel*>(QStringLiteral("scan-file"));
        QCOMPARE(file->text(), QStringLiteral("invoicefdp.exe"));
        // QLabel's default format guesses whether text is markup, and the sender chooses this
        // name, so the format has to be fixed as plain.
        QCOMPARE(file->textFormat(), Qt::PlainText);
        // The third click leaves the box ticked; without it the confirm button would be disabled
        // and swallow the mouse click below.
        ack->click();
        dialog.resize(1280, 800);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The picture is only for looking at. The result of save() is ignored, so a folder that
        // cannot be written does not fail the test.
        dialog.grab().save(QDir::tempPath() + QStringLiteral("/mail_scan_danger_dialog.png"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        // A dialog's result starts as Rejected, so Accepted shows that the click went through.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

// The .moc include after this is needed because the Q_OBJECT class is declared in a .cpp file.
QUILTA_TEST(MailAttachmentTest)
#include "test_mail_attachments.moc"
