// What `scripts/run` offers in the popover: the demo server's GIF and sticker packs (pages,
// categories, search, pictures that load, favourites) and the demo translation of a draft.
#include "extras_env.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"
#include "widgets/net_image.h"

using namespace quilta;
using namespace quilta::test;

class TestDemoMedia : public QObject {
    Q_OBJECT
private slots:
    void packs() {
        setAnimationsEnabled(false);
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        ChatController& e = *env.engine;
        QWidget window;
        window.resize(1280, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        auto* composer = new Composer(e, &window);
        layout->addWidget(composer);
        composer->setConversation(201);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        composer->togglePanel();
        MediaPickerPanel* panel = composer->panel();
        QVERIFY(panel);

        // Stickers: one page (the ten drawn ones and three picture files) with pictures that load,
        // and the pack's categories as chips.
        panel->pickKind("sticker");
        QVERIFY(waitUntil([&] { return !e.mediaCatalogStore().catalog.value().loading && panel->cells().size() == 13; }, 8000));
        QVERIFY(!panel->moreCell());
        QVERIFY(panel->chip("greetings") && panel->chip("animals"));
        QVERIFY(waitUntil(
            [&] {
                for (NetImage* image : panel->findChildren<NetImage*>())
                    if (image->shown() != NetImage::Shown::Picture) return false;
                return true;
            },
            10000));
        QVERIFY(window.grab().save(shotPath("demo_stickers")));

        // GIFs: two pages in "All", a category, a search.
        panel->pickKind("gif");
        QVERIFY(waitUntil([&] { return !e.mediaCatalogStore().catalog.value().loading && panel->cells().size() == 24; }, 8000));
        QVERIFY(panel->moreCell());
        QTest::mouseClick(panel->moreCell(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return panel->cells().size() == 32 && !panel->moreCell(); }, 8000));
        panel->pickCategory("thanks");
        QVERIFY(waitUntil([&] { return !e.mediaCatalogStore().catalog.value().loading && panel->cells().size() == 8; }, 8000));
        panel->pickCategory("recent");
        QVERIFY(waitUntil([&] { return !e.mediaCatalogStore().catalog.value().loading && panel->cells().size() == 2; }, 8000));

        // A favourite stays with the server.
        panel->pickKind("sticker");
        panel->pickCategory("");
        QVERIFY(waitUntil([&] { return !e.mediaCatalogStore().catalog.value().loading && panel->cells().size() == 13; }, 8000));
        runTask(e.mediaCatalogStore().toggleFavorite(panel->cells().first()->item()));
        panel->pickCategory("favorites");
        QVERIFY(waitUntil([&] { return !e.mediaCatalogStore().catalog.value().loading && panel->cells().size() == 1; }, 8000));
        QCOMPARE(panel->cells().first()->item().id, QString("s-thanks"));
        composer->closePanel();

        // The demo translation of a draft.
        const QJsonObject reply = runTask(e.site().flow("translate_text", QJsonObject{{"text", "see you"}, {"target_lang", "ja"}}));
        QCOMPARE(reply.value("translated_text").toString(), QString("[JA] see you"));
        delete composer;
    }
};

QUILTA_TEST(TestDemoMedia)
#include "test_demo_media.moc"
