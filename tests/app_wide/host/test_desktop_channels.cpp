/*
 * Runs the two channels set up by host::installDesktopChannels against a fake desktop, so no test
 * touches real login items, file managers or choosers. A test builds a Rig, sets the
 * FakePlatform's answers, sends a call through the Messenger and checks the reply; most also check
 * what the platform was asked to do, which catches a call that answers well but acts wrongly. The
 * tables hold the cases that are answered at once. The tests after them cover answers that come
 * late, out of order or not at all, and state that changes between calls.
 */
#include "channel_call.h"
#include "desktop_channels.h"
#include "main_window.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using quilta::bridge::Messenger;
using quilta::bridge::MethodResponse;
using Kind = MethodResponse::Kind;

// QtTest keeps table cells as meta types, so Kind is declared as one for addColumn<Kind> and
// QFETCH. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(MethodResponse::Kind)

namespace {

// Records what the channels asked of the desktop; answers as the test sets it up.
class FakePlatform : public host::DesktopPlatform {
public:
    // The starting values describe an ordinary run: started by the user on a system with login
    // items, startup switched off, and the application in the background.
    bool loginLaunch = false;
    bool supported = true;
    bool enabled = false;
    QString setFailure;  // empty: the change works
    // Holds refused attempts too, so a test can tell "asked and refused" from "never asked".
    QList<bool> setCalls;
    // Path and callback of each chooser still open, in order of arrival. A test plays the user by
    // calling the callback, or drops the entry to play a chooser that vanishes.
    QList<QPair<QString, std::function<void(bool)>>> openWithPending;
    QStringList revealed;
    bool revealAnswer = true;
    int paletteCalls = 0;
    bool active = false;
    // Plays the user who brings the application to the front while attention is being requested.
    bool activeAfterRequest = false;
    int attentionCalls = 0;

    bool launchedAsLoginItem() const override { return loginLaunch; }
    bool loginItemsSupported() const override { return supported; }
    bool startupEnabled() const override { return enabled; }
    std::optional<QString> setStartupEnabled(bool on) override {
        // Noted before the failure check, and enabled changes only on success. With setFailure
        // "Busy" and on = false, setCalls becomes {false} while enabled stays true.
        setCalls << on;
        if (!setFailure.isEmpty()) return setFailure;
        enabled = on;
        return std::nullopt;
    }
    // Does not answer here. The callback is moved into the list, which then decides how long it
    // lives; the test of a dropped chooser depends on that.
    void openWith(const QString& path, std::function<void(bool)> done) override { openWithPending.append({path, std::move(done)}); }
    void revealFile(const QString& path, std::function<void(bool)> done) override {
        revealed << path;
        // Answers before returning, unlike openWith, so the channel has to cope with a callback
        // that runs inside its own call.
        done(revealAnswer);
    }
    void showCharacterPalette() override { ++paletteCalls; }
    bool applicationActive() const override { return active; }
    void requestAttention() override {
        // The request is counted first and active changes afterwards, so only a caller that looks
        // again sees the change.
        ++attentionCalls;
        if (activeAfterRequest) active = true;
    }
};

const QString kDesktop = QString::fromLatin1(host::kDesktopChannel);
const QString kNative = QString::fromLatin1(host::kDesktopNativeChannel);

QVariantMap mapOf(const QString& key, const QVariant& value) { return QVariantMap{{key, value}}; }

}  // namespace

class TestDesktopChannels : public QObject {
    Q_OBJECT

    struct Rig {
        MainWindow window;
        Messenger messenger;
        FakePlatform platform;
        // All three members exist by the time this body runs. The channels work on these very
        // objects, so a Rig has to outlive the calls made through it.
        Rig() { host::installDesktopChannels(window, messenger, platform); }
    };

private slots:
    void installsBothChannelsAndTheWindowKeepsTheFirst() {
        Rig rig;
        QVERIFY(rig.window.desktopChannel());
        // Of the two channels the window holds the desktop one; the native one is seen only
        // through its handler on the messenger.
        QCOMPARE(rig.window.desktopChannel()->name(), kDesktop);
        // Compares addresses: the channel has to use the Rig's messenger and not one of its own.
        QCOMPARE(rig.window.desktopChannel()->messenger(), &rig.messenger);
        QVERIFY(rig.messenger.hasHandler(kDesktop));
        QVERIFY(rig.messenger.hasHandler(kNative));
    }

    // Each row gives the call, the state of the platform before it, the expected reply, and last
    // the changes the platform should have been asked for.
    void desktopChannel_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("loginLaunch");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<bool>>("setCalls");

        // An invalid QVariant, used both for a call without an argument and for a success that
        // carries no value.
        const QVariant none;
        const QString ok;
        // Expected where the call must not even try to change the startup setting.
        const QList<bool> noSet;
        const QString mac13 = QStringLiteral("macos_13_required");
        const QString mac13Text = QStringLiteral("Requires macOS 13 or later");

        QTest::newRow("launchedAtLogin: user start") << "launchedAtLogin" << none << false << true << false << ok << Kind::Success << QVariant(false) << QString() << QString() << noSet;
        QTest::newRow("launchedAtLogin: login start") << "launchedAtLogin" << none << true << true << false << ok << Kind::Success << QVariant(true) << QString() << QString() << noSet;
        QTest::newRow("launchedAtLogin: argument ignored") << "launchedAtLogin" << QVariant(QStringLiteral("x")) << true << true << false << ok << Kind::Success << QVariant(true) << QString() << QString() << noSet;

        QTest::newRow("startupEnabled: on") << "startupEnabled" << none << false << true << true << ok << Kind::Success << QVariant(true) << QString() << QString() << noSet;
        QTest::newRow("startupEnabled: off") << "startupEnabled" << none << false << true << false << ok << Kind::Success << QVariant(false) << QString() << QString() << noSet;
        // Startup is on here, and the answer is still an error: support has to be checked before
        // the state is reported.
        QTest::newRow("startupEnabled: unsupported system") << "startupEnabled" << none << false << false << true << ok << Kind::Error << QVariant() << mac13 << mac13Text << noSet;

        // Success here carries no value, which is not the same as the value true.
        QTest::newRow("setStartupEnabled: true registers") << "setStartupEnabled" << QVariant(true) << false << true << false << ok << Kind::Success << QVariant() << QString() << QString() << QList<bool>{true};
        QTest::newRow("setStartupEnabled: false unregisters") << "setStartupEnabled" << QVariant(false) << false << true << true << ok << Kind::Success << QVariant() << QString() << QString() << QList<bool>{false};
        // From here to the list row, everything but a real bool true switches off. All of them
        // start from enabled, and none is answered with an error.
        QTest::newRow("setStartupEnabled: map holding true unregisters") << "setStartupEnabled" << QVariant(mapOf(QStringLiteral("enabled"), true)) << false << true << true << ok << Kind::Success << QVariant() << QString() << QString() << QList<bool>{false};
        QTest::newRow("setStartupEnabled: null unregisters") << "setStartupEnabled" << none << false << true << true << ok << Kind::Success << QVariant() << QString() << QString() << QList<bool>{false};
        // QVariant would turn the text "true" into true, as it would the number 1 below, so the
        // channel has to look at the type before the value.
        QTest::newRow("setStartupEnabled: text true unregisters") << "setStartupEnabled" << QVariant(QStringLiteral("true")) << false << true << true << ok << Kind::Success << QVariant() << QString() << QString() << QList<bool>{false};
        QTest::newRow("setStartupEnabled: number 1 unregisters") << "setStartupEnabled" << QVariant(1) << false << true << true << ok << Kind::Success << QVariant() << QString() << QString() << QList<bool>{false};
        QTest::newRow("setStartupEnabled: list holding true unregisters") << "setStartupEnabled" << QVariant(QVariantList{true}) << false << true << true << ok << Kind::Success << QVariant() << QString() << QString() << QList<bool>{false};
        // The platform's own text becomes the message under a fixed code, and {true} shows that
        // the change was really attempted.
        QTest::newRow("setStartupEnabled: refused") << "setStartupEnabled" << QVariant(true) << false << true << false << QStringLiteral("Permission denied") << Kind::Error << QVariant() << QStringLiteral("login_item_error") << QStringLiteral("Permission denied") << QList<bool>{true};
        QTest::newRow("setStartupEnabled: refused off") << "setStartupEnabled" << QVariant(false) << false << true << true << QStringLiteral("Busy") << Kind::Error << QVariant() << QStringLiteral("login_item_error") << QStringLiteral("Busy") << QList<bool>{false};
        // No attempt is recorded: an unsupported system is turned away before the platform is
        // asked to change anything.
        QTest::newRow("setStartupEnabled: unsupported system") << "setStartupEnabled" << QVariant(true) << false << false << false << ok << Kind::Error << QVariant() << mac13 << mac13Text << noSet;

        // An unusable argument gets a successful reply with false, not an error, and no chooser
        // opens.
        QTest::newRow("openWith: map instead of text") << "openWith" << QVariant(mapOf(QStringLiteral("path"), QStringLiteral("/tmp/a"))) << false << true << false << ok << Kind::Success << QVariant(false) << QString() << QString() << noSet;
        QTest::newRow("openWith: no argument") << "openWith" << none << false << true << false << ok << Kind::Success << QVariant(false) << QString() << QString() << noSet;
        QTest::newRow("openWith: number") << "openWith" << QVariant(7) << false << true << false << ok << Kind::Success << QVariant(false) << QString() << QString() << noSet;
        // Bytes convert to text without complaint in QVariant, so this row fails if the channel
        // converts instead of checking the type.
        QTest::newRow("openWith: bytes") << "openWith" << QVariant(QByteArray("/tmp/a")) << false << true << false << ok << Kind::Success << QVariant(false) << QString() << QString() << noSet;
        QTest::newRow("openWith: empty text") << "openWith" << QVariant(QString()) << false << true << false << ok << Kind::Success << QVariant(false) << QString() << QString() << noSet;

        // Method names are compared with their capitals, so this is a different and unknown
        // method.
        QTest::newRow("unknown: other case") << "LaunchedAtLogin" << none << false << true << false << ok << Kind::NotImplemented << QVariant() << QString() << QString() << noSet;
        QTest::newRow("unknown: empty name") << "" << none << false << true << false << ok << Kind::NotImplemented << QVariant() << QString() << QString() << noSet;
        // The method exists, but on the native channel; each channel answers for its own names
        // only.
        QTest::newRow("unknown: other channel's method") << "revealFile" << QVariant(mapOf(QStringLiteral("path"), QStringLiteral("/a"))) << false << true << false << ok << Kind::NotImplemented << QVariant() << QString() << QString() << noSet;
        QTest::newRow("unknown: legacy session") << "readLegacySession" << none << false << true << false << ok << Kind::NotImplemented << QVariant() << QString() << QString() << noSet;
    }

    void desktopChannel() {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(bool, loginLaunch);
        QFETCH(bool, supported);
        QFETCH(bool, enabled);
        QFETCH(QString, failure);
        QFETCH(Kind, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QList<bool>, setCalls);

        Rig rig;
        rig.platform.loginLaunch = loginLaunch;
        rig.platform.supported = supported;
        rig.platform.enabled = enabled;
        rig.platform.setFailure = failure;
        const auto r = hosttest::callChannel(rig.messenger, kDesktop, method, argument);
        // Empty when no reply came at all. The test stops here, before r is dereferenced.
        QVERIFY(r);
        QCOMPARE(r->kind, kind);
        if (kind == Kind::Success) {
            // Compared first, because a success without a value and a success with false mean
            // different things to the caller.
            QCOMPARE(r->value.isValid(), value.isValid());
            if (value.isValid()) {
                // QVariant's own comparison converts between number types, so a 1 in place of true
                // would get past the value check alone.
                QCOMPARE(r->value.typeId(), value.typeId());
                QCOMPARE(r->value, value);
            }
        }
        if (kind == Kind::Error) {
            QCOMPARE(r->code, code);
            QCOMPARE(r->message, message);
            // Errors carry a code and a message and nothing more.
            QVERIFY(!r->details.isValid());
        }
        QCOMPARE(rig.platform.setCalls, setCalls);
        // Only a text argument may bring up a chooser.
        QVERIFY(rig.platform.openWithPending.isEmpty());
    }

    void nativeChannel_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("activeAfterRequest");
        // What the fake file manager will answer. It is true in the rows with a bad argument, so a
        // false reply there can come only from the channel.
        QTest::addColumn<bool>("revealAnswer");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("revealed");
        QTest::addColumn<int>("palette");
        QTest::addColumn<int>("attention");

        const QVariant none;
        const QStringList noReveal;
        const QString path = QStringLiteral("/home/u/Downloads/report 2024.pdf");
        const QString gone = QStringLiteral("/definitely/not/here.txt");
        // The same content in Qt's other string-keyed map, which is a different type inside a
        // QVariant and has to be accepted as well.
        QVariantHash hash;
        hash.insert(QStringLiteral("path"), path);

        QTest::newRow("revealFile: path") << "revealFile" << QVariant(mapOf(QStringLiteral("path"), path)) << false << false << true << Kind::Success << QVariant(true) << QStringList{path} << 0 << 0;
        // The channel does not look for the file itself; the path goes to the platform as it is
        // and the platform's answer counts.
        QTest::newRow("revealFile: missing file still asked") << "revealFile" << QVariant(mapOf(QStringLiteral("path"), gone)) << false << false << true << Kind::Success << QVariant(true) << QStringList{gone} << 0 << 0;
        QTest::newRow("revealFile: hash map") << "revealFile" << QVariant(hash) << false << false << true << Kind::Success << QVariant(true) << QStringList{path} << 0 << 0;
        QTest::newRow("revealFile: extra keys") << "revealFile" << QVariant(QVariantMap{{QStringLiteral("path"), path}, {QStringLiteral("x"), 1}}) << false << false << true << Kind::Success << QVariant(true) << QStringList{path} << 0 << 0;
        // The path was passed on and the platform said no; that comes back as false in a success,
        // not as an error.
        QTest::newRow("revealFile: no file manager") << "revealFile" << QVariant(mapOf(QStringLiteral("path"), path)) << false << false << false << Kind::Success << QVariant(false) << QStringList{path} << 0 << 0;
        // From here to the last revealFile row the argument is unusable: the reply is false and
        // the platform is not asked at all.
        QTest::newRow("revealFile: empty path") << "revealFile" << QVariant(mapOf(QStringLiteral("path"), QString())) << false << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;
        QTest::newRow("revealFile: empty map") << "revealFile" << QVariant(QVariantMap()) << false << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;
        QTest::newRow("revealFile: no path key") << "revealFile" << QVariant(mapOf(QStringLiteral("file"), path)) << false << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;
        // 42 would convert to the text "42", so the type of the value has to be checked and not
        // just whether it converts.
        QTest::newRow("revealFile: path not text") << "revealFile" << QVariant(mapOf(QStringLiteral("path"), 42)) << false << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;
        QTest::newRow("revealFile: path null") << "revealFile" << QVariant(mapOf(QStringLiteral("path"), QVariant())) << false << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;
        // QVariant can turn a list of one string into that string, so this list must be told apart
        // from text by its type.
        QTest::newRow("revealFile: path list") << "revealFile" << QVariant(mapOf(QStringLiteral("path"), QStringList{path})) << false << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;
        // The bare path that openWith takes is refused here; revealFile wants it in a map under
        // "path".
        QTest::newRow("revealFile: plain text") << "revealFile" << QVariant(path) << false << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;
        QTest::newRow("revealFile: no argument") << "revealFile" << none << false << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;
        QTest::newRow("revealFile: list") << "revealFile" << QVariant(QVariantList{path}) << false << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;

        QTest::newRow("showCharacterPalette") << "showCharacterPalette" << none << true << false << true << Kind::Success << QVariant(true) << noReveal << 1 << 0;

        QTest::newRow("requestAttention: in the background") << "requestAttention" << none << false << false << true << Kind::Success << QVariant(true) << noReveal << 0 << 1;
        // Already in front, so there is nothing to ask for: the reply is false and the count stays
        // 0.
        QTest::newRow("requestAttention: active, no request") << "requestAttention" << none << true << false << true << Kind::Success << QVariant(false) << noReveal << 0 << 0;
        // The request is made, so the count is 1, but the application is active when it returns.
        // The reply is false because the state is read again after the request.
        QTest::newRow("requestAttention: activated meanwhile") << "requestAttention" << none << false << true << true << Kind::Success << QVariant(false) << noReveal << 0 << 1;

        // The counterpart of the revealFile row in the other table: openWith is unknown on this
        // channel.
        QTest::newRow("unknown: desktop channel's method") << "openWith" << QVariant(path) << false << false << true << Kind::NotImplemented << QVariant() << noReveal << 0 << 0;
        QTest::newRow("unknown: badge") << "set" << QVariant(3) << false << false << true << Kind::NotImplemented << QVariant() << noReveal << 0 << 0;
    }

    void nativeChannel() {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(bool, active);
        QFETCH(bool, activeAfterRequest);
        QFETCH(bool, revealAnswer);
        QFETCH(Kind, kind);
        QFETCH(QVariant, value);
        QFETCH(QStringList, revealed);
        QFETCH(int, palette);
        QFETCH(int, attention);

        Rig rig;
        rig.platform.active = active;
        rig.platform.activeAfterRequest = activeAfterRequest;
        rig.platform.revealAnswer = revealAnswer;
        const auto r = hosttest::callChannel(rig.messenger, kNative, method, argument);
        QVERIFY(r);
        QCOMPARE(r->kind, kind);
        if (kind == Kind::Success) {
            // The successes in this table all carry a bool, so the type is checked without first
            // asking whether there is a value.
            QCOMPARE(r->value.typeId(), QMetaType::Bool);
            QCOMPARE(r->value, value);
        }
        // The three records are compared in every row, so a method that sets off one of the other
        // actions is caught too.
        QCOMPARE(rig.platform.revealed, revealed);
        QCOMPARE(rig.platform.paletteCalls, palette);
        QCOMPARE(rig.platform.attentionCalls, attention);
        QVERIFY(rig.platform.openWithPending.isEmpty());
    }

    // The chooser's answer comes later; meanwhile both channels keep answering.
    void openWithAnswersAfterTheChoiceAndOthersGoOn() {
        Rig rig;
        rig.platform.enabled = true;
        const QString path = QStringLiteral("/tmp/report.pdf");
        // startCall returns at once with a holder that is filled when the reply comes. callChannel
        // could not be used here, since the reply depends on a step further down.
        auto first = hosttest::startCall(rig.messenger, kDesktop, QStringLiteral("openWith"), path);
        auto second = hosttest::startCall(rig.messenger, kDesktop, QStringLiteral("openWith"), QString(path + QStringLiteral(".bak")));
        // The calls reach the platform through the event loop, so both need a moment to arrive.
        // The order of the list is the order of the calls.
        QTRY_COMPARE(rig.platform.openWithPending.size(), 2);
        QCOMPARE(rig.platform.openWithPending.at(0).first, path);

        // Sent while both choosers are open: a channel that waited for the first answer would get
        // stuck here.
        const auto enabled = hosttest::callChannel(rig.messenger, kDesktop, QStringLiteral("startupEnabled"));
        QVERIFY(enabled && enabled->isSuccess());
        QCOMPARE(enabled->value, QVariant(true));
        const auto palette = hosttest::callChannel(rig.messenger, kNative, QStringLiteral("showCharacterPalette"));
        QVERIFY(palette && palette->isSuccess());
        // The replies to the other calls must not have settled these two.
        QVERIFY(!first->has_value());
        QVERIFY(!second->has_value());

        // The later chooser is answered first, which shows that each callback belongs to its own
        // call and not to the oldest one waiting.
        rig.platform.openWithPending.at(1).second(false);  // cancelled
        QTRY_VERIFY(second->has_value());
        QCOMPARE((*second)->value, QVariant(false));
        // Still open: the false just given was for the second call alone.
        QVERIFY(!first->has_value());

        rig.platform.openWithPending.at(0).second(true);
        QTRY_VERIFY(first->has_value());
        QVERIFY((*first)->isSuccess());
        QCOMPARE((*first)->value, QVariant(true));
    }

    // A chooser that goes away without a word still answers the call exactly once.
    void openWithDroppedByThePlatformStillAnswers() {
        Rig rig;
        auto pending = hosttest::startCall(rig.messenger, kDesktop, QStringLiteral("openWith"), QStringLiteral("/tmp/x"));
        QTRY_COMPARE(rig.platform.openWithPending.size(), 1);
        // Destroys the stored callback without calling it, and with it the last chance of a
        // regular answer.
        rig.platform.openWithPending.clear();
        QTRY_VERIFY(pending->has_value());
        QVERIFY((*pending)->isError());  // the channel mechanism's own "no_answer"
    }

    void stateIsReadOnEveryCall() {
        Rig rig;
        // Taken before the change, so a channel that remembered this first answer would report
        // false again at the end.
        const auto off = hosttest::callChannel(rig.messenger, kDesktop, QStringLiteral("startupEnabled"));
        QCOMPARE(off->value, QVariant(false));
        // The change goes through the channel and flips enabled in the fake, so the next read has
        // to come from the platform to be true.
        QVERIFY(hosttest::callChannel(rig.messenger, kDesktop, QStringLiteral("setStartupEnabled"), true)->isSuccess());
        const auto on = hosttest::callChannel(rig.messenger, kDesktop, QStringLiteral("startupEnabled"));
        QCOMPARE(on->value, QVariant(true));
    }
};
QUILTA_TEST(TestDesktopChannels)

#include "test_desktop_channels.moc"
