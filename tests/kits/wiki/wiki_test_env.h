#pragma once
// A clean world for the wiki kit: preferences and the picture folder in a temporary directory,
// a fake business server with the wiki, and a client on it (English, short time limit).
#include "kits/wiki/vareno_wiki.h"
#include "platform/prefs.h"
#include "support/fake_http_server.h"
#include "support/fake_wiki_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <memory>

namespace quilta::test {

struct WikiTestEnv {
    QTemporaryDir dir;
    FakeHttpServer server;
    FakeWiki wiki;
    std::unique_ptr<VarenoWiki> client;
    QString lang = QStringLiteral("en");

    explicit WikiTestEnv(int timeoutMs = 600, int prefetchLimit = 80) {
        Prefs::resetForTest(dir.filePath(QStringLiteral("prefs.ini")));
        VarenoWiki::setImageFolderForTest(dir.filePath(QStringLiteral("img")));
        server.listen();
        wiki.install(server);
        client = std::make_unique<VarenoWiki>(QStringLiteral("quilta"), server.url(QString::fromLatin1(FakeWiki::kPath)).toString(),
                                              [this]() -> std::optional<QString> { return lang; }, VarenoWiki::ScreenLabels{},
                                              timeoutMs, prefetchLimit);
    }

    ~WikiTestEnv() {
        client.reset();
        VarenoWiki::setImageFolderForTest({});
        Prefs::resetForTest();
    }

    // An index with `count` topics ("t0", "t1", …) over the tabs, each with a topic object.
    void fill(int count, const QString& tab = QStringLiteral("faq")) {
        QJsonArray cards;
        for (int i = 0; i < count; ++i) {
            const QString slug = QStringLiteral("t") + QString::number(i);
            cards.append(FakeWiki::card(slug, QString(QStringLiteral("Topic ") + QString::number(i)), tab));
            QJsonObject topic;
            topic.insert(QStringLiteral("slug"), slug);
            topic.insert(QStringLiteral("title"), QString(QStringLiteral("Topic ") + QString::number(i)));
            topic.insert(QStringLiteral("blocks"), QJsonArray());
            wiki.topics.insert(slug, topic);
        }
        wiki.index = QJsonObject{{QStringLiteral("topics"), cards}};
    }

    static QByteArray png(int w = 40, int h = 30) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    int count(const QString& action) const { return FakeWiki::countAction(server, action); }
};

}  // namespace quilta::test
