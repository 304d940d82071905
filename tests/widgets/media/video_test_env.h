#pragma once
// One test's world for the media views: the media test world (fake servers with a media host,
// a hand-driven clock) plus a shown window that is the root navigator and message-bar host, the
// demo clips on the media host, a route that never answers, a fresh chat engine, and recorders
// for addresses opened outside and files saved into Downloads.
#include "widgets/widget_test_util.h"
#include "media_test_env.h"
#include "support/wait_until.h"

#include "chat/engine/chat_controller.h"
#include "widgets/media/attachment_download.h"
#include "widgets/media/link_media_card.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/video_message_card.h"
#include "widgets/toast.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#ifndef QUILTA_MEDIA_FIXTURES
#error "QUILTA_MEDIA_FIXTURES must name the folder of the demo clips (see tests/widgets/media/CMakeLists.txt)"
#endif

namespace quilta::test {

struct VideoTestEnv : MediaTestEnv {
    std::unique_ptr<QWidget> window;
    QTemporaryDir downloads;
    QStringList opened;

    static QString fixture(const QString& name) { return QStringLiteral(QUILTA_MEDIA_FIXTURES "/") + name; }

    explicit VideoTestEnv(QSize windowSize = QSize(800, 600)) {
        stillWorld();
        ChatController::resetForTest();
        window = makeWindow(windowSize.width(), windowSize.height());
        navigatorKey().attach(window.get());
        messengerKey().attach(window.get());
        media.addFile(QStringLiteral("demo-clip.webm"), readAllOf(fixture(QStringLiteral("demo-clip.webm"))), "video/webm");
        media.addFile(QStringLiteral("demo-portrait.webm"), readAllOf(fixture(QStringLiteral("demo-portrait.webm"))), "video/webm");
        media.addFile(QStringLiteral("demo-tone.ogg"), readAllOf(fixture(QStringLiteral("demo-tone.ogg"))), "audio/ogg");
        servers.chat().on(Route::get(QStringLiteral("stall/*")), Reply::hang());
        LinkMediaCard::resetForTest();
        LinkMediaCard::externalOpener() = [this](const QString& address) { opened << address; };
        AttachmentDownload::resetForTest();
        const QString dir = downloads.path();
        AttachmentDownload::downloadsDir() = [dir] { return std::optional<QString>(dir); };
        AttachmentDownload::openUrl() = [](const QUrl&) { return true; };
    }

    ~VideoTestEnv() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pump();
        navigatorKey().attach(nullptr);
        messengerKey().attach(nullptr);
        LinkMediaCard::resetForTest();
        AttachmentDownload::resetForTest();
        ChatController::resetForTest();
        MediaSpinner::setStillPhase(std::nullopt);
    }

    QString signedClip(const QString& name) const { return media.signedUrl(name, nowSeconds() + 600); }
    QString stallUrl() { return servers.chat().url(QStringLiteral("stall/clip.webm")).toString(QUrl::FullyEncoded); }
    QStringList savedFiles() const { return QDir(downloads.path()).entryList(QDir::Files, QDir::Name); }

    VideoMessageCard* card(VideoCardParams params, QPoint at = QPoint(20, 20)) {
        auto* c = new VideoMessageCard(std::move(params), window.get());
        c->move(at);
        c->show();
        pump();
        return c;
    }
    // A card of the landscape demo clip, read from the file or from the media host.
    VideoMessageCard* clipCard(bool network) {
        const QString clip = QStringLiteral("demo-clip.webm");
        return card(clipParams(network ? signedClip(clip) : fixture(clip)));
    }
    static VideoCardParams clipParams(const QString& url, double width = 250) {
        VideoCardParams p;
        p.url = url;
        p.width = width;
        return p;
    }
    static QAbstractButton* button(QWidget* in, const QString& name) { return in->findChild<QAbstractButton*>(name); }
    static void tap(QWidget* in, const QString& name) {
        QAbstractButton* b = button(in, name);
        QVERIFY2(b && b->isVisible(), qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Plays until the position has moved (the real clip runs for three seconds).
    static bool playing(const VideoMessageCard* c, int timeoutMs = 20000) {
        return waitUntil([c] { return c->isPlaying() && !c->loading() && c->player()->position() > 0; }, timeoutMs);
    }
};

}  // namespace quilta::test
