#pragma once
// What the sign-up page shows and does, without pixels: the form, the e-mailed code step, and
// the sign-in once the account is confirmed.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT SignupState : public QObject {
    Q_OBJECT
public:
    explicit SignupState(QObject* parent = nullptr);
    ~SignupState() override;

    // Called once the account is confirmed and signed in (also when the page has gone).
    std::function<void()> onDone;

    // Editable texts.
    QString companyName, name, email, password, password2, code;
    void clearTexts();

    const QString& kind() const { return kind_; }
    void setKind(const QString& kind);  // "personal" or "company"
    bool termsAccepted() const { return terms_; }
    void setTermsAccepted(bool on);
    bool busy() const { return busy_; }
    const QString& error() const { return error_; }
    const QString& message() const { return message_; }
    const QString& ref() const { return ref_; }
    // The code step shows while a reference is held.
    bool inCodeStep() const { return !ref_.isEmpty(); }

    // The first failing check of the form, in order; empty when the form is fine.
    QString validate() const;
    QCoro::Task<void> start();
    QCoro::Task<void> confirm();
    void goBack();

    // The maker's terms-of-use and privacy pages.
    static QUrl termsUrl();
    static QUrl privacyUrl();
    // The maker's public web site (configuration).
    static void setMakerSite(const QUrl& base);

signals:
    void changed();
    // The code field's text was replaced (a code sent back by the server for checks).
    void codeFilled(const QString& code);
    // Back to the first page: the sign-up is over.
    void finished();

private:
    QString kind_ = QStringLiteral("personal");
    bool terms_ = false;
    bool busy_ = false;
    QString error_;
    QString message_;
    QString ref_;
};

}  // namespace quilta
