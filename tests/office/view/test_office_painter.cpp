// The scene painter's item list: the order of characters, statics and doors, the seated
// character's chair, the primitives, and frames that never fail on what the bake lacks.
#include "office/sim/office_sim.h"
#include "office/view/office_painter.h"
#include "office/view/painter_direct_blit.h"
#include "office/view/painter_pan.h"
#include "office/view/painter_pixels.h"
#include "office/view/painter_unfold.h"
#include "office/office_sim_util.h"
#include "support/test_registry.h"

#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>
#include <QtTest/QtTest>

#include <algorithm>

using namespace quilta::office;
using namespace quilta::test::office;

namespace {

struct PaintRig {
    SimScene scene;
    std::vector<OStatic> statics;
    QHash<QString, OFrame> frames;
    std::vector<QPixmap> atlas;
    QPixmap bg;
    OfficeFrameImages images;

    PaintRig() {
        statics = officeStaticDepth(*scene.world);
        frames.insert(QStringLiteral("white"), OFrame{0, 0, 0, 64, 64});
        frames.insert(QStringLiteral("glow"), OFrame{0, 0, 0, 64, 64});
        QPixmap page(64, 64);
        page.fill(Qt::white);
        atlas.push_back(page);
        bg = QPixmap(scene.world->W * 16, 1152);
        bg.fill(QColor(40, 40, 60));
    }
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
    OObj* firstOf(const QString& kind) {
        for (OObj& o : scene.world->objs)
            if (o.kind == kind && !o.floorDecor) return &o;
        return nullptr;
    }
};

qsizetype indexOf(const std::vector<OfficePaintItem>& items, const std::function<bool(const OfficePaintItem&)>& f) {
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
        QTest::newRow("130x10") << 130.0 << 10.0 << QList<double>{64, 64, 2};
        QTest::newRow("64x130") << 64.0 << 130.0 << QList<double>{64, 64, 64};
        QTest::newRow("zero width") << 0.0 << 10.0 << QList<double>{};
        QTest::newRow("negative height") << 10.0 << -1.0 << QList<double>{};
    }
    void rectTiles() {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QList<double>, widths);
        OfficePainter p;
        p.rect(3, 4, w, h, 0xFF112233u);
        QCOMPARE(qsizetype(p.items.size()), widths.size());
        for (qsizetype i = 0; i < widths.size(); ++i) {
            QCOMPARE(p.items[size_t(i)].key, QStringLiteral("white"));
            QCOMPARE(p.items[size_t(i)].w, widths[i]);
            QVERIFY(p.items[size_t(i)].h <= 64);
        }
    }

    void pixelTextAndBadColours() {
        OfficePainter p;
        p.text(QStringLiteral("ab?"), 0, 0, 0xFFFFFFFFu);
        const size_t abq = p.items.size();
        p.items.clear();
        p.text(QStringLiteral("é"), 0, 0, 0xFFFFFFFFu);
        const size_t accented = p.items.size();
        p.items.clear();
        p.text(QStringLiteral("?"), 0, 0, 0xFFFFFFFFu);
        QCOMPARE(accented, p.items.size());
        QVERIFY(abq > 3 * 5);
        QCOMPARE(officeColourWord(QStringLiteral("#zz")), 0xFF999999u);
        QCOMPARE(officeColourWord(QStringLiteral("nonsense")), 0xFF999999u);
        QCOMPARE(officeColourWord(QStringLiteral("#fff")), 0xFFFFFFFFu);
    }

    void objectsComeBeforeDoorsAtEqualDepth() {
        PaintRig rig;
        QVERIFY(!rig.scene.world->doors.empty());
        ODoor& door = rig.scene.world->doors.front();
        OObj& obj = rig.scene.world->objs.back();
        door.depth = obj.depth;
        const std::vector<OStatic> order = officeStaticDepth(*rig.scene.world);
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
        OActorP a = rig.scene.sim->makeActor(QStringLiteral("agent"), 77, QJsonObject{});
        a->visible = true;
        a->x = desk->x + 10;
        a->y = desk->depth;
        OfficePainter p;
        p.buildItems(rig.input(desk->x, desk->y, 2));
        const qsizetype ch = indexOf(p.items, [](const OfficePaintItem& i) { return i.key.startsWith(QLatin1String("ch:a77:")); });
        const qsizetype dk = indexOf(p.items, [desk](const OfficePaintItem& i) {
            return (i.key == u"desk" || i.key == u"deskDark") && i.x == desk->x && i.y == desk->y;
        });
        QVERIFY(ch >= 0 && dk >= 0);
        QVERIFY(ch < dk);
        // One pixel lower, the character stands in front of the desk.
        a->y = desk->depth + 1;
        p.buildItems(rig.input(desk->x, desk->y, 2));
        const qsizetype ch2 = indexOf(p.items, [](const OfficePaintItem& i) { return i.key.startsWith(QLatin1String("ch:a77:")); });
        const qsizetype dk2 = indexOf(p.items, [desk](const OfficePaintItem& i) { return (i.key == u"desk" || i.key == u"deskDark") && i.x == desk->x; });
        QVERIFY(ch2 > dk2);
        // The shadow lies under everything.
        const qsizetype sh = indexOf(p.items, [](const OfficePaintItem& i) { return i.key == u"shadow"; });
        QVERIFY(sh >= 0 && sh < dk2);
        QCOMPARE(p.items[size_t(sh)].argb, 0x47140F1Eu);
    }

    void seatedCharacterDrawsItsChair() {
        PaintRig rig;
        OObj* chair = rig.firstOf(QStringLiteral("chair"));
        QVERIFY(chair);
        OActorP a = rig.scene.sim->makeActor(QStringLiteral("person"), 88, QJsonObject{});
        a->visible = true;
        a->x = chair->x + 8;
        a->y = chair->depth;
        a->seated = true;
        a->chair = chair;
        chair->hidden = true;
        OfficePainter p;
        p.buildItems(rig.input(chair->x, chair->y, 2));
        const qsizetype ch = indexOf(p.items, [](const OfficePaintItem& i) { return i.key.startsWith(QLatin1String("ch:p88:")); });
        QVERIFY(ch >= 0);
        const OfficePaintItem& next = p.items[size_t(ch + 1)];
        QCOMPARE(next.key, QStringLiteral("chair:") + chair->color.value_or(QStringLiteral("#3b4a6b")) + QStringLiteral(":4"));
        QCOMPARE(next.x, chair->x);
        // The chair in use is not drawn by the static pass.
        const auto count = std::count_if(p.items.begin(), p.items.end(), [chair](const OfficePaintItem& i) {
            return i.key.startsWith(QLatin1String("chair:")) && i.x == chair->x && i.y == chair->y;
        });
        QCOMPARE(count, 1);
    }

    void darknessThreshold_data() {
        QTest::addColumn<double>("darkness");
        QTest::addColumn<bool>("veil");
        QTest::newRow("0.019") << 0.019 << false;
        QTest::newRow("0.02") << 0.02 << true;
    }
    void darknessThreshold() {
        QFETCH(double, darkness);
        QFETCH(bool, veil);
        PaintRig rig;
        QImage target(640, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        OfficePainter p;
        // The frames map names nothing but "white" and "glow": every other item is skipped.
        p.paint(painter, rig.input(rig.scene.world->W * 8, 576, 0.5, darkness));
        QCOMPARE(!rig.images.veilImg.isNull(), veil);
        QVERIFY(!p.items.empty());
    }

    // The dusk tint worked out per pixel gives exactly the painter's soft-light fill, on opaque
    // and translucent pixels, unscaled and through a scale.
    void softLightFillMatchesThePainter_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QSize>("size");
        QTest::newRow("opaque, unscaled") << 1.0 << false << 70 << QSize(97, 61);
        QTest::newRow("opaque, zoom 0.51") << 0.51 << false << 20 << QSize(97, 61);
        QTest::newRow("translucent, zoom 1.7") << 1.7 << true << 80 << QSize(97, 61);
        // Large enough to be shared out in bands of rows.
        QTest::newRow("translucent, large") << 16.0 << true << 90 << QSize(1100, 700);
    }
    void softLightFillMatchesThePainter() {
        QFETCH(double, scale);
        QFETCH(bool, translucent);
        QFETCH(int, alpha);
        QFETCH(QSize, size);
        QImage fast(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < fast.height(); ++y)
            for (int x = 0; x < fast.width(); ++x) {
                const int a = translucent ? (x * 37 + y * 11) % 256 : 255;
                fast.setPixel(x, y, qPremultiply(qRgba((x * 29) % 256, (y * 53) % 256, (x * y) % 256, a)));
            }
        QImage slow = fast.copy();
        const QRectF rect(3.3, 2.6, 50.2, 30.1);
        const QColor tint(255, 140, 60, alpha);
        {
            QPainter p(&fast);
            p.scale(scale, scale);
            QVERIFY(officeSoftLightFill(p, rect, tint));
        }
        {
            QPainter p(&slow);
            p.scale(scale, scale);
            p.setCompositionMode(QPainter::CompositionMode_SoftLight);
            p.fillRect(rect, tint);
        }
        QCOMPARE(fast, slow);
    }

    // Small fills and unscaled sprites written straight into the pixels give exactly what the
    // painter gives: edges, colour rounding and blending, on opaque and translucent pictures, at
    // the zooms and pixel ratios a frame uses; where the painter would scale a sprite or is held
    // to a clip, the fast path declines.
    void fastTargetMatchesThePainter_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("dpr");
        QTest::addColumn<bool>("translucent");
        QTest::newRow("unscaled") << 1.0 << 1 << false;
        QTest::newRow("unscaled, translucent picture") << 1.0 << 1 << true;
        QTest::newRow("zoom 0.63") << 0.63 << 1 << false;
        QTest::newRow("zoom 1.4") << 1.4 << 1 << true;
        QTest::newRow("zoom 0.9, pixel ratio 2") << 0.9 << 2 << false;
    }
    void fastTargetMatchesThePainter() {
        QFETCH(double, scale);
        QFETCH(int, dpr);
        QFETCH(bool, translucent);
        QImage fast(131 * dpr, 77 * dpr, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < fast.height(); ++y)
            for (int x = 0; x < fast.width(); ++x) {
                const int a = translucent ? (x * 37 + y * 11) % 256 : 255;
                fast.setPixel(x, y, qPremultiply(qRgba((x * 29) % 256, (y * 53) % 256, (x * y) % 256, a)));
            }
        fast.setDevicePixelRatio(dpr);
        QImage slow = fast.copy();
        QImage sprite(9, 7, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < sprite.height(); ++y)
            for (int x = 0; x < sprite.width(); ++x)
                sprite.setPixel(x, y, qPremultiply(qRgba(200, (x * 40) % 256, 90, y == 0 ? 255 : y == 1 ? 0 : ((x + y) % 3) * 120)));
        struct Fill {
            double x, y, w, h;
            quint32 argb;
        };
        const Fill fills[] = {{3, 4, 1, 1, 0xFF5AF27Au},        {10.5, 7.25, 1, 1, 0x80FFFFFFu}, {20, 3, 64, 12.5, 0x47140F1Eu},
                              {-3, -2, 8, 8, 0xFFD64545u},       {120, 70, 30, 30, 0x2EFFFFFFu},  {40.4, 30.6, 3, 1, 0xDB0C101Cu},
                              {55, 44, 0.4, 0.4, 0xFF000000u}, {60, 50, 5, 5, 0x00FFFFFFu},     {7, 60, 14, 2, 0x01FFFFFFu}};
        const QPointF spots[] = {{30, 20}, {-4, 50}, {127, 73}, {66.5, 10}, {12.49, 3.51}, {-4.5, 40.5}, {90.7, 60.2}};
        int blitted = 0, scaled = 0;
        const bool smooth = scale < 1;
        {
            QPainter p(&fast);
            p.scale(scale, scale);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            OfficeFastTarget target;
            QVERIFY(target.begin(p));
            QVERIFY(!target.drawScaled(QStringLiteral("s"), 0, sprite, 30, 20, smooth));  // a first frame draws directly
            QVERIFY(target.begin(p));
            for (const Fill& f : fills) target.fill(f.x, f.y, f.w, f.h, f.argb);
            // Three frames: a place seen for the first time is drawn directly, the copy is made
            // when it comes back in a later frame and serves from then on.
            for (int round = 0; round < 3; ++round) {
                if (round > 0) QVERIFY(target.begin(p));
                for (const QPointF& at : spots) {
                    if (target.blit(at.x(), at.y(), sprite)) ++blitted;
                    else if (target.drawScaled(QStringLiteral("s"), 0, sprite, at.x(), at.y(), smooth)) ++scaled;
                    else p.drawImage(at, sprite);
                }
            }
            QCOMPARE(target.scaledMade, scale == 1 && dpr == 1 ? 0 : 7);
        }
        {
            QPainter p(&slow);
            p.scale(scale, scale);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            for (const Fill& f : fills) p.fillRect(QRectF(f.x, f.y, f.w, f.h), QColor::fromRgba(f.argb));
            for (int round = 0; round < 3; ++round)
                for (const QPointF& at : spots) p.drawImage(at, sprite);
        }
        QCOMPARE(fast, slow);
        // An unscaled painter blits (between pixels it rounds the place as the painter does); a
        // scaled one draws from copies made at each place between pixels.
        QCOMPARE(blitted, scale == 1 && dpr == 1 ? 21 : 0);
        QCOMPARE(scaled, scale == 1 && dpr == 1 ? 0 : 14);

        QImage other(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter clipped(&other);
        clipped.setClipRect(0, 0, 5, 5);
        OfficeFastTarget declined;
        QVERIFY(!declined.begin(clipped));
        clipped.setClipping(false);
        clipped.setOpacity(0.5);
        QVERIFY(!declined.begin(clipped));
        clipped.setOpacity(1);
        clipped.setCompositionMode(QPainter::CompositionMode_Plus);
        QVERIFY(!declined.begin(clipped));
        clipped.end();
    }

    // While the zoom rests, the background below zoom 1 and the light map come from copies made
    // at the device's scale, and the picture stays the one the scaled draw gives; a zoom that
    // changed since the last frame draws directly.
    void restingZoomDrawsFromCopies_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("darkness");
        QTest::newRow("day, zoom 0.63") << 0.63 << 0.0;
        QTest::newRow("night, zoom 0.8") << 0.8 << 0.5;
        QTest::newRow("night, zoom 1.2") << 1.2 << 0.5;
    }
    void restingZoomDrawsFromCopies() {
        QFETCH(double, zoom);
        QFETCH(double, darkness);
        PaintRig rig;
        QImage pattern(rig.scene.world->W * 16, 1152, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x) pattern.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x / 3) ^ y) % 256));
        rig.bg = QPixmap::fromImage(pattern);
        QImage glow(64, 64, QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter g(&glow);
            g.setRenderHint(QPainter::Antialiasing, true);
            g.setBrush(QColor(255, 255, 255, 180));
            g.setPen(Qt::NoPen);
            g.drawEllipse(QRectF(8, 8, 48, 48));
        }
        rig.atlas[0] = QPixmap::fromImage(glow);
        const auto frame = [&](double z) {
            QImage target(640, 400, QImage::Format_ARGB32_Premultiplied);
            target.fill(Qt::black);
            QPainter painter(&target);
            OfficePainter p;
            p.paint(painter, rig.input(rig.scene.world->W * 8 + 0.37, 576.61, z, darkness));
            return target;
        };
        const QImage direct = frame(zoom);
        QCOMPARE(rig.images.bgCopy.made, 0);
        const QImage copied = frame(zoom);
        QCOMPARE(rig.images.bgCopy.made, 1);
        QCOMPARE(rig.images.lightCopy.made, 1);  // lit monitors glow by day too
        QCOMPARE(rig.images.veilCopy.made, darkness >= 0.02 ? 1 : 0);
        int worst = 0;
        for (int y = 0; y < direct.height(); ++y)
            for (int x = 0; x < direct.width(); ++x) {
                const QRgb a = direct.pixel(x, y), b = copied.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
        frame(zoom * 1.01);
        QCOMPARE(rig.images.bgCopy.made, 1);
    }

    // At dusk a device whose pixels cannot be reached (a widget grabbed into a pixmap) gets the
    // same picture as an image, through a picture of the view over the backdrop.
    void duskOnAnyDeviceAsOnAnImage_data() {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 0.7") << 0.7;
        QTest::newRow("zoom 1.5") << 1.5;
    }
    // At dusk the tint needs the pixels: the world is drawn on the kept picture of the view and
    // copied to the device, an image, a pixmap or a recording (whose pixels cannot be reached)
    // alike. All three give the same pixels.
    void duskOnAnyDeviceAsOnAnImage() {
        QFETCH(double, zoom);
        PaintRig rig;
        QImage pattern(rig.scene.world->W * 16, 1152, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x) pattern.setPixel(x, y, qRgb((x * 3) % 256, (y * 7) % 256, 90));
        rig.bg = QPixmap::fromImage(pattern);
        const auto input = [&] {
            OfficePaintInput in = rig.input(rig.scene.world->W * 8 + 0.4, 576.3, zoom, 0.1);
            in.env.glow = 0.8;
            in.backdrop = 0xFF14111Fu;
            return in;
        };
        QImage onImage(640, 400, QImage::Format_ARGB32_Premultiplied);
        onImage.fill(QColor::fromRgba(0xFF14111Fu));
        {
            QPainter painter(&onImage);
            OfficePainter p;
            p.paint(painter, input());
        }
        rig.images.dispose();  // every picture from a first frame (no copies yet)
        QPixmap onPixmap(640, 400);
        onPixmap.fill(QColor::fromRgba(0xFF14111Fu));
        {
            QPainter painter(&onPixmap);
            OfficePainter p;
            p.paint(painter, input());
        }
        QCOMPARE(onPixmap.toImage().convertToFormat(QImage::Format_RGB32), onImage.convertToFormat(QImage::Format_RGB32));

        rig.images.dispose();
        QPicture recording;
        {
            QPainter painter(&recording);
            painter.fillRect(QRect(0, 0, 640, 400), QColor::fromRgba(0xFF14111Fu));
            OfficePainter p;
            p.paint(painter, input());
        }
        QVERIFY(rig.images.kept.valid);
        QImage replayed(640, 400, QImage::Format_ARGB32_Premultiplied);
        replayed.fill(Qt::black);
        {
            QPainter painter(&replayed);
            recording.play(&painter);
        }
        QCOMPARE(replayed.convertToFormat(QImage::Format_RGB32), onImage.convertToFormat(QImage::Format_RGB32));
    }

    // On a widget the painter writes into the window's picture: the fast path finds it, puts
    // the pixels where the widget is, and keeps to the part being repainted.
    void fastPathOnAWidget() {
        struct Probe : QWidget {
            bool fast = false;
            quint32 colour = 0xFFFF0000u;
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                p.fillRect(rect(), Qt::blue);
                OfficeFastTarget target;
                fast = target.begin(p);
                if (fast) target.fill(0, 0, 10, 10, colour);
            }
        };
        QWidget window;
        window.resize(200, 200);
        auto* probe = new Probe;
        probe->setParent(&window);
        probe->setGeometry(30, 40, 100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(probe->fast);
        QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        QCOMPARE(QColor(shot.pixel(35, 45)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(45, 55)), QColor(Qt::blue));
        // A repaint of another part leaves the first fill's pixels alone.
        probe->fast = false;
        probe->colour = 0xFF00FF00u;
        probe->update(QRect(50, 50, 10, 10));
        QTRY_VERIFY(probe->fast);
        shot = window.screen()->grabWindow(window.winId()).toImage();
        QCOMPARE(QColor(shot.pixel(35, 45)), QColor(Qt::red));
    }

    // At dusk, beside the world the view shows the tinted backdrop at every zoom (the
    // pixel-perfect picture once tinted nothing there into a bright orange band).
    void duskBesideTheWorldAtEveryZoom() {
        PaintRig rig;
        QColor beside[2];
        const double zooms[2] = {1.3, 1.5};
        for (int i = 0; i < 2; ++i) {
            OfficePaintInput in = rig.input(100, 576, zooms[i], 0.1);
            in.env.glow = 0.8;
            in.backdrop = 0xFF14111Fu;
            QImage target(640, 400, QImage::Format_ARGB32_Premultiplied);
            target.fill(QColor::fromRgba(0xFF14111Fu));
            {
                QPainter painter(&target);
                OfficePainter p;
                p.paint(painter, in);
            }
            beside[i] = target.pixelColor(10, 200);  // left of the world's edge at both zooms
        }
        QCOMPARE(beside[1], beside[0]);
        QVERIFY(beside[1].red() < 80);
    }

    // A new atlas (a new bake) under the same frame names: the copies made from the old one at a
    // resting zoom are not drawn again.
    void newAtlasDropsTheCopies() {
        PaintRig rig;
        const double zoom = 0.63;
        OfficePainter builder;
        builder.buildItems(rig.input(1200, 600, zoom));
        for (const OfficePaintItem& it : builder.items)
            if (!rig.frames.contains(it.key)) rig.frames.insert(it.key, OFrame{0, 0, 0, 16, 24});
        const auto paint = [&](QImage& target) {
            target.fill(QColor::fromRgba(0xFF14111Fu));
            QPainter painter(&target);
            OfficePainter p;
            p.paint(painter, rig.input(1200, 600, zoom));
        };
        QImage target(640, 400, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 3; ++i) paint(target);  // copies made and used
        QVERIFY(rig.images.fast.scaledMade > 0);
        QPixmap red(64, 64);
        red.fill(Qt::red);
        rig.atlas = {red};
        paint(target);
        rig.images.dispose();  // the same frame from scratch: everything drawn directly
        QImage fresh(640, 400, QImage::Format_ARGB32_Premultiplied);
        paint(fresh);
        QCOMPARE(target, fresh);
    }

    // Pan frames take the way that has been quicker, try the other now and then, and time the
    // kept view only on frames that moved it.
    void panChoiceTakesTheQuickerWay_data() {
        QTest::addColumn<double>("keptMs");
        QTest::addColumn<double>("wholeMs");
        QTest::newRow("kept quicker") << 3.0 << 9.0;
        QTest::newRow("whole quicker") << 7.0 << 4.0;
    }
    void panChoiceTakesTheQuickerWay() {
        QFETCH(double, keptMs);
        QFETCH(double, wholeMs);
        OfficePanChoice choice;
        // First the kept view: its first frame draws the whole view and is not its usual cost.
        QVERIFY(choice.keep());
        choice.took(true, 40, false);
        QVERIFY(choice.keep());
        choice.took(true, keptMs, true);
        QVERIFY(!choice.keep());
        choice.took(false, wholeMs, true);
        const bool quicker = keptMs < wholeMs;
        int other = 0, run = 0, longestRun = 0;
        for (int i = 0; i < 900; ++i) {
            const bool keep = choice.keep();
            choice.took(keep, keep ? keptMs : wholeMs, true);
            if (keep != quicker) {
                ++other;
                longestRun = std::max(longestRun, ++run);
            } else {
                run = 0;
            }
        }
        // A few frames the other way every so often, in runs long enough to time the kept view.
        QVERIFY2(other > 0 && other <= 40, qPrintable(QString::number(other)));
        QVERIFY(longestRun >= 2);
        QCOMPARE(choice.keptMs(), keptMs);
        QCOMPARE(choice.wholeMs(), wholeMs);
        // When the machine or the scene changes, the choice follows.
        for (int i = 0; i < 400; ++i) {
            const bool keep = choice.keep();
            choice.took(keep, keep ? wholeMs : keptMs, true);
        }
        QCOMPARE(choice.keep(), !quicker);
    }

    // One frame held up by something else does not send the pan the slower way.
    void panChoiceShrugsOffOneSlowFrame() {
        OfficePanChoice choice;
        QVERIFY(choice.keep());
        choice.took(true, 40, false);
        QVERIFY(choice.keep());
        choice.took(true, 3, true);
        QVERIFY(!choice.keep());
        choice.took(false, 9, true);
        QVERIFY(choice.keep());
        choice.took(true, 120, true);
        int whole = 0;
        for (int i = 0; i < 60; ++i) {
            const bool keep = choice.keep();
            whole += keep ? 0 : 1;
            choice.took(keep, keep ? 3 : 9, true);
        }
        QCOMPARE(whole, 0);
        QVERIFY(choice.keptMs() < 3.1);
    }

    // The changes between two frames' items: what moved, came or went, and what is now drawn in
    // another order; boxes of unchanged items are carried over.
    void itemChanges_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("changed");  // keys whose boxes are marked
        QTest::newRow("nothing changed") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << QStringList{};
        QTest::newRow("one gone") << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << QStringList{"b"};
        QTest::newRow("one new") << QStringList{"a", "c"} << QStringList{"a", "b", "c"} << QStringList{"b"};
        QTest::newRow("two swapped") << QStringList{"a", "b", "c", "d"} << QStringList{"a", "c", "b", "d"} << QStringList{"b"};
        QTest::newRow("one moved to the front") << QStringList{"a", "b", "c", "d"} << QStringList{"d", "a", "b", "c"}
                                                << QStringList{"a", "b", "c"};
        QTest::newRow("equal items, one gone") << QStringList{"a", "a", "a"} << QStringList{"a", "a"} << QStringList{"a"};
    }
    void itemChanges() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, changed);
        // Every key has a box of its own (its letter's place); equal keys share one.
        const auto boxOf = [](const OfficePaintItem& it) { return QRect(10 * it.key.at(0).unicode(), 0, 8, 8); };
        const auto list = [](const QStringList& keys) {
            std::vector<OfficePaintItem> items;
            for (const QString& k : keys) items.push_back(OfficePaintItem{0, 0, k, 0xFFFFFFFFu, 0, 0});
            return items;
        };
        const std::vector<OfficePaintItem> was = list(before), now = list(after);
        std::vector<size_t> wasHashes, nowHashes;
        std::vector<QRect> wasBoxes;
        for (const OfficePaintItem& it : was) {
            wasHashes.push_back(officeItemHash(it));
            wasBoxes.push_back(boxOf(it));
        }
        for (const OfficePaintItem& it : now) nowHashes.push_back(officeItemHash(it));
        std::vector<QRect> nowBoxes;
        int asked = 0;
        const std::vector<QRect> dirty = officeItemChanges(was, wasHashes, wasBoxes, now, nowHashes, nowBoxes, [&](const OfficePaintItem& it) {
            ++asked;
            return boxOf(it);
        });
        QStringList marked;
        for (const QRect& r : dirty) marked << QString(QChar(r.x() / 10));
        marked.sort();
        QCOMPARE(marked, changed);
        QCOMPARE(nowBoxes.size(), now.size());
        for (size_t i = 0; i < now.size(); ++i) QCOMPARE(nowBoxes[i], boxOf(now[i]));
        QCOMPARE(asked, int(std::max<qsizetype>(0, after.size() - before.size())));
    }

    // Over an opaque backdrop the view is kept between frames and only what changed is drawn
    // again: every frame has the pixels of a painter that draws everything every frame.
    void keptViewMatchesWholeFrames_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("light");  // 0 day, 1 dusk, 2 night
        QTest::addColumn<int>("dpr");
        QTest::addColumn<bool>("pan");
        QTest::addColumn<double>("margin");  // room around the kept pictures (logical pixels)
        // Logical pixels the camera moves right a frame (0: right and up, then back, by parts of pixels).
        QTest::addColumn<double>("step");
        QTest::newRow("fit, day") << 0.51 << 0 << 1 << false << 160.0 << 0.0;
        QTest::newRow("fit, dusk") << 0.51 << 1 << 1 << false << 160.0 << 0.0;
        QTest::newRow("0.8, night, dpr 2") << 0.8 << 2 << 2 << false << 160.0 << 0.0;
        QTest::newRow("1, night") << 1.0 << 2 << 1 << false << 160.0 << 0.0;
        QTest::newRow("1.2, dusk") << 1.2 << 1 << 1 << false << 160.0 << 0.0;
        QTest::newRow("1.2, day, dpr 2") << 1.2 << 0 << 2 << false << 160.0 << 0.0;
        QTest::newRow("1.4, dusk") << 1.4 << 1 << 1 << false << 160.0 << 0.0;
        QTest::newRow("1.4, night, dpr 2") << 1.4 << 2 << 2 << false << 160.0 << 0.0;
        QTest::newRow("3, day") << 3.0 << 0 << 1 << false << 160.0 << 0.0;
        QTest::newRow("fit, day, panning") << 0.51 << 0 << 1 << true << 160.0 << 0.0;
        QTest::newRow("1.4, night, panning") << 1.4 << 2 << 1 << true << 160.0 << 0.0;
        QTest::newRow("0.8, dusk, dpr 2, panning") << 0.8 << 1 << 2 << true << 160.0 << 0.0;
        QTest::newRow("1, night, panning") << 1.0 << 2 << 1 << true << 160.0 << 0.0;
        QTest::newRow("3, dusk, panning") << 3.0 << 1 << 1 << true << 160.0 << 0.0;
        // With little room around the kept pictures their pixels are moved back to the middle
        // every few frames.
        QTest::newRow("1, night, panning, little room") << 1.0 << 2 << 1 << true << 6.0 << 0.0;
        QTest::newRow("0.8, dusk, dpr 2, panning, little room") << 0.8 << 1 << 2 << true << 5.0 << 0.0;
        QTest::newRow("1.4, night, dpr 2, panning, little room") << 1.4 << 2 << 2 << true << 4.0 << 0.0;
        QTest::newRow("3, day, panning, no room") << 3.0 << 0 << 1 << true << 0.0 << 0.0;
        // At the pixel-perfect zoom on a 2x display, by whole device pixels as a drag moves it
        // and by parts of them.
        QTest::newRow("1.4, day, dpr 2, panning") << 1.4 << 0 << 2 << true << 160.0 << 0.0;
        QTest::newRow("1.4, dusk, dpr 2, panning by whole pixels") << 1.4 << 1 << 2 << true << 160.0 << 2.0;
        QTest::newRow("1.4, night, panning by whole pixels") << 1.4 << 2 << 1 << true << 160.0 << 5.0;
        QTest::newRow("2, day, dpr 2, panning by whole pixels, little room") << 2.0 << 0 << 2 << true << 3.0 << 1.5;
        QTest::newRow("1.4, dusk, dpr 2, panning, no room") << 1.4 << 1 << 2 << true << 0.0 << 0.0;
        // Light 3: night falling (the veil and the light map change every few frames); light 4:
        // by day a room goes dark and light again.
        QTest::newRow("fit, night falling") << 0.51 << 3 << 1 << false << 160.0 << 0.0;
        QTest::newRow("1.4, night falling") << 1.4 << 3 << 1 << false << 160.0 << 0.0;
        QTest::newRow("0.8, a room goes dark") << 0.8 << 4 << 1 << false << 160.0 << 0.0;
        // Light 5: by day the monitors in view switch off and on again (the light map alone
        // changes around them); light 6: at night, without glows, a room's lights go out (the
        // veil alone changes there).
        QTest::newRow("fit, monitors switch") << 0.51 << 5 << 1 << false << 160.0 << 0.0;
        QTest::newRow("1.4, monitors switch") << 1.4 << 5 << 1 << false << 160.0 << 0.0;
        QTest::newRow("0.8, a room's lights go out") << 0.8 << 6 << 1 << false << 160.0 << 0.0;
    }
    void keptViewMatchesWholeFrames() {
        QFETCH(double, zoom);
        QFETCH(int, light);
        QFETCH(int, dpr);
        QFETCH(bool, pan);
        QFETCH(double, margin);
        QFETCH(double, step);
        PaintRig rig;
        rig.images.kept.room = margin;
        rig.scene.sim->applyData(simDoc("office_live_first.json"));
        rig.scene.run(20);
        // Sprites: a translucent pattern (scaled smoothly below zoom 1, blended everywhere).
        QImage page(64, 64, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                page.setPixel(x, y, qPremultiply(qRgba((x * 37) % 256, (y * 11) % 256, (x * y) % 256, x < 4 ? 0 : 120 + (x + y) % 136)));
        rig.atlas[0] = QPixmap::fromImage(page);
        QImage pattern(rig.scene.world->W * 16, 1152, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x) pattern.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, ((x / 7) ^ y) % 256));
        rig.bg = QPixmap::fromImage(pattern);
        OfficeFrameImages whole;
        whole.keepView = false;
        // Sprites drawn by the painter itself in both (a kept sprite copy may differ from the
        // painter's own draw at an edge; the copies have their own tests).
        whole.fast.scaledCopies = rig.images.fast.scaledCopies = false;
        const OActorP followed = rig.scene.sim->actors.front();
        double camX = followed->x + 0.37, camY = followed->y + 0.61;
        int frame = 0;
        // While panning, the room plates and name tags go over the picture too.
        OfficeOverlayPainter keptOverlay, wholeOverlay;
        const auto input = [&](OfficeFrameImages& images) {
            const double darkness = light == 3 ? 0.2 + 0.02 * frame : light == 2 || light == 6 ? 0.5 : light == 1 ? 0.1 : 0;
            OfficePaintInput in = rig.input(camX, camY, zoom, darkness);
            in.t = 0.35 * frame;
            in.env.glow = light == 1 ? 0.8 : 0;
            in.backdrop = 0xFF14111Fu;
            in.selected = followed.get();
            in.images = &images;
            if (pan) in.overlay = &images == &whole ? &wholeOverlay : &keptOverlay;
            in.dpr = dpr;
            return in;
        };
        OfficePainter kept, every;
        QImage a(640 * dpr, 400 * dpr, QImage::Format_ARGB32_Premultiplied), b = a;
        a.setDevicePixelRatio(dpr);
        b.setDevicePixelRatio(dpr);
        int different = 0;  // pixels apart by more than a shade
        // The room nearest the camera.
        ORoom* room = nullptr;
        double nearest = 1e18;
        for (ORoom& r : rig.scene.world->rooms) {
            const double d = std::hypot((r.x + r.w / 2.0) * 16 - camX, (r.y + r.h / 2.0) * 16 - camY);
            if (!r.outdoor && d < nearest) {
                nearest = d;
                room = &r;
            }
        }
        QVERIFY(room);
        // At night a light moves through the view (a car's headlights).
        if (light == 2) {
            OLight moving;
            moving.kind = QStringLiteral("dyn");
            moving.color = QStringLiteral("#ffe9b0");
            moving.r = 40;
            moving.power = 0.9;
            rig.scene.world->lights.push_back(moving);
        }
        if (light == 6) rig.frames.remove(QStringLiteral("glow"));
        std::vector<OObj*> monitors;
        for (OLight& l : rig.scene.world->lights)
            if (l.kind == u"monitor" && l.refObj && std::abs(l.x - camX) < 500 && std::abs(l.y - camY) < 300)
                monitors.push_back(l.refObj);
        if (light == 5) QVERIFY(!monitors.empty());
        for (frame = 0; frame < 24; ++frame) {
            rig.scene.t += 1.0 / 20;
            rig.scene.sim->update(1.0 / 20, rig.scene.t, 0);
            if (light == 4) room->dark = frame >= 8 && frame < 16;
            if (light == 5)
                for (OObj* m : monitors) m->screen = frame >= 8 && frame < 16 ? QStringLiteral("off") : QStringLiteral("code");
            if (light == 6) room->light = frame >= 8 && frame < 16 ? 0 : 1;
            if (light == 2) {
                rig.scene.world->lights.back().x = camX - 200 + 13.5 * frame;
                rig.scene.world->lights.back().y = camY + 20;
            }
            // Right and up, then back left and down, by whole and by parts of pixels.
            if (pan && step > 0) {
                camX += (frame < 12 ? step : -step) / zoom;
            } else if (pan) {
                camX += frame < 12 ? 3.25 : -2.5;
                camY += frame < 12 ? -1.7 : 2.1;
            }
            // Every item gets a frame of its own size on the pattern page.
            kept.buildItems(input(rig.images));
            for (const OfficePaintItem& it : kept.items)
                if (!rig.frames.contains(it.key)) {
                    int n = 0;
                    for (QChar c : it.key) n += c.unicode();
                    n %= 7;
                    rig.frames.insert(it.key, OFrame{0, 4 * n, 3 * n, 10 + 3 * n, 14 + 2 * n});
                }
            {
                QPainter pa(&a);
                kept.paint(pa, input(rig.images));
            }
            {
                QPainter pb(&b);
                every.paint(pb, input(whole));
            }
            // A smooth draw cut at the edge of a part may come out a shade apart there.
            int shades = 0;
            for (int y = 0; y < a.height(); ++y) {
                const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = 0; x < a.width(); ++x) {
                    if (la[x] == lb[x]) continue;
                    const int d = std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                                            std::abs(qBlue(la[x]) - qBlue(lb[x]))});
                    if (d > 1) ++different;
                    else ++shades;
                }
            }
            QVERIFY2(shades < 64, qPrintable(QStringLiteral("frame %1: %2 pixels a shade apart").arg(frame).arg(shades)));
        }
        QCOMPARE(different, 0);
        QVERIFY(rig.images.kept.valid);
        if (pan) {
            // The kept picture moved with the camera (now and then a copy for the new place makes
            // a whole frame).
            QVERIFY2(rig.images.kept.shiftFrames >= 16, qPrintable(QString::number(rig.images.kept.shiftFrames)));
            // Within the room the pictures' pixels stay where they are; past it they are moved.
            const int moves = rig.images.kept.viewRoom.moves + rig.images.kept.frameRoom.moves;
            if (margin >= 100) QCOMPARE(moves, 0);
            else if (margin > 0) QVERIFY2(moves >= 2, qPrintable(QString::number(moves)));
            // Name tags went over the moving picture.
            QVERIFY(!keptOverlay.drawn.tags.empty());
            // At the pixel-perfect zoom the widened picture was kept from one pan frame to the next.
            if (zoom >= OfficePainter::kPixelPerfectZoom)
                QVERIFY2(rig.images.kept.wideFrames >= 8, qPrintable(QString::number(rig.images.kept.wideFrames)));
        } else {
            QVERIFY(rig.images.kept.partFrames >= 20);
            QVERIFY(rig.images.kept.share < 0.5);
        }
    }

    // The kept screen of a view (world, overlay and the view's controls): each frame it holds
    // what a whole paint gives, and it changed only inside the region it returns.
    void keptScreenChangesOnlyWhereItSays_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("dpr");
        QTest::newRow("zoom 1, names and plates") << 1.0 << 1;
        QTest::newRow("zoom 1.5, dpr 2") << 1.5 << 2;
    }
    void keptScreenChangesOnlyWhereItSays() {
        QFETCH(double, zoom);
        QFETCH(int, dpr);
        PaintRig rig;
        rig.scene.sim->applyData(simDoc("office_live_first.json"));
        rig.scene.run(20);
        const OActorP followed = rig.scene.sim->actors.front();
        OfficeOverlayPainter overlay, overlayWhole;
        OfficeFrameImages whole;
        whole.keepView = false;
        whole.fast.scaledCopies = rig.images.fast.scaledCopies = false;
        int frame = 0;
        const auto input = [&](OfficeFrameImages& images, OfficeOverlayPainter& o) {
            OfficePaintInput in = rig.input(followed->x, followed->y, zoom);
            in.t = 0.05 * frame;
            in.backdrop = 0xFF14111Fu;
            in.images = &images;
            in.overlay = &o;
            in.dpr = dpr;
            return in;
        };
        // The view's controls: a bar that stays and a box that moves, both translucent, and a
        // strip that stays just under the box (apart from it, but in the same squares of pixels
        // the screen takes back from the kept view).
        QImage controls(640 * dpr, 400 * dpr, QImage::Format_ARGB32_Premultiplied);
        controls.setDevicePixelRatio(dpr);
        controls.fill(QColor(30, 30, 50, 220));
        const auto chrome = [&] {
            const QRectF bar(0, 0, 640, 30), box(40 + 7 * frame, 300, 60, 40), strip(0, 342, 240, 6);
            std::vector<OfficeScreenBlit> out;
            for (const QRectF& r : {bar, box, strip})
                out.push_back(OfficeScreenBlit{controls, {}, r, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr)});
            return out;
        };
        OfficeKeptScreen screen;
        OfficePainter kept, every;
        QImage before;
        for (frame = 0; frame < 16; ++frame) {
            rig.scene.t += 1.0 / 20;
            rig.scene.sim->update(1.0 / 20, rig.scene.t, 0);
            kept.buildItems(input(rig.images, overlay));
            for (const OfficePaintItem& it : kept.items)
                if (!rig.frames.contains(it.key)) rig.frames.insert(it.key, OFrame{0, 0, 0, 12, 18});
            const QRegion changed = kept.paintScreen(screen, input(rig.images, overlay), chrome);
            QImage reference(640 * dpr, 400 * dpr, QImage::Format_ARGB32_Premultiplied);
            reference.setDevicePixelRatio(dpr);
            {
                QPainter p(&reference);
                every.paint(p, input(whole, overlayWhole));
                for (const OfficeScreenBlit& b : chrome()) b.draw(p);
            }
            int apart = 0;
            for (int y = 0; y < reference.height(); ++y)
                for (int x = 0; x < reference.width(); ++x) {
                    const QRgb a = screen.img.pixel(x, y), b = reference.pixel(x, y);
                    if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 1)
                        ++apart;
                }
            QCOMPARE(apart, 0);
            if (frame > 4) {
                // Past the first frames at rest, a small part of the screen changes.
                qint64 area = 0;
                for (const QRect& r : changed) area += qint64(r.width()) * r.height();
                QVERIFY(area > 0 && area < 640 * 400 / 2);
            }
            if (frame > 0) {
                int outside = 0;
                for (int y = 0; y < before.height(); ++y)
                    for (int x = 0; x < before.width(); ++x)
                        if (before.pixel(x, y) != screen.img.pixel(x, y) && !changed.contains(QPoint(x / dpr, y / dpr))) ++outside;
                QCOMPARE(outside, 0);
            }
            before = screen.img.copy();
        }
        QVERIFY(!overlay.drawn.tags.empty());
    }

    // A picture with room around it: a pan moves its window over the room, and the window holds
    // what a picture whose pixels were moved would hold, also when the pixels go back to the
    // middle of the room.
    void scrollPictureHoldsAShiftedPicture_data() {
        QTest::addColumn<int>("margin");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<int>("moves");  // over 12 steps; -1: some
        QTest::newRow("within the room") << 40 << QPoint(3, -2) << 0;
        QTest::newRow("past the room, right and up") << 8 << QPoint(3, -2) << -1;
        QTest::newRow("past the room, left and down") << 8 << QPoint(-5, 4) << -1;
        QTest::newRow("down only") << 8 << QPoint(0, 7) << -1;
        QTest::newRow("no room") << 0 << QPoint(1, 1) << 12;
    }
    void scrollPictureHoldsAShiftedPicture() {
        QFETCH(int, margin);
        QFETCH(QPoint, step);
        QFETCH(int, moves);
        const QSize size(64, 48);
        OfficeScrollPicture room;
        QImage window;
        QVERIFY(!room.fit(window, size, margin, 2));
        QCOMPARE(window.size(), size);
        QCOMPARE(window.devicePixelRatio(), 2.0);
        QImage reference(size, QImage::Format_ARGB32_Premultiplied);
        const auto pattern = [](int i, int x, int y) { return qRgb((x * 7 + i * 13) % 256, (y * 5 + i) % 256, (i * 31) % 256); };
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                window.setPixel(x, y, pattern(0, x, y));
                reference.setPixel(x, y, pattern(0, x, y));
            }
        for (int i = 1; i <= 12; ++i) {
            room.shift(window, step);
            QCOMPARE(window.size(), size);
            QImage moved(size, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QPoint from = QPoint(x, y) - step;
                    if (reference.rect().contains(from)) {
                        moved.setPixel(x, y, reference.pixel(from));
                    } else {
                        // Came into view: drawn now.
                        moved.setPixel(x, y, pattern(i, x, y));
                        window.setPixel(x, y, pattern(i, x, y));
                    }
                }
            reference = moved;
            int apart = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) apart += window.pixel(x, y) != reference.pixel(x, y);
            QCOMPARE(apart, 0);
            QVERIFY(room.fit(window, size, margin, 2));  // still the same window
        }
        if (moves >= 0) QCOMPARE(room.moves, moves);
        else QVERIFY(room.moves > 0 && room.moves < 12);
        QVERIFY(!room.fit(window, size + QSize(1, 0), margin, 2));
    }

    // The pixel-perfect picture's enlargement: each device pixel takes the picture's pixel under
    // its centre, inside the part asked for only.
    void enlargeTakesThePixelUnderEachCentre_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<QRect>("part");
        QTest::newRow("1.4, whole") << 1.4 << QPointF(-0.6, -1.3) << QRect(0, 0, 800, 400);
        QTest::newRow("2.8, whole") << 2.8 << QPointF(-2.2, 0.0) << QRect(0, 0, 800, 400);
        QTest::newRow("6, a part") << 6.0 << QPointF(3.5, -4.1) << QRect(13, 27, 101, 55);
        QTest::newRow("4.2, the picture ends inside") << 4.2 << QPointF(200.3, 90.7) << QRect(0, 0, 800, 400);
        QTest::newRow("1.5, a wide part") << 1.5 << QPointF(-1.0, -0.25) << QRect(7, 3, 780, 390);
    }
    void enlargeTakesThePixelUnderEachCentre() {
        QFETCH(double, scale);
        QFETCH(QPointF, origin);
        QFETCH(QRect, part);
        QImage frame(600, 300, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) frame.setPixel(x, y, qRgb((x * 3) % 256, (y * 7) % 256, (x ^ y) % 256));
        QImage target(800, 400, QImage::Format_ARGB32_Premultiplied);
        target.fill(QColor(20, 17, 31));
        QImage expected = target.copy();
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x) {
                const int fx = int(std::floor((x + 0.5 - origin.x()) / scale)), fy = int(std::floor((y + 0.5 - origin.y()) / scale));
                if (frame.rect().contains(fx, fy)) expected.setPixel(x, y, frame.pixel(fx, fy));
            }
        officeEnlarge(target, frame, origin.x(), origin.y(), scale, part);
        int apart = 0;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) apart += target.pixel(x, y) != expected.pixel(x, y);
        QCOMPARE(apart, 0);
    }

    // Counted from the world's origin, the enlargement is the same in one step and through the
    // widened rows (with plates over them), and a place moved by whole device pixels shows the
    // same pixels moved, also where a pixel's centre falls exactly on a picture pixel's edge.
    void widenedRowsUnfoldAsTheEnlargement_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("by");
        // 1: one plate; 2: a second one over it and one on the edge of a band of rows; 3: also one
        // across the part's right edge.
        QTest::addColumn<int>("plates");
        QTest::newRow("1.4") << 1.4 << QPoint(703, 411) << QPoint(4, -3) << 1;
        QTest::newRow("2.8") << 2.8 << QPoint(1400, 950) << QPoint(-9, 2) << 1;
        QTest::newRow("2.5, centres on edges") << 2.5 << QPoint(1002, 498) << QPoint(5, 5) << 1;
        QTest::newRow("3") << 3.0 << QPoint(2101, 903) << QPoint(-1, -6) << 1;
        QTest::newRow("2.8, plates over each other") << 2.8 << QPoint(1400, 950) << QPoint(-9, 2) << 2;
        QTest::newRow("2.8, a plate across the edge") << 2.8 << QPoint(1400, 950) << QPoint(-9, 2) << 3;
    }
    void widenedRowsUnfoldAsTheEnlargement() {
        QFETCH(double, scale);
        QFETCH(QPoint, at);
        QFETCH(QPoint, by);
        QFETCH(int, plates);
        QImage frame(620, 360, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) frame.setPixel(x, y, qRgb((x * 3) % 256, (y * 7) % 256, (x ^ y) % 256));
        // The frame's first pixel is the world pixel under the view's corner.
        const QPoint frameAt(officeCellUnder(at.x(), scale) - 2, officeCellUnder(at.y(), scale) - 2);
        QImage one(800, 480, QImage::Format_ARGB32_Premultiplied);
        one.fill(QColor(20, 17, 31));
        QImage two = one.copy(), moved = one.copy();
        const QRect part(5, 3, 760, 470);
        officeEnlargeWorld(one, frame, frameAt, at, scale, part);
        // Plates over the rows, half translucent (a gradient, so their order shows), in order.
        QImage plate(37, 11, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < plate.height(); ++y)
            for (int x = 0; x < plate.width(); ++x) plate.setPixel(x, y, qPremultiply(qRgba(200, 6 * x, 90, 60 + 15 * y)));
        std::vector<QRect> places{QRect(100, 60, plate.width(), plate.height())};
        if (plates >= 2) places.insert(places.end(), {QRect(120, 64, plate.width(), plate.height()), QRect(300, 60, plate.width(), plate.height())});
        if (plates >= 3) places.push_back(QRect(part.right() - 20, 200, plate.width(), plate.height()));
        std::vector<OfficeDirectBlit> over;
        for (const QRect& r : places) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                officeOverRow(reinterpret_cast<quint32*>(one.scanLine(y)) + r.left(),
                              reinterpret_cast<const quint32*>(plate.constScanLine(y - r.top())), plate.width());
            over.push_back({r, reinterpret_cast<const quint32*>(plate.constBits()), plate.bytesPerLine() / 4});
        }
        const QPoint to(5, 3);
        QImage wide(one.width() - to.x(), frame.height(), QImage::Format_ARGB32_Premultiplied);
        officeWiden(wide, frame, frameAt.x(), at.x() + to.x(), scale, wide.rect());
        officeUnfold(two, to, wide, frameAt.y(), at.y() + to.y(), scale, part, &over);
        QCOMPARE(two, one);
        // Moved by whole device pixels.
        officeEnlargeWorld(moved, frame, frameAt, at + by, scale, part);
        int apart = 0, compared = 0;
        for (int y = part.top() + 10; y < part.bottom() - 10; ++y)
            for (int x = part.left() + 10; x < part.right() - 10; ++x) {
                const QPoint was(x + by.x(), y + by.y());
                if (std::any_of(places.begin(), places.end(), [&was](const QRect& r) { return r.contains(was); })) continue;
                ++compared;
                apart += moved.pixel(x, y) != one.pixel(x + by.x(), y + by.y());
            }
        QVERIFY(compared > 300000);
        QCOMPARE(apart, 0);
    }

    // Plates and name tags put straight into the device's pixels are the painter's own pixels,
    // at the view's pixel ratio, half off the view, and where the painter has to do it itself.
    void overlayBlitsAsThePainterDrawsThem_data() {
        QTest::addColumn<int>("dpr");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("width");
        QTest::newRow("dpr 1") << 1 << QPointF(30, 20) << 60;
        QTest::newRow("dpr 2") << 2 << QPointF(31, 17) << 60;
        QTest::newRow("half off the view") << 2 << QPointF(-20, 190) << 60;
        QTest::newRow("between pixels") << 1 << QPointF(10.5, 3.25) << 60;
        // Rows of eight, of four and single pixels (the widest steps first, the rest after).
        QTest::newRow("13 wide") << 1 << QPointF(7, 9) << 13;
        QTest::newRow("3 wide") << 1 << QPointF(7, 9) << 3;
    }
    void overlayBlitsAsThePainterDrawsThem() {
        QFETCH(int, dpr);
        QFETCH(QPointF, at);
        QFETCH(int, width);
        QImage tag(width * dpr, 24 * dpr, QImage::Format_ARGB32_Premultiplied);
        tag.fill(Qt::transparent);
        {
            QPainter q(&tag);
            q.setRenderHint(QPainter::Antialiasing, true);
            q.setPen(Qt::NoPen);
            q.setBrush(QColor(16, 14, 28, 204));
            q.drawRoundedRect(QRectF(0, 0, tag.width(), tag.height()), 10, 10);
            q.setBrush(QColor(90, 242, 122));
            q.drawEllipse(QPointF(12 * dpr, 12 * dpr), 9 * dpr, 9 * dpr);
        }
        tag.setDevicePixelRatio(dpr);
        const OfficeScreenBlit blit{tag, at, {}, {}};
        QImage straight(200 * dpr, 200 * dpr, QImage::Format_ARGB32_Premultiplied);
        straight.setDevicePixelRatio(dpr);
        for (int y = 0; y < straight.height(); ++y)
            for (int x = 0; x < straight.width(); ++x) straight.setPixel(x, y, qRgb(x % 256, y % 256, 90));
        QImage painted = straight.copy();
        {
            QPainter p(&straight);
            officeDrawBlit(p, blit);
        }
        {
            QPainter p(&painted);
            p.drawImage(at, tag);
        }
        QCOMPARE(straight, painted);
    }

    void pixelPerfectFromZoom14() {
        PaintRig rig;
        QImage target(640, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        OfficePainter p;
        p.paint(painter, rig.input(1200, 600, 1.39));
        QVERIFY(rig.images.frameImg.isNull());
        p.paint(painter, rig.input(1200, 600, 1.4));
        QVERIFY(!rig.images.frameImg.isNull());
        QCOMPARE(rig.images.frameImg.width(), int(std::ceil(640 / 1.4 + 2)));
    }
};

QUILTA_TEST(OfficePainterTest)
#include "test_office_painter.moc"
