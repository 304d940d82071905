#pragma once
// Tables of what a record reads from a server reply: the reply as JSON written with single quotes
// (support/test_json.h), the name of one of the record's fields and the value that field holds
// then. The test reads the record from "json" and compares its field "field" with "expected".
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtTest/QtTest>

namespace quilta::test {

inline void fieldTableColumns() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
}

inline void fieldRow(const char* tag, const QByteArray& json, const char* field, const QVariant& expected) {
    QTest::newRow(tag) << json << QString::fromLatin1(field) << expected;
}

}  // namespace quilta::test
