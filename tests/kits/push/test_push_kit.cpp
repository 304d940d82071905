// The push kit: its texts and language rule, the notification settings page (device card by
// status, one change per save with the page's language, rollback of a failed save, overlapping
// saves) and the notification types page (language table, master switch, locked types, entries
// that are not maps, rollback). The page's backend here is a small in-memory one whose saves the
// test releases one by one, so the order of answers is chosen by the test.
#include "kits/push/vareno_notification_settings_screen.h"
#include "kits/push/vareno_notification_types_screen.h"
#include "kits/push/vareno_push.h"
#include "core/base/fire_and_forget.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QJsonArray>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <deque>
#include <memory>

using namespace quilta;
using namespace quilta::test;

namespace {

// A save waits until the test releases it, with success or failure.
class PushGate : public QObject {
    Q_OBJECT
public:
    // Set by release() and read by a waiting save once it resumes.
    bool ok = true;
    // Lets a save that finds its gate already open go on without waiting. A signal emitted before
    // anyone waits for it is lost, so the flag has to remember it.
    bool released = false;
    // Both fields are written before the signal goes out, so a save that resumes because of it
    // already finds its result.
    void release(bool success) {
        ok = success;
        released = true;
        emit opened();
    }
signals:
    void opened();
};

// The test and the page share one instance through a shared_ptr, so a test can change the flags or
// release a gate while the page is in use.
class PushTestBackend : public VarenoPushBackend {
public:
    // The server's side of the state. It changes only when a save gets past its gate with success,
    // so during a held save it still has the old values while the page may already show the new
    // ones.
    QJsonObject document;
    // Read at each prefs() call, so a test can let the first load fail and a later one succeed.
    bool failLoad = false;
    // When false, savePrefs() runs through without suspending.
    bool holdSaves = false;
    // One entry per call: the changes by category key, then the language sent with them.
    QList<QPair<QJsonObject, QString>> saves;
    // In call order: gates.at(0) belongs to the first held save. The waiting coroutine holds its
    // gate too.
    std::deque<std::shared_ptr<PushGate>> gates;

    // The exception is kept in the task and comes out where the caller awaits it, not at the call
    // itself.
    QCoro::Task<QJsonObject> prefs() override {
        if (failLoad) throw std::runtime_error("offline");
        // A copy: GCC 12 moves from a member named in co_return.
        const QJsonObject copy = document;
        co_return copy;
    }

    // The parameters are taken by value because the coroutine can suspend: its frame then owns
    // them, while a reference could outlive the caller's object.
    QCoro::Task<QJsonObject> savePrefs(QJsonObject changes, QString lang) override {
        // Recorded before any waiting or failing, so a save that is still pending or fails later
        // is counted as well.
        saves.append({changes, lang});
        if (holdSaves) {
            auto gate = std::make_shared<PushGate>();
            // Stored before the wait, otherwise the test would have no way to reach the gate and
            // the save would never resume.
            gates.push_back(gate);
            if (!gate->released) co_await qCoro(gate.get(), &PushGate::opened);
            // Thrown before anything is applied, so a failed save leaves the document as it was.
            if (!gate->ok) throw std::runtime_error("save failed");
        }
        // Apply like the server does.
        QJsonArray categories = document.value(QStringLiteral("categories")).toArray();
        // toObject() gives a copy, so each changed category has to be written back with replace().
        // A category that the changes do not name gets an empty object and stays as it is:
        // {"messages": {"email": true}} touches email of messages and nothing in mentions.
        for (qsizetype i = 0; i < categories.size(); ++i) {
            QJsonObject c = categories.at(i).toObject();
            const QJsonObject ch = changes.value(c.value(QStringLiteral("key")).toString()).toObject();
            for (auto it = ch.begin(); it != ch.end(); ++it) c.insert(it.key(), it.value());
            categories.replace(i, c);
        }
        // The array is a copy as well and has to be put back. The answer is then the whole
        // document, not only the changed part.
        document.insert(QStringLiteral("categories"), categories);
        const QJsonObject copy = document;
        co_return copy;
    }
};

// The tests depend on these starting values: email of messages is the one channel that is off, so
// a click on it must send true, and security is the one locked category.
QJsonObject pushSampleDocument() {
    const auto cat = [](const char* key, bool push, bool email, bool locked = false) {
        QJsonObject c{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("label"), QString::fromLatin1(key)},
                      {QStringLiteral("push"), push}, {QStringLiteral("email"), email}};
        // An unlocked category has no "locked" key at all instead of a false one, so the page also
        // has to cope with its absence.
        if (locked) {
            c.insert(QStringLiteral("locked"), true);
            c.insert(QStringLiteral("locked_reason"), QStringLiteral("Always sent."));
        }
        return c;
    };
    return QJsonObject{{QStringLiteral("intro"), QStringLiteral("Choose.")},
                       {QStringLiteral("categories"), QJsonArray{cat("messages", true, false), cat("mentions", true, true),
                                                                 cat("security", true, true, true)}}};
}

// The page must have loaded, since the optional document is dereferenced unchecked. An unknown key
// gives false, the same as a channel that is off.
bool pushChannel(const VarenoNotificationSettingsScreen& page, const QString& key, const QString& channel) {
    for (const QJsonValue& c : page.document()->value(QStringLiteral("categories")).toArray())
        if (c.toObject().value(QStringLiteral("key")).toString() == key) return c.toObject().value(channel).toBool();
    return false;
}

// processEvents() alone does not reliably deliver deleteLater() outside an event loop, so those
// deletions are sent by hand; findChild() could otherwise still return a widget that is about to
// go. Handling one event can post another, hence several rounds, with a fixed number so that it
// always ends.
void pushSettle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An empty status stands for a device that reports nothing about push; the device card then shows
// the text for push not being available.
QCoro::Task<PushStatus> pushStatusNone() { co_return std::nullopt; }
QCoro::Task<PushStatus> pushStatusAuthorized() { co_return push_status::authorized; }
QCoro::Task<PushStatus> pushStatusDenied() { co_return push_status::denied; }
QCoro::Task<PushStatus> pushStatusProvisional() { co_return push_status::provisional; }
QCoro::Task<PushStatus> pushStatusUndetermined() { co_return push_status::notDetermined; }

}  // namespace

// Each page test builds its own backend and page. The page starts loading without a call from the
// test, so a test first waits for the document and then looks for rows.
class PushKitTest : public QObject {
    Q_OBJECT
private slots:
    // Without animations a check does not depend on how far a transition has run.
    void initTestCase() { setAnimationsEnabled(false); }

    // The display language and the save language are separate results. "FIL-PH" loses its region
    // and its upper case and shows Filipino texts, yet saves as "en"; "tl" does the same. "jp" is
    // accepted for Japanese, and both "-" and "_" separate a region. An unsupported or empty
    // language falls back to English.
    void textsByLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("saveLang");
        QTest::addColumn<QString>("title");
        QTest::newRow("jp") << "jp" << "ja" << "ja" << "通知";
        QTest::newRow("ja-JP") << "ja-JP" << "ja" << "ja" << "通知";
        QTest::newRow("pt_BR") << "pt_BR" << "pt" << "pt" << "Notificações";
        QTest::newRow("tl") << "tl" << "fil" << "en" << "Mga abiso";
        QTest::newRow("FIL-PH") << "FIL-PH" << "fil" << "en" << "Mga abiso";
        QTest::newRow("zh") << "zh" << "en" << "en" << "Notifications";
        QTest::newRow("empty") << "" << "en" << "en" << "Notifications";
    }
    void textsByLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, code);
        QFETCH(QString, saveLang);
        QFETCH(QString, title);
        const VarenoPushTexts t = VarenoPushTexts::of(lang);
        QCOMPARE(t.code(), code);
        QCOMPARE(t.saveLang(), saveLang);
        QCOMPARE(t.title(), title);
    }

    // Six cases but three outcomes: no status, or no query at all, gives the text without a
    // button; authorised and provisional both count as on; denied and not determined both offer
    // the button.
    void deviceCardByStatus_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("button");
        QTest::newRow("none (desktop)") << 0 << "Push is not available on this device right now. Email notices continue." << false;
        QTest::newRow("authorised") << 1 << "On" << false;
        QTest::newRow("provisional") << 2 << "On" << false;
        QTest::newRow("denied") << 3 << "Turned off on this device. Turn them on to receive push." << true;
        QTest::newRow("not determined") << 4 << "Turned off on this device. Turn them on to receive push." << true;
        QTest::newRow("kit default") << 5 << "Push is not available on this device right now. Email notices continue." << false;
    }
    void deviceCardByStatus() {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(bool, button);
        // The position in this array is the "which" column of the data table, so both must keep
        // the same order: 2 is provisional and 3 is denied. The last entry is an empty query, as
        // when the page is given none.
        const PushStatusQuery queries[] = {&pushStatusNone, &pushStatusAuthorized, &pushStatusProvisional, &pushStatusDenied,
                                           &pushStatusUndetermined, PushStatusQuery()};
        auto backend = std::make_shared<PushTestBackend>();
        backend->document = pushSampleDocument();
        VarenoNotificationSettingsScreen page(backend, QStringLiteral("en"), queries[which]);
        page.resize(800, 600);
        // The status and the document come from two separate calls, so the test waits for both.
        // statusKnown() must become true for an empty status too, or the first row would time out.
        QVERIFY(waitUntil([&] { return page.statusKnown() && !page.loading(); }, 3000));
        pushSettle();
        auto* card = page.findChild<QWidget*>(QStringLiteral("vareno-push-device"));
        QVERIFY(card);
        auto* state = page.findChild<QWidget*>(QStringLiteral("vareno-push-device-text"));
        QVERIFY(state);
        // Looked up as a plain widget and then cast, so a missing widget and one of another type
        // fail at different checks.
        auto* block = qobject_cast<TextBlock*>(state);
        QVERIFY(block);
        QCOMPARE(block->text(), text);
        QCOMPARE(page.findChild<QWidget*>(QStringLiteral("vareno-push-enable")) != nullptr, button);
    }

    void loadFailureAndRetry() {
        auto backend = std::make_shared<PushTestBackend>();
        backend->document = pushSampleDocument();
        backend->failLoad = true;
        VarenoNotificationSettingsScreen page(backend, QStringLiteral("en"), &pushStatusNone);
        QVERIFY(waitUntil([&] { return page.loadFailed(); }, 3000));
        // Cleared before the click, because the retry loads through prefs() again and would meet
        // the same failure.
        backend->failLoad = false;
        pushSettle();
        auto* retry = page.findChild<QAbstractButton*>(QStringLiteral("vareno-push-retry"));
        QVERIFY(retry);
        retry->click();
        // All three conditions are needed: the end of loading alone would also be true after a
        // second failure.
        QVERIFY(waitUntil([&] { return !page.loading() && !page.loadFailed() && page.document(); }, 3000));
    }

    // The save language is narrower than the page language: "fil" and "es" both go out as "en",
    // while "jp" is sent as "ja".
    void oneChangePerSaveWithLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("sent");
        QTest::newRow("jp") << "jp" << "ja";
        QTest::newRow("pt") << "pt" << "pt";
        QTest::newRow("Filipino goes as English") << "fil" << "en";
        QTest::newRow("es") << "es" << "en";
    }
    void oneChangePerSaveWithLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, sent);
        auto backend = std::make_shared<PushTestBackend>();
        backend->document = pushSampleDocument();
        VarenoNotificationSettingsScreen page(backend, lang, &pushStatusNone);
        // mouseClick() aims at the middle of the row, so the page gets a definite size first.
        page.resize(800, 600);
        QVERIFY(waitUntil([&] { return page.document().has_value(); }, 3000));
        pushSettle();
        auto* row = page.findChild<SettingsRow*>(QStringLiteral("vareno-push-messages-email"));
        QVERIFY(row);
        QVERIFY(!row->isOn());
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return backend->saves.size() == 1; }, 3000));
        // Compared as a whole object, so the check also fails if the page sends the unchanged push
        // value or another category along.
        QCOMPARE(backend->saves.at(0).first,
                 (QJsonObject{{QStringLiteral("messages"), QJsonObject{{QStringLiteral("email"), true}}}}));
        QCOMPARE(backend->saves.at(0).second, sent);
        // The recorded save only proves that the request went out; this waits until the page's own
        // document has the new value.
        QVERIFY(waitUntil([&] { return pushChannel(page, QStringLiteral("messages"), QStringLiteral("email")); }, 3000));
    }

    void lockedCategoryIsInert() {
        auto backend = std::make_shared<PushTestBackend>();
        backend->document = pushSampleDocument();
        VarenoNotificationSettingsScreen page(backend, QStringLiteral("en"), &pushStatusNone);
        page.resize(800, 600);
        QVERIFY(waitUntil([&] { return page.document().has_value(); }, 3000));
        pushSettle();
        auto* row = page.findChild<SettingsRow*>(QStringLiteral("vareno-push-security-push"));
        QVERIFY(row);
        QVERIFY(row->isOn());
        // The row has to show its value and still refuse input, so on and inert are checked
        // separately.
        QVERIFY(row->isInert());
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("vareno-push-lock-security")));
        QTest::mouseClick(row, Qt::LeftButton);
        // Events are run before counting, since a save started late by the click would otherwise
        // be missed.
        pushSettle();
        QCOMPARE(backend->saves.size(), 0);
    }

    // A failed save puts back its own switch; a save that succeeded meanwhile stays.
    void failedSaveUndoesOnlyItsOwnSwitch() {
        QWidget host;
        // The failure message needs a widget to appear on. The host is declared before the page
        // and so outlives it.
        messengerKey().attach(&host);
        auto backend = std::make_shared<PushTestBackend>();
        backend->document = pushSampleDocument();
        backend->holdSaves = true;
        VarenoNotificationSettingsScreen page(backend, QStringLiteral("en"), &pushStatusNone);
        QVERIFY(waitUntil([&] { return page.document().has_value(); }, 3000));
        // Neither call is awaited, so both saves are under way before either has an answer.
        fireAndForget(page.toggle(QStringLiteral("messages"), QStringLiteral("push"), false));   // will fail
        fireAndForget(page.toggle(QStringLiteral("mentions"), QStringLiteral("email"), false));  // will succeed
        // No events have run since the two calls, so toggle() has to reach the backend directly.
        // Gate 0 is the messages save and gate 1 the mentions save.
        QCOMPARE(backend->gates.size(), size_t(2));
        // The page shows both changes at once, before any answer.
        QVERIFY(!pushChannel(page, QStringLiteral("messages"), QStringLiteral("push")));
        QVERIFY(!pushChannel(page, QStringLiteral("mentions"), QStringLiteral("email")));
        // The later save answers first. Its answer is the whole server document, in which push of
        // messages is still on because the first save has not been applied.
        backend->gates.at(1)->release(true);
        pushSettle();
        QVERIFY(!pushChannel(page, QStringLiteral("mentions"), QStringLiteral("email")));
        // A rollback to a copy of the whole document from before the first toggle would also turn
        // email of mentions back on. Only the failed channel may return to its old value.
        backend->gates.at(0)->release(false);
        pushSettle();
        QVERIFY(pushChannel(page, QStringLiteral("messages"), QStringLiteral("push")));     // back on
        QVERIFY(!pushChannel(page, QStringLiteral("mentions"), QStringLiteral("email")));   // the success stays
        QVERIFY(messengerKey().currentBar());
        QCOMPARE(messengerKey().currentBar()->accessibleName(), QStringLiteral("Could not save. Please try again."));
        // Detached before the host is destroyed at the end of the test, as the messenger key lives
        // on and is used by other tests.
        messengerKey().attach(nullptr);
    }

    // withChannel() returns a changed copy and leaves its input alone, which is why the same
    // document serves both calls. Two categories share the key "a" and both must change; the third
    // has no key and must not match "a".
    void withChannelChangesEveryCategoryOfTheKey() {
        const QJsonObject doc{{QStringLiteral("categories"),
                               QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("a")}, {QStringLiteral("push"), true}},
                                          QJsonObject{{QStringLiteral("key"), QStringLiteral("a")}, {QStringLiteral("push"), true}},
                                          QJsonObject{{QStringLiteral("push"), true}}}}};
        const QJsonArray out =
            VarenoNotificationSettingsScreen::withChannel(doc, QStringLiteral("a"), QStringLiteral("push"), false)
                .value(QStringLiteral("categories"))
                .toArray();
        QCOMPARE(out.at(0).toObject().value(QStringLiteral("push")), QJsonValue(false));
        QCOMPARE(out.at(1).toObject().value(QStringLiteral("push")), QJsonValue(false));
        QCOMPARE(out.at(2).toObject().value(QStringLiteral("push")), QJsonValue(true));
        // A category without "key" saves under the empty key.
        const QJsonArray empty = VarenoNotificationSettingsScreen::withChannel(doc, QString(), QStringLiteral("push"), false)
                                     .value(QStringLiteral("categories"))
                                     .toArray();
        QCOMPARE(empty.at(2).toObject().value(QStringLiteral("push")), QJsonValue(false));
    }
};

// ---- Notification types ------------------------------------------------------------------------

namespace {

// What the fake load and save below answer with and what they were asked. They are free functions
// without state of their own, so they reach it through gTypes.
struct TypesScript {
    QJsonObject document;
    bool failSave = false;
    // One entry per save: the master value if it was sent, the changes by type key, and the
    // language.
    QList<std::tuple<std::optional<bool>, QJsonObject, QString>> saves;
    // The language of each load, in call order.
    QStringList loads;
};

// Valid only between init() and cleanup(); the load and save functions dereference it unchecked.
TypesScript* gTypes = nullptr;

QCoro::Task<QJsonObject> typesLoad(QString lang) {
    gTypes->loads.append(lang);
    const QJsonObject copy = gTypes->document;
    co_return copy;
}

// The call is recorded before it can fail. The answer is built with the page's own applied(), and
// gTypes->document is not updated, so each save starts from the same document.
QCoro::Task<QJsonObject> typesSave(std::optional<bool> general, QJsonObject changes, QString lang) {
    gTypes->saves.append({general, changes, lang});
    if (gTypes->failSave) throw std::runtime_error("save failed");
    co_return VarenoNotificationTypesScreen::applied(gTypes->document, changes, general);
}

// Each entry covers one case: no "enabled" key, which counts as on; a number as key; a locked type
// whose "enabled" says false; and an entry that is no object at all.
QJsonObject typesDocument(bool general) {
    return QJsonObject{
        {QStringLiteral("general"), general},
        {QStringLiteral("categories"),
         QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("messages")}, {QStringLiteral("label"), QStringLiteral("Messages")},
                                {QStringLiteral("description"), QStringLiteral("New messages")}},
                    QJsonObject{{QStringLiteral("key"), 7}, {QStringLiteral("label"), QStringLiteral("Numbered")},
                                {QStringLiteral("enabled"), false}},
                    QJsonObject{{QStringLiteral("key"), QStringLiteral("security")}, {QStringLiteral("label"), QStringLiteral("Security")},
                                {QStringLiteral("locked"), true}, {QStringLiteral("enabled"), false}},
                    QStringLiteral("not-a-map")}}};
}

}  // namespace

class PushTypesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so the recorded loads and saves start
    // empty each time.
    void init() {
        setAnimationsEnabled(false);
        gTypes = new TypesScript;
    }
    // The pages are locals of the test functions and are gone by now, so no page can still call
    // into the deleted script.
    void cleanup() {
        delete gTypes;
        gTypes = nullptr;
    }

    // This page has its own table, which differs from VarenoPushTexts: "jp" is not taken for
    // Japanese here, and "fil" and "tl" give "en" as the language itself, not only for saving.
    void languageTable_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("code");
        QTest::newRow("ja-JP") << "ja-JP" << "ja";
        QTest::newRow("pt-BR") << "pt-BR" << "pt";
        QTest::newRow("fil") << "fil" << "en";
        QTest::newRow("tl") << "tl" << "en";
        QTest::newRow("zh") << "zh" << "en";
        QTest::newRow("JA upper") << "JA" << "ja";
        QTest::newRow("jp is not ja here") << "jp" << "en";
    }
    void languageTable() {
        QFETCH(QString, lang);
        QFETCH(QString, code);
        QCOMPARE(VarenoNotificationTypesScreen::langOf(lang), code);
        gTypes->document = typesDocument(true);
        VarenoNotificationTypesScreen page(lang, &typesLoad, &typesSave);
        QVERIFY(waitUntil([&] { return page.document().has_value(); }, 3000));
        // Exactly one load, made with the resolved code and not with the language as passed in.
        QCOMPARE(gTypes->loads, QStringList{code});
    }

    // With the master off, messages shows as off and inert although its own entry does not switch
    // it off. The numbered type is off in both rows because its entry says so.
    void rowsByDocument_data() {
        QTest::addColumn<bool>("general");
        QTest::addColumn<bool>("messagesOn");
        QTest::addColumn<bool>("messagesInert");
        QTest::addColumn<bool>("numberedOn");
        QTest::newRow("master on") << true << true << false << false;
        QTest::newRow("master off") << false << false << true << false;
    }
    void rowsByDocument() {
        QFETCH(bool, general);
        QFETCH(bool, messagesOn);
        QFETCH(bool, messagesInert);
        QFETCH(bool, numberedOn);
        gTypes->document = typesDocument(general);
        VarenoNotificationTypesScreen page(QStringLiteral("en"), &typesLoad, &typesSave);
        page.resize(800, 600);
        QVERIFY(waitUntil([&] { return page.document().has_value(); }, 3000));
        pushSettle();
        auto* master = page.findChild<SettingsRow*>(QStringLiteral("rich-general"));
        QVERIFY(master);
        QCOMPARE(master->isOn(), general);
        auto* messages = page.findChild<SettingsRow*>(QStringLiteral("rich-messages"));
        QVERIFY(messages);
        QCOMPARE(messages->isOn(), messagesOn);
        QCOMPARE(messages->isInert(), messagesInert);
        QCOMPARE(messages->subtitle(), QStringLiteral("New messages"));
        // The numeric key 7 is turned into text for the row's name.
        auto* numbered = page.findChild<SettingsRow*>(QStringLiteral("rich-7"));
        QVERIFY(numbered);
        QCOMPARE(numbered->isOn(), numberedOn);
        // A locked type is on and inert whatever "enabled" and the master say.
        auto* security = page.findChild<SettingsRow*>(QStringLiteral("rich-security"));
        QVERIFY(security);
        QVERIFY(security->isOn());
        QVERIFY(security->isInert());
        QCOMPARE(security->subtitle(), QStringLiteral("Always on"));
        // Four entries, one of them not a map: three type rows.
        QCOMPARE(page.findChildren<SettingsRow*>().size(), 4);
    }

    void masterOffSendsGeneralOnly() {
        gTypes->document = typesDocument(true);
        VarenoNotificationTypesScreen page(QStringLiteral("pt-BR"), &typesLoad, &typesSave);
        page.resize(800, 600);
        QVERIFY(waitUntil([&] { return page.document().has_value(); }, 3000));
        pushSettle();
        QTest::mouseClick(page.findChild<SettingsRow*>(QStringLiteral("rich-general")), Qt::LeftButton);
        // The save is recorded when it starts, so the test also waits for saving() to end before
        // the page goes away.
        QVERIFY(waitUntil([&] { return gTypes->saves.size() == 1 && !page.saving(); }, 3000));
        // Compared with an optional that holds false, because "switched off" must differ from "not
        // sent", which is an empty optional.
        QVERIFY(std::get<0>(gTypes->saves.at(0)) == std::optional<bool>(false));
        QCOMPARE(std::get<1>(gTypes->saves.at(0)), QJsonObject());
        QCOMPARE(std::get<2>(gTypes->saves.at(0)), QStringLiteral("pt"));
    }

    // The reverse of the master case: the master value stays unset and the changes carry one key.
    // The value is a plain bool, {"messages": false}, unlike the settings page with its object of
    // channels per category. It is false because messages starts on without an "enabled" key.
    void typeSwitchSendsOneChangeAndKeepsOtherEntries() {
        gTypes->document = typesDocument(true);
        VarenoNotificationTypesScreen page(QStringLiteral("en"), &typesLoad, &typesSave);
        page.resize(800, 600);
        QVERIFY(waitUntil([&] { return page.document().has_value(); }, 3000));
        pushSettle();
        QTest::mouseClick(page.findChild<SettingsRow*>(QStringLiteral("rich-messages")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return gTypes->saves.size() == 1; }, 3000));
        QVERIFY(!std::get<0>(gTypes->saves.at(0)).has_value());
        QCOMPARE(std::get<1>(gTypes->saves.at(0)), (QJsonObject{{QStringLiteral("messages"), false}}));
        // The document is read only after the save has ended, so it is the state after the answer
        // that is checked.
        QVERIFY(waitUntil([&] { return !page.saving(); }, 3000));
        // The entry that is not a map stays in the document.
        QCOMPARE(page.document()->value(QStringLiteral("categories")).toArray().last(), QJsonValue(QStringLiteral("not-a-map")));
    }

    void failedSaveRollsBack() {
        QWidget host;
        messengerKey().attach(&host);
        gTypes->document = typesDocument(true);
        gTypes->failSave = true;
        VarenoNotificationTypesScreen page(QStringLiteral("ja"), &typesLoad, &typesSave);
        QVERIFY(waitUntil([&] { return page.document().has_value(); }, 3000));
        // A copy, taken before apply() changes the page's document, so there is something
        // independent to compare with.
        const QJsonObject before = *page.document();
        // An empty change set with false is what a click on the master switch sends.
        fireAndForget(page.apply(QJsonObject(), false));
        QVERIFY(waitUntil([&] { return !page.saving(); }, 3000));
        // The whole document is compared, so the master value, the types and the entry that is not
        // a map must all be back.
        QCOMPARE(*page.document(), before);
        QVERIFY(messengerKey().currentBar());
        // The message follows the page's language, here Japanese.
        QCOMPARE(messengerKey().currentBar()->accessibleName(), QStringLiteral("保存できませんでした。もう一度お試しください。"));
        messengerKey().attach(nullptr);
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the generated moc code has to be included
// below, after their definitions.
QUILTA_TEST(PushKitTest)
QUILTA_TEST(PushTypesTest)

#include "test_push_kit.moc"
