// Safety-scan verdicts: reading, the acknowledged address, the finding texts, the chip and the
// warning dialog.
#include "support/test_registry.h"

#include "core/media/attachment_scan.h"
#include "widgets/media/scan_view.h"
#include "widgets/text_block.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>

using namespace quilta;

namespace {

// Follows a scan verdict from the server's JSON to what the user sees. The tests build JSON with
// this helper, read it through AttachmentScan::fromJson, and then check the resulting lists,
// address and texts or hand the scan to the dialog and the chip. Widgets are examined through
// their object names, so renaming one in the widget code breaks the lookups here. No server is
// involved.
QJsonObject verdict(const QJsonValue& status, const QJsonValue& reasons = QJsonValue::Undefined,
                    const QJsonValue& entries = QJsonValue::Undefined) {
    QJsonObject o{{"status", status}, {"engine", "clamav+rules"}};
    // An undefined argument leaves the key out, while null or a value of the wrong type goes in as
    // given. That lets a test tell a missing list from a malformed one.
    if (!reasons.isUndefined()) o.insert("reasons", reasons);
    if (!entries.isUndefined()) o.insert("entries", entries);
    return o;
}

// Searches the whole widget tree, and several blocks may share one name. The order is that of the
// children, which the tests on lists of lines depend on.
QStringList texts(QWidget* root, const QString& objectName) {
    QStringList out;
    for (auto* block : root->findChildren<TextBlock*>(objectName)) out.append(block->text());
    return out;
}

}  // namespace

// The widgets need a running QApplication, which whatever starts these tests must provide. They
// are created on the stack without a parent and vanish at the end of their test.
class AttachmentScanTest : public QObject {
    Q_OBJECT
private slots:
    void readsOnlyKnownStatuses_data();
    void readsOnlyKnownStatuses();
    void readsReasonsAndEntriesLeniently();
    void ackUrl_data();
    void ackUrl();
    void reasonTexts_data();
    void reasonTexts();
    void labelsAndTooltips();
    void dangerDialogNeedsTheTick();
    void warnDialogHasNoTick();
    void dialogListsFirstThirtyEntries();
    void chipLooks();
};

// Three lower-case words are accepted exactly as written. An empty expected status stands for no
// verdict at all, so an unknown value is never shown as a result of the scan.
void AttachmentScanTest::readsOnlyKnownStatuses_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("status");
    QTest::newRow("safe") << QJsonValue(verdict("safe")) << "safe";
    QTest::newRow("warn") << QJsonValue(verdict("warn")) << "warn";
    QTest::newRow("danger") << QJsonValue(verdict("danger")) << "danger";
    QTest::newRow("capitals") << QJsonValue(verdict("DANGER")) << "";
    QTest::newRow("empty") << QJsonValue(verdict("")) << "";
    QTest::newRow("number") << QJsonValue(verdict(2)) << "";
    QTest::newRow("other word") << QJsonValue(verdict("unknown")) << "";
    QTest::newRow("null status") << QJsonValue(verdict(QJsonValue::Null)) << "";
    // The word is right here and in the next row, but the container is wrong: a status counts only
    // inside an object.
    QTest::newRow("not a map") << QJsonValue(QJsonArray{"danger"}) << "";
    QTest::newRow("text") << QJsonValue("danger") << "";
    QTest::newRow("null") << QJsonValue() << "";
}

void AttachmentScanTest::readsOnlyKnownStatuses() {
    QFETCH(QJsonValue, value);
    QFETCH(QString, status);
    const std::optional<AttachmentScan> scan = AttachmentScan::fromJson(value);
    QCOMPARE(scan ? scan->status() : QString(), status);
}

// Bad items are skipped one by one and do not spoil the rest. Of four reasons the text and the
// bare number are dropped; of four entries only the null is.
void AttachmentScanTest::readsReasonsAndEntriesLeniently() {
    const QJsonArray reasons{QJsonObject{{"code", "macro"}, {"detail", "VBA"}, {"where", "doc/a.docm"}}, "junk", 3,
                             QJsonObject{{"code", 7}}};
    const QJsonArray entries{QJsonObject{{"name", "a.exe"}, {"encrypted", true}}, QJsonObject{{"name", "b"}, {"encrypted", "true"}},
                             QJsonObject{{"encrypted", 1}}, QJsonValue()};
    const auto scan = AttachmentScan::fromJson(verdict("warn", reasons, entries));
    QVERIFY(scan);
    QCOMPARE(scan->reasons().size(), 2);
    QCOMPARE(scan->reasons().at(0), (ScanReason{"macro", "VBA", "doc/a.docm"}));
    // A numeric code is kept as text, and missing fields become empty strings.
    QCOMPARE(scan->reasons().at(1), (ScanReason{"7", "", ""}));
    QCOMPARE(scan->entries().size(), 3);
    QCOMPARE(scan->entries().at(0), (ScanEntry{true, "a.exe"}));
    // Only a real JSON true marks an entry as encrypted. The string "true" here and the number 1
    // in the next entry both read as false.
    QCOMPARE(scan->entries().at(1), (ScanEntry{false, "b"}));
    QCOMPARE(scan->entries().at(2), (ScanEntry{false, ""}));

    // Both lists have the wrong type, yet the verdict itself survives with empty lists. Rejecting
    // it would lose the warning over a formatting mistake.
    const auto mapReasons = AttachmentScan::fromJson(verdict("warn", QJsonObject{{"code", "macro"}}, "x"));
    QVERIFY(mapReasons);
    QVERIFY(mapReasons->reasons().isEmpty());
    QVERIFY(mapReasons->entries().isEmpty());
    QCOMPARE(mapReasons->tooltip(), QString());
}

// The acknowledgement is added for danger alone, with & after an existing query and ? otherwise. A
// local path stays as it is, because ?ack=1 would turn it into the name of another file.
void AttachmentScanTest::ackUrl_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("danger with query") << "danger" << "https://h/f?id=1" << "https://h/f?id=1&ack=1";
    QTest::newRow("danger without query") << "danger" << "https://h/f" << "https://h/f?ack=1";
    QTest::newRow("danger local path") << "danger" << "/tmp/f.exe" << "/tmp/f.exe";
    QTest::newRow("danger empty") << "danger" << "" << "";
    QTest::newRow("warn") << "warn" << "https://h/f" << "https://h/f";
    QTest::newRow("safe") << "safe" << "https://h/f" << "https://h/f";
}

void AttachmentScanTest::ackUrl() {
    QFETCH(QString, status);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    // The optional is used without a check, which holds because the rows contain just the three
    // known statuses.
    QCOMPARE(AttachmentScan::fromJson(verdict(status))->ackUrl(url), expected);
}

// The usual form is a fixed sentence, the detail in parentheses, then the place inside the file.
// The rows cover the codes that depart from it and the cases where a part is empty.
void AttachmentScanTest::reasonTexts_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("expected");
    QTest::newRow("macro empty detail") << "macro" << "" << "" << "Office document with macros";
    QTest::newRow("macro detail") << "macro" << "AutoOpen" << "" << "Office document with macros (AutoOpen)";
    QTest::newRow("macro where") << "macro" << "x" << "word/vba.bin" << "Office document with macros (x) — in: word/vba.bin";
    // This code puts its detail after the colon and not in parentheses, so with no detail the text
    // ends in a colon and a space.
    QTest::newRow("av_found empty") << "av_found" << "" << "" << "Antivirus detected: ";
    QTest::newRow("av_found detail") << "av_found" << "Win.Trojan" << "" << "Antivirus detected: Win.Trojan";
    // The detail belongs in the middle of this sentence, before the dash, and the parentheses must
    // disappear along with it.
    QTest::newRow("exec_ext empty") << "exec_ext" << "" << "" << "Program or script — runs code when opened";
    QTest::newRow("exec_ext") << "exec_ext" << ".exe" << "" << "Program or script (.exe) — runs code when opened";
    QTest::newRow("no-detail code ignores detail") << "pdf_js" << "ignored" << "" << "PDF with JavaScript";
    // An unknown code still produces a line, so a finding newer than this program is not silently
    // lost.
    QTest::newRow("unknown") << "whatever" << "d" << "" << "Check failed";
    QTest::newRow("case sensitive") << "MACRO" << "" << "" << "Check failed";
    // The detail is trimmed before it is tested for emptiness; otherwise the text would end in a
    // pair of parentheses around two spaces.
    QTest::newRow("spaces only detail") << "double_ext" << "  " << "" << "Name disguised with a double extension";
}

void AttachmentScanTest::reasonTexts() {
    QFETCH(QString, code);
    QFETCH(QString, detail);
    QFETCH(QString, where);
    QFETCH(QString, expected);
    QCOMPARE(scanReasonText({code, detail, where}), expected);
}

void AttachmentScanTest::labelsAndTooltips() {
    QCOMPARE(scanLabel("safe"), QString("Verified"));
    QCOMPARE(scanLabel("danger"), QString("Possibly dangerous"));
    QCOMPARE(scanLabel("warn"), QString::fromUtf8("Can’t verify"));
    // A status that is not known gets the cautious label, never the one for a verified file.
    QCOMPARE(scanLabel("x"), QString::fromUtf8("Can’t verify"));
    QCOMPARE(AttachmentScan::fromJson(verdict("safe"))->tooltip(), QString("Checked by the antivirus (ClamAV) and safety rules."));
    QJsonObject rulesOnly = verdict("safe");
    // Replaces the engine set by the helper. The tooltip must not mention an antivirus check when
    // only the rules ran.
    rulesOnly.insert("engine", "rules");
    QVERIFY(AttachmentScan::fromJson(rulesOnly)->tooltip().startsWith("Checked by safety rules"));
    const QJsonArray reasons{QJsonObject{{"code", "pdf_js"}}, QJsonObject{{"code", "exec_type"}}};
    // Several findings are joined with a slash in the order of the verdict.
    QCOMPARE(AttachmentScan::fromJson(verdict("danger", reasons))->tooltip(),
             QString("PDF with JavaScript / The content is an executable program"));
}

// Opening a dangerous file takes two deliberate steps: the tick unlocks the button and the button
// gives the answer. The dialog content reports true or false through its signal and leaves the
// rest to its owner.
void AttachmentScanTest::dangerDialogNeedsTheTick() {
    const auto scan = AttachmentScan::fromJson(verdict("danger", QJsonArray{QJsonObject{{"code", "exec_type"}}}));
    ScanDialogContent content("evil.pdf.exe", *scan);
    QList<bool> answers;
    connect(&content, &ScanDialogContent::answered, this, [&answers](bool ok) { answers.append(ok); });
    auto* open = content.findChild<QAbstractButton*>("scan-confirm");
    auto* box = content.findChild<QCheckBox*>("scan-ack");
    auto* row = content.findChild<QWidget*>("scan-ack-row");
    QVERIFY(open && box && row);
    // The row needs its real width before the click position below is worked out from it, and the
    // layout sets that when the widget is shown.
    content.resize(480, 600);
    content.show();
    QVERIFY(!box->isChecked());
    QVERIFY(!open->isEnabled());
    // A click on a disabled button must do nothing, so no answer may arrive yet.
    open->click();
    QVERIFY(answers.isEmpty());
    // Five pixels from the right edge is away from the box itself, so this proves that the whole
    // row reacts.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, row->height() / 2));  // the row toggles
    QVERIFY(box->isChecked());
    QVERIFY(open->isEnabled());
    // Taking the tick away locks the button again; the acknowledgement is not remembered.
    box->click();
    QVERIFY(!open->isEnabled());
    box->click();
    open->click();
    // The button was clicked twice, but the first click came while it was locked, so there is one
    // answer.
    QCOMPARE(answers, QList<bool>{true});
    QCOMPARE(texts(&content, "scan-title"), QStringList{"This file may be dangerous"});
    QCOMPARE(texts(&content, "scan-reason"), QStringList{QString::fromUtf8("• The content is an executable program")});
    content.findChild<QAbstractButton*>("scan-cancel")->click();
    QCOMPARE(answers, (QList<bool>{true, false}));
}

// The reasons are given as a map on purpose. They read as an empty list, and the dialog then
// leaves out the block for reasons instead of showing an empty one.
void AttachmentScanTest::warnDialogHasNoTick() {
    const auto scan = AttachmentScan::fromJson(verdict("warn", QJsonObject{{"code", "macro"}}));
    ScanDialogContent content("a.docm", *scan);
    QVERIFY(!content.findChild<QCheckBox*>("scan-ack"));
    QVERIFY(content.findChild<QAbstractButton*>("scan-confirm")->isEnabled());
    QVERIFY(!content.findChild<TextBlock*>("scan-reasons"));
    QCOMPARE(texts(&content, "scan-title"), QStringList{"This file could not be verified"});
}

void AttachmentScanTest::dialogListsFirstThirtyEntries() {
    QJsonArray entries;
    // Numbered names show which end of the list was cut: of f0 to f44, the lines f0 to f29 remain.
    // Only the second entry is encrypted, so the lock mark can be tied to one line.
    for (int i = 0; i < 45; ++i) entries.append(QJsonObject{{"name", QStringLiteral("f%1.txt").arg(i)}, {"encrypted", i == 1}});
    const auto scan = AttachmentScan::fromJson(verdict("warn", QJsonArray{}, entries));
    ScanDialogContent content("a.zip", *scan);
    const QStringList lines = texts(&content, "scan-entry");
    QCOMPARE(lines.size(), 30);
    QCOMPARE(lines.first(), QString("f0.txt"));
    QCOMPARE(lines.at(1), QString::fromUtf8("f1.txt 🔒"));
    QCOMPARE(lines.last(), QString("f29.txt"));
}

void AttachmentScanTest::chipLooks() {
    for (const char* status : {"safe", "warn", "danger"}) {
        ScanChip chip(*AttachmentScan::fromJson(verdict(status)));
        // No layout gives the chip a size here, so it takes its preferred one; the pixel positions
        // below depend on that.
        chip.resize(chip.sizeHint());
        const QImage image = chip.grab().toImage();
        // The expected colours come from the same table the chip uses, so the loop proves that
        // they are painted in the right places, not that they are the right colours. The masks
        // drop the alpha channel from the comparison.
        const ScanChipColors c = scanChipColors(status);
        // The pill's fill between the icon and the label, near the top.
        QCOMPARE(QColor(image.pixel(22, 3)).rgb() & 0xFFFFFF, c.background.rgb() & 0xFFFFFF);
        // Its border at the top edge.
        QCOMPARE(QColor(image.pixel(image.width() / 2, 0)).rgb() & 0xFFFFFF, c.border.rgb() & 0xFFFFFF);
        QVERIFY(chip.sizeHint().height() >= 18);
    }
    // Pins one colour by value, since a wrong table would pass the loop unnoticed.
    QCOMPARE(scanChipColors("danger").foreground, QColor(0xB9, 0x1C, 0x1C));
}

QUILTA_TEST(AttachmentScanTest)
#include "test_attachment_scan.moc"
