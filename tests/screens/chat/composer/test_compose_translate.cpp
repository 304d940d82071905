// Translating the draft before sending, against the engine and the fake chat server: the button's
// presence, a blank draft answered without a request, a language switch while a request runs
// (only the newest answer counts), "Use translation" replacing the text and its mentions, a
// dismissed sheet changing nothing, the texts in seven languages and the sheet's looks.
#include "extras_env.h"
#include "kits/lang_picker/vareno_lang_picker.h"
#include "screens/chat/composer/compose_translate.h"
#include "screens/chat/composer/media_texts.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/overlay.h"

#include <QtWidgets/QScrollArea>

using namespace quilta;
using namespace quilta::test;

namespace {

ComposeTranslateSheet* sheetIn(ExtrasEnv& env) { return env.base.window.findChild<ComposeTranslateSheet*>(); }

int translateRequests(ExtrasEnv& env) { return env.chat().requestCount(Route::chatAction("translate_text")); }

}  // namespace

class TestComposeTranslate : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { AppLang::resetForTest(); }

    // The button shows only with a non-blank text in a composer that may write.
    void buttonFollowsText() {
        ExtrasEnv env;
        QVERIFY(env.open());
        IconBtn* button = env.composer->translateButton();
        QVERIFY(!button->isVisible());
        QCOMPARE(button->toolTip(), QString("Translate what I will send"));
        QTest::keyClicks(env.composer->field(), "  ");
        QVERIFY(!button->isVisible());
        QTest::keyClicks(env.composer->field(), "hello");
        QVERIFY(button->isVisible());
        env.composer->setCanWrite(false);
        QVERIFY(!button->isVisible());
    }

    void defaultTarget_data() {
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("target");
        QTest::newRow("Japanese UI") << "ja" << "pt";
        QTest::newRow("Portuguese UI") << "pt" << "ja";
        QTest::newRow("English UI") << "en" << "ja";
    }
    // The sheet opens on the default target and sends the trimmed draft with the UI language.
    void defaultTarget() {
        QFETCH(QString, ui);
        QFETCH(QString, target);
        ExtrasEnv env;
        AppLang::set(ui);
        QVERIFY(env.open());
        QTest::keyClicks(env.composer->field(), "  good morning  ");
        QTest::mouseClick(env.composer->translateButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return sheetIn(env) && !sheetIn(env)->translated().isEmpty(); }, 5000));
        const RecordedRequest r = env.chat().requests(Route::chatAction("translate_text")).first();
        QCOMPARE(r.value("text"), QString("good morning"));
        QCOMPARE(r.value("target_lang"), target);
        QVERIFY(!r.value("ui_lang").isEmpty());
        QCOMPARE(sheetIn(env)->translated(), FakeChatAssist::demoTranslation("good morning", target));
    }

    // A blank draft is answered at once, without a request, and nothing can be used.
    void blankDraft() {
        ExtrasEnv env;
        QVERIFY(env.open());
        ComposeTranslateSheet sheet(env.e(), "  \n ", "ja", [](const QVariant&) {});
        QCOMPARE(sheet.error(), QString("Write the message first."));
        QVERIFY(!sheet.isLoading());
        QVERIFY(!sheet.useButton()->isEnabled());
        sheet.setTarget("en");
        QCoreApplication::processEvents();
        QCOMPARE(sheet.error(), QString("Write the message first."));
        QCOMPARE(sheet.requestsSent(), 0);
        QCOMPARE(translateRequests(env), 0);
    }

    void switchWhileLoading_data() {
        QTest::addColumn<int>("jaDelay");
        QTest::addColumn<int>("enDelay");
        QTest::newRow("older answer arrives last") << 700 << 0;
        QTest::newRow("older answer arrives first") << 0 << 500;
    }
    // Picking another language while a request runs: only the newest request's answer fills the
    // preview and ends the loading, so "Use translation" never hands back the other language.
    void switchWhileLoading() {
        QFETCH(int, jaDelay);
        QFETCH(int, enDelay);
        ExtrasEnv env;
        env.assist.targetDelayMs.insert("ja", jaDelay);
        env.assist.targetDelayMs.insert("en", enDelay);
        QVERIFY(env.open());
        RepliesTaken replies(env.chat());
        QString used;
        ComposeTranslateSheet sheet(env.e(), "see you", "ja", [&](const QVariant& v) { used = v.toString(); });
        QVERIFY(sheet.isLoading());
        sheet.setTarget("en");
        QCOMPARE(sheet.target(), QString("en"));
        const QString english = FakeChatAssist::demoTranslation("see you", "en");
        bool stale = false;
        QVERIFY(waitUntil(
            [&] {
                if (!sheet.translated().isEmpty() && sheet.translated() != english) stale = true;
                if (!sheet.isLoading() && sheet.translated().isEmpty()) stale = true;
                return !sheet.isLoading();
            },
            5000));
        QVERIFY(!stale);
        QCOMPARE(sheet.translated(), english);
        QVERIFY(env.chat().waitForRequests(Route::chatAction("translate_text"), 2, 3000));
        // Let the other answer land too: it changes nothing.
        QVERIFY(replies.waitAll());
        QCOMPARE(sheet.translated(), english);
        QVERIFY(!sheet.isLoading());
        QVERIFY(sheet.useButton()->isEnabled());
        QTest::mouseClick(sheet.useButton(), Qt::LeftButton);
        QCOMPARE(used, english);
    }

    // A failure shows the server's message in the preview; another language tries again.
    void failureShowsMessage() {
        ExtrasEnv env;
        QVERIFY(env.open());
        env.assist.failWith("translate_text", 503);
        ComposeTranslateSheet sheet(env.e(), "hello", "pt", [](const QVariant&) {});
        QVERIFY(waitUntil([&] { return !sheet.isLoading(); }, 5000));
        QVERIFY(!sheet.error().isEmpty());
        QVERIFY(!sheet.useButton()->isEnabled());
        env.assist.failWith("translate_text", 0);
        sheet.setTarget("ja");
        QVERIFY(waitUntil([&] { return !sheet.isLoading(); }, 5000));
        QVERIFY(sheet.error().isEmpty());
        QCOMPARE(sheet.translated(), FakeChatAssist::demoTranslation("hello", "ja"));
    }

    // "Use translation" replaces the field's text (caret at the end, mentions dropped, field
    // focused); a dismissed sheet leaves the draft as it was.
    void useReplacesText() {
        ExtrasEnv env;
        env.base.compose.setCandidates(kConv, QJsonArray{person(8, "Ana Lima")}, QJsonArray{});
        QVERIFY(env.open());
        ComposerField* field = env.composer->field();
        QTest::keyClicks(field, "hi @An");
        QVERIFY(waitUntil([&] { return env.composer->candidates().size() == 1; }, 5000));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, "see you");
        QCOMPARE(env.composer->mentionTokens().size(), 1);
        const QString draft = env.composer->text();

        // Dismissed: nothing changes.
        QTest::mouseClick(env.composer->translateButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return sheetIn(env) && !sheetIn(env)->isLoading(); }, 5000));
        QTest::keyClick(sheetIn(env), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !sheetIn(env); }, 3000));
        QCOMPARE(env.composer->text(), draft);
        QCOMPARE(env.composer->mentionTokens().size(), 1);

        // Used: the translation replaces the text.
        QTest::mouseClick(env.composer->translateButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return sheetIn(env) && sheetIn(env)->useButton()->isEnabled(); }, 5000));
        const QString translated = sheetIn(env)->translated();
        QCOMPARE(translated, FakeChatAssist::demoTranslation(draft.trimmed(), Composer::defaultTranslateTarget()));
        QVERIFY(env.base.window.grab().save(shotPath("translate_sheet")));
        QTest::mouseClick(sheetIn(env)->useButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return env.composer->text() == translated; }, 3000));
        QCOMPARE(field->textCursor().position(), int(translated.size()));
        QVERIFY(env.composer->mentionTokens().isEmpty());
        QVERIFY(waitUntil([&] { return field->hasFocus(); }, 2000));
        QCOMPARE(translateRequests(env), 2);
    }

    // The preview box keeps between 60 and 220 px whatever the text.
    void previewBounds() {
        ExtrasEnv env;
        env.assist.translate = [](const QString&, const QString&) { return QString("long line of text ").repeated(200); };
        QVERIFY(env.open());
        ComposeTranslateSheet sheet(env.e(), "x", "en", [](const QVariant&) {});
        sheet.resize(420, 600);
        sheet.show();
        QVERIFY(waitUntil([&] { return !sheet.isLoading(); }, 5000));
        QCOMPARE(sheet.previewBox()->minimumHeight(), 60);
        QVERIFY(sheet.previewBox()->height() <= 220);
        QVERIFY(sheet.previewBox()->height() >= 60);
    }

    // Every text of the popover, picker and sheet exists in the seven UI languages.
    void textsInSevenLanguages() {
        using Fn = QString (*)();
        const QList<Fn> texts{&MediaTexts::emojiButton,     &MediaTexts::translateButton, &MediaTexts::stickers,
                              &MediaTexts::credits,         &MediaTexts::searchMedia,     &MediaTexts::recentChip,
                              &MediaTexts::favoritesChip,   &MediaTexts::allChip,         &MediaTexts::couldNotLoad,
                              &MediaTexts::recentEmpty,     &MediaTexts::favoritesEmpty,  &MediaTexts::addFavorite,
                              &MediaTexts::removeFavorite,  &MediaTexts::more,            &MediaTexts::searchEmoji,
                              &MediaTexts::systemPalette,   &MediaTexts::recentEmojiEmpty, &MediaTexts::favoriteEmojiHint,
                              &MediaTexts::noEmoji,         &MediaTexts::translationPreview, &MediaTexts::translating,
                              &MediaTexts::finePrint,       &MediaTexts::useTranslation,  &MediaTexts::writeFirst};
        AppLang::set("en");
        QStringList english;
        for (Fn f : texts) english << f();
        english << MediaTexts::emojiAdded("🍋") << MediaTexts::emojiRemoved("🍋");
        for (const QString lang : {"pt", "ja", "es", "tl", "vi", "zh"}) {
            AppLang::set(lang);
            QStringList here;
            for (Fn f : texts) here << f();
            here << MediaTexts::emojiAdded("🍋") << MediaTexts::emojiRemoved("🍋");
            for (int i = 0; i < here.size(); ++i) {
                if (lang == "es" && english.at(i) == "Stickers") continue;  // the same word in Spanish
                QVERIFY2(!here.at(i).isEmpty() && here.at(i) != english.at(i), qPrintable(lang + ": " + english.at(i)));
            }
            QVERIFY(here.at(here.size() - 2).contains("🍋"));
        }
    }
};

QUILTA_TEST(TestComposeTranslate)
#include "test_compose_translate.moc"
