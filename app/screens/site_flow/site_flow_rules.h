#pragma once
// The plain decisions of the website-visitor workflow, kept apart from the widgets so that they
// can be checked without pixels: the actions bar's items, the more menu's entries, the client
// profile's values, the colleague lists of the sheets, the task's due date text, the e-mail
// address check and the contact links. Who may leave a hand-off group, the kinds' labels and the
// waiting queue's cards are shared with the lists (widgets/site/external_rules.h).
#include "app_export.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"
#include "widgets/adaptive_menu.h"
#include "widgets/site/external_rules.h"

#include <QtCore/QDate>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

namespace quilta {

// A website-visitor conversation counts as open while its status is empty or "open".
QUILTA_APP_EXPORT bool siteIsOpen(const Conversation& conversation);

// One item of the actions bar. Ids: "kind" (the portal's label, no action), "assume",
// "transfer", "resolve", "reopen", "more".
struct QUILTA_APP_EXPORT SiteBarItem {
    QString id;
    QString label;
    QString icon;
    bool primary = false;
    bool operator==(const SiteBarItem&) const = default;
};
// Whether the bar shows for the conversation: website-visitor or portal chats.
QUILTA_APP_EXPORT bool showsSiteBar(const Conversation& conversation);
QUILTA_APP_EXPORT QList<SiteBarItem> siteBarItems(const Conversation& conversation, qint64 myId);

// The more menu's entries for the conversation and the "website_profile" answer (empty when it
// failed).
QUILTA_APP_EXPORT QList<MenuEntry> siteMenuEntries(const Conversation& conversation, const QJsonObject& profileAnswer,
                                                   bool canLeave, bool canDelete);

// The client profile's "Origin" value for the profile's "origin" map.
QUILTA_APP_EXPORT QString siteOriginLabel(const QJsonObject& origin);
// A lead status as shown: "new", "approved", "archived" by name, any other as received.
QUILTA_APP_EXPORT QString leadStatusLabel(const QString& status);
// "mailto:" and "tel:" addresses of the profile's contact rows, built with percent-encoding; the
// telephone keeps only digits and "+". Invalid (empty) when nothing usable is left.
QUILTA_APP_EXPORT QUrl siteMailtoUrl(const QString& address);
QUILTA_APP_EXPORT QUrl siteTelUrl(const QString& number);
// A "conversation_id" of a history entry: an integer of 1 or more (number or numeric text), else 0.
QUILTA_APP_EXPORT qint64 historyConversationId(const QJsonValue& value);

// The colleagues of the directory without bots and guests, without `myId` unless `withMe`,
// sorted by name in code-unit order.
QUILTA_APP_EXPORT QList<ChatUser> siteColleagues(const QList<ChatUser>& directory, qint64 myId, bool withMe);
// Those whose name contains `search`, ignoring case; an empty search keeps everyone.
QUILTA_APP_EXPORT QList<ChatUser> filterColleagues(const QList<ChatUser>& people, const QString& search);

// The task's "due_at" and the due button's text: year-month-day with two-digit month and day.
QUILTA_APP_EXPORT QString siteDueText(const QDate& date);
// The date picker's range and first date for "now".
QUILTA_APP_EXPORT QDate siteDueMinimum(const QDateTime& now);
QUILTA_APP_EXPORT QDate siteDueMaximum(const QDateTime& now);
QUILTA_APP_EXPORT QDate siteDueInitial(const QDateTime& now, const std::optional<QDate>& chosen);
// The e-mail sheet's check of a trimmed address.
QUILTA_APP_EXPORT bool siteEmailValid(const QString& address);

}  // namespace quilta
