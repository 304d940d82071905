#pragma once
// A clean world for the card directory: the fake servers with the stateful card server on the
// card endpoint, a signed-in session, English texts, no motion, a picture cache in a temporary
// folder, and a window with a navigator that hosts the pages and their message bars.
#include "api/partners/partners_api.h"
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "screens/partners/partner_photo_picker.h"
#include "support/fake_card_server.h"
#include "support/page_test_env.h"
#include "support/wait_until.h"
#include "widgets/image_cache.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QStandardPaths>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct PartnersTestEnv : PageTestBasics, TestWindow {
    ApiTestEnv api;
    FakeCardServer cards = FakeCardServer::sample();
    QStringList toasts;

    PartnersTestEnv() : TestWindow({.dialogHost = false}) {
        ImageCache::resetForTest();
        ImageCache::I().setCacheDir(api.dir.filePath(QStringLiteral("images")));
        ImageCache::I().setAuth([](const QUrl& url) { return AppConfig::isConfiguredServer(url); },
                                [] { return Api::I().headers(true); });
        setCardPhotoChooser({});
        cards.install(vesto());
        api.signIn(QStringLiteral("card-token"), 7);
    }

    ~PartnersTestEnv() {
        closeWindow();
        setCardPhotoChooser({});
        Routes::resetForTest();
        ImageCache::resetForTest();
    }

    FakeHttpServer& vesto() { return api.servers.vesto(); }

    static Route cardsRoute(const QString& action, const QByteArray& method = "GET") {
        return Route::endpointAction(method, QString::fromLatin1(FakeCardServer::kPath), action);
    }

    // Waits until every request the client has started has been answered (the server idle and
    // the event loop run).
    void idle(int requests) { QVERIFY(vesto().waitForRequests(requests, 5000)); settle(8); }

    // A picture file of `size` in the test folder.
    QString picture(const QString& name, QSize size, const char* format = "PNG") {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x66, 0x99));
        const QString path = api.dir.filePath(name);
        image.save(path, format);
        return path;
    }
};

// The parameter names of a query as sent, in order.
inline QStringList queryKeys(const RecordedRequest& r) {
    QStringList keys;
    for (const QByteArray& pair : r.rawQuery.split('&'))
        if (!pair.isEmpty()) keys.append(QString::fromUtf8(pair.left(pair.indexOf('=') < 0 ? pair.size() : pair.indexOf('='))));
    return keys;
}

}  // namespace quilta::test
