#include "demo_mail.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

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
    return backend;
}

}  // namespace quilta::devserver
