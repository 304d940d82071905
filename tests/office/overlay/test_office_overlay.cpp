// The overlay's texts and pictures: amounts in yen, picture addresses, feed times, the label and
// sprite caches, name tags, room plates and balloons.
#include "office/overlay/office_labels.h"
#include "office/overlay/office_texts.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"
#include "office/office_live_util.h"
#include "office/office_sim_util.h"
#include "support/test_registry.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>

using namespace quilta::office;
using namespace quilta::test::office;

namespace {

// The intent stays null unless a kind is passed, and tagPlacement uses that difference to tell a
// busy character from an idle one. The record's data is an empty object, so anything read from it,
// such as a presence, has to be inserted by the test itself.
OActorP overlayActor(const QString& kind, qint64 id, const QString& name, double x, double y, const QString& intent = {}) {
    auto a = std::make_shared<OActor>(kind, id, QJsonObject());
    a->name = name;
    a->x = x;
    a->y = y;
    a->visible = true;
    if (!intent.isEmpty()) {
        a->intent = std::make_shared<OIntent>();
        a->intent->kind = intent;
    }
    return a;
}

}  // namespace

// Qt Test calls a slot named X_data first and then runs X once for each row it adds, so a border
// case is added as a row and not as new code. Each test builds its own caches, scene and painter,
// because many checks count cache misses from zero and a shared cache would make them depend on
// the order of the tests.
class OfficeOverlayTest : public QObject {
    Q_OBJECT
private slots:
    void yen_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("millions") << 1234567.4 << QStringLiteral("1,234,567 ¥");
        QTest::newRow("999") << 999.0 << QStringLiteral("999 ¥");
        QTest::newRow("1000") << 1000.0 << QStringLiteral("1,000 ¥");
        QTest::newRow("0") << 0.0 << QStringLiteral("0 ¥");
        // Together with the -1234.5 row this fixes the rounding: halves go away from zero, so 2.5
        // gives 3 and -1234.5 gives -1,235. Rounding half to even would give 2 here.
        QTest::newRow("half up") << 2.5 << QStringLiteral("3 ¥");
        // The minus sign must not count as a digit when the groups of three are formed, or -123
        // would come out as "-,123".
        QTest::newRow("negative three digits") << -123.0 << QStringLiteral("-123 ¥");
        QTest::newRow("negative grouped") << -1234.5 << QStringLiteral("-1,235 ¥");
    }
    void yen() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(officeYen(amount), text);
    }

    void absolute_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        // The base has no slash at its end, so the joining slash comes from the function when the
        // path lacks one. The two rows "img/a.png" and "/img/a.png" must end in the same address,
        // with one slash between host and path.
        const QString base = QStringLiteral("https://biz.example");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("no slash") << "img/a.png" << base + "/img/a.png";
        QTest::newRow("slash") << "/img/a.png" << base + "/img/a.png";
        QTest::newRow("https") << "https://cdn.example/a.png" << "https://cdn.example/a.png";
        QTest::newRow("http") << "http://cdn.example/a.png" << "http://cdn.example/a.png";
        // The first four letters are not enough to make an address absolute. "httpfoo" has no
        // "://" after them and so is joined to the base like any other path.
        QTest::newRow("httpfoo is a path") << "httpfoo" << base + "/httpfoo";
        // Just http and https addresses pass through unchanged in these rows. A file address
        // becomes a path on the server, so a picture field cannot make the program open a local
        // file.
        QTest::newRow("other scheme is a path") << "file:///etc/passwd" << base + "/file:///etc/passwd";
    }
    void absolute() {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QCOMPARE(officeAbsUrl(path, QStringLiteral("https://biz.example")), url);
    }

    // The rows vary one part of the origin at a time: host, scheme and port. All three have to
    // agree before an address counts as the server's own.
    void credentialsOnlyToTheServer_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("same");
        QTest::newRow("server") << "https://biz.example/a.png" << true;
        // 443 is the port https uses when none is written, so this address and the base without a
        // port are the same origin. Comparing the two texts would wrongly call them different.
        QTest::newRow("server default port") << "https://biz.example:443/a.png" << true;
        QTest::newRow("other host") << "https://evil.example/a.png" << false;
        QTest::newRow("other scheme") << "http://biz.example/a.png" << false;
        // This address starts with the full text of the base, so a plain prefix test would accept
        // it. The host has to be compared as a whole.
        QTest::newRow("look-alike") << "https://biz.example.evil.example/a.png" << false;
    }
    void credentialsOnlyToTheServer() {
        QFETCH(QString, url);
        QFETCH(bool, same);
        QCOMPARE(officeSameOrigin(url, QStringLiteral("https://biz.example")), same);
    }

    void badge_data() {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("url");
        const QString icons = QStringLiteral("https://b.example/assets/vareno-app-badges/icons/");
        QTest::newRow("telmo") << "saas:telmo" << icons + "telmo.png";
        // The hub has a badge although its key lacks the "saas:" prefix, and the file name is not
        // taken from the key.
        QTest::newRow("hub") << "hub" << icons + "dorvex.png";
        // The underscore of the product key becomes a hyphen in the file name: dorvex_home is
        // looked up as dorvex-home.png.
        QTest::newRow("dorvex_home") << "saas:dorvex_home" << icons + "dorvex-home.png";
        QTest::newRow("unknown product") << "saas:nope" << QString();
        QTest::newRow("cafe") << "cafe" << QString();
    }
    void badge() {
        QFETCH(QString, room);
        QFETCH(QString, url);
        // A room without a badge gives an empty optional. value_or turns it into an empty string,
        // so the rows for "saas:nope" and "cafe" can state their expectation as an empty address.
        QCOMPARE(officeLogoOf(room, QStringLiteral("https://b.example")).value_or(QString()), url);
    }

    void photoAddresses() {
        const QJsonObject world{{QStringLiteral("avatars"), QJsonObject{{QStringLiteral("7"), QStringLiteral("u/7.jpg")}}}};
        const OActorP p = overlayActor(QStringLiteral("person"), 7, QStringLiteral("Ana"), 0, 0);
        // Avatars are keyed by the id written as text, so person 7 is found under "7". The stored
        // path is relative and comes back joined to the base.
        QCOMPARE(officePhotoOf(p.get(), world, QStringLiteral("https://b.example")).value_or(QString()),
                 QStringLiteral("https://b.example/u/7.jpg"));
        const OActorP anon = overlayActor(QStringLiteral("task"), 8, QStringLiteral("Bo"), 0, 0);
        // The presence carries both a photo and the anonymous flag, so the check below shows that
        // the flag wins over a photo that is there to be used.
        anon->data.insert(QStringLiteral("presence"),
                          QJsonObject{{QStringLiteral("anonymous"), true}, {QStringLiteral("photo"), QStringLiteral("/x.png")}});
        QVERIFY(!officePhotoOf(anon.get(), world, QStringLiteral("https://b.example")));
        QVERIFY(!officePhotoOf(nullptr, world, QStringLiteral("https://b.example")));
    }

    void feedTimeIsJapanTime() {
        // 23:59:30 UTC plus nine hours is 08:59:30 on the next day. The expected 08:59 shows both
        // that the date may roll over and that seconds are cut off, since rounding would give
        // 09:00.
        const QDateTime at(QDate(2026, 3, 1), QTime(23, 59, 30), Qt::UTC);
        QCOMPARE(officeFeedTime(at), QStringLiteral("08:59"));
        // The leading # is optional. The three-digit short form is not expanded to six digits:
        // "#abc" gives the fixed grey 94a3b8 and not aabbcc.
        QCOMPARE(officeHex(QStringLiteral("57b8ff")), officeHex(QStringLiteral("#57b8ff")));
        QCOMPARE(officeHex(QStringLiteral("#abc")), QColor(0x94, 0xa3, 0xb8));
    }

    void labelCacheDropsWholePast400() {
        AiLabelCache cache;
        const AiTextStyle style{13, 0xFFFFFFFFu, 700};
        // The limit is tested before a new entry goes in, so the 401st label is still added to a
        // cache holding 400. The next miss finds 401 entries, empties the cache and leaves just
        // the new label, which is why the size then drops to 1.
        for (int i = 0; i < 401; ++i) cache.get(QString::number(i), style, 160);
        QCOMPARE(cache.size(), 401);
        cache.get(QStringLiteral("0"), style, 160);  // a hit keeps everything
        QCOMPARE(cache.size(), 401);
        cache.get(QStringLiteral("new"), style, 160);
        QCOMPARE(cache.size(), 1);
        // The key writes size and width with one decimal and the colour as a decimal number:
        // 0xFF000000 is 4278190080. Values that differ past the first decimal therefore get the
        // same key.
        QCOMPARE(AiLabelCache::keyOf(QStringLiteral("a"), AiTextStyle{13, 0xFF000000u, 700}, 160),
                 QStringLiteral("a|13.0|4278190080|700|160.0"));
        // A text seen before the drop is laid out anew, never taken from what was dropped.
        const qint64 misses = cache.misses;
        const AiLabel& again = cache.get(QStringLiteral("5"), style, 160);
        QCOMPARE(cache.misses, misses + 1);
        QCOMPARE(again.shown(), QStringLiteral("5"));
    }

    // Look-ups go by the values themselves: the same values find the same label, a missing colour
    // or weight is not any colour or weight, and values the key writes alike share one entry.
    void labelLookUpsByValue() {
        AiLabelCache cache;
        const AiTextStyle style{13, 0xFFFFFFFFu, 700};
        // The reference is held while five more labels are added, and its address is compared
        // again at the end. The cache must therefore keep entries where they are when it grows;
        // storage that moves its elements would leave this reference dangling.
        const AiLabel& ana = cache.get(QStringLiteral("Ana"), style, 160);
        QCOMPARE(&cache.get(QStringLiteral("Ana"), style, 160), &ana);
        QCOMPARE(cache.misses, 1);
        // Each of the next five calls changes one value against the first label, so the misses go
        // from 1 to 6. A missing colour has to stay distinct from colour 0, and a missing weight
        // from 400, or two of these calls would share an entry.
        cache.get(QStringLiteral("Ana"), AiTextStyle{13, std::nullopt, 700}, 160);
        cache.get(QStringLiteral("Ana"), AiTextStyle{13, 0u, 700}, 160);
        cache.get(QStringLiteral("Ana"), AiTextStyle{13, 0xFFFFFFFFu, std::nullopt}, 160);
        cache.get(QStringLiteral("Ana"), AiTextStyle{13, 0xFFFFFFFFu, 400}, 160);
        cache.get(QStringLiteral("Ana"), style, 161);
        QCOMPARE(cache.misses, 6);
        // This width is a different double from 160, but with one decimal both are written 160.0.
        // It must find the first label, so a width that carries a tiny rounding error does not
        // cause a new layout.
        QCOMPARE(&cache.get(QStringLiteral("Ana"), style, 160.00000000000003), &ana);
        QCOMPARE(cache.misses, 6);
        QCOMPARE(cache.size(), 6);
        // After dispose the cache can still be used: the same text is laid out again, which counts
        // as the seventh miss. The reference taken at the start must not be read from here on.
        cache.dispose();
        QCOMPARE(cache.get(QStringLiteral("Ana"), style, 160).shown(), QStringLiteral("Ana"));
        QCOMPARE(cache.misses, 7);
    }

    // A crowded office keeps every name laid out: the caches grow with the characters shown.
    void crowdKeepsItsNamesBetweenFrames() {
        AiLabelCache cache;
        std::vector<OActorP> crowd;
        // The crowd stands in 5 rows of 100, 30 px apart. x runs from 40 to 3010 and y from 40 to
        // 160, so at zoom 1 everyone is inside the 3200 by 300 view.
        for (int i = 0; i < 500; ++i)
            crowd.push_back(overlayActor(QStringLiteral("person"), i, QStringLiteral("N%1").arg(i), 40 + 30 * (i % 100), 40 + 30 * (i / 100)));
        const auto first = officeTagPlan(crowd, {}, 0, 0, 1, QSizeF(3200, 300), 1, cache);
        const qint64 laidOut = cache.misses;
        // More than 400 names are at stake here, the number at which a fresh cache empties itself.
        // Without a raised limit the second plan would lay names out again, and the unchanged miss
        // count below would fail.
        QVERIFY(laidOut >= 400);
        const auto second = officeTagPlan(crowd, {}, 0, 0, 1, QSizeF(3200, 300), 1, cache);
        QCOMPARE(second.size(), first.size());
        QCOMPARE(cache.misses, laidOut);
        QVERIFY(cache.limit >= 1000);
        OfficeSpriteCache sprites;
        // A fresh sprite cache holds 320 images. Once fitted for 500 characters it has to keep all
        // 600 made here, including the very first, "0".
        sprites.fitFor(500);
        for (int i = 0; i < 600; ++i) sprites.sprite(QString::number(i), {}, 4, 4, 1);
        QCOMPARE(sprites.size(), 600);
        QVERIFY(sprites.contains(OfficeSpriteCache::keyOf(QStringLiteral("0"), 1)));
    }

    // The width is checked after the cut, so the ellipsis itself has to fit in the 60 as well.
    // Adding it to a text that already fills the width would break the last check.
    void labelIsCutWithEllipsis() {
        AiLabelCache cache;
        const AiLabel& l = cache.get(QStringLiteral("A very long room name that does not fit"), AiTextStyle{13, {}, 700}, 60);
        QVERIFY(l.cut());
        QVERIFY(l.shown().endsWith(QStringLiteral("…")));
        QVERIFY(l.width() <= 60);
    }

    void spriteCacheLeastRecentlyUsed() {
        OfficeSpriteCache cache;
        int drawn = 0;
        const auto draw = [&](QPainter&) { ++drawn; };
        // This fills the cache exactly to its limit of 320 without dropping anything, so the next
        // new image is the one that forces the first removal.
        for (int i = 0; i < 320; ++i) cache.sprite(QString::number(i), draw, 10, 10, 1);
        QCOMPARE(cache.size(), 320);
        cache.sprite(QStringLiteral("0"), draw, 10, 10, 1);  // used again: now the newest
        QCOMPARE(drawn, 320);
        // Image "0" was touched just before, so "1" is now the oldest and has to go. If a hit did
        // not renew an entry's place, "0" would be dropped instead and the two checks below would
        // fail.
        cache.sprite(QStringLiteral("new"), draw, 10, 10, 1);
        QCOMPARE(cache.size(), 320);
        QVERIFY(cache.contains(OfficeSpriteCache::keyOf(QStringLiteral("0"), 1)));
        QVERIFY(!cache.contains(OfficeSpriteCache::keyOf(QStringLiteral("1"), 1)));
        // Device pixels follow the ratio; another ratio is another image.
        const QImage& img = cache.sprite(QStringLiteral("0"), draw, 10.2, 5, 2);
        // The size in device pixels is rounded up so that the drawing is not clipped: 10.2 times 2
        // is 20.4 and becomes 21, while 5 times 2 is exactly 10. It is drawing number 322: 320 to
        // fill the cache, one for "new" and this one.
        QCOMPARE(img.size(), QSize(21, 10));
        QCOMPARE(drawn, 322);
        // The ratio is added last with two decimals, so a name that itself contains "|" can be
        // used as it is.
        QCOMPARE(OfficeSpriteCache::keyOf(QStringLiteral("T|x"), 2), QStringLiteral("T|x|2.00"));
    }

    // Large images (long names on a screen of pixel ratio 2) fill the cache's bytes long before
    // its count: the oldest go, the bytes stay within the limit, the newest is always kept.
    void spriteCacheBoundedByBytes() {
        OfficeSpriteCache cache;
        const auto draw = [](QPainter&) {};
        // One image is 1024 by 512 device pixels at 4 bytes each, which is 2 MiB. The hundred
        // images ask for 200 MiB in all, although 100 is far below the count limit of 320.
        for (int i = 0; i < 100; ++i) cache.sprite(QString::number(i), draw, 512, 256, 2);  // 2 MiB each
        QVERIFY(cache.bytes() <= cache.byteLimit);
        // The cache must also not drop too much. With images of 2 MiB, less than one more image
        // may be missing to the limit, and the next check turns this into a count by whole
        // division.
        QVERIFY(cache.bytes() > cache.byteLimit - 2 * 1024 * 1024 - 1);
        QCOMPARE(cache.size(), int(cache.byteLimit / (2 * 1024 * 1024)));
        QVERIFY(cache.contains(OfficeSpriteCache::keyOf(QStringLiteral("99"), 2)));
        QVERIFY(!cache.contains(OfficeSpriteCache::keyOf(QStringLiteral("0"), 2)));
        // One image larger than the whole limit is still drawn (and kept alone).
        const QImage& huge = cache.sprite(QStringLiteral("huge"), draw, 4096, 2048, 2);
        QCOMPARE(huge.size(), QSize(8192, 4096));
        QCOMPARE(cache.size(), 1);
        cache.dispose();
        QCOMPARE(cache.bytes(), 0);
    }

    void tagWords_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("initial");
        // Eleven letters are cut to eight plus the ellipsis, nine characters in all. "Alexandra"
        // has exactly nine and stays whole, so nine is the longest word shown uncut.
        QTest::newRow("long first name") << "Christopher Walker" << QStringLiteral("Christop…") << "C";
        QTest::newRow("two words") << "Anna Lisa" << "Anna" << "A";
        // The wide space U+3000 separates words like a normal blank. Japanese names are often
        // written with it, and splitting at the ASCII blank alone would take the full name as one
        // word.
        QTest::newRow("ideographic space") << QStringLiteral("山田\u3000太郎") << QStringLiteral("山田") << QStringLiteral("山");
        // Leading blanks are skipped before the first word is taken, and the initial is
        // upper-cased by Unicode rules, so é becomes É.
        QTest::newRow("accented after blanks") << QStringLiteral("  élan vital") << QStringLiteral("élan") << QStringLiteral("É");
        QTest::newRow("nine letters kept") << "Alexandra" << "Alexandra" << "A";
        // An empty name gives an empty word but still an initial, "?", so whatever shows the
        // initial has something to draw.
        QTest::newRow("empty") << "" << "" << "?";
    }
    void tagWords() {
        QFETCH(QString, name);
        QFETCH(QString, word);
        QFETCH(QString, initial);
        QCOMPARE(officeTagWord(name), word);
        QCOMPARE(officeInitial(name), initial);
    }

    // The border belongs to the names: at exactly 0.8 they are shown, and just below it the tag
    // shrinks to a dot.
    void tagsCompactBelowZoom08_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("labels");
        QTest::newRow("0.79 dots") << 0.79 << false;
        QTest::newRow("0.8 names") << 0.8 << true;
    }
    void tagsCompactBelowZoom08() {
        QFETCH(double, zoom);
        QFETCH(bool, labels);
        AiLabelCache cache;
        const std::vector<OActorP> actors{overlayActor(QStringLiteral("agent"), 1, QStringLiteral("Nova Bot"), 200, 200)};
        const auto plan = officeTagPlan(actors, {}, 0, 0, zoom, QSizeF(1280, 800), 1, cache);
        QCOMPARE(plan.size(), size_t(1));
        QCOMPARE(plan[0].labelShown, labels);
        // The initial goes with the label: it is filled when the name is shown and left empty for
        // a dot. The actor gets an entry in the plan either way.
        QCOMPARE(plan[0].initial.isEmpty(), !labels);
        QCOMPARE(plan[0].tagColor, QStringLiteral("#3a4152"));
    }

    void nicknameLabelNameInitial() {
        AiLabelCache cache;
        const std::vector<OActorP> actors{overlayActor(QStringLiteral("person"), 5, QStringLiteral("Roberto Silva"), 200, 200)};
        // Nicknames are keyed by the actor's id as text. The nickname replaces the label, while
        // the initial still comes from the real name, so "Beto" appears next to an R and not a B.
        const QJsonObject nicks{{QStringLiteral("5"), QStringLiteral("Beto")}};
        const auto plan = officeTagPlan(actors, nicks, 0, 0, 1, QSizeF(1280, 800), 1, cache);
        QCOMPARE(plan.at(0).label, QStringLiteral("Beto"));
        QCOMPARE(plan.at(0).initial, QStringLiteral("R"));
    }

    void tagPlacement() {
        AiLabelCache cache;
        // Idle first in the list, busy second: the busy one is placed first and keeps the spot.
        const OActorP idle = overlayActor(QStringLiteral("person"), 1, QStringLiteral("Idle"), 300, 300);
        const OActorP busy = overlayActor(QStringLiteral("person"), 2, QStringLiteral("Busy"), 300, 300, QStringLiteral("work"));
        // At zoom 1 the tag line is 2 px below the actor, so this one is at 29, too near the top
        // of the view, and gets no tag. That is why the plan has two entries for three actors.
        const OActorP high = overlayActor(QStringLiteral("person"), 3, QStringLiteral("High"), 500, 27);  // sy 29
        const auto plan = officeTagPlan({idle, busy, high}, {}, 0, 0, 1, QSizeF(1280, 800), 1, cache);
        QCOMPARE(plan.size(), size_t(2));
        QCOMPARE(plan[0].actor, busy.get());
        QCOMPARE(plan[0].rect.top(), 302.0);
        const OTagSizes z = officeTagSizes(1, 1);
        QCOMPARE(plan[1].actor, idle.get());
        // Both actors stand at y 300, so both tags would start at 302. The first one placed keeps
        // that position and the other moves down by one step of z.T + z.G instead of being
        // dropped.
        QCOMPARE(plan[1].rect.top(), 302.0 + z.T + z.G);
    }

    // Three characters on one spot: the first tag under the feet, the second just below it, the
    // third just below that (each touching the one above across the gap): all three are placed,
    // wherever the spot is and at every label scale (the edges are sums that round differently).
    void threeOnOneSpotAllGetTags_data() {
        QTest::addColumn<double>("scale");
        // The scales lie below, at and above 1, so that the sums of tag edges round in different
        // ways.
        for (const double s : {0.6, 1.0, 1.25, 1.5, 1.6}) QTest::newRow(qPrintable(QStringLiteral("scale %1").arg(s))) << s;
    }
    void threeOnOneSpotAllGetTags() {
        QFETCH(double, scale);
        AiLabelCache cache;
        const OTagSizes z = officeTagSizes(scale, 1);
        int refused = 0;
        for (int i = 0; i < 200; ++i) {
            // The 200 spots move by fractions, from (100, 60) to about (836, 319), and stay well
            // inside the view. A refusal can therefore come just from the tags meeting each other
            // and not from the view's edge.
            const double x = 100 + i * 3.7, y = 60 + i * 1.3;
            std::vector<OActorP> three;
            for (int k = 0; k < 3; ++k) three.push_back(overlayActor(QStringLiteral("agent"), k, QStringLiteral("Agent"), x, y));
            const auto plan = officeTagPlan(three, {}, 0, 0, 1, QSizeF(1280, 800), scale, cache);
            // Failures are counted and the loop goes on, so the final check reports how many of
            // the 200 spots failed. It also keeps plan[2] from being read when there is no third
            // entry.
            if (plan.size() != 3) {
                ++refused;
                continue;
            }
            QVERIFY(plan[2].labelShown);
            // QCOMPARE compares doubles with a small relative tolerance, so the two sums may
            // differ in their last bits and still pass.
            QCOMPARE(plan[2].rect.top(), plan[0].rect.top() + 2 * (z.T + z.G));
        }
        QCOMPARE(refused, 0);
    }

    void crowdedSpotLeavesSomeWithoutTag() {
        AiLabelCache cache;
        std::vector<OActorP> crowd;
        // Thirty tags compete for the few places around one spot. Some actors must go without, and
        // the tags that are placed may touch but not cover each other; QRectF::intersects is false
        // for rectangles that just share an edge.
        for (int i = 0; i < 30; ++i) crowd.push_back(overlayActor(QStringLiteral("agent"), i, QStringLiteral("Agent"), 300, 300));
        const auto plan = officeTagPlan(crowd, {}, 0, 0, 1, QSizeF(1280, 800), 1, cache);
        QVERIFY(plan.size() < crowd.size());
        for (size_t i = 0; i < plan.size(); ++i)
            for (size_t j = i + 1; j < plan.size(); ++j) QVERIFY(!plan[i].rect.intersects(plan[j].rect));
    }

    // Long room signs ("Builds · …") are cut to their room: no plate runs into the next one.
    void platesDoNotOverlap_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("height");
        QTest::newRow("0.6 small") << 0.6 << 600;
        QTest::newRow("1 tall") << 1.0 << 1400;
        QTest::newRow("1.5") << 1.5 << 1080;
    }
    void platesDoNotOverlap() {
        QFETCH(double, zoom);
        QFETCH(int, height);
        LiveScene scene;
        // The live data is applied to the layer because some plates get their " · " sign from it.
        // Without a sign the strict check at the end of the test would fail.
        scene.layer->apply(v3First());
        OfficeOverlayPainter op;
        QImage img(3200, height, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        OfficeOverlayFrame f;
        f.world = scene.world.get();
        f.sim = scene.sim.get();
        f.layer = scene.layer.get();
        f.zoom = zoom;
        f.size = QSizeF(img.size());
        // Each room gets a title too long for its plate, so the cut is needed almost everywhere
        // and an uncut title would run into its neighbour.
        f.roomName = [](const ORoom& room) -> QString { return room.key + QStringLiteral(" room with a rather long title"); };
        // Remembers whether a plate with a " · " sign came up at all. Without it the test could
        // pass on plain plates and say nothing about the signed ones it is meant for.
        bool signed_ = false;
        // The view goes down the whole world, whose tiles are 16 px, in steps of half its own
        // height. At zoom 0.6 and height 600 it covers 1000 world px and moves 500, so a plate cut
        // by one view's edge is seen further in by the next.
        for (double top = 0; top < 16.0 * scene.world->H; top += height / zoom / 2) {
            f.top = top;
            op.overlayLabels(p, f);
            for (const QString& key : op.drawn.plates) signed_ = signed_ || key.contains(QStringLiteral(" · "));
            // The plates come first among the drawn rectangles (the name tags follow).
            const size_t plates = std::min(op.drawn.rects.size(), size_t(op.drawn.plates.size()));
            for (size_t i = 0; i < plates; ++i)
                for (size_t j = i + 1; j < plates; ++j)
                    QVERIFY2(!op.drawn.rects[i].intersects(op.drawn.rects[j]),
                             qPrintable(op.drawn.plates.value(int(i)) + QStringLiteral(" / ") + op.drawn.plates.value(int(j))));
        }
        QVERIFY(signed_);
    }

    // A room that starts left of the view (or ends right of it) keeps its plate whole inside the
    // view, moved in from the edge and cut with "…" to the part in view; the plate was cut at the
    // view's edge.
    void platesStayWholeInsideTheView_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("width");
        QTest::newRow("1, wide") << 1.0 << 1280;
        QTest::newRow("0.6, narrow") << 0.6 << 700;
        QTest::newRow("2.3, wide") << 2.3 << 1280;
    }
    void platesStayWholeInsideTheView() {
        QFETCH(double, zoom);
        QFETCH(int, width);
        SimScene scene;
        OfficeOverlayPainter op;
        QImage img(width, 800, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        OfficeOverlayFrame f;
        f.world = scene.world.get();
        f.sim = scene.sim.get();
        f.zoom = zoom;
        f.top = -100;
        f.size = QSizeF(img.size());
        f.roomName = [](const ORoom& room) -> QString { return room.key + QStringLiteral(" room with a rather long title"); };
        int movedIn = 0;
        const qint64 misses = op.sprites.misses;
        int frames = 0;
        // The sweep starts half a view left of the world and moves 7 screen px per frame, so rooms
        // cross both edges at many offsets. At zoom 0.6 and width 700 that is a start at about
        // -583 and steps of about 11.7 world px.
        for (double left = -width / zoom / 2; left < 16.0 * scene.world->W; left += 7 / zoom, ++frames) {
            f.left = left;
            op.overlayLabels(p, f);
            for (int i = 0; i < op.drawn.plates.size(); ++i) {
                // The index works for both lists because the plates' rectangles come first in
                // drawn.rects, in the same order as drawn.plates.
                const QRectF& r = op.drawn.rects[size_t(i)];
                QVERIFY2(r.left() >= 0 && r.right() <= width,
                         qPrintable(QStringLiteral("%1 at %2 … %3, view from %4").arg(op.drawn.plates[i]).arg(r.left()).arg(r.right()).arg(left)));
                // True when some room begins left of the view and still reaches past the plate's
                // right end. Together with a left edge at exactly 4 this marks a plate that was
                // moved in from the edge, not one that happens to stand there.
                const bool startsLeft = std::any_of(scene.world->rooms.begin(), scene.world->rooms.end(), [&](const ORoom& room) {
                    return (16.0 * room.x - left) * zoom < 0 && (16.0 * (room.x + room.w) - left) * zoom > r.right();
                });
                movedIn += r.left() == 4 && startsLeft;
            }
        }
        // At least one plate must really have been moved in during the sweep; the bounds check
        // alone would also pass if plates near the edge were simply left out.
        QVERIFY(movedIn > 0);
        // A pan of 7 px a frame lays out a plate anew only every few frames.
        QVERIFY2(op.sprites.misses - misses < frames, qPrintable(QStringLiteral("%1 plates made in %2 frames").arg(op.sprites.misses - misses).arg(frames)));
    }

    void platesFromZoom06_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("plates");
        QTest::newRow("0.59") << 0.59 << false;
        QTest::newRow("0.6") << 0.6 << true;
    }
    // Plates appear from 0.6 upwards, with the border included. The second call changes nothing in
    // the frame, so a new miss there would mean that the key depends on something other than what
    // is drawn.
    void platesFromZoom06() {
        QFETCH(double, zoom);
        QFETCH(bool, plates);
        SimScene scene;
        OfficeOverlayPainter op;
        QImage img(1280, 800, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        OfficeOverlayFrame f;
        f.world = scene.world.get();
        f.sim = scene.sim.get();
        f.left = 0;
        f.top = 0;
        f.zoom = zoom;
        f.size = QSizeF(1280, 800);
        op.overlayLabels(p, f);
        QCOMPARE(!op.drawn.plates.isEmpty(), plates);
        // A second frame draws the same plates from the cache.
        const qint64 misses = op.sprites.misses;
        op.overlayLabels(p, f);
        QCOMPARE(op.sprites.misses, misses);
    }

    void dprChangeRendersNewTags() {
        SimScene scene;
        scene.sim->actors.push_back(overlayActor(QStringLiteral("agent"), 1, QStringLiteral("Nova"), 200, 200));
        OfficeOverlayPainter op;
        QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        OfficeOverlayFrame f;
        f.sim = scene.sim.get();
        f.size = QSizeF(800, 600);
        // The ratio is part of the sprite's key, so going from 2 to 1 makes a second picture
        // instead of scaling the first. Both stay cached, and a window moved back to the first
        // screen finds its picture again.
        f.dpr = 2;
        op.tags(p, f, 1);
        QCOMPARE(op.sprites.misses, 1);
        f.dpr = 1;
        op.tags(p, f, 1);
        QCOMPARE(op.sprites.misses, 2);
        QCOMPARE(op.sprites.size(), 2);
    }

    // A balloon is a picture made once and put on at a whole pixel; where the overlay says it goes
    // is where its pixels land (the kept screen draws those places again when it moves).
    void balloonsArePicturesOnWholePixels_data() {
        QTest::addColumn<int>("dpr");
        QTest::addColumn<double>("x");
        QTest::newRow("dpr 1") << 1 << 300.0;
        QTest::newRow("dpr 2 between pixels") << 2 << 300.37;
    }
    void balloonsArePicturesOnWholePixels() {
        QFETCH(int, dpr);
        QFETCH(double, x);
        SimScene scene;
        const OActorP task = overlayActor(QStringLiteral("task"), 9, QStringLiteral("T"), x, 300.6);
        task->bubble = QStringLiteral("Shipping the build");
        task->bubbleKind = QStringLiteral("alert");
        scene.sim->tasks[9] = task;
        OfficeOverlayPainter op;
        QImage img(800 * dpr, 600 * dpr, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the painter works in logical units while pixel() reads device
        // pixels. This is why the rectangle is multiplied by dpr before the pixels are compared.
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        OfficeOverlayFrame f;
        f.sim = scene.sim.get();
        f.size = QSizeF(800, 600);
        f.zoom = 1.1;
        f.dpr = dpr;
        {
            // The painter lives in its own block so that it has ended before the pixels are read.
            QPainter p(&img);
            op.screenOverlay(p, f);
        }
        QCOMPARE(op.drawn.balloons, QStringList{QStringLiteral("Shipping the build")});
        const std::vector<QRectF> rects = op.balloonRects(f);
        QCOMPARE(rects.size(), size_t(1));
        // No labels were drawn in this frame, so the list holds the balloon alone and can be
        // compared with balloonRects as a whole. Both have to arrive at the same place, because
        // one is used to draw and the other to know what to redraw.
        QCOMPARE(op.drawn.rects, rects);
        const QRectF r = rects.front();
        QCOMPARE(r.topLeft(), QPointF(std::round(r.left()), std::round(r.top())));
        int inside = 0, outside = 0;
        const QRect px(QPoint(int(r.left() * dpr), int(r.top() * dpr)), QSize(int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr))));
        // Each pixel that is not fully transparent counts as inside or outside the reported
        // rectangle. None may be outside, and more than half of the rectangle must be covered, so
        // a rectangle that is far too large fails as well.
        for (int y = 0; y < img.height(); ++y)
            for (int xx = 0; xx < img.width(); ++xx)
                if (qAlpha(img.pixel(xx, y)) != 0) (px.contains(xx, y) ? inside : outside)++;
        QCOMPARE(outside, 0);
        QVERIFY(inside > px.width() * px.height() / 2);
        // The next frame, moved by a part of a pixel, draws the same picture again.
        const qint64 made = op.sprites.misses;
        // The move is smaller than a pixel, so the balloon may land on another whole pixel but its
        // picture must come from the cache. If the fraction were part of the picture or its key,
        // each step of a walk would draw it anew.
        task->x += 0.4;
        QImage next(img.size(), img.format());
        next.setDevicePixelRatio(dpr);
        next.fill(Qt::transparent);
        {
            QPainter p(&next);
            op.screenOverlay(p, f);
        }
        QCOMPARE(op.sprites.misses, made);
        // Listed instead of drawn while the overlay records (a pan frame puts it on with the rows).
        std::vector<OfficeScreenBlit> blits;
        op.recordTo = &blits;
        QPainter p(&next);
        op.screenOverlay(p, f);
        // The pointer refers to a local vector and has to be cleared before that vector goes out
        // of scope; while it is set, balloons are listed instead of painted.
        op.recordTo = nullptr;
        QCOMPARE(blits.size(), size_t(1));
        QCOMPARE(blits.front().rect(), op.drawn.rects.back());
    }

    // A balloon stays inside the view's width (the leftmost one was cut at the edge) and off the
    // room plates and name tags drawn before it (a balloon hid a plate and another's name tag).
    void balloonsKeepOffPlatesTagsAndEdges_data() {
        QTest::addColumn<QString>("over");
        QTest::newRow("left edge") << "edge";
        QTest::newRow("room plate") << "plate";
        QTest::newRow("name tag") << "tag";
    }
    void balloonsKeepOffPlatesTagsAndEdges() {
        QFETCH(QString, over);
        SimScene scene;
        OfficeOverlayPainter op;
        QImage img(1280, 800, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        OfficeOverlayFrame f;
        f.sim = scene.sim.get();
        f.zoom = 1;
        f.top = -100;
        f.size = QSizeF(1280, 800);
        const double b = OfficeOverlayPainter::balloonScale(800);
        // The default target is 4 px from the left edge, where a balloon centred over it would
        // reach out of the view.
        QPointF under(4, 300);  // the screen point the balloon's tail should reach
        if (over == QLatin1String("plate")) {
            f.world = scene.world.get();
            op.overlayLabels(p, f);
            // A plate away from the view's edges.
            const auto plate = std::find_if(op.drawn.rects.begin(), op.drawn.rects.begin() + op.drawn.plates.size(),
                                            [](const QRectF& r) { return r.left() > 200 && r.right() < 1080; });
            QVERIFY(plate != op.drawn.rects.begin() + op.drawn.plates.size());
            under = plate->center();
        } else if (over == QLatin1String("tag")) {
            // f.world stays null in this case, so no plates are drawn and the tag is the one thing
            // the balloon has to avoid.
            scene.sim->actors.push_back(overlayActor(QStringLiteral("person"), 4, QStringLiteral("Lara"), 600, 400));
            op.overlayLabels(p, f);
            QCOMPARE(op.drawn.tags.size(), size_t(1));
            under = op.drawn.tags.front().rect.center();
        }
        // This has to be a copy taken now: screenOverlay changes op.drawn, and its last rectangle
        // is then the balloon, which would be found to overlap itself.
        const std::vector<QRectF> keepClear = op.drawn.rects;
        // Works back from the screen to the world. At zoom 1 that is just adding the view's
        // corner: for the target (4, 300) and top -100 the actor's y is 230 + 2 * b, which shows
        // at 330 + 2 * b, below the target.
        const OActorP task = overlayActor(QStringLiteral("task"), 9, QStringLiteral("T"), under.x() + f.left,
                                          under.y() + 2 * b + 30 + f.top);
        task->bubble = QStringLiteral("\u231B Out of quota, compiling Swift sources");
        task->bubbleKind = QStringLiteral("alert");
        scene.sim->tasks[9] = task;
        op.screenOverlay(p, f);
        QCOMPARE(op.drawn.balloons.size(), 1);
        const QRectF balloon = op.drawn.rects.back();
        QVERIFY2(balloon.left() >= 0 && balloon.right() <= f.size.width(),
                 qPrintable(QStringLiteral("%1 … %2").arg(balloon.left()).arg(balloon.right())));
        for (const QRectF& r : keepClear)
            QVERIFY2(!balloon.intersects(r), qPrintable(QStringLiteral("balloon %1,%2 over %3,%4")
                                                            .arg(balloon.x()).arg(balloon.y()).arg(r.x()).arg(r.y())));
        // The place is worked out again and must include the same shift away from plates, tags and
        // edges. Otherwise the area redrawn later would not be where the balloon is.
        QCOMPARE(op.balloonRects(f).front(), balloon);
    }

    void balloonsFromZoom09() {
        SimScene scene;
        const OActorP task = overlayActor(QStringLiteral("task"), 9, QStringLiteral("T"), 300, 300);
        task->bubble = QStringLiteral("Done!");
        task->bubbleKind = QStringLiteral("ok");
        scene.sim->tasks[9] = task;
        OfficeOverlayPainter op;
        QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        OfficeOverlayFrame f;
        f.sim = scene.sim.get();
        f.size = QSizeF(800, 600);
        // The same task and painter serve both zooms, so the zoom alone decides: nothing at 0.89,
        // the balloon at exactly 0.9.
        f.zoom = 0.89;
        op.screenOverlay(p, f);
        QVERIFY(op.drawn.balloons.isEmpty());
        f.zoom = 0.9;
        op.screenOverlay(p, f);
        QCOMPARE(op.drawn.balloons, QStringList{QStringLiteral("Done!")});
    }
};

QUILTA_TEST(OfficeOverlayTest)
#include "test_office_overlay.moc"
