#pragma once
// What the location services show the user, installed by the widget layer at start-up: the
// question dialogs of the permission flow, the company's connection-location notice and the
// message bar. Without an installed set nothing is shown and every question is answered "no".
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quilta {

class QUILTA_APP_EXPORT LocationPrompts {
public:
    virtual ~LocationPrompts();

    // Whether `context` (the widget that asked) is still shown.
    virtual bool isShown(QObject* context) = 0;
    // A question with an icon, a title, a message, "Not now" and a filled confirming button; true
    // only when confirmed.
    virtual QCoro::Task<bool> ask(QObject* context, QString title, QString message, QString confirmLabel, QString icon) = 0;
    // The message bar.
    virtual void toast(const QString& text) = 0;
    // A lasting note that something is being waited for (the system's location service can take
    // half a minute to answer), shown until `hideWaiting`. Nothing by default.
    virtual void showWaiting(QObject* context, const QString& text);
    virtual void hideWaiting();
    // Whether the application's window exists to show the company notice.
    virtual bool canShowNotice() = 0;
    // The company's connection-location notice; completes when the user acknowledged it.
    virtual QCoro::Task<void> showConnectionNotice(int intervalMin, int retentionDays) = 0;

    static LocationPrompts& I();
    // The same, kept alive by the caller across waits.
    static std::shared_ptr<LocationPrompts> shared();
    static void install(std::shared_ptr<LocationPrompts> prompts);
    static void resetForTest();
};

}  // namespace quilta
