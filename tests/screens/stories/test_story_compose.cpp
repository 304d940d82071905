// Posting a status: media picking limits, the compose menu, the audience sheet and people
// picker, the notification switch, the text composer and the emoji picker.
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "screens/stories/compose/story_compose_entry.h"
#include "screens/stories/compose/story_compose_widgets.h"
#include "screens/stories/compose/story_emoji_picker.h"
#include "screens/stories/compose/story_pick.h"
#include "screens/stories/compose/story_privacy.h"
#include "screens/stories/compose/story_text_composer.h"
#include "widgets/stories/story_labels.h"
#include "screens/stories/status_tab.h"
#include "screens/stories/stories_test_env.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "widgets/menu_list.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/surfaces.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>

using namespace quilta;
using namespace quilta::test;

namespace {

// Typed as qint64 so that products such as 99 * kMiB stay 64-bit and fit the QList<qint64> rows.
// The size limits are tested in these binary units, although the notice text says MB.
constexpr qint64 kMiB = 1048576;

// A sparse file of `bytes` bytes.
QString sizedFile(const QString& dir, const QString& name, qint64 bytes) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // resize() sets the length without any content being written, so even the 99 MiB entries need
    // no buffer of that size.
    f.resize(bytes);
    f.close();
    return path;
}

// Builds the JSON form rather than a ChatUser, so the directory below also goes through
// ChatUser::fromJson. An empty dept stands for a person without a department.
QJsonObject person(qint64 id, const QString& name, const QString& dept, bool bot = false, bool guest = false) {
    return QJsonObject{{"id", id}, {"name", name}, {"department_name", dept}, {"is_bot", bot}, {"is_guest", guest}};
}

// Contacts chosen so that each exclusion has a case. With 7 as the own id, peopleOffered() expects
// 3, 4, 5 and 6 to remain: 7 is oneself, 8 a bot, 9 a guest and 0 has no usable id. "Alice" and
// "alice" differ in case to pin the sort order.
QList<ChatUser> directory() {
    QList<ChatUser> list;
    for (const QJsonObject& o : {person(7, "Test User", "Ops"), person(3, "bob", "Design"), person(4, "Zed", "Sales"),
                                 person(5, "Alice", "Finance"), person(6, "alice", ""), person(8, "Helper", "", true),
                                 person(9, "Guest Gina", "", false, true), person(0, "Nobody", "")})
        list.append(ChatUser::fromJson(o));
    return list;
}

// Polls for up to five seconds, because the sheets and menus are opened by coroutines that the
// test does not await. An empty name matches on type alone. The result is that of the last lookup,
// so it is null when no such child exists and callers check it before use.
template <class W>
W* waitFor(QWidget* root, const QString& name = {}) {
    W* found = nullptr;
    waitUntil([&] {
        found = name.isEmpty() ? root->findChild<W*>() : root->findChild<W*>(name);
        return found != nullptr && found->isVisible();
    }, 5000);
    return found;
}

// The folder is relative to the working directory of the test run. mkpath() comes first because
// saving an image does not create missing folders; it also succeeds when the folder is already
// there.
QString composeRenderPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/stories"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

}  // namespace

// QtTest finds the tests as private slots, and a slot named like a test plus _data supplies its
// rows. Tests that touch the store build their own StoriesTestEnv first. Contacts and the language
// sit in process-wide objects instead, so a test that changes them puts them back at its end.
class StoryComposeTest : public QObject {
    Q_OBJECT

private slots:
    // The rows fix three rules: case does not matter, the text after the last dot decides
    // ("a.b.webm" is a video), and a name without a dot is itself taken as the extension, so "mp4"
    // is a video while "photo" falls through to image.
    void pickKinds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("capital MOV") << "CLIP.MOV" << "video";
        QTest::newRow("webm") << "a.b.webm" << "video";
        QTest::newRow("heic") << "IMG_1.heic" << "image";
        QTest::newRow("no dot") << "mp4" << "video";
        QTest::newRow("plain name") << "photo" << "image";
    }
    void pickKinds() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QCOMPARE(storyPickKind(name), kind);
    }

    // The first ten are considered; sizes around each limit; the notice quotes the video limit.
    void pickLimits_data() {
        QTest::addColumn<QList<qint64>>("sizes");  // negative: a video of that many bytes
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("notice");
        const QString one = "1 file(s) too large were left out (video up to 40 MB).";
        // Of the twelve files the first ten count: nine small images and one of 30 MiB, which is
        // over the image limit. That gives 9 kept and a notice for 1. The two 99 MiB files lie
        // past the tenth place, so they must not raise the number in the notice.
        QTest::newRow("twelve, one large") << QList<qint64>{10, 10, 30 * kMiB, 10, 10, 10, 10, 10, 10, 10, 99 * kMiB, 99 * kMiB}
                                           << 9 << one;
        QTest::newRow("image 20 MiB stays") << QList<qint64>{20 * kMiB} << 1 << QString();
        QTest::newRow("image at 24 MiB stays") << QList<qint64>{24 * kMiB} << 1 << QString();
        // One byte over. Together with the row above it shows that the image limit is inclusive.
        // The notice still quotes the video limit, even though the rejected file is an image.
        QTest::newRow("image past 24 MiB") << QList<qint64>{24 * kMiB + 1} << 0 << one;
        QTest::newRow("video at 40 MiB stays") << QList<qint64>{-40 * kMiB} << 1 << QString();
        // A mixed pick: the oversized video is dropped and the 5-byte image after it is kept, so
        // one bad file does not reject the rest.
        QTest::newRow("video 41 MiB") << QList<qint64>{-41 * kMiB, 5} << 1 << one;
    }
    void pickLimits() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, kept);
        QFETCH(QString, notice);
        StoriesTestEnv env;
        runTask(StoriesStore::I().refresh());
        // A remote address placed ahead of the files. It must be ignored without using up one of
        // the ten places; otherwise the twelve-file row would keep 8 instead of 9.
        QStringList urls{"https://example.com/not-local.jpg"};
        for (int i = 0; i < sizes.size(); ++i) {
            // Decodes the sign convention of the rows: -41 * kMiB becomes a file of 41 MiB ending
            // in MP4, and 5 becomes a 5-byte jpg. The capital ending makes the size check depend
            // on case-insensitive kind detection too.
            const bool video = sizes.at(i) < 0;
            urls << QUrl::fromLocalFile(sizedFile(env.api.dir.path(), QString("f%1.%2").arg(i).arg(video ? "MP4" : "jpg"),
                                                  std::abs(sizes.at(i))))
                        .toString();
        }
        // Replaces the file dialog with a fixed answer. The outer lambda is an ordinary function,
        // and the coroutine inside it captures nothing and takes the answer by value, so the data
        // lives in the coroutine frame. A capturing coroutine lambda would read its captures
        // through the closure object, which may be gone by the time it resumes.
        storyMediaPicker() = [urls](QWidget*) -> QCoro::Task<StoryPickerAnswer> {
            StoryPickerAnswer a;
            a.urls = urls;
            return [](StoryPickerAnswer answer) -> QCoro::Task<StoryPickerAnswer> { co_return answer; }(a);
        };
        const QList<StoryPick> picks = runTask(pickStoryMedia(nullptr));
        // Reset before the checks, since a failing QCOMPARE returns from the test at once and
        // would leave this answer installed for later tests.
        storyMediaPicker() = nullptr;
        QCOMPARE(int(picks.size()), kept);
        QCOMPARE(StoriesTestEnv::barText(), notice);
        for (const StoryPick& p : picks) QVERIFY(p.file.startsWith(env.api.dir.path()));
    }

    void textMenuOpensTheComposer() {
        StoriesTestEnv env;
        env.window->resize(1280, 800);
        env.window->show();
        auto* base = new QWidget;
        env.nav->setFirst(base, "home");
        // Not awaited, because the flow waits for a menu choice that this same function makes a
        // few lines further on. Running it to completion here would never get that far.
        fireAndForget(startStoryCompose(base, nullptr));
        MenuList* menu = waitFor<MenuList>(env.window.get());
        QVERIFY(menu);
        emit menu->chosen("text");
        QVERIFY(waitUntil([&env] { return env.nav->routeNames().contains("story_text"); }, 3000));
        auto* composer = qobject_cast<StoryTextComposerScreen*>(env.nav->top());
        QVERIFY(composer);
        // Nothing has been typed, so close() leaves without a question and only the base page
        // remains on the stack.
        composer->close();
        QVERIFY(waitUntil([&env] { return env.nav->depth() == 1; }, 3000));
    }

    // Closing with text typed asks first: Cancel keeps the draft (and the focus in the field),
    // Discard closes. "Type something." leaves the focus in the field.
    void closingWithTextAsksBeforeDiscarding() {
        StoriesTestEnv env;
        env.window->resize(1280, 800);
        env.window->show();
        // Keyboard focus is checked below, and a widget can hold it only in a window that is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(env.window.get()));
        auto* base = new QWidget;
        env.nav->setFirst(base, "home");
        auto* composer = new StoryTextComposerScreen;
        env.nav->push(composer, "story_text");
        QVERIFY(waitUntil([&] { return composer->editor()->hasFocus(); }, 3000));
        // Sending an empty draft is refused with a notice, and the page stays open. The focus is
        // awaited again afterwards because showing the notice must not take it from the field.
        composer->send();
        QCOMPARE(StoriesTestEnv::barText(), QStringLiteral("Type something."));
        QVERIFY(waitUntil([&] { return composer->editor()->hasFocus(); }, 3000));

        composer->editor()->typeText(QStringLiteral("Half a thought"));
        // Escape takes the same asking path as close(), which is used for the second attempt
        // below, so both ways out are covered.
        QTest::keyClick(composer->editor(), Qt::Key_Escape);
        QAbstractButton* cancel = nullptr;
        QVERIFY(waitUntil([&] { return (cancel = env.window->findChild<QAbstractButton*>("confirm-cancel")) != nullptr; }, 3000));
        auto* title = env.window->findChild<QWidget*>("confirm-title");
        QVERIFY(title);
        QVERIFY(composer->askingToDiscard());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !composer->askingToDiscard(); }, 3000));
        // Cancel must leave the very same page on top with its text untouched, not a fresh
        // composer.
        QCOMPARE(env.nav->top(), static_cast<QWidget*>(composer));
        QCOMPARE(composer->editor()->toPlainText(), QStringLiteral("Half a thought"));

        QPointer<StoryTextComposerScreen> guard(composer);
        composer->close();
        QAbstractButton* discard = nullptr;
        // This is the second question of the test. Visibility is required as well as existence,
        // because a hidden button left from the first dialog would match the name too.
        QVERIFY(waitUntil([&] { return (discard = env.window->findChild<QAbstractButton*>("confirm-ok")) != nullptr && discard->isVisible(); }, 3000));
        QTest::mouseClick(discard, Qt::LeftButton);
        QVERIFY(waitUntil([&env] { return env.nav->depth() == 1; }, 3000));
        // Discarding must not leave a post waiting to be sent.
        QVERIFY(StoriesStore::I().queue().isEmpty());
    }

    void peopleOffered() {
        const QStringList all = [] {
            QStringList names;
            for (const ChatUser& u : storyPickerPeople(directory(), 7, "")) names << u.name();
            return names;
        }();
        // The expected order is by character code, so capitals come first: "Zed" sorts before
        // "alice".
        QCOMPARE(all, (QStringList{"Alice", "Zed", "alice", "bob"}));
        QStringList found;
        // The query is trimmed and compared without regard to case, and it searches the department
        // too: "SAL" matches Zed through "Sales", as no name contains it.
        for (const ChatUser& u : storyPickerPeople(directory(), 7, "  SAL ")) found << u.name();
        QCOMPARE(found, QStringList{"Zed"});
    }

    // Choosing a list mode: preselection, empty selections, cancel.
    void audienceFlows_data() {
        QTest::addColumn<QString>("startMode");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QList<qint64>>("expectInitial");
        QTest::addColumn<QString>("action");  // "save", "clear-save", "cancel"
        QTest::addColumn<QString>("endMode");
        QTest::addColumn<QList<qint64>>("endIds");
        QTest::addColumn<QString>("notice");
        // Each row starts with 4 and 5 stored as the audience ids. "save" ticks 3 before saving,
        // and ids keep the order in which they were ticked, hence {4, 5, 3} and not a sorted list.
        QTest::newRow("except keeps ticks") << "except" << "except" << QList<qint64>{4, 5} << "save" << "except" << QList<qint64>{4, 5, 3} << "";
        // Ticks belong to the mode they were made in. People picked for "only" must not turn into
        // people excluded, so the picker opens empty and just 3 is saved.
        QTest::newRow("except from only starts empty") << "only" << "except" << QList<qint64>{} << "save" << "except" << QList<qint64>{3} << "";
        // Excluding nobody means the same as sharing with everyone, so the mode falls back to
        // "all". An empty "only" list would reach no one, which is why the next row expects a
        // refusal and the old audience kept.
        QTest::newRow("except emptied is everyone") << "except" << "except" << QList<qint64>{4, 5} << "clear-save" << "all" << QList<qint64>{} << "";
        QTest::newRow("only emptied is refused") << "only" << "only" << QList<qint64>{4, 5} << "clear-save" << "only" << QList<qint64>{4, 5}
                                                 << "Pick at least one person.";
        QTest::newRow("cancel changes nothing") << "only" << "only" << QList<qint64>{4, 5} << "cancel" << "only" << QList<qint64>{4, 5} << "";
    }
    void audienceFlows() {
        QFETCH(QString, startMode);
        QFETCH(QString, chosen);
        QFETCH(QList<qint64>, expectInitial);
        QFETCH(QString, action);
        QFETCH(QString, endMode);
        QFETCH(QList<qint64>, endIds);
        QFETCH(QString, notice);
        StoriesTestEnv env;
        // The people picker offers these contacts, so they have to be in place before the sheet
        // opens.
        ChatController::I().contacts.set(directory());
        env.window->resize(1280, 800);
        env.window->show();
        runTask(StoriesStore::I().setAudience(startMode, {4, 5}));
        fireAndForget(showStoryPrivacy(env.window.get()));
        auto* sheet = waitFor<StoryPrivacySheet>(env.window.get());
        QVERIFY(sheet);
        // choose() stays pending until the picker is answered, so it too is started without
        // waiting and the picker is then operated from here.
        fireAndForget(sheet->choose(chosen));
        auto* picker = waitFor<StoryPeoplePicker>(env.window.get());
        QVERIFY(picker);
        QCOMPARE(picker->selection(), expectInitial);
        if (action == "save") picker->toggle(3);
        if (action == "clear-save") picker->clearSelection();
        if (action == "cancel") {
            // A change is made before cancelling, so the row proves that the tick is dropped and
            // not merely that there was nothing to save.
            picker->toggle(3);
            picker->cancel();
        } else {
            picker->save();
        }
        // The lookup comes first because the picker may already be deleted; isVisible() on the old
        // pointer is reached only while a picker still exists. The refused row has to pass here as
        // well, so the picker closes there too.
        QVERIFY(waitUntil([&] { return env.window->findChild<StoryPeoplePicker*>() == nullptr || !picker->isVisible(); }, 3000));
        QCoreApplication::processEvents();
        QCOMPARE(StoriesStore::I().audience(), endMode);
        QCOMPARE(StoriesStore::I().audienceIds(), endIds);
        QCOMPARE(StoriesTestEnv::barText(), notice);
        ChatController::I().contacts.set({});
    }

    // Filtering affects what is listed, not what is chosen. 5 is preselected and hidden by the
    // "sal" filter; ticking 4 makes the header show 2 and the selection {5, 4}. A query without
    // matches gives an empty list.
    void pickerCountsHiddenSelections() {
        StoriesTestEnv env;
        ChatController::I().contacts.set(directory());
        StoryPeoplePicker picker("except", {5}, nullptr);
        picker.setQuery("sal");
        QCOMPARE(picker.shownIds(), QList<qint64>{4});
        picker.toggle(4);
        QCOMPARE(picker.header(), QString("2"));
        QCOMPARE(picker.selection(), (QList<qint64>{5, 4}));
        picker.setQuery("nobody-here");
        QVERIFY(picker.shownIds().isEmpty());
        ChatController::I().contacts.set({});
    }

    void privacySubtitles_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("text");
        // Portuguese needs separate singular and plural forms, for the noun and the participle
        // alike, so 1 and 2 are both tested. The Japanese and English texts change only in the
        // number.
        QTest::newRow("en one") << "en" << "except" << QList<qint64>{4} << "1 excluded";
        QTest::newRow("pt one") << "pt" << "except" << QList<qint64>{4} << "1 pessoa excluída";
        QTest::newRow("pt two") << "pt" << "except" << QList<qint64>{4, 5} << "2 pessoas excluídas";
        QTest::newRow("ja only") << "ja" << "only" << QList<qint64>{4, 5, 6} << "3人を選択中";
        QTest::newRow("en only one") << "en" << "only" << QList<qint64>{4} << "1 selected";
    }
    void privacySubtitles() {
        QFETCH(QString, lang);
        QFETCH(QString, mode);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, text);
        StoriesTestEnv env;
        runTask(StoriesStore::I().setAudience(mode, ids));
        // The language is global to the process, so it is set before the sheet is built and
        // returned to "en" afterwards for the tests that expect English text.
        AppLang::code().set(lang);
        StoryPrivacySheet sheet(nullptr);
        QCOMPARE(sheet.subtitle(mode), text);
        AppLang::code().set("en");
    }

    void privacyButtonLabel() {
        StoriesTestEnv env;
        StoryPrivacyButton button;
        QCOMPARE(button.label(), QString("My contacts"));
        // The button was created before this change, so the second label shows that it follows the
        // store rather than keeping the text it started with.
        runTask(StoriesStore::I().setAudience("only", {3, 4, 5}));
        QCOMPARE(button.label(), QString("Only 3 people"));
    }

    // Among the settings cards, the story card is as wide as they are.
    void pushSwitchCardLinesUpWithSettingsCards() {
        StoriesTestEnv env;
        QWidget column;
        auto* v = new QVBoxLayout(&column);
        v->setContentsMargins(0, 0, 0, 0);
        auto* settings = new SettingsCard({SettingsRow::nav(QStringLiteral("music_note"), QStringLiteral("Message sound"), QString())});
        auto* story = new StoryPushSwitchCard();
        v->addWidget(settings);
        v->addWidget(story);
        column.resize(600, 400);
        column.show();
        // Lets pending layout work run, since the positions read below mean nothing before the
        // column has been laid out.
        QCoreApplication::processEvents();
        KCard* a = settings->findChild<KCard*>();
        KCard* b = story->findChild<KCard*>();
        QVERIFY(a && b);
        // Compares the painted surfaces, not the widgets, whose margins could hide a difference.
        // The left edges are mapped into the column because each rectangle is in its own card's
        // coordinates.
        QCOMPARE(b->surfaceRect().width(), a->surfaceRect().width());
        QCOMPARE(b->mapTo(&column, b->surfaceRect().topLeft().toPoint()).x(), a->mapTo(&column, a->surfaceRect().topLeft().toPoint()).x());
    }

    void pushSwitch() {
        StoriesTestEnv env;
        // The stored value is off while the card is first drawn on, so the loaded answer can be
        // told apart from the placeholder.
        env.stories.feed.insert("push_enabled", false);
        StoryPushSwitchCard card;
        // Before the first answer: drawn on, not operable.
        QVERIFY(!card.pushEnabled().has_value());
        QVERIFY(card.switchOn());
        QVERIFY(!card.operable());
        // A toggle before the answer has arrived must be ignored: with the real value unknown,
        // there is nothing to invert. The save count of 0 confirms that no request went out.
        card.toggle();
        QCOMPARE(env.count("story_prefs_save"), 0);
        QVERIFY(waitUntil([&card] { return card.pushEnabled().has_value(); }, 5000));
        QCOMPARE(*card.pushEnabled(), false);
        QVERIFY(card.operable());
        // A saved change.
        card.toggle();
        // The card turns busy within toggle() itself, which blocks a second change while the first
        // is still being saved.
        QVERIFY(card.busy());
        QVERIFY(!card.operable());
        QVERIFY(waitUntil([&card] { return !card.busy(); }, 5000));
        QCOMPARE(*card.pushEnabled(), true);
        // A failed save turns the switch back, with the error text.
        env.stories.failWith("story_prefs_save", 500, "boom");
        card.toggle();
        // The new value shows at once, before the server replies. When the save fails, it goes
        // back to the true saved in the previous step.
        QCOMPARE(*card.pushEnabled(), false);
        QVERIFY(waitUntil([&card] { return !card.busy(); }, 5000));
        QCOMPARE(*card.pushEnabled(), true);
        QVERIFY(!StoriesTestEnv::barText().isEmpty());
    }

    void pushSwitchFallsBackToTheFeed() {
        StoriesTestEnv env;
        env.stories.failWith("story_prefs", 0);
        env.stories.failWith("story_prefs", 500);
        // With story_prefs failing, the card must take its value from the store. It is set to
        // false before the card exists, because false differs from the "on" that is drawn while
        // loading.
        StoriesStore::I().setPushEnabledQuietly(false);
        StoryPushSwitchCard card;
        QVERIFY(waitUntil([&card] { return card.pushEnabled().has_value(); }, 5000));
        QCOMPARE(*card.pushEnabled(), false);
        QVERIFY(card.operable());
    }

    // ---- Text composer ----

    void graphemes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("ascii") << "abc" << 3;
        // Counts what a reader sees as one character. The family is three emoji joined by two
        // zero-width joiners, 8 UTF-16 units in all, yet counts as 1; with the x that makes 2. The
        // flag (two regional indicators) and the heart with its variation selector also count as 1
        // each.
        QTest::newRow("family emoji") << QString::fromUtf8("👨‍👩‍👧x") << 2;
        QTest::newRow("flag and heart") << QString::fromUtf8("🇯🇵❤️") << 2;
        QTest::newRow("empty") << "" << 0;
    }
    void graphemes() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(storyGraphemeCount(text), count);
    }

    void sizeSteps_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("size");
        // Both upper bounds are inclusive: up to 90 characters use 36, 91 to 220 use 28, and 221
        // or more use 22.
        QTest::newRow("90") << 90 << 36.0;
        QTest::newRow("91") << 91 << 28.0;
        QTest::newRow("220") << 220 << 28.0;
        QTest::newRow("221") << 221 << 22.0;
    }
    void sizeSteps() {
        QFETCH(int, count);
        QFETCH(double, size);
        QCOMPARE(storyComposerTextSize(count), size);
    }

    void cycles() {
        QString bg = "ocean";
        // Being back at "ocean" after ten steps means that the cycle length divides ten. "mint"
        // wraps round to "sunset", and an unknown name restarts at the same place instead of being
        // kept.
        for (int i = 0; i < 10; ++i) bg = storyNextBackground(bg);
        QCOMPARE(bg, QString("ocean"));
        QCOMPARE(storyNextBackground("mint"), QString("sunset"));
        QCOMPARE(storyNextBackground("nope"), QString("sunset"));
        QString font = "sans";
        for (int i = 0; i < 5; ++i) font = storyNextFont(font);
        QCOMPARE(font, QString("sans"));
        QCOMPARE(storyNextFont("bold"), QString("sans"));
    }

    void composerLimitCounterAndEmoji() {
        StoriesTestEnv env;
        StoryTextComposerScreen page;
        StoryLimitedEdit* edit = page.editor();
        // The counter stays empty up to 560 characters and appears with the next one. That one is
        // an emoji of two UTF-16 units and still moves the count by just 1, to 561.
        edit->typeText(QString(560, 'a'));
        QCOMPARE(page.counterText(), QString());
        edit->typeText(QString::fromUtf8("👍"));
        QCOMPARE(page.counterText(), QString("561/700"));
        // Pasted text is cut at the limit; then typing is refused.
        edit->typeText(QString(500, 'b'));
        QCOMPARE(storyGraphemeCount(edit->toPlainText()), 700);
        QCOMPARE(page.counterText(), QString("700/700"));
        QTest::keyClicks(edit, "zz");
        QCOMPARE(storyGraphemeCount(edit->toPlainText()), 700);
        QCOMPARE(page.textSize(), 22.0);
        // An emoji from the picker passes the limit.
        page.insertEmoji(QString::fromUtf8("👨‍👩‍👧"));
        QCOMPARE(page.counterText(), QString("701/700"));
    }

    // A new background fades in over the old one instead of replacing it at once.
    void composerBackgroundFades() {
        StoriesTestEnv env;
        StoryTextComposerScreen* page = new StoryTextComposerScreen;
        env.nav->setFirst(new QWidget, "home");
        env.nav->push(page, "story_text");
        page->resize(400, 700);
        const QString before = page->bg();
        const QPoint corner(4, 4);  // clear of the tools and the text
        // Grabbing paints the page as it is at that moment, so one pixel tells how far the fade
        // has come.
        auto shown = [page, corner] { return page->grab().toImage().pixelColor(corner); };
        auto plain = [page, corner](const QString& bg) {
            QImage img(page->size(), QImage::Format_ARGB32_Premultiplied);
            QPainter p(&img);
            // Paints the gradient over an image of the page's full size, because the colour at the
            // corner depends on the rectangle the gradient spans.
            p.fillRect(img.rect(), storyGradientBrush(bg, QRectF(img.rect())));
            p.end();
            return img.pixelColor(corner);
        };
        QCOMPARE(shown(), plain(before));
        page->nextBg();
        QVERIFY(page->bg() != before);
        // Guards the test itself: if the two backgrounds had the same colour at this corner, the
        // final wait would pass without any fade.
        QVERIFY(plain(page->bg()) != plain(before));
        // No event loop has run since nextBg(), so the animation cannot have advanced and the old
        // colour must still show.
        QCOMPARE(shown(), plain(before));  // nothing has faded in yet
        QVERIFY(waitUntil([&] { return shown() == plain(page->bg()); }, 3000));
    }

    void composerSend() {
        StoriesTestEnv env;
        StoryTextComposerScreen* page = new StoryTextComposerScreen;
        env.nav->setFirst(new QWidget, "home");
        env.nav->push(page, "story_text");
        // Text of spaces and line breaks alone counts as empty. Ctrl+Return goes through the same
        // check as send(), and the depth of 2 shows that the page did not close.
        page->editor()->typeText(" \n  ");
        QTest::keyClick(page->editor(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(StoriesTestEnv::barText(), QString("Type something."));
        QCOMPARE(env.nav->depth(), 2);
        // Selecting everything makes the next typing replace the blanks instead of adding to them.
        page->editor()->selectAll();
        page->editor()->typeText("  Lunch at noon \n");
        page->nextBg();
        page->nextFont();
        page->send();
        // The page closes as soon as send() returns, without waiting for the server; the created
        // post is awaited separately below.
        QCOMPARE(env.nav->depth(), 1);
        QVERIFY(waitUntil([&env] { return env.stories.created.size() == 1; }, 5000));
        const auto& f = env.stories.created.first().fields;
        const auto field = [&f](const QString& k) {
            for (const auto& [key, v] : f)
                if (key == k) return v;
            return QString("<none>");
        };
        QCOMPARE(field("text"), QString("Lunch at noon"));
        QCOMPARE(field("bg"), QString("forest"));
        QCOMPARE(field("font"), QString("serif"));
        // It shows among my stories once the feed has it.
        QVERIFY(waitUntil([] {
            const StoryAuthorPtr me = StoriesStore::I().me();
            // The author entry may not exist yet on the first polls, so it and its list are
            // checked before last() is read. ready() is required as well, so a post still on its
            // way does not satisfy the wait.
            return me && !me->stories.isEmpty() && me->stories.last()->ready() && me->stories.last()->text() == "Lunch at noon";
        }, 8000));
    }

    // ---- Emoji picker ----

    void emojiFallbackAndItems() {
        MediaCatalogState empty;
        empty.kind = "emoji";
        QCOMPARE(storyEmojiList(empty), storyBuiltinEmoji());
        QCOMPARE(int(storyBuiltinEmoji().size()), 36);
        QCOMPARE(storyBuiltinEmoji().at(16), QString::fromUtf8("❤️"));
        MediaCatalogState stickers;
        stickers.kind = "sticker";
        stickers.items = {MediaItem{"1", "sticker", "x", "", "u", "p"}};
        // A catalogue of another kind falls back to the built-in list just as an empty one does,
        // even though it has items.
        QCOMPARE(storyEmojiList(stickers), storyBuiltinEmoji());
        MediaCatalogState own;
        own.kind = "emoji";
        // An item shows its emoji, or its name when the emoji is empty, and is left out when both
        // are empty. Three items therefore give two entries.
        own.items = {MediaItem{"1", "emoji", "smile", "😀"}, MediaItem{"2", "emoji", ":alt:", ""}, MediaItem{"3", "emoji", "", ""}};
        QCOMPARE(storyEmojiList(own), (QStringList{QString::fromUtf8("😀"), ":alt:"}));
    }

    void stickerAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("picked");
        // The two functions prefer opposite addresses: the grid shows the small preview, while
        // picking hands over the full one. Each falls back to the other address when its own is
        // empty.
        QTest::newRow("both") << "u" << "p" << "p" << "u";
        QTest::newRow("url only") << "u" << "" << "u" << "u";
        QTest::newRow("preview only") << "" << "p" << "p" << "p";
    }
    void stickerAddresses() {
        QFETCH(QString, url);
        QFETCH(QString, preview);
        QFETCH(QString, shown);
        QFETCH(QString, picked);
        MediaItem m;
        m.url = url;
        m.previewUrl = preview;
        QCOMPARE(storyStickerShown(m), shown);
        QCOMPARE(storyStickerPicked(m), picked);
    }

    void pickerResults() {
        StoriesTestEnv env;
        // Declared before the picker, so it outlives the callback that writes to it by reference.
        // The check right after tapCell() relies on the callback running within that call.
        std::optional<StoryEmojiPick> got;
        StoryEmojiPicker picker("emoji", [&got](StoryEmojiPick p) { got = p; });
        QCOMPARE(picker.pageState(), QString("emoji"));
        QVERIFY(!picker.cells().isEmpty());
        const QString first = picker.cells().first();
        picker.tapCell(0);
        QVERIFY(got);
        QCOMPARE(got->emoji, first);
        QVERIFY(got->stickerUrl.isEmpty());
        StoryEmojiPicker stickers("sticker", nullptr);
        QCOMPARE(stickers.kind(), QString("sticker"));
        // Either end state is accepted; what matters is that loading finishes.
        QVERIFY(waitUntil([&stickers] { return stickers.pageState() == "empty" || stickers.pageState() == "stickers"; }, 5000));
    }

    // Walks through the whole posting flow at a wide and a narrow window size and saves a picture
    // of each step. The pictures are not compared with anything: the test fails when a step does
    // not appear or a file cannot be written.
    void renders() {
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            const QString tag = QString("%1x%2").arg(size.width()).arg(size.height());
            StoriesTestEnv env;
            ChatController::I().contacts.set(directory());
            env.window->resize(size);
            env.window->show();
            // 1280 passes true and 800 passes false, so the two sizes cover both forms of the
            // pane.
            auto* base = new StatusListPane(size.width() >= 820);
            env.nav->setFirst(base, "home");
            QCoreApplication::processEvents();
            QVERIFY(env.window->grab().save(composeRenderPath("status-header-" + tag)));
            fireAndForget(startStoryCompose(base, base->findChild<QWidget*>("status-new")));
            MenuList* menu = waitFor<MenuList>(env.window.get());
            QVERIFY(menu);
            QVERIFY(env.window->grab().save(composeRenderPath("compose-menu-" + tag)));
            emit menu->chosen("text");
            QVERIFY(waitUntil([&env] { return qobject_cast<StoryTextComposerScreen*>(env.nav->top()) != nullptr; }, 3000));
            auto* composer = qobject_cast<StoryTextComposerScreen*>(env.nav->top());
            // Some text is needed here, or closing the composer below would not raise the discard
            // question that is pictured next.
            composer->editor()->typeText(QString::fromUtf8("Quarterly results are in! 🎉\nThanks, everyone."));
            composer->nextBg();
            QCoreApplication::processEvents();
            QVERIFY(env.window->grab().save(composeRenderPath("text-composer-" + tag)));
            composer->close();
            QAbstractButton* discard = nullptr;
            QVERIFY(waitUntil([&] { return (discard = env.window->findChild<QAbstractButton*>("confirm-ok")) != nullptr; }, 3000));
            QVERIFY(env.window->grab().save(composeRenderPath("text-composer-discard-" + tag)));
            QTest::mouseClick(discard, Qt::LeftButton);
            QVERIFY(waitUntil([&env] { return qobject_cast<StoryTextComposerScreen*>(env.nav->top()) == nullptr; }, 3000));
            fireAndForget(showStoryPrivacy(env.window.get()));
            auto* sheet = waitFor<StoryPrivacySheet>(env.window.get());
            QVERIFY(sheet);
            QVERIFY(env.window->grab().save(composeRenderPath("privacy-sheet-" + tag)));
            fireAndForget(sheet->choose("only"));
            auto* picker = waitFor<StoryPeoplePicker>(env.window.get());
            QVERIFY(picker);
            picker->toggle(4);
            QCoreApplication::processEvents();
            QVERIFY(env.window->grab().save(composeRenderPath("people-picker-" + tag)));
            // Cancelled, so the tick made for the picture does not become the stored audience.
            picker->cancel();
            fireAndForget(showStoryEmojiPicker(env.window.get(), "emoji"));
            auto* emoji = waitFor<StoryEmojiPicker>(env.window.get());
            QVERIFY(emoji);
            QCoreApplication::processEvents();
            QVERIFY(env.window->grab().save(composeRenderPath("emoji-picker-" + tag)));
            emoji->setKind("sticker");
            // Waits for the stickers to finish loading, so the picture does not show the spinner.
            QVERIFY(waitUntil([emoji] { return emoji->pageState() != "spinner"; }, 5000));
            QCoreApplication::processEvents();
            QVERIFY(env.window->grab().save(composeRenderPath("sticker-picker-" + tag)));
            ChatController::I().contacts.set({});
        }
    }
};

QUILTA_TEST(StoryComposeTest)
#include "test_story_compose.moc"
