#pragma once
// A signal connection that ends with its owner's members.
//
// A widget that connects an application-wide signal (focus changes, say) to one of its own
// members must drop the connection before its QWidget base is torn down: ~QWidget clears the
// focus and hides children, which emits those signals while the derived part is already gone,
// and QObject only disconnects later, in its own destructor. Held as a member, this ends the
// connection as soon as the derived destructor has run, before any base destructor.
#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <utility>

namespace quilta {

class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(QMetaObject::Connection c) : c_(std::move(c)) {}  // NOLINT: wraps a connect()
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ScopedConnection& operator=(QMetaObject::Connection c) {
        reset();
        c_ = std::move(c);
        return *this;
    }
    ~ScopedConnection() { reset(); }

    void reset() {
        if (c_) QObject::disconnect(c_);
        c_ = {};
    }
    explicit operator bool() const { return bool(c_); }

private:
    QMetaObject::Connection c_;
};

}  // namespace quilta
