// The settings screen over a live engine and the fake chat server: the six tabs and the frame's
// sizes, automatic translation (the request and the rollback with the server's message), the
// reply mode locked until the server knows it, the muted conversations in their order with an
// instant unmute, the text size, the UI language, the office switch and the window card.
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/text/pref_access.h"
#include "kits/lang_picker/vareno_lang_list.h"
#include "kits/lang_picker/vareno_lang_picker.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "screens/settings/settings_general_tab.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_test_env.h"
#include "support/test_registry.h"

#include <quilta/method_channel.h>
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/rows.h"
#include "widgets/settings/settings_rows.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Builds the server's form of a direct conversation. All share one last_message_at, so time cannot
// decide their order, and the other user's id is shifted by 1000 (30 gives 1030) to keep it apart
// from the conversation ids used here.
QJsonObject mutedConversation(qint64 id, const QString& name, bool muted) {
    return QJsonObject{{"id", id}, {"type", "direct"}, {"name", name}, {"muted", muted},
                       {"last_message_at", "2024-05-01 10:00:00"},
                       {"other_user", QJsonObject{{"id", id + 1000}, {"name", name}}}};
}

// Returns the object names of the visible muted rows from top to bottom. findChildren() follows
// the object tree, which need not match the layout, hence the sort by position.
QStringList mutedRowKeys(QWidget* root) {
    QStringList keys;
    for (SlimRow* row : root->findChildren<SlimRow*>()) {
        // isVisibleTo(root) asks whether the row would show if root did, so the result does not
        // depend on the window being on screen, and hidden rows are left out.
        if (row->objectName().startsWith(QLatin1String("muted-row-")) && row->isVisibleTo(root)) keys << row->objectName();
    }
    // In the order they stand on the page.
    std::sort(keys.begin(), keys.end(), [root](const QString& a, const QString& b) {
        // Both positions are mapped into root's coordinates, because rows with different parents
        // could not be compared by their own y. The lookup goes by name, so each row's name must
        // be unique under root.
        return root->findChild<QWidget*>(a)->mapTo(root, QPoint()).y() < root->findChild<QWidget*>(b)->mapTo(root, QPoint()).y();
    });
    return keys;
}

}  // namespace

// Clicks through the settings screen as a user would and checks three places after each step: the
// widgets, the stores behind them and the requests the fake server recorded. A test calls open()
// first, since openTab() works on screen_, and then finds rows by object name. Checks made right
// after a click, without running the event loop, prove that the screen reacts before the server
// answers; the QTRY ones wait for the answer.
class SettingsScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsTestEnv> env_;
    // The screen shown last by open(); cleanup() clears it before the environment goes away.
    SettingsScreen* screen_ = nullptr;

    SettingsScreen& open(QSize size = QSize(1280, 800)) {
        screen_ = env_->show(new SettingsScreen(env_->engine()), size);
        return *screen_;
    }

    // Selects by id, so callers do not depend on the order of the tabs. An id that matches no tab
    // leaves the current one selected.
    void openTab(const QString& id) {
        const QList<VarenoSettingsTab>& tabs = screen_->tabs()->tabs();
        for (qsizetype i = 0; i < tabs.size(); ++i)
            if (tabs.at(i).id == id) screen_->tabs()->select(int(i));
        env_->settle();
    }

    // Looks the row up afresh on each call. After a change and a settle(), tests ask again instead
    // of keeping the old pointer, because a redraw may have replaced the row.
    SettingsRow* row(const QString& key) { return env_->find<SettingsRow>(key); }

    // Clicks the middle of the widget. QVERIFY returns only from this helper: with a null widget
    // the test is marked as failed, but the caller carries on with its next line.
    void click(QWidget* w) {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }

private slots:
    void init() {
        env_ = std::make_unique<SettingsTestEnv>();
        env_->world.signIn(7);
    }
    void cleanup() {
        screen_ = nullptr;
        env_.reset();
    }

    void sixTabsInTheFrame_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("side");
        QTest::newRow("1280 × 800: side list") << QSize(1280, 800) << true;
        QTest::newRow("700 wide: tab bar") << QSize(700, 800) << false;
    }
    void sixTabsInTheFrame() {
        QFETCH(QSize, size);
        QFETCH(bool, side);
        SettingsScreen& s = open(size);
        QCOMPARE(s.bar()->title(), QString("Settings"));
        QStringList ids;
        QStringList labels;
        for (const VarenoSettingsTab& t : s.tabs()->tabs()) {
            ids << t.id;
            labels << t.label;
        }
        // The order matters as well as the names: the render tests pick tabs by position, such as
        // 2 for storage.
        QCOMPARE(ids, (QStringList{"general", "language", "storage", "notifications", "account", "about"}));
        QCOMPARE(labels, (QStringList{"General", "Language & text", "Storage and data", "Notifications", "Account & privacy", "About"}));
        QCOMPARE(s.tabs()->layoutMode(), side ? VarenoSettingsTabs::Layout::Side : VarenoSettingsTabs::Layout::Narrow);
        QCOMPARE(s.tabs()->index(), 0);
        QVERIFY(env_->find(QStringLiteral("settings-general")));
        // The fixed content width is checked only beside the side list.
        if (side) QCOMPARE(s.tabs()->contentHolder()->width(), 760);
        openTab(QStringLiteral("about"));
        QVERIFY(env_->find(QStringLiteral("settings-about")));
    }

    // The switch sends {scope global, auto 1}; a failed save puts the switch back and shows the
    // server's message.
    void automaticTranslation() {
        open();
        SettingsRow* sw = row(QStringLiteral("global-auto-translate"));
        QVERIFY(sw && !sw->isOn());
        // The target picker does not exist while automatic translation is off, so its presence
        // later shows the state of the switch.
        QVERIFY(!env_->find(QStringLiteral("global-translate-target")));
        click(sw);
        // The number is the total for this action since the test began, which is why the later
        // waits ask for 2 and 3.
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("translation_prefs_set"), 1));
        const RecordedRequest first = env_->sent("translation_prefs_set").last();
        QCOMPARE(first.formValue("scope"), QString("global"));
        QCOMPARE(first.formValue("auto"), QString("1"));
        // isNull() tells a field that was not sent from one sent empty: turning the switch on must
        // not touch the target language.
        QVERIFY(first.formValue("target_lang").isNull());
        QCOMPARE(first.formValue("ui_lang"), QString("en"));
        // The request reaching the server does not mean its reply has been handled here, so the
        // store is polled.
        QTRY_VERIFY(TranslationPrefs::I().globalAuto());
        env_->settle();
        auto* picker = env_->find<VarenoLangPicker>(QStringLiteral("global-translate-target"));
        QVERIFY(picker);
        QCOMPARE(picker->toolTip(), QString("Translate to: My language (the app's)"));

        // The target alone: no on/off value.
        picker->openMenu();
        picker->menuItems().at(1)->click();  // "ja"
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("translation_prefs_set"), 2));
        const RecordedRequest second = env_->sent("translation_prefs_set").last();
        QCOMPARE(second.formValue("target_lang"), QString("ja"));
        QVERIFY(second.formValue("auto").isNull());
        QTRY_COMPARE(TranslationPrefs::I().globalTargetLang(), QString("ja"));
        env_->settle();
        // Found again after settle(), as the change of target may have rebuilt the picker.
        picker = env_->find<VarenoLangPicker>(QStringLiteral("global-translate-target"));
        QCOMPARE(picker->toolTip(), QString("Translate to: 日本語"));

        // Off, refused: the switch goes off at once and comes back on with the message.
        env_->settings.failWith(QStringLiteral("translation_prefs_set"), 503, QStringLiteral("Translation is paused for maintenance"));
        sw = row(QStringLiteral("global-auto-translate"));
        click(sw);
        // No event loop has run since the click, so this sees the switch before the refusal can
        // arrive.
        QVERIFY(!sw->isOn());
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("translation_prefs_set"), 3));
        QTRY_COMPARE(SettingsTestEnv::toastText(), QString("Translation is paused for maintenance"));
        // Checked without waiting: by the time the message shows, the rollback must already be
        // done.
        QVERIFY(row(QStringLiteral("global-auto-translate"))->isOn());
        QVERIFY(TranslationPrefs::I().globalAuto());
        env_->settle();
        // The picker depends on the switch being on, so the rollback has to keep it or bring it
        // back.
        QVERIFY(env_->find(QStringLiteral("global-translate-target")));
    }

    // "Suggestions" waits for the server; a save the server does not know comes back with the
    // store's text.
    void replyMode() {
        open();
        SettingsRow* suggest = row(QStringLiteral("reply-mode-suggest"));
        // Nothing has been applied to the store yet, so the row is locked and "manual" counts as
        // the choice.
        QVERIFY(suggest->isInert());
        QCOMPARE(suggest->subtitle(), QString("Not enabled on the server yet"));
        QVERIFY(row(QStringLiteral("reply-mode-manual"))->isSelected());
        click(suggest);
        // Gives a wrongly sent request time to arrive; without it the zero below would prove
        // little.
        env_->settle();
        QCOMPARE(env_->sent("reply_mode_set").size(), 0);

        // Feeds the fake server's own reply mode data into the store, which is what unlocks the
        // row on the open screen.
        ReplyModePrefs::I().apply(env_->settings.replyMode);
        env_->settle();
        suggest = row(QStringLiteral("reply-mode-suggest"));
        QVERIFY(!suggest->isInert());
        QCOMPARE(suggest->subtitle(), QString("OVIK suggests replies; you pick, edit and send."));
        click(suggest);
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("reply_mode_set"), 1));
        const RecordedRequest sent = env_->sent("reply_mode_set").last();
        QCOMPARE(sent.formValue("scope"), QString("global"));
        QCOMPARE(sent.formValue("mode"), QString("suggest"));
        // The row is tested for null first, because a poll may fall in a moment when it is being
        // rebuilt.
        QTRY_VERIFY(row(QStringLiteral("reply-mode-suggest")) && row(QStringLiteral("reply-mode-suggest"))->isSelected());
        QVERIFY(!row(QStringLiteral("reply-mode-manual"))->isSelected());
        QVERIFY(!env_->find(QStringLiteral("reply-mode-agent")));

        // From here the fake server acts as if it did not know the reply mode, although the row
        // was unlocked earlier.
        env_->settings.replyModeMissing = true;
        click(row(QStringLiteral("reply-mode-manual")));
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("reply_mode_set"), 2));
        QTRY_COMPARE(SettingsTestEnv::toastText(), QString("Not enabled on the server yet"));
        // The failed save must leave the earlier choice in the store as well as on the screen.
        QCOMPARE(ReplyModePrefs::I().globalMode(), ReplyMode::Suggest);
        env_->settle();
        QVERIFY(row(QStringLiteral("reply-mode-suggest"))->isSelected());
    }

    // The set's order (not the hash's), then flagged conversations; an unknown one by its
    // number; unmuting removes the row before the server answers.
    void mutedConversations() {
        ChatController& e = env_->engine();
        // The four cover different cases: 20 is muted only by its flag, 10 and 30 only through the
        // calls below, and 40 not at all, so it must not appear.
        e.conversations.set({Conversation::fromJson(mutedConversation(20, "Flagged only", true)),
                             Conversation::fromJson(mutedConversation(10, "Ten", false)),
                             Conversation::fromJson(mutedConversation(30, "Thirty", false)),
                             Conversation::fromJson(mutedConversation(40, "Not muted", false))});
        env_->chat().on(Route::chatAction("mute_conversation"), Reply::json(QJsonObject{{"ok", true}}));
        // 99 has no conversation behind it. The ids are deliberately out of numeric order, so
        // sorting by number would fail the comparisons below.
        for (qint64 id : {30, 10, 99}) runTask(e.ops().setMuted(id, true));
        QCOMPARE(e.conversationList().mutedInOrder(), (QList<qint64>{30, 10, 99}));
        // The stored ids come first in the order they were muted, 30, 10, 99; then 20 is added
        // because its own flag is set. 40 is in neither group.
        QCOMPARE(mutedCardIds(e.conversationList().mutedInOrder(), e.conversations.value()), (QList<qint64>{30, 10, 99, 20}));

        open();
        QCOMPARE(mutedRowKeys(env_->window.get()), (QStringList{"muted-row-30", "muted-row-10", "muted-row-99", "muted-row-20"}));
        QCOMPARE(env_->find<SlimRow>(QStringLiteral("muted-row-99"))->title(), QString("Conversation #99"));
        QCOMPARE(env_->find<SlimRow>(QStringLiteral("muted-row-30"))->title(), QString("Thirty"));

        auto* unmute = env_->find<QAbstractButton>(QStringLiteral("muted-unmute-10"));
        QVERIFY(unmute);
        unmute->click();
        // At once, whatever the server answers.
        QCOMPARE(mutedRowKeys(env_->window.get()), (QStringList{"muted-row-30", "muted-row-99", "muted-row-20"}));
        // Three requests came from the setMuted() calls above, so the unmute is the fourth.
        QVERIFY(env_->chat().waitForRequests(Route::chatAction("mute_conversation"), 4));
        const RecordedRequest sent = env_->sent("mute_conversation").last();
        QCOMPARE(sent.formValue("conversation_id"), QString("10"));
        QCOMPARE(sent.formValue("muted"), QString("0"));
        // The stored list keeps the order.
        QCOMPARE(Session::I().mutedConversationIdList(), (QList<qint64>{30, 99}));

        // Each button is looked up just before its click, as the previous unmute may have rebuilt
        // the list. Unmuting 20 must clear a flag rather than a stored id, or the empty text would
        // not appear.
        for (qint64 id : {30, 99, 20}) env_->find<QAbstractButton>(QStringLiteral("muted-unmute-") + QString::number(id))->click();
        env_->settle();
        QVERIFY(env_->find(QStringLiteral("muted-empty")));
    }

    // A value between two sizes selects the nearer one. 1.07 is 0.07 from 1.0 and 0.08 from 1.15,
    // so row 1 wins; 1.09 is 0.09 and 0.06 away, so row 2 does. 2.0 lies past the end and falls to
    // the last row, 1.3.
    void textSize_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("selected");
        QTest::newRow("0.9") << 0.9 << 0;
        QTest::newRow("1.0") << 1.0 << 1;
        QTest::newRow("between, nearer 1.0") << 1.07 << 1;
        QTest::newRow("between, nearer 1.15") << 1.09 << 2;
        QTest::newRow("1.3") << 1.3 << 3;
        QTest::newRow("beyond") << 2.0 << 3;
    }
    // Exactly one row selected for any value; "Large" stores 1.15 device-wide and for the user.
    void textSize() {
        QFETCH(double, value);
        QFETCH(int, selected);
        open();
        openTab(QStringLiteral("language"));
        // Set directly, because no row on the page offers the values in between.
        TextScale::value().set(value);
        env_->settle();
        for (int i = 0; i < 4; ++i) {
            SettingsRow* r = row(QStringLiteral("text-size-") + QString::number(i));
            QVERIFY(r);
            // Comparing all four rows with the expected index catches a second selected row as
            // well as a missing one.
            QCOMPARE(r->isSelected(), i == selected);
        }
        QCOMPARE(row(QStringLiteral("text-size-1"))->subtitle(), QString("Recommended"));
        // In the 1.09 row this size is already selected as the nearest, yet the click must still
        // change the value to exactly 1.15.
        click(row(QStringLiteral("text-size-2")));
        QCOMPARE(TextScale::value().value(), 1.15);
        QCOMPARE(PrefAccess::I().get(TextScale::deviceKey()).toDouble(), 1.15);
        // The key ends in the id of the signed-in user, 7 from init().
        QCOMPARE(PrefAccess::I().get(QStringLiteral("text_scale_u7")).toDouble(), 1.15);
        env_->settle();
        QVERIFY(row(QStringLiteral("text-size-2"))->isSelected());
        QVERIFY(!row(QStringLiteral("text-size-1"))->isSelected());
    }

    // 日本語 redraws the screen in Japanese on the same tab; "Follow device" forgets the choice.
    void uiLanguage() {
        SettingsScreen& s = open();
        openTab(QStringLiteral("language"));
        auto* list = env_->find<VarenoLangList>(QStringLiteral("settings-language-list"));
        QVERIFY(list);
        // An empty value means that no language has been chosen, which the list shows as its first
        // row.
        QCOMPARE(list->input().value, QString());
        QVERIFY(list->rows().first()->isChecked());
        QCOMPARE(list->rows().first()->accessibleName(), QString("Follow device"));

        click(env_->find(QStringLiteral("vareno-lang-ja")));
        env_->settle();
        // current() is the language in use and saved() the user's choice. They agree here but
        // differ once the choice is forgotten below.
        QCOMPARE(AppLang::current(), QString("ja"));
        QCOMPARE(AppLang::saved(), QString("ja"));
        // s still refers to the screen opened at the start: the language change redraws it in
        // place, which is also why the tab index can survive.
        QCOMPARE(s.languageCode(), QString("ja"));
        QCOMPARE(s.bar()->title(), QString("設定"));
        QCOMPARE(s.tabs()->tabs().at(1).label, QString("言語と文字"));
        QCOMPARE(s.tabs()->index(), 1);
        list = env_->find<VarenoLangList>(QStringLiteral("settings-language-list"));
        QCOMPARE(list->input().value, QString("ja"));
        QVERIFY(env_->find<QAbstractButton>(QStringLiteral("vareno-lang-ja"))->isChecked());

        // The row for following the device has no code after the last hyphen of its name.
        click(env_->find(QStringLiteral("vareno-lang-")));
        env_->settle();
        QCOMPARE(AppLang::saved(), QString());
        QCOMPARE(AppLang::current(), QString("en"));  // the device's language
        QCOMPARE(s.bar()->title(), QString("Settings"));
        QVERIFY(env_->find<QAbstractButton>(QStringLiteral("vareno-lang-"))->isChecked());
    }

    // The lookup takes the server's language codes, where Japanese is "jp". The app's own "ja" and
    // codes without texts fall back to English.
    void officeSwitchTexts_data() {
        QTest::addColumn<QString>("apiLang");
        QTest::addColumn<QString>("title");
        QTest::newRow("jp") << "jp" << "オフィスをバックグラウンドで維持";
        QTest::newRow("vi") << "vi" << "Giữ Office chạy nền";
        QTest::newRow("pt") << "pt" << "Office em segundo plano";
        QTest::newRow("ja is not a server code") << "ja" << "Office in the background";
        QTest::newRow("unknown") << "de" << "Office in the background";
    }
    void officeSwitchTexts() {
        QFETCH(QString, apiLang);
        QFETCH(QString, title);
        // The quilta:: prefix is required, because inside this class the plain name finds the test
        // method itself.
        QCOMPARE(quilta::officeSwitchTexts(apiLang).title, title);
    }

    // Shown only while the loaded menu holds the office; in Vietnamese with its own texts.
    void officeSwitch() {
        bool holds = false;
        Observable<bool> menu{false};
        // The probe has two parts: a function that says whether the menu holds the office, and an
        // observable that tells the screen when to ask again.
        SettingsScreen::setMenuProbe({[&holds] { return holds; }, [&menu]() -> ObservableBase* { return &menu; }});
        open();
        SettingsRow* sw = row(QStringLiteral("settings-office-background"));
        QVERIFY(sw);
        // The row exists from the start and is only hidden, so the same pointer can be used once
        // the menu has loaded.
        QVERIFY(!sw->isVisibleTo(env_->window.get()));
        // The answer has to change before menu.set() announces it; in the other order the screen
        // would ask and still hear false.
        holds = true;
        menu.set(true);
        QVERIFY(sw->isVisibleTo(env_->window.get()));
        QVERIFY(sw->isOn());
        click(sw);
        QCOMPARE(OfficePreferences::background().value(), false);
        QVERIFY(!sw->isOn());

        // The language changes while the screen is open, so both the office texts and the rest of
        // the page have to follow.
        AppLang::set(QStringLiteral("vi"));
        env_->settle();
        sw = row(QStringLiteral("settings-office-background"));
        QCOMPARE(sw->title(), QString("Giữ Office chạy nền"));
        QCOMPARE(row(QStringLiteral("global-auto-translate"))->title(), QString("Tự động dịch tin nhắn bằng ngôn ngữ khác"));
    }

    // Start at login: inert while the host works, the grey line after a failure; the
    // close-to-tray subtitle follows the switch.
    void windowCard() {
        bridge::Messenger messenger;
        // Keeps the startup call unanswered until the test has looked at the busy state.
        std::optional<bridge::MethodResult> pending;
        messenger.setHandler(QStringLiteral("quilta/desktop"), [&](const bridge::MethodCall& call, const bridge::MethodResult& result) {
            // Other calls on the channel are answered at once with false; only the startup change
            // is held back.
            if (call.method == QLatin1String("setStartupEnabled")) pending = result;
            else result.success(false);
        });
        setAppMessenger(&messenger);
        open();
        click(row(QStringLiteral("desktop-startup")));
        QTRY_VERIFY(DesktopStartup::I().busy());
        env_->settle();
        QVERIFY(row(QStringLiteral("desktop-startup"))->isInert());
        // The other switch still reacts.
        click(row(QStringLiteral("desktop-start-minimized")));
        QCOMPARE(DesktopStartup::I().startMinimized(), false);
        // Confirms that the call reached the handler before the stored result is used.
        QVERIFY(pending);
        pending->error(QStringLiteral("login_item_error"), QStringLiteral("refused"));
        QTRY_VERIFY(!DesktopStartup::I().busy());
        env_->settle();
        QVERIFY(env_->find(QStringLiteral("desktop-startup-error")));
        // The failed change must not leave the switch on.
        QVERIFY(!row(QStringLiteral("desktop-startup"))->isOn());

        SettingsRow* keep = row(QStringLiteral("desktop-close-to-tray"));
        QCOMPARE(keep->subtitle(), QString("Closing hides the window; QUILTA stays in the tray and notifies you. Quit: Ctrl+Q."));
        click(keep);
        env_->settle();
        QCOMPARE(DesktopWindow::I().closeToTray().value(), false);
        QCOMPARE(row(QStringLiteral("desktop-close-to-tray"))->subtitle(),
                 QString("Closing the window quits QUILTA (no message alerts until you open it again)."));
        // The messenger is a local object, so the app has to let go of it before it is destroyed
        // at the end of the test.
        setAppMessenger(nullptr);
    }
};

QUILTA_TEST(SettingsScreenTest)
#include "test_settings_screen.moc"
