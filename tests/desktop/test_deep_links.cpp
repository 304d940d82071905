// Links of the application's scheme: which are accepted, the pending contact code, delivery from
// the host at start and later, and the contact code read from pasted text.
#include "core/net/api_test_env.h"
#include "core/net/app_messenger.h"
#include "desktop/deep_links.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// DeepLinks is one shared instance that keeps the latest link and the pending code, so it is reset
// on both sides of each test and no row sees what an earlier one left.
class DeepLinksTest : public QObject {
    Q_OBJECT

private slots:
    void init() { DeepLinks::resetForTest(); }
    void cleanup() {
        DeepLinks::resetForTest();
        // The host test registers a messenger that is its own local variable, so the global
        // pointer must be cleared before another test can use it.
        setAppMessenger(nullptr);
    }

    void accepting_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("published");
        QTest::addColumn<QString>("code");
        QTest::newRow("add with code") << "quilta://add?c=abcdefghi" << true << "abcdefghi";
        // Publishing and the code are separate results: an add link without a usable c is still
        // published, but leaves no pending code.
        QTest::newRow("add without c") << "quilta://add" << true << "";
        QTest::newRow("add with empty c") << "quilta://add?c=" << true << "";
        QTest::newRow("office") << "quilta://office?peer=12" << true << "";
        QTest::newRow("auth") << "quilta://auth?state=s&social_code=x" << true << "";
        // QUrl lowercases the scheme when parsing, so this link counts as the application's own.
        QTest::newRow("upper-case scheme") << "QUILTA://add?c=abcdefghi" << true << "abcdefghi";
        QTest::newRow("other scheme") << "https://add?c=abcdefghi" << false << "";
        QTest::newRow("no scheme") << "add?c=abcdefghi" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void accepting() {
        QFETCH(QString, link);
        QFETCH(bool, published);
        QFETCH(QString, code);
        // Starts from an empty code, so the last comparison shows what this link alone has set.
        DeepLinks::I().setPendingCode(QString());
        QSignalSpy spy(&DeepLinks::I().link(), &ObservableBase::changed);
        DeepLinks::I().accept(QUrl(link));
        // A rejected link must not emit a change at all; an accepted one emits exactly one.
        QCOMPARE(spy.count(), published ? 1 : 0);
        QCOMPARE(DeepLinks::I().link().value().has_value(), published);
        QCOMPARE(DeepLinks::I().pendingCode(), code);
    }

    void anAddLinkWithoutCodeKeepsTheEarlierCode() {
        DeepLinks::I().accept(QUrl(QStringLiteral("quilta://add?c=firstcode1")));
        // This link is published too, but having no c it must not overwrite the code with an empty
        // one: "firstcode1" stays.
        DeepLinks::I().accept(QUrl(QStringLiteral("quilta://add")));
        QCOMPARE(DeepLinks::I().pendingCode(), QStringLiteral("firstcode1"));
    }

    void theSameLinkTwiceAfterHandlingIsPublishedTwice() {
        int handled = 0;
        auto& latest = DeepLinks::I().link();
        // Limits the connection's lifetime: ctx is destroyed before handled, so the lambda can't
        // run with a dangling reference.
        QObject ctx;
        connect(&latest, &ObservableBase::changed, &ctx, [&] {
            if (!latest.value()) return;
            ++handled;
            // Clearing the value emits changed again from inside this handler, and the check for
            // an empty value ends that nested run. It also makes the second, equal link a change
            // from empty to set, so handled reaches 2.
            latest.set(std::nullopt);
        });
        DeepLinks::I().accept(QUrl(QStringLiteral("quilta://office?peer=3")));
        DeepLinks::I().accept(QUrl(QStringLiteral("quilta://office?peer=3")));
        QCOMPARE(handled, 2);
    }

    void linksComeFromTheHostAtStartAndLater() {
        bridge::Messenger messenger;
        // Must come before init(), which asks the host for its waiting links through this
        // messenger.
        setAppMessenger(&messenger);
        // The host's side: two links waited since launch.
        messenger.setHandler(QString::fromLatin1(DeepLinks::kHostChannel),
                             [](const bridge::MethodCall& call, const bridge::MethodResult& result) {
                                 if (call.method != QLatin1String("getInitialLinks")) return result.notImplemented();
                                 // The first link has a foreign scheme and must be skipped without
                                 // stopping the one after it, which supplies both the code and the
                                 // published link.
                                 result.success(QVariantList{QStringLiteral("https://example.com/x"),
                                                             QStringLiteral("quilta://add?c=launchcode")});
                             });
        runTask(DeepLinks::I().init());
        QVERIFY(DeepLinks::I().started());
        QCOMPARE(DeepLinks::I().pendingCode(), QStringLiteral("launchcode"));
        QCOMPARE(DeepLinks::I().link().value().value_or(QUrl()), QUrl(QStringLiteral("quilta://add?c=launchcode")));

        // A second launch hands over another link.
        bool answered = false;
        // The test sets no handler on this channel, so a successful answer has to come from the
        // one that DeepLinks registered.
        messenger.send(QString::fromLatin1(DeepLinks::kAppChannel),
                       bridge::MethodCall{QStringLiteral("onLink"), QVariantMap{{QStringLiteral("text"), QStringLiteral("quilta://office?peer=9")}}},
                       [&](const bridge::MethodResponse& r) { answered = r.isSuccess(); });
        // The answer may arrive later through the event loop, so this keeps processing events
        // until it does or the time runs out.
        QTRY_VERIFY(answered);
        QCOMPARE(DeepLinks::I().link().value().value_or(QUrl()).host(), QStringLiteral("office"));
        // Once per process.
        runTask(DeepLinks::I().init());
    }

    void initWithoutHostDoesNothing() {
        setAppMessenger(nullptr);
        // With no messenger there is nobody to ask; the task must still finish, and no link may
        // appear.
        runTask(DeepLinks::I().init());
        QVERIFY(!DeepLinks::I().link().value());
    }

    void codeFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // Blanks and line breaks around the code are dropped, while a blank inside it, as in a
        // later row, makes the text invalid.
        QTest::newRow("nine letters with blanks") << "  abcdefghi \n" << "abcdefghi";
        QTest::newRow("https with c") << "https://quilta.example/add?c=Xy_z-1234" << "Xy_z-1234";
        // The code is found by its parameter name, so c needn't come first in the query.
        QTest::newRow("http with c") << "http://quilta.example/i?x=1&c=abcdefgh" << "abcdefgh";
        QTest::newRow("app scheme with c") << "quilta://add?c=abcdefghij" << "abcdefghij";
        QTest::newRow("https without c") << "https://quilta.example/add" << "";
        // The length rows pin the limits for plain text: 5 characters are too few and 8 are
        // enough, 32 are still accepted and 33 are not.
        QTest::newRow("five characters") << "abcde" << "";
        QTest::newRow("33 characters") << QString(33, QLatin1Char('a')) << "";
        QTest::newRow("32 characters") << QString(32, QLatin1Char('a')) << QString(32, QLatin1Char('a'));
        QTest::newRow("eight characters") << "abcd1234" << "abcd1234";
        // Nine characters would be long enough, so it is the dot that rules this out; the
        // underscore and hyphen in "Xy_z-1234" are allowed.
        QTest::newRow("with a dot") << "abcd.efghi" << "";
        QTest::newRow("inner blank") << "abcd efghi" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "   " << "";
        // The part after the colon would pass as a code by itself, but it must not be picked out
        // of a link with another scheme.
        QTest::newRow("other scheme") << "mailto:abcdefghi" << "";
    }
    void codeFromText() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(DeepLinks::codeFromText(text), code);
    }
};

QUILTA_TEST(DeepLinksTest)
#include "test_deep_links.moc"
