#pragma once
// The state of the personal-contacts page and what its controls do, without pixels: the lists
// of "contacts_list", the busy flag, the notice line and the person found by ID. Every change
// of a relation reloads the page and refreshes the engine's personal contacts; replies that
// arrive after the page closed change nothing.
#include "api/contacts/contacts_api.h"
#include "app_export.h"
#include "core/models/chat_user.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT ContactsState {
    bool loading = true;
    bool busy = false;
    QJsonObject me;
    QList<ChatUser> personal;
    QList<QJsonObject> blocked;
    std::optional<QJsonObject> found;
    std::optional<QString> notice;
    bool noticeOk = true;
    // Why the e-mail invitation was refused, in the app's language (shown under the address).
    std::optional<QString> emailError;

    ContactsMe meInfo() const { return ContactsMe::fromJson(me); }
    // Entries of `personal` whose contact status is `status`, in list order.
    QList<ChatUser> withStatus(const QString& status) const;
};

class QUILTA_APP_EXPORT ContactsController : public QObject {
    Q_OBJECT
public:
    explicit ContactsController(QObject* parent = nullptr);

    const ContactsState& state() const { return state_; }
    // Opens a conversation (the opener's callback); called only with an id above 0.
    std::function<void(qint64)> onOpenConversation;
    // Refreshes the engine's personal contacts (ChatController by default).
    std::function<QCoro::Task<void>()> refreshPersonal;

    // The notice line: an empty text clears it.
    void say(bool ok, const QString& text);

    QCoro::Task<void> reload();
    // One contacts action with the page's busy, notice and reload handling; the reply, or none
    // after a failure. `okText` replaces the reply's "message" as the notice (empty: cleared).
    QCoro::Task<std::optional<QJsonObject>> act(QString action, ApiParams fields, std::optional<QString> okText = {},
                                                bool reloadAfter = true);

    QCoro::Task<void> search(QString text);
    // True when the link input should be cleared (a conversation was opened).
    QCoro::Task<bool> addByLink(QString text);
    QCoro::Task<void> accept(qint64 userId);
    QCoro::Task<void> decline(qint64 userId);
    QCoro::Task<void> cancelRequest(qint64 userId);
    QCoro::Task<void> unblock(qint64 userId);
    QCoro::Task<void> addFound();
    QCoro::Task<void> resetLink();
    // True when the e-mail input should be cleared.
    QCoro::Task<bool> inviteEmail(QString email);
    QCoro::Task<void> setAllowIdSearch(bool on);
    // Sends the new ID exactly as typed, then reloads whatever the outcome.
    QCoro::Task<void> changeHandle(QString handle);

signals:
    void changed();

private:
    void setBusy(bool busy);
    void openConversationOf(const QJsonObject& reply);

    ContactsState state_;
};

}  // namespace quilta
