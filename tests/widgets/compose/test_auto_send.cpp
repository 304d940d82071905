// Translate-before-send on a hand-driven clock against the fake chat server: the 600 ms pause,
// reuse of a finished translation, one request shared by concurrent callers, failures and
// retries, late replies, and texts already in the target language.
#include "compose_env.h"
#include "core/compose/auto_send_controller.h"
#include "core/text/text_lang.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Names the action for the route as well as for the fake's counters, delays and failures.
const QString kTranslate = QStringLiteral("translate_text");

// Runs `task` to its end without blocking the caller's checks: the result lands in `out`.
QCoro::Task<void> autoSendCollect(QCoro::Task<std::optional<QString>> task, std::optional<std::optional<QString>>* out) {
    *out = co_await std::move(task);
}

}  // namespace

// Each test declares the environment before the controller. Locals are destroyed in reverse order,
// so the controller goes first, while the environment it works against still exists.
class TestAutoSend : public QObject {
    Q_OBJECT
private slots:
    void typingWaitsForThePause() {
        ComposeEnv env;
        AutoSendController c;
        c.draftChanged("g", true, "pt");
        for (const QString& t : {"go", "goo", "good", "good m", "good morning"}) {
            // Each step of 400 ms is shorter than the pause, but the five add up to 2000 ms. A
            // pause that did not restart at every change would have sent a request by now.
            env.clock->advance(400);
            c.draftChanged(t, true, "pt");
        }
        // Lets queued work run first, so that a count of 0 means nothing was started.
        QCoreApplication::processEvents();
        QCOMPARE(env.assist.count(kTranslate), 0);
        QCOMPARE(c.value().phase, QString("idle"));
        // 599 ms after the last change is still too early; the single millisecond below completes
        // the 600.
        env.clock->advance(599);
        QCoreApplication::processEvents();
        QCOMPARE(env.assist.count(kTranslate), 0);
        QCOMPARE(c.value().phase, QString("idle"));
        env.clock->advance(1);
        // The clock only has to end the pause. The reply then comes in through the event loop
        // without another advance, hence the real-time waits.
        QVERIFY(waitUntil([&] { return c.value().phase != "idle"; }, 5000));
        QVERIFY(waitUntil([&] { return c.value().phase == "done"; }, 5000));
        QCOMPARE(env.assist.count(kTranslate), 1);
        // The fake answers with the target language in capitals in brackets, followed by the text,
        // so the result shows which text and target were sent.
        QCOMPARE(c.value().translatedText, QString("[PT] good morning"));
        QCOMPARE(c.value().text, QString("good morning"));
        const RecordedRequest r = env.engine.api.servers.chat().requests(Route::chatAction(kTranslate)).last();
        QCOMPARE(r.value("text"), QString("good morning"));
        QCOMPARE(r.value("target_lang"), QString("pt"));
        QVERIFY(!r.value("ui_lang").isEmpty());

        // Sending now reuses the translation.
        QCOMPARE(runTask(c.resolve("good morning", "pt")), std::optional<QString>("[PT] good morning"));
        QCOMPARE(env.assist.count(kTranslate), 1);
        // Switching off goes back to idle and cancels a waiting pause.
        c.draftChanged("good morning!", true, "pt");
        // The second argument switches the feature on or off. The change just before started a new
        // pause; 1000 ms would be enough to end it, yet the count stays at 1.
        c.draftChanged("good morning!", false, "pt");
        QCOMPARE(c.value().phase, QString("idle"));
        env.clock->advance(1000);
        QCoreApplication::processEvents();
        QCOMPARE(env.assist.count(kTranslate), 1);
    }

    // A send before the pause ends asks at once; a second caller joins that request.
    void concurrentResolveShareOneRequest() {
        ComposeEnv env;
        // Keeps the first request open long enough for the second caller to arrive while it is
        // still running.
        env.assist.delayMs[kTranslate] = 150;
        AutoSendController c;
        c.draftChanged("see you", true, "ja");
        // The outer optional tells whether the call has finished, the inner one holds its result.
        // A finished call without a translation is therefore different from one still running.
        std::optional<std::optional<QString>> a, b;
        // QCoro coroutines start at once and keep running when the returned task is dropped, so
        // both calls are under way before the wait. They write through pointers, so `a` and `b`
        // must live until both have finished.
        autoSendCollect(c.resolve("see you", "ja"), &a);
        autoSendCollect(c.resolve("see you", "ja"), &b);
        QVERIFY(waitUntil([&] { return a && b; }, 5000));
        QCOMPARE(*a, std::optional<QString>("[JA] see you"));
        QCOMPARE(*b, *a);
        QCOMPARE(env.assist.count(kTranslate), 1);
        // The pause that was waiting joins the finished request instead of asking again.
        env.clock->advance(600);
        QCoreApplication::processEvents();
        QCOMPARE(env.assist.count(kTranslate), 1);
        QCOMPARE(c.value().phase, QString("done"));
    }

    void failureThenRetry_data() {
        QTest::addColumn<bool>("emptyText");
        QTest::newRow("server error") << false;
        QTest::newRow("empty translated_text") << true;
    }
    void failureThenRetry() {
        QFETCH(bool, emptyText);
        ComposeEnv env;
        // Two ways to fail: an HTTP 500, or a successful reply whose translation is empty. Both
        // must end in the "error" phase.
        if (emptyText) env.assist.emptyTranslation = true;
        else env.assist.failWith(kTranslate, 500);
        AutoSendController c;
        c.draftChanged("hello", true, "pt");
        env.clock->advance(600);
        QVERIFY(waitUntil([&] { return c.value().phase == "error"; }, 5000));
        QCOMPARE(c.value().translatedText, QString());
        // The failure is not remembered as an answer: resolve() asks again, fails again and
        // returns nothing. That makes two requests, one from the pause and one from here.
        QCOMPARE(runTask(c.resolve("hello", "pt")), std::nullopt);
        QCOMPARE(env.assist.count(kTranslate), 2);  // the failed key was forgotten
        // Status 0 switches the scripted failure off, so the third request succeeds.
        env.assist.failWith(kTranslate, 0);
        env.assist.emptyTranslation = false;
        QCOMPARE(runTask(c.resolve("hello", "pt")), std::optional<QString>("[PT] hello"));
        QCOMPARE(env.assist.count(kTranslate), 3);
        QCOMPARE(c.value().phase, QString("done"));
    }

    // A reply for an older text arriving after a newer one keeps the newer state.
    void lateReplyNeverOverwrites() {
        ComposeEnv env;
        AutoSendController c;
        env.assist.delayMs[kTranslate] = 400;
        std::optional<std::optional<QString>> old;
        autoSendCollect(c.resolve("first", "pt"), &old);
        // The request for "first" must have reached the server before the delay drops to 0, or it
        // might be answered at once and would no longer be the late one.
        QVERIFY(waitUntil([&] { return env.assist.count(kTranslate) == 1; }, 5000));
        env.assist.delayMs[kTranslate] = 0;
        c.draftChanged("second", true, "pt");
        env.clock->advance(600);
        QVERIFY(waitUntil([&] { return c.value().phase == "done"; }, 5000));
        QCOMPARE(c.value().text, QString("second"));
        // By now "second" is done; this waits for the older reply, and the state is then compared
        // once more.
        QVERIFY(waitUntil([&] { return old.has_value(); }, 5000));
        QCOMPARE(*old, std::optional<QString>("[PT] first"));  // its own caller still gets it
        QCOMPARE(c.value().text, QString("second"));
        QCOMPARE(c.value().translatedText, QString("[PT] second"));
    }

    void alreadyInTarget_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("asks");
        QTest::newRow("Portuguese into pt") << "Obrigado pela ajuda, até amanhã" << "pt" << false;
        // The target is written "jp" here, not "ja", and Japanese text must still be recognised as
        // being in that language.
        QTest::newRow("Japanese into jp") << "ありがとうございます、また明日" << "jp" << false;
        QTest::newRow("Japanese into pt") << "ありがとうございます、また明日" << "pt" << true;
        // Two letters are too little to detect a language from. In doubt the controller asks the
        // server.
        QTest::newRow("cannot tell") << "ok" << "pt" << true;
    }
    void alreadyInTarget() {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(bool, asks);
        ComposeEnv env;
        AutoSendController c;
        c.draftChanged(text, true, target);
        env.clock->advance(600);
        if (asks) {
            QVERIFY(waitUntil([&] { return c.value().phase == "done"; }, 5000));
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(c.value().phase, QString("idle"));
            // The caller gets its own text back unchanged, not an empty result, so it can send
            // what it received.
            QCOMPARE(runTask(c.resolve(text, target)), std::optional<QString>(text));
        }
        QCOMPARE(env.assist.count(kTranslate), asks ? 1 : 0);
    }

    void resetForgetsEverything() {
        ComposeEnv env;
        AutoSendController c;
        c.draftChanged("later", true, "pt");
        env.clock->advance(600);
        QVERIFY(waitUntil([&] { return c.value().phase == "done"; }, 5000));
        int notified = 0;
        // Connected after the translation is done, so only the resets are counted. The second
        // reset finds the state already at its default and must not notify again.
        QObject::connect(&c, &ObservableBase::changed, &c, [&] { ++notified; });
        c.reset();
        c.reset();
        QCOMPARE(notified, 1);
        QCOMPARE(c.value(), AutoSendState{});
        // The finished request is no longer reused.
        QCOMPARE(runTask(c.resolve("later", "pt")), std::optional<QString>("[PT] later"));
        // One request came from the pause before the reset and one from resolve() after it.
        QCOMPARE(env.assist.count(kTranslate), 2);
    }
};

QUILTA_TEST(TestAutoSend)
#include "test_auto_send.moc"
