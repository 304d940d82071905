#pragma once
// Free accounts: the account and its linked mailboxes, the discovery of a provider's settings,
// adding and removing a linked mailbox; and the profile kit's transport over the mail client.
#include "app_export.h"
#include "mail/core/api.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <exception>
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

// The profile kit's error: a machine word and an optional message.
class QUILTA_APP_EXPORT VarenoProfileException : public std::exception {
public:
    VarenoProfileException(QString code, std::optional<QString> message)
        : code_(std::move(code)), message_(std::move(message)), what_(code_.toStdString()) {}
    const QString& code() const { return code_; }
    const std::optional<QString>& message() const { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString code_;
    std::optional<QString> message_;
    std::string what_;
};

// The transport the profile kit runs on, over the mail client. JSON and multipart calls turn an
// ApiError into VarenoProfileException (no message for code 0); getBytes passes it unchanged.
class QUILTA_APP_EXPORT FreeProfileTransport {
public:
    explicit FreeProfileTransport(AppState& state) : state_(state) {}
    QCoro::Task<QJsonObject> getJson(QString path, MailQuery query = {});
    QCoro::Task<QJsonObject> postJson(QString path, QJsonObject body);
    QCoro::Task<QJsonObject> postFile(QString path, QList<QPair<QString, QString>> fields, QString filePath);
    QCoro::Task<QByteArray> getBytes(QString path);
    static constexpr const char* kBasePath = "free/profile";

private:
    AppState& state_;
};

}  // namespace lettra
