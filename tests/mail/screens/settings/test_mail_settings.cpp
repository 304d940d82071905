// The mail settings' data side against the fake mail server: the controller's save order and
// outcomes, overlapping replies, a page closed during its save; the language tab's account code;
// the profile page's bodies, time zone and photo; the AI page's block and its key; and the texts
// every settings page shows, in all seven languages.
#include "core/base/fire_and_forget.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_ai_page.h"
#include "mail/screens/settings/settings_general_tab.h"
#include "mail/screens/settings/settings_profile_page.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/mail_settings_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtCore/QBuffer>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

// QJsonObject keeps its keys sorted, so that is the order passed on here. It suits the save rows,
// which have at most one key; where several keys matter, their order would be alphabetical.
quilta::OrderedJsonObject settingsOrdered(const QJsonObject& o) { return quilta::OrderedJsonObject::fromJsonObject(o); }

// Shortens each request to its method and the path after the common prefix: a POST to
// /api/mobile/v1/settings reads "POST settings". The prefix is cut by its length of 15 characters
// without being compared, so this fits only requests under it.
QStringList settingsPaths(const QList<RecordedRequest>& rs) {
    QStringList out;
    for (const RecordedRequest& r : rs) out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path.mid(QStringLiteral("/api/mobile/v1/").size());
    return out;
}

// Every message the process logs while alive.
struct SettingsLogCapture {
    // A message handler is a plain function with no object behind it, so the lines live in a
    // static list. All captures share that list, which means only one may be alive at a time.
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    // The category can be null, and then the line starts with a space. Messages are stored and not
    // passed to the previous handler, so they are missing from the normal output while a capture
    // lives.
    static void handler(QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
        lines().append(QString::fromLatin1(ctx.category ? ctx.category : "") + QLatin1Char(' ') + msg);
    }
    QtMessageHandler previous;
    SettingsLogCapture() {
        lines().clear();
        previous = qInstallMessageHandler(&SettingsLogCapture::handler);
        // Turns on the info level of the network category, so that its lines are also among those
        // searched for the key.
        QLoggingCategory::setFilterRules(QStringLiteral("LETTRA-NET.info=true"));
    }
    // A failing check returns from the test early; as a destructor this still puts the earlier
    // handler back.
    ~SettingsLogCapture() { qInstallMessageHandler(previous); }
};

}  // namespace

// In these tests the environment is created first, then the Ctl, then the page or tab that points
// to it. Keep that order: destruction runs backwards, so nothing outlives what it refers to.
class MailSettingsCtlTest : public QObject {
    Q_OBJECT
private slots:
    // "fail" is how many saves the server refuses, "requests" the exact calls in order, and
    // "bumps" the expected rise of the state's revision, which is also the number of Ctl::changed
    // signals.
    void save_data() {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("reloadMe");
        QTest::addColumn<int>("fail");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<int>("bumps");
        QTest::addColumn<QString>("nameAfter");
        // Even with reloadMe set, an empty map sends nothing, not even "GET me". It still counts
        // as a success and shows the saved message.
        QTest::newRow("empty map: nothing sent") << QJsonObject{} << true << 0 << QStringList{} << 0 << QStringLiteral("Ana Lima");
        QTest::newRow("plain save") << QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Ana B")}} << false << 0
                                    << QStringList{QStringLiteral("POST settings")} << 1 << QStringLiteral("Ana B");
        QTest::newRow("reloadMe: me before the bump") << QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Ana C")}} << true << 0
                                                      << QStringList{QStringLiteral("POST settings"), QStringLiteral("GET me")} << 1
                                                      << QStringLiteral("Ana C");
        // reloadMe is set here too, but a refused save stops the sequence: no "GET me", no bump,
        // and the name stays "Ana Lima".
        QTest::newRow("failure keeps the document") << QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Ana D")}} << true << 1
                                                    << QStringList{QStringLiteral("POST settings")} << 0 << QStringLiteral("Ana Lima");
    }
    void save() {
        QFETCH(QJsonObject, changes);
        QFETCH(bool, reloadMe);
        QFETCH(int, fail);
        QFETCH(QStringList, requests);
        QFETCH(int, bumps);
        QFETCH(QString, nameAfter);
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        QVERIFY(ctl.settings());
        // The refusals are set and the request list is emptied only after the Ctl has loaded, so
        // the load neither fails nor appears among the compared requests.
        env.backend.failSettingsSaves = fail;
        env.clearRequests();
        int notified = 0;
        connect(&ctl, &Ctl::changed, this, [&notified] { ++notified; });
        // The revision at the moment "me" is re-read must still be the old one.
        const int rev0 = env.state().rev();
        // -1 stands for "not seen yet". The handler records the revision only at the first change
        // where the name of "me" is no longer "Ana Lima"; a later bump cannot overwrite it,
        // because the value is then no longer negative.
        int revAtMe = -1;
        connect(&env.state(), &AppState::changed, this, [&] {
            if (revAtMe < 0 && env.state().me() && env.state().me()->displayName != QLatin1String("Ana Lima")) revAtMe = env.state().rev();
        });
        QWidget page;
        // The message bar is a single shared object, so a message left by an earlier row could
        // satisfy the checks below if it were not reset.
        MailMessageBar::I().resetForTest();
        const bool ok = runTask(submit(QPointer<QWidget>(&page), QPointer<Ctl>(&ctl), settingsOrdered(changes), reloadMe));
        QCOMPARE(settingsPaths(env.sent()), requests);
        QCOMPARE(env.state().rev() - rev0, bumps);
        QCOMPARE(ctl.settings()->displayName, nameAfter);
        QCOMPARE(ok, fail == 0);
        QCOMPARE(notified, bumps);
        // Only a successful, non-empty save with reloadMe fetches "me" again. In that case the new
        // name must arrive while the revision still equals rev0, so whoever reacts to the bump
        // already finds the new "me".
        if (reloadMe && fail == 0 && !changes.isEmpty()) QCOMPARE(revAtMe, rev0);
        QVERIFY(MailMessageBar::I().current());
        QCOMPARE(MailMessageBar::I().current()->error, fail != 0);
        if (fail == 0) QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("set_saved")));
    }

    // Closing the page silences the message and makes submit return false, but the save itself is
    // not lost: the Ctl still takes over the company name from the reply.
    void closedPageGetsNoToast() {
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        // The reply is held for 300 ms and the page closes at 50 ms, so the close falls between
        // request and reply.
        env.backend.settingsDelayMs = {300};
        auto* page = new QWidget;
        MailMessageBar::I().resetForTest();
        // A QCoro task starts running when it is called and stops at its first wait, so the save
        // is already under way before the timer is set.
        QCoro::Task<bool> task = submit(QPointer<QWidget>(page), QPointer<Ctl>(&ctl),
                                        quilta::OrderedJsonObject{{QStringLiteral("company"), QStringLiteral("Late Ltd")}});
        // The page is the timer's context, so the callback would be dropped if the page were
        // destroyed first.
        QTimer::singleShot(50, page, [page] { closePage(page); });
        const bool ok = runTask(std::move(task));
        QVERIFY(!ok);
        QVERIFY(!MailMessageBar::I().current());
        QCOMPARE(ctl.settings()->company, QStringLiteral("Late Ltd"));
        delete page;
    }

    // Two saves overlap and their replies arrive in reverse order. The Ctl takes each reply as it
    // comes, so the title goes from "Second" back to "First".
    void lastReplyWins() {
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        // The delays are used in request order: the first save waits 400 ms, the second is
        // answered at once.
        env.backend.settingsDelayMs = {400, 0};
        QCoro::Task<SaveResult> slow = ctl.save(quilta::OrderedJsonObject{{QStringLiteral("jobTitle"), QStringLiteral("First")}});
        // The second save may start only when the server has counted the first; otherwise the two
        // could swap delays and the replies would no longer cross.
        QVERIFY(waitUntil([&env] { return env.settingsPosts() == 1; }, 5000));
        QCoro::Task<SaveResult> fast = ctl.save(quilta::OrderedJsonObject{{QStringLiteral("jobTitle"), QStringLiteral("Second")}});
        // The task started last is awaited first, so "Second" can be checked before the delayed
        // reply replaces it.
        QVERIFY(runTask(std::move(fast)).ok());
        QCOMPARE(ctl.settings()->jobTitle, QStringLiteral("Second"));
        QVERIFY(runTask(std::move(slow)).ok());
        // The server stored "Second" last, but the reply that arrived last carried "First".
        QCOMPARE(ctl.settings()->jobTitle, QStringLiteral("First"));
        QVERIFY(env.backend.settingsDocument().value(QStringLiteral("jobTitle")) == QStringLiteral("Second"));
    }

    // A refresh that fails after a good load keeps the loaded settings, sets no error and does not
    // leave the Ctl marked as loading.
    void refreshFailureIsSilent() {
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        env.mailOffline();
        env.state().cache();
        runTask(ctl.refresh());
        QVERIFY(ctl.settings());
        QVERIFY(!ctl.error());
        QVERIFY(!ctl.loading());
    }

    // "choice" is what is picked on the device, "stored" the account's language before it, and
    // "sent" the code posted for the account. The codes can differ: "pt" is sent as "pt-BR" and
    // "vi" as "en".
    void languageChoice_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("canSwitch");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");  // empty: nothing
        QTest::newRow("pt") << "pt" << true << "en" << "pt-BR";
        QTest::newRow("ja") << "ja" << true << "en" << "ja";
        QTest::newRow("fil") << "fil" << true << "en" << "fil";
        // The account code for "zh" is "en", which is already stored, so there is nothing to post.
        // The next row has "ja" stored, and there the same code "en" is sent.
        QTest::newRow("zh, account already en") << "zh" << true << "en" << "";
        QTest::newRow("vi, account ja") << "vi" << true << "ja" << "en";
        // Following the system clears the device's choice and leaves the account alone, even
        // though its "ja" may differ from the system's language.
        QTest::newRow("system") << "system" << true << "ja" << "";
        // Without permission to switch, the choice still applies on this device; only the post to
        // the account is left out.
        QTest::newRow("cannot switch") << "pt" << false << "en" << "";
    }
    void languageChoice() {
        QFETCH(QString, choice);
        QFETCH(bool, canSwitch);
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        s.insert(QStringLiteral("canSwitchInterfaceLanguage"), canSwitch);
        s.insert(QStringLiteral("language"), stored);
        env.startWith(s);
        // The device starts on "es", which no row picks, so each first pick is a real change.
        env.state().setLanguage(QStringLiteral("es"));
        Ctl ctl;
        env.loadCtl(ctl);
        LanguageTab tab(&ctl);
        QCOMPARE(tab.value(), QStringLiteral("es"));
        env.clearRequests();
        runTask(tab.pick(choice));
        QCOMPARE(tab.value(), choice);
        // "system" is not kept as a word: the state then holds no language at all.
        QCOMPARE(env.state().language(), choice == QLatin1String("system") ? std::nullopt : std::optional<QString>(choice));
        if (sent.isEmpty()) {
            QCOMPARE(env.settingsPosts(), 0);
        } else {
            // The body is compared byte for byte, so it must hold the language key alone, with no
            // other setting sent along.
            QCOMPARE(env.lastSettingsBody(), QByteArray("{\"language\":\"") + sent.toUtf8() + "\"}");
        }
        // The same choice again does nothing at all.
        env.clearRequests();
        runTask(tab.pick(choice));
        QCOMPARE(env.sent().size(), 0);
        // Ends with no language set on the device, the same state that picking "system" leaves.
        env.state().setLanguage(std::nullopt);
    }
};

// The pages are built after loadCtl, so they start from a filled Ctl. They are never shown, which
// limits what can be asked of their widgets: isVisible() would be false for each of them.
class MailSettingsPagesTest : public QObject {
    Q_OBJECT
private slots:
    // Only fields that differ from the stored settings belong in the body, and when none differs
    // no request is made. The expected bodies are raw bytes, so key order counts as well.
    void profileBody_data() {
        QTest::addColumn<QString>("storedZone");
        QTest::addColumn<QStringList>("edits");  // key=value
        QTest::addColumn<QString>("zone");       // picker choice, empty: untouched
        QTest::addColumn<QByteArray>("body");    // empty: no request
        QTest::newRow("nothing changed") << "America/Sao_Paulo" << QStringList{} << "" << QByteArray();
        // The spaces around "Ana Maria" are trimmed and "am" becomes "AM" before they are sent.
        QTest::newRow("name and initials") << "America/Sao_Paulo" << QStringList{"displayName= Ana Maria ", "initials=am"} << ""
                                           << QByteArray("{\"displayName\":\"Ana Maria\",\"initials\":\"AM\"}");
        // The two spaces typed as the phone number are trimmed to an empty string. It is sent as
        // "" and not left out, since that is what clears the stored number.
        QTest::newRow("emptied phone, job, zone") << "America/Sao_Paulo" << QStringList{"phone=  ", "jobTitle=Lead buyer"} << "Europe/Lisbon"
                                                  << QByteArray("{\"phone\":\"\",\"jobTitle\":\"Lead buyer\",\"timezone\":\"Europe/Lisbon\"}");
        // "Europe/Paris" is not among the picker's own zones, yet an edit elsewhere on the page
        // must neither replace it nor send it.
        QTest::newRow("zone outside the ten kept") << "Europe/Paris" << QStringList{"company=Harbourline SA"} << ""
                                                   << QByteArray("{\"company\":\"Harbourline SA\"}");
        QTest::newRow("zone outside the ten changed") << "Europe/Paris" << QStringList{} << "UTC" << QByteArray("{\"timezone\":\"UTC\"}");
        QTest::newRow("empty zone untouched") << "" << QStringList{} << "" << QByteArray();
        // With no stored zone the page already shows the fallback, "Asia/Tokyo" in this row.
        // Choosing that zone changes nothing on screen, so it does not count as an edit.
        QTest::newRow("empty zone, fallback chosen again") << "" << QStringList{} << "Asia/Tokyo" << QByteArray();
    }
    void profileBody() {
        QFETCH(QString, storedZone);
        QFETCH(QStringList, edits);
        QFETCH(QString, zone);
        QFETCH(QByteArray, body);
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        s.insert(QStringLiteral("timezone"), storedZone);
        env.startWith(s);
        Ctl ctl;
        env.loadCtl(ctl);
        ContaPage page(&ctl);
        QCOMPARE(page.tz(), storedZone.isEmpty() ? ContaPage::fallbackZone() : storedZone);
        QVERIFY(!page.zonePicker()->shownText().isEmpty());
        for (const QString& e : edits) {
            // The key is the part before the first "="; the value is everything after it, so a
            // value may itself contain "=".
            const QString key = e.section(QLatin1Char('='), 0, 0);
            QLineEdit* f = page.field(key)->field();
            // Selecting all lets the typed characters replace the old value. Typing an empty value
            // would leave the old text standing, so that case is cleared explicitly below.
            f->selectAll();
            QTest::keyClicks(f, e.section(QLatin1Char('='), 1));
            if (e.section(QLatin1Char('='), 1).isEmpty()) f->clear();
        }
        if (!zone.isEmpty()) page.zonePicker()->choose(PickOption{zone, zone});
        env.clearRequests();
        MailMessageBar::I().resetForTest();
        runTask(page.save());
        if (body.isEmpty()) QCOMPARE(env.settingsPosts(), 0);
        else QCOMPARE(env.lastSettingsBody(), body);
        // The saved message is expected in every row, also in those where no request was sent.
        QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("set_saved")));
        QVERIFY(!page.busy());
    }

    // Typing "abcde" leaves "ABCD": the letters are raised while typing and the fifth is refused.
    // The cursor must still be at the end, since a rewrite that moved it would put the next letter
    // in the wrong place.
    void initialsAreCapitalsAndFour() {
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        ContaPage page(&ctl);
        QLineEdit* f = page.field(QStringLiteral("initials"))->field();
        f->clear();
        QTest::keyClicks(f, QStringLiteral("abcde"));
        QCOMPARE(f->text(), QStringLiteral("ABCD"));
        QCOMPARE(f->cursorPosition(), 4);
    }

    // Follows one photo from upload to removal. After both steps the page reads "me" and then the
    // settings again, and the button to remove the photo follows the hasAvatar value that comes
    // back.
    void photoUploadThenMeThenSettings() {
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        s.insert(QStringLiteral("hasAvatar"), false);
        env.startWith(s);
        Ctl ctl;
        env.loadCtl(ctl);
        ContaPage page(&ctl);
        // isHidden() is asked because the page is never shown: isVisible() would be false whether
        // or not the button had been hidden.
        QVERIFY(page.removePhotoButton()->isHidden());
        // A large photo with an alpha channel and metadata text.
        QImage big(1800, 1200, QImage::Format_ARGB32);
        // An alpha of 128 makes the source half transparent, which JPEG cannot store, so the
        // upload has to be converted and cannot be the file's own bytes.
        big.fill(QColor(20, 120, 200, 128));
        // The comment is written into the PNG, so its absence from the upload shows that metadata
        // is not carried over.
        big.setText(QStringLiteral("Comment"), QStringLiteral("secret place"));
        const QString file = env.dir.filePath(QStringLiteral("big.png"));
        QVERIFY(big.save(file));
        // The picker is a static function shared by all pages. The replacement returns the path
        // without opening a dialog, and it has to be reset afterwards so that later tests do not
        // receive this file.
        ContaPage::photoPicker() = [file](QWidget*) { return std::optional<QString>(file); };
        env.clearRequests();
        MailMessageBar::I().resetForTest();
        runTask(page.pickAvatar());
        ContaPage::photoPicker() = {};
        QCOMPARE(settingsPaths(env.sent()), (QStringList{QStringLiteral("POST avatar"), QStringLiteral("GET me"), QStringLiteral("GET settings")}));
        const RecordedRequest upload = env.sent().first();
        QCOMPARE(upload.files.size(), 1);
        QCOMPARE(upload.files.first().field, QStringLiteral("avatar"));
        QCOMPARE(upload.files.first().fileName, QStringLiteral("avatar.jpg"));
        QCOMPARE(upload.files.first().contentType, QByteArray("image/jpeg"));
        // QBuffer reads from this array without copying it, so the array must be a named local
        // that outlives the buffer and the reader.
        QByteArray data = upload.files.first().data;
        QBuffer buf(&data);
        QImageReader reader(&buf);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage decoded = reader.read();
        // The longer side is brought down to 512 and the ratio kept: 1200 × 512 / 1800 = 341.3,
        // which gives 341.
        QCOMPARE(decoded.size(), QSize(512, 341));
        QVERIFY(!data.contains("Exif"));
        QVERIFY(!data.contains("secret place"));
        // The revision counts photo changes on the page: 1 after the upload and 2 after the
        // removal below.
        QCOMPARE(page.photoRevision(), 1);
        QVERIFY(ctl.settings()->hasAvatar);
        QVERIFY(env.state().me()->hasAvatar);
        QVERIFY(!page.removePhotoButton()->isHidden());
        QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("pf_photo_updated")));

        env.clearRequests();
        runTask(page.removeAvatar());
        QCOMPARE(settingsPaths(env.sent()), (QStringList{QStringLiteral("POST avatar/remove"), QStringLiteral("GET me"), QStringLiteral("GET settings")}));
        // The removal needs no data but still posts an empty JSON object, not an empty body.
        QCOMPARE(env.sent().first().body, QByteArray("{}"));
        QVERIFY(!ctl.settings()->hasAvatar);
        QVERIFY(page.removePhotoButton()->isHidden());
        QCOMPARE(page.photoRevision(), 2);
    }

    // Two picks that must send nothing: a file that cannot be decoded, and a dialog closed without
    // a choice. Neither may leave the page marked as busy with a photo.
    void photoNotAnImage() {
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        ContaPage page(&ctl);
        const QString file = env.dir.filePath(QStringLiteral("fake.jpg"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name ends in .jpg but the content is plain text, so the file can be refused only by
        // trying to decode it.
        f.write("not a picture");
        f.close();
        ContaPage::photoPicker() = [file](QWidget*) { return std::optional<QString>(file); };
        env.clearRequests();
        MailMessageBar::I().resetForTest();
        runTask(page.pickAvatar());
        // An empty optional means that no file was chosen. The message checked below is still the
        // one from the first pick, so this second pick must not replace it.
        ContaPage::photoPicker() = [](QWidget*) { return std::optional<QString>(); };
        runTask(page.pickAvatar());
        ContaPage::photoPicker() = {};
        QCOMPARE(env.sent().size(), 0);
        QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("pf_invalid_img")));
        QVERIFY(!page.photoBusy());
    }

    // "selected" is the radio shown after loading and "ai" the whole block expected in the post.
    // The block is sent on every save, also in rows where nothing was touched.
    void aiBlock_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("storedApi");
        QTest::addColumn<QString>("selected");  // the radio shown selected, empty: none
        QTest::addColumn<QString>("choose");    // a radio tapped, empty: none
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonObject>("ai");
        // The old values "local" and "cli" both show as "dorvex" and are saved under that name, so
        // one save replaces them.
        QTest::newRow("local reads dorvex") << "local" << "" << "dorvex" << "" << "" << QJsonObject{{"provider", "dorvex"}, {"autoTranslate", true}};
        QTest::newRow("cli reads dorvex") << "cli" << "" << "dorvex" << "" << "" << QJsonObject{{"provider", "dorvex"}, {"autoTranslate", true}};
        QTest::newRow("empty reads off") << "" << "" << "off" << "" << "" << QJsonObject{{"provider", "off"}, {"autoTranslate", true}};
        // "auto" matches no radio, so none is selected, but a save sends it back as it was instead
        // of turning it into "off".
        QTest::newRow("unknown kept") << "auto" << "" << "" << "" << "" << QJsonObject{{"provider", "auto"}, {"autoTranslate", true}};
        // A key of three spaces counts as no key, so "apiKey" is left out of the block. The empty
        // stored apiProvider is replaced by a default, which is sent.
        QTest::newRow("own key, blank key") << "off" << "" << "off" << "apikey" << "   "
                                           << QJsonObject{{"provider", "apikey"}, {"autoTranslate", true}, {"apiProvider", "anthropic"}};
        // The spaces around the key are trimmed: " sk-test-1 " is sent as "sk-test-1".
        QTest::newRow("own key with key") << "apikey" << "openai" << "apikey" << "" << " sk-test-1 "
                                          << QJsonObject{{"provider", "apikey"}, {"autoTranslate", true}, {"apiProvider", "openai"}, {"apiKey", "sk-test-1"}};
        // Once "off" is chosen, neither the typed key nor the apiProvider is sent.
        QTest::newRow("key typed, then off") << "apikey" << "openai" << "apikey" << "off" << "sk-test-2"
                                             << QJsonObject{{"provider", "off"}, {"autoTranslate", true}};
        // An apiProvider the picker does not know shows as empty text, but it is still sent back
        // unchanged.
        QTest::newRow("outside provider unknown kept") << "apikey" << "mistral" << "apikey" << "" << ""
                                                       << QJsonObject{{"provider", "apikey"}, {"autoTranslate", true}, {"apiProvider", "mistral"}};
    }
    void aiBlock() {
        QFETCH(QString, stored);
        QFETCH(QString, storedApi);
        QFETCH(QString, selected);
        QFETCH(QString, choose);
        QFETCH(QString, key);
        QFETCH(QJsonObject, ai);
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        s.insert(QStringLiteral("ai"), QJsonObject{{QStringLiteral("provider"), stored}, {QStringLiteral("apiProvider"), storedApi},
                                                   {QStringLiteral("autoTranslate"), true}});
        env.startWith(s);
        Ctl ctl;
        env.loadCtl(ctl);
        IaPage page(&ctl);
        QString shown;
        // The radios are named "lettra-ai-" plus the provider, so cutting the prefix gives the
        // value to compare. With none selected the string stays empty.
        for (RadioRow* r : page.radios())
            if (r->selected()) shown = r->objectName().mid(QStringLiteral("lettra-ai-").size());
        QCOMPARE(shown, selected);
        QVERIFY(page.keyField()->text().isEmpty());
        if (page.provider() == QLatin1String("apikey")) {
            QCOMPARE(page.keyField()->echoMode(), QLineEdit::Password);
            auto* picker = page.findChild<PickerField*>(QStringLiteral("lettra-ai-api-provider"));
            QVERIFY(picker);
            QCOMPARE(picker->shownText().isEmpty(), storedApi == QLatin1String("mistral"));
        }
        // "apikey" has to be chosen before the key is typed, and any other provider after it. In
        // the row "key typed, then off" the key is therefore already in the field when AI is
        // switched off.
        if (choose == QLatin1String("apikey")) page.setProvider(choose);
        page.keyField()->setText(key);
        if (!choose.isEmpty() && choose != QLatin1String("apikey")) page.setProvider(choose);
        // The capture starts just before the save, so it holds only what is logged from there on.
        SettingsLogCapture logs;
        env.clearRequests();
        runTask(page.save());
        // The body is parsed before it is compared, so unlike the profile rows this one does not
        // fix the order of the keys.
        const QJsonObject sent = QJsonDocument::fromJson(env.lastSettingsBody()).object();
        QCOMPARE(sent, (QJsonObject{{QStringLiteral("ai"), ai}}));
        QStringList paths = settingsPaths(env.sent());
        QCOMPARE(paths, (QStringList{QStringLiteral("POST settings"), QStringLiteral("GET me")}));
        // The key never comes back, never stays in the field, and no log line carries it.
        QVERIFY(page.keyField()->text().isEmpty());
        QVERIFY(!ctl.settings()->aiProvider.isEmpty());
        const QJsonObject reply = env.backend.settingsDocument().value(QStringLiteral("ai")).toObject();
        QVERIFY(!reply.contains(QStringLiteral("apiKey")));
        // No row starts with a saved key, so afterwards the flag must be true exactly when this
        // save sent one. The flag is all the page learns: the key itself is absent from the
        // settings document.
        QCOMPARE(ctl.settings()->aiHasKey, ai.contains(QStringLiteral("apiKey")));
        for (const QString& line : SettingsLogCapture::lines()) QVERIFY2(!line.contains(QStringLiteral("sk-test")), qPrintable(line));
    }

    // The hint to turn AI on shows under the key field only while AI is off for the mailbox.
    void aiSetupHintOnlyWhileOff_data() {
        QTest::addColumn<bool>("aiOn");
        QTest::newRow("AI on") << true;
        QTest::newRow("AI off") << false;
    }
    void aiSetupHintOnlyWhileOff() {
        QFETCH(bool, aiOn);
        MailSettingsEnv env;
        const QJsonArray accounts{QJsonObject{{QStringLiteral("email"), QStringLiteral("ana@x.test")}, {QStringLiteral("messages"), QJsonArray{}}}};
        // The whole document is loaded here because the case depends on aiEnabled in "me", which
        // is not part of the settings.
        env.backend.load(QJsonObject{{QStringLiteral("accounts"), accounts},
                                     {QStringLiteral("settings"), MailSettingsEnv::fullSettings()},
                                     {QStringLiteral("me"), QJsonObject{{QStringLiteral("aiEnabled"), aiOn}}}});
        env.start();
        Ctl ctl;
        env.loadCtl(ctl);
        IaPage page(&ctl);
        // The hint belongs to the key field, so the user's own key is chosen first. The check asks
        // whether the hint exists at all, not whether it is visible.
        page.setProvider(QStringLiteral("apikey"));
        QCOMPARE(page.findChild<QWidget*>(QStringLiteral("lettra-ai-setup-hint")) != nullptr, !aiOn);
    }

    // The opposite of a successful save, which empties the field: when the server refuses, the
    // typed key stays so that it can be sent again. The failure must not write it to the log
    // either.
    void aiKeyKeptOnFailureAndNotLogged() {
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        IaPage page(&ctl);
        page.setProvider(QStringLiteral("apikey"));
        page.keyField()->setText(QStringLiteral("sk-never-logged"));
        // Exactly one save is refused, and the Ctl has loaded before that.
        env.backend.failSettingsSaves = 1;
        SettingsLogCapture logs;
        MailMessageBar::I().resetForTest();
        runTask(page.save());
        QCOMPARE(page.keyField()->text(), QStringLiteral("sk-never-logged"));
        QVERIFY(MailMessageBar::I().current()->error);
        for (const QString& line : SettingsLogCapture::lines()) QVERIFY2(!line.contains(QStringLiteral("sk-never")), qPrintable(line));
    }

    // Each language is its own row, so a text missing in one of them does not hide gaps in the
    // others.
    void textsInEveryLanguage_data() {
        QTest::addColumn<QString>("code");
        for (const char* c : {"ja", "pt", "en", "fil", "zh", "vi", "es"}) QTest::newRow(c) << QString::fromLatin1(c);
    }
    // A text equal to its key counts as missing, the same as an empty one. The check stops at the
    // first gap in a language and names the code and the key.
    void textsInEveryLanguage() {
        QFETCH(QString, code);
        const QStringList keys{
            "set_title", "app_tab_general", "set_tab_contas", "set_language", "app_tab_notifications", "app_tab_account", "app_tab_about",
            "set_saved", "app_err_generic", "email", "save", "auth_soon", "back", "set_tab_conta", "set_profile_hint", "set_tab_assinatura",
            "set_sig_hint", "set_tab_ia", "set_ai_hint", "set_tab_sync", "set_gc_hint", "set_tab_backup", "set_backup_hint",
            "set_tab_calendario", "set_cal_hint", "set_tab_aparencia", "set_accent_hint", "app_lang_system", "app_lang_auto_hint",
            "app_lang_account_hint", "app_lang_device_hint", "app_push", "app_push_sub", "app_push_denied", "app_push_unavailable",
            "app_push_saas", "app_push_saas_sub", "set_google_title", "set_google_hint", "set_google_managed", "set_google_action",
            "set_google_manage", "set_change_photo", "remove", "pf_display_name", "pf_name_ph", "set_phone", "ct_phone_ph", "set_initials",
            "set_initials_ph", "set_jobtitle", "set_jobtitle_ph", "set_company", "ct_company_ph", "set_timezone", "set_lang_hint",
            "pf_invalid_img", "pf_photo_updated", "pf_photo_removed", "ai_auto_translate", "ai_auto_hint", "set_ai_provider", "set_ai_ovik_d",
            "set_ai_included", "set_ai_own_t", "set_ai_own_d", "set_ai_off_t", "set_ai_off_d", "set_ai_key", "set_ai_key_saved",
            "set_ai_key_keep", "ai_setup_hint", "cal_google", "app_connected", "app_google_web_hint", "app_reconnect", "app_connect",
            "set_cal_caldav", "set_cal_caldav_d", "soon", "cal_dorvex", "app_sig_templates", "app_sig_mode_rich", "app_sig_mode_html",
            "app_sig_bold", "cp_italic", "app_sig_underline", "app_sig_link", "app_sig_img_url", "cp_clearfmt", "set_sig_empty",
            "app_sig_mode_hint", "set_sig_preview", "app_sig_preview_sub", "app_sig_tpl_min", "app_sig_tpl_corp", "app_sig_tpl_job",
            "app_sig_tpl_badge", "app_sig_tpl_kind", "app_sig_regards", "app_sig_use_tpl", "app_sig_use_tpl_m", "cancel", "cp_link_ok",
            "app_sig_link_url", "app_sig_img_url_l", "app_sig_url_refused", "app_offline"};
        for (const QString& key : keys) {
            const QString text = L::textIn(code, key);
            QVERIFY2(text != key && !text.isEmpty(), qPrintable(code + QLatin1Char(' ') + key));
        }
        // The refusal is its own text in each language.
        if (code != QLatin1String("en"))
            QVERIFY(L::textIn(code, QStringLiteral("app_sig_url_refused")) != L::textIn(QStringLiteral("en"), QStringLiteral("app_sig_url_refused")));
    }
};

// Both classes are registered by name, so a new test class needs its own line here or it will not
// run. The moc include below serves both, as they are declared in this .cpp.
QUILTA_TEST(MailSettingsCtlTest)
QUILTA_TEST(MailSettingsPagesTest)
#include "test_mail_settings.moc"
