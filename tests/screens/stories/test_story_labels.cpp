// Story labels (times, audiences, time left), the short time texts, gradients, the text head of
// thumbnails and the ring's gaps.
#include "core/text/app_lang.h"
#include "core/text/short_times.h"
#include "support/test_registry.h"
#include "widgets/stories/story_labels.h"
#include "widgets/stories/story_ring.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <cmath>

using namespace quilta;

// Pins what the story label, time, gradient, font, text cut and ring helpers return, calling them
// directly without a window. A slot ending in _data fills a table, and Qt Test runs the slot of
// the same name once per row, with QTEST comparing against the named column. Labels follow the app
// language, which is shared state, so init and cleanup reset it around each run.
class StoryLabelsTest : public QObject {
    Q_OBJECT

private:
    static QDateTime at(int d, int h, int m, int s = 0) { return QDateTime(QDate(2026, 3, d), QTime(h, m, s)); }

private slots:
    // Runs before each data row too, so a row that switches to Portuguese or Japanese can't affect
    // the next. Pinning the device language keeps the machine's own locale out of the results.
    void init() {
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
    }
    void cleanup() {
        AppLang::setDeviceLanguageSource({});
        AppLang::resetForTest();
    }

    void timeLabel_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("label");
        const QDateTime now = at(14, 10, 0);
        QTest::newRow("today") << "en" << at(14, 9, 5) << "Today at 09:05";
        // The day is judged by date, not by hours passed: this is only about ten hours before
        // 10:00 on the 14th.
        QTest::newRow("yesterday late") << "en" << at(13, 23, 59) << "Yesterday at 23:59";
        QTest::newRow("two days ago") << "en" << at(12, 0, 1) << "3/12 at 00:01";
        // 22 hours ahead of now; a later date gets today's wording and its day is dropped.
        QTest::newRow("future counts as today") << "en" << at(15, 8, 0) << "Today at 08:00";
        QTest::newRow("portuguese") << "pt" << at(12, 7, 30) << "12/03 às 07:30";
        QTest::newRow("japanese") << "ja" << at(13, 7, 30) << "昨日 07:30";
        QTest::newRow("spanish") << "es" << at(14, 7, 30) << "Hoy a las 07:30";
        Q_UNUSED(now);
    }
    void timeLabel() {
        QFETCH(QString, lang);
        QFETCH(QDateTime, time);
        AppLang::code().set(lang);
        QTEST(storyTimeLabel(time, at(14, 10, 0)), "label");
    }

    void noTimeIsEmpty() {
        // A null and an empty QString compare equal, so either passes here.
        QCOMPARE(storyTimeLabel(std::nullopt), QString());
        QCOMPARE(whenText(std::nullopt), QString());
        QCOMPARE(hmText(std::nullopt), QString());
    }

    void audienceLabel_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("all") << "en" << "all" << 0 << "My contacts";
        // An unknown audience falls back to the wording of "all", and its count is ignored.
        QTest::newRow("odd value") << "en" << "friends" << 3 << "My contacts";
        QTest::newRow("except") << "en" << "except" << 2 << "My contacts except 2";
        QTest::newRow("only one") << "en" << "only" << 1 << "Only 1 person";
        QTest::newRow("only none") << "en" << "only" << 0 << "Only 0 people";
        QTest::newRow("pt one") << "pt" << "only" << 1 << "Somente 1 pessoa";
        QTest::newRow("ja") << "ja" << "except" << 4 << "連絡先（4人を除く）";
    }
    void audienceLabel() {
        QFETCH(QString, lang);
        QFETCH(QString, audience);
        QFETCH(int, count);
        AppLang::code().set(lang);
        QTEST(storyAudienceLabel(audience, count), "label");
    }

    void untilLabel_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        // Units are cut, not rounded: 5400 s is 1.5 h and gives 1 h.
        QTest::newRow("90 min") << 90 * 60 << "in 1 h";
        QTest::newRow("59:59") << 59 * 60 + 59 << "in 59 min";
        // Cutting would give 0 here, so 1 min is the floor; a moment already past ends there too.
        QTest::newRow("30 s") << 30 << "in 1 min";
        QTest::newRow("past") << -600 << "in 1 min";
        QTest::newRow("23 h") << 23 * 3600 + 100 << "in 23 h";
    }
    void untilLabel() {
        QFETCH(int, seconds);
        const QDateTime now = at(14, 10, 0);
        QTEST(whenUntil(now.addSecs(seconds), now), "label");
    }

    void shortTimes_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("label");
        QTest::newRow("today") << at(14, 8, 5) << "08:05";
        QTest::newRow("earlier day") << QDateTime(QDate(2026, 3, 7), QTime(8, 5)) << "3/7 08:05";
        QTest::newRow("new year") << QDateTime(QDate(2025, 12, 31), QTime(23, 0)) << "12/31 23:00";
    }
    void shortTimes() {
        QFETCH(QDateTime, time);
        QTEST(whenText(time, at(14, 12, 0)), "label");
    }

    void gradients() {
        QCOMPARE(storyGradient(QString()), storyGradient("brand"));
        QCOMPARE(storyGradient("nonsense"), storyGradient("brand"));
        QCOMPARE(storyGradient("sunset").from, QColor(0xF9, 0x73, 0x16));
        QCOMPARE(storyBackgrounds().size(), 10);
        QCOMPARE(storyFontLabel("mono"), QStringLiteral("Typewriter"));
        QCOMPARE(storyFontLabel("sans"), QStringLiteral("Standard"));
    }

    void textHeadKeepsWholeEmoji() {
        // Four emoji of two UTF-16 units each plus three joiners make 11 QChars but one visible
        // character. A cut counted in QChars would split a surrogate pair.
        const QString family = QString::fromUtf8("👨‍👩‍👧‍👦");
        QCOMPARE(storyTextHead(family + "abc", 1), family);
        QCOMPARE(storyTextHead("short", 14), QStringLiteral("short"));
        QCOMPARE(storyTextHead("0123456789abcdefgh", 14), QStringLiteral("0123456789abcd"));
    }

    void ringGaps_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("gap");
        QTest::newRow("one") << 1 << 0.0;
        QTest::newRow("two") << 2 << 0.14;
        QTest::newRow("twelve") << 12 << 0.14;
        QTest::newRow("thirteen") << 13 << 0.06;
    }
    void ringGaps() {
        QFETCH(int, count);
        QTEST(storyRingGap(count), "gap");
    }

    void ringColours() {
        // Five stories, the first two seen: grey at the top right, the gradient elsewhere.
        QImage img(200, 200, QImage::Format_ARGB32);
        // A new QImage has undefined pixels; white gives a spot that was never painted a known
        // colour to test for.
        img.fill(Qt::white);
        {
            // The inner block destroys the painter, which ends the painting, before pixels are
            // read.
            QPainter p(&img);
            paintStoryRing(p, QRectF(0, 0, 200, 200), {true, true, false, false, false}, 10);
        }
        // Five stories take 72 degrees each. 0.6 rad is about 34 degrees clockwise from the top,
        // near the middle of the first one, and radius 95 is the centre of a 10 px band: pixel
        // (153, 22).
        const QRgb seenPx = img.pixel(100 + int(95 * std::cos(-M_PI / 2 + 0.6)), 100 + int(95 * std::sin(-M_PI / 2 + 0.6)));
        QCOMPARE(QColor(seenPx).name(), QStringLiteral("#cbd5e1"));
        // Image y grows downwards, so this is the bottom, pixel (100, 195): 180 degrees or 2.5
        // segments from the top, the middle of the first unseen story.
        const QRgb unseenPx = img.pixel(100 + int(95 * std::cos(M_PI / 2)), 100 + int(95 * std::sin(M_PI / 2)));
        QVERIFY(QColor(unseenPx).name() != QStringLiteral("#ffffff"));
        QVERIFY(QColor(unseenPx).name() != QStringLiteral("#cbd5e1"));
    }
};

QUILTA_TEST(StoryLabelsTest)
#include "test_story_labels.moc"
