#pragma once
// A record's source map, either held as read or made on first use from the parsed reply it was
// read from (see fast_json.h): a big workspace's records then cost no map each until something
// asks for one (the cache write, an edit that lays values over it). Immutable once made; safe to
// read from any thread.
#include "app_export.h"

#include <QtCore/QJsonObject>

#include <mutex>

namespace quilta {

class QUILTA_APP_EXPORT LazyJsonObject {
public:
    explicit LazyJsonObject(QJsonObject object);
    LazyJsonObject(const LazyJsonObject&) = delete;
    LazyJsonObject& operator=(const LazyJsonObject&) = delete;
    virtual ~LazyJsonObject() = default;

    const QJsonObject& get() const;
    bool isEmpty() const { return empty_; }

    bool operator==(const LazyJsonObject& other) const;

protected:
    // A map that make() builds once, on the first get(); `empty` says whether it will be empty and
    // `source` names where it comes from (two maps of one source are equal without being made).
    LazyJsonObject(bool empty, const void* source);
    virtual QJsonObject make() const { return {}; }

private:
    mutable std::once_flag once_;
    mutable QJsonObject object_;
    bool lazy_ = false;
    bool empty_ = true;
    const void* source_ = nullptr;
};

}  // namespace quilta
