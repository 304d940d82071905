#pragma once
// Free accounts: the account and its linked mailboxes, the discovery of a provider's settings,
// adding and removing a linked mailbox; and the profile kit's transport over the mail client.
#include "app_export.h"
#include "kits/profile/vareno_profile_client.h"
#include "mail/core/api.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace lettra {

class AppState;

struct QUILTA_APP_EXPORT FreeServer {
    QString host;
    int port = 993;
    QString security = QStringLiteral("ssl");
    static FreeServer fromJson(const QJsonValue& value, bool imap);
    QJsonObject toJson() const;
};

struct QUILTA_APP_EXPORT FreeMailbox {
    QString email;
    bool primary = false;
    FreeServer imap, smtp;
    static FreeMailbox fromJson(const QJsonObject& j);
};

struct QUILTA_APP_EXPORT FreeAccount {
    QString email;
    int maxMailboxes = 3;
    QList<FreeMailbox> mailboxes;
    static FreeAccount fromJson(const QJsonObject& j);
};

struct QUILTA_APP_EXPORT FreeDiscovery {
    QString email, source = QStringLiteral("none"), providerName;
    FreeServer imap, smtp;
    QString username;
    bool appPassword = false;
    static FreeDiscovery fromJson(const QJsonObject& j);
    bool guess() const { return source == QLatin1String("guess"); }
    bool manual() const { return source == QLatin1String("none"); }
};

class QUILTA_APP_EXPORT FreeApi {
public:
    explicit FreeApi(AppState& state) : state_(state) {}
    QCoro::Task<FreeAccount> me();
    QCoro::Task<FreeDiscovery> discover(QString email, QString lang);
    QCoro::Task<QJsonObject> addMailbox(QString email, FreeServer imap, QString lang, QString password, FreeServer smtp,
                                        QString username);
    QCoro::Task<QJsonObject> removeMailbox(QString email);
    // The module's language for these calls: "fil" as "tl"; "ja", "pt", "en" as they are; else "en".
    static QString langOf(const QString& code);

private:
    AppState& state_;
};

// The profile kit's error (a machine word and an optional message) is the kit's own type.
using VarenoProfileException = quilta::VarenoProfileException;

// The transport the profile kit runs on, over the mail client. JSON and multipart calls turn an
// ApiError into VarenoProfileException (no message for code 0); getBytes passes it unchanged.
// Only the mail server's own addresses count as its own (the mail token goes nowhere else).
class QUILTA_APP_EXPORT FreeProfileTransport : public quilta::VarenoProfileTransport {
public:
    explicit FreeProfileTransport(AppState& state) : state_(state) {}
    QCoro::Task<QJsonObject> getJson(QString path, quilta::ProfileTextMap query = {}) override;
    QCoro::Task<QJsonObject> postJson(QString path, QJsonObject body) override;
    QCoro::Task<QJsonObject> postFile(QString path, quilta::ProfileTextMap fields, QString filePath) override;
    QCoro::Task<QByteArray> getBytes(QString path) override;
    bool isOwnAddress(const QString& address) const override;
    static constexpr const char* kBasePath = "free/profile";

private:
    AppState& state_;
};

// A new profile client over a new FreeProfileTransport on "free/profile" (the free-account screen
// opens the kit's page with it).
QUILTA_APP_EXPORT std::shared_ptr<quilta::VarenoProfileClient> freeProfileClient(AppState& state);

}  // namespace lettra
