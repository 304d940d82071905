/*
 * Builds the mailboxes behind the fake mail server: the demo user's full one and a small one for
 * an account signed up at run time. Both start from the embedded JSON document. For the demo
 * mailbox it is reshaped, given two extra mails and loaded into a FakeMailBackend, which then
 * receives attachment verdicts, contacts, a profile and its routes. A signed-up account borrows
 * the branding, the palette and a few switches, and gets data of its own for the rest. Later mails
 * arrive through callbacks and timers that hold the backend weakly, so they do nothing once its
 * owners let go.
 */
#include "demo_mail.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace quilta::devserver {

namespace {

// Paints a gradient from the top left corner to the bottom right one, puts an optional label in
// the middle and returns the result as PNG bytes. An empty label skips the text step, as for the
// newsletter's background.
QByteArray demoNewsletterPng(int w, int h, const QColor& from, const QColor& to, const QString& label) {
    QImage img(w, h, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(img.rect(), g);
    if (!label.isEmpty()) {
        p.setPen(Qt::white);
        QFont f = p.font();
        // The label is a fifth of the picture's height in pixels, but at least 12: the hero, 160
        // high, gets 32, while the signature logo, 48 high, would get 9 and is raised to 12.
        f.setPixelSize(qMax(12, h / 5));
        f.setBold(true);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, label);
    }
    // Painting ends before the save, so the encoder reads a finished image that no painter still
    // holds.
    p.end();
    QByteArray out;
    // The buffer writes straight into `out`, so `out` has to be declared first and outlive it.
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// A one-page PDF with a title and a few lines (the pilot form and the spreadsheet's preview).
QByteArray demoMailPdf(const QString& title, const QStringList& lines) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // The writer sends the document to the buffer as it is drawn, so the buffer must already be
    // open for writing here.
    QPdfWriter pdf(&buf);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 96 dots per inch a whole A4 sheet is about 794 by 1123 units; the positions and font
    // sizes below are chosen on that scale.
    pdf.setResolution(96);
    QPainter p(&pdf);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QPoint(60, 90), title);
    f.setPixelSize(14);
    f.setBold(false);
    p.setFont(f);
    // Rows are 26 units apart: four lines sit at 140, 166, 192 and 218. Nothing wraps or starts a
    // second page, so the list has to stay short enough for one sheet.
    int y = 140;
    for (const QString& line : lines) {
        p.drawText(QPoint(60, y), line);
        y += 26;
    }
    // Ending the painter makes the writer complete the file with its closing tables; bytes
    // returned before that would be a truncated PDF.
    p.end();
    return out;
}

// The pictures of the demo newsletter (shown only after "Show images").
void installDemoNewsletterImages(quilta::test::FakeServers& servers) {
    using quilta::test::Reply;
    using quilta::test::Route;
    // The newsletter reaches these pictures through the mail server's own address, so they load
    // over HTTP like remote pictures while no outside host is needed.
    servers.mail().on(Route::get(QStringLiteral("newsletter/hero.png")),
                      Reply::text(demoNewsletterPng(520, 160, QColor(0x0b, 0x3d, 0x5c), QColor(0x1a, 0x73, 0xe8), QStringLiteral("Harbourline Weekly")),
                                  "image/png"));
    servers.mail().on(Route::get(QStringLiteral("newsletter/product.png")),
                      Reply::text(demoNewsletterPng(240, 120, QColor(0x13, 0x73, 0x33), QColor(0x8a, 0xb4, 0xf8), QStringLiteral("Reefer 40'")),
                                  "image/png"));
    servers.mail().on(Route::get(QStringLiteral("newsletter/bg.png")),
                      Reply::text(demoNewsletterPng(64, 64, QColor(0xe8, 0xf0, 0xfe), QColor(0xc2, 0xe7, 0xff), {}), "image/png"));
    servers.mail().on(Route::get(QStringLiteral("newsletter/pixel.png")),
                      Reply::text(demoNewsletterPng(1, 1, Qt::transparent, Qt::transparent, {}), "image/png"));
}

// The pilot-form mail's attachments: a safe PDF and spreadsheet, a picture, a zip of 45 listed
// entries of 120 ("warn") and a program disguised with a double extension ("danger").
void installDemoAttachmentVerdicts(quilta::test::FakeMailBackend& backend) {
    // Verdicts, bytes and previews are stored under the same kind of key, the mail's uid and the
    // part number joined by a bar: "1204|2" is part 2 of mail 1204. The keys have to follow the
    // uids and part numbers of the demo document.
    const QJsonObject safe{{QStringLiteral("status"), QStringLiteral("safe")}, {QStringLiteral("engine"), QStringLiteral("clamav+rules")}};
    backend.scans.insert(QStringLiteral("1204|2"), safe);
    backend.scans.insert(QStringLiteral("1204|3"), safe);
    backend.scans.insert(QStringLiteral("1204|4"), QJsonObject{{QStringLiteral("status"), QStringLiteral("safe")}, {QStringLiteral("engine"), QStringLiteral("rules")}});
    QJsonArray entries;
    // The number is padded to three digits, so names run from manifest_001.csv to manifest_045.csv
    // and sort in order. Sizes grow by 37, from 20037 to 21665, and entries 15, 30 and 45 are
    // marked encrypted, which agrees with the "archive_encrypted" reason below.
    for (int i = 1; i <= 45; ++i)
        entries.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("manifests/2026-12/manifest_%1.csv").arg(i, 3, 10, QLatin1Char('0'))},
                                   {QStringLiteral("size"), 20000 + i * 37},
                                   {QStringLiteral("encrypted"), i % 15 == 0}});
    // The total is stored apart from the list, so 120 against 45 listed entries shows that the
    // listing is partial. The file named in the second reason is not among the 45.
    backend.scans.insert(QStringLiteral("1204|5"),
                         QJsonObject{{QStringLiteral("status"), QStringLiteral("warn")},
                                     {QStringLiteral("engine"), QStringLiteral("clamav+rules")},
                                     {QStringLiteral("reasons"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("archive_encrypted")}},
                                                                            QJsonObject{{QStringLiteral("code"), QStringLiteral("archive_too_large")},
                                                                                        {QStringLiteral("where"), QStringLiteral("manifests/2026-12/full.csv")}}}},
                                     {QStringLiteral("entries"), entries},
                                     {QStringLiteral("entryCount"), 120}});
    // Two findings lead to this verdict, and the first carries the pair of endings it is about.
    // Neither this part nor the zip gets bytes in this function.
    backend.scans.insert(QStringLiteral("1204|6"),
                         QJsonObject{{QStringLiteral("status"), QStringLiteral("danger")},
                                     {QStringLiteral("engine"), QStringLiteral("clamav+rules")},
                                     {QStringLiteral("reasons"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("double_ext")},
                                                                                        {QStringLiteral("detail"), QStringLiteral(".pdf.exe")}},
                                                                            QJsonObject{{QStringLiteral("code"), QStringLiteral("exec_type")}}}}});
    backend.attachmentBytes.insert(QStringLiteral("1204|2"),
                                   demoMailPdf(QStringLiteral("Pilot boarding form"),
                                               {QStringLiteral("Vessel: Aurora"), QStringLiteral("Berth: Quay 4"),
                                                QStringLiteral("Arrival: 18 Dec 2026, 06:30"), QStringLiteral("Pilot: requested")}));
    // The spreadsheet's PDF goes into the preview map and not the attachment map, because it is a
    // rendering to look at and not the file itself.
    backend.previewBytes.insert(QStringLiteral("1204|3"),
                                demoMailPdf(QStringLiteral("Berth plan (preview)"),
                                            {QStringLiteral("Quay 1  Harbour Star   06:00-14:00"), QStringLiteral("Quay 2  Nordic Breeze 08:00-20:00"),
                                             QStringLiteral("Quay 4  Aurora         06:30-18:00")}));
    // The signature logo of mail 1210, shown from the mail's own part.
    backend.attachmentBytes.insert(QStringLiteral("1210|2"), demoNewsletterPng(180, 48, QColor(0x0b, 0x3d, 0x5c), QColor(0x13, 0x73, 0x33), QStringLiteral("PortOps")));
    // AI answers come through a job, as on the real server.
    backend.aiJobPolls = 2;
    backend.attachmentBytes.insert(QStringLiteral("1204|4"), demoNewsletterPng(640, 360, QColor(QStringLiteral("#1565c0")), QColor(QStringLiteral("#0d47a1")), QStringLiteral("Quay 4")));
}

}  // namespace

// Works on the first account alone and leaves the document untouched when there is none. The mails
// go to the front of that account's list, ahead of those already there.
void addDemoReadingMails(QJsonObject& doc) {
    QJsonArray accounts = doc.value(QStringLiteral("accounts")).toArray();
    if (accounts.isEmpty()) return;
    QJsonObject first = accounts.first().toObject();
    QJsonArray messages = first.value(QStringLiteral("messages")).toArray();
    // Builds one unread inbox row without attachments. The snippet takes the first 90 characters
    // of the text and only then folds line breaks into spaces, so it can end up shorter than 90:
    // for the invitation it stops at "Where: Quay".
    const auto mail = [](qint64 uid, const QString& subject, const QString& fromName, const QString& fromAddr, const QString& date,
                         const QString& text, const QString& html) {
        return QJsonObject{{QStringLiteral("uid"), uid},
                           {QStringLiteral("folder"), QStringLiteral("INBOX")},
                           {QStringLiteral("tab"), QStringLiteral("primary")},
                           {QStringLiteral("subject"), subject},
                           {QStringLiteral("snippet"), text.left(90).simplified()},
                           {QStringLiteral("threadKey"), subject.toLower()},
                           {QStringLiteral("fromName"), fromName},
                           {QStringLiteral("fromAddr"), fromAddr},
                           {QStringLiteral("date"), date},
                           {QStringLiteral("unread"), true},
                           {QStringLiteral("flagged"), false},
                           {QStringLiteral("hasAttachments"), false},
                           {QStringLiteral("to"), QStringLiteral("demo@quilta.test")},
                           {QStringLiteral("attachments"), QJsonArray{}},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("html"), html}};
    };
    // A year of weekly issues in one mail, about 5 MB of markup.
    QString archive = QStringLiteral("<h1 style=\"color:#0b3d5c;font-family:Arial\">Harbourline Digest — the 2026 archive</h1>");
    // %1 stands in two places, the heading and the link, and a single arg() call fills both. The
    // calls in the loop must keep the order issue number, reefers, hours.
    const QString issue = QStringLiteral(
        "<table width=\"600\" cellpadding=\"8\" style=\"border:1px solid #dde3ea;margin:8px 0\"><tr><td>"
        "<h2 style=\"color:#0b3d5c;font-family:Arial\">Issue %1</h2>"
        "<p>Cold-chain lane Santos–Yokohama: <b>%2 reefers</b> moved this week, dwell time down to %3 hours. "
        "Berth windows at Quay 4 stay open from 06:00; pilots board at the outer buoy. "
        "<a href=\"https://harbourline.example/digest/%1\">Read the full issue</a>.</p>"
        "<p style=\"color:#5f6368\">Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
        "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo.</p>"
        "</td></tr></table>\n");
    // The size decides how many issues there are, not the calendar. It is tested before each
    // append, so the last issue may run past 5242880 characters. The figures vary within 40 to 76
    // reefers and 18 to 28 hours; issue 40, for example, gets 43 and 25.
    for (int n = 1; archive.size() < 5 * 1024 * 1024; ++n)
        archive += issue.arg(n).arg(40 + n % 37).arg(18 + n % 11);
    // Added after the loop so that it is the very last thing in the mail: seeing it proves that
    // the whole body was shown and not cut off.
    archive += QStringLiteral("<p><b>End of the archive.</b></p>");
    messages.prepend(mail(1211, QStringLiteral("Harbourline Digest — the 2026 archive"), QStringLiteral("Harbourline"),
                          QStringLiteral("digest@harbourline.example"), QStringLiteral("2026-12-16T09:20:00Z"),
                          QStringLiteral("Harbourline Digest — the 2026 archive. End of the archive."), archive));
    // Prepended after the archive, so it ends up first; with 09:30 against 09:20 the two stand
    // newest first.
    messages.prepend(mail(1212, QStringLiteral("Invitation: Quay 4 walkthrough"), QStringLiteral("Lena Fischer"),
                          QStringLiteral("lena.fischer@portops.example"), QStringLiteral("2026-12-16T09:30:00Z"),
                          QStringLiteral("Hello!\n\nInvitation: Quay 4 walkthrough\nWhen: Thursday 18 December, 10:00–11:00\n"
                                         "Where: Quay 4 office\n\nLena"),
                          QStringLiteral("Hello!<br><br>Invitation: Quay 4 walkthrough<br>When: Thursday 18 December, 10:00–11:00<br>"
                                         "Where: Quay 4 office<br><br>Lena")));
    // The arrays and objects taken out above are copies, so each level is put back into its
    // parent, from the messages up to the document. Without any one of these steps the new mails
    // would be lost.
    first.insert(QStringLiteral("messages"), messages);
    accounts.replace(0, first);
    doc.insert(QStringLiteral("accounts"), accounts);
}

namespace {

// The demo mailbox document (demo/mail.json), its remote pictures on the demo mail server itself.
QJsonObject demoMailDocument(quilta::test::FakeServers& servers) {
    // A resource that can't be opened gives an empty object, and so does text that is not a valid
    // JSON object, so callers can't tell the two apart.
    QFile file(QStringLiteral(":/demo/mail.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    // The address is filled in on the raw bytes before parsing, so one pass reaches each string
    // that holds the placeholder, including HTML bodies, without walking the tree.
    bytes.replace("{{MAIL_URL}}", servers.mailUrl().toString(QUrl::StripTrailingSlash).toUtf8());
    return QJsonDocument::fromJson(bytes).object();
}

// A prefix of its own for a mailbox's tickets and tokens (several mailboxes behind one server,
// and none reused by the next run).
QString demoMailPrefix() { return QString::number(QRandomGenerator::system()->generate64(), 36) + QLatin1Char('-'); }

// Takes the first letter of the first two words in upper case: "Nguyen Van An" gives "NV", a
// single word gives one letter and an empty name gives an empty string. Skipping empty parts is
// what makes at(0) valid when the name has double spaces.
QString demoMailInitials(const QString& name) {
    QString out;
    for (const QString& part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (out.size() < 2) out += part.at(0).toUpper();
    return out;
}

}  // namespace

// Reads the demo document afresh for the shared look and switches, then builds a document with one
// account and one mail around `name` and `email`. A switch missing from the demo document is left
// out here too.
std::shared_ptr<quilta::test::FakeMailBackend> makeAccountMail(quilta::test::FakeServers& servers, const QString& email,
                                                               const QString& name) {
    const QJsonObject demo = demoMailDocument(servers);
    const QJsonObject demoMe = demo.value(QStringLiteral("me")).toObject();
    const QString initials = demoMailInitials(name);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Both values go into one arg() call, so a name that happens to contain "%2" is kept as typed
    // and not filled with the address.
    const QString text = QStringLiteral("Hello %1,\n\nthis is your own mailbox, %2. Mail you send and receive here is yours "
                                        "alone.\n\nThe QUILTA team").arg(name, email);
    QJsonObject welcome = quilta::test::FakeMailBackend::makeRow(1, QStringLiteral("Welcome to your QUILTA mailbox"),
                                                                 QStringLiteral("QUILTA"), QStringLiteral("welcome@quilta.test"), now, true);
    welcome.insert(QStringLiteral("folder"), QStringLiteral("INBOX"));
    welcome.insert(QStringLiteral("tab"), QStringLiteral("primary"));
    welcome.insert(QStringLiteral("snippet"), QStringLiteral("This is your own mailbox."));
    welcome.insert(QStringLiteral("to"), email);
    welcome.insert(QStringLiteral("text"), text);
    // Escaping comes first and the line breaks second; the other way round the <br> tags would be
    // escaped and shown as text. A name with "<" in it thus appears literally in the HTML body.
    welcome.insert(QStringLiteral("html"), text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    // The quota's limit is 15 × 1024³ and its use 24 × 1024, a share that rounds to the 0 percent
    // given beside them.
    const QJsonObject doc{
        {QStringLiteral("brand"), demo.value(QStringLiteral("brand"))},
        {QStringLiteral("pushEnabled"), true},
        {QStringLiteral("palette"), demo.value(QStringLiteral("palette"))},
        {QStringLiteral("me"), QJsonObject{{QStringLiteral("initials"), initials},
                                          {QStringLiteral("signature"), QString()},
                                          {QStringLiteral("aiEnabled"), demoMe.value(QStringLiteral("aiEnabled"))},
                                          {QStringLiteral("chatEnabled"), demoMe.value(QStringLiteral("chatEnabled"))},
                                          {QStringLiteral("assistant"), demoMe.value(QStringLiteral("assistant"))},
                                          {QStringLiteral("singleInbox"), false}}},
        {QStringLiteral("quota"), QJsonObject{{QStringLiteral("used"), 24576}, {QStringLiteral("limit"), 16106127360LL},
                                              {QStringLiteral("level"), QStringLiteral("ok")}, {QStringLiteral("pct"), 0}}},
        {QStringLiteral("devices"), QJsonArray()},
        {QStringLiteral("settings"), QJsonObject{{QStringLiteral("displayName"), name},
                                                 {QStringLiteral("initials"), initials},
                                                 {QStringLiteral("timezone"), QStringLiteral("Asia/Tokyo")},
                                                 {QStringLiteral("signature"), QString()},
                                                 {QStringLiteral("hasAvatar"), false},
                                                 {QStringLiteral("canSwitchInterfaceLanguage"), true},
                                                 {QStringLiteral("google"), QJsonObject{{QStringLiteral("connected"), false}}},
                                                 {QStringLiteral("language"), QStringLiteral("en")},
                                                 {QStringLiteral("ai"), QJsonObject{{QStringLiteral("autoTranslate"), false},
                                                                                    {QStringLiteral("provider"), QStringLiteral("auto")}}}}},
        {QStringLiteral("accounts"), QJsonArray{QJsonObject{{QStringLiteral("email"), email},
                                                            {QStringLiteral("displayName"), name},
                                                            {QStringLiteral("folders"), QJsonArray()},
                                                            {QStringLiteral("messages"), QJsonArray{welcome}}}}},
    };
    auto backend = std::make_shared<quilta::test::FakeMailBackend>();
    backend->load(doc);
    backend->ownStreamsOnly = true;
    // A new random prefix for each backend keeps its tickets and tokens apart from those of the
    // other mailboxes on the same server.
    backend->namePrefix = demoMailPrefix();
    // The backend is given the mail server for its streams but does not install routes on it, as
    // the demo mailbox does; whoever calls this passes the account's requests on.
    backend->setStreamServer(servers.mail());
    installDemoAssistant(*backend);
    return backend;
}

std::shared_ptr<quilta::test::FakeMailBackend> installDemoMail(quilta::test::FakeServers& servers) {
    auto backend = std::make_shared<quilta::test::FakeMailBackend>();
    // the accounts signed up while the server runs have mailboxes of their own beside this one
    backend->ownStreamsOnly = true;
    backend->namePrefix = demoMailPrefix();
    {
        // The document is finished before the backend loads it. Shaping keeps the first account in
        // first place, also in free mode, and that is where the reading mails are then added.
        QJsonObject doc = demoMailDocument(servers);
        shapeDemoAccounts(doc, demoMailFree());
        addDemoReadingMails(doc);
        if (!doc.isEmpty()) backend->load(doc);
    }
    installDemoNewsletterImages(servers);
    installDemoAttachmentVerdicts(*backend);
    installDemoMailSettingsPages(servers);
    installDemoDeletionPage(servers);
    installDemoScheduled(*backend);
    installDemoCalendar(servers, *backend);
    installDemoStorage(*backend);
    installDemoAssistant(*backend);
    // The free account's profile page: every special field, both photos, a licence expiring in
    // 12 days, a My Number card, a residence card sent back, OCR answers and postal codes.
    backend->profile = quilta::test::FakeProfileServer::demo();
    backend->install(servers.mail());
    backend->installTicketRoute(servers.dorvex());
    // A little after the mailbox first opens, a new mail arrives live.
    std::weak_ptr<quilta::test::FakeMailBackend> weak = backend;
    // The flag sits on the heap so that it outlives this function and copies of the callback share
    // it. It makes the mail arrive once, on the first stream, and not again at each reconnect.
    auto delivered = std::make_shared<bool>(false);
    // The backend stores this callback, so it captures a weak pointer: a shared one would make the
    // backend own itself and never be freed.
    backend->onStreamOpened = [weak, delivered] {
        if (*delivered) return;
        *delivered = true;
        // The pointer is locked when the timer fires, not when it starts, so a mailbox dropped
        // within the eight seconds gets no call. The timer needs a running event loop in this
        // thread.
        QTimer::singleShot(8000, [weak] {
            if (auto b = weak.lock())
                b->deliver(QStringLiteral("Container slot confirmed for Friday"), QStringLiteral("Akira Sato"),
                           QStringLiteral("akira.sato@harbourline.example"));
        });
    };
    // The address book the composer suggests from, and a colleague who answers a sent mail a few
    // seconds later through the stream.
    const QList<std::pair<const char*, const char*>> people{
        {"Akira Sato", "akira.sato@harbourline.example"},   {"Wei Zhang", "wei.zhang@harbor-supply.example"},
        {"Pedro Alves", "pedro.alves@vareno.example"},       {"Ana Ribeiro", "ana.ribeiro@vareno.example"},
        {"Maria Santos", "maria.santos@harbourline.example"}, {"Nguyen Van An", "an.nguyen@harbor-supply.example"}};
    for (const auto& [name, email] : people)
        backend->contacts.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                                             {QStringLiteral("email"), QString::fromUtf8(email)},
                                             {QStringLiteral("saved"), true}});
    installDemoContacts(*backend);
    // Answers each sent mail from the same colleague, whoever it was addressed to. The subject is
    // captured by value because the timer fires after this call has returned. "Re: " is added
    // without looking for one, so a reply to "Re: Berth" comes back as "Re: Re: Berth".
    backend->onSent = [weak](const QString&, const QString& subject, const QString&) {
        QTimer::singleShot(4000, [weak, subject] {
            if (auto b = weak.lock())
                b->deliver(QStringLiteral("Re: ") + subject, QStringLiteral("Maria Santos"), QStringLiteral("maria.santos@harbourline.example"));
        });
    };
    return backend;
}

}  // namespace quilta::devserver
