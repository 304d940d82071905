// The story editor: items and drafts, the preparation step, the edit model (geometry, colour
// matrices, turns, crop, undo, text colour, strokes), the canvas gestures and an end-to-end post
// of an edited photo against the fake server.
#include "api/stories/story_export_files.h"
#include "screens/stories/compose/story_edit_model.h"
#include "screens/stories/compose/story_editor.h"
#include "screens/stories/compose/story_editor_parts.h"
#include "screens/stories/compose/story_text_composer.h"
#include "screens/stories/stories_test_env.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QSlider>

#include <cmath>

using namespace quilta;
using namespace quilta::test;

namespace {

// Needed to check the angle after four quarter turns, which add up to 2π.
constexpr double kTestPi = 3.14159265358979323846;

// Writes a one-colour JPEG and returns its path. JPEG is lossy, so the tests that use it check
// sizes and formats rather than exact colours.
QString photoFile(const QString& dir, const QString& name, QSize size, const QColor& color = QColor(0x33, 0x99, 0xCC)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    const QString path = QDir(dir).filePath(name);
    img.save(path, "JPEG");
    return path;
}

// Writes bytes that are no picture or video: as a photo the file fails to decode, and as a video
// it only has to exist. The QFile closes when the function returns, so the bytes are written out
// before the caller uses the path.
QString junkFile(const QString& dir, const QString& name, const QByteArray& bytes = "not a picture") {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Sets the picture directly, so the model tests need neither a file nor the decoding worker nor an
// editor page.
StoryEditItem readyItem(QSize size) {
    StoryEditItem it(StoryPick{"x.jpg", "x.jpg", "image"});
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkGray);
    it.setImage(img);
    return it;
}

QString renderPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/stories"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The tolerance itself still counts as near, and a NaN on either side gives false, so a broken
// calculation fails the check.
bool near(double a, double b, double tol) { return std::abs(a - b) <= tol; }

}  // namespace

// The model tests work on bare items from readyItem. The page tests declare a StoriesTestEnv
// before the page where the page is a local, so the environment is destroyed after it.
class StoryEditorTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init() before each test function and data row. The call returns a reference, so
    // this sets the flag itself; the videos in these tests are junk bytes with nothing to play.
    void init() { storyEditorPlaysVideo() = false; }

    // ---- Edit model ----

    void exportSizes_data() {
        // Column names and types must match the QFETCH lines of exportSizes.
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<int>("turns");
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<bool>("hd");
        QTest::addColumn<QSize>("out");
        const QRectF all(0, 0, 1, 1);
        // The longer side is brought down to 1080, or to 1600 in HD, and the other side follows:
        // 1536 · 1080 / 2048 = 810 and 1536 · 1600 / 2048 = 1200.
        QTest::newRow("12 MP") << QSize(2048, 1536) << 0 << all << false << QSize(1080, 810);
        QTest::newRow("12 MP HD") << QSize(2048, 1536) << 0 << all << true << QSize(1600, 1200);
        QTest::newRow("turned") << QSize(2048, 1536) << 1 << all << false << QSize(810, 1080);
        QTest::newRow("turned HD") << QSize(2048, 1536) << 1 << all << true << QSize(1200, 1600);
        // Both sides are already below the limit, and the export does not enlarge, so HD makes no
        // difference here.
        QTest::newRow("small") << QSize(800, 600) << 0 << all << false << QSize(800, 600);
        QTest::newRow("small HD") << QSize(800, 600) << 0 << all << true << QSize(800, 600);
        // The limit applies to what the crop leaves: 1024 × 1536 has its height as the longer
        // side, so the width becomes 1024 · 1080 / 1536 = 720.
        QTest::newRow("left half") << QSize(2048, 1536) << 0 << QRectF(0, 0, 0.5, 1) << false << QSize(720, 1080);
    }
    void exportSizes() {
        QFETCH(QSize, decoded);
        QFETCH(int, turns);
        QFETCH(QRectF, crop);
        QFETCH(bool, hd);
        QFETCH(QSize, out);
        StoryEditItem it = readyItem(decoded);
        // The turn count is set directly and not through rotateStoryItem, which would turn the
        // crop as well.
        it.quarterTurns = turns;
        it.crop = crop;
        // The announced size and the size of the rendered picture are held to the same value, so
        // the two calculations cannot drift apart.
        QCOMPARE(storyExportSize(it, hd), out);
        QCOMPARE(renderStoryExport(it, hd).size(), out);
    }

    void matrices_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<double>>("rows");  // 3 rows × 5
        // Each row holds the factors for red, green, blue and alpha, then an offset in 0–255
        // units. Here the factors of every row add up to about 1.12, so greys stay grey: 100
        // becomes about 112 - 9.36 = 102.6 in all three channels.
        QTest::newRow("auto") << "auto" << QList<double>{1.2787, -0.1442, -0.0146, 0, -9.36, -0.0429, 1.1774, -0.0146, 0, -9.36, -0.0429, -0.1442, 1.3070, 0, -9.36};
        QTest::newRow("vivid") << "vivid" << QList<double>{1.4898, -0.3540, -0.0357, 0, -12.8, -0.1052, 1.2410, -0.0357, 0, -12.8, -0.1052, -0.3540, 1.5593, 0, -12.8};
        // The rows add up to about 1.08, 1.00 and 0.90, so a grey of 100 turns into 108, 100 and
        // 90. The cool filter leans the other way, with 92, 100 and 110.
        QTest::newRow("warm") << "warm" << QList<double>{1.1480, -0.0618, -0.0062, 0, 0, -0.0170, 1.0228, -0.0058, 0, 0, -0.0153, -0.0515, 0.9668, 0, 0};
        QTest::newRow("cool") << "cool" << QList<double>{0.9345, -0.0132, -0.0013, 0, 0, -0.0043, 1.0057, -0.0014, 0, 0, -0.0047, -0.0157, 1.1204, 0, 0};
        QTest::newRow("fade") << "fade" << QList<double>{0.7161, 0.1216, 0.0123, 0, 37.2, 0.0361, 0.8016, 0.0123, 0, 37.2, 0.0361, 0.1216, 0.6923, 0, 37.2};
        // Three equal rows give all channels the same value. They add up to 1.08, so white comes
        // to about 265 before it is clamped to 255.
        QTest::newRow("bw") << "bw" << QList<double>{0.2296, 0.7724, 0.0780, 0, -10.24, 0.2296, 0.7724, 0.0780, 0, -10.24, 0.2296, 0.7724, 0.0780, 0, -10.24};
        // A name the filter table does not know gives the identity matrix, so the photo stays as
        // it is.
        QTest::newRow("unknown") << "nope" << QList<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0};
    }
    void matrices() {
        QFETCH(QString, name);
        QFETCH(QList<double>, rows);
        const StoryColorMatrix m = storyFilterMatrix(name);
        // The expected values are rounded to four decimals and may be off by 0.00005; the
        // tolerance is just above that.
        for (int i = 0; i < 15; ++i)
            QVERIFY2(near(m[i], rows.at(i), 0.00006), qPrintable(QString("entry %1: %2").arg(i).arg(m[i], 0, 'f', 6)));
        // Alpha is kept.
        QCOMPARE(m[15], 0.0);
        // Entry 18 is row 3, column 3, alpha's factor on itself, and entry 19 is that row's
        // offset.
        QCOMPARE(m[18], 1.0);
        QCOMPARE(m[19], 0.0);
    }

    // A quarter turn maps a normalised point (x, y) to (1 - y, x), and four of them must bring
    // crop, strokes and overlays back to where they began.
    void fourTurnsRestoreEverything() {
        StoryEditItem it = readyItem(QSize(400, 300));
        // The two-point constructor takes corners, while the four-number one takes a width and
        // height.
        it.crop = QRectF(QPointF(0.1, 0.2), QPointF(0.7, 0.9));
        it.strokes.append(StoryStroke{"pen", Qt::red, 0.01, {QPointF(0.1, 0.3), QPointF(0.8, 0.4)}});
        auto o = std::make_shared<StoryOverlay>();
        o->kind = "emoji";
        o->text = "x";
        o->position = QPointF(0.25, 0.6);
        o->rotation = 0.3;
        it.overlays.append(o);
        rotateStoryItem(it);
        QCOMPARE(it.quarterTurns, 1);
        // rotW() is the width as turned, so a 400 × 300 photo gives 300 after one turn.
        QCOMPARE(it.rotW(), 300.0);
        // The new left edge is 1 - 0.9 = 0.1, from the old bottom, and the new top is the old
        // left, 0.1.
        QVERIFY(near(it.crop.left(), 0.1, 1e-12) && near(it.crop.top(), 0.1, 1e-12));
        // The overlay's centre follows the same rule: (0.25, 0.6) goes to (1 - 0.6, 0.25).
        QVERIFY(near(o->position.x(), 0.4, 1e-12) && near(o->position.y(), 0.25, 1e-12));
        for (int i = 0; i < 3; ++i) rotateStoryItem(it);
        QCOMPARE(it.quarterTurns, 0);
        QVERIFY(near(it.crop.left(), 0.1, 1e-12) && near(it.crop.top(), 0.2, 1e-12) && near(it.crop.right(), 0.7, 1e-12) &&
                near(it.crop.bottom(), 0.9, 1e-12));
        QVERIFY(near(it.strokes.first().points.at(1).x(), 0.8, 1e-12) && near(it.strokes.first().points.at(1).y(), 0.4, 1e-12));
        QVERIFY(near(o->position.x(), 0.25, 1e-12) && near(o->position.y(), 0.6, 1e-12));
        // The turn count wraps to 0 but the angle is not wrapped: it gains π/2 per turn and ends a
        // full circle further on, which looks the same.
        QVERIFY(near(o->rotation, 0.3 + 2 * kTestPi, 1e-12));
    }

    // Checks how the two rectangles of the geometry relate: view is the part that the crop shows,
    // and full is where the whole photo would lie at the same scale.
    void cropMapping() {
        StoryEditItem it = readyItem(QSize(2048, 1536));
        it.crop = QRectF(0, 0, 0.5, 1);
        const StoryGeo g = StoryGeo::of(it, QSizeF(1000, 1000));
        // The left half is 1024 × 1536: 2:3 in a square.
        QVERIFY(near(g.view.width(), 1000.0 * 2 / 3, 1e-6));
        QVERIFY(near(g.view.height(), 1000, 1e-6));
        // The crop keeps half the width, so the whole photo is twice as wide as the view. The crop
        // starts at 0, so both share their left edge.
        QVERIFY(near(g.full.width(), 2 * g.view.width(), 1e-6));
        QVERIFY(near(g.full.left(), g.view.left(), 1e-6));
        // Normalised points refer to the whole photo and not to the crop: x = 0.25 is the middle
        // of the left half and so lands in the centre of the view.
        const QPointF p = g.toCanvas(QPointF(0.25, 0.5));
        QVERIFY(near(p.x(), g.view.center().x(), 1e-6) && near(p.y(), 500, 1e-6));
        const QPointF back = g.toNorm(p);
        QVERIFY(near(back.x(), 0.25, 1e-12) && near(back.y(), 0.5, 1e-12));
        // An area without width gives an empty rectangle and not a division by zero, as can happen
        // before a widget has its size.
        QCOMPARE(StoryGeo::contain(QSizeF(0, 10), 1.0), QRectF());
        // In crop mode the whole photo is in view although the item still has its crop, so the
        // user can widen the crop again.
        const StoryGeo crop = StoryGeo::of(it, QSizeF(1000, 1000), true);
        QCOMPARE(crop.view, crop.full);
    }

    // Handles 0, 1 and 3 are the top left, top right and bottom right corners, 4 moves the whole
    // crop and -1 stands for no handle. Every row starts from the square 0.2 to 0.6.
    void cropClamps_data() {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QRectF>("out");
        const QRectF start(QPointF(0.2, 0.2), QPointF(0.6, 0.6));
        Q_UNUSED(start);
        // A corner cannot be dragged past the opposite side: 0.08 of the photo is left, so the
        // edge stops at 0.6 - 0.08 = 0.52.
        QTest::newRow("top left past the other side") << 0 << QPointF(0.9, 0.9) << QRectF(QPointF(0.52, 0.52), QPointF(0.6, 0.6));
        QTest::newRow("bottom right past the edge") << 3 << QPointF(0.9, 0.9) << QRectF(QPointF(0.2, 0.2), QPointF(1, 1));
        // Both limits in one drag: the top stops at the photo's edge, 0, and the right side stops
        // at 0.2 + 0.08 = 0.28.
        QTest::newRow("top right") << 1 << QPointF(-0.9, -0.9) << QRectF(QPointF(0.2, 0), QPointF(0.28, 0.6));
        // A move is limited as a whole, so the crop does not shrink at the edge: with a width of
        // 0.4 the left side stops at 1 - 0.4 = 0.6.
        QTest::newRow("move keeps size") << 4 << QPointF(0.9, -0.9) << QRectF(QPointF(0.6, 0), QPointF(1, 0.4));
        QTest::newRow("no handle") << -1 << QPointF(0.1, 0.1) << QRectF(QPointF(0.2, 0.2), QPointF(0.6, 0.6));
    }
    void cropClamps() {
        QFETCH(int, handle);
        QFETCH(QPointF, delta);
        QFETCH(QRectF, out);
        const QRectF got = storyCropMoved(handle, QRectF(QPointF(0.2, 0.2), QPointF(0.6, 0.6)), delta);
        QVERIFY2(near(got.left(), out.left(), 1e-9) && near(got.top(), out.top(), 1e-9) && near(got.right(), out.right(), 1e-9) &&
                     near(got.bottom(), out.bottom(), 1e-9),
                 qPrintable(QString("%1 %2 %3 %4").arg(got.left()).arg(got.top()).arg(got.right()).arg(got.bottom())));
    }

    // Points near a corner take that corner even when they are not exactly on it, a point well
    // inside takes the move handle, and one 80 pixels outside takes none.
    void cropHandles() {
        const QRectF view(100, 100, 200, 200);
        QCOMPARE(storyCropHandleAt(view, QPointF(110, 110)), 0);
        QCOMPARE(storyCropHandleAt(view, QPointF(295, 105)), 1);
        QCOMPARE(storyCropHandleAt(view, QPointF(200, 200)), 4);
        QCOMPARE(storyCropHandleAt(view, QPointF(20, 200)), -1);
    }

    // Undo follows a fixed order and not the order in which things were made: the selected
    // overlay, then strokes from the newest, then the overlays that are left. It returns false
    // once nothing remains.
    void undoOrder() {
        StoryEditItem it = readyItem(QSize(100, 100));
        auto a = std::make_shared<StoryOverlay>();
        auto b = std::make_shared<StoryOverlay>();
        it.overlays = {a, b};
        it.strokes.append(StoryStroke{"pen", Qt::red, 0.01, {QPointF(0.1, 0.1)}});
        it.strokes.append(StoryStroke{"rect", Qt::red, 0.01, {QPointF(0.1, 0.1), QPointF(0.2, 0.2)}});
        // The selection is passed by reference, since undo must clear it when it removes that
        // overlay; otherwise the caller would go on pointing at something no longer in the item.
        StoryOverlayPtr selected = a;
        QVERIFY(undoStoryEdit(it, selected));  // the selection goes first, strokes stay
        QVERIFY(!selected);
        QCOMPARE(it.overlays, QList<StoryOverlayPtr>{b});
        QCOMPARE(it.strokes.size(), 2);
        QVERIFY(undoStoryEdit(it, selected));
        QVERIFY(undoStoryEdit(it, selected));
        QVERIFY(it.strokes.isEmpty());
        QCOMPARE(it.overlays.size(), 1);
        QVERIFY(undoStoryEdit(it, selected));
        QVERIFY(!undoStoryEdit(it, selected));
    }

    void textColourByLuminance() {
        // This yellow and the red below have nearly the same red value, 250 and 239, but get
        // different text colours: the green part decides here.
        QCOMPARE(storyTextOn(QColor(0xFA, 0xCC, 0x15)), QColor(Qt::black));
        QCOMPARE(storyTextOn(QColor(0xEF, 0x44, 0x44)), QColor(Qt::white));
        QCOMPARE(storyTextOn(Qt::white), QColor(Qt::black));
    }

    void penDotAndMosaic() {
        StoryEditItem it = readyItem(QSize(200, 200));
        // A stroke of a single point has no length, yet it must show as a dot. The point (0.5,
        // 0.5) lies at pixel (100, 100) of the 200 × 200 canvas.
        it.strokes.append(StoryStroke{"pen", QColor(255, 0, 0), 0.1, {QPointF(0.5, 0.5)}});
        QImage out(200, 200, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
        QPainter p(&out);
        paintStoryEdited(p, it, StoryGeo::of(it, QSizeF(200, 200)));
        // The painter would otherwise stay active until the end of the function; it has to finish
        // before the pixels are read.
        p.end();
        QCOMPARE(QColor(out.pixel(100, 100)), QColor(255, 0, 0));
        QCOMPARE(QColor(out.pixel(20, 20)), QColor(Qt::darkGray));
        // A pixelation stroke shows the 48-px copy only under the brush.
        StoryEditItem m(StoryPick{"m.jpg", "m.jpg", "image"});
        QImage stripes(480, 480, QImage::Format_RGB32);
        for (int x = 0; x < 480; ++x)
            for (int y = 0; y < 480; ++y) stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        m.setImage(stripes);
        // setImage also makes the small copy that pixelation strokes draw from, so nothing has to
        // be prepared when a stroke is added.
        QCOMPARE(m.mosaic.size(), QSize(48, 48));
        // The brush runs along the middle of the picture, row 240, and so stays far from row 20,
        // which is checked for untouched stripes.
        m.strokes.append(StoryStroke{"mosaic", Qt::black, 0.2, {QPointF(0.1, 0.5), QPointF(0.9, 0.5)}});
        QImage mo(480, 480, QImage::Format_ARGB32_Premultiplied);
        QPainter mp(&mo);
        paintStoryEdited(mp, m, StoryGeo::of(m, QSizeF(480, 480)));
        mp.end();
        // Under the brush neighbouring pixels are equal (blocks), away from it the stripes stay.
        QCOMPARE(mo.pixel(240, 240), mo.pixel(241, 240));
        // The stripes are two pixels wide: 240 / 2 = 120 is even and gives black, 242 / 2 = 121 is
        // odd and gives white.
        QVERIFY(mo.pixel(240, 20) != mo.pixel(242, 20));
    }

    // ---- Editor page ----

    void addMoreOverflow() {
        // Nine items are in place and three are offered, so just the first one fits under the
        // limit of ten. The page takes what fits, selects it and tells the user about the limit
        // instead of refusing all three.
        StoriesTestEnv env;
        QList<StoryPick> picks;
        for (int i = 0; i < 9; ++i) picks.append(StoryPick{junkFile(env.api.dir.path(), QString("v%1.mp4").arg(i)), "v.mp4", "video"});
        StoryEditorScreen page(picks);
        QVERIFY(page.findChild<QWidget*>("story-add-more"));
        QList<StoryPick> more;
        for (int i = 0; i < 3; ++i) more.append(StoryPick{junkFile(env.api.dir.path(), QString("w%1.mp4").arg(i)), QString("w%1.mp4").arg(i), "video"});
        page.addPicks(more);
        QCOMPARE(page.items().size(), 10);
        QCOMPARE(page.items().last()->pick.name, QString("w0.mp4"));
        QCOMPARE(page.index(), 9);
        QCOMPARE(StoriesTestEnv::barText(), QString("Up to 10 at a time."));
        // Widgets dropped with deleteLater() stay children until this event is delivered, so
        // findChild could still return an old button.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* add = page.findChild<QWidget*>("story-add-more");
        QVERIFY(!add || add->isHidden());
        // Removing the current last item selects the new last one.
        page.remove(9);
        QCOMPARE(page.index(), 8);
    }

    void sendBlockedWhileDecoding() {
        StoriesTestEnv env;
        // A photo large enough that its decoding on the worker outlasts building the page on an
        // idle machine (a small one could be ready before the first look).
        const QString photo = photoFile(env.api.dir.path(), "a.jpg", QSize(4000, 3000));
        StoryEditorScreen page({StoryPick{photo, "a.jpg", "image"}, StoryPick{junkFile(env.api.dir.path(), "v.mp4"), "v.mp4", "video"}});
        // Everything below depends on this state, so it is checked first: if the photo were
        // already decoded, send() would go through.
        QVERIFY(page.items().first()->decoding());
        page.send();
        QVERIFY(!page.sending());
        QCOMPARE(StoriesTestEnv::barText(), QString("Still opening the photos… try again in a moment."));
        // Cropping needs the decoded picture, while HD is just a setting for the later export and
        // can be switched at once.
        QVERIFY(!page.toolEnabled("story-tool-crop"));
        QVERIFY(page.toolEnabled("story-tool-hd"));
        QVERIFY(waitUntil([&page] { return page.items().first()->ready(); }, 10000));
        QVERIFY(page.toolEnabled("story-tool-crop"));
    }

    // Caption, HD and video duration belong to single items, so switching between items must
    // neither lose them nor carry them over to another.
    void draftsPerItem() {
        StoriesTestEnv env;
        const QString dir = env.api.dir.path();
        StoryEditorScreen page({StoryPick{junkFile(dir, "a.mp4"), "a.mp4", "video"}, StoryPick{junkFile(dir, "b.mov"), "b.mov", "video"},
                                StoryPick{photoFile(dir, "c.jpg", QSize(320, 240)), "c.jpg", "image"},
                                StoryPick{junkFile(dir, "d.heic"), "d.heic", "image"}});
        // Waits for both outcomes: the real photo is ready and the junk one has failed. The drafts
        // of the two differ, so building them earlier would give other results.
        QVERIFY(waitUntil([&page] { return page.items().at(2)->ready() && page.items().at(3)->failed; }, 10000));
        // The page starts on the first item, so this text goes to item 0 without a select().
        page.captionField()->typeText("  first  ");
        page.select(2);
        page.captionField()->typeText("photo");
        page.setHd(true);
        page.select(1);
        QVERIFY(page.captionField()->toPlainText().isEmpty());
        page.select(0);
        // The field gives back the caption as it was typed, spaces included; trimming happens when
        // the draft is built, where the same text becomes "first".
        QCOMPARE(page.captionField()->toPlainText(), QString("  first  "));
        // The duration goes to the item selected at this moment, so select(0) has to come before
        // it. Item 1 then has no duration.
        page.setVideoDurationForTest(1234);
        const QList<StoryDraft> d = page.buildDrafts();
        QCOMPARE(d.size(), 4);
        QCOMPARE(d[0].kind, QString("video"));
        QCOMPARE(d[0].text, QString("first"));
        QCOMPARE(d[0].durationMs, std::optional<qint64>(1234));
        QVERIFY(!d[0].hd);
        QVERIFY(!d[1].durationMs);
        QVERIFY(!d[1].hd);
        QCOMPARE(d[2].kind, QString("image"));
        QVERIFY(d[2].hd);
        // A decoded photo gets a preparation step that exports the edits later. The failed one
        // gets none, and its draft keeps pointing at the picked file.
        QVERIFY(bool(d[2].prepare));
        QVERIFY(d[2].localCopy);
        QCOMPARE(d[2].text, QString("photo"));
        QVERIFY(!d[3].prepare);
        QVERIFY(!d[3].localCopy);
        QCOMPARE(d[3].file, page.items().at(3)->pick.file);
    }

    // The preparation step turns an edited item into a finished draft: it renders the edits,
    // writes them to a file of its own and hands back the draft with that file and a small
    // preview.
    void prepareStepOwnsItsItem() {
        StoriesTestEnv env;
        auto item = std::make_shared<StoryEditItem>(StoryPick{photoFile(env.api.dir.path(), "p.jpg", QSize(1200, 900)), "p.jpg", "image"});
        item->setImage(QImage(item->pick.file));
        item->strokes.append(StoryStroke{"pen", Qt::red, 0.02, {QPointF(0.2, 0.2), QPointF(0.8, 0.8)}});
        StoryDraft base;
        base.kind = "image";
        base.file = item->pick.file;
        base.fileName = item->pick.name;
        base.text = "cap";
        // prepareFor returns a function and not a running task, hence the second pair of brackets:
        // nothing is exported until that function is called.
        const StoryDraft out = runTask(StoryEditorScreen::prepareFor(item, base, false)());
        QVERIFY(out.file != item->pick.file);
        // The export must be a file that StoryExportFiles recognises as its own, so that clearing
        // up removes exports and leaves the user's picked photo alone.
        QVERIFY(StoryExportFiles::owns(out.file));
        QCOMPARE(out.fileName, QFileInfo(out.file).fileName());
        QVERIFY(out.thumb.startsWith("data:image/jpeg;base64,"));
        QCOMPARE(out.text, QString("cap"));
        // The returned draft has no step left, so it is not prepared a second time.
        QVERIFY(!out.prepare);
        QCOMPARE(QImageReader(out.file).format(), QByteArray("jpeg"));
        // 1200 × 900 is scaled by 0.9 to bring the longer side to 1080. The reader takes the
        // format and size from the written file.
        QCOMPARE(QImageReader(out.file).size(), QSize(1080, 810));
        // Exports hold private photos, so their folder must not be readable by the group and must
        // give other users no access.
        const QFileDevice::Permissions perms = QFileInfo(QFileInfo(out.file).absolutePath()).permissions();
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));
        // The step releases the decoded picture once it is exported. The item is shared with the
        // test, which is why the change can be seen here.
        QVERIFY(item->image.isNull());
        // A photo without a picture falls back to the picked file.
        auto bare = std::make_shared<StoryEditItem>(StoryPick{"/nowhere/x.jpg", "x.jpg", "image"});
        base.file = "/nowhere/x.jpg";
        // With no picture to render, the step still succeeds: the draft goes out with the picked
        // file and without a preview.
        const StoryDraft same = runTask(StoryEditorScreen::prepareFor(bare, base, true)());
        QCOMPARE(same.file, QString("/nowhere/x.jpg"));
        QVERIFY(same.thumb.isEmpty());
    }

    // The steps build on one another: the text overlay added first is scaled, pinched and finally
    // deselected in the later parts, so their order matters.
    void gestures() {
        StoriesTestEnv env;
        StoryEditorScreen page({StoryPick{photoFile(env.api.dir.path(), "g.jpg", QSize(800, 600)), "g.jpg", "image"}});
        page.resize(1000, 800);
        QVERIFY(waitUntil([&page] { return page.items().first()->ready(); }, 10000));
        StoryEditCanvas* canvas = page.canvas();
        // The page is not shown in this test, so the canvas gets its size by hand. Gesture points
        // are pixels of the canvas.
        canvas->resize(800, 600);
        // Text add, edit and removal.
        page.applyText(nullptr, StoryTextResult{"  hi", Qt::yellow, true});
        const StoryOverlayPtr text = page.selected();
        QVERIFY(text);
        QCOMPARE(text->text, QString("  hi"));
        QCOMPARE(text->size, 0.075);
        // Text of spaces alone adds no overlay, so the count below stays at 1.
        page.applyText(nullptr, StoryTextResult{"   ", Qt::white, false});
        QCOMPARE(page.items().first()->overlays.size(), 1);
        page.applyText(text, StoryTextResult{"bye", Qt::red, false});
        QCOMPARE(text->text, QString("bye"));
        // The wheel scales the selected overlay within 0.02–1.5.
        for (int i = 0; i < 40; ++i) canvas->wheelBy(-300);
        QCOMPARE(text->size, 1.5);
        for (int i = 0; i < 80; ++i) canvas->wheelBy(500);
        QCOMPARE(text->size, 0.02);
        // The size slider shows the size within its range (0.6 for texts).
        text->size = 1.0;
        // The size was written straight into the overlay, which the page is not told about.
        // Clearing and setting the selection makes it show the new value.
        page.setSelected(nullptr);
        page.setSelected(text);
        // Earlier selections may have left sliders waiting for deletion, and deleting one object
        // can queue others, hence several rounds before the search.
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSlider* slider = page.findChild<QSlider*>("story-overlay-size");
        QVERIFY(slider);
        // The slider counts in thousandths, so 600 stands for 0.6. A size of 1.0 is above that and
        // shows as the maximum.
        QCOMPARE(slider->maximum(), 600);
        QCOMPARE(slider->value(), 600);
        // Drawing: a click leaves a one-point stroke; a shape drag keeps two points.
        page.setSelected(nullptr);
        page.setTool(StoryTool::Draw);
        // grab() paints the canvas even though the page is not shown, so the gesture starts on a
        // canvas that has been painted once.
        canvas->grab();
        // The second argument is the number of pointers: one pointer draws or drags, two pinch.
        canvas->gestureStart(QPointF(400, 300), 1);
        canvas->gestureEnd();
        QCOMPARE(page.items().first()->strokes.last().points.size(), 1);
        page.setTool(StoryTool::Shape);
        canvas->gestureStart(QPointF(100, 100), 1);
        // The arguments are the point, the scale, the angle and the number of pointers. Scale and
        // angle count from the start of the gesture.
        canvas->gestureUpdate(QPointF(200, 150), 1, 0, 1);
        canvas->gestureEnd();
        QCOMPARE(page.items().first()->strokes.last().points.size(), 2);
        QCOMPARE(page.items().first()->strokes.last().kind, QString("rect"));
        // A pinch with a drawing tool scales the selected overlay instead of drawing.
        page.setTool(StoryTool::Shape);
        page.setSelected(text);
        // Counted before the pinch to prove that two pointers leave no stroke behind while a
        // drawing tool is active.
        const int strokes = int(page.items().first()->strokes.size());
        text->size = 0.2;
        canvas->gestureStart(QPointF(10, 10), 2);
        canvas->gestureUpdate(QPointF(10, 10), 2.0, 0.5, 2);
        canvas->gestureEnd();
        QCOMPARE(int(page.items().first()->strokes.size()), strokes);
        // The pinch multiplies the size the overlay had at the start, 0.2 · 2.0 = 0.4, and adds
        // its angle to the rotation.
        QVERIFY(near(text->size, 0.4, 1e-9));
        QVERIFY(near(text->rotation, 0.5, 1e-9));
        // Without a tool a drag on free canvas clears the selection and moves nothing.
        page.setTool(StoryTool::None);
        page.setSelected(text);
        // Small enough that the text does not reach the corner where the drag will start; the
        // check of hitRect below makes sure of it.
        text->size = 0.05;
        canvas->grab();  // painting places the overlay's hit area
        QVERIFY(!text->hitRect.contains(QPointF(2, 2)));
        QCOMPARE(canvas->hitOverlay(text->hitRect.center()), text);
        const QPointF before = text->position;
        canvas->gestureStart(QPointF(2, 2), 1);
        canvas->gestureUpdate(QPointF(50, 50), 1, 0, 1);
        QVERIFY(!page.selected());
        QCOMPARE(text->position, before);
    }

    // Saves pictures of the page in two window sizes for people to look at. The checks cover
    // decoding and saving and do not compare the pictures with anything.
    void renders() {
        StoriesTestEnv env;
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            const QString tag = QString("%1x%2").arg(size.width()).arg(size.height());
            StoryEditorScreen page({StoryPick{photoFile(env.api.dir.path(), "r.jpg", QSize(1600, 1200), QColor(0x0E, 0xA5, 0xE9)), "r.jpg", "image"},
                                    StoryPick{junkFile(env.api.dir.path(), "r.mp4"), "r.mp4", "video"}});
            page.resize(size);
            page.show();
            QVERIFY(waitUntil([&page] { return page.items().first()->ready(); }, 10000));
            page.addEmojiOrSticker(QString::fromUtf8("🎉"), QString());
            page.applyText(nullptr, StoryTextResult{"Team lunch!", QColor(0xFA, 0xCC, 0x15), true});
            page.setTool(StoryTool::Draw);
            page.canvas()->gestureStart(QPointF(100, 100), 1);
            for (int i = 0; i < 30; ++i) page.canvas()->gestureUpdate(QPointF(100 + i * 10, 100 + (i % 5) * 12), 1, 0, 1);
            page.canvas()->gestureEnd();
            // Lets pending layout and paint events run, so the picture shows the state just set.
            QCoreApplication::processEvents();
            QVERIFY(page.grab().save(renderPath("editor-draw-" + tag)));
            page.setTool(StoryTool::Filter);
            page.setFilter("sepia");
            QCoreApplication::processEvents();
            QVERIFY(page.grab().save(renderPath("editor-filter-" + tag)));
            page.setTool(StoryTool::Crop);
            page.items().first()->crop = QRectF(QPointF(0.1, 0.1), QPointF(0.8, 0.9));
            QCoreApplication::processEvents();
            QVERIFY(page.grab().save(renderPath("editor-crop-" + tag)));
            page.setTool(StoryTool::None);
            // The text was added after the emoji, so it is the last overlay.
            page.setSelected(page.items().first()->overlays.last());
            QCoreApplication::processEvents();
            QVERIFY(page.grab().save(renderPath("editor-selected-" + tag)));
            page.close();
        }
    }

    // An edited photo goes through the queue: exported, uploaded as a real JPEG, then ready; the
    // exported file is gone once uploaded.
    void editedPhotoEndToEnd() {
        StoriesTestEnv env;
        // A home page lies below the editor, so the depth is 2 while editing and a return to 1
        // shows that send() closed the editor.
        env.nav->setFirst(new QWidget, "home");
        auto* page = new StoryEditorScreen({StoryPick{photoFile(env.api.dir.path(), "e.jpg", QSize(1000, 750)), "e.jpg", "image"}});
        env.nav->push(page, "story_editor");
        QVERIFY(waitUntil([page] { return page->items().first()->ready(); }, 10000));
        page->setTool(StoryTool::Draw);
        page->canvas()->resize(800, 600);
        page->canvas()->gestureStart(QPointF(300, 300), 1);
        page->canvas()->gestureUpdate(QPointF(400, 350), 1, 0, 1);
        page->canvas()->gestureEnd();
        page->captionField()->typeText(" Site visit ");
        // The upload goes on without the page. Since send() closes the editor, the test does not
        // use the page pointer after this.
        page->send();
        QCOMPARE(env.nav->depth(), 1);
        QVERIFY(waitUntil([&env] { return env.stories.created.size() == 1; }, 15000));
        const FakeChatStories::Created c = env.stories.created.first();
        QVERIFY(c.valid);
        // FF D8 FF are the first bytes of a JPEG file.
        QVERIFY(c.fileData.startsWith(QByteArray::fromHex("FFD8FF")));
        QVERIFY(!QImage::fromData(c.fileData, "JPEG").isNull());
        // The longer side is below 1080, so the edited photo keeps its size.
        QCOMPARE(QImage::fromData(c.fileData, "JPEG").size(), QSize(1000, 750));
        bool caption = false;
        // The caption was typed with spaces around it and must arrive trimmed.
        for (const auto& [k, v] : c.fields)
            if (k == "text") caption = v == "Site visit";
        QVERIFY(caption);
        // The folder is looked at after the queue has stopped, since the exported file is needed
        // until the upload is over.
        QVERIFY(waitUntil([] { return !StoriesStore::I().pumping(); }, 10000));
        const std::optional<QString> dir = StoryExportFiles::resolveDir();
        QVERIFY(dir);
        QVERIFY(QDir(*dir).entryList(QDir::Files).isEmpty());
        // The id is taken from the store's newest own story, then the fake server marks that story
        // as ready. The wait below ends when the store has picked up the new status.
        const qint64 id = StoriesStore::I().me()->stories.last()->id();
        env.stories.setStatus(id, "ready");
        QVERIFY(waitUntil([id] {
            for (const StoryItemPtr& s : StoriesStore::I().me()->stories)
                if (s->id() == id && s->ready()) return true;
            return false;
        }, 15000));
    }

    // An export that no story uses must go when the store is cleared, so nothing is left on disk.
    // The content is arbitrary, since writing does not check it.
    void exportsSweptAtClear() {
        StoriesTestEnv env;
        const std::optional<QString> file = StoryExportFiles::write("jpeg bytes");
        QVERIFY(file);
        QVERIFY(QFileInfo::exists(*file));
        StoriesStore::I().clear();
        QVERIFY(!QFileInfo::exists(*file));
    }

    // Only web addresses may be loaded: a sticker address must not be able to read a local file or
    // bring its own data. The refusal needs no server, so no environment is set up.
    void stickerAddressesMustBeWeb() {
        QVERIFY(!runTask(loadStorySticker("file:///etc/passwd")));
        QVERIFY(!runTask(loadStorySticker("data:image/png;base64,AAAA")));
    }

    // A vector sticker is drawn at a fixed size with its longer side at 512, so 100 × 50 becomes
    // 512 × 256. A raster one keeps its own size.
    void stickerSvgAndRaster() {
        StoriesTestEnv env;
        env.stories.addMedia("s.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><rect width='100' height='50' fill='red'/></svg>");
        QImage png(40, 80, QImage::Format_ARGB32);
        png.fill(Qt::green);
        QByteArray bytes;
        QBuffer b(&bytes);
        // save() writes to a device, so the buffer has to be open for writing first.
        b.open(QIODevice::WriteOnly);
        png.save(&b, "PNG");
        env.stories.addMedia("s.png", bytes);
        const std::optional<QImage> svg = runTask(loadStorySticker(env.stories.mediaUrl("s.svg")));
        QVERIFY(svg);
        QCOMPARE(svg->size(), QSize(512, 256));
        const std::optional<QImage> raster = runTask(loadStorySticker(env.stories.mediaUrl("s.png")));
        QVERIFY(raster);
        QCOMPARE(raster->size(), QSize(40, 80));
        // The bytes are the same valid PNG as before, so the empty result comes from the server's
        // answer and not from the picture.
        env.stories.addMedia("gone.png", bytes, FakeChatStories::MediaMode::NotFound);
        QVERIFY(!runTask(loadStorySticker(env.stories.mediaUrl("gone.png"))));
    }
};

// The .moc include below belongs to this class: Q_OBJECT in a .cpp needs it to build.
QUILTA_TEST(StoryEditorTest)
#include "test_story_editor.moc"
