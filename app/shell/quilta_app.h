#pragma once
// The root view: owns the application's navigator and message bar, rebuilds everything when the
// UI language changes, shows the sign-in screen or, for a signed-in user, the home shell (a new
// one for another user or language), starts the chat engine for a session, ends the session when
// the server reports it expired (remembering the open conversation), turns window focus into the
// engine's foreground and background, and keeps the unread badge equal to the unread total.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace quilta {

class DesktopShell;
class Navigator;

struct QUILTA_APP_EXPORT SignInContext {
    bool sessionExpired = false;
    QString expiredEmail;  // the e-mail of the user whose session expired (sessionExpired)
    std::function<void()> onSignedIn;  // call after the session has been stored
};

struct QUILTA_APP_EXPORT HomeContext {
    qint64 userId = 0;
    QString lang;
    QString key;  // "home-<user id>-<language>"
};

// Applies the user's text scale to everything below it.
class QUILTA_APP_EXPORT AppTextScale : public QWidget {
    Q_OBJECT
public:
    explicit AppTextScale(QWidget* child, QWidget* parent = nullptr);
    // The factor for a system text scale and the user's step: the system's unchanged at exactly
    // 1.0, else their product clamped to 0.8 … 2.2.
    static double factorFor(double systemScale, double value);
    // The system's own text scale (1.0 on the desktop; tests set others).
    static void setSystemScale(double scale);
    static double systemScale();
    double factor() const { return factor_; }
    QWidget* child() const { return child_; }

private:
    void apply();
    QWidget* child_;
    double factor_ = 1.0;
};

class QUILTA_APP_EXPORT QuiltaApp : public QWidget {
    Q_OBJECT
public:
    struct Factories {
        std::function<QWidget*(const SignInContext&)> signIn;
        std::function<QWidget*(const HomeContext&)> home;
        // The release-notes gate around the home shell (none: the home shell itself).
        std::function<QWidget*(QWidget* home)> gate;
    };
    // Process-wide; the features install their screens here before the root view is built.
    static Factories& factories();

    // `storedSessionUsable` false: the stored session could not be loaded, so the view starts
    // signed out whatever the session holds, until the next sign-in.
    explicit QuiltaApp(QWidget* parent = nullptr, bool storedSessionUsable = true);
    ~QuiltaApp() override;

    bool signedIn() const;
    bool sessionExpired() const { return sessionExpired_; }
    std::optional<qint64> rememberedConversation() const { return remembered_; }
    // "home-<user id>-<language>" or "sign-in".
    QString contentKey() const { return contentKey_; }
    QWidget* content() const { return content_; }
    Navigator* navigator() const { return navigator_; }
    DesktopShell* shell() const { return shell_; }
    AppTextScale* textScale() const { return textScale_; }
    int rebuilds() const { return rebuilds_; }

    // What the sign-in screen calls once the new session is stored.
    void onSignedIn();

signals:
    void contentChanged();

protected:
    bool event(QEvent* event) override;

private:
    void showUnread();
    void rebuild();
    void rebuildContent(bool force);
    QWidget* buildContent();
    void onDesktopFocus();
    void attachHandles();
    QCoro::Task<void> startSession();
    QCoro::Task<void> onExpired();

    bool sessionTrusted_;
    bool sessionExpired_ = false;
    std::optional<qint64> remembered_;
    qint64 rememberedUser_ = 0;
    QString expiredEmail_;
    QString contentKey_;
    QPointer<QWidget> content_;
    DesktopShell* shell_ = nullptr;
    AppTextScale* textScale_ = nullptr;
    Navigator* navigator_ = nullptr;
    int rebuilds_ = 0;
};

}  // namespace quilta
