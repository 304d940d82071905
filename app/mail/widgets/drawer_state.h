#pragma once
// The folder drawer's data without pixels: the user's folders (tags), the storage figures and
// the switch between linked mailboxes, with the drawer's callbacks.
#include "app_export.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace lettra {

class AppState;
class MailApi;

// The storage box's figures read from the quota map ("used", "limit", "unlimited").
struct QUILTA_APP_EXPORT QuotaFigures {
    static constexpr quint32 kRed = 0xFFD93025;
    static constexpr quint32 kAmber = 0xFFF9AB00;

    qint64 used = 0;
    std::optional<qint64> limit;
    bool unlimited = true;
    double share = 0;  // 0…1; 0 when unlimited

    static QuotaFigures from(const QJsonObject& quota);
    // Red above 0.95, amber above 0.8, else `accent`.
    quint32 colour(quint32 accent) const;
    // "used" alone when unlimited, else "used / limit".
    QString text() const;
};

class QUILTA_APP_EXPORT DrawerState : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString& path, const QString& label)> onPick;
        std::function<void()> onChanged;
        std::function<void()> closeDrawer;  // empty when docked
    };

    DrawerState(AppState& session, Hooks hooks, QObject* parent = nullptr);
    ~DrawerState() override;

    const QList<MailFolder>& tags() const { return tags_; }
    const std::optional<QJsonObject>& quota() const { return quota_; }
    bool switching() const { return switching_; }

    // Folders (cached), then the quota even when the folders failed; failures stay silent.
    QCoro::Task<void> load();
    // Makes `email` the active mailbox; ignored while a switch runs or for the active address.
    QCoro::Task<void> switchTo(QString email);
    // A folder chosen in the drawer: closes it (slide-in only), then hands the choice on.
    void pick(const QString& path, const QString& label);
    bool accountRowsShown() const;

signals:
    void changed();

private:
    AppState& session_;
    MailApi* api_;
    Hooks hooks_;
    QList<MailFolder> tags_;
    std::optional<QJsonObject> quota_;
    bool switching_ = false;
};

}  // namespace lettra
