// The account pages of the module on its own, against the fake mail server: the storage box's
// figures and its one request, the appearance page's save body and colour dialog, the password
// checks and change, the recovery addresses, the devices (rows, revoking another device or this
// one, overlapping revokes, a sign-out after the page closed) and the privacy tab's rows and
// sign-out.
#include "core/base/fire_and_forget.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/screens/account/about_tab.h"
#include "mail/screens/account/account_pages.h"
#include "mail/screens/accounts/accounts_tab.h"
#include "mail/screens/account/appearance_page.h"
#include "mail/screens/account/color_dialog.h"
#include "mail/screens/account/devices_screen.h"
#include "mail/screens/account/password_page.h"
#include "mail/screens/account/privacy_tab.h"
#include "mail/screens/account/quota_box.h"
#include "mail/screens/account/recovery_page.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/screens/settings/settings_screen.h"
#include "mail/whats_new.h"
#include "widgets/controls.h"
#include "mail/widgets/common.h"
#include "mail/widgets/message_bar_view.h"
#include "kits/release_notes/whats_new_strings.h"
#include "mail/mail_settings_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

// Gives an empty string when no bar is up, so a test can check for silence as well as for a
// message.
QString accountToast() {
    const auto& bar = MailMessageBar::I().current();
    return bar ? bar->text : QString();
}
// False also when there is no bar at all, so a negative check says little unless the text is
// compared beside it.
bool accountToastIsError() {
    const auto& bar = MailMessageBar::I().current();
    return bar && bar->error;
}

// Answers the open danger question.
bool answerConfirm(bool yes) {
    // The question is opened by a running task and may not be there yet. If none shows within five
    // seconds the answer is false and nothing is clicked.
    if (!waitUntil([] { return MailConfirm::current() && MailConfirm::current()->isVisible(); }, 5000)) return false;
    (yes ? MailConfirm::current()->confirmButton() : MailConfirm::current()->cancelButton())->click();
    // Waits until the dialog is gone or hidden, so that a test asking twice in a row, as
    // overlappingRevokes does, cannot click the old dialog the second time.
    return waitUntil([] { return !MailConfirm::current() || !MailConfirm::current()->isVisible(); }, 5000);
}

// A page stack with a root, as the settings screen has, that notes when its root asks to close.
struct AccountStack {
    // Declared before root so that root is destroyed first, members being destroyed in reverse
    // order. A root that had become the stack's child would otherwise be deleted by the stack as
    // well.
    PageStack stack;
    QWidget root;
    bool rootClosed = false;
    AccountStack() {
        // The root counts in depth(): a page pushed by a test makes it 2, and a stack back at its
        // root reads 1.
        stack.push(&root);
        // The lambda keeps a pointer to this object, so an AccountStack must stay where it was
        // built.
        QObject::connect(&stack, &PageStack::rootClosed, &stack, [this] { rootClosed = true; });
        stack.resize(900, 700);
        stack.show();
    }
};

// Builds one device as the server lists it. Empty strings and a last use of 0 stand for details
// that are not known, and the rows test expects their lines to be left out.
QJsonObject device(const QString& id, const QString& name, const QString& platform, const QString& version, const QString& ip,
                   qint64 lastUsed, bool current = false) {
    QJsonObject o{{QStringLiteral("id"), id},          {QStringLiteral("deviceName"), name}, {QStringLiteral("platform"), platform},
                  {QStringLiteral("appVersion"), version}, {QStringLiteral("lastIp"), ip},       {QStringLiteral("lastUsedAt"), lastUsed}};
    // The key is added for the current device alone, so the client also has to cope with its
    // absence.
    if (current) o.insert(QStringLiteral("current"), true);
    return o;
}

}  // namespace

// Checks the arithmetic on bare replies first, without a widget or a server, and then how a live
// box loads, fails and animates.
class MailQuotaBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a raw reply and the figures expected from it. The colour limits are
    // exclusive: 0.9 is still amber and 0.901 red, 0.75 still has the accent and 0.751 is amber.
    void figures_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("unlimited");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("limit");
        // Must equal the accent that figures() passes to colour(), since rows at or below 75 %
        // expect it back unchanged.
        const quint32 accent = 0xFF0D6EFD;
        QTest::newRow("no quota map") << QByteArray("{}") << true << 0.0 << accent << "0 B" << "";
        QTest::newRow("limit 0, unlimited false") << QByteArray(R"({"quota":{"used":5,"limit":0,"unlimited":false}})") << true << 0.0 << accent << "5 B" << "";
        QTest::newRow("says unlimited") << QByteArray(R"({"quota":{"used":2048,"limit":4096,"unlimited":true}})") << true << 0.0 << accent << "2.0 KB" << "";
        // Any limit under 1 counts as no limit, so 0.5 gives the same result as 0 or a reply
        // without a quota.
        QTest::newRow("limit below 1") << QByteArray(R"({"quota":{"used":1,"limit":0.5}})") << true << 0.0 << accent << "1 B" << "";
        // The ratio would be 2.0 and is held at 1.0. Sizes step by 1024, so 2000 bytes read as 2.0
        // KB (1.95 rounded) while 1000 bytes stay in bytes.
        QTest::newRow("over the limit") << QByteArray(R"({"quota":{"used":2000,"limit":1000}})") << false << 1.0 << QuotaBox::kRed << "2.0 KB" << "1000 B";
        QTest::newRow("exactly 90 %") << QByteArray(R"({"quota":{"used":900,"limit":1000}})") << false << 0.9 << QuotaBox::kAmber << "900 B" << "1000 B";
        QTest::newRow("90.1 %") << QByteArray(R"({"quota":{"used":901,"limit":1000}})") << false << 0.901 << QuotaBox::kRed << "901 B" << "1000 B";
        QTest::newRow("75.1 %") << QByteArray(R"({"quota":{"used":751,"limit":1000}})") << false << 0.751 << QuotaBox::kAmber << "751 B" << "1000 B";
        QTest::newRow("exactly 75 %") << QByteArray(R"({"quota":{"used":750,"limit":1000}})") << false << 0.75 << accent << "750 B" << "1000 B";
        // Both numbers lose their fraction before the division: 1536.9 becomes 1536, which is 1.5
        // KB, and the limit becomes 1048576, exactly 1.0 MB.
        QTest::newRow("fractions cut") << QByteArray(R"({"quota":{"used":1536.9,"limit":1048576.99}})") << false << 1536.0 / 1048576 << accent
                                       << "1.5 KB" << "1.0 MB";
        // The limit is 15 times 1024 cubed. A missing "used" counts as 0 and does not make the box
        // unlimited.
        QTest::newRow("used missing") << QByteArray(R"({"quota":{"limit":16106127360}})") << false << 0.0 << accent << "0 B" << "15.0 GB";
    }
    void figures() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, unlimited);
        QFETCH(double, ratio);
        QFETCH(quint32, colour);
        QFETCH(QString, used);
        QFETCH(QString, limit);
        const QuotaBoxFigures f = QuotaBoxFigures::fromReply(QJsonDocument::fromJson(reply).object());
        QCOMPARE(f.unlimited, unlimited);
        // The ratios are binary fractions, so they are compared with a tolerance far smaller than
        // the step between neighbouring rows such as 0.9 and 0.901.
        QVERIFY(qAbs(f.ratio - ratio) < 1e-9);
        QCOMPARE(f.colour(0xFF0D6EFD), colour);
        // Built from the same string table as the box, so the test holds in any language. The
        // limit column is empty for unlimited rows because their line leaves it out.
        const QString line = unlimited ? used + L::t("quota_used") + QStringLiteral(" · ") + L::t("app_quota_unlimited")
                                       : used + L::t("quota_of") + limit + L::t("quota_used");
        QCOMPARE(f.line(), line);
    }

    void oneRequestPerBox() {
        MailSettingsEnv env;
        env.startWith();
        // Drops the requests made while signing in, so that the count below belongs to the box.
        env.clearRequests();
        QuotaBox box;
        QCOMPARE(box.lineText(), L::t("loading"));
        box.resize(400, 100);
        box.show();
        QVERIFY(waitUntil([&] { return box.answered(); }, 5000));
        RepliesTaken replies(env.servers.mail());
        // Hiding, showing and starting again must not ask the server anew once the box has its
        // answer.
        box.hide();
        box.show();
        box.start();
        QVERIFY(replies.waitAll());  // a second request would be out now
        QCOMPARE(env.mailRequests(QStringLiteral("quota")), 1);
        // This test loads no quota, so the figures are the fake backend's own.
        QCOMPARE(box.lineText(), QStringLiteral("1.2 GB") + L::t("quota_of") + QStringLiteral("15.0 GB") + L::t("quota_used"));
        // A box with a limit stands still once it is answered; unlimitedRuns expects the opposite.
        QVERIFY(!box.running());
    }

    void failureShowsItsText() {
        MailSettingsEnv env;
        env.startWith();
        // Comes after startWith(), as signing in needs a server that answers.
        env.mailOffline();
        QuotaBox box;
        box.show();
        QVERIFY(waitUntil([&] { return box.failed(); }, 10000));
        QVERIFY(box.lineText().startsWith(L::t("app_offline")));
        // A failed box is not an answered one: the two states exclude each other here, so code
        // that waits for answered() alone would wait in vain.
        QVERIFY(!box.answered());
    }

    void unlimitedRuns() {
        MailSettingsEnv env;
        // startWith() loads the backend a second time without a quota, so this relies on load()
        // leaving what it is not given as it was.
        env.backend.load(QJsonObject{{QStringLiteral("quota"), QJsonObject{{QStringLiteral("used"), 10}, {QStringLiteral("unlimited"), true}}}});
        env.startWith();
        QuotaBox box;
        box.show();
        QVERIFY(waitUntil([&] { return box.answered(); }, 5000));
        QVERIFY(box.running());
        QCOMPARE(box.lineText(), QStringLiteral("10 B") + L::t("quota_used") + QStringLiteral(" · ") + L::t("app_quota_unlimited"));
    }
};

// Covers the appearance page from its save body to its colour dialog. Theme and accent act on the
// session at once, while density and the single inbox wait for the save button.
class MailAppearanceTest : public QObject {
    Q_OBJECT
private slots:
    // The theme "system" is sent by leaving the key out, whereas having no accent is sent as an
    // empty string. A colour loses its alpha byte and is written in lower case, so 0xFF05A0B1
    // becomes "#05a0b1".
    void body_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<qint64>("accent");  // -1: none
        QTest::addColumn<QString>("density");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("system, brand") << "system" << qint64(-1) << "comfortable" << QByteArray(R"({"density":"comfortable","accent":""})");
        QTest::newRow("dark, preset") << "dark" << qint64(0xFF9334E6) << "compact"
                                      << QByteArray("{\"density\":\"compact\",\"theme\":\"dark\",\"accent\":\"#9334e6\"}");
        QTest::newRow("light, custom") << "light" << qint64(0xFF05A0B1) << "comfortable"
                                       << QByteArray("{\"density\":\"comfortable\",\"theme\":\"light\",\"accent\":\"#05a0b1\"}");
    }
    void body() {
        QFETCH(QString, theme);
        QFETCH(qint64, accent);
        QFETCH(QString, density);
        QFETCH(QByteArray, json);
        // The column is 64 bits wide because -1 has to lie outside the colours, and 0xFF9334E6
        // would not fit a signed 32-bit number.
        const std::optional<quint32> a = accent < 0 ? std::nullopt : std::optional<quint32>(quint32(accent));
        // Compares the text byte for byte, so the order of the keys counts too: density, theme,
        // accent.
        QCOMPARE(AppearancePage::appearanceBody(theme, a, density).toJsonText(), json);
    }

    // Only "compact" is taken from the document; a missing, empty or unknown value is shown as
    // comfortable.
    void storedDensity_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "comfortable";
        QTest::newRow("empty") << QJsonValue(QString()) << "comfortable";
        QTest::newRow("other") << QJsonValue(QStringLiteral("dense")) << "comfortable";
        QTest::newRow("compact") << QJsonValue(QStringLiteral("compact")) << "compact";
    }
    void storedDensity() {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, shown);
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        // The undefined row leaves out the whole appearance object, so the page is also tried on a
        // document that has never held one.
        if (!stored.isUndefined()) s.insert(QStringLiteral("appearance"), QJsonObject{{QStringLiteral("density"), stored}});
        env.startWith(s);
        // The page keeps using the controller, so the controller is declared first and outlives
        // it.
        Ctl ctl;
        env.loadCtl(ctl);
        AppearancePage page(&ctl);
        QCOMPARE(page.density(), shown);
        QCOMPARE(page.findChild<PickerField*>(QStringLiteral("lettra-appearance-density"))->shownText(),
                 L::t(QStringLiteral("set_dens_") + shown));
    }

    void themeAndAccentAtOnceSaveSendsTheRest() {
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        s.insert(QStringLiteral("appearance"), QJsonObject{{QStringLiteral("density"), QStringLiteral("compact")}, {QStringLiteral("theme"), QStringLiteral("dark")}});
        env.startWith(s);
        // Starts a new run of the session, so it has to come before the controller and the page
        // are built on that session.
        env.becomeHostless();
        Ctl ctl;
        env.loadCtl(ctl);
        AppearancePage page(&ctl);
        page.resize(760, 900);
        page.show();
        page.setTheme(QStringLiteral("dark"));
        QCOMPARE(env.state().theme(), std::optional<QString>(QStringLiteral("dark")));
        page.setTheme(QStringLiteral("system"));
        // Choosing "system" clears the stored theme instead of storing the word.
        QVERIFY(!env.state().theme());
        page.setAccent(0xFF188038u);
        QCOMPARE(env.state().accent(), std::optional<quint32>(0xFF188038u));
        QCOMPARE(env.state().brand().accent, 0xFF188038u);
        // Exactly one of the eight presets is marked, here the second. A colour outside the
        // presets, as set next, marks none and appears as hex on the custom chip.
        QCOMPARE(page.presetSelection(), (QList<bool>{false, true, false, false, false, false, false, false}));
        page.setAccent(0xFF123456u);
        QCOMPARE(page.presetSelection(), QList<bool>(8, false));
        QCOMPARE(page.customChipText(), L::t("app_accent_custom") + QStringLiteral(" · #123456"));
        // Four changes of theme and accent have been made by now, and none of them may have
        // reached the server.
        QCOMPARE(env.settingsPosts(), 0);
        page.setDensity(QStringLiteral("comfortable"));
        page.setSingle(true);
        page.setAccent(std::nullopt);
        env.clearRequests();
        page.saveButton()->click();
        // The click returns before the save is through. Waiting for busy() alone could succeed
        // before the request has gone out, so the count is awaited as well.
        QVERIFY(waitUntil([&] { return !page.busy() && env.settingsPosts() == 1; }, 5000));
        // The session's theme is back to "system", so the body has no theme key. The single inbox
        // goes beside the appearance object, not inside it.
        QCOMPARE(env.lastSettingsBody(), QByteArray(R"({"appearance":{"density":"comfortable","accent":""},"singleInbox":true})"));
        // The server keeps the theme it had; the user is read again after the save.
        QCOMPARE(env.backend.settingsDocument().value(QStringLiteral("appearance")).toObject().value(QStringLiteral("theme")).toString(),
                 QStringLiteral("dark"));
        const QStringList paths = env.mailPaths();
        // A path that was not requested has the index -1, so this fails both when the user is not
        // read again and when that happens too early.
        QVERIFY(paths.indexOf(QStringLiteral("me")) > paths.indexOf(QStringLiteral("settings")));
        QCOMPARE(accountToast(), L::t("set_saved"));
    }

    // Hue is in degrees, saturation and value run from 0 to 1. Half blue is 0.5 times 255, or
    // 127.5, which rounds up to 128 and so to 80 in hex.
    void dialogHex_data() {
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("v");
        QTest::addColumn<QString>("hex");
        QTest::newRow("pure red") << 0.0 << 1.0 << 1.0 << "#ff0000";
        QTest::newRow("hue 360 is red") << 360.0 << 1.0 << 1.0 << "#ff0000";
        QTest::newRow("value 0 whatever the hue") << 200.0 << 0.7 << 0.0 << "#000000";
        QTest::newRow("green") << 120.0 << 1.0 << 1.0 << "#00ff00";
        QTest::newRow("half blue rounds up") << 240.0 << 1.0 << 0.5 << "#000080";
        QTest::newRow("white") << 33.0 << 0.0 << 1.0 << "#ffffff";
        QTest::newRow("yellow") << 60.0 << 1.0 << 1.0 << "#ffff00";
    }
    void dialogHex() {
        QFETCH(double, h);
        QFETCH(double, s);
        QFETCH(double, v);
        QFETCH(QString, hex);
        // No row expects plain blue, so a setHsv() that did nothing would be noticed.
        ColorDialog dialog(QColor(Qt::blue));
        dialog.setHsv(h, s, v);
        QCOMPARE(dialog.hex(), hex);
        QCOMPARE(dialog.preview()->text(), hex);
    }

    void dialogStartsFromColourAndMovesBySliders() {
        ColorDialog dialog(QColor::fromRgba(0xFF1A73E8));
        // The colour survives the way into hue, saturation and value and back without being off by
        // one in any channel.
        QCOMPARE(dialog.hex(), QStringLiteral("#1a73e8"));
        dialog.resize(360, 320);
        dialog.show();
        // The click below goes to a position inside the slider, which needs the window to be laid
        // out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        GradientSlider* value = dialog.slider(2);
        // A press near the left end sets the value to its minimum, and with value 0 the result is
        // black whatever hue and saturation were.
        QTest::mouseClick(value, Qt::LeftButton, {}, QPoint(12, 30));
        QCOMPARE(dialog.hex(), QStringLiteral("#000000"));
        QCOMPARE(dialog.slider(0)->stops().size(), 7);
    }

    void customCancelKeepsConfirmSets() {
        MailSettingsEnv env;
        env.startWith();
        env.becomeHostless();
        Ctl ctl;
        env.loadCtl(ctl);
        AppearancePage page(&ctl);
        page.show();
        page.setAccent(0xFFE37400u);
        page.custom();
        QVERIFY(waitUntil([] { return ColorDialog::current() != nullptr; }, 3000));
        // The dialog opens on the page's present accent, so confirming without a change would keep
        // it.
        QCOMPARE(ColorDialog::current()->hex(), QStringLiteral("#e37400"));
        ColorDialog::current()->cancelButton()->click();
        // The cancelled dialog may remain current() for a moment. The next wait asks for a visible
        // one for the same reason.
        QVERIFY(waitUntil([] { return !ColorDialog::current() || !ColorDialog::current()->isVisible(); }, 3000));
        QCOMPARE(page.accent(), std::optional<quint32>(0xFFE37400u));
        page.custom();
        QVERIFY(waitUntil([] { return ColorDialog::current() && ColorDialog::current()->isVisible(); }, 3000));
        ColorDialog::current()->setHsv(0, 1, 1);
        ColorDialog::current()->confirmButton()->click();
        // The page takes the colour over after the dialog closes, hence the wait. Hue 0 at full
        // saturation and value is red, stored with a full alpha byte.
        QVERIFY(waitUntil([&] { return page.accent() == std::optional<quint32>(0xFFFF0000u); }, 3000));
        QCOMPARE(env.state().accent(), std::optional<quint32>(0xFFFF0000u));
    }
};

// Covers the local rules on their own, then the whole change with its two kinds of refusal, the
// local one and the server's.
class MailPasswordTest : public QObject {
    Q_OBJECT
private slots:
    // The key names the message to show, and an empty one lets the change through. Length is
    // checked before equality, which is why the second row reports the length although the entries
    // differ as well. Blanks count as characters: "abcdefg " has eight and passes.
    void refusal_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("key");
        QTest::newRow("7 characters, matching") << "abcdefg" << "abcdefg" << "app_pw_min8";
        QTest::newRow("7 characters, different") << "abcdefg" << "x" << "app_pw_min8";
        QTest::newRow("8, different") << "abcdefgh" << "abcdefgi" << "pf_pw_mismatch";
        QTest::newRow("8, differs in case") << "abcdefgh" << "ABCDEFGH" << "pf_pw_mismatch";
        QTest::newRow("8 blanks") << "        " << "        " << "";
        QTest::newRow("blank at the end counts") << "abcdefg " << "abcdefg " << "";
    }
    void refusal() {
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QString, key);
        QCOMPARE(PasswordPage::refusal(next, confirmation), key);
    }

    void changeFlow() {
        MailSettingsEnv env;
        env.startWith();
        env.becomeHostless();
        AccountStack s;
        auto* page = new PasswordPage;
        s.stack.push(page);
        QVERIFY(page->current()->echoMode() == QLineEdit::Password && page->next()->echoMode() == QLineEdit::Password &&
                page->confirmation()->echoMode() == QLineEdit::Password);
        // Refused locally: nothing sent.
        page->next()->setText(QStringLiteral("short"));
        page->confirmation()->setText(QStringLiteral("short"));
        // runTask() returns once the task has ended, so the checks after it need no waiting.
        runTask(page->go());
        QCOMPARE(accountToast(), L::t("app_pw_min8"));
        // The backend records refused attempts too, so an empty list proves that the request was
        // not sent at all.
        QVERIFY(env.backend.passwordChanges.isEmpty());
        // Refused by the server: the form keeps what was typed.
        page->current()->setText(QStringLiteral("wrong"));
        page->next()->setText(QStringLiteral("new pass 1"));
        page->confirmation()->setText(QStringLiteral("new pass 1"));
        runTask(page->go());
        QVERIFY(accountToastIsError());
        QCOMPARE(accountToast(), QStringLiteral("The current password is not right."));
        // A refusal by the server must leave the fields filled and enabled, so that the user can
        // correct one of them and try again.
        QCOMPARE(page->current()->text(), QStringLiteral("wrong"));
        QVERIFY(page->result().isEmpty() && page->current()->isEnabled());
        // Accepted: exactly what was typed goes, the result view shows and the fields are emptied.
        page->current()->setText(QStringLiteral(" old-pass-1"));
        runTask(page->go());
        // Two attempts so far, both refused: "wrong" and the password with a blank in front. That
        // blank has to arrive uncut, as a blank can be part of a password.
        QCOMPARE(env.backend.passwordChanges.size(), 2);
        QCOMPARE(env.backend.passwordChanges.last().value(QStringLiteral("currentPassword")).toString(), QStringLiteral(" old-pass-1"));
        QVERIFY(page->result().isEmpty());
        page->current()->setText(QStringLiteral("old-pass-1"));
        runTask(page->go());
        // The confirmation is compared on the page and does not travel; the body holds two keys
        // and no more.
        QCOMPARE(QJsonDocument(env.backend.passwordChanges.last()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"currentPassword":"old-pass-1","newPassword":"new pass 1"})"));
        QCOMPARE(page->result(), L::t("pf_pw_registered"));
        QVERIFY(page->current()->text().isEmpty() && page->next()->text().isEmpty() && page->confirmation()->text().isEmpty());
        QCOMPARE(env.backend.mailPassword, QStringLiteral("new pass 1"));
    }

    void serverMessageShown() {
        MailSettingsEnv env;
        env.startWith();
        // A message from the server takes the place of the page's own text, which changeFlow sees
        // when the server sends none.
        env.backend.passwordMessage = QStringLiteral("Password changed. Other programs must sign in again.");
        PasswordPage page;
        page.current()->setText(QStringLiteral("old-pass-1"));
        page.next()->setText(QStringLiteral("12345678"));
        page.confirmation()->setText(QStringLiteral("12345678"));
        runTask(page.go());
        QCOMPARE(page.result(), env.backend.passwordMessage);
    }
};

class MailRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    // The cleaned list is returned even when an entry is invalid, and the invalid one is named in
    // its cleaned form: "X@Localhost" is reported as "x@localhost".
    void check_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QString>("invalid");
        QTest::newRow("trimmed, lower case") << QStringList{QStringLiteral("  Ana.Lima@Example.COM ")}
                                             << QStringList{QStringLiteral("ana.lima@example.com")} << "";
        QTest::newRow("blanks left out") << QStringList{QStringLiteral(" "), QStringLiteral("a@b.co"), QString()}
                                         << QStringList{QStringLiteral("a@b.co")} << "";
        // No address at all is a valid choice, since it is how stored addresses are cleared.
        QTest::newRow("all blank") << QStringList{QStringLiteral("  "), QString()} << QStringList{} << "";
        QTest::newRow("domain without a dot") << QStringList{QStringLiteral("a@b.co"), QStringLiteral("X@Localhost")}
                                              << QStringList{QStringLiteral("a@b.co"), QStringLiteral("x@localhost")} << "x@localhost";
        QTest::newRow("two @") << QStringList{QStringLiteral("a@b@c.com")} << QStringList{QStringLiteral("a@b@c.com")} << "a@b@c.com";
        // With several bad entries the first one typed is named, so the message points at one
        // field at a time.
        QTest::newRow("first invalid named") << QStringList{QStringLiteral("bad"), QStringLiteral("worse@")}
                                             << QStringList{QStringLiteral("bad"), QStringLiteral("worse@")} << "bad";
        QTest::newRow("blank inside") << QStringList{QStringLiteral("a b@c.com")} << QStringList{QStringLiteral("a b@c.com")} << "a b@c.com";
    }
    void check() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, emails);
        QFETCH(QString, invalid);
        const RecoveryPage::Check c = RecoveryPage::check(typed);
        QCOMPARE(c.emails, emails);
        QCOMPARE(c.invalid, invalid);
    }

    void inputsAndSave() {
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        RecoveryPage page(&ctl);
        page.show();
        // Without stored addresses there is one empty input, and it has no remove button because
        // there must be at least one input left.
        QCOMPARE(page.addressFields().size(), 1);
        QVERIFY(page.removeButtons().isEmpty());
        page.addButton()->click();
        page.addButton()->click();
        QCOMPARE(page.addressFields().size(), 3);
        QCOMPARE(page.removeButtons().size(), 3);
        page.addButton()->click();
        // The fourth input is refused with a plain hint, not an error, and the three already there
        // stay.
        QCOMPARE(page.addressFields().size(), 3);
        QCOMPARE(accountToast(), L::t("set_rec_max3"));
        QVERIFY(!accountToastIsError());
        page.addressFields().at(0)->setText(QStringLiteral(" Ana@Mail.Example "));
        page.addressFields().at(2)->setText(QStringLiteral("Bad@Host"));
        // An invalid address is named and nothing is sent.
        runTask(page.save());
        QCOMPARE(accountToast(), L::t("err_prefix") + QStringLiteral("bad@host"));
        QCOMPARE(env.settingsPosts(), 0);
        // Takes out the bad address only. The empty input at index 1 remains and is skipped when
        // saving.
        page.removeAddress(page.addressFields().at(2));
        QCOMPARE(page.addressFields().size(), 2);
        page.phone()->setText(QStringLiteral(" 090-1 "));
        page.whatsapp()->setText(QStringLiteral("+81 90 "));
        env.clearRequests();
        runTask(page.save());
        // Blanks at the ends are cut and the address is lowered, but the blank within "+81 90"
        // stays.
        QCOMPARE(env.lastSettingsBody(), QByteArray(R"({"recovery":{"emails":["ana@mail.example"],"phone":"090-1","whatsapp":"+81 90"}})"));
        // Unlike the appearance page, this save does not read the user again; the controller's own
        // copy of the settings is brought up to date, as the next check shows.
        QVERIFY(!env.mailPaths().contains(QStringLiteral("me")));
        QCOMPARE(ctl.settings()->recoveryEmails, QStringList{QStringLiteral("ana@mail.example")});
        QCOMPARE(accountToast(), L::t("set_saved"));
        // Removing the last inputs leaves one empty input.
        page.removeAddress(page.addressFields().at(0));
        // After the first removal the other input has moved to index 0, so the same call removes
        // that one as well.
        page.removeAddress(page.addressFields().at(0));
        QCOMPARE(page.addressFields().size(), 1);
        QVERIFY(page.addressFields().at(0)->text().isEmpty());
    }

    void opensWithStoredAddresses() {
        MailSettingsEnv env;
        QJsonObject s = MailSettingsEnv::fullSettings();
        s.insert(QStringLiteral("recovery"), QJsonObject{{QStringLiteral("emails"), QJsonArray{QStringLiteral("a@b.co"), QStringLiteral("c@d.co")}},
                                                         {QStringLiteral("phone"), QStringLiteral("090")}});
        env.startWith(s);
        Ctl ctl;
        env.loadCtl(ctl);
        RecoveryPage page(&ctl);
        QCOMPARE(page.addressFields().size(), 2);
        QCOMPARE(page.addressFields().at(1)->text(), QStringLiteral("c@d.co"));
        QCOMPARE(page.phone()->text(), QStringLiteral("090"));
        QVERIFY(page.whatsapp()->text().isEmpty());
        env.clearRequests();
        page.addressFields().at(0)->clear();
        page.addressFields().at(1)->clear();
        runTask(page.save());
        // Cleared addresses are sent as an empty list, not left out, so the server learns that
        // they are gone. The phone goes along although it was not touched.
        QCOMPARE(env.lastSettingsBody(), QByteArray(R"({"recovery":{"emails":[],"phone":"090","whatsapp":""}})"));
    }
};

// Covers what a device row says, the states of the list, and revoking, where ending another
// session and ending one's own take different paths.
class MailDevicesTest : public QObject {
    Q_OBJECT
private slots:
    void rows_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        // Built in local time and turned back into local time for the expected line, so the text
        // fits in any time zone.
        const qint64 when = QDateTime(QDate(2026, 12, 16), QTime(8, 40)).toMSecsSinceEpoch();
        const QString last = L::t("app_device_last_use") + QStringLiteral(": ") + longDate(QDateTime::fromMSecsSinceEpoch(when));
        // The "user" icon goes to platforms that contain "ios" in any case. "iPadOS" does not
        // contain those letters in a row and gets "inbox", as the row for it shows.
        QTest::newRow("iOS, everything") << device("a", "Ana's phone", "iOS", "4.2", "203.0.113.9", when) << "user" << "Ana's phone"
                                        << QStringList{QStringLiteral("iOS · v4.2"), last, QStringLiteral("IP 203.0.113.9")};
        QTest::newRow("IOS in capitals") << device("b", "Tab", "IOS 17", "", "", 0) << "user" << "Tab" << QStringList{QStringLiteral("IOS 17")};
        QTest::newRow("iPadOS has no ios") << device("b2", "Pad", "iPadOS", "", "", 0) << "inbox" << "Pad" << QStringList{QStringLiteral("iPadOS")};
        // An empty name falls back to the platform, which is then both the title and part of the
        // first line.
        QTest::newRow("no name: platform") << device("c", "", "Android", "4.1", "", 0) << "inbox" << "Android"
                                           << QStringList{QStringLiteral("Android · v4.1")};
        QTest::newRow("nothing but a name") << device("d", "<b>PC</b>", "", "", "", 0) << "inbox" << "<b>PC</b>" << QStringList{};
        QTest::newRow("version only") << device("e", "Mac", "", "9", "10.0.0.1", 0) << "inbox" << "Mac"
                                      << QStringList{QStringLiteral("v9"), QStringLiteral("IP 10.0.0.1")};
        // This desktop client: "macos" on the wire, Linux to read, its version as it names itself.
        QTest::newRow("QUILTA on Linux") << device("f", "QUILTA · macOS", "macos", "QUILTA 0.1.0+1", "", 0) << "inbox" << "QUILTA · Linux"
                                         << QStringList{QStringLiteral("Linux · QUILTA 0.1.0+1")};
        // A Mac that is not this client keeps its platform as sent and gets the "v" before its
        // version.
        QTest::newRow("a real Mac") << device("g", "Studio", "macos", "5.0", "", 0) << "inbox" << "Studio"
                                    << QStringList{QStringLiteral("macos · v5.0")};
    }
    void rows() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        const DeviceSession d = DeviceSession::fromJson(json);
        QCOMPARE(DeviceTile::iconFor(d), icon);
        QCOMPARE(DeviceTile::titleOf(d), title);
        QCOMPARE(DeviceTile::linesOf(d), lines);
        DeviceTile tile(d, false, {});
        auto* label = tile.findChild<QLabel*>(QStringLiteral("lettra-device-title"));
        // Set explicitly because a QLabel would otherwise guess the format and draw a name like
        // "<b>PC</b>" in bold.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), title);
        QVERIFY(!tile.findChild<Pill*>(QStringLiteral("lettra-device-this")));
    }

    void listStates() {
        MailSettingsEnv env;
        env.startWith();
        env.backend.devices = {device("o1", "Office PC", "Windows", "", "198.51.100.7", 0)};
        DevicesScreen screen;
        QCOMPARE(screen.bodyState(), QStringLiteral("loading"));
        screen.resize(900, 600);
        screen.show();
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("list"); }, 5000));
        // One device was given, yet two tiles show: the backend lists the session of this client
        // as well, in front of the others. The later tests rely on that order, with index 0 as
        // this device and index 1 as the first one given.
        QCOMPARE(screen.tiles().size(), 2);
        QVERIFY(screen.tiles().at(0)->device().current);
        QVERIFY(screen.tiles().at(0)->findChild<Pill*>(QStringLiteral("lettra-device-this")));
        QVERIFY(screen.tiles().at(0)->revokeButton());
        QVERIFY(screen.refreshButton()->isVisible());
        // A failed reload keeps the list, silently.
        env.mailOffline();
        runTask(screen.load());
        // The error view is for a first load that fails; with a list already on screen, old rows
        // are better than none.
        QCOMPARE(screen.bodyState(), QStringLiteral("list"));
        QCOMPARE(screen.tiles().size(), 2);
    }

    void firstLoadFails() {
        MailSettingsEnv env;
        env.startWith();
        env.mailOffline();
        DevicesScreen screen;
        // The screen is not shown in this test, so the load has to begin with its construction.
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("error"); }, 10000));
        QVERIFY(screen.findChild<KError*>()->text().startsWith(L::t("app_offline")));
        QCOMPARE(screen.findChild<KError*>()->icon(), QStringLiteral("globe"));
        env.mailOnline();
        // A later load that works replaces the error view, so the page need not be opened again.
        runTask(screen.load());
        QCOMPARE(screen.bodyState(), QStringLiteral("list"));
    }

    void emptyList() {
        MailSettingsEnv env;
        env.startWith();
        // Also takes out this client's own session, without which the list would hold one row.
        env.backend.listOwnSession = false;
        DevicesScreen screen;
        screen.show();
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("empty"); }, 5000));
        QCOMPARE(screen.findChild<KEmpty*>()->title(), L::t("app_devices_sub"));
        QVERIFY(!screen.refreshButton()->isVisible());
    }

    void revokeAnother() {
        MailSettingsEnv env;
        env.startWith();
        // Together with this client's session the list has three rows, so "o1" is at index 1 and
        // two are left after it is revoked.
        env.backend.devices = {device("o1", "Office PC", "Windows", "", "", 0), device("o2", "Tablet", "Android", "", "", 0)};
        AccountStack s;
        auto* screen = new DevicesScreen;
        s.stack.push(screen);
        QVERIFY(waitUntil([&] { return screen->bodyState() == QLatin1String("list"); }, 5000));
        env.clearRequests();
        // Declined: nothing happens.
        quilta::fireAndForget(screen->revoke(screen->devices()->at(1)));
        // revoke() stays suspended until the question is answered. It is therefore started without
        // waiting: running it to its end would keep this line from ever clicking.
        QVERIFY(answerConfirm(false));
        QVERIFY(screen->busyIds().isEmpty());  // answered at once; a revoke is marked busy before it sends
        QVERIFY(env.backend.revoked.isEmpty());
        quilta::fireAndForget(screen->revoke(screen->devices()->at(1)));
        QVERIFY(answerConfirm(true));
        QVERIFY(waitUntil([&] { return screen->devices()->size() == 2; }, 5000));
        QCOMPARE(env.backend.revoked, QStringList{QStringLiteral("o1")});
        QCOMPARE(accountToast(), L::t("app_device_revoked"));
        QVERIFY(env.mailCalls(QStringLiteral("auth/logout")).isEmpty());
        // Counts the exact path, so the revoke request, which has a longer one, is not included.
        // The single hit is the list being read again afterwards.
        QCOMPARE(env.mailRequests(QStringLiteral("auth/devices")), 1);
        QVERIFY(screen->busyIds().isEmpty());
        QVERIFY(!s.rootClosed);
        QVERIFY(env.state().isRunning());
    }

    // An id is data and may hold characters that mean something in a URL. Unescaped, the slash
    // would start a new path segment and the question mark a query.
    void revokedIdStaysOneSegment() {
        MailSettingsEnv env;
        env.startWith();
        env.backend.devices = {device("../x?y", "Odd", "Linux", "", "", 0)};
        MailApi api(env.state());
        runTask(api.revokeDevice(QStringLiteral("../x?y")));
        QByteArray target;
        for (const RecordedRequest& r : env.sent())
            if (r.method == "POST") target = r.target;
        // Checks the raw request target, where the slash is %2F and the question mark %3F; a
        // decoded path would not show the difference. The backend then gets the id back unchanged.
        QCOMPARE(target, QByteArray("/api/mobile/v1/auth/devices/..%2Fx%3Fy/revoke"));
        QCOMPARE(env.backend.revoked, QStringList{QStringLiteral("../x?y")});
    }

    void revokeThisDevice() {
        MailSettingsEnv env;
        env.startWith();
        env.becomeHostless();
        // Makes sure the token is in the keychain to begin with, as its absence at the end would
        // otherwise prove nothing.
        QVERIFY(env.mailSecrets->entries().contains(AppState::k(QStringLiteral("token"))));
        AccountStack s;
        auto* screen = new DevicesScreen;
        s.stack.push(screen);
        QVERIFY(waitUntil([&] { return screen->bodyState() == QLatin1String("list"); }, 5000));
        // Clears any earlier message, so that the empty text expected below means this revoke was
        // silent.
        MailMessageBar::I().resetForTest();
        env.clearRequests();
        quilta::fireAndForget(screen->revoke(screen->devices()->at(0)));
        QVERIFY(waitUntil([] { return MailConfirm::current() != nullptr; }, 3000));
        QVERIFY(answerConfirm(true));
        QVERIFY(waitUntil([&] { return s.rootClosed; }, 5000));
        QVERIFY(env.state().token().isEmpty());
        QVERIFY(!env.state().me());
        QVERIFY(!env.mailSecrets->entries().contains(AppState::k(QStringLiteral("token"))));
        // Revoking its own session already ends it at the server, so no separate logout request
        // may follow.
        QVERIFY(env.mailCalls(QStringLiteral("auth/logout")).isEmpty());
        QCOMPARE(env.backend.revoked.size(), 1);
        QVERIFY(accountToast().isEmpty());
        // The devices page has been taken off the stack as well, leaving the root.
        QCOMPARE(s.stack.depth(), 1);
    }

    void signOutAfterThePageClosed() {
        MailSettingsEnv env;
        env.startWith();
        AccountStack s;
        auto* screen = new DevicesScreen;
        s.stack.push(screen);
        QVERIFY(waitUntil([&] { return screen->bodyState() == QLatin1String("list"); }, 5000));
        // Holds the server's answer back long enough for the page to be closed in between. Set
        // after the list has loaded, so that the load is not slowed.
        env.backend.devicesDelayMs = 400;
        quilta::fireAndForget(screen->revoke(screen->devices()->at(0)));
        QVERIFY(answerConfirm(true));
        // Closing earlier could end the page before the revoke is under way, and the test would
        // then check something else.
        QVERIFY(waitUntil([&] { return !screen->busyIds().isEmpty(); }, 3000));
        closePage(screen);
        // The sign-out must finish without the page that started it. The screen pointer is not to
        // be used after closePage().
        QVERIFY(waitUntil([&] { return env.state().token().isEmpty(); }, 5000));
        QVERIFY(!env.mailSecrets->entries().contains(AppState::k(QStringLiteral("token"))));
        QVERIFY(env.mailCalls(QStringLiteral("auth/logout")).isEmpty());
        QVERIFY(s.rootClosed);
    }

    void overlappingRevokes() {
        MailSettingsEnv env;
        env.startWith();
        env.backend.devices = {device("o1", "One", "Windows", "", "", 0), device("o2", "Two", "Linux", "", "", 0)};
        DevicesScreen screen;
        screen.show();
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("list"); }, 5000));
        // The delay must outlast the second question and its answer, since the first revoke has to
        // be still running when the second one starts.
        env.backend.devicesDelayMs = 1500;
        quilta::fireAndForget(screen.revoke(screen.devices()->at(1)));
        QVERIFY(answerConfirm(true));
        QVERIFY(waitUntil([&] { return screen.busyIds().size() == 1; }, 3000));
        // The first device stays in the list until its revoke is answered, so index 2 is still
        // "o2".
        quilta::fireAndForget(screen.revoke(screen.devices()->at(2)));
        QVERIFY(answerConfirm(true));
        QVERIFY(waitUntil([&] { return screen.busyIds().size() == 2; }, 3000));
        QCOMPARE(screen.busyIds(), (QSet<QString>{QStringLiteral("o1"), QStringLiteral("o2")}));
        // A body replaced a moment ago is hidden and waits for its deletion, and the new one shows
        // at the event loop's next turn: count the rings that show once it has come round.
        const auto shownRings = [&] {
            const auto rings = screen.findChildren<quilta::Spinner*>(QStringLiteral("lettra-device-busy"));
            return std::count_if(rings.begin(), rings.end(), [&](QWidget* w) { return w->isVisibleTo(&screen); });
        };
        QVERIFY(waitUntil([&] { return shownRings() == 2; }, 1000));
        // Checked again after the wait for the rings, to show that both revokes were still open
        // while the rings were counted.
        QCOMPARE(screen.busyIds().size(), 2);
        // Both rows go and no id stays busy; the device left over is this client's own.
        QVERIFY(waitUntil([&] { return screen.busyIds().isEmpty() && screen.devices()->size() == 1; }, 10000));
        QCOMPARE(env.backend.revoked, (QStringList{QStringLiteral("o1"), QStringLiteral("o2")}));
    }

    void failedRevoke() {
        MailSettingsEnv env;
        env.startWith();
        env.backend.devices = {device("o1", "One", "Windows", "", "", 0)};
        DevicesScreen screen;
        screen.show();
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("list"); }, 5000));
        // Makes the backend refuse one revoke. The row must then stay, its busy mark must go, and
        // the session must not be touched.
        env.backend.failRevokes = 1;
        quilta::fireAndForget(screen.revoke(screen.devices()->at(1)));
        QVERIFY(answerConfirm(true));
        QVERIFY(waitUntil([&] { return accountToastIsError(); }, 5000));
        QVERIFY(waitUntil([&] { return screen.busyIds().isEmpty(); }, 3000));
        QCOMPARE(screen.devices()->size(), 2);
        QVERIFY(env.state().isRunning());
    }
};

// Covers which rows an account gets, which page each row opens, and both ways out of the sign-out
// question, ending with the settings hub that holds the tab.
class MailPrivacyTest : public QObject {
    Q_OBJECT
private slots:
    void rowsByAccount_data() {
        QTest::addColumn<bool>("free");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("deleteSub");
        QTest::newRow("hosted") << false
                                << QStringList{L::t("pf_change_pw"), L::t("set_tab_recuperacao"), L::t("app_devices"), L::t("app_delete_account")}
                                << L::t("app_delete_account_sub");
        // A free account has neither the password nor the recovery row, and its delete row carries
        // a different subtitle.
        QTest::newRow("free") << true << QStringList{L::t("app_devices"), L::t("app_delete_account")} << L::t("free_del_sub");
    }
    void rowsByAccount() {
        QFETCH(bool, free);
        QFETCH(QStringList, rows);
        QFETCH(QString, deleteSub);
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        PrivacyTab tab(&ctl, free);
        QStringList titles;
        for (NavRow* r : tab.rows()) titles << r->title();
        QCOMPARE(titles, rows);
        // The storage box is missing altogether for a free account, so callers have to check
        // quotaBox() for null.
        QCOMPARE(bool(tab.quotaBox()), !free);
        NavRow* del = tab.findChild<NavRow*>(QStringLiteral("delete_account"));
        QVERIFY(del->danger());
        QCOMPARE(del->subtitle(), deleteSub);
    }

    void seamsOpenTheirPages() {
        MailSettingsEnv env;
        env.startWith();
        Ctl ctl;
        env.loadCtl(ctl);
        QStringList opened;
        // planPage() hands out a reference to a hook shared by the whole process; assigning to it
        // decides which page the storage box opens.
        SettingsPages::planPage() = [&opened](Ctl*) -> QWidget* {
            opened << QStringLiteral("plan");
            return new QWidget;
        };
        SettingsPages::deleteAccountPage() = {};
        AccountStack s;
        auto* tab = new PrivacyTab(&ctl, false);
        s.stack.push(tab);
        tab->quotaBox()->click();
        QCOMPARE(opened, QStringList{QStringLiteral("plan")});
        // The root, the tab and the plan page. Index 2, popped next, is that plan page.
        QCOMPARE(s.stack.depth(), 3);
        s.stack.pop(s.stack.widget(2));
        // A row whose page nobody provides opens nothing; once provided, it opens it.
        tab->findChild<NavRow*>(QStringLiteral("delete_account"))->click();
        QCOMPARE(s.stack.depth(), 2);
        SettingsPages::deleteAccountPage() = [&opened](Ctl*) -> QWidget* {
            opened << QStringLiteral("delete");
            return new QWidget;
        };
        tab->findChild<NavRow*>(QStringLiteral("delete_account"))->click();
        QCOMPARE(opened, (QStringList{QStringLiteral("plan"), QStringLiteral("delete")}));
        QCOMPARE(s.stack.depth(), 3);
        s.stack.pop(s.stack.widget(2));
        tab->findChild<NavRow*>(QStringLiteral("lettra-privacy-devices"))->click();
        // The devices page needs no hook: the tab opens it itself.
        QVERIFY(qobject_cast<DevicesScreen*>(s.stack.top()));
        // The hooks outlive this test while the lambdas refer to its local list, so they have to
        // be emptied before it ends.
        SettingsPages::planPage() = {};
        SettingsPages::deleteAccountPage() = {};
    }

    void signOut() {
        MailSettingsEnv env;
        env.startWith();
        env.becomeHostless();
        Ctl ctl;
        env.loadCtl(ctl);
        AccountStack s;
        auto* tab = new PrivacyTab(&ctl, false);
        s.stack.push(tab);
        tab->signOutButton()->click();
        QVERIFY(answerConfirm(false));
        // Declining leaves the session running, and the same button can ask again.
        QVERIFY(env.state().isRunning());
        tab->signOutButton()->click();
        QVERIFY(answerConfirm(true));
        QVERIFY(waitUntil([&] { return s.rootClosed; }, 5000));
        // Signing out here sends one logout request, in contrast to revoking this device, which
        // sends none.
        QCOMPARE(env.mailCalls(QStringLiteral("auth/logout")).size(), 1);
        QVERIFY(env.state().token().isEmpty());
        QVERIFY(!env.mailSecrets->entries().contains(AppState::k(QStringLiteral("token"))));
        QCOMPARE(s.stack.depth(), 1);
    }

    void hostlessHubShowsThePages() {
        MailSettingsEnv env;
        env.startWith();
        env.becomeHostless();
        // Hands over a function that returns the release notes, not the notes themselves. The
        // hooks are filled before the screen is built.
        installAccountPages([] { return &whatsNew(); });
        installLinkedAccountPages();  // as the module's root view does: all six tabs
        SettingsScreen screen;
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("hub"); }, 10000));
        screen.hub()->tabs()->select(4);
        // The test waits for the tab after selecting it, as it need not exist at once. Index 4 is
        // privacy and index 5 is about.
        QVERIFY(waitUntil([&] { return screen.findChild<PrivacyTab*>() != nullptr; }, 3000));
        screen.hub()->tabs()->select(5);
        QVERIFY(waitUntil([&] { return screen.findChild<AboutTab*>() != nullptr; }, 3000));
        AboutTab* about = screen.findChild<AboutTab*>();
        // Uses the language the notes themselves resolve to, so the row's title can be compared in
        // whichever language that is.
        const quilta::whatsnew::WhatsNewStrings texts(whatsNew().resolveLanguage());
        QVERIFY(about->notesRow());
        QCOMPARE(about->notesRow()->title(), texts.t(QStringLiteral("screen")));
        QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lettra-about-version"))->text(), AboutTab::versionLine());
        QVERIFY(AboutTab::versionLine().startsWith(env.state().brand().appName + QStringLiteral(" · ") + L::t("app_version") + QLatin1Char(' ')));
        // Without a source of release notes the tab must still work and simply leave the row out.
        AboutTab bare(nullptr);
        QVERIFY(!bare.notesRow());
        // Empties the shared hooks again, so that tests running later in the same process do not
        // find these pages installed.
        SettingsPages::privacyTab() = {};
        SettingsPages::aboutTab() = {};
        SettingsPages::appearancePage() = {};
        SettingsPages::accountsTab() = {};
        SettingsPages::deleteAccountPage() = {};
    }
};

// The generated moc file is included below because the classes with Q_OBJECT are defined in this
// .cpp, and it has to come after them.
QUILTA_TEST(MailQuotaBoxTest)
QUILTA_TEST(MailAppearanceTest)
QUILTA_TEST(MailPasswordTest)
QUILTA_TEST(MailRecoveryTest)
QUILTA_TEST(MailDevicesTest)
QUILTA_TEST(MailPrivacyTest)
#include "test_mail_account.moc"
