// Personal contacts for the demo: the demo user's ID "demo.user", link and code, two requests
// received and one sent, two accepted contacts, a blocked person, and people of other companies
// found by their ID. Accepting or adding someone opens (or makes) the direct conversation with
// them. A second launch with "quilta://add?c=RIKA2026DEMO" opens the add page for Rika Ito.
#include "demo_lists.h"
#include "demo_server.h"
#include "support/fake_chat_contacts.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

using quilta::test::FakeChatContacts;

void DemoServer::installContacts() {
    contacts_ = std::make_shared<FakeChatContacts>();
    FakeChatContacts& c = *contacts_;
    c.myId = workspace_.meId();
    c.myCompany = QStringLiteral("Quilta Demo");
    c.myHandle = QStringLiteral("demo.user");
    c.myCode = QStringLiteral("DEMOUSER2026");
    c.linkBase = servers_.chat().url(QStringLiteral("workspace/add.php")).toString() + QStringLiteral("?c=");
    c.addPerson({8801, QStringLiteral("Paulo Ferreira"), QString(), QStringLiteral("Ferreira Metais"), QStringLiteral("paulo.f")},
                QStringLiteral("accepted"));
    c.addPerson({8802, QStringLiteral("Yui Tanaka"), QString(), QStringLiteral("Tanaka Design"), QStringLiteral("yui")},
                QStringLiteral("accepted"));
    c.addPerson({8803, QStringLiteral("Marco Rossi"), QString(), QStringLiteral("Rossi Import"), QStringLiteral("marco.r")},
                QStringLiteral("incoming"));
    c.addPerson({8808, QStringLiteral("Lena Vogel"), QString(), QStringLiteral("Vogel Logistik"), QStringLiteral("lena.v")},
                QStringLiteral("incoming"));
    c.addPerson({8804, QStringLiteral("Ana Lima"), QString(), QStringLiteral("Lima Têxteis"), QStringLiteral("ana.lima")},
                QStringLiteral("outgoing"));
    // Colleagues of other companies, found by their ID in "Add by ID".
    c.addPerson({8805, QStringLiteral("Kenji Mori"), QString(), QStringLiteral("Mori Logistics"), QStringLiteral("kenji.m")});
    c.addPerson({8809, QStringLiteral("Rika Ito"), QString(), QStringLiteral("Ito Foods"), QStringLiteral("rika.ito")});
    c.addPerson({8810, QStringLiteral("Tom Becker"), QString(), QStringLiteral("Becker Bau"), QStringLiteral("tom.b")});
    c.addPerson({8807, QStringLiteral("Spam Sender"), QString(), QStringLiteral("Unknown"), QStringLiteral("spam.sender")});
    c.blocked.append(8807);
    c.codes.insert(QStringLiteral("RIKA2026DEMO"), 8809);
    c.codes.insert(QStringLiteral("KENJI2026DEMO"), 8805);
    c.conversationFor = [this](qint64 userId) {
        const FakeChatContacts::Person p = contacts_->people.value(userId);
        workspace_.addOutsider(QJsonObject{{QStringLiteral("id"), p.id},
                                           {QStringLiteral("name"), p.name},
                                           {QStringLiteral("company_name"), p.companyName},
                                           {QStringLiteral("contact_handle"), p.handle},
                                           {QStringLiteral("contact_scope"), QStringLiteral("personal")},
                                           {QStringLiteral("presence"), QStringLiteral("offline")}});
        return workspace_.directWith(userId);
    };
    c.install(servers_.chat());
}

QJsonArray DemoServer::personalContactsJson() const {
    return contacts_ ? contacts_->personalJson() : demoPersonalContacts();
}

}  // namespace quilta::devserver
