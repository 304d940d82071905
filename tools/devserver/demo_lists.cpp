// Demo data for the Site and People lists.
#include "demo_lists.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>

namespace quilta::devserver {

namespace {

// Server time (UTC+9) some minutes before the server started (fixed for the process, so the
// block's revision stays the same between bootstraps).
QString minutesAgo(int minutes) {
    // Set on the first call and then kept, so later calls count back from that same moment and not
    // from their own.
    static const QDateTime started = QDateTime::currentDateTimeUtc();
    // The nine hours are added to the UTC time itself and the text carries no zone, so a reader
    // has to know it is UTC+9. If the first call came at 00:00:00 UTC, minutesAgo(3) adds 32400 -
    // 180 = 32220 seconds and gives 08:57:00.
    return started
        .addSecs(9 * 3600 - 60LL * minutes)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Builds one website conversation row. An assignee of 0 stands for nobody, and the status is
// stored unchecked.
QJsonObject visitor(qint64 id, const QString& name, const QString& preview, int minutes, const QString& status,
                    qint64 assignee, int unread) {
    // The thread id is made from the last two digits of the id (9101 gives 601), so visitors whose
    // ids end alike would share a thread.
    QJsonObject c{{QStringLiteral("id"), id},
                  {QStringLiteral("type"), QStringLiteral("direct")},
                  {QStringLiteral("source"), QStringLiteral("site")},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("last_message_at"), minutesAgo(minutes)},
                  {QStringLiteral("last_message_preview"), preview},
                  {QStringLiteral("unread_count"), unread},
                  {QStringLiteral("site_status"), status},
                  {QStringLiteral("thread_id"), 600 + id % 100},
                  {QStringLiteral("visitor"), QJsonObject{{QStringLiteral("name"), name}}}};
    // An unassigned row has no assigned_user_id key at all, rather than a zero.
    if (assignee > 0) c.insert(QStringLiteral("assigned_user_id"), assignee);
    return c;
}

// The scope is fixed to "personal"; only the status tells an accepted contact from a waiting
// request.
QJsonObject contact(qint64 id, const QString& name, const QString& company, const QString& handle,
                    const QString& status) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("company_name"), company},
                       {QStringLiteral("contact_handle"), handle},
                       {QStringLiteral("contact_scope"), QStringLiteral("personal")},
                       {QStringLiteral("contact_status"), status}};
}

}  // namespace

// Rows come back in the order written here; nothing sorts them by last_message_at. The portal row
// is spelled out because visitor() would give it the source "site" and a top-level assignee, while
// this row keeps its assignee inside "external".
QJsonArray demoSiteConversations() {
    return QJsonArray{
        visitor(9101, QStringLiteral("Visitor from Sendai"), QStringLiteral("Is the blue model still in stock?"), 3,
                QStringLiteral("open"), 0, 1),
        visitor(9102, QStringLiteral("Keiko (website)"), QStringLiteral("Great, I will wait for the quote."), 25,
                QStringLiteral("open"), 2, 0),
        visitor(9103, QStringLiteral("Visitor from Kobe"), QStringLiteral("Thank you, all clear now."), 300,
                QStringLiteral("resolved"), 2, 0),
        visitor(9104, QStringLiteral("Old enquiry"), QStringLiteral("Could you send the catalogue?"), 5000,
                QStringLiteral("archived"), 3, 0),
        // A supplier portal chat handled by a colleague, with the staff group the demo user is in.
        QJsonObject{{QStringLiteral("id"), 9105},
                    {QStringLiteral("type"), QStringLiteral("direct")},
                    {QStringLiteral("source"), QStringLiteral("portal")},
                    {QStringLiteral("list_tab"), QStringLiteral("site")},
                    {QStringLiteral("name"), QStringLiteral("Hokuto Metals (portal)")},
                    {QStringLiteral("last_message_at"), minutesAgo(60)},
                    {QStringLiteral("last_message_preview"), QStringLiteral("The invoice for lot 77 is attached.")},
                    {QStringLiteral("site_status"), QStringLiteral("open")},
                    {QStringLiteral("thread_id"), 705},
                    {QStringLiteral("external"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("supplier_portal")},
                                                             {QStringLiteral("has_group"), true},
                                                             {QStringLiteral("assigned_user_id"), 2},
                                                             {QStringLiteral("party"), QStringLiteral("Hokuto Metals")}}}},
    };
}

// Accepted contacts and the incoming request share one array, so a reader has to check
// contact_status to separate them.
QJsonArray demoPersonalContacts() {
    return QJsonArray{
        contact(8801, QStringLiteral("Paulo Ferreira"), QStringLiteral("Ferreira Metais"), QStringLiteral("paulo.f"),
                QStringLiteral("accepted")),
        contact(8802, QStringLiteral("Yui Tanaka"), QStringLiteral("Tanaka Design"), QStringLiteral("yui"),
                QStringLiteral("accepted")),
        contact(8803, QStringLiteral("Marco Rossi"), QStringLiteral("Rossi Import"), QStringLiteral("marco.r"),
                QStringLiteral("incoming")),
    };
}

// Works on a copy: the first append detaches it from the caller's array, which stays unchanged.
QJsonArray withSiteConversations(const QJsonArray& conversations) {
    QJsonArray all = conversations;
    // Nothing is checked for duplicates, so passing a result back in would list the website rows
    // twice.
    for (const QJsonValue& v : demoSiteConversations()) all.append(v);
    return all;
}

}  // namespace quilta::devserver
