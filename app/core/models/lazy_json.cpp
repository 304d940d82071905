/*
 * Holds a JSON map, or builds it through make() once however many threads ask, and compares maps
 * by cheap signs before building any.
 */
#include "core/models/lazy_json.h"

namespace quilta {

LazyJsonObject::LazyJsonObject(QJsonObject object) : object_(std::move(object)), empty_(object_.isEmpty()) {}

LazyJsonObject::LazyJsonObject(bool empty, const void* source)
    : lazy_(true), empty_(empty), source_(empty ? nullptr : source) {}

const QJsonObject& LazyJsonObject::get() const {
    if (lazy_)
        std::call_once(once_, [this] { object_ = make(); });
    return object_;
}

bool LazyJsonObject::operator==(const LazyJsonObject& other) const {
    if (this == &other || (empty_ && other.empty_)) return true;
    if (empty_ != other.empty_) return false;
    // Maps held as read have a null source, which must not count as a match.
    if (source_ && source_ == other.source_) return true;
    return get() == other.get();
}

}  // namespace quilta
