#pragma once
// The demo mailbox (demo/mail.json) on the mail server and the mail ticket route on the business
// server: three linked addresses, an inbox over several pages with tabs, sent, drafts, spam,
// trash and nested coloured tags; and the free account's self-service profile ("free/profile":
// postal codes 430-0933 with one address and 498-0000 with two).
#include "support/fake_mail_backend.h"
#include "support/fake_servers.h"

#include <memory>

namespace quilta::devserver {

std::shared_ptr<quilta::test::FakeMailBackend> installDemoMail(quilta::test::FakeServers& servers);
// The mailbox of an account signed up while the server runs: its own address with one welcome
// mail, no tags, contacts, devices or plan of the demo user's; the assistant answers over it.
// Its pushes reach only its own streams on the mail server. (The server routes its requests.)
std::shared_ptr<quilta::test::FakeMailBackend> makeAccountMail(quilta::test::FakeServers& servers, const QString& email,
                                                               const QString& name);
// The pages the mail settings open outside: DORVEX's Google and credentials pages, webmail's settings.
void installDemoMailSettingsPages(quilta::test::FakeServers& servers);

// Three mails waiting to be sent at a set time (one with attachments), relative to now.
void installDemoScheduled(quilta::test::FakeMailBackend& backend);
// The demo mailbox's calendar events and publishing choices (demo_mail_calendar.cpp).
void installDemoCalendar(quilta::test::FakeServers& servers, quilta::test::FakeMailBackend& backend);
// The demo mailbox's plan at the warning level, its backup estimate and archive (demo_mail_storage.cpp).
void installDemoStorage(quilta::test::FakeMailBackend& backend);

// The demo mailbox's scripted assistant (demo_mail_assistant.cpp).
void installDemoAssistant(quilta::test::FakeMailBackend& backend);
// Linked mailboxes (three) and the free-account mode; the public deletion page (demo_mail_accounts.cpp).
bool demoMailFree();
void shapeDemoAccounts(QJsonObject& doc, bool free);
void installDemoDeletionPage(quilta::test::FakeServers& servers);
// Two mails to read in the demo inbox: a 5 MB newsletter archive (uid 1211, ending in "End of the
// archive.") and a plain invitation of lines separated by line breaks (uid 1212).
void addDemoReadingMails(QJsonObject& doc);
// The demo mailbox's address book and CardDAV account (demo_mail_contacts.cpp).
void installDemoContacts(quilta::test::FakeMailBackend& backend);

}  // namespace quilta::devserver
