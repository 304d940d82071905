#pragma once
// What the profile kit's tests share: the profile routes on a loopback fake server, the kit's
// client over the test transport, a picker that hands out copies of a generated photo, and a
// runner for tasks.
#include "kits/profile/profile_common.h"
#include "kits/profile/vareno_profile_client.h"
#include "support/fake_http_server.h"
#include "support/fake_profile_server.h"
#include "support/fake_profile_transport.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCoro/QCoroTask>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

namespace quilta::test {

// A JPEG of a given colour, written as a new file in the kit's private folder.
inline QString profileTestPhoto(const QColor& color = QColor(0x3B, 0x82, 0xF6), int w = 320, int h = 400) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    const QString path = ProfileFiles::newPath();
    image.save(path, "JPEG", 90);
    ProfileFiles::protect(path);
    return path;
}

// The picker of the tests: answers the next queued colour as a new photo (none when the queue is
// empty) and records what it was asked.
struct ProfileTestPicker {
    static QList<QColor>& queue() {
        static QList<QColor> q;
        return q;
    }
    static QList<QPair<bool, bool>>& asked() {
        static QList<QPair<bool, bool>> a;
        return a;
    }
    static QCoro::Task<std::optional<QString>> pick(QWidget*, bool camera, bool front) {
        asked().append({camera, front});
        if (queue().isEmpty()) co_return std::nullopt;
        const QColor color = queue().takeFirst();
        co_return profileTestPhoto(color);
    }
};

struct ProfileEnv {
    FakeHttpServer server;
    FakeProfileServer fake;
    std::shared_ptr<FakeProfileTransport> transport;
    std::shared_ptr<VarenoProfileClient> client;

    ProfileEnv() {
        QVERIFY2(server.listen(), "no loopback port");
        fake.install(server, QStringLiteral("free/profile"));
        transport = std::make_shared<FakeProfileTransport>(server.baseUrl());
        client = std::make_shared<VarenoProfileClient>(transport, QStringLiteral("free/profile"));
        ProfileTestPicker::queue().clear();
        ProfileTestPicker::asked().clear();
        profileShownInfos().clear();
        PrivateImage::clear();
        setProfileDateHook({});
        setProfileChoiceHook({});
        for (const QString& f : ProfileFiles::files()) QFile::remove(ProfileFiles::folder() + QLatin1Char('/') + f);
    }
    ~ProfileEnv() {
        setProfileDateHook({});
        setProfileChoiceHook({});
    }
    ProfileCtx ctx(const QString& language = QStringLiteral("en")) const {
        return ProfileCtx{client, language, &ProfileTestPicker::pick};
    }
    int count(const QString& method, const QString& path) const {
        return method == QLatin1String("GET") ? server.requestCount(Route::get(path)) : server.requestCount(Route::post(path));
    }
};

}  // namespace quilta::test
