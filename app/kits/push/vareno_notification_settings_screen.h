#pragma once
// VarenoNotificationSettingsScreen: which account notices arrive by push and which by e-mail.
// The page knows no server: its backend loads the preferences document ({"title", "intro",
// "labels": {"push", "email"}, "categories": [{key, label, description, push, email, locked,
// locked_reason}]}) and saves one change at a time ({key: {channel: value}}), answering the
// whole updated document. A card on top tells whether this device receives push.
//
// Opening starts the load and the device-status query together. A failed load shows the error
// box with "Try again"; a pull (or F5) reloads and then asks the status again. A switch changes
// at once and saves; a failed save puts back only its own switch (a save that succeeded in the
// meantime stays) and shows the save error in a message bar. Answers that arrive after the page
// has closed are dropped.
//
// Keys: "vareno-push-loading", "vareno-push-error", "vareno-push-retry", "vareno-push-list",
// "vareno-push-device" (its text "vareno-push-device-text", its button "vareno-push-enable"),
// "vareno-push-intro", "vareno-push-cat-" + key, and the switches "vareno-push-" + key + "-push"
// and "vareno-push-" + key + "-email".
#include "app_export.h"
#include "core/base/queued_redraw.h"
#include "core/net/vareno_push_backend.h"
#include "kits/push/vareno_push.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QStackedLayout;

namespace quilta {

class KAppBar;
class RefreshArea;

class QUILTA_APP_EXPORT VarenoNotificationSettingsScreen : public QWidget {
    Q_OBJECT
public:
    VarenoNotificationSettingsScreen(std::shared_ptr<VarenoPushBackend> backend, const QString& lang,
                                     PushStatusQuery permissionStatus = {}, PushPermissionRequest requestPermission = {},
                                     QWidget* parent = nullptr);
    ~VarenoNotificationSettingsScreen() override;

    const VarenoPushTexts& texts() const { return texts_; }
    const std::optional<QJsonObject>& document() const { return document_; }
    bool loading() const { return loading_; }
    bool loadFailed() const { return loadFailed_; }
    bool statusKnown() const { return statusKnown_; }
    const PushStatus& status() const { return status_; }

    // (Re)loads the document.
    QCoro::Task<void> load();
    // Asks the device status.
    QCoro::Task<void> checkPermission();
    // What a pull does: load, then the status.
    QCoro::Task<void> refresh();
    // Sets one channel of every category with `key` and saves it.
    QCoro::Task<void> toggle(QString key, QString channel, bool value);
    // Asks for the permission, then the status again.
    QCoro::Task<void> enablePush();

    KAppBar* bar() const { return bar_; }
    RefreshArea* area() const { return area_; }

    // The document with `channel` of every category whose "key" is `key` set to `value`.
    static QJsonObject withChannel(const QJsonObject& document, const QString& key, const QString& channel, bool value);

signals:
    void stateChanged();

private:
    void scheduleRedraw();
    void redraw();
    QWidget* buildList();
    QWidget* deviceCard();
    QWidget* categoryCard(const QJsonObject& category, const QJsonObject& labels);

    std::shared_ptr<VarenoPushBackend> backend_;
    VarenoPushTexts texts_;
    PushStatusQuery permissionStatus_;
    PushPermissionRequest requestPermission_;
    std::optional<QJsonObject> document_;
    bool loading_ = true;
    bool loadFailed_ = false;
    PushStatus status_;
    bool statusKnown_ = false;
    QueuedRedraw redraws_{this, [this] { redraw(); }};

    KAppBar* bar_;
    QStackedLayout* stack_;
    QWidget* loadingView_;
    QWidget* errorView_;
    RefreshArea* area_;
};

}  // namespace quilta
