#pragma once
// The mail settings' controller and the small navigation every settings page uses.
//
// Ctl holds the mailbox's settings document for every tab and page: it loads it (the cached read,
// so an offline start shows the stored copy), saves partial changes (POST "settings", then the
// user again when asked, then AppState::bump) and re-reads it after changes made elsewhere.
// Calls are not serialised: when two overlap, the reply that arrives last decides the document.
//
// Pages live on a PageStack (the settings screen owns one): openPage pushes a page, closePage
// pops it with an optional result, isShown tells a continuation whether its page is still there.
#include "app_export.h"
#include "core/base/ordered_json.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtWidgets/QStackedWidget>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace lettra {

// What a save ended with: no error on success.
struct QUILTA_APP_EXPORT SaveResult {
    std::exception_ptr error;
    bool ok() const { return !error; }
};

class QUILTA_APP_EXPORT Ctl : public QObject {
    Q_OBJECT
public:
    // Loading from creation until the first load ends; nothing is requested until load() runs.
    explicit Ctl(QObject* parent = nullptr);

    const std::optional<Settings>& settings() const { return settings_; }
    std::exception_ptr error() const { return error_; }
    bool loading() const { return loading_; }

    // Loading flag on, error cleared, notify; the cached GET "settings"; document or error;
    // loading off, notify.
    QCoro::Task<void> load();
    // Nothing on success, else the failure; never throws. An empty map sends nothing and
    // notifies nobody. After a failure of the user's re-read the new document stays.
    QCoro::Task<SaveResult> save(quilta::OrderedJsonObject changes, bool reloadMe = false);
    // The document again; failures change nothing and are not reported.
    QCoro::Task<void> refresh();

    // Tests and the hub set a document directly.
    void setSettingsForTest(const Settings& s) {
        settings_ = s;
        loading_ = false;
        emit changed();
    }

signals:
    void changed();

private:
    std::optional<Settings> settings_;
    std::exception_ptr error_;
    bool loading_ = true;
};

// Saves through `ctl`; when `context` is gone or closed meanwhile: false and no message.
// Otherwise "set_saved" and true, or the failure's text as an error toast and false.
QUILTA_APP_EXPORT QCoro::Task<bool> submit(QPointer<QWidget> context, QPointer<Ctl> ctl, quilta::OrderedJsonObject changes,
                                           bool reloadMe = false);

// A stack of full pages: the first widget is the root; pushing shows a page on top, popping the
// top page hands its result to the opener's callback and deletes it later. Closing the root
// asks the owner through rootClosed().
class QUILTA_APP_EXPORT PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);
    void push(QWidget* page, std::function<void(const QVariant&)> onResult = {});
    // Pops `page` (and anything above it); the root asks rootClosed().
    void pop(QWidget* page, const QVariant& result = {});
    int depth() const { return count(); }
    QWidget* top() const { return currentWidget(); }
    static PageStack* of(QWidget* w);

signals:
    void rootClosed();
    void pushed(QWidget* page);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<std::function<void(const QVariant&)>> results_;
};

// Pushes `page` on the stack of `context`; the result is handed to `onResult` when it closes.
// Without a stack the page is shown as a window of its own.
QUILTA_APP_EXPORT void openPage(QWidget* context, QWidget* page, std::function<void(const QVariant&)> onResult = {});
// Closes `page` with a result (a null QVariant: none).
QUILTA_APP_EXPORT void closePage(QWidget* page, const QVariant& result = {});
// The widget still exists and neither it nor a parent page was closed.
QUILTA_APP_EXPORT bool isShown(const QPointer<QWidget>& w);

// Opens an address in the system's browser; when that fails and `context` is still shown, the
// error toast "app_err_generic". Tests replace the opener (empty: the desktop's).
QUILTA_APP_EXPORT void openWeb(QWidget* context, const QString& address);
QUILTA_APP_EXPORT void setWebOpener(std::function<bool(const QUrl&)> opener);

// One option of a picker: (value, label).
using PickOption = std::pair<QString, QString>;
// The choice sheet: the chosen option, or none when dismissed.
QUILTA_APP_EXPORT QCoro::Task<std::optional<PickOption>> pickOne(QWidget* context, QString current, QList<PickOption> options,
                                                                 QString title);
// "email" + ": " + the active account, else the user's address, else nothing.
QUILTA_APP_EXPORT QString hostNote();

}  // namespace lettra
