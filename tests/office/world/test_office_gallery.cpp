// Pictures of the demo office to look at: its floors at full size and its tile map with the walk
// grid, blocked tiles, spots and doors (under $QUILTA_GALLERY_DIR when set).
#include "office/office_test_util.h"
#include "office/office_world_render.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

class OfficeGalleryTest : public QObject {
    Q_OBJECT

private slots:
    void demoOffice() {
        const auto w = built(demoLayout());
        QVERIFY(w);
        OfficePictures pictures;
        const QImage floors = renderWorldFloors(*w);
        QCOMPARE(floors.width(), w->W * 16);
        QCOMPARE(floors.height(), 1152);
        // Gap strips stay transparent; floors are opaque.
        QCOMPARE(qAlpha(floors.pixel(78 * 16 + 3, 100)), 0);
        QCOMPARE(qAlpha(floors.pixel(5 * 16, 6 * 16)), 255);
        QVERIFY(QFileInfo::exists(pictures.save(floors, "office_demo_floors")));
        pictures.save(floors.copy(0, 0, 1000, 560), "office_demo_floors_ground_detail");
        pictures.save(floors.copy(400, 760, 1000, 392), "office_demo_floors_street_detail");
        const QImage tiles = renderWorldTiles(*w);
        QCOMPARE(tiles.width(), w->W * 8);
        QVERIFY(QFileInfo::exists(pictures.save(tiles, "office_demo_tiles")));
        const auto plain = built(QJsonObject());
        QVERIFY(QFileInfo::exists(pictures.save(renderWorldTiles(*plain), "office_plain_tiles")));
    }

    // Every floor kind in its eight patterns, enlarged four times, with its default colour and a
    // room colour of the demo office.
    void floorTileSheet() {
        const QStringList kinds = {"wood", "carpet", "tile", "tech", "concrete", "epoxy",
                                   "marble", "deck", "pavement", "asphalt", "grass"};
        Px sheet(2 * 8 * 18 + 18, int(kinds.size()) * 18 + 2);
        sheet.rect(0, 0, sheet.w, sheet.h, "#ffffff");
        for (int k = 0; k < kinds.size(); ++k)
            for (int p = 0; p < 8; ++p) {
                sheet.draw(floorTile(kinds[k], p), 1 + p * 18, 1 + k * 18);
                sheet.draw(floorTile(kinds[k], p, "#6e2f3a"), 18 * 9 + 1 + p * 18, 1 + k * 18);
            }
        const QImage img = pxImage(sheet).scaled(sheet.w * 4, sheet.h * 4);
        OfficePictures pictures;
        QVERIFY(QFileInfo::exists(pictures.save(img, "office_floor_tiles_x4")));
    }
};

QUILTA_TEST(OfficeGalleryTest)
#include "test_office_gallery.moc"
