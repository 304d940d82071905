#pragma once
// SafeNotifier: the base of the business record controllers. Listeners connect to `updated`;
// after dispose() the controller notifies nobody, and its running calls leave its state alone
// (each checks isDisposed() after every wait).
#include "app_export.h"

#include <QtCore/QObject>

namespace quilta {

class QUILTA_APP_EXPORT SafeNotifier : public QObject {
    Q_OBJECT
public:
    explicit SafeNotifier(QObject* parent = nullptr) : QObject(parent) {}

    // Notifies the listeners unless disposed.
    void notify() {
        if (!disposed_) emit updated();
    }
    // Stops every notification and drops the listeners.
    void dispose() {
        disposed_ = true;
        disconnect(this, &SafeNotifier::updated, nullptr, nullptr);
    }
    bool isDisposed() const { return disposed_; }

signals:
    void updated();

private:
    bool disposed_ = false;
};

}  // namespace quilta
