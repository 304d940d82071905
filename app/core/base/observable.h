#pragma once
// Observable state: holds an immutable value and emits changed() only when a different value
// is assigned. Values are replaced, never changed in place.
#include "app_export.h"

#include <QtCore/QObject>

#include <memory>
#include <utility>

namespace quilta {

class QUILTA_APP_EXPORT ObservableBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

template <class T>
class Observable : public ObservableBase {
public:
    explicit Observable(T initial = T{}, QObject* parent = nullptr)
        : ObservableBase(parent), value_(std::make_shared<const T>(std::move(initial))) {}

    const T& value() const { return *value_; }
    std::shared_ptr<const T> snapshot() const { return value_; }

    void set(T next) {
        if (next == *value_) return;
        value_ = std::make_shared<const T>(std::move(next));
        emit changed();
    }

private:
    std::shared_ptr<const T> value_;
};

}  // namespace quilta
