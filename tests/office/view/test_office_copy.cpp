// The demo server's office texts: every key the office asks for (composed keys too) in all seven
// server languages, with the same placeholders in each.
#include "office/view/office_view.h"
#include "office/office_test_util.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

using namespace quilta::test::office;

namespace {

// Reads the JSON from the source tree at each call and gives the object under "texts", which maps
// each key to an object of language code to text. Content that does not parse gives an empty
// object, not an error, so callers have to notice emptiness themselves.
QJsonObject officeCopyTexts() {
    QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tools/devserver/demo/office_copy.json"));
    // qFatal ends the whole process, so a file that cannot be opened stops every test in the run
    // and not just this one.
    if (!file.open(QIODevice::ReadOnly)) qFatal("office copy missing");
    return QJsonDocument::fromJson(file.readAll()).object().value("texts").toObject();
}

// Gives a set, so order and repeats do not count: "{name} came, {name}!" yields just "name". Names
// must be lower-case a to z; "{Name}" or "{min2}" would not be found.
QSet<QString> placeholders(const QString& text) {
    QSet<QString> out;
    static const QRegularExpression re(QStringLiteral("\\{([a-z]+)\\}"));
    for (auto it = re.globalMatch(text); it.hasNext();) out.insert(it.next().captured(1));
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, so helpers belong outside this section.
class OfficeCopyTest : public QObject {
    Q_OBJECT
private slots:
    void everyLanguageWithTheSamePlaceholders() {
        const QJsonObject texts = officeCopyTexts();
        const QStringList langs{"pt", "jp", "en", "es", "tl", "vi", "zh"};
        // Without this check an empty object would run the loop zero times and the test would
        // pass.
        QVERIFY(!texts.isEmpty());
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const QJsonObject per = it.value().toObject();
            const QSet<QString> en = placeholders(per.value("en").toString());
            for (const QString& l : langs) {
                // A language that is absent reads as an empty string, so it fails here just as a
                // blank text does.
                QVERIFY2(!per.value(l).toString().trimmed().isEmpty(), qPrintable(it.key() + u' ' + l));
                // Set equality works both ways: a translation fails when it drops a placeholder of
                // the English text and when it adds one of its own.
                QVERIFY2(placeholders(per.value(l).toString()) == en, qPrintable(it.key() + u' ' + l));
            }
        }
    }

    // The feed's line of an event reads "Eri: just now", never "just now (0 min)", in every language.
    void feedEventSaysJustNow() {
        const QJsonObject per = officeCopyTexts().value("st_recent").toObject();
        // These words repeat the demo file's st_recent texts, so a change of wording there has to
        // be made here too.
        const QMap<QString, QString> expected{{"en", "just now"}, {"jp", "たった今"}, {"pt", "agora mesmo"}, {"es", "ahora mismo"},
                                              {"tl", "ngayon lang"}, {"vi", "vừa xong"}, {"zh", "刚刚"}};
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(quilta::office::feedJustNow(per.value(it.key()).toString()), it.value());
        // A text without a bracketed part keeps its words; a lone placeholder becomes 0.
        QCOMPARE(quilta::office::feedJustNow(QStringLiteral("recent")), QStringLiteral("recent"));
        QCOMPARE(quilta::office::feedJustNow(QStringLiteral("{min} min ago")), QStringLiteral("0 min ago"));
    }

    // Asks only that the keys exist. That each has a text in all languages follows from the first
    // test, which walks every key in the file.
    void everyKeyTheOfficeAsksFor() {
        const QJsonObject texts = officeCopyTexts();
        // Kept by hand: a fixed key the office starts to use is checked only once it is added
        // here.
        QStringList keys{"ov3_load_title", "ov3_phrases", "ov3_app_forbidden", "ov3_app_offline", "ov3_app_retry",
                         "feed_start", "feed_event", "feed_event_ai_reply", "feed_event_report", "feed_event_other",
                         "feed_arrive", "feed_leave", "feed_fab_start", "work_report", "work_ocr",
                         "work_task", "st_recent", "st_work", "room_department", "room_clients", "room_fab",
                         "ov3_upper_lobby", "ov3_upper_corridor", "ov3_room_builds", "ov3_b_build", "ov3_b_emu",
                         "ov3_b_builder", "ov3_b_emu_actor", "ov3_b_done", "ov3_b_failed", "ov3_done", "ov3_fail",
                         "ov3_feed_start", "ov3_feed_done", "ov3_feed_fail", "ov3_feed_build_start", "ov3_feed_build_done",
                         "ov3_feed_build_fail", "ov3_feed_recep", "ov3_queue_pos", "ov3_team_name", "ov3_recep_team_name",
                         "ov3_recep_sign", "ov3_recep_attendant", "ov3_recep_serving", "ov3_recep_waiting",
                         "ov3_recep_wait_for", "ov3_recep_call", "ov3_sign_builds", "ov3_sign_wait", "ov3_p_counts",
                         "ov3_p_unavailable", "ov3_p_user", "ov3_reason_error"};
        // Composed keys: phases and reasons of the demo work queue, and every plain room of the
        // demo office ("room_" + key).
        for (const char* phase : {"reading", "editing", "working", "paused", "quota"}) keys << QStringLiteral("ov3_phase_") + QLatin1String(phase);
        for (const char* reason : {"tests", "audit"}) keys << QStringLiteral("ov3_reason_") + QLatin1String(reason);
        const auto world = built(demoLayout());
        for (const ORoom& r : world->rooms) {
            const QString& k = r.key;
            // Passes over rooms whose key holds a colon, those with a key starting in "f" while
            // upper is above 0, and those with game or product set. An "f" key with upper at 0 is
            // still checked.
            if (k.startsWith(u"dept:") || k.startsWith(u"zrc:") || k.startsWith(u"saas:") || k.startsWith(u"game:") ||
                k.startsWith(u"fabp:") || (r.upper > 0 && k.startsWith(u'f')) || k.contains(u':') || r.game || r.product)
                continue;
            keys << QStringLiteral("room_") + k;
        }
        // The first missing key ends the test with its name as the message, so several missing
        // ones show up one run at a time.
        for (const QString& k : keys) QVERIFY2(texts.contains(k), qPrintable(k));
    }
};

QUILTA_TEST(OfficeCopyTest)
#include "test_office_copy.moc"
