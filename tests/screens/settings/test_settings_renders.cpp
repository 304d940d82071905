// Renders to look at: every settings tab at 1280 × 800 (side list) and 700 wide (tab bar), the
// language picker with its menu open, the flags, the own profile and the company page. Written to
// $QUILTA_RENDER_DIR (else a folder in the temporary directory).
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "widgets/flags/vareno_flag.h"
#include "kits/lang_picker/vareno_lang_picker.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "screens/settings/profile_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/workspace_screen.h"
#include "widgets/settings/media_auto_download_settings.h"
#include "screens/settings/settings_test_env.h"
#include "support/test_registry.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;

// Puts the settings, profile and company screens into chosen states through SettingsTestEnv and
// saves what they draw. The checks cover only that widgets are found, loads finish and files are
// written, so a wrong picture still passes and has to be judged by eye. Each screen test follows
// the same path: show the screen, bring it to the wanted state, settle, then grab.
class SettingsRendersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsTestEnv> env_;

    // Gives the pages something to draw, with muted conversations from different sources: 101
    // carries the flag in its own data, while 201 and 77 are muted through the engine.
    void seed() {
        env_->world.signIn(7);
        ChatController& e = env_->engine();
        e.conversations.set({Conversation::fromJson(QJsonObject{{"id", 101}, {"type", "direct"}, {"muted", true},
                                                                {"other_user", QJsonObject{{"id", 2}, {"name", "Aiko Tanaka"}}}}),
                             Conversation::fromJson(QJsonObject{{"id", 201}, {"type", "group"}, {"name", "Product launch"}})});
        // The reply has to be in place first, because each setMuted() below sends a
        // mute_conversation request.
        env_->chat().on(Route::chatAction("mute_conversation"), Reply::json(QJsonObject{{"ok", true}}));
        runTask(e.ops().setMuted(201, true));
        // 77 is not among the conversations set above, so the muted list also gets an entry
        // without a known name.
        runTask(e.ops().setMuted(77, true));
        // Automatic translation has to be on here: the target picker exists only while it is, and
        // pickerMenuOpen() looks for it.
        TranslationPrefs::I().apply(QJsonObject{{"global", QJsonObject{{"auto", true}, {"target_lang", "pt"}}}});
        ReplyModePrefs::I().apply(QJsonObject{{"global", QJsonObject{{"mode", "suggest"}}}});
        bool holds = true;
        // The lambda captures holds by value because it is called after seed() has returned; a
        // reference would dangle by then.
        SettingsScreen::setMenuProbe({[holds] { return holds; }, {}});
    }

private slots:
    // Qt Test calls this before each data row too, so both sizes start from a newly built and
    // seeded environment.
    void init() {
        env_ = std::make_unique<SettingsTestEnv>();
        seed();
    }
    void cleanup() { env_.reset(); }

    // The width decides between side list and tab bar. The suffix goes into the file names, so
    // that the second row does not overwrite the pictures of the first.
    void settingsTabs_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("1280x800") << QSize(1280, 800) << "1280";
        QTest::newRow("700x800") << QSize(700, 800) << "700";
    }
    void settingsTabs() {
        QFETCH(QSize, size);
        QFETCH(QString, suffix);
        auto* screen = env_->show(new SettingsScreen(env_->engine()), size);
        const QList<VarenoSettingsTab> tabs = screen->tabs()->tabs();
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            screen->tabs()->select(int(i));
            env_->settle();
            // The tab's id names the file, for example settings-storage-700.
            QVERIFY(env_->window->grab().save(settingsShot(QStringLiteral("settings-%1-%2").arg(tabs.at(i).id, suffix))));
            if (i == 0) {
                // The end of the General tab: the window card.
                auto* page = qobject_cast<QScrollArea*>(screen->tabs()->page());
                QVERIFY(page);
                // The scroll range depends on the laid-out page, so the maximum is read only after
                // the settle() above.
                page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
                env_->settle();
                QVERIFY(env_->window->grab().save(settingsShot(QStringLiteral("settings-general-end-") + suffix)));
            }
        }
    }

    // The language is set before the screen is built, but the text size changes while tab 1 is
    // open, so the first picture shows a page that was rescaled live.
    void languageTabInJapanese() {
        AppLang::set(QStringLiteral("ja"));
        auto* screen = env_->show(new SettingsScreen(env_->engine()), QSize(1280, 800));
        screen->tabs()->select(1);
        TextScale::set(1.15);
        env_->settle();
        QVERIFY(env_->window->grab().save(settingsShot(QStringLiteral("settings-language-ja-large"))));
        screen->tabs()->select(0);
        env_->settle();
        QVERIFY(env_->window->grab().save(settingsShot(QStringLiteral("settings-general-ja-large"))));
    }

    // Portuguese at the large text size: the side list's long labels wrap between words.
    void sideListInPortugueseLarge() {
        AppLang::set(QStringLiteral("pt"));
        TextScale::set(1.15);
        auto* screen = env_->show(new SettingsScreen(env_->engine()), QSize(1280, 800));
        screen->tabs()->select(2);
        env_->settle();
        // The storage entry is also grabbed alone, which makes the wrapping of its label easy to
        // inspect.
        auto* item = env_->find<QWidget>(QStringLiteral("vareno-settings-side-storage"));
        QVERIFY(item);
        QVERIFY(env_->window->grab().save(settingsShot(QStringLiteral("settings-storage-pt-large"))));
        QVERIFY(item->grab().save(settingsShot(QStringLiteral("settings-side-storage-pt-large"))));
    }

    void pickerMenuOpen() {
        env_->show(new SettingsScreen(env_->engine()), QSize(1280, 800));
        auto* picker = env_->find<VarenoLangPicker>(QStringLiteral("global-translate-target"));
        QVERIFY(picker);
        picker->openMenu();
        env_->settle();
        QVERIFY(picker->menu());
        // Grabbing the menu itself captures it whether or not it lies inside the main window.
        QVERIFY(picker->menu()->grab().save(settingsShot(QStringLiteral("picker-menu"))));
        QVERIFY(picker->grab().save(settingsShot(QStringLiteral("picker-button"))));
        picker->closeMenu();
    }

    void autoDownloadDialogs() {
        auto* screen = env_->show(new SettingsScreen(env_->engine()), QSize(1280, 800));
        screen->tabs()->select(2);
        env_->settle();
        QWidget* mobile = env_->find(QStringLiteral("autodl-mobile"));
        QTest::mouseClick(mobile, Qt::LeftButton, {}, QPoint(20, 20));
        env_->settle();
        QVERIFY(env_->find(QStringLiteral("autodl-dialog")));
        QVERIFY(env_->window->grab().save(settingsShot(QStringLiteral("dialog-media-kinds"))));
        // Closes the first dialog before the second half of the test shows another widget.
        env_->find<QAbstractButton>(QStringLiteral("autodl-cancel"))->click();
        env_->settle();

        // The tile gets nothing but a conversation id, and 42 is not one of the seeded
        // conversations.
        env_->show(new ConversationAutoDownloadTile(42), QSize(700, 500));
        QWidget* row = env_->find(QStringLiteral("conv-autodl"));
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 20));
        env_->settle();
        QVERIFY(env_->find(QStringLiteral("conv-autodl-dialog")));
        QVERIFY(env_->window->grab().save(settingsShot(QStringLiteral("dialog-conversation-autodl"))));
    }

    void flags() {
        const QStringList ids{"jp", "br", "us", "gb", "ph", "cn", "vn", "es", "mm", "bd", "", "xx"};
        // Each id gets a 70 pixel column. With 12 ids the sheet is 860 wide; the last column
        // starts at 780 and its label ends at 844, inside the edge.
        QImage sheet(QSize(ids.size() * 70 + 20, 220), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        int x = 10;
        for (const QString& id : ids) {
            VarenoFlag::paint(p, QPointF(x, 10), id, 22, 1.0);
            VarenoFlag::paint(p, QPointF(x, 40), id, 26, 1.0);
            VarenoFlag::paint(p, QPointF(x, 80), id, 60, 1.0);
            // Set again for each label, since paint() works on the same painter and could leave
            // another pen behind.
            p.setPen(Qt::black);
            p.drawText(QRectF(x, 140, 64, 20), Qt::AlignLeft, id.isEmpty() ? QStringLiteral("(empty)") : id);
            x += 70;
        }
        // Painting has to end before the image is saved.
        p.end();
        QVERIFY(sheet.save(settingsShot(QStringLiteral("flags"))));
    }

    void profileAndWorkspace_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("1280x800") << QSize(1280, 800) << "1280";
        QTest::newRow("700x800") << QSize(700, 800) << "700";
    }
    void profileAndWorkspace() {
        QFETCH(QSize, size);
        QFETCH(QString, suffix);
        runTask(Session::I().setUser(ChatUser::fromJson(QJsonObject{
            {"id", 7}, {"name", "Mia Sato"}, {"email", "mia@quilta.test"}, {"presence", "online"}, {"manual_presence", "available"}})));
        // Keyed by the id of the signed-in user, 7, and stored before the screen is shown, so that
        // its load finds this profile.
        env_->settings.profiles.insert(7, QJsonObject{{"id", 7}, {"phone", "+81 3 0000 0007"}, {"department_names", QJsonObject{{"en", "Sales"}}},
                                                      {"role_labels", QJsonObject{{"en", "Account manager"}}}});
        auto* profile = env_->show(new ProfileScreen(env_->engine()), size);
        // Keeps the event loop running until the profile has arrived; grabbing earlier would
        // picture the loading state.
        QTRY_VERIFY(profile->loadedProfile());
        env_->settle();
        QVERIFY(env_->window->grab().save(settingsShot(QStringLiteral("profile-") + suffix)));

        auto* workspace = env_->show(new WorkspaceScreen, size);
        QTRY_VERIFY(!workspace->loading());
        env_->settle();
        QVERIFY(env_->window->grab().save(settingsShot(QStringLiteral("workspace-") + suffix)));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file must
// pull in its own meta-object code.
QUILTA_TEST(SettingsRendersTest)
#include "test_settings_renders.moc"
