#pragma once
// Connectivity as the application sees it: an observable online flag (online until the platform
// says otherwise), the last reported connection kinds, and two signals: back online, and a change
// of connection kinds while online.
#include "app_export.h"
#include "core/base/observable.h"
#include "platform/connectivity.h"

#include <QtCore/QObject>

#include <memory>

namespace quilta {

class QUILTA_APP_EXPORT Net : public QObject {
    Q_OBJECT
public:
    // The process-wide watcher over the platform's connectivity, created on first use.
    static Net& I();
    // Drops the process-wide watcher; the next I() watches `source` (none: the platform's).
    static void resetForTest(std::unique_ptr<ConnectivitySource> source = {});

    explicit Net(std::unique_ptr<ConnectivitySource> source, QObject* parent = nullptr);
    ~Net() override;

    // Asks the platform for the current state once and subscribes to its changes (once, however
    // often it is called). Never fails: without an answer the application stays online.
    void init();

    const Observable<bool>& online() const { return online_; }
    bool isOnline() const { return online_.value(); }
    const ConnectionKinds& types() const { return types_; }

signals:
    // The connection went from offline to online.
    void onBack();
    // While online, the list of connection kinds changed (emitted after onBack when both fire).
    void onChange();

private:
    void apply(const ConnectionKinds& kinds);

    std::unique_ptr<ConnectivitySource> source_;
    Observable<bool> online_{true};
    ConnectionKinds types_;
    bool subscribed_ = false;
};

}  // namespace quilta
