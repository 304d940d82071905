/*
 * Feeds small JSON texts to the readers of the media records and compares what comes out, with the
 * stress on missing, mistyped and out-of-range values. J() supplies the parsed JSON, a fromJson
 * call turns it into a record, and whole-record comparisons catch a value that lands in the wrong
 * field. Qt Test runs the private slots one by one, and a slot whose name ends in _data fills the
 * rows for the slot it is named after. The catalogue state is checked through copyWith, which
 * derives a new state from an old one. The .moc include has to stay at the end because the
 * Q_OBJECT class is declared in this source file.
 */
#include "core/models/media_records.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

using namespace quilta::test;

namespace {
// Addresses in raw strings are written "https:\/\/…": moc would read a bare "//" there as a comment.
}  // namespace

class TestMediaRecords : public QObject {
    Q_OBJECT
private slots:
    // The reader gives no record for an empty map, a list or null, but one known key is enough to
    // get one, with the other fields at their defaults.
    void attachmentMedia() {
        QVERIFY(!AttachmentMedia::fromJson(QJsonObject{}));
        QVERIFY(!AttachmentMedia::fromJson(J("[1]")));
        QVERIFY(!AttachmentMedia::fromJson(J("null")));
        const auto processing = AttachmentMedia::fromJson(J(R"({"status": "processing"})"));
        QVERIFY(processing && processing->preparing() && !processing->ready());
        QVERIFY(processing->waveform.isEmpty());
        // "queued" counts as preparing just like "processing".
        QVERIFY(AttachmentMedia::fromJson(J(R"({"status": "queued"})"))->preparing());
        // The status is compared case-sensitively, so "Ready" still gives a record but does not
        // make it ready.
        QVERIFY(!AttachmentMedia::fromJson(J(R"({"status": "Ready"})"))->ready());
        // Numbers may arrive as text or as reals: "100" becomes 100, "1280" becomes 1280, and
        // 61000.7 loses its fraction to give 61000.
        const auto full = AttachmentMedia::fromJson(J(R"({"status": "ready", "poster_url": "/p.jpg", "play_url": "/v.m3u8",
            "progress": "100", "duration_ms": 61000.7, "width": "1280", "height": 720})"));
        QCOMPARE(*full, (AttachmentMedia{"ready", "/p.jpg", "/v.m3u8", 100, 61000, 1280, 720, {}}));
        // Junk values read as their defaults.
        const auto junk = AttachmentMedia::fromJson(J(R"({"status": 5, "progress": "x", "width": [], "poster_url": {}})"));
        // A number in a text field is turned into its text, while a text that is no number reads
        // as 0 in a number field.
        QCOMPARE(junk->status, "5");
        QCOMPARE(junk->progress, 0);
        QCOMPARE(junk->width, 0);
    }

    void waveform_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<int>>("expected");
        // Values are held within 0 to 100, so -5 gives 0 and "120" gives 100. Unreadable entries
        // become 0 instead of being dropped, which keeps the later samples in their places.
        QTest::newRow("mixed") << QByteArray(R"([-5, 50.7, "120", "x", null])") << QList<int>{0, 50, 100, 0, 0};
        // Texts are trimmed and may be hexadecimal, so "0x10" is 16. A fraction is cut off only in
        // a real number: 50.7 gives 50 above, but the text "12.5" gives 0.
        QTest::newRow("texts") << QByteArray(R"([" 7 ", "0x10", "12.5", true, [], {}])") << QList<int>{7, 16, 0, 0, 0, 0};
        // Values beyond the integer range must end up at the nearer limit, as a plain cast of
        // 1e300 to an integer would be undefined.
        QTest::newRow("huge") << QByteArray(R"([1e300, -1e300, 9223372036854775807])") << QList<int>{100, 0, 100};
        QTest::newRow("not a list") << QByteArray(R"("1,2,3")") << QList<int>{};
    }
    void waveform() {
        QFETCH(QByteArray, json);
        QFETCH(QList<int>, expected);
        // The waveform is the only key here, which is still enough for a record, so the result can
        // be dereferenced even in the row that is not a list.
        const auto media = AttachmentMedia::fromJson(QJsonObject{{"waveform", J(json)}});
        QCOMPARE(media->waveform, expected);
    }

    // Presence hangs on kind alone: it must read as a text that is neither empty nor "null". The
    // number 1 passes because it reads as "1".
    void linkMedia_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::newRow("no kind") << QByteArray(R"({"play_url": "/v"})") << false;
        QTest::newRow("kind null text") << QByteArray(R"({"kind": "null"})") << false;
        QTest::newRow("kind empty") << QByteArray(R"({"kind": ""})") << false;
        QTest::newRow("kind json null") << QByteArray(R"({"kind": null})") << false;
        QTest::newRow("not a map") << QByteArray(R"(["video"])") << false;
        QTest::newRow("none") << QByteArray("null") << false;
        QTest::newRow("video") << QByteArray(R"({"kind": "video"})") << true;
        QTest::newRow("numeric kind") << QByteArray(R"({"kind": 1})") << true;
    }
    void linkMedia() {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QCOMPARE(LinkMedia::fromJson(J(json)).has_value(), present);
    }
    void linkMediaFields() {
        // The flags accept both "1" and "true" as texts, and the duration is read from text as
        // well.
        const auto m = LinkMedia::fromJson(J(R"({"kind": "youtube", "provider": "YouTube", "play_url": "/p", "open_url": "/o",
            "thumbnail_url": "/t", "hls": "1", "is_short": "true", "duration_ms": "5000"})"));
        QCOMPARE(*m, (LinkMedia{"youtube", "YouTube", "/p", "/o", "/t", true, true, 5000}));
    }

    void linkPreview() {
        // The second argument is the address that was asked for. It fills url here because the map
        // has none of its own.
        const auto p = LinkPreview::fromJson(J(R"({"title": "T", "description": "D", "image_url": "/i", "site_name": "S",
            "media": {"kind": "video", "play_url": "/v"}})"), "https://asked/");
        QVERIFY(p);
        QCOMPARE(p->url, "https://asked/");
        QCOMPARE(p->title, "T");
        QCOMPARE(p->description, "D");
        QCOMPARE(p->imageUrl, "/i");
        QCOMPARE(p->siteName, "S");
        QVERIFY(p->media && p->media->playUrl == "/v");
        QCOMPARE(LinkPreview::fromJson(J(R"({"url": "https:\/\/final/", "media": {"play_url": "/v"}})"), "https://asked/")->url, "https://final/");
        // Media without a kind is dropped on its own; the preview around it survives, as the
        // comparison before this one shows.
        QVERIFY(!LinkPreview::fromJson(J(R"({"url": "https:\/\/final/", "media": {"play_url": "/v"}})"), "x")->media);
        // An empty address gives no preview.
        QVERIFY(!LinkPreview::fromJson(J(R"({"url": "", "title": "T"})"), "https://asked/"));
        QVERIFY(!LinkPreview::fromJson(J("null"), ""));
        // A list has no readable fields, yet the asked address is enough to keep the preview, with
        // an empty title.
        QCOMPARE(LinkPreview::fromJson(J("[1]"), "https://asked/")->title, "");
    }

    void mediaItem() {
        // The second argument is the kind to use when the map has none or holds null. Ids are kept
        // as trimmed text, so " 12 " becomes "12".
        const MediaItem item = MediaItem::fromJson(J(R"({"id": " 12 ", "alt": "cat"})"), "gif");
        QCOMPARE(item.id, "12");
        QCOMPARE(item.kind, "gif");
        QCOMPARE(item.alt, "cat");
        QCOMPARE(MediaItem::fromJson(J(R"({"kind": null})"), "gif").kind, "gif");
        QCOMPARE(MediaItem::fromJson(J(R"({"kind": "sticker"})"), "gif").kind, "sticker");
        const MediaItem full = MediaItem::fromJson(J(R"({"id": 7, "kind": "emoji", "alt": "a", "value": "😀", "url": "/u",
            "preview_url": "/p", "animated": 1, "favorite": "true"})"), "gif");
        QCOMPARE(full, (MediaItem{"7", "emoji", "a", "😀", "/u", "/p", true, true}));
        const MediaItem off = full.withFavorite(false);
        QVERIFY(!off.favorite);
        // withFavorite returns a changed copy. Switching the flag off and on again must give back
        // an equal item, which proves that no other field is touched.
        QCOMPARE(off.withFavorite(true), full);
        // Input that is not a map still gives an item, empty except for the kind passed in.
        QCOMPARE(MediaItem::fromJson(J("\"junk\""), "emoji"), (MediaItem{"", "emoji", "", "", "", "", false, false}));
    }

    void mediaCategory() {
        QCOMPARE(MediaCategory::fromJson(J(R"({"id": "smileys", "icon": "😀", "label": "Smileys"})")), (MediaCategory{"smileys", "😀", "Smileys"}));
        // The number 3 becomes the text "3", and a null icon or a missing label reads as empty
        // text.
        QCOMPARE(MediaCategory::fromJson(J(R"({"id": 3, "icon": null})")), (MediaCategory{"3", "", ""}));
        QCOMPARE(MediaCategory::fromJson(J("5")), MediaCategory{});
    }

    void catalogState() {
        const MediaCatalogState initial;
        QCOMPARE(initial.kind, "emoji");
        QVERIFY(!initial.cursor && !initial.hasMore && !initial.loading && !initial.error && initial.items.isEmpty());

        MediaCatalogState page = initial;
        page.kind = "gif";
        page.query = "cat";
        page.category = "animals";
        // The cursor is a separate argument and replaces the old one on each copy, while a field
        // left out of the braces keeps its value.
        page = page.copyWith(40, {.items = QList<MediaItem>{MediaItem::fromJson(QJsonObject{{"id", "1"}}, "gif")}, .hasMore = true});
        QCOMPARE(page.cursor, std::optional<qint64>(40));
        QCOMPARE(page.items.size(), 1);
        QVERIFY(page.hasMore);

        // Passing nullopt clears the cursor 40 instead of keeping it. A caller that wants to keep
        // its place has to pass the cursor again.
        const MediaCatalogState loading = page.copyWith(std::nullopt, {.loading = true});
        QVERIFY(!loading.cursor);
        QCOMPARE(loading.items, page.items);
        QVERIFY(loading.loading && loading.hasMore && !loading.error);
        QCOMPARE(loading.kind, "gif");
        QCOMPARE(loading.query, "cat");
        QCOMPARE(loading.category, "animals");
        QCOMPARE(loading.copyWith(std::nullopt, {.loading = false, .error = true}).error, true);
    }
};
QUILTA_TEST(TestMediaRecords)

#include "test_media_records.moc"
