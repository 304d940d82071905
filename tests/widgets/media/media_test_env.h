#pragma once
// One test's world for the attachment services: the fake servers with a media host on the chat
// server, a fresh attachment cache under a temporary directory, and a hand-driven clock shared by
// the client and the media host's signatures.
#include "core/net/api_test_env.h"
#include "core/media/attachment_files.h"
#include "support/fake_media_host.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace quilta::test {

struct MediaTestEnv : ApiTestEnv {
    QTemporaryDir cacheRoot;
    FakeMediaHost media{servers.chat()};
    ManualClock* clock = nullptr;

    static constexpr qint64 kStartSeconds = 1'800'000'000;

    MediaTestEnv() {
        clock = &useManualClock(kStartSeconds * 1000);
        ManualClock* c = clock;
        media.setNow([c] { return c->nowMs() / 1000; });
        media.setToken("media-token");
        AttachmentFiles::setRootForTest(cacheRoot.path());
        AttachmentFiles::resetForTest();
    }
    ~MediaTestEnv() {
        AttachmentFiles::resetForTest();
        AttachmentFiles::setRootForTest(QString());
    }

    qint64 nowSeconds() const { return clock->nowMs() / 1000; }
    void signInForMedia() { signIn(QStringLiteral("media-token")); }
};

inline QByteArray readAllOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The AttachmentException text of a failing fetch ("" when it succeeded).
inline QString fetchFailure(const QString& url, const QString& name) {
    try {
        runTask(AttachmentFiles::fetch(url, name));
    } catch (const AttachmentException& e) {
        return e.message();
    }
    return QString();
}

}  // namespace quilta::test
