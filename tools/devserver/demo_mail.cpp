#include "demo_mail.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>

namespace quilta::devserver {

std::shared_ptr<quilta::test::FakeMailBackend> installDemoMail(quilta::test::FakeServers& servers) {
    auto backend = std::make_shared<quilta::test::FakeMailBackend>();
    QFile file(QStringLiteral(":/demo/mail.json"));
    if (file.open(QIODevice::ReadOnly)) backend->load(QJsonDocument::fromJson(file.readAll()).object());
    // The free account's profile page: every special field, both photos, a licence expiring in
    // 12 days, a My Number card, a residence card sent back, OCR answers and postal codes.
    backend->profile = quilta::test::FakeProfileServer::demo();
    backend->install(servers.mail());
    backend->installTicketRoute(servers.dorvex());
    // A little after the mailbox first opens, a new mail arrives live.
    std::weak_ptr<quilta::test::FakeMailBackend> weak = backend;
    auto delivered = std::make_shared<bool>(false);
    backend->onStreamOpened = [weak, delivered] {
        if (*delivered) return;
        *delivered = true;
        QTimer::singleShot(8000, [weak] {
            if (auto b = weak.lock())
                b->deliver(QStringLiteral("Container slot confirmed for Friday"), QStringLiteral("Akira Sato"),
                           QStringLiteral("akira.sato@harbourline.example"));
        });
    };
    return backend;
}

}  // namespace quilta::devserver
