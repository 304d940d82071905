// The office bake: the atlas packer and its pages, premultiplied bytes, the key vocabulary, the
// background's windows, walls and plates, the skylines, incremental strips, purity across runs
// and threads, and failures reported as results. Writes the demo office's pictures to look at.
#include "office/art/char_art.h"
#include "office/art/floor_tiles.h"
#include "office/art/office_color.h"
#include "office/bake/office_atlas.h"
#include "office/bake/office_bake.h"
#include "office/sim/office_char_req.h"
#include "office/world/world_builder.h"
#include "office/office_sprite_sheet.h"
#include "office/office_test_util.h"
#include "support/test_registry.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <atomic>

using namespace quilta::test::office;

namespace {

// The straight colour word of a premultiplied pixel (exact for opaque pixels).
quint32 bakedPixel(const QByteArray& bytes, int width, int x, int y) {
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData()) + (qsizetype(y) * width + x) * 4;
    return quint32(p[3]) << 24 | quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2];
}

QByteArray frameBytes(const OBaked& b, const QString& key) {
    const OFrame f = b.frames.value(key);
    QByteArray out;
    // Rows of a sprite are not adjacent in the page, so each is cut out at its own offset: row
    // times page width plus column, times 4 bytes. The joined bytes do not depend on where the
    // sprite was packed, so two bakes can be compared key by key.
    for (int j = 0; j < f.h; ++j) out += b.atlas[size_t(f.page)].mid((qsizetype(f.y + j) * b.atlasW + f.x) * 4, qsizetype(f.w) * 4);
    return out;
}

// Every third request is an agent and the others are people spread over departments 0 to 15. The
// live requests come last, so the result is longer than n. The same n gives the same list, which
// the repeat tests rely on.
std::vector<OCharReq> demoRequests(int n) {
    std::vector<OCharReq> out;
    for (int i = 0; i < n; ++i) {
        if (i % 3 == 0) out.push_back(charReq("agent", i, QJsonObject{{"agent_key", QStringLiteral("ag%1").arg(i)}}));
        else out.push_back(charReq("person", i, QJsonObject{{"department_id", i % 16}}));
    }
    for (auto& r : liveCharReqs()) out.push_back(r);
    return out;
}

QImage bakedImage(const QByteArray& bytes, int w, int h) {
    QImage img(reinterpret_cast<const uchar*>(bytes.constData()), w, h, w * 4, QImage::Format_RGBA8888_Premultiplied);
    // The image above only points into the byte array. The copy owns its pixels and stays valid
    // after the array is gone.
    return img.copy();
}

}  // namespace

// The slots work from single packer calls up to whole bakes and share no members. One of them
// narrows the global thread pool for a while and has to put it back for the slots after it.
class OfficeBakeTest : public QObject {
    Q_OBJECT

private slots:
    void packerShelves_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("secondX");
        QTest::addColumn<int>("secondY");
        // Every sprite takes one extra pixel as a gap, and a shelf is 2048 wide. 1022 + 1 puts the
        // second at 1023, and 1023 + 1024 + 1 = 2048 just fits.
        QTest::newRow("1022+1024 share") << 1022 << 1024 << 1023 << 0;
        // One pixel more gives 1024 + 1024 + 1 = 2049, so the second sprite opens a new shelf
        // below the first, at 10 + 1 = 11.
        QTest::newRow("1023+1024 do not") << 1023 << 1024 << 0 << 11;
    }
    void packerShelves() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, secondX);
        QFETCH(int, secondY);
        OfficeAtlas a;
        a.add("a", Px(first, 10));
        a.add("b", Px(second, 10));
        QCOMPARE(a.frames.value("b"), (OFrame{0, secondX, secondY, second, 10}));
    }

    void packerBasics() {
        OfficeAtlas a;
        Px red(64, 64);
        red.rect(0, 0, 64, 64, "#ff0000");
        a.add("one", red);
        const auto pages = a.build();
        QCOMPARE(int(pages.size()), 1);
        QCOMPARE(pages[0].w, 2048);
        // 64 rows of the sprite plus the gap row. The gap column at 64 must stay transparent too.
        QCOMPARE(pages[0].h, 65);
        QCOMPARE(pages[0].at(63, 63), 0xffff0000u);
        QCOMPARE(pages[0].at(64, 0), 0u);
        // Adding a key again keeps the first sprite: the second has another size, yet the cursor,
        // the item count and the built page must not change.
        const OAtlasCursor before = a.cursor;
        a.add("one", Px(5, 5));
        QCOMPARE(a.cursor, before);
        QCOMPARE(int(a.items.size()), 1);
        QCOMPARE(a.build()[0], pages[0]);
#ifdef QT_NO_DEBUG
        // A sprite wider than the atlas is cut, not written past the row.
        OfficeAtlas wide;
        // The sprite is cut to 2047 columns, not 2048, as the gap pixel has to fit into the row as
        // well.
        Px big(3000, 2);
        big.rect(0, 0, 3000, 2, "#00ff00");
        wide.add("big", big);
        QCOMPARE(wide.frames.value("big").w, 2047);
        const Px page = wide.build()[0];
        QCOMPARE(page.at(2046, 1), 0xff00ff00u);
        QCOMPARE(page.at(2047, 1), 0u);
#endif
    }

    void packerPages() {
        OfficeAtlas a;
        // With the head's shelf at 60 + 1 rows, a page of 100 has 39 left. A shelf holds 120
        // frames of 16 + 1 pixels, so 300 frames need 3 shelves of 27, or 81 rows. They fit on a
        // fresh page but not below the head, and a group is kept on one page.
        a.pageMax = 100;
        std::vector<std::pair<QString, Px>> group;
        for (int i = 0; i < 300; ++i) group.emplace_back(QStringLiteral("g%1").arg(i), Px(16, 26));
        a.add("head", Px(2000, 60));
        a.addGroup(group);  // 300 frames need 3 shelves: they open page 1
        QCOMPARE(a.frames.value("g0").page, 1);
        QCOMPARE(a.frames.value("g299").page, 1);
        for (int h : a.pageHeights()) QVERIFY(h <= 100);
    }

    void premultiply_data() {
        QTest::addColumn<quint32>("word");
        QTest::addColumn<QByteArray>("bytes");
        // The length is passed because the text contains zero bytes, at which a plain C string
        // would end. The order is red, green, blue, alpha, with each colour multiplied by alpha /
        // 255.
        QTest::newRow("red 128") << 0x80ff0000u << QByteArray("\x80\x00\x00\x80", 4);
        QTest::newRow("white 1") << 0x01ffffffu << QByteArray("\x01\x01\x01\x01", 4);
        // With alpha 0 the colour bits must vanish, as premultiplied colours cannot be larger than
        // their alpha.
        QTest::newRow("alpha 0") << 0x00abcdefu << QByteArray(4, '\0');
        QTest::newRow("truncated") << 0x7f7f7f7fu << QByteArray("\x3f\x3f\x3f\x7f", 4);
        QTest::newRow("opaque") << 0xff123456u << QByteArray("\x12\x34\x56\xff", 4);
    }
    void premultiply() {
        QFETCH(quint32, word);
        QFETCH(QByteArray, bytes);
        Px p(1, 1);
        p.data[0] = word;
        QCOMPARE(_rgba(p), bytes);
    }

    void atlasVocabulary() {
        const auto world = buildWorld(QJsonObject());
        OfficeAtlas a;
        _registerProps(a, *world);
        // These positions fix the order in which props are added, each one gap pixel after the
        // last: 64 + 1 = 65 for the glow, 65 + 64 + 1 = 130 for the shadow, 130 + 10 + 1 = 141 for
        // the desk.
        QCOMPARE(a.frames.value("white"), (OFrame{0, 0, 0, 64, 64}));
        QCOMPARE(a.frames.value("glow").x, 65);
        QCOMPARE(a.frames.value("shadow"), (OFrame{0, 130, 0, 10, 4}));
        QCOMPARE(a.frames.value("desk"), (OFrame{0, 141, 0, 32, 22}));
        QVERIFY(a.has("wip:#9aa3b0"));
        QVERIFY(a.has("machineF"));
        QVERIFY(a.has("fab:ship"));
        QVERIFY(a.has("car:6:-1"));
        // Without any chair in the world the eight fixed colours still give 64 frames.
        world->objs.clear();
        OfficeAtlas bare;
        _registerProps(bare, *world);
        int chairs = 0;
        for (auto it = bare.frames.cbegin(); it != bare.frames.cend(); ++it) chairs += it.key().startsWith("chair:");
        // Eight colours times eight directions. A character can therefore find these chair frames
        // even when the layout has no chair in that colour.
        QCOMPARE(chairs, 64);
        QVERIFY(bare.has("wip:#9aa3b0"));
        QVERIFY(bare.has("chair:#d64545:7"));
    }

    void defaultLayoutBake() {
        const auto reqs = liveCharReqs();
        const OBaked b = bakeOffice(QJsonObject(), reqs);
        QCOMPARE(b.bgW, 3072);
        QCOMPARE(b.skyW, 3072);
        QCOMPARE(b.bgH, 1152);
        // The bytes are counted as width times height times 4, in qsizetype, because QCOMPARE
        // wants both sides to have the same type.
        QCOMPARE(b.bg.size(), qsizetype(3072) * 1152 * 4);
        QCOMPARE(b.skyNight.size(), qsizetype(3072) * 48 * 4);
        QCOMPARE(b.skyDay.size(), b.skyNight.size());
        for (const OCharReq& r : reqs) {
            int n = 0;
            // A strip has frames 0 to 107. Counting them and then checking that 108 is absent
            // fixes the length from both sides.
            for (int i = 0; i < 108; ++i) n += b.frames.contains(QStringLiteral("ch:%1:%2").arg(r.id).arg(i));
            QCOMPARE(n, 108);
            QVERIFY(!b.frames.contains(QStringLiteral("ch:%1:108").arg(r.id)));
        }
        QCOMPARE(int(b.atlas.size()), 1);
        QCOMPARE(b.atlas[0].size(), qsizetype(2048) * b.atlasH[0] * 4);
    }

    void backgroundDetails() {
        const QJsonObject layout = demoLayout();
        const auto w = buildWorld(layout);
        const Px bg = _bakeBackground(*w);
        int north = 0, south = 0;
        for (const OWindow& win : w->windows) {
            const int cx = int(win.x + 2), cy = int(win.y + 2);
            // Two pixels in from the corner lies inside the pane. South windows are painted with
            // an opaque dark colour, the others are left as holes with alpha 0.
            if (win.south) {
                QCOMPARE(bg.at(cx, cy), pxColor(u"#27324a"));
                ++south;
            } else {
                QCOMPARE(bg.at(cx, cy) >> 24, 0u);
                ++north;
            }
        }
        QVERIFY(north > 0);
        QVERIFY(south > 0);
        // The wall foot above a dark room glows.
        bool checked = false;
        for (const ORoom& r : w->rooms) {
            if (!r.dark || checked) continue;
            for (int c = r.x; c < r.x + r.w && !checked; ++c) {
                // Only a column with a wall face right above the room's first row will do, and the
                // tile must belong to this very room. Tiles are 16 pixels, so the sample lies 5
                // across and 12 down in the wall tile.
                if (w->typeAt(c, r.y - 1) != kTileFace || w->roomAt(c, r.y) != &r) continue;
                QCOMPARE(bg.at(c * 16 + 5, (r.y - 1) * 16 + 12), pxColor(u"#5af2d6"));
                checked = true;
            }
        }
        // Without this check a layout with no suitable dark room would pass without testing
        // anything.
        QVERIFY(checked);
        // Station 10's plate is 13 px wide.
        const OFabStation* s10 = nullptr;
        for (const OFabStation& s : w->fab.stations)
            if (s.index == 9 && s.process) s10 = &s;
        QVERIFY(s10);
        const int x = s10->room->x * 16, y = s10->room->y * 16, h = s10->room->h * 16;
        const quint32 plate = bg.at(x + 5, y + h - 14);
        // The plate covers columns x + 5 to x + 17, which makes 13; the pixel at x + 18 must
        // already differ.
        QCOMPARE(plate >> 24, 255u);
        QCOMPARE(bg.at(x + 17, y + h - 14), plate);
        QVERIFY(bg.at(x + 18, y + h - 14) != plate);
        int white = 0;
        // Eight columns are two digit cells of 4 pixels, and five rows are searched.
        for (int gx = x + 8; gx < x + 16; ++gx)
            for (int gy = y + h - 12; gy < y + h - 7; ++gy) white += bg.at(gx, gy) == 0xffffffffu;
        QVERIFY(white >= 8);  // the digits "1" and "0"
        auto [skyW, night, day] = _skyline(*w);
        QCOMPARE(skyW, bg.w);
        QCOMPARE(night.h, 48);
        // Day and night must be empty at the same pixels, so the outline of the skyline stays put
        // when one replaces the other.
        for (size_t i = 0; i < night.data.size(); ++i) QCOMPARE(night.data[i] == 0, day.data[i] == 0);
    }

    void stripsStayOnOnePage() {
        // Enough strips to overflow the first page; the check for at least two pages makes sure
        // the case is really reached.
        const auto reqs = demoRequests(120);
        const OBaked b = bakeOffice(demoLayout(), reqs);
        QVERIFY(b.atlas.size() >= 2);
        for (size_t p = 0; p < b.atlas.size(); ++p) {
            QVERIFY(b.atlasH[p] <= 2048);
            QCOMPARE(b.atlas[p].size(), qsizetype(2048) * b.atlasH[p] * 4);
        }
        // Props are added before the strips, so they stay on page 0 however many characters
        // follow.
        QCOMPARE(b.frames.value("white").page, 0);
        QCOMPARE(b.frames.value("fab:ship").page, 0);
        for (const OCharReq& r : reqs) {
            const int page = b.frames.value(QStringLiteral("ch:%1:0").arg(r.id)).page;
            // All frames of one character must share the page of its frame 0, so a strip is never
            // split when a page fills up.
            for (int i = 1; i < 108; ++i) QCOMPARE(b.frames.value(QStringLiteral("ch:%1:%2").arg(r.id).arg(i)).page, page);
        }
    }

    void incrementalMatchesFull() {
        const QJsonObject layout = demoLayout();
        const auto all = demoRequests(90);
        // The first 40 contain none of the live requests, since those stand at the end of the
        // list. The second step therefore has to add both kinds.
        const std::vector<OCharReq> first(all.begin(), all.begin() + 40);
        const OBaked base = bakeOffice(layout, first);
        const OBaked grown = bakeCharacters(base, all);
        const OBaked full = bakeOffice(layout, all);
        QCOMPARE(grown.bg, full.bg);
        QCOMPARE(grown.skyNight, full.skyNight);
        QCOMPARE(grown.frames.size(), full.frames.size());
        // Positions may differ between the grown and the full atlas, so the pixels are compared by
        // key. The sizes were compared before, which rules out extra keys in the grown one.
        for (auto it = full.frames.cbegin(); it != full.frames.cend(); ++it)
            QVERIFY2(frameBytes(grown, it.key()) == frameBytes(full, it.key()), qPrintable(it.key()));
        // Strips already baked keep their places; nothing is redrawn for them.
        for (auto it = base.frames.cbegin(); it != base.frames.cend(); ++it) QCOMPARE(grown.frames.value(it.key()), it.value());
        // Passing the earlier bake must lead to the same atlas as calling bakeCharacters directly.
        const OBakeResult again = bakeOfficeResult(layout, all, &base);
        QVERIFY(again.ok);
        QCOMPARE(again.result.atlas, grown.atlas);
    }

    void pureAcrossRunsAndThreads() {
        const QJsonObject layout = demoLayout();
        const auto reqs = demoRequests(12);
        auto f1 = bakeOfficeAsync(layout, reqs);
        auto f2 = bakeOfficeAsync(layout, reqs);
        // Runs on this thread while the two pool bakes may still be working, so state shared
        // between bakes could show up as a difference in the bytes.
        const OBaked here = bakeOffice(layout, reqs);
        f1.waitForFinished();
        f2.waitForFinished();
        for (const OBakeResult& r : {f1.result(), f2.result()}) {
            QVERIFY(r.ok);
            QCOMPARE(r.result.bg, here.bg);
            QCOMPARE(r.result.atlas, here.atlas);
            QCOMPARE(r.result.frames, here.frames);
            QCOMPARE(r.result.skyNight, here.skyNight);
            QCOMPARE(r.result.skyDay, here.skyDay);
        }
    }

    // A bake leaves no tile or colour cache in the pool thread it ran on: kept, every thread of
    // the pool that ever ran a bake held its own copy for good, and the office grew with the
    // rebuilds that landed on a thread not used before.
    void leavesNoCachesInThePoolThread() {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // The caches belong to a thread, so the later probe has to run on the thread that did the
        // bake. With a limit of one, both land on the same one.
        pool->setMaxThreadCount(1);
        // Restores the limit on every way out, including the early return of a failed QVERIFY.
        const auto restore = qScopeGuard([&] { pool->setMaxThreadCount(threads); });
        auto f = bakeOfficeAsync(demoLayout(), demoRequests(4));
        f.waitForFinished();
        QVERIFY(f.result().ok);
        // What the pool's one thread (which ran the bake and its ground) holds now.
        std::atomic<int> kept = -1;
        QSemaphore done;
        pool->start([&] {
            kept = floorTilesKept() + colorCacheSize();
            done.release();
        });
        // Waits until the probe has stored its number. The lambda refers to local variables, so
        // the test must not return while it is still running.
        done.acquire();
        QCOMPARE(kept.load(), 0);
    }

    void failuresAreResults() {
        // A number where the list of processes belongs makes the bake fail. The error must arrive
        // as text in the result and not as an exception from the future.
        auto f = bakeOfficeAsync(jsonObject("{'factory':{'processes':5}}"), {});
        f.waitForFinished();
        QVERIFY(!f.result().ok);
        QVERIFY(!f.result().error.isEmpty());
        // An unreadable station colour draws grey rather than failing the bake.
        QJsonObject layout = processesLayout(3);
        QJsonObject factory = layout.value("factory").toObject();
        QJsonArray procs = factory.value("processes").toArray();
        QJsonObject p0 = procs[0].toObject();
        p0["color"] = "#zz";
        // QJson values are copies, so the changed station has to be put back level by level: into
        // the list, the factory and then the layout. Leaving out one step would bake the unchanged
        // colour.
        procs[0] = p0;
        factory["processes"] = procs;
        layout["factory"] = factory;
        std::vector<OCharReq> reqs = {charReq("agent", 1, QJsonObject())};
        reqs[0].look = jsonObject("{'hs':'x','skin':'rgb(1)'}");
        const OBakeResult r = bakeOfficeResult(layout, reqs);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The key keeps the text as it was given, even though the box is drawn grey, so a lookup
        // by the station's own colour still finds it.
        QVERIFY(r.result.frames.contains("wip:#zz"));
    }

    void demoPictures() {
        auto reqs = demoRequests(24);
        const OBaked b = bakeOffice(demoLayout(), reqs);
        OfficePictures pictures;
        const QImage bg = bakedImage(b.bg, b.bgW, b.bgH);
        QVERIFY(QFileInfo::exists(pictures.save(bg, "office_bake_background")));
        // The cut-outs are fixed pixel areas. Should the background become smaller, copy() fills
        // what lies outside instead of failing.
        pictures.save(bg.copy(0, 0, 1100, 620), "office_bake_background_ground");
        pictures.save(bg.copy(1900, 0, 1172, 800), "office_bake_background_factory");
        pictures.save(bg.copy(0, 780, 1400, 372), "office_bake_background_street");
        for (size_t p = 0; p < b.atlas.size(); ++p)
            pictures.save(bakedImage(b.atlas[p], b.atlasW, b.atlasH[p]), QStringLiteral("office_bake_atlas_page%1").arg(p));
        // The first character's frame 0 marks where the strips begin, so everything above that row
        // on page 0 is props.
        const QImage props = bakedImage(b.atlas[0], b.atlasW, b.frames.value("ch:" + reqs[0].id + ":0").y);
        pictures.save(props.copy(0, 0, 1024, props.height()).scaled(4096, props.height() * 4), "office_bake_props_x4");
        QImage sky(b.skyW, 96, QImage::Format_ARGB32);
        // The skylines have transparent pixels, so they are painted over a dark fill, night in the
        // upper 48 rows and day in the lower.
        sky.fill(QColor("#101830"));
        QPainter painter(&sky);
        painter.drawImage(0, 0, bakedImage(b.skyNight, b.skyW, 48));
        painter.drawImage(0, 48, bakedImage(b.skyDay, b.skyW, 48));
        // The painter has to finish before the image is copied and saved.
        painter.end();
        pictures.save(sky.copy(0, 0, 1200, 96).scaled(2400, 192), "office_bake_skylines_x2");
    }
};

QUILTA_TEST(OfficeBakeTest)
#include "test_office_bake.moc"
