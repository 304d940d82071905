// The running application's link to the chat engine: the root view sees the engine's unread
// total (also the one it already had) and its short messages, and drives its lifecycle.
#include "chat/engine/chat_controller.h"
#include "desktop_test_env.h"
#include "shell/engine_wiring.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "widgets/image_cache.h"

#include <QtTest/QSignalSpy>

using namespace quilta;
using namespace quilta::test;

class EngineWiringTest : public QObject {
    Q_OBJECT
private slots:
    void unreadTotalAndToastsReachTheRootView() {
        DesktopTestEnv env;
        ChatController::resetForTest();
        ChatController::I().unreadTotal.set(5);
        connectEngine();
        QCOMPARE(EngineLink::I().unreadTotal().value(), 5);
        ChatController::I().unreadTotal.set(9);
        QCOMPARE(EngineLink::I().unreadTotal().value(), 9);

        QSignalSpy toasts(&EngineLink::I(), &EngineLink::toast);
        ChatController::I().say(QStringLiteral("Saved"));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Saved"));
    }

    void foregroundAndBackgroundReachTheEngine() {
        DesktopTestEnv env;
        ChatController::resetForTest();
        connectEngine();
        EngineLink::I().foreground();
        QVERIFY(ChatController::I().inForeground());
        QVERIFY(EngineLink::I().inForeground());
        EngineLink::I().background();
        QVERIFY(!ChatController::I().inForeground());
        ChatController::I().openConversationId = 42;
        QCOMPARE(EngineLink::I().openConversationId(), std::optional<qint64>(42));
        ChatController::resetForTest();
    }

    void photosAreReducedBeforeSending() {
        DesktopTestEnv env;
        ChatController::resetForTest();
        QVERIFY(!ChatController::I().sender().preparePhotoUpload);
        connectEngine();
        QVERIFY(bool(ChatController::I().sender().preparePhotoUpload));
        ChatController::resetForTest();
    }

    // The warm-up's pictures land in the disk cache the image views read: a view asking for the
    // same picture afterwards (a re-signed address included) decodes the stored file and the
    // server sees one download.
    void warmUpFillsTheImageCacheTheScreensRead() {
        DesktopTestEnv env;
        QTemporaryDir dir;
        ImageCache::resetForTest();
        ImageCache::I().setCacheDir(dir.path() + QStringLiteral("/images"));
        ChatController::resetForTest();
        connectEngine();
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(QColor(0x12, 0x80, 0x40));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const Route file = Route::get(QStringLiteral("files/warm.png"));
        env.api.servers.chat().on(file, Reply::text(png, "image/png"));

        runTask(ChatController::I().warmup().fetchImage(QStringLiteral("files/warm.png?sig=a&expires=1")));
        QCOMPARE(env.api.servers.chat().requestCount(file), 1);
        QCOMPARE(ImageCache::I().downloadCount(), 1);

        const QString shown = AppConfig::absChat(QStringLiteral("files/warm.png?sig=b&expires=2"));
        QSignalSpy updated(&ImageCache::I(), &ImageCache::updated);
        QCOMPARE(ImageCache::I().get(shown).state, ImageCache::State::Loading);
        QVERIFY(waitForSignals(updated, 0));
        const ImageCache::Result r = ImageCache::I().get(shown);
        QCOMPARE(r.state, ImageCache::State::Ready);
        QCOMPARE(r.image.pixelColor(3, 3), QColor(0x12, 0x80, 0x40));
        QCOMPARE(env.api.servers.chat().requestCount(file), 1);
        QCOMPARE(ImageCache::I().downloadCount(), 1);

        // A failed download reaches the warm-up as a failure (which it ignores).
        env.api.servers.chat().on(Route::get(QStringLiteral("files/gone.png")), Reply::error(404));
        bool failed = false;
        try {
            runTask(ChatController::I().warmup().fetchImage(QStringLiteral("files/gone.png")));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        ChatController::resetForTest();
        ImageCache::resetForTest();
    }
};

QUILTA_TEST(EngineWiringTest)
#include "test_engine_wiring.moc"
