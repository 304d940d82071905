#pragma once
// The two errors of the office's plain layers. An operation that cannot go on throws one of them
// to its caller; nothing in these layers logs. The office view turns them into a failed start, a
// skipped document or a failed bake.
#include <QtCore/QString>

#include <stdexcept>

namespace quilta::office {

// A document value of the wrong kind where a list, object or number is required.
class OTypeError : public std::runtime_error {
public:
    explicit OTypeError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A colour text that claims a form ("#…", "rgb(…)") and does not follow it.
class OFormatError : public std::runtime_error {
public:
    explicit OFormatError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

}  // namespace quilta::office
