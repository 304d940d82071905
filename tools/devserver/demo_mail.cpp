#include "demo_mail.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

namespace quilta::devserver {

std::shared_ptr<quilta::test::FakeMailBackend> installDemoMail(quilta::test::FakeServers& servers) {
    auto backend = std::make_shared<quilta::test::FakeMailBackend>();
    QFile file(QStringLiteral(":/demo/mail.json"));
    if (file.open(QIODevice::ReadOnly)) backend->load(QJsonDocument::fromJson(file.readAll()).object());
    backend->install(servers.mail());
    backend->installTicketRoute(servers.dorvex());
    return backend;
}

}  // namespace quilta::devserver
