#pragma once
// JSON for release-notes documents. Qt's own objects sort their members, but a note's language
// map keeps the order in which its entries were written (the first one is the last resort of a
// look-up), so documents are decoded into this tree, whose objects keep every member in document
// order, duplicates included.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <memory>
#include <optional>
#include <utility>

namespace quilta::whatsnew {

class QUILTA_APP_EXPORT WnJson {
public:
    enum class Type { Undefined, Null, Bool, Number, String, Array, Object };
    using Member = std::pair<QString, WnJson>;

    WnJson() = default;
    static WnJson null();
    static WnJson boolean(bool value);
    static WnJson number(double value);
    static WnJson string(QString value);
    static WnJson array(QList<WnJson> elements);
    static WnJson object(QList<Member> members);

    Type type() const { return type_; }
    bool isUndefined() const { return type_ == Type::Undefined; }
    bool isNull() const { return type_ == Type::Null; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }

    bool toBool() const { return bool_; }
    double toDouble() const { return number_; }
    const QString& toString() const { return string_; }
    // Empty unless an array / an object.
    const QList<WnJson>& elements() const;
    const QList<Member>& members() const;

    // The value of the last member named `key` (a later duplicate wins, as in most decoders), or
    // an undefined value.
    const WnJson& member(QStringView key) const;

    // The value as text: strings as they are, numbers in their shortest decimal form (3 is "3",
    // 1.10 is "1.1"), booleans "true" or "false"; none for null, arrays, objects and undefined.
    std::optional<QString> textForm() const;

    // Decodes JSON text (RFC 8259, nothing but white space around the value). Any error, a
    // nesting deeper than 256 levels included, gives none.
    static std::optional<WnJson> parse(QStringView text);

    // Compact JSON text; undefined values are written as null.
    QByteArray toText() const;

    static QString numberText(double value);

private:
    Type type_ = Type::Undefined;
    bool bool_ = false;
    double number_ = 0;
    QString string_;
    std::shared_ptr<const QList<WnJson>> elements_;
    std::shared_ptr<const QList<Member>> members_;
};

}  // namespace quilta::whatsnew
