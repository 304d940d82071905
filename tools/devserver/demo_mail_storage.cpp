// The demo mailbox's plan and backup: the plan information at the warning level (so the mailbox
// list shows its storage banner), with plan names in three languages and sending limits; the
// backup's estimate after a short pause, and a small ZIP archive streamed in pieces so its
// progress can be watched.
#include "demo_mail.h"

namespace quilta::devserver {

namespace {

// Builds one mail as raw text with CRLF line ends; the empty line after Content-Type separates the
// headers from the body. The number n also becomes the minute of the Date header, so 7 gives 09:07
// and 60 would wrap to 09:00.
QByteArray demoBackupMail(int n, const QString& subject, const QString& from) {
    // The first arg() fills sender and subject together, the second then takes the lowest marker
    // left, which is %3. A subject or sender containing a marker such as "%1" would take the
    // minute instead.
    QString text = QStringLiteral("From: %1\r\nTo: demo@quilta.test\r\nSubject: %2\r\nDate: Tue, 15 Dec 2026 09:%3:00 +0900\r\n"
                                  "Content-Type: text/plain; charset=utf-8\r\n\r\n")
                       .arg(from, subject)
                       .arg(n % 60, 2, 10, QLatin1Char('0'));
    // The repeated lines give the mail some bulk: 120 lines of about 80 bytes are nearly 10 KB, so
    // forty mails come to roughly 400 KB before archiving.
    for (int line = 0; line < 120; ++line)
        text += QStringLiteral("Line %1 of message %2: berth schedules, manifests and customs notes for the week.\r\n").arg(line + 1).arg(n);
    return text.toUtf8();
}

}  // namespace

void installDemoStorage(quilta::test::FakeMailBackend& backend) {
    // The percentage is written by hand, not computed: 14012640215 of 16106127360 bytes (15 GiB)
    // is 87 percent, so change the three together. The byte counts do not fit a 32-bit int and are
    // given as doubles, which hold them exactly.
    backend.saasMe = QJsonObject{
        {QStringLiteral("saas"), true},
        {QStringLiteral("company"), QStringLiteral("Harbourline Trading & Logistics")},
        {QStringLiteral("plan"), QJsonObject{{QStringLiteral("name"), QJsonObject{{QStringLiteral("ja"), QStringLiteral("ビジネス スタンダード")},
                                                                                    {QStringLiteral("pt"), QStringLiteral("Empresarial Padrão")},
                                                                                    {QStringLiteral("en"), QStringLiteral("Business Standard")}}},
                                             {QStringLiteral("label"), QStringLiteral("standard")}}},
        {QStringLiteral("quota"), QJsonObject{{QStringLiteral("level"), QStringLiteral("warn")},
                                              {QStringLiteral("pct"), 87},
                                              {QStringLiteral("used"), 14012640215.0},
                                              {QStringLiteral("limit"), 16106127360.0}}},
        {QStringLiteral("sendLimit"), QJsonObject{{QStringLiteral("perHour"), 200},
                                                  {QStringLiteral("perDay"), 2000},
                                                  {QStringLiteral("usedHour"), 14},
                                                  {QStringLiteral("usedDay"), 163}}}};
    // These are fixed figures, not counted from the files below, so changing the archive leaves
    // the estimate as it is.
    backend.backupPreview = QJsonObject{{QStringLiteral("messages"), 196},
                                        {QStringLiteral("bytes"), 48234496},
                                        {QStringLiteral("contacts"), 6},
                                        {QStringLiteral("events"), 12}};
    backend.backupPreviewDelayMs = 1200;
    QList<QPair<QString, QByteArray>> files;
    files.append({QStringLiteral("README.txt"),
                  QByteArrayLiteral("LETTRA mailbox backup of demo@quilta.test\r\nMessages are in mail/, contacts in contacts.vcf, events in calendar.ics.\r\n")});
    const QStringList subjects{QStringLiteral("Quay 4 is ready"), QStringLiteral("Container slot confirmed"), QStringLiteral("Customs papers"),
                               QStringLiteral("Weekly berth plan"), QStringLiteral("Invoice 2026-118")};
    // The subjects repeat in turn: i = 5 gives 0006.eml the first subject again. Padding the
    // number to four digits keeps the names in message order when sorted as text.
    for (int i = 0; i < 40; ++i)
        files.append({QStringLiteral("mail/INBOX/%1.eml").arg(i + 1, 4, 10, QLatin1Char('0')),
                      demoBackupMail(i + 1, subjects.at(i % subjects.size()), QStringLiteral("Akira Sato <akira.sato@harbourline.example>"))});
    files.append({QStringLiteral("contacts.vcf"),
                  QByteArrayLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Akira Sato\r\nEMAIL:akira.sato@harbourline.example\r\nEND:VCARD\r\n")});
    files.append({QStringLiteral("calendar.ics"),
                  QByteArrayLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:Berth review\r\nDTSTART:20261218T010000Z\r\n"
                                    "DTEND:20261218T020000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")});
    // The archive is made from the list as it stands now, so a new file has to be appended before
    // this call.
    backend.backupZip = quilta::test::FakeMailBackend::zipOf(files);
    // Piece size and pause together set the pace: 16 KiB every 120 ms is about 133 KiB a second.
    backend.backupChunkBytes = 16 * 1024;
    backend.backupChunkMs = 120;
}

}  // namespace quilta::devserver
