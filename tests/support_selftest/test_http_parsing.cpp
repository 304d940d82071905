// The decoders behind the fake HTTP server: form and query strings, header parameters and
// multipart bodies as real clients write them.
#include "support/http_parsing.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test;

namespace {

// Feeds literal bytes to the form, header and multipart decoders and compares the whole result,
// with no server or socket involved. The larger sets of cases are tables: a function ending in
// _data fills the rows, and Qt Test runs the function of the same name once for each. flatten()
// and describe() turn decoded fields and parts into short strings such as "a=1", so one comparison
// covers names, values, order and count, and a failure prints readable text. The tests share no
// state and can run in any order.
QStringList flatten(const Fields& fields) {
    QStringList out;
    for (const auto& f : fields) out.append(f.first + u'=' + f.second);
    return out;
}

// One expected part: "name|fileName|hasFile|contentType" plus its data.
QString describe(const MultipartPart& p) {
    // The flag tells an empty file name from a missing one: filename="" gives "f||1|text/plain",
    // while a plain field gives "e||0|".
    return p.name + u'|' + p.fileName + u'|' + (p.hasFileName ? u'1' : u'0') + u'|' +
           QString::fromLatin1(p.contentType);
}

// Holds each byte value from 0 to 255 once, so NUL, CR, LF and bytes that are not valid UTF-8 all
// occur in the file content. A decoder that treated the data as text would damage it.
QByteArray allBytes() {
    QByteArray b;
    for (int i = 0; i < 256; ++i) b.append(char(i));
    return b;
}

}  // namespace

class HttpParsingTest : public QObject {
    Q_OBJECT
private slots:
    void formDecoding_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << QByteArray("a=1&b=two") << QStringList{"a=1", "b=two"};
        QTest::newRow("plus is space") << QByteArray("q=hello+world") << QStringList{"q=hello world"};
        // Order matters in the decoder: '+' must become a space before the escapes are resolved.
        // The other way round, "a%2Bb" would turn into "a+b" and then into "a b".
        QTest::newRow("encoded plus stays") << QByteArray("q=a%2Bb") << QStringList{"q=a+b"};
        // Escapes stand for bytes, not characters: C3 and A9 together form one "é", so the bytes
        // must be joined before they are read as UTF-8.
        QTest::newRow("utf-8 escapes") << QByteArray("n=%C3%A9t%C3%A9&k=%E3%83%86") << QStringList{"n=été", "k=テ"};
        QTest::newRow("repeated keys keep order") << QByteArray("a=1&b=x&a=2&a=3")
                                                  << QStringList{"a=1", "b=x", "a=2", "a=3"};
        // flatten() writes '=' for every field, so a bare "flag" shows up as "flag=" with an empty
        // value.
        QTest::newRow("key without value") << QByteArray("flag&x=") << QStringList{"flag=", "x="};
        QTest::newRow("empty segments skipped") << QByteArray("&&a=1&&") << QStringList{"a=1"};
        // The key is "t" and the value is "a=b==", as base64 padding would need.
        QTest::newRow("only first = splits") << QByteArray("t=a=b==") << QStringList{"t=a=b=="};
        QTest::newRow("encoded key") << QByteArray("client%5Fstate=visible") << QStringList{"client_state=visible"};
        // '%' followed by anything but two hex digits is not an escape: "%zz", a '%' at the end of
        // a value and the cut-off "%4" all pass through as they are.
        QTest::newRow("bad escapes kept") << QByteArray("p=%zz%&r=%4") << QStringList{"p=%zz%", "r=%4"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("json text value") << QByteArray("known=%7B%22a%22%3A1%7D") << QStringList{"known={\"a\":1}"};
    }
    void formDecoding() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expected);
        QCOMPARE(flatten(decodeFormUrlEncoded(input)), expected);
    }

    void fieldLookups() {
        const Fields f = decodeFormUrlEncoded("a=1&b=&a=2");
        QCOMPARE(fieldValue(f, "a"), QString("1"));
        // Null and empty mean different things: "b" was sent without content, so its value is
        // empty but not null, while a key that was never sent gives null. For the repeated "a",
        // fieldValue() returns the first value.
        QVERIFY(!fieldValue(f, "b").isNull());
        QVERIFY(fieldValue(f, "b").isEmpty());
        QVERIFY(fieldValue(f, "missing").isNull());
        QCOMPARE(fieldValues(f, "a"), (QStringList{"1", "2"}));
    }

    void headerParams_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("boundary") << QByteArray("multipart/form-data; boundary=abc")
                                  << QByteArray("multipart/form-data") << QStringList{"boundary=abc"};
        // A semicolon inside quotes does not end the parameter, and a backslash before a quote is
        // removed, leaving a"b as the name.
        QTest::newRow("quoted with escapes") << QByteArray("form-data; name=\"a\\\"b\"; filename=\"x; y.txt\"")
                                             << QByteArray("form-data") << QStringList{"name=a\"b", "filename=x; y.txt"};
        // The main value and the parameter names are lower-cased and the blanks around them
        // removed; a parameter's value keeps its case, as "UTF-8" shows.
        QTest::newRow("case and blanks") << QByteArray("Text/Plain ;  CharSet = UTF-8 ")
                                         << QByteArray("text/plain") << QStringList{"charset=UTF-8"};
        QTest::newRow("no params") << QByteArray("application/json") << QByteArray("application/json") << QStringList{};
        // A quote that is never closed takes the rest of the header as the value instead of
        // failing.
        QTest::newRow("unterminated quote") << QByteArray("a; b=\"open") << QByteArray("a") << QStringList{"b=open"};
    }
    void headerParams() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(QStringList, params);
        const HeaderParams hp = parseHeaderParams(header);
        QCOMPARE(hp.value, value);
        QStringList got;
        for (const auto& p : hp.params) got.append(QString::fromUtf8(p.first + "=" + p.second));
        QCOMPARE(got, params);
    }

    void multipart_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("parts");
        // The content is compared as raw bytes, apart from the strings made by describe(), so that
        // binary data is checked exactly.
        QTest::addColumn<QList<QByteArray>>("data");

        const QByteArray ct = "multipart/form-data; boundary=XyZ";
        QTest::newRow("two fields")
            << ct
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                          "--XyZ\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\ntwo words\r\n--XyZ--\r\n")
            << true << QStringList{"a||0|", "b||0|"} << QList<QByteArray>{"1", "two words"};

        // Both near-delimiters start with the real "--XyZ" but go on with "-n" and "a". A
        // delimiter may be followed only by "--", padding or a line end, so these belong to the
        // file. The zero bytes at the end would be lost if the data were handled as a C string.
        const QByteArray binary = allBytes() + "\r\n--XyZ-not-a-delimiter\r\n\r\n--XyZa" + QByteArray(3, '\0');
        QTest::newRow("binary file with line breaks and near-delimiters")
            << ct
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"b.bin\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n") +
                   binary + "\r\n--XyZ--\r\n"
            << true << QStringList{"file|b.bin|1|application/octet-stream"} << QList<QByteArray>{binary};

        // The line break just before a delimiter belongs to the delimiter. The data ends in two of
        // them here, so one is removed and "line2\r\n" keeps the other.
        QTest::newRow("content ending in CRLF keeps it")
            << ct
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"t\"; filename=\"t.txt\"\r\n\r\n"
                          "line1\r\nline2\r\n\r\n--XyZ--")
            << true << QStringList{"t|t.txt|1|"} << QList<QByteArray>{"line1\r\nline2\r\n"};

        // The blank, the colon and the '=' are all part of the boundary, so the quotes must be
        // removed and the value must not be split at its '='.
        QTest::newRow("quoted boundary with specials")
            << QByteArray("multipart/form-data; boundary=\"a:b c=d\"")
            << QByteArray("--a:b c=d\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nv\r\n--a:b c=d--\r\n")
            << true << QStringList{"x||0|"} << QList<QByteArray>{"v"};

        QTest::newRow("no CRLF after closing delimiter")
            << ct << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nv\r\n--XyZ--")
            << true << QStringList{"x||0|"} << QList<QByteArray>{"v"};

        // Nothing after the closing delimiter is parsed, so the "--XyZ" in the epilogue does not
        // start another part.
        QTest::newRow("preamble and epilogue ignored")
            << ct
            << QByteArray("This is a preamble.\r\n--XyZ\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nv\r\n"
                          "--XyZ--\r\nepilogue --XyZ\r\n")
            << true << QStringList{"x||0|"} << QList<QByteArray>{"v"};

        QTest::newRow("bare LF line ends")
            << ct << QByteArray("--XyZ\nContent-Disposition: form-data; name=\"x\"\n\nv\n--XyZ--\n")
            << true << QStringList{"x||0|"} << QList<QByteArray>{"v"};

        QTest::newRow("padding after delimiter")
            << ct << QByteArray("--XyZ  \r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nv\r\n--XyZ--")
            << true << QStringList{"x||0|"} << QList<QByteArray>{"v"};

        // For "e", the first line break ends the header, the second is the blank line and the
        // third belongs to the delimiter, which leaves zero bytes of data. Both parts must still
        // be listed.
        QTest::newRow("empty file and empty field")
            << ct
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"\"\r\n"
                          "Content-Type: text/plain\r\n\r\n\r\n"
                          "--XyZ\r\nContent-Disposition: form-data; name=\"e\"\r\n\r\n\r\n--XyZ--\r\n")
            << true << QStringList{"f||1|text/plain", "e||0|"} << QList<QByteArray>{"", ""};

        // When both forms are present, filename* wins over filename. Its six escaped bytes are
        // UTF-8 for two characters.
        QTest::newRow("extended file name")
            << ct
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"fallback.txt\"; "
                          "filename*=UTF-8''%E5%A0%B1%E5%91%8A.txt\r\n\r\nx\r\n--XyZ--")
            << true << QStringList{QString::fromUtf8("f|報告.txt|1|")} << QList<QByteArray>{"x"};

        // A part without a name is kept with empty fields and does not make the body fail.
        QTest::newRow("part without disposition")
            << ct << QByteArray("--XyZ\r\nContent-Type: text/plain\r\n\r\nanon\r\n--XyZ--")
            << true << QStringList{"||0|text/plain"} << QList<QByteArray>{"anon"};

        // A closing delimiter alone is a complete body with no parts, so it succeeds; the wholly
        // empty body further down fails.
        QTest::newRow("only the closing delimiter") << ct << QByteArray("--XyZ--\r\n") << true << QStringList{}
                                                    << QList<QByteArray>{};

        // No delimiter follows the data of "b", so its end is unknown and the part is dropped. "a"
        // was complete and is still returned, although ok is false.
        QTest::newRow("missing closing delimiter keeps earlier parts")
            << ct
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                          "--XyZ\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\ntruncat")
            << false << QStringList{"a||0|"} << QList<QByteArray>{"1"};

        QTest::newRow("truncated part headers")
            << ct << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"a\"") << false << QStringList{}
            << QList<QByteArray>{};

        // The body plainly uses "XyZ", but the boundary is taken from the header alone and never
        // guessed from the content.
        QTest::newRow("no boundary parameter")
            << QByteArray("multipart/form-data") << QByteArray("--XyZ\r\n\r\nx\r\n--XyZ--") << false
            << QStringList{} << QList<QByteArray>{};

        // A boundary parameter is not enough: the media type itself must be multipart.
        QTest::newRow("not multipart") << QByteArray("text/plain; boundary=XyZ")
                                       << QByteArray("--XyZ--") << false << QStringList{} << QList<QByteArray>{};

        QTest::newRow("empty body") << ct << QByteArray() << false << QStringList{} << QList<QByteArray>{};

        QTest::newRow("garbage header line")
            << ct << QByteArray("--XyZ\r\nthis is not a header\r\n\r\nx\r\n--XyZ--") << false << QStringList{}
            << QList<QByteArray>{};
    }
    void multipart() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QStringList, parts);
        QFETCH(QList<QByteArray>, data);

        const MultipartBody mp = parseMultipart(body, contentType);
        QCOMPARE(mp.ok, ok);
        // An error text must be present exactly when ok is false, so a failure always comes with a
        // reason and a success never does.
        QCOMPARE(mp.error.isEmpty(), ok);
        QStringList got;
        QList<QByteArray> gotData;
        for (const auto& p : mp.parts) {
            got.append(describe(p));
            gotData.append(p.data);
        }
        // Parts are compared for failed bodies too, which pins down what a caller still receives
        // after an error.
        QCOMPARE(got, parts);
        QCOMPARE(gotData, data);
    }

    void multipartKeepsPartHeadersInOrder() {
        const MultipartBody mp = parseMultipart(
            "--b\r\nContent-Disposition: form-data; name=\"x\"\r\nX-One: 1\r\ncontent-type: image/png\r\n"
            "X-One: 2\r\n\r\nv\r\n--b--",
            "multipart/form-data; boundary=b");
        QVERIFY(mp.ok);
        // A failed QCOMPARE leaves the function, so this check also guards the reads of parts[0]
        // below.
        QCOMPARE(mp.parts.size(), 1);
        // Repeated headers are not merged: the two X-One lines count separately, next to the
        // disposition and the type.
        QCOMPARE(mp.parts[0].headers.size(), 4);
        QCOMPARE(mp.parts[0].contentType, QByteArray("image/png"));  // name matched without case
        QCOMPARE(headerValues(mp.parts[0].headers, "x-one"), (QList<QByteArray>{"1", "2"}));
    }
};

QUILTA_TEST(HttpParsingTest)
#include "test_http_parsing.moc"
