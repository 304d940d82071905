// The scene painter's item list: the order of characters, statics and doors, the seated
// character's chair, the primitives, and frames that never fail on what the bake lacks.
#include "office/sim/office_sim.h"
#include "office/view/office_painter.h"
#include "office_sim_util.h"
#include "support/test_registry.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>

using namespace quilta::office;
using namespace quilta::test::office;

namespace {

// Owns everything an OfficePaintInput points at. input() hands out raw pointers to these members,
// so a rig must outlive each input taken from it and the paint call that uses it.
struct PaintRig {
    SimScene scene;
    std::vector<OStatic> statics;
    QHash<QString, OFrame> frames;
    std::vector<QPixmap> atlas;
    QPixmap bg;
    OfficeFrameImages images;

    PaintRig() {
        // The order is computed once, here. Changing a depth in the world later does not re-sort
        // this list, which is why the equal-depth test calls _staticDepth again.
        statics = _staticDepth(*scene.world);
        frames.insert(QStringLiteral("white"), OFrame{0, 0, 0, 64, 64});
        frames.insert(QStringLiteral("glow"), OFrame{0, 0, 0, 64, 64});
        QPixmap page(64, 64);
        page.fill(Qt::white);
        atlas.push_back(page);
        // The pixmap measures W * 16 by 1152, so its midpoint is (W * 8, 576), the camera position
        // darknessThreshold passes.
        bg = QPixmap(scene.world->W * 16, 1152);
        bg.fill(QColor(40, 40, 60));
    }
    // Any darkness above zero switches daylight fully off, so even the 0.019 row runs with
    // daylight 0.
    OfficePaintInput input(double camX, double camY, double zoom, double darkness = 0) {
        OfficePaintInput in;
        in.world = scene.world.get();
        in.sim = scene.sim.get();
        in.frames = &frames;
        in.atlas = &atlas;
        in.bg = &bg;
        in.statics = &statics;
        in.camX = camX;
        in.camY = camY;
        in.zoom = zoom;
        in.size = QSizeF(640, 400);
        in.env.darkness = darkness;
        in.env.daylight = darkness > 0 ? 0 : 1;
        in.images = &images;
        return in;
    }
    // Returns a pointer into the world's own object list, so writes through it change the scene.
    // Floor decor is skipped, and null means no match, which callers must check.
    OObj* firstOf(const QString& kind) {
        for (OObj& o : scene.world->objs)
            if (o.kind == kind && !o.floorDecor) return &o;
        return nullptr;
    }
};

// Gives the first match, or -1 when there is none. Items are painted in list order, so a larger
// index lies in front of a smaller one.
qsizetype indexOf(const std::vector<_Item>& items, const std::function<bool(const _Item&)>& f) {
    for (size_t i = 0; i < items.size(); ++i)
        if (f(items[i])) return qsizetype(i);
    return -1;
}

}  // namespace

class OfficePainterTest : public QObject {
    Q_OBJECT
private slots:
    void rectTiles_data() {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QList<double>>("widths");
        // 130 is cut at the 64-pixel size of the white frame: 64 + 64 + 2. A height of 10 needs
        // just one row.
        QTest::newRow("130x10") << 130.0 << 10.0 << QList<double>{64, 64, 2};
        // The cut is by height here, so three stacked tiles each keep the full width of 64.
        QTest::newRow("64x130") << 64.0 << 130.0 << QList<double>{64, 64, 64};
        QTest::newRow("zero width") << 0.0 << 10.0 << QList<double>{};
        QTest::newRow("negative height") << 10.0 << -1.0 << QList<double>{};
    }
    void rectTiles() {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QList<double>, widths);
        _OfficePainter p;
        p._rect(3, 4, w, h, 0xFF112233u);
        // QCOMPARE leaves the function on a mismatch, so the indexing below stays within the list.
        QCOMPARE(qsizetype(p.items.size()), widths.size());
        for (qsizetype i = 0; i < widths.size(); ++i) {
            QCOMPARE(p.items[size_t(i)].key, QStringLiteral("white"));
            QCOMPARE(p.items[size_t(i)].w, widths[i]);
            QVERIFY(p.items[size_t(i)].h <= 64);
        }
    }

    void pixelTextAndBadColours() {
        _OfficePainter p;
        p._text(QStringLiteral("ab?"), 0, 0, 0xFFFFFFFFu);
        const size_t abq = p.items.size();
        // _text appends to items, so the list is emptied before each count.
        p.items.clear();
        p._text(QStringLiteral("é"), 0, 0, 0xFFFFFFFFu);
        const size_t accented = p.items.size();
        p.items.clear();
        p._text(QStringLiteral("?"), 0, 0, 0xFFFFFFFFu);
        QCOMPARE(accented, p.items.size());
        QVERIFY(abq > 3 * 5);
        // Malformed colours fall back to opaque grey, while the three-digit form is expanded to
        // full white.
        QCOMPARE(_cc(QStringLiteral("#zz")), 0xFF999999u);
        QCOMPARE(_cc(QStringLiteral("nonsense")), 0xFF999999u);
        QCOMPARE(_cc(QStringLiteral("#fff")), 0xFFFFFFFFu);
    }

    void objectsComeBeforeDoorsAtEqualDepth() {
        PaintRig rig;
        QVERIFY(!rig.scene.world->doors.empty());
        ODoor& door = rig.scene.world->doors.front();
        OObj& obj = rig.scene.world->objs.back();
        // Forces a tie, so that only the rule for equal depths can decide the order.
        door.depth = obj.depth;
        const std::vector<OStatic> order = _staticDepth(*rig.scene.world);
        qsizetype oi = -1, di = -1;
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i].obj == &obj) oi = qsizetype(i);
            if (order[i].door == &door) di = qsizetype(i);
        }
        QVERIFY(oi >= 0 && di >= 0);
        QVERIFY(oi < di);
        for (size_t i = 1; i < order.size(); ++i) QVERIFY(order[i - 1].depth <= order[i].depth);
    }

    void characterAtDeskDepthIsCoveredByTheDesk() {
        PaintRig rig;
        OObj* desk = rig.firstOf(QStringLiteral("desk"));
        QVERIFY(desk);
        OActorP a = rig.scene.sim->_makeActor(QStringLiteral("agent"), 77, QJsonObject{});
        a->visible = true;
        a->x = desk->x + 10;
        // Feet exactly at the desk's depth are the boundary case: on a tie the character comes
        // first and the desk covers it.
        a->y = desk->depth;
        _OfficePainter p;
        p.buildItems(rig.input(desk->x, desk->y, 2));
        // The key joins a letter for the kind with the id. The closing colon keeps id 77 from
        // matching 770.
        const qsizetype ch = indexOf(p.items, [](const _Item& i) { return i.key.startsWith(QLatin1String("ch:a77:")); });
        const qsizetype dk = indexOf(p.items, [desk](const _Item& i) {
            return (i.key == u"desk" || i.key == u"deskDark") && i.x == desk->x && i.y == desk->y;
        });
        QVERIFY(ch >= 0 && dk >= 0);
        QVERIFY(ch < dk);
        // One pixel lower, the character stands in front of the desk.
        a->y = desk->depth + 1;
        // The same painter is reused without clearing, so buildItems must start its list afresh;
        // leftovers from the first build would be found first and fail the check below.
        p.buildItems(rig.input(desk->x, desk->y, 2));
        const qsizetype ch2 = indexOf(p.items, [](const _Item& i) { return i.key.startsWith(QLatin1String("ch:a77:")); });
        const qsizetype dk2 = indexOf(p.items, [desk](const _Item& i) { return (i.key == u"desk" || i.key == u"deskDark") && i.x == desk->x; });
        QVERIFY(ch2 > dk2);
        // The shadow lies under everything.
        const qsizetype sh = indexOf(p.items, [](const _Item& i) { return i.key == u"shadow"; });
        QVERIFY(sh >= 0 && sh < dk2);
        QCOMPARE(p.items[size_t(sh)].argb, 0x47140F1Eu);
    }

    void seatedCharacterDrawsItsChair() {
        PaintRig rig;
        OObj* chair = rig.firstOf(QStringLiteral("chair"));
        QVERIFY(chair);
        OActorP a = rig.scene.sim->_makeActor(QStringLiteral("person"), 88, QJsonObject{});
        a->visible = true;
        a->x = chair->x + 8;
        a->y = chair->depth;
        // No simulation step runs here, so the seated flag, the chair link and the chair's hidden
        // flag are set by hand and must agree.
        a->seated = true;
        a->chair = chair;
        chair->hidden = true;
        _OfficePainter p;
        p.buildItems(rig.input(chair->x, chair->y, 2));
        const qsizetype ch = indexOf(p.items, [](const _Item& i) { return i.key.startsWith(QLatin1String("ch:p88:")); });
        QVERIFY(ch >= 0);
        // The chair must directly follow its sitter, so that it is painted over the character.
        const _Item& next = p.items[size_t(ch + 1)];
        QCOMPARE(next.key, QStringLiteral("chair:") + chair->color.value_or(QStringLiteral("#3b4a6b")) + QStringLiteral(":4"));
        QCOMPARE(next.x, chair->x);
        // The chair in use is not drawn by the static pass.
        const auto count = std::count_if(p.items.begin(), p.items.end(), [chair](const _Item& i) {
            return i.key.startsWith(QLatin1String("chair:")) && i.x == chair->x && i.y == chair->y;
        });
        // A second match would mean the chair was drawn both with its sitter and as a static.
        QCOMPARE(count, 1);
    }

    void darknessThreshold_data() {
        QTest::addColumn<double>("darkness");
        QTest::addColumn<bool>("veil");
        // The limit is inclusive: 0.019 leaves the veil image null, 0.02 creates it. Each row gets
        // a new rig, so no veil carries over.
        QTest::newRow("0.019") << 0.019 << false;
        QTest::newRow("0.02") << 0.02 << true;
    }
    void darknessThreshold() {
        QFETCH(double, darkness);
        QFETCH(bool, veil);
        PaintRig rig;
        QImage target(640, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        _OfficePainter p;
        // The frames map names nothing but "white" and "glow": every other item is skipped.
        p.paint(painter, rig.input(rig.scene.world->W * 8, 576, 0.5, darkness));
        QCOMPARE(!rig.images.veilImg.isNull(), veil);
        QVERIFY(!p.items.empty());
    }

    void pixelPerfectFromZoom14() {
        PaintRig rig;
        // Declared before the painter so that it is destroyed after it; a QPainter must not
        // outlive its device.
        QImage target(640, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        _OfficePainter p;
        // The lower zoom goes first because both calls share the rig's images, and the check needs
        // frameImg still unset.
        p.paint(painter, rig.input(1200, 600, 1.39));
        QVERIFY(rig.images.frameImg.isNull());
        p.paint(painter, rig.input(1200, 600, 1.4));
        QVERIFY(!rig.images.frameImg.isNull());
        // 640 / 1.4 is about 457.14; adding 2 gives 459.14, which rounds up to 460.
        QCOMPARE(rig.images.frameImg.width(), int(std::ceil(640 / 1.4 + 2)));
    }
};

QUILTA_TEST(OfficePainterTest)
#include "test_office_painter.moc"
