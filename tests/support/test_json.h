#pragma once
// JSON values written in tests, decoded the way a server reply brings them ("1.0" stays a double).
#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>

namespace quilta::test {

// One JSON value from its text.
inline QJsonValue J(const QByteArray& text) { return QJsonDocument::fromJson("[" + text + "]").array().at(0); }

// JSON written with single quotes for double quotes (moc misreads raw string literals holding
// quotes), turned back into JSON text.
inline QByteArray dq(QByteArray text) { return text.replace('\'', '"'); }

// One JSON value from text written with single quotes.
inline QJsonValue Jq(const QByteArray& text) { return J(dq(text)); }

}  // namespace quilta::test
