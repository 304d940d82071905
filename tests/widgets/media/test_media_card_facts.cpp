// What a file card shows (name, extension, PDF, thumbnail allowance, kind and colour, meta line),
// the tiny preview address of gated media, and the voice-note waveform arithmetic.
#include "support/test_registry.h"

#include "core/media/file_card_facts.h"
#include "core/media/waveform.h"
#include "core/text/app_lang.h"

#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using namespace quilta;

namespace {

// An empty status stands for a file without a verdict and returns nullopt before the parser is
// reached. That lets table rows leave the verdict column blank. Other statuses are wrapped in a
// JSON object and go through AttachmentScan::fromJson, so the tests depend on the status strings
// that parser reads.
std::optional<AttachmentScan> verdictOf(const QString& status) {
    if (status.isEmpty()) return std::nullopt;
    return AttachmentScan::fromJson(QJsonObject{{"status", status}});
}

}  // namespace

// Qt Test pairs a slot X with X_data and runs X once per row, so a new case is normally one more
// row. The columns are fetched by name and type: the name in QFETCH must match the one in
// addColumn, and a streamed value must have the column's type, hence the explicit qint64(...)
// casts.
class FileCardFactsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and again before each data row. The language is global state
    // that unnamedFileInEachLanguage changes, so without this reset its last language would leak
    // into later tests.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    void extension_data();
    void extension();
    void pdf_data();
    void pdf();
    void previewable_data();
    void previewable();
    void typeIcon_data();
    void typeIcon();
    void metaLine_data();
    void metaLine();
    void unnamedFileInEachLanguage_data();
    void unnamedFileInEachLanguage();
    void tinyPreview_data();
    void tinyPreview();
};

// The rows pin these rules: the suffix after the last dot counts if it has one to five characters,
// and it is lower-cased. The address is consulted when the name is empty, and then without its
// query.
void FileCardFactsTest::extension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("ext");
    QTest::newRow("lower-cased") << "Report.PDF" << "" << "pdf";
    QTest::newRow("last dot") << "backup.tar.gz" << "" << "gz";
    QTest::newRow("five letters") << "a.abcde" << "" << "abcde";
    // "webmxx" has six characters, one over the limit, so the result is empty. It is not cut down
    // to five.
    QTest::newRow("six-letter suffix") << "clip.webmxx" << "" << "";
    QTest::newRow("no dot") << "README" << "" << "";
    QTest::newRow("dot last") << "notes." << "" << "";
    // Refused for its length: "bashrc" has six characters. The row says nothing about short names
    // that start with a dot.
    QTest::newRow("hidden file, long") << ".bashrc" << "" << "";
    QTest::newRow("name wins over address") << "sheet.xlsx" << "https://h/f/x.pdf" << "xlsx";
    QTest::newRow("unnamed: from the address") << "" << "https://h/f/contract.docx" << "docx";
    // The query must be cut before the last dot is searched. In the whole address the last dot is
    // the one in "v=1.2", which would give "2" instead of "pdf".
    QTest::newRow("unnamed: query ignored") << "" << "https://h/f/report.pdf?sig=ab.cdef&v=1.2" << "pdf";
    QTest::newRow("unnamed: dot only in the query") << "" << "https://h/download?name=a.pdf" << "";
    // The last dot sits in the host and is followed by "io/f", four characters that would pass a
    // check of length alone. A suffix must therefore not reach across a slash.
    QTest::newRow("unnamed: dot in the host") << "" << "https://a.io/f" << "";
    QTest::newRow("unnamed, no address") << "" << "" << "";
}

void FileCardFactsTest::extension() {
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, ext);
    QCOMPARE(cardExt(name, url), ext);
}

// Either input is enough: the extension "pdf" or the exact type "application/pdf". The extension
// is compared whole too, so "pdfx" does not pass.
void FileCardFactsTest::pdf_data() {
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<bool>("pdf");
    QTest::newRow("extension") << "pdf" << "" << true;
    QTest::newRow("mime only") << "" << "application/pdf" << true;
    QTest::newRow("mime with parameters is not exact") << "" << "application/pdf; x=1" << false;
    QTest::newRow("other") << "pdfx" << "application/octet-stream" << false;
}

void FileCardFactsTest::pdf() {
    QFETCH(QString, ext);
    QFETCH(QString, mime);
    QFETCH(bool, pdf);
    QCOMPARE(cardIsPdf(ext, mime), pdf);
}

// A thumbnail is allowed when all conditions hold together: a PDF, an address, previews on, a
// verdict other than "danger", and a size that is unknown or within the limit. Each refused row
// breaks one of them and keeps the others good, so a failure points at its condition.
void FileCardFactsTest::previewable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<bool>("previews");
    QTest::addColumn<bool>("previewable");
    const QString u = QStringLiteral("https://h/f/r.pdf");
    // The limit is inclusive: 20 * 1024 * 1024 = 20971520 still previews, and the next row with
    // 20971521 does not.
    QTest::newRow("20 MiB exactly") << "r.pdf" << u << qint64(20971520) << "" << true << true;
    QTest::newRow("one byte more") << "r.pdf" << u << qint64(20971521) << "" << true << false;
    // Zero and negative sizes mean "not known" and pass. The limit can refuse a file only on a
    // size that was stated.
    QTest::newRow("size unknown") << "r.pdf" << u << qint64(0) << "" << true << true;
    QTest::newRow("negative size") << "r.pdf" << u << qint64(-1) << "" << true << true;
    QTest::newRow("previews off") << "r.pdf" << u << qint64(1000) << "" << false << false;
    // "danger" is the verdict that blocks the preview. "warn" in the next row still gets one.
    QTest::newRow("danger") << "r.pdf" << u << qint64(1000) << "danger" << true << false;
    QTest::newRow("warn") << "r.pdf" << u << qint64(1000) << "warn" << true << true;
    QTest::newRow("safe") << "r.pdf" << u << qint64(1000) << "safe" << true << true;
    QTest::newRow("no address") << "r.pdf" << "" << qint64(1000) << "" << true << false;
    QTest::newRow("not a pdf") << "r.docx" << u << qint64(1000) << "" << true << false;
}

void FileCardFactsTest::previewable() {
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(qint64, size);
    QFETCH(QString, verdict);
    QFETCH(bool, previews);
    QFETCH(bool, previewable);
    // The MIME type is left empty, so the PDF decision rests on the extension. That is why the
    // "not a pdf" row fails although its address ends in .pdf: the name r.docx wins over the
    // address.
    const FileCardFacts f = FileCardFacts::of(url, name, QString(), size, verdictOf(verdict), previews);
    QCOMPARE(f.previewable, previewable);
}

// The extension and the MIME type both feed the choice, and the rows also fix which one wins when
// they disagree. Kinds are stored as int, so a mismatch is reported as plain numbers.
void FileCardFactsTest::typeIcon_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("color");
    QTest::newRow("pdf") << "a.pdf" << "" << int(FileCardKind::Pdf) << "#ef4444";
    QTest::newRow("pdf by mime") << "scan" << "application/pdf" << int(FileCardKind::Pdf) << "#ef4444";
    QTest::newRow("xlsx") << "b.xlsx" << "" << int(FileCardKind::Spreadsheet) << "#059669";
    QTest::newRow("csv") << "b.csv" << "" << int(FileCardKind::Spreadsheet) << "#059669";
    QTest::newRow("docx") << "c.docx" << "" << int(FileCardKind::Document) << "#0d6efd";
    QTest::newRow("pages") << "c.pages" << "" << int(FileCardKind::Document) << "#0d6efd";
    QTest::newRow("key") << "d.key" << "" << int(FileCardKind::Presentation) << "#f59e0b";
    QTest::newRow("7z") << "e.7z" << "" << int(FileCardKind::Archive) << "#b45309";
    // The upper-case name shows that the icon lookup works on the lower-cased extension.
    QTest::newRow("lzh") << "e.LZH" << "" << int(FileCardKind::Archive) << "#b45309";
    QTest::newRow("video") << "f.mp4" << "video/mp4" << int(FileCardKind::Video) << "#7c3aed";
    QTest::newRow("audio") << "g.m4a" << "audio/mp4" << int(FileCardKind::Audio) << "#0891b2";
    QTest::newRow("other") << "h.bin" << "" << int(FileCardKind::Other) << "#64748b";
    QTest::newRow("six-letter suffix") << "i.abcdef" << "" << int(FileCardKind::Other) << "#64748b";
    // The suffix is too long to count as an extension, so the MIME type decides alone. The row
    // above has neither and falls through to Other.
    QTest::newRow("six-letter suffix, video") << "i.abcdef" << "video/webm" << int(FileCardKind::Video) << "#7c3aed";
    // Both inputs match here: .zip says Archive and video/mp4 says Video. Archive is tested
    // earlier and wins, so changing the order of the kinds would change what such files show.
    QTest::newRow("first row wins") << "j.zip" << "video/mp4" << int(FileCardKind::Archive) << "#b45309";
}

void FileCardFactsTest::typeIcon() {
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QFETCH(int, kind);
    QFETCH(QString, color);
    // The address ends in a path without a dot, so it cannot supply an extension of its own. Name
    // and MIME type alone determine the icon.
    const FileCardFacts f = FileCardFacts::of(QStringLiteral("https://h/f"), name, mime, 10, std::nullopt, true);
    QCOMPARE(int(f.icon.kind), kind);
    // QColor::name() returns lower-case #rrggbb without alpha, so expected colours have to be
    // written in that form.
    QCOMPARE(f.icon.color.name(), color);
    QVERIFY(!f.icon.icon.isEmpty());
}

// The line joins the upper-cased extension and the formatted size, and a missing part takes the
// separator with it. 1536 bytes are 1.5 KB, shown as "2 KB" because kilobytes have no decimals.
// 2500000 / 1048576 = 2.38, shown as "2.4 MB". A size of zero or less counts as missing.
void FileCardFactsTest::metaLine_data() {
    QTest::addColumn<QString>("ext");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("meta");
    QTest::newRow("both") << "pdf" << qint64(1536) << QString::fromUtf8("PDF · 2 KB");
    QTest::newRow("extension only") << "zip" << qint64(0) << "ZIP";
    QTest::newRow("size only") << "" << qint64(2500000) << "2.4 MB";
    QTest::newRow("neither") << "" << qint64(-5) << "";
}

void FileCardFactsTest::metaLine() {
    QFETCH(QString, ext);
    QFETCH(qint64, size);
    QFETCH(QString, meta);
    QCOMPARE(cardMetaLine(ext, size), meta);
}

void FileCardFactsTest::unnamedFileInEachLanguage_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << "en" << "file";
    QTest::newRow("pt") << "pt" << "arquivo";
    QTest::newRow("ja") << "ja" << QString::fromUtf8("ファイル");
    QTest::newRow("es") << "es" << "archivo";
    QTest::newRow("zh") << "zh" << QString::fromUtf8("文件");
    QTest::newRow("vi") << "vi" << QString::fromUtf8("tệp");
    QTest::newRow("tl") << "tl" << "file";
}

// The fallback word is looked up from the current language at the time of the call, so changing
// AppLang is enough to change it. A real name is returned as it is in every one of these
// languages.
void FileCardFactsTest::unnamedFileInEachLanguage() {
    QFETCH(QString, lang);
    QFETCH(QString, text);
    AppLang::code().set(lang);
    QCOMPARE(cardFileName(QString()), text);
    QCOMPARE(cardFileName(QStringLiteral("x.pdf")), QString("x.pdf"));
}

// The rows describe two steps. First, a numeric preview parameter is looked for and its value
// becomes 160, with the rest of the address kept in place. If there is none, chat media addresses
// get preview=160 appended. Other addresses give an empty string, meaning that there is no small
// picture to load.
void FileCardFactsTest::tinyPreview_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("preview");
    QTest::newRow("first parameter") << "https://h/m/a.jpg?preview=640&sig=1"
                                     << "https://h/m/a.jpg?preview=160&sig=1";
    QTest::newRow("later parameter") << "https://h/m/a.jpg?sig=1&preview=640"
                                     << "https://h/m/a.jpg?sig=1&preview=160";
    // The replacement stops after the first match: 640 becomes 160, while the later preview=320
    // keeps its value.
    QTest::newRow("only the first changes") << "https://h/m/a.jpg?preview=640&x=1&preview=320"
                                            << "https://h/m/a.jpg?preview=160&x=1&preview=320";
    // The query already exists, so the parameter is joined with "&". The next row has no query and
    // gets "?".
    QTest::newRow("chat media with a query") << "https://h/api/mobile/chat_media.php?id=5"
                                             << "https://h/api/mobile/chat_media.php?id=5&preview=160";
    QTest::newRow("chat media without a query") << "https://h/chat_media/55" << "https://h/chat_media/55?preview=160";
    // "big" is not a number, so the existing parameter does not match and the address is treated
    // as one without a size. The new parameter goes at the end and the old one stays.
    QTest::newRow("chat media, preview not a number") << "https://h/chat_media?preview=big"
                                                      << "https://h/chat_media?preview=big&preview=160";
    QTest::newRow("other address") << "https://h/files/a.jpg" << "";
    // "xpreview=640" contains the text "preview=640". The search must therefore require "?" or "&"
    // directly before the name, or this address would be rewritten by mistake.
    QTest::newRow("not a preview parameter") << "https://h/files/a.jpg?xpreview=640" << "";
    QTest::newRow("empty") << "" << "";
}

void FileCardFactsTest::tinyPreview() {
    QFETCH(QString, url);
    QFETCH(QString, preview);
    QCOMPARE(tinyPreviewUrl(url), preview);
}

// These functions form a chain: levelFromDb turns a measured dB value into 0..1,
// waveformFromLevels condenses a recording into 64 integers, and resampleWave fits those to the
// number of bars that waveBarCount allows for a width. liveWaveBars is the shorter path during
// recording and works on the raw levels.
class WaveformMathTest : public QObject {
    Q_OBJECT
private slots:
    void levels_data();
    void levels();
    void storedWaveform();
    void bucketScaling_data();
    void bucketScaling();
    void bucketsOfAFewSamples();
    void resampling();
    void barCounts_data();
    void barCounts();
    void barGeometry();
    void playedBars();
    void liveBars();
};

// The scale is linear from -50 dB (0) to 0 dB (1): -25 gives (-25 + 50) / 50 = 0.5. Values outside
// are clamped, so -60 gives 0 and +3 gives 1.
void WaveformMathTest::levels_data() {
    QTest::addColumn<double>("db");
    QTest::addColumn<double>("level");
    QTest::newRow("-60") << -60.0 << 0.0;
    QTest::newRow("-50") << -50.0 << 0.0;
    QTest::newRow("-25") << -25.0 << 0.5;
    QTest::newRow("0") << 0.0 << 1.0;
    QTest::newRow("+3") << 3.0 << 1.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 0.0;
    // Infinity gives 0, not 1, so the test for finite values has to come before the clamp. NaN
    // would not be caught by ordinary comparisons either.
    QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << 0.0;
}

void WaveformMathTest::levels() {
    QFETCH(double, db);
    QFETCH(double, level);
    // QCOMPARE on doubles allows a small relative error, which leaves no room around zero. Rows
    // that expect 0.0 need an exact zero.
    QCOMPARE(levelFromDb(db), level);
}

// The result is scaled to the recording's own peak, so an even tone becomes 100 throughout whether
// it was 0.5 or 0.3. An empty recording stays empty and is not padded to 64 values.
void WaveformMathTest::storedWaveform() {
    QVERIFY(waveformFromLevels({}).isEmpty());
    // With a peak of zero there is nothing to divide by. Silence must come out as the minimum
    // value 4 in each bucket.
    QCOMPARE(waveformFromLevels(QList<double>(100, 0.0)), QList<int>(64, 4));
    QCOMPARE(waveformFromLevels({0.5}), QList<int>(64, 100));
    QCOMPARE(waveformFromLevels(QList<double>(1000, 0.3)), QList<int>(64, 100));
}

// Values follow 100 * sqrt(level / peak) with a minimum of 4: a quarter of the peak gives 50 and a
// hundredth gives 10. For 0.002 the root is about 0.0447, so 4.47 becomes 4. The square root keeps
// quiet speech visible next to a loud moment.
void WaveformMathTest::bucketScaling_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("value");
    QTest::newRow("quarter") << 0.25 << 50;
    QTest::newRow("hundredth") << 0.01 << 10;
    QTest::newRow("0.002") << 0.002 << 4;
    QTest::newRow("silent") << 0.0 << 4;
    QTest::newRow("peak") << 1.0 << 100;
}

void WaveformMathTest::bucketScaling() {
    QFETCH(double, fraction);
    QFETCH(int, value);
    // 64 samples: one per bucket; the first is the peak.
    QList<double> samples(64, 0.8 * fraction);
    // The peak is 0.8 and not 1.0 on purpose of the check: wave[0] reaches 100 only if values are
    // divided by the recording's peak.
    samples[0] = 0.8;
    const QList<int> wave = waveformFromLevels(samples);
    QCOMPARE(wave.size(), 64);
    QCOMPARE(wave[0], 100);
    QCOMPARE(wave[10], value);
}

void WaveformMathTest::bucketsOfAFewSamples() {
    // Two samples: the first 32 buckets repeat the first, the rest the second.
    const QList<int> wave = waveformFromLevels({0.2, 0.8});
    // 0.2 / 0.8 = 0.25, whose square root is 0.5, hence 50. Bucket 31 still maps to sample 31 * 2
    // / 64 = 0, and bucket 32 is the first to map to sample 1.
    QCOMPARE(wave[0], 50);
    QCOMPARE(wave[31], 50);
    QCOMPARE(wave[32], 100);
    QCOMPARE(wave[63], 100);
    // 128 samples: each bucket takes the louder of its two.
    QList<double> pairs;
    // Bucket i covers samples 2i and 2i + 1. The silent one comes first in each pair, so reading
    // just the first sample of a bucket would find silence everywhere. With the peak of 1.0 in
    // bucket 5, the others give sqrt(0.25) = 0.5, hence 50.
    for (int i = 0; i < 64; ++i) pairs << 0.0 << (i == 5 ? 1.0 : 0.25);
    const QList<int> w2 = waveformFromLevels(pairs);
    QCOMPARE(w2[5], 100);
    QCOMPARE(w2[6], 50);
}

// Bar i takes stored value i * stored / bars, rounded down, divided by 100; nothing is averaged.
// From 4 values to 8 bars the indexes run 0, 0, 1, 1 and so on. From 8 to 4 they are 0, 2, 4, 6,
// which gives 0.1, 0.3, 0.5, 0.7. Without stored values the bars form a flat line at 0.18.
void WaveformMathTest::resampling() {
    QCOMPARE(resampleWave({}, 20), QList<double>(20, 0.18));
    QVERIFY(resampleWave({50, 60}, 0).isEmpty());
    QCOMPARE(resampleWave({10, 20, 30, 40}, 8), (QList<double>{0.1, 0.1, 0.2, 0.2, 0.3, 0.3, 0.4, 0.4}));
    QCOMPARE(resampleWave({10, 20, 30, 40, 50, 60, 70, 80}, 4), (QList<double>{0.1, 0.3, 0.5, 0.7}));
}

// A bar is 3 px wide with a 2 px gap, and the last bar needs no gap after it, so the count is
// (width + 2) / 5 rounded down. 48 px gives 50 / 5 = 10, while 47 px gives 9. The count never
// drops below 8, which decides the 30 px and 0 px rows.
void WaveformMathTest::barCounts_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("count");
    QTest::newRow("300 px") << 300.0 << 60;
    QTest::newRow("30 px") << 30.0 << 8;
    QTest::newRow("50 px") << 50.0 << 10;
    QTest::newRow("48 px") << 48.0 << 10;
    QTest::newRow("47 px") << 47.0 << 9;
    QTest::newRow("0 px") << 0.0 << 8;
}

void WaveformMathTest::barCounts() {
    QFETCH(double, width);
    QFETCH(int, count);
    QCOMPARE(waveBarCount(width), count);
    QCOMPARE(waveBarCount(std::nullopt), 32);  // unbounded: 160 px
}

// Bars start every 5 px and are centred vertically. Bar 3 at level 0.5 in a 26 px box starts at x
// = 15, is 13 px high and has its top at (26 - 13) / 2 = 6.5.
void WaveformMathTest::barGeometry() {
    QCOMPARE(waveBarRect(0, 1.0, 26), QRectF(0, 0, 3, 26));
    QCOMPARE(waveBarRect(3, 0.5, 26), QRectF(15, 6.5, 3, 13));
    QCOMPARE(waveBarRect(1, 0.0, 26), QRectF(5, 11.5, 3, 3));    // never below 3 px
    QCOMPARE(waveBarRect(2, 7.0, 20), QRectF(10, 0, 3, 20));     // clamped to the box
}

// At 0.5 of ten bars, bars 0 to 4 are played; bar 5, which begins exactly at the half, is not. The
// two ends matter as well: nothing is coloured at 0.0, and the last bar is coloured at 1.0.
void WaveformMathTest::playedBars() {
    QList<bool> played;
    for (int i = 0; i < 10; ++i) played << waveBarPlayed(i, 10, 0.5);
    QCOMPARE(played, (QList<bool>{true, true, true, true, true, false, false, false, false, false}));
    QVERIFY(!waveBarPlayed(0, 10, 0.0));
    QVERIFY(waveBarPlayed(9, 10, 1.0));
}

// 160 px holds 32 bars, so three levels leave 29 bars of padding at 0.04 on the left. With more
// levels than bars the oldest are dropped: of 50 levels, 8 bars show numbers 42 to 49. Levels are
// not scaled to a peak here, so bars already drawn keep their height when a louder one arrives.
void WaveformMathTest::liveBars() {
    QList<double> expected(29, 0.04);
    expected << 0.7 << 0.2 << 0.9;
    QCOMPARE(liveWaveBars({0.7, 0.2, 0.9}, waveBarCount(160)), expected);
    QList<double> many;
    for (int i = 0; i < 50; ++i) many << i / 100.0;
    const QList<double> bars = liveWaveBars(many, 8);
    QCOMPARE(bars.size(), 8);
    QCOMPARE(bars.first(), 0.42);
    QCOMPARE(bars.last(), 0.49);
}

// Both classes use Q_OBJECT inside a .cpp file, so the generated .moc has to be included here,
// after their definitions.
QUILTA_TEST(FileCardFactsTest)
QUILTA_TEST(WaveformMathTest)
#include "test_media_card_facts.moc"
