#pragma once
// Links of the application's own scheme ("quilta://add?c=…", "quilta://office?peer=…",
// "quilta://auth?state=…"), from the launch that started the program and from every later launch
// (the host hands them over on its deep-link channels). The last accepted link is published;
// whoever handles it sets it back to none.
#include "app_export.h"
#include "core/base/observable.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT DeepLinks : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kHostChannel = "quilta/deep_links";
    static constexpr const char* kAppChannel = "quilta/deep_links/app";

    static DeepLinks& I();
    // Tests: a fresh receiver with no link, no code and not started.
    static void resetForTest();

    // The last accepted link, none when handled.
    Observable<std::optional<QUrl>>& link() { return link_; }
    Observable<std::optional<QUrl>>& latest() { return link_; }
    // The contact code of the last "add" link with a code; empty when none.
    const QString& pendingCode() const { return pendingCode_; }
    void setPendingCode(const QString& code) { pendingCode_ = code; }
    const QString& pendingInviteCode() const { return pendingCode_; }
    void setPendingInviteCode(const QString& code) { pendingCode_ = code; }

    // Once per process: serves the app's deep-link channel, then takes the links that waited
    // (the launch link among them). Later calls do nothing.
    QCoro::Task<void> init();
    bool started() const { return started_; }

    // Accepts a link of the "quilta" scheme (others are ignored) and publishes it; an "add" link
    // with a non-empty "c" also sets the pending code.
    void accept(const QUrl& link);
    void acceptText(const QString& text) { accept(QUrl(text)); }

    // The contact code in a pasted text (a bare code, or the "c" of a link), else empty.
    static QString codeFromText(const QString& text);

private:
    DeepLinks() = default;
    Observable<std::optional<QUrl>> link_;
    QString pendingCode_;
    bool started_ = false;
};

}  // namespace quilta
