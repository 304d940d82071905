#pragma once
// Records read the fast way in tests: the JSON text (single quotes for double quotes, as in
// test_json.h) parsed by simdjson, for the record readers' tables that read each row both ways.
#include "core/models/fast_json.h"
#include "support/test_json.h"

#include <QtCore/QByteArray>
#include <QtTest/QtTest>

namespace quilta::test {

// The parsed text's root value (a failed parse fails the test and gives a null root).
inline FastJsonValue Fq(const QByteArray& text) {
    const std::shared_ptr<const FastJsonDoc> doc = FastJsonDoc::parse(dq(text));
    if (!doc) {
        QTest::qFail(QByteArray("simdjson did not read " + text.left(80)).constData(), __FILE__, __LINE__);
        return {FastJsonDoc::parse(QByteArrayLiteral("null")), {}};
    }
    return {doc, doc->root()};
}

}  // namespace quilta::test
