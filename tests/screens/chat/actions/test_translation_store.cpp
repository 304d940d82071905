// The translations of single messages: the store's states and transitions, the server's own
// translations, the automatic run, the queue (never a third request in flight), sign-out, and
// what the strip under a message shows.
#include "support/test_registry.h"

#include "actions_test_util.h"
#include "chat/engine/engine_test_env.h"
#include "support/fake_chat_message_actions.h"

#include "chat/engine/translation_prefs.h"
#include "chat/engine/translation_store.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "screens/chat/translation_strip.h"

#include <QtTest/QtTest>

#include <vector>

using namespace quilta;
using namespace quilta::test;

namespace {

// The same conversation that the messages carry: the store's key for them starts with "5:", and
// the request must name "5".
constexpr qint64 kConv = 5;

// A message from someone else with a Portuguese body, while most tests translate to "en". extra
// adds raw server fields such as pretranslation or deleted.
Message incoming(qint64 id, const QString& body = QStringLiteral("Olá, tudo bem com o pedido?"), QJsonObject extra = {}) {
    return actionMsg(id, false, body, extra);
}

// The translation the server may attach to a message. source_text matters as much as the result:
// it is compared with the body, so a block made for another text is not used.
QJsonObject pre(const QString& source, const QString& target, const QString& text) {
    return QJsonObject{{"source_text", source}, {"target_lang", target}, {"translated_text", text}, {"source_lang", "pt"}};
}

}  // namespace

// The store, the queue, the preferences and the session are process-wide objects reached through
// I(). Each test therefore gets a fresh server and engine, and the store and queue are reset on
// both sides of it.
class TranslationStoreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    std::unique_ptr<FakeChatMessageActions> acts_;

    TranslationStore& store() { return TranslationStore::I(); }
    // Counts the translation requests the engine sent; a tap answered from the store must leave it
    // unchanged.
    int sent() const { return env_->requests("translate_message"); }
    // An empty optional means the store has no entry, which differs from a hidden or failed one.
    // The key is computed from the message, so a message built again with the same id and body
    // finds the same entry.
    std::optional<TranslationState> stateOf(const Message& m, const QString& target = "en") {
        return store().stateOf(TranslationStore::key(m, target));
    }
    // The target is "en" either way, so a test that switches this changes the automatic run and
    // nothing else.
    void setAuto(bool on) {
        TranslationPrefs::I().apply(QJsonObject{{"global", QJsonObject{{"auto", on}, {"target_lang", "en"}}}});
    }

private slots:
    void init() {
        AppLang::code().set("en");
        env_ = std::make_unique<EngineTestEnv>();
        env_->signIn(7);
        acts_ = std::make_unique<FakeChatMessageActions>(env_->api.servers.chat());
        TranslateQueue::resetForTest();
        TranslationStore::resetForTest();
        ChatController* engine = env_->engine.get();
        // Set after the reset, so that it applies to the fresh store. The lambda keeps a plain
        // pointer to the engine inside env_ and must not be called once env_ is gone, which is why
        // cleanup resets the store first.
        store().setRequester([engine](QString action, QJsonObject params) { return engine->site().flow(action, params); });
        // The preferences are not part of env_, so the automatic run is switched off explicitly
        // for tests that do not ask for it.
        setAuto(false);
    }
    void cleanup() {
        TranslationStore::resetForTest();
        TranslateQueue::resetForTest();
        acts_.reset();
        env_.reset();
    }

    // Absent → pending → done and shown; toggles hide and show again without a request.
    void manualToggleCycle() {
        const Message m = incoming(10);
        QCoro::Task<void> first = store().toggle(kConv, m, "en");
        // The task has run up to its first wait by the time toggle returns, so the pending entry
        // is there before the event loop turns. A user sees the tap at once, not after the answer.
        QCOMPARE(*stateOf(m), TranslationState::manualPending());
        runTask(std::move(first));
        std::optional<TranslationState> s = stateOf(m);
        QVERIFY(s && !s->loading && s->shown && !s->autoMade);
        QCOMPARE(s->translatedText, QString("[en] message 10"));
        QCOMPARE(s->sourceLang, QString("pt"));
        const RecordedRequest r = env_->api.servers.chat().lastRequest();
        QCOMPARE(r.value("conversation_id"), QString("5"));
        QCOMPARE(r.value("message_id"), QString("10"));
        QCOMPARE(r.value("target_lang"), QString("en"));
        // Null means the parameter was not sent at all. The automatic run sends auto = "1", so the
        // server can tell the two apart.
        QVERIFY(r.value("auto").isNull());
        QVERIFY(!r.value("ui_lang").isEmpty());
        runTask(store().toggle(kConv, m, "en"));
        QVERIFY(!stateOf(m)->shown);
        runTask(store().toggle(kConv, m, "en"));
        QVERIFY(stateOf(m)->shown);
        // Three taps, one request: the second hides the stored translation and the third shows it
        // again.
        QCOMPARE(sent(), 1);
    }

    void toggleWhileLoadingDoesNothing() {
        acts_->setHoldTranslations(true);
        const Message m = incoming(11);
        QCoro::Task<void> first = store().toggle(kConv, m, "en");
        // Waiting for the first request makes the later count of 1 meaningful; without it, the
        // second tap might be judged before anything was sent.
        QVERIFY(env_->api.servers.chat().waitForRequests(Route::chatAction("translate_message"), 1));
        // Finishes although the server is still holding the first answer, so a tap on a loading
        // entry returns instead of waiting for it.
        runTask(store().toggle(kConv, m, "en"));
        QCOMPARE(*stateOf(m), TranslationState::manualPending());
        QCOMPARE(sent(), 1);
        acts_->releaseTranslations();
        runTask(std::move(first));
        QVERIFY(stateOf(m)->shown);
    }

    // With automatic translation on, the server's translation was on display: the first tap hides it.
    void pretranslationTogglesWithoutRequest() {
        setAuto(true);
        const Message m = incoming(12, "Bom dia", {{"pretranslation", pre("Bom dia", "en", "Good morning")}});
        runTask(store().toggle(kConv, m, "en"));
        QVERIFY(!stateOf(m)->shown);
        QCOMPARE(stateOf(m)->translatedText, QString("Good morning"));
        runTask(store().toggle(kConv, m, "en"));
        QVERIFY(stateOf(m)->shown);
        QCOMPARE(sent(), 0);
        // The same kind of message with the preference off: nothing was on display, so the first
        // tap shows the server's translation instead of hiding it. A new id is used so that no
        // entry from above interferes.
        setAuto(false);
        const Message other = incoming(13, "Bom dia", {{"pretranslation", pre("Bom dia", "en", "Good morning")}});
        runTask(store().toggle(kConv, other, "en"));
        QVERIFY(stateOf(other)->shown);
    }

    void pretranslationMustMatch_data() {
        QTest::addColumn<QJsonObject>("block");
        QTest::addColumn<bool>("used");
        // The message body is "  Bom dia\n" and the block says "Bom dia": surrounding blanks and
        // line breaks do not count as a different text.
        QTest::newRow("matches after trimming the body") << pre("Bom dia", "en", "Good morning") << true;
        QTest::newRow("other source text") << pre("Boa noite", "en", "Good night") << false;
        QTest::newRow("other target") << pre("Bom dia", "ja", "おはよう") << false;
        // Source and target fit, but an empty text is treated as no translation, so the strip
        // never gets a blank box from it.
        QTest::newRow("empty translation") << pre("Bom dia", "en", "") << false;
    }
    void pretranslationMustMatch() {
        QFETCH(QJsonObject, block);
        QFETCH(bool, used);
        const Message m = incoming(14, "  Bom dia\n", {{"pretranslation", block}});
        QCOMPARE(TranslationStore::serverOf(m, "en").has_value(), used);
    }

    // A failed automatic translation stays hidden; autoRun never retries it; a tap does.
    void autoRunOncePerKey() {
        // Sets both an error code and a text for people; the entry must end up with the text,
        // "Translator offline", and not with "down".
        acts_->fail("translate_message", 500, "down", "Translator offline");
        const Message m = incoming(15);
        runTask(store().autoRun(kConv, m, "en"));
        std::optional<TranslationState> s = stateOf(m);
        QVERIFY(s && s->autoMade && !s->shown && s->failed());
        QCOMPARE(s->error, QString("Translator offline"));
        QCOMPARE(env_->api.servers.chat().lastRequest().value("auto"), QString("1"));
        // The failed entry stays in the store and the second run leaves it alone. Without this
        // rule, a message that is drawn again and again would send a request each time while the
        // translator is down.
        runTask(store().autoRun(kConv, m, "en"));
        QCOMPARE(sent(), 1);
        // Cleared first so that the tap can succeed. The tap sends request number two and clears
        // autoMade, so the translation now counts as one the user asked for.
        acts_->clearFailures();
        runTask(store().toggle(kConv, m, "en"));
        s = stateOf(m);
        QVERIFY(s && s->shown && !s->failed() && !s->autoMade);
        QCOMPARE(sent(), 2);
    }

    // A third translation waits until one of the first two ends; a failure releases as a success
    // does; a caller arriving right when a slot is handed over waits too.
    void neverAThirdInFlight() {
        acts_->setHoldTranslations(true);
        std::vector<QCoro::Task<void>> tasks;
        // All five start inside the loop, and the vector keeps them so that they can be run to
        // their end below.
        for (qint64 id = 20; id < 25; ++id) tasks.push_back(store().toggle(kConv, incoming(id), "en"));
        QVERIFY(env_->api.servers.chat().waitForRequests(Route::chatAction("translate_message"), 2));
        // All five are told for: two running, three waiting, so no third can be on its way.
        QCOMPARE(TranslateQueue::I().running(), 2);
        // 5 taps = 2 running + 3 waiting. The waiting ones already have a pending entry in the
        // store, though no request was sent for them.
        QCOMPARE(TranslateQueue::I().waiting(), 3);
        QCOMPARE(sent(), 2);
        // every pending one shows "Translating…" already
        QCOMPARE(*stateOf(incoming(24)), TranslationState::manualPending());
        // Ending one of the two frees a slot, and the next in line takes it: 3 requests sent so
        // far, 2 running, 2 waiting.
        QCOMPARE(acts_->releaseTranslations(1), 1);
        QVERIFY(waitUntil([&] { return sent() == 3; }, 3000));
        // a newcomer while two run waits its turn
        const int waitingBefore = TranslateQueue::I().waiting();
        // The newcomer raises the waiting count from 2 to 3 and leaves the running count at 2: it
        // may not slip past those already in the queue.
        tasks.push_back(store().toggle(kConv, incoming(25), "en"));
        QCOMPARE(TranslateQueue::I().waiting(), waitingBefore + 1);
        QCOMPARE(TranslateQueue::I().running(), 2);
        QCOMPARE(acts_->heldTranslations(), 2);
        acts_->setHoldTranslations(false);
        // Set before the release, so the three that still wait meet a server that answers 503.
        // Their slots must be given back as after a success, or the queue would stop and running()
        // would not reach 0.
        acts_->fail("translate_message", 503, "busy");
        QVERIFY(acts_->releaseTranslations() >= 1);
        QVERIFY(waitUntil([&] { return TranslateQueue::I().running() == 0; }, 5000));
        for (QCoro::Task<void>& t : tasks) runTask(std::move(t));
        // The queue records its highest running count itself. The checks above are samples and
        // could miss a brief third request; this one covers the whole run.
        QCOMPARE(TranslateQueue::I().peak(), 2);
        // Ids 20 to 25, one request each: 3 before the failures were set and 3 after, with no
        // automatic retry.
        QCOMPARE(sent(), 6);
        QVERIFY(stateOf(incoming(25))->failed());
    }

    void signOutEmptiesTheStore() {
        runTask(store().toggle(kConv, incoming(30), "en"));
        // Checked first so that the empty store after sign-out means something. Translations hold
        // message text, which must not remain for the next user.
        QVERIFY(!store().states.value().isEmpty());
        runTask(Session::I().logout());
        QVERIFY(store().states.value().isEmpty());
    }

    // An edited message gets a fresh entry; the old one stays.
    void keyFollowsTheBody() {
        const Message before = incoming(31, "first");
        const Message after = incoming(31, "second");
        // The key is conversation, message, target language and then a part that depends on the
        // body. That last part separates an edited message from its earlier text under the same
        // id.
        QVERIFY(TranslationStore::key(before, "ja").startsWith("5:31:ja:"));
        QVERIFY(TranslationStore::key(before, "ja") != TranslationStore::key(after, "ja"));
        runTask(store().toggle(kConv, before, "en"));
        QVERIFY(stateOf(before) && !stateOf(after));
    }

    void helpers() {
        // A language without a name in the list comes back as its code. Known ones are named in
        // the app's language, so "en" becomes "inglês" once the app is set to "pt".
        QCOMPARE(langName("es"), QString("es"));
        QCOMPARE(langName("ja"), QString("Japanese"));
        AppLang::code().set("pt");
        QCOMPARE(langName("en"), QString("inglês"));
        AppLang::code().set("en");
        // Order of preference: the message in the server's answer ("Text too long" wins over
        // "bad"), then the exception's own text, and for other exceptions what().
        QCOMPARE(siteFlowErrorText(std::make_exception_ptr(ApiException(422, "bad", QJsonObject{{"message", "Text too long"}}))),
                 QString("Text too long"));
        QCOMPARE(siteFlowErrorText(std::make_exception_ptr(ApiException(500, "Server error"))), QString("Server error"));
        QCOMPARE(siteFlowErrorText(std::make_exception_ptr(std::runtime_error("boom"))), QString("boom"));
    }
};

// What the strip under a message shows, for the conversation's settings and the store's entry.
class TranslationStripTest : public QObject {
    Q_OBJECT
private slots:
    void init() { AppLang::code().set("en"); }

    void view_data() {
        QTest::addColumn<Message>("message");
        QTest::addColumn<bool>("autoOn");
        // An invalid QVariant stands for no entry in the store, which the view must tell apart
        // from an entry with shown = false.
        QTest::addColumn<QVariant>("stored");  // TranslationState or nothing
        // Stands for the test whether the text is worth translating into the target language;
        // false means it is already in it.
        QTest::addColumn<bool>("worth");
        QTest::addColumn<int>("kind");  // 0 none, 1 link, 2 box
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("autoRun");
        // The states below are copies that differ from this one in one or two fields, so a row
        // points to the field that causes its result.
        TranslationState done;
        done.shown = true;
        done.translatedText = "Hello";
        TranslationState hidden = done;
        hidden.shown = false;
        TranslationState autoDone = done;
        autoDone.autoMade = true;
        TranslationState autoSame = autoDone;
        autoSame.sameLanguage = true;
        TranslationState failed;
        failed.shown = false;
        failed.autoMade = true;
        failed.error = "x";
        const Message plain = incoming(40);
        const Message mine = actionMsg(41, true, "Olá");
        const Message withPre = incoming(42, "Bom dia", {{"pretranslation", pre("Bom dia", "en", "Good morning")}});
        QTest::newRow("pending message") << actionMsg(0, false, "Olá") << true << QVariant() << true << 0 << "" << false;
        QTest::newRow("deleted") << incoming(43, "Olá", {{"deleted", true}}) << false << QVariant() << true << 0 << "" << false;
        QTest::newRow("internal note") << incoming(44, "Olá", {{"display_kind", "internal_note"}}) << false << QVariant() << true
                                       << 0 << "" << false;
        QTest::newRow("notification") << incoming(45, "Olá", {{"source", "notification_x"}}) << false << QVariant() << true << 0
                                      << "" << false;
        QTest::newRow("offer to translate") << plain << false << QVariant() << true << 1 << "Translate" << false;
        QTest::newRow("already in the language") << plain << false << QVariant() << false << 0 << "" << false;
        QTest::newRow("hidden translation") << plain << false << QVariant::fromValue(hidden) << true << 1 << "Show translation"
                                            << false;
        QTest::newRow("shown translation") << plain << false << QVariant::fromValue(done) << true << 2 << "" << false;
        QTest::newRow("own message: no link") << mine << false << QVariant() << true << 0 << "" << false;
        // Being one's own message removes the offer, not the result: a translation already stored
        // as shown still gets its box.
        QTest::newRow("own message: box when shown") << mine << false << QVariant::fromValue(done) << true << 2 << "" << false;
        // The view itself sends nothing. It returns the link together with needsAutoRun, and the
        // caller starts the run.
        QTest::newRow("auto on: starts after the frame") << plain << true << QVariant() << true << 1 << "Translate" << true;
        QTest::newRow("auto on: server translation at once") << withPre << true << QVariant() << true << 2 << "" << false;
        // The stored entry alone would give no strip at all, as the row on the same language
        // shows, so the box can only come from the server's translation.
        QTest::newRow("auto on: server wins over automatic") << withPre << true << QVariant::fromValue(autoSame) << true << 2 << ""
                                                             << false;
        // The entry has shown = true, but it was made automatically and the setting is now off. It
        // is offered behind a link, not thrown away, so opening it needs no new request.
        QTest::newRow("auto off hides automatic ones") << plain << false << QVariant::fromValue(autoDone) << true << 1
                                                       << "Show translation" << false;
        QTest::newRow("automatic same language leaves no trace") << plain << true << QVariant::fromValue(autoSame) << true << 0
                                                                 << "" << false;
        // An entry exists, so needsAutoRun stays false even with the setting on; asking again here
        // would repeat a failing request at every redraw. The link leaves the retry to the user.
        QTest::newRow("failed automatic: translate link") << plain << true << QVariant::fromValue(failed) << true << 1
                                                          << "Translate" << false;
    }
    void view() {
        QFETCH(Message, message);
        QFETCH(bool, autoOn);
        QFETCH(QVariant, stored);
        QFETCH(bool, worth);
        QFETCH(int, kind);
        QFETCH(QString, link);
        QFETCH(bool, autoRun);
        EffectiveTranslation eff;
        eff.autoTranslate = autoOn;
        eff.targetLang = "en";
        const std::optional<TranslationState> s =
            stored.isValid() ? std::optional<TranslationState>(stored.value<TranslationState>()) : std::nullopt;
        // The worth check is passed as a function, so the view can decide whether it needs the
        // answer at all.
        const TranslationStripView v = translationStripView(message, eff, s, [worth] { return worth; });
        // Compares the enum by number, so its order none, link, box has to stay 0, 1, 2 or this
        // table must change with it.
        QCOMPARE(int(v.kind), kind);
        QCOMPARE(v.linkText, link);
        QCOMPARE(v.needsAutoRun, autoRun);
    }
};

Q_DECLARE_METATYPE(quilta::TranslationState)

QUILTA_TEST(TranslationStoreTest)
QUILTA_TEST(TranslationStripTest)
#include "test_translation_store.moc"
