#pragma once
// Request parameters in the order the caller gives them, and their form encoding.
//
// Values are QVariants so that a whole-valued real number (2.0) stays apart from an integer (2):
// the servers receive "2.0" for the first and "2" for the second.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <initializer_list>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ApiParams {
public:
    using Entry = QPair<QString, QVariant>;

    ApiParams() = default;
    ApiParams(std::initializer_list<Entry> entries);
    static ApiParams fromJsonObject(const QJsonObject& object);

    // A name already present keeps its place and takes the new value; a new name is appended.
    ApiParams& set(const QString& name, const QVariant& value);
    void remove(const QString& name);
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // The value, or an invalid QVariant when absent.
    QVariant value(const QString& name) const;
    const QList<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }

    // The entries as a JSON object (null values included as null).
    QJsonObject toJsonObject() const;

    bool operator==(const ApiParams& other) const { return entries_ == other.entries_; }

private:
    qsizetype indexOf(const QString& name) const;
    QList<Entry> entries_;
};

// Whether a parameter value counts as absent (an invalid or null QVariant, or a JSON null).
QUILTA_APP_EXPORT bool isNullParam(const QVariant& value);
// The text a form sends for a value: a text unchanged; a map or list as its compact JSON text;
// an integer in decimal; a boolean as "true"/"false"; a real number in its shortest form with a
// point ("2.0", "0.5"); anything else as its text form. Absent values give a null QString.
QUILTA_APP_EXPORT QString formValueText(const QVariant& value);
// The JSON value of a parameter (for JSON bodies and snapshot keys).
QUILTA_APP_EXPORT QJsonValue paramJsonValue(const QVariant& value);
// One "application/x-www-form-urlencoded" component: letters, digits and "-._~" stay, a space
// becomes "+", every other UTF-8 byte is written "%XX".
QUILTA_APP_EXPORT QByteArray formEncodeComponent(const QString& text);
// The form body of the parameters in their order; absent values are left out.
QUILTA_APP_EXPORT QByteArray encodeForm(const ApiParams& params);
// The query text of the parameters (encoded as a form); a list value repeats its name once per
// element.
QUILTA_APP_EXPORT QByteArray encodeQuery(const ApiParams& params);

}  // namespace quilta
