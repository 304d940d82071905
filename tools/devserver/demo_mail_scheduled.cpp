// The demo mailbox's scheduled sends: three mails in the coming days, one with attachments. The
// folder changes and searches of the demo mailbox are the fake mail server's own and last while
// the demo server runs.
#include "demo_mail.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>

namespace quilta::devserver {

void installDemoScheduled(quilta::test::FakeMailBackend& backend) {
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const auto at = [&today](int days, int hour, int minute) { return today.addDays(days).addSecs(hour * 3600 + minute * 60).toMSecsSinceEpoch(); };
    backend.scheduledMails = {
        QJsonObject{{"id", "sch-1001"},
                    {"to", "akira.sato@harbourline.example"},
                    {"subject", "Reefer slot confirmation for week 2"},
                    {"preview", "Hi Akira, as agreed on the call, we confirm two reefer slots on the Santos–Yokohama lane."},
                    {"fireAt", at(1, 8, 0)},
                    {"attachCount", 0}},
        QJsonObject{{"id", "sch-1002"},
                    {"to", "wei.zhang@harbor-supply.example, pedro.alves@vareno.example"},
                    {"subject", "Q4 freight invoices and manifests"},
                    {"preview", "Please find attached the December invoices and the signed manifests."},
                    {"fireAt", at(2, 9, 30)},
                    {"attachCount", 3}},
        QJsonObject{{"id", "sch-1003"},
                    {"to", "maria.santos@harbourline.example"},
                    {"subject", "Happy New Year from the Vareno team"},
                    {"preview", ""},
                    {"fireAt", at(15, 7, 45)},
                    {"attachCount", 0}}};
}

}  // namespace quilta::devserver
