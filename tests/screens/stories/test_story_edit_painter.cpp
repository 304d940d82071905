// The editor canvas's kept pictures: what they show equals a full paint of the edit after every
// kind of change, a stroke that grows or a new stroke does not make the photo again, and the
// colour tables give what the matrix gives.
#include "screens/stories/compose/story_edit_model.h"
#include "screens/stories/compose/story_edit_painter.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <cmath>
#include <functional>

using namespace quilta;

namespace {

// The gradient and the twelve white ellipses put edges and changing colour all over the picture,
// so a shift or a wrong scale changes pixels. The modulo wraps the centres back into the picture:
// at width 640, i = 7 gives 679 % 640 = 39.
QImage painterTestPhoto(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x0E, 0xA5, 0xE9));
    g.setColorAt(1, QColor(0xF9, 0x73, 0x16));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::white, 5));
    for (int i = 0; i < 12; ++i) p.drawEllipse(QPointF((i * 97) % w, (i * 53) % h), 30 + i, 20 + i);
    return img;
}

// Builds a stroke in normalised photo coordinates, a sine wave from x = 0.1 to x = 0.9. The seed
// moves the wave down and changes its hue and phase, so strokes with different seeds can be told
// apart: seed 2 has hue 94 and starts from a base height of 0.4.
StoryStroke painterTestStroke(const QString& kind, int seed, int points = 30) {
    StoryStroke s;
    s.kind = kind;
    s.color = QColor::fromHsv((seed * 47) % 360, 210, 230);
    s.width = kind == QLatin1String("mosaic") ? 0.08 : 0.015;
    for (int i = 0; i < points; ++i) {
        // The divisor is at least 1, so a one-point stroke gets t = 0 and not 0 / 0. With two
        // points t is 0 and then 1, which gives just the two ends.
        const double t = double(i) / std::max(1, points - 1);
        s.points.append(QPointF(0.1 + 0.8 * t, 0.3 + 0.05 * seed + 0.2 * std::sin(t * 7 + seed)));
    }
    return s;
}

StoryOverlayPtr painterTestOverlay(const QString& kind, const QString& text, QPointF at, double rotation, bool background = false) {
    auto o = std::make_shared<StoryOverlay>();
    o->kind = kind;
    o->text = text;
    o->background = background;
    o->color = QColor(0xFA, 0xCC, 0x15);
    o->size = StoryOverlay::defaultSize(kind);
    o->position = at;
    o->rotation = rotation;
    return o;
}

// A photo with a filter, pen, shape and pixelation strokes, and text, emoji and sticker overlays.
StoryEditItem painterTestItem() {
    // The tests rely on the order built here: the last stroke is a pen stroke that they let grow,
    // and overlays 0 to 3 are plain text, boxed text, emoji and sticker, which the edits address
    // by index.
    StoryEditItem it(StoryPick{"p.jpg", "p.jpg", "image"});
    it.setImage(painterTestPhoto(640, 480));
    it.filter = QStringLiteral("warm");
    it.strokes.append(painterTestStroke(QStringLiteral("pen"), 0));
    // The pixelation stroke lies between other strokes, so a frame has to keep the painting order
    // right on both sides of it.
    it.strokes.append(painterTestStroke(QStringLiteral("mosaic"), 1));
    it.strokes.append(painterTestStroke(QStringLiteral("arrow"), 2, 2));
    it.strokes.append(painterTestStroke(QStringLiteral("pen"), 3));
    it.overlays.append(painterTestOverlay(QStringLiteral("text"), QStringLiteral("Lunch at noon"), {0.3, 0.2}, 0));
    it.overlays.append(painterTestOverlay(QStringLiteral("text"), QStringLiteral("Boxed"), {0.6, 0.7}, 0.4, true));
    it.overlays.append(painterTestOverlay(QStringLiteral("emoji"), QString::fromUtf8("🎉"), {0.8, 0.3}, -0.3));
    auto sticker = painterTestOverlay(QStringLiteral("sticker"), {}, {0.25, 0.75}, 0.2);
    sticker->image = QImage(64, 48, QImage::Format_ARGB32_Premultiplied);
    sticker->image.fill(QColor(0x22, 0xC5, 0x5E));
    it.overlays.append(sticker);
    return it;
}

// The size is the 504 × 388 area of painterTestGeo plus its offset on both sides: 504 + 2 · 8 =
// 520 and 388 + 2 · 6 = 400. The fill matters because a new QImage holds undefined pixels, which
// would make two canvases differ where nothing is painted.
QImage painterTestCanvas() {
    QImage img(520, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x0B, 0x0F, 0x17));
    return img;
}

struct PaintDiff {
    int maxChannel = 0;
    double meanShifted = 0;  // mean of each pixel's least difference to the other's 3 × 3 pixels
};

// The largest difference of red, green and blue; alpha is left out.
int painterPixelDiff(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Measures two things in one pass: the strict difference at the same pixel, and one that forgives
// a shift of one pixel. A white line on black moved by one pixel gives maxChannel 255 but adds
// nothing to meanShifted, as its colour is found next door. Both pictures must have the same size
// and not be empty.
PaintDiff painterDiff(const QImage& a, const QImage& b) {
    PaintDiff d;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            d.maxChannel = std::max(d.maxChannel, painterPixelDiff(pa, b.pixel(x, y)));
            // Starts at the largest possible difference. Neighbours outside the picture are
            // skipped, but the pixel itself is among the nine, so border pixels get a real value
            // too.
            int least = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (b.valid(x + dx, y + dy)) least = std::min(least, painterPixelDiff(pa, b.pixel(x + dx, y + dy)));
            sum += least;
        }
    }
    d.meanShifted = sum / (double(a.width()) * a.height());
    return d;
}

// Both rectangles move by the same offset, since the mapping between photo and canvas depends on
// how they lie to each other. The offset keeps the photo away from the canvas origin, so a kept
// picture drawn without regard to its place would show.
StoryGeo painterTestGeo(const StoryEditItem& it, bool cropMode = false) {
    StoryGeo g = StoryGeo::of(it, QSizeF(504, 388), cropMode);
    g.view.translate(8, 6);
    g.full.translate(8, 6);
    return g;
}

// The same frame through the kept pictures and painted in full, with the hit areas of both.
std::pair<QImage, QImage> painterBoth(StoryEditPainter& painter, StoryEditItem& it, const StoryOverlay* selected,
                                      QList<QRectF>* keptHits = nullptr, QList<QRectF>* fullHits = nullptr) {
    // Both paints write hitRect into the same overlay objects, so the first set must be copied out
    // before the full paint replaces it.
    QImage kept = painterTestCanvas();
    QImage full = painterTestCanvas();
    const StoryGeo g = painterTestGeo(it);
    {
        // The inner scope ends the painter before its picture is handed on; the full paint below
        // does the same.
        QPainter p(&kept);
        painter.paint(p, it, g, selected);
    }
    if (keptHits)
        for (const StoryOverlayPtr& o : it.overlays) keptHits->append(o->hitRect);
    {
        QPainter p(&full);
        paintStoryEdited(p, it, g, selected);
    }
    if (fullHits)
        for (const StoryOverlayPtr& o : it.overlays) fullHits->append(o->hitRect);
    return {kept, full};
}

QString painterRenderPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/stories"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

}  // namespace

// Each test builds its own item and painter, so no kept picture passes from one test or data row
// to the next.
class StoryEditPainterTest : public QObject {
    Q_OBJECT

private slots:
    // Without overlays the kept pictures are the same paint moved by whole pixels: equal.
    void photoAndStrokesEqualAFullPaint() {
        StoryEditItem it = painterTestItem();
        it.overlays.clear();
        StoryEditPainter painter;
        const auto [kept, full] = painterBoth(painter, it, nullptr);
        const PaintDiff d = painterDiff(kept, full);
        QCOMPARE(d.maxChannel, 0);
    }

    // After each kind of edit the next frame shows it, as a full paint does.
    void editsShowInTheNextFrame_data() {
        // Each value in this column must be a key of the edits table in the test itself.
        QTest::addColumn<QString>("edit");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("a stroke grows") << "grow";
        QTest::newRow("a new pen stroke") << "pen";
        QTest::newRow("a new pixelation stroke") << "mosaic";
        QTest::newRow("undo") << "undo";
        QTest::newRow("another filter") << "filter";
        QTest::newRow("a quarter turn") << "turn";
        QTest::newRow("a crop") << "crop";
        QTest::newRow("an overlay moved, scaled and turned") << "move";
        QTest::newRow("an overlay's text and colour") << "text";
        QTest::newRow("an overlay removed") << "remove";
        QTest::newRow("a sticker's picture arrives") << "sticker";
        QTest::newRow("another photo") << "photo";
    }
    void editsShowInTheNextFrame() {
        QFETCH(QString, edit);
        StoryEditItem it = painterTestItem();
        StoryEditPainter painter;
        // This frame fills the kept pictures before the edit. Without it the later frame would be
        // the painter's first, and outdated pictures could not show up.
        painterBoth(painter, it, it.overlays.first().get());
        const QHash<QString, std::function<void()>> edits{
            {"nothing", [] {}},
            {"grow", [&] { it.strokes.last().points.append(QPointF(0.95, 0.95)); }},
            {"pen", [&] { it.strokes.append(painterTestStroke(QStringLiteral("pen"), 5)); }},
            {"mosaic", [&] { it.strokes.append(painterTestStroke(QStringLiteral("mosaic"), 6)); }},
            {"undo", [&] {
                 // With no overlay selected the undo takes the newest stroke; a selected overlay
                 // would go first.
                 StoryOverlayPtr none;
                 undoStoryEdit(it, none);
             }},
            {"filter", [&] { it.filter = QStringLiteral("bw"); }},
            {"turn", [&] { rotateStoryItem(it); }},
            {"crop", [&] { it.crop = QRectF(QPointF(0.2, 0.1), QPointF(0.9, 0.8)); }},
            {"move", [&] {
                 // The overlay is changed in place and its pointer stays the same, so the painter
                 // has to notice new values and not a new object.
                 it.overlays[1]->position = QPointF(0.4, 0.4);
                 it.overlays[1]->size *= 1.3;
                 it.overlays[1]->rotation = -0.7;
             }},
            {"text", [&] {
                 it.overlays[0]->text = QStringLiteral("Changed words");
                 it.overlays[0]->color = QColor(0x3B, 0x82, 0xF6);
             }},
            {"remove", [&] { it.overlays.removeAt(2); }},
            {"sticker", [&] { it.overlays[3]->image.fill(QColor(0xEF, 0x44, 0x44)); }},
            {"photo", [&] { it.setImage(painterTestPhoto(480, 640)); }},
        };
        // A name that is not in the table yields an empty std::function, and calling that throws.
        edits.value(edit)();
        QList<QRectF> keptHits, fullHits;
        const auto [kept, full] = painterBoth(painter, it, it.overlays.first().get(), &keptHits, &fullHits);
        // Hit areas must agree although overlay pixels may lie slightly apart: a click has to find
        // the same overlay whichever way the frame was painted.
        QCOMPARE(keptHits, fullHits);
        // overlay pictures are copied at whole pixels, where the full paint draws them at
        // fractions: their edges may lie up to half a pixel apart
        const PaintDiff d = painterDiff(kept, full);
        // The pictures are saved before the check, because a failing QVERIFY2 returns from the
        // function at once.
        if (d.meanShifted >= 0.5) {
            kept.save(painterRenderPath(QStringLiteral("edit_painter_kept_") + edit));
            full.save(painterRenderPath(QStringLiteral("edit_painter_full_") + edit));
        }
        QVERIFY2(d.meanShifted < 0.5, qPrintable(QStringLiteral("mean difference %1").arg(d.meanShifted)));
    }

    // Drawing: the growing stroke is painted live over the kept photo and earlier strokes; a
    // new stroke adds the finished one to the kept picture without painting the photo again.
    void drawingKeepsThePhoto() {
        StoryEditItem it = painterTestItem();
        StoryEditPainter painter;
        QImage canvas = painterTestCanvas();
        // Frames go onto one canvas without clearing it; the test looks at the counters and not at
        // pixels.
        const auto frame = [&] {
            QPainter p(&canvas);
            painter.paint(p, it, painterTestGeo(it), nullptr);
        };
        frame();
        // A copy of the counters after the first frame, so later frames do not change it.
        const StoryEditPainter::Counts first = painter.counts();
        QCOMPARE(first.photo, 1);
        QCOMPARE(first.strokes, 1);
        for (int i = 0; i < 5; ++i) {
            it.strokes.last().points.append(QPointF(0.5 + 0.05 * i, 0.9));
            frame();
        }
        QCOMPARE(painter.counts().photo, 1);
        QCOMPARE(painter.counts().strokes, 1);
        QCOMPARE(painter.counts().strokesAdded, 0);
        // The stroke that was growing is now finished. It joins the kept strokes once, so
        // strokesAdded goes from 0 to 1 while the count of full stroke pictures stays at 1.
        it.strokes.append(painterTestStroke(QStringLiteral("pen"), 7));
        frame();
        QCOMPARE(painter.counts().photo, 1);
        QCOMPARE(painter.counts().strokes, 1);
        QCOMPARE(painter.counts().strokesAdded, 1);
        QCOMPARE(painter.counts().overlays, first.overlays);
        // an undo of the newest stroke needs no new picture either: the kept ones are the same
        it.strokes.removeLast();
        frame();
        QCOMPARE(painter.counts().photo, 1);
    }

    // The fixed-point tables give the matrix's own result (rounded) on every filter.
    void colourTablesMatchTheMatrix_data() {
        QTest::addColumn<QString>("filter");
        for (const QString& name : storyFilterNames()) QTest::newRow(qPrintable(name)) << name;
    }
    void colourTablesMatchTheMatrix() {
        QFETCH(QString, filter);
        // Red runs through all 256 values in every row while alpha falls from 255 to 192. The
        // format is not premultiplied, so the colours are read back exactly as set; premultiplying
        // would round them wherever alpha is below 255.
        QImage ramp(256, 64, QImage::Format_ARGB32);
        for (int y = 0; y < ramp.height(); ++y)
            for (int x = 0; x < ramp.width(); ++x) ramp.setPixel(x, y, qRgba(x, (x * 7 + y * 31) % 256, (y * 4 + x / 3) % 256, 255 - y));
        const StoryColorMatrix m = storyFilterMatrix(filter);
        const QImage out = applyStoryMatrix(ramp, m);
        // Clamps to 0–255 and rounds halves up: -3 gives 0, 12.5 gives 13 and 300 gives 255.
        const auto byte = [](double v) { return v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5); };
        int worst = 0;
        for (int y = 0; y < ramp.height(); ++y) {
            for (int x = 0; x < ramp.width(); ++x) {
                const QRgb in = ramp.pixel(x, y), got = out.pixel(x, y);
                const double c[4] = {double(qRed(in)), double(qGreen(in)), double(qBlue(in)), double(qAlpha(in))};
                const int gotc[4] = {qRed(got), qGreen(got), qBlue(got), qAlpha(got)};
                for (int row = 0; row < 4; ++row) {
                    // Each row holds four factors and an offset in 0–255 units, so row r starts at
                    // entry 5r and its offset is entry 5r + 4.
                    const double v = m[row * 5] * c[0] + m[row * 5 + 1] * c[1] + m[row * 5 + 2] * c[2] + m[row * 5 + 3] * c[3] + m[row * 5 + 4];
                    worst = std::max(worst, std::abs(byte(v) - gotc[row]));
                }
            }
        }
        // One step of difference is allowed, as fixed-point sums may round the other way near a
        // half. The message gives the largest miss over all pixels and channels.
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("off by %1").arg(worst)));
    }
};

// A Q_OBJECT class defined in a .cpp needs the .moc include below, which carries its meta-object
// code and with it the test slots.
QUILTA_TEST(StoryEditPainterTest)
#include "test_story_edit_painter.moc"
