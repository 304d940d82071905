/*
 * Checks how translation preferences are read from a server summary, worked out for a conversation
 * and saved. TranslationPrefs is one object shared by the whole process, so it is reset before and
 * after each test, and the interface language, also global, is set back to English in init().
 * State enters directly through apply(), or through reload() and the two save methods, which talk
 * to a fake chat server with scripted replies and recorded requests. A save changes the local
 * state before the server answers, and a failed one takes back its own change without touching
 * what other saves did meanwhile.
 */
#include "core/net/api_test_env.h"
#include "chat/engine/translation_prefs.h"
#include "core/text/app_lang.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

using namespace quilta;
using quilta::test::ApiTestEnv;
using quilta::test::Reply;
using quilta::test::Route;

// Lets a Reply be a column of the data tables, as QTest passes column values through Qt's
// meta-type system. The macro has to stand outside any namespace and before the first use of the
// type as a column.
Q_DECLARE_METATYPE(quilta::test::Reply)

namespace {

const Route kRead = Route::chatAction(QStringLiteral("translation_prefs"));
const Route kSet = Route::chatAction(QStringLiteral("translation_prefs_set"));

// Builds the shape that both apply() and the "summary" field of a reply use. The keys of convs are
// conversation ids written as text.
QJsonObject summary(bool globalAuto, const QString& target, const QJsonObject& convs = {}) {
    return QJsonObject{{"global", QJsonObject{{"auto", globalAuto}, {"target_lang", target}}}, {"conversations", convs}};
}

// The names of the form fields after "action" and "client_state", in order.
QStringList fieldNames(const quilta::test::RecordedRequest& r) {
    QStringList names;
    for (const auto& f : r.form) names << f.first;
    // These two are not what the tests are about. Removing them leaves the order of the other
    // fields intact, so comparing the list shows missing, extra and misplaced fields at once.
    names.removeAll(QStringLiteral("action"));
    names.removeAll(QStringLiteral("client_state"));
    return names;
}

}  // namespace

class TranslationPrefsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ApiTestEnv> env_;
    TranslationPrefs& prefs() { return TranslationPrefs::I(); }
private slots:
    void init() {
        env_ = std::make_unique<ApiTestEnv>();
        env_->signIn(QStringLiteral("tok"));
        TranslationPrefs::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
    }
    // The shared object outlives env_, so it is reset while the environment is still there, and
    // its state does not reach the next test.
    void cleanup() {
        TranslationPrefs::resetForTest();
        env_.reset();
    }

    void readsConversationEntries_data() {
        QTest::addColumn<QJsonValue>("entry");
        QTest::addColumn<QString>("autoMode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("sendAuto");
        QTest::addColumn<QString>("sendLang");
        QTest::newRow("full") << QJsonValue(QJsonObject{{"auto", "always"}, {"target_lang", "ja"}, {"send_auto", true}, {"send_lang", "pt"}})
                              << "always" << "ja" << true << "pt";
        QTest::newRow("never") << QJsonValue(QJsonObject{{"auto", "never"}}) << "never" << "" << false << "";
        // Just the texts "always" and "never" are taken as an own choice. Any other text, a
        // boolean or a missing value means that the conversation follows the global setting.
        QTest::newRow("other auto follows global") << QJsonValue(QJsonObject{{"auto", "sometimes"}}) << "global" << "" << false << "";
        QTest::newRow("boolean auto follows global") << QJsonValue(QJsonObject{{"auto", true}}) << "global" << "" << false << "";
        // Values of the wrong type are converted where that makes sense: the text "1" counts as
        // true for send_auto, and the number 5 becomes the language text "5".
        QTest::newRow("lenient values") << QJsonValue(QJsonObject{{"send_auto", "1"}, {"target_lang", 5}}) << "global" << "5" << true << "";
        QTest::newRow("empty") << QJsonValue(QJsonObject{}) << "global" << "" << false << "";
    }
    void readsConversationEntries() {
        QFETCH(QJsonValue, entry);
        QFETCH(QString, autoMode);
        QFETCH(QString, target);
        QFETCH(bool, sendAuto);
        QFETCH(QString, sendLang);
        prefs().apply(summary(false, "", QJsonObject{{"12", entry}}));
        // The entry must exist even in the "empty" row, where all its values are defaults. Looking
        // at of(12) alone could not show this, since an unknown conversation gives the same
        // defaults.
        QVERIFY(prefs().conversations().contains(12));
        const ConvTranslation c = prefs().of(12);
        QCOMPARE(c.autoMode, autoMode);
        QCOMPARE(c.targetLang, target);
        QCOMPARE(c.sendAuto, sendAuto);
        QCOMPARE(c.sendLang, sendLang);
    }

    // Keys must be positive whole numbers, which rules out "0", "abc" and "-4", and values must be
    // objects, which rules out 9 and 10. One bad entry does not spoil the rest: conversation 11
    // and the global part are still read.
    void skipsBadKeysAndValues() {
        prefs().apply(summary(true, "pt",
                              QJsonObject{{"0", QJsonObject{{"auto", "always"}}},
                                          {"abc", QJsonObject{{"auto", "always"}}},
                                          {"-4", QJsonObject{{"auto", "always"}}},
                                          {"9", "always"},
                                          {"10", QJsonValue::Null},
                                          {"11", QJsonObject{{"auto", "never"}}}}));
        QCOMPARE(prefs().conversations().keys(), QList<qint64>{11});
        QCOMPARE(prefs().globalAuto(), true);
        QCOMPARE(prefs().globalTargetLang(), "pt");
    }

    void resetsOnNullAndNotifies_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("list") << QJsonValue(QJsonArray{1});
        QTest::newRow("text") << QJsonValue("summary");
        QTest::newRow("empty object") << QJsonValue(QJsonObject{});
        QTest::newRow("global not a map") << QJsonValue(QJsonObject{{"global", "yes"}, {"conversations", QJsonArray{}}});
    }
    void resetsOnNullAndNotifies() {
        QFETCH(QJsonValue, value);
        // The first summary sets all three parts to something other than their defaults, so that
        // the checks below can tell a reset from no change.
        prefs().apply(summary(true, "ja", QJsonObject{{"3", QJsonObject{{"auto", "always"}}}}));
        // Made after the first apply(), so that the count of 1 belongs to the second one alone.
        // Listeners hear of the reset once, not once per field.
        QSignalSpy spy(&prefs(), &TranslationPrefs::changed);
        prefs().apply(value);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(prefs().globalAuto(), false);
        QCOMPARE(prefs().globalTargetLang(), "");
        QVERIFY(prefs().conversations().isEmpty());
    }

    // The conversation's own "never" or "always" beats the global switch in both directions; with
    // "global" the switch decides.
    void effectiveAuto_data() {
        QTest::addColumn<QString>("autoMode");
        QTest::addColumn<bool>("globalAuto");
        QTest::addColumn<bool>("expected");
        QTest::newRow("never beats global on") << "never" << true << false;
        QTest::newRow("always beats global off") << "always" << false << true;
        QTest::newRow("global on") << "global" << true << true;
        QTest::newRow("global off") << "global" << false << false;
    }
    void effectiveAuto() {
        QFETCH(QString, autoMode);
        QFETCH(bool, globalAuto);
        QFETCH(bool, expected);
        // The send settings are given on the conversation and must come out unchanged in all rows,
        // whatever becomes of automatic translation.
        prefs().apply(summary(globalAuto, "", QJsonObject{{"5", QJsonObject{{"auto", autoMode}, {"send_auto", true}, {"send_lang", "vi"}}}}));
        const EffectiveTranslation e = prefs().effective(5);
        QCOMPARE(e.autoTranslate, expected);
        QCOMPARE(e.sendAuto, true);
        QCOMPARE(e.sendLang, "vi");
    }

    // The target is looked for in three steps: the conversation's own language, then the global
    // one, then one derived from the interface language. In that last step "ja" and "pt" stand for
    // themselves, while "vi" and "zh" both give "en".
    void effectiveTarget_data() {
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("global");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own choice") << "en" << "pt" << "ja" << "ja";
        QTest::newRow("global choice") << "en" << "pt" << "" << "pt";
        QTest::newRow("vietnamese ui") << "vi" << "" << "" << "en";
        QTest::newRow("japanese ui") << "ja" << "" << "" << "ja";
        QTest::newRow("portuguese ui") << "pt" << "" << "" << "pt";
        QTest::newRow("chinese ui") << "zh" << "" << "" << "en";
    }
    void effectiveTarget() {
        QFETCH(QString, ui);
        QFETCH(QString, global);
        QFETCH(QString, own);
        QFETCH(QString, expected);
        AppLang::code().set(ui);
        prefs().apply(summary(false, global, QJsonObject{{"5", QJsonObject{{"target_lang", own}}}}));
        QCOMPARE(prefs().effective(5).targetLang, expected);
        // A conversation without an entry must resolve like one with an empty target. The first
        // row is left out because there "ja" belongs to conversation 5 alone, and 999 would get
        // the global "pt".
        if (own.isEmpty()) QCOMPARE(prefs().effective(999).targetLang, expected);
        // Asking for an unknown conversation gives a default value, so callers need no check of
        // their own.
        QCOMPARE(prefs().of(999), ConvTranslation());
    }

    // The summary lies inside the reply under "summary", and reload() hands it on so that the
    // global part and the conversations are both replaced.
    void reloadAppliesSummary() {
        AppLang::code().set("ja");
        env_->servers.chat().on(kRead, Reply::json(QJsonObject{{"summary", summary(true, "en", QJsonObject{{"4", QJsonObject{{"auto", "never"}}}})}}));
        QCoro::waitFor(prefs().reload());
        QCOMPARE(prefs().globalAuto(), true);
        QCOMPARE(prefs().of(4).autoMode, "never");
        const auto req = env_->servers.chat().lastRequest();
        // The preferences are read for the whole account, not for one conversation, and the
        // request says so with id 0.
        QCOMPARE(req.formValue("conversation_id"), "0");
        QCOMPARE(req.formValue("ui_lang"), "ja");  // not the servers' usual "jp"
        QCOMPARE(req.bearerToken(), QByteArray("tok"));
    }

    void reloadFailuresAreIgnored_data() {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("500") << Reply::error(500, "boom");
        QTest::newRow("dropped") << Reply::drop();
        QTest::newRow("no summary") << Reply::json(QJsonObject{{"ok", true}});
        QTest::newRow("null summary") << Reply::json(QJsonObject{{"summary", QJsonValue::Null}});
        QTest::newRow("not json") << Reply::text("<html>");
    }
    // A failed reload leaves the preferences as they were and throws nothing. A reply with a
    // missing or null summary belongs here too: given to apply(), null would clear everything, so
    // reload() has to stop before that. The state is set to true and "pt" first, because defaults
    // could not show the difference.
    void reloadFailuresAreIgnored() {
        QFETCH(Reply, reply);
        prefs().apply(summary(true, "pt"));
        env_->servers.chat().on(kRead, reply);
        QCoro::waitFor(prefs().reload());
        QCOMPARE(prefs().globalAuto(), true);
        QCOMPARE(prefs().globalTargetLang(), "pt");
    }

    void saveGlobalSendsOnlyGivenFields() {
        AppLang::code().set("pt");
        prefs().apply(summary(true, "en"));
        // The delay keeps the request open, so the check right after the call sees the local
        // change and not an effect of the reply.
        env_->servers.chat().on(kSet, Reply::json(QJsonObject{{"ok", true}}).after(30));
        auto task = prefs().saveGlobal(std::nullopt, QStringLiteral("ja"));
        QCOMPARE(prefs().globalTargetLang(), "ja");  // at once
        // An empty optional means that the save worked; a failed one returns the text to show to
        // the user.
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QString>());
        const auto req = env_->servers.chat().lastRequest();
        // The switch was passed as std::nullopt, so no "auto" field may be sent. Sending its
        // current value could overwrite a change made elsewhere.
        QCOMPARE(fieldNames(req), (QStringList{"scope", "target_lang", "ui_lang"}));
        QCOMPARE(req.formValue("scope"), "global");
        QCOMPARE(req.formValue("target_lang"), "ja");
        QCOMPARE(req.formValue("ui_lang"), "pt");
        // The reply carries no summary, so the local state simply stays: the target is new and the
        // switch is still on, as it was before.
        QCOMPARE(prefs().globalAuto(), true);
    }

    void saveGlobalSendsAutoAsNumber() {
        // This reply carries a summary, which takes the place of the local state. The target "vi"
        // was not part of the save, so it can only come from there.
        env_->servers.chat().on(kSet, Reply::json(QJsonObject{{"summary", summary(true, "vi")}}));
        QCOMPARE(QCoro::waitFor(prefs().saveGlobal(true, std::nullopt)), std::optional<QString>());
        QCOMPARE(env_->servers.chat().lastRequest().formValue("auto"), "1");
        QCOMPARE(fieldNames(env_->servers.chat().lastRequest()), (QStringList{"scope", "auto", "ui_lang"}));
        QCOMPARE(prefs().globalTargetLang(), "vi");  // the server's summary
        // An explicit false differs from a value that was not given: it is sent as "0" instead of
        // being left out.
        QCOMPARE(QCoro::waitFor(prefs().saveGlobal(false, "en")), std::optional<QString>());
        QCOMPARE(env_->servers.chat().lastRequest().formValue("auto"), "0");
    }

    // A change holds just the fields to be altered. Turning send_auto off sends that one setting,
    // and the entry keeps its mode and both languages.
    void saveConversationKeepsOtherFields() {
        prefs().apply(summary(false, "", QJsonObject{{"8", QJsonObject{{"auto", "always"}, {"target_lang", "ja"}, {"send_auto", true}, {"send_lang", "en"}}}}));
        env_->servers.chat().on(kSet, Reply::json(QJsonObject{{"ok", true}}));
        ConvTranslationChange change;
        change.sendAuto = false;
        QCOMPARE(QCoro::waitFor(prefs().saveConversation(8, change)), std::optional<QString>());
        const auto req = env_->servers.chat().lastRequest();
        QCOMPARE(fieldNames(req), (QStringList{"scope", "conversation_id", "send_auto", "ui_lang"}));
        QCOMPARE(req.formValue("scope"), "conversation");
        QCOMPARE(req.formValue("conversation_id"), "8");
        QCOMPARE(req.formValue("send_auto"), "0");
        const ConvTranslation c = prefs().of(8);
        QCOMPARE(c.autoMode, "always");
        QCOMPARE(c.targetLang, "ja");
        QCOMPARE(c.sendAuto, false);
        QCOMPARE(c.sendLang, "en");
    }

    void saveConversationAllFieldsInOrder() {
        env_->servers.chat().on(kSet, Reply::json(QJsonObject{}));
        ConvTranslationChange change;
        // The members are filled in a different order from the one expected on the wire, which
        // shows that the order of the form fields is fixed by the save and not by the caller.
        change.sendLang = "pt";
        change.autoMode = "never";
        change.sendAuto = true;
        change.targetLang = "en";
        QCOMPARE(QCoro::waitFor(prefs().saveConversation(3, change)), std::optional<QString>());
        const auto req = env_->servers.chat().lastRequest();
        QCOMPARE(fieldNames(req), (QStringList{"scope", "conversation_id", "auto", "target_lang", "send_auto", "send_lang", "ui_lang"}));
        QCOMPARE(req.formValue("auto"), "never");
        QCOMPARE(prefs().of(3).autoMode, "never");
    }

    void failedSaveRestoresAndExplains_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("text");
        // A "message" from the server is shown as it is. The row below has an error code such as
        // "bad_lang" but no message, so the user gets a general text in the interface language
        // instead.
        QTest::newRow("server message") << Reply::json(QJsonObject{{"message", "Language not allowed"}}, 422) << "en" << "Language not allowed";
        QTest::newRow("error without message") << Reply::error(400, "bad_lang") << "en" << "Could not save. Try again.";
        QTest::newRow("transport") << Reply::drop() << "en" << "Could not save. Try again.";
        QTest::newRow("japanese") << Reply::error(500) << "ja" << "保存できませんでした。もう一度お試しください。";
        QTest::newRow("portuguese") << Reply::error(500) << "pt" << "Não deu para salvar. Tente de novo.";
    }
    // Runs three failing saves in a row: a global one, one for a conversation with an entry and
    // one for a conversation without. After each of them the state must be what it was before.
    void failedSaveRestoresAndExplains() {
        QFETCH(Reply, reply);
        QFETCH(QString, ui);
        QFETCH(QString, text);
        AppLang::code().set(ui);
        prefs().apply(summary(true, "pt", QJsonObject{{"2", QJsonObject{{"auto", "never"}}}}));
        env_->servers.chat().on(kSet, reply);
        QSignalSpy spy(&prefs(), &TranslationPrefs::changed);
        QCOMPARE(QCoro::waitFor(prefs().saveGlobal(false, "en")), std::optional<QString>(text));
        QCOMPARE(prefs().globalAuto(), true);
        QCOMPARE(prefs().globalTargetLang(), "pt");
        ConvTranslationChange change;
        change.autoMode = "always";
        QCOMPARE(QCoro::waitFor(prefs().saveConversation(2, change)), std::optional<QString>(text));
        QCOMPARE(prefs().of(2).autoMode, "never");
        // Conversation 77 has no entry, and the local change creates one. Undoing has to remove it
        // again; an entry with default values left behind would still be found by contains().
        ConvTranslationChange fresh;
        fresh.sendAuto = true;
        QCOMPARE(QCoro::waitFor(prefs().saveConversation(77, fresh)), std::optional<QString>(text));
        QVERIFY(!prefs().conversations().contains(77));
        // Three saves with two signals each make 6. Listeners need the second signal too, or they
        // would go on showing the value that was taken back.
        QCOMPARE(spy.count(), 6);  // each change and each undo
    }

    // A failed save undoes only its own change: a save to another conversation that succeeded
    // meanwhile stays.
    void failedSaveKeepsOverlappingSuccess() {
        // The answer depends on the conversation: the save for 1 fails after 80 ms, the one for 2
        // succeeds at once. This way the second save starts and ends while the first is still
        // open.
        env_->servers.chat().on(kSet, [](const quilta::test::RecordedRequest& r) {
            return r.formValue("conversation_id") == "1" ? Reply::error(500).after(80) : Reply::json(QJsonObject{{"ok", true}});
        });
        ConvTranslationChange a;
        a.autoMode = "always";
        auto first = prefs().saveConversation(1, a);
        ConvTranslationChange b;
        b.targetLang = "ja";
        QCOMPARE(QCoro::waitFor(prefs().saveConversation(2, b)), std::optional<QString>());
        // Only now is the first save waited for, so its undo runs after the second one has
        // succeeded. Restoring a copy of all preferences taken at the start would lose "ja" on
        // conversation 2.
        QVERIFY(QCoro::waitFor(std::move(first)).has_value());
        QVERIFY(!prefs().conversations().contains(1));
        QCOMPARE(prefs().of(2).targetLang, "ja");
    }

    // Both saves touch the global part, so the undo has to work field by field. Starting from off
    // and "pt", the first save makes it on and "ja", and the second changes the target to "en".
    // When the first fails, the switch goes back to off, but the target is no longer the "ja" it
    // had set and stays "en".
    void failedGlobalSaveKeepsLaterSuccess() {
        prefs().apply(summary(false, "pt"));
        env_->servers.chat().on(kSet, [](const quilta::test::RecordedRequest& r) {
            // The first save is recognised by its target "ja" and fails late, after the second one
            // has been accepted.
            return r.formValue("target_lang") == "ja" ? Reply::error(500).after(80) : Reply::json(QJsonObject{{"ok", true}});
        });
        auto first = prefs().saveGlobal(true, QStringLiteral("ja"));
        QCOMPARE(QCoro::waitFor(prefs().saveGlobal(std::nullopt, QStringLiteral("en"))), std::optional<QString>());
        QVERIFY(QCoro::waitFor(std::move(first)).has_value());
        QCOMPARE(prefs().globalTargetLang(), "en");  // the later save stands
        QCOMPARE(prefs().globalAuto(), false);       // the failed save's own change is undone
    }
};

QUILTA_TEST(TranslationPrefsTest)
#include "test_translation_prefs.moc"
