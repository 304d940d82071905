// The composer's emoji, GIF and sticker popover against the engine and the fake chat server: its
// size and place by window, every way it closes (and that an emoji keeps it open), the GIF page's
// chips, search, paging and favourites, and its looks.
#include "core/net/app_config.h"
#include "extras_env.h"
#include "screens/chat/composer/emoji_picker.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"

#include <QtGui/QShortcut>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

// Gives back the first cell whose item has this id, or null while the panel shows none. The null
// serves as "not yet" inside waitUntil(), and the tests call this again after a wait instead of
// keeping a cell pointer across it.
MediaCell* cellOf(MediaPickerPanel* panel, const QString& id) {
    for (MediaCell* c : panel->cells())
        if (c->item().id == id) return c;
    return nullptr;
}

// Keeps only the catalogue requests that carry search text, in recorded order. Loads caused by
// opening a page or picking a chip have an empty "q" and would otherwise spoil the counts in
// searchWaitsForTheLastKey().
QList<RecordedRequest> catalogQueries(ExtrasEnv& env) {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : env.chat().requests(Route::chatAction("media_catalog")))
        if (!r.value("q").isEmpty()) out.append(r);
    return out;
}

}  // namespace

// Each test that needs a window builds its own ExtrasEnv, opens the window and then the panel, and
// works the widgets with QTest mouse and key events. A slot ending in _data supplies the rows for
// the slot of the same name, so the column names there must match the QFETCH names.
class TestMediaPopover : public QObject {
    Q_OBJECT
private slots:
    // The rows fit min(440, width - 24) by min(460, height - 160). For the small window that is
    // 420 - 24 = 396 and 480 - 160 = 320; at 1280x800 both caps apply.
    void sizeAndPlace_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide and tall") << QSize(1280, 800) << QSize(440, 460);
        QTest::newRow("300 px wide") << QSize(300, 800) << QSize(276, 460);
        QTest::newRow("600 px high") << QSize(1280, 600) << QSize(440, 440);
        QTest::newRow("small") << QSize(420, 480) << QSize(396, 320);
    }
    // The card is the smaller of the window-based value and the cap on each side; its bottom-left
    // corner sits 10 px right of and 6 px above the composer's top-left corner.
    void sizeAndPlace() {
        QFETCH(QSize, window);
        QFETCH(QSize, size);
        // The static calculation is checked before any window exists, so a wrong formula shows up
        // apart from a card that fails to apply it.
        QCOMPARE(MediaPopover::sizeFor(window), size);
        ExtrasEnv env;
        QVERIFY(env.open(window));
        QVERIFY(env.openPanel());
        MediaPopover* card = env.composer->popover();
        QVERIFY(card && card->isVisible());
        QCOMPARE(card->objectName(), QString("emoji-popover"));
        QCOMPARE(card->size(), size);
        const QPoint corner = env.composer->mapTo(&env.base.window, QPoint(0, 0));
        // QRect::bottomLeft() is the last pixel row inside the card, one less than top plus
        // height, so 1 is added to get the real edge before comparing.
        QCOMPARE(card->geometry().bottomLeft() + QPoint(0, 1), corner + QPoint(10, -6));
        // It follows the window.
        env.base.window.resize(window.width() + 100, window.height() + 100);
        // Resizing is followed through events, hence the wait. In the small row the window grows
        // to 520x580, and by the rule of the rows above the card goes from 396x320 to 440x420.
        QVERIFY(waitUntil([&] { return card->size() == MediaPopover::sizeFor(env.base.window.size()); }, 2000));
    }

    // `how` selects the branch in closes() and `stays` is the state expected afterwards. A new row
    // needs a branch of its own, because an unmatched `how` performs no action at all.
    void closes_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stays");
        QTest::newRow("Escape in the field") << "escape-field" << false;
        QTest::newRow("Escape in the panel's search") << "escape-search" << false;
        QTest::newRow("click outside") << "outside" << false;
        QTest::newRow("the emoji button") << "button" << false;
        QTest::newRow("a sticker sent") << "sticker" << false;
        QTest::newRow("another conversation") << "switch" << false;
        QTest::newRow("an emoji inserted") << "emoji" << true;
        QTest::newRow("a click inside the card") << "inside" << true;
    }
    void closes() {
        QFETCH(QString, how);
        QFETCH(bool, stays);
        ExtrasEnv env;
        QVERIFY(env.open());
        env.base.setOnline(false);  // a sent sticker stays pending where the test can read it
        QVERIFY(env.openPanel());
        // The button must be lit first, or finding it unlit at the end would prove nothing.
        QVERIFY(env.composer->emojiButton()->isActive());
        MediaPickerPanel* panel = env.panel();
        if (how == "escape-field") {
            QTest::keyClick(env.composer->field(), Qt::Key_Escape);
        } else if (how == "escape-search") {
            panel->emojiPicker()->searchField()->setFocus();
            QTest::keyClick(panel->emojiPicker()->searchField(), Qt::Key_Escape);
        } else if (how == "outside") {
            // Window coordinates. The card is at most 440 px wide and grows upwards from the
            // composer's left corner, so a point this far right and this near the top misses it.
            QTest::mouseClick(&env.base.window, Qt::LeftButton, {}, QPoint(1200, 20));
        } else if (how == "button") {
            QTest::mouseClick(env.composer->emojiButton(), Qt::LeftButton);
        } else if (how == "sticker") {
            // The popover opens on the emoji page, so the sticker page has to be picked and its
            // catalogue loaded before a cell "s1" can be found.
            QTest::mouseClick(panel->findChild<QAbstractButton*>("media-kind-sticker"), Qt::LeftButton);
            QVERIFY(env.settleCatalog());
            QVERIFY(waitUntil([&] { return cellOf(panel, "s1"); }, 3000));
            QTest::mouseClick(cellOf(panel, "s1"), Qt::LeftButton);
            // Read without a wait: the sticker must already be queued when the click returns.
            QCOMPARE(env.e().outboxCount.value(), 1);
        } else if (how == "emoji") {
            EmojiGrid* grid = panel->emojiPicker()->grid();
            // cellRect() is not valid until the grid has placed that emoji, and a click aimed at
            // an invalid rectangle would miss it.
            QVERIFY(waitUntil([&] { return grid->cellRect("😀").isValid(); }, 3000));
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect("😀").center());
            // The second click only works if the first left the popover open, and the text then
            // shows that both emoji were inserted in click order.
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect("😃").center());
            QCOMPARE(env.composer->text(), QString("😀😃"));
            QVERIFY(env.composer->field()->hasFocus());
        } else if (how == "switch") {
            env.composer->setConversation(kOther);
        } else if (how == "inside") {
            // Changing the page is a click that does something, yet it lands inside the card and
            // so must not count as a click outside.
            QTest::mouseClick(panel->findChild<QAbstractButton*>("media-kind-gif"), Qt::LeftButton);
        }
        // There is no wait here, so the popover and its button have to agree on the new state as
        // soon as the action above returns.
        QCOMPARE(env.composer->panelOpen(), stays);
        QCOMPARE(env.composer->emojiButton()->isActive(), stays);
        if (!stays) {
            // These checks go through the composer and not through `panel`, since the popover that
            // held the panel has to be gone by now.
            QVERIFY(!env.composer->popover());
            QVERIFY(env.composer->field()->hasFocus());
        }
    }

    // Typing in the panel's search keeps the focus there while emoji go into the field.
    void searchKeepsFocus() {
        ExtrasEnv env;
        QVERIFY(env.open());
        QVERIFY(env.openPanel());
        EmojiPickerView* picker = env.panel()->emojiPicker();
        picker->searchField()->setFocus();
        QTest::keyClicks(picker->searchField(), "cat");
        // Matches appear in results(), a different grid from the grid() used while the search is
        // empty, so the wait and the click must both address results().
        QVERIFY(waitUntil([&] { return picker->results()->cellRect("😸").isValid(); }, 2000));
        QTest::mouseClick(picker->results(), Qt::LeftButton, {}, picker->results()->cellRect("😸").center());
        QCOMPARE(env.composer->text(), QString("😸"));
        QVERIFY(picker->searchField()->hasFocus());
        QVERIFY(env.composer->panelOpen());
    }

    // Opened by the mouse, the popover takes the keyboard: typing goes into its search and an
    // emoji picked from the results lands at the composer's caret while the focus stays in the
    // search. An emoji picked from the grid without a search hands the focus back to the field,
    // its caret just after the emoji. Escape typed in the search closes the popover and nothing
    // else (the window's own Escape is not used), and the field gets the focus with its caret.
    void keyboardFocus_data() {
        // An empty `search` makes the test click in grid(), any other text in results(). The same
        // choice decides where the focus is expected after the click.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("emoji");
        QTest::newRow("picked from the grid") << QString() << QStringLiteral("😀");
        QTest::newRow("picked from a search") << QStringLiteral("cat") << QStringLiteral("😸");
    }
    void keyboardFocus() {
        QFETCH(QString, search);
        QFETCH(QString, emoji);
        ExtrasEnv env;
        QVERIFY(env.open());
        int windowEscapes = 0;
        auto* shellEscape = new QShortcut(QKeySequence(Qt::Key_Escape), &env.base.window);
        shellEscape->setContext(Qt::WindowShortcut);
        QObject::connect(shellEscape, &QShortcut::activated, &env.base.window, [&env, &windowEscapes] {
            // Stands in for the window's own Escape. The count rises only when dispatch() finds no
            // layer to take the key, so a zero later means the popover used it up.
            if (!EscapeLayers::dispatch(&env.base.window)) ++windowEscapes;
        });
        ComposerField* field = env.composer->field();
        field->setFocus();
        QTest::keyClicks(field, "Hello world");
        QTextCursor caret = field->textCursor();
        // Position 5 is right after "Hello". A caret in the middle tells an insertion at the caret
        // apart from one appended to the end.
        caret.setPosition(5);
        field->setTextCursor(caret);

        QVERIFY(env.openPanel());
        EmojiPickerView* picker = env.panel()->emojiPicker();
        QCOMPARE(QApplication::focusWidget(), picker->searchField());
        // Types into whichever widget has the focus instead of a named one, so each call also
        // tests where the focus is. Empty text sends no keys.
        const auto typed = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
        typed(search);
        QCOMPARE(picker->searchField()->text(), search);
        // The draft is unchanged, which shows that none of the typed letters leaked into the
        // field.
        QCOMPARE(env.composer->text(), QString("Hello world"));

        EmojiGrid* grid = search.isEmpty() ? picker->grid() : picker->results();
        QVERIFY(waitUntil([&] { return grid->cellRect(emoji).isValid(); }, 3000));
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(emoji).center());
        QCOMPARE(env.composer->text(), "Hello" + emoji + " world");
        QVERIFY(env.composer->panelOpen());
        // QString counts UTF-16 units and each of these emoji takes two, so the caret is expected
        // at 5 + 2 = 7, not 6.
        const int after = int(5 + emoji.size());
        if (search.isEmpty()) {
            QVERIFY(field->hasFocus());
        } else {
            QVERIFY(picker->searchField()->hasFocus());
            // Escape is needed only in this branch: after a search the popover still holds the
            // focus, and closing it is what returns the focus to the field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!env.composer->panelOpen());
            QVERIFY(!env.composer->popover());
            QVERIFY(field->hasFocus());
            QCOMPARE(windowEscapes, 0);
        }
        QCOMPARE(field->textCursor().position(), after);
        // Typing once more proves that the caret is really in use: the mark must land between the
        // emoji and " world".
        typed("!");
        QCOMPARE(env.composer->text(), "Hello" + emoji + "! world");
    }

    // A fresh panel each opening: emoji page, category "", empty search.
    void freshPanelEachOpening() {
        ExtrasEnv env;
        QVERIFY(env.open());
        QVERIFY(env.openPanel());
        // Moves both the page and the category away from their defaults, so that the checks after
        // reopening can tell a fresh panel from a reused one. env.panel() is asked again there, as
        // the earlier panel belongs to the closed popover.
        env.panel()->pickKind("gif");
        env.panel()->pickCategory("cats");
        env.composer->closePanel();
        QVERIFY(env.openPanel());
        QCOMPARE(env.panel()->kind(), QString("emoji"));
        QCOMPARE(env.panel()->category(), QString());
        QVERIFY(env.panel()->searchField()->text().isEmpty());
    }

    // Text made only of spaces counts as no search, so the picked chip stays lit. An empty
    // `highlighted` means that no chip may be lit.
    void chipHighlight_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("blank search") << "" << "cats";
        QTest::newRow("white space only") << "   " << "cats";
        QTest::newRow("a search") << "g1" << "";
    }
    void chipHighlight() {
        QFETCH(QString, search);
        QFETCH(QString, highlighted);
        ExtrasEnv env;
        QVERIFY(env.open());
        QVERIFY(env.openPanel());
        MediaPickerPanel* panel = env.panel();
        panel->pickKind("gif");
        QVERIFY(env.settleCatalog());
        QVERIFY(waitUntil([&] { return panel->chip("cats"); }, 3000));  // the categories came with the page
        // The chip must be clicked before the typing, because clicking one clears the search
        // field.
        QTest::mouseClick(panel->chip("cats"), Qt::LeftButton);
        QTest::keyClicks(panel->searchField(), search);
        QStringList lit;
        // Gathers every lit chip instead of testing "cats" alone, so a second chip lit by mistake
        // fails too.
        for (MediaChip* c : panel->chips())
            if (c->isHighlighted()) lit << c->id();
        QCOMPARE(lit, highlighted.isEmpty() ? QStringList{} : QStringList{highlighted});
    }

    // A burst of keys asks the server once, after the last key's wait; a chip then clears the
    // search and loads at once.
    void searchWaitsForTheLastKey() {
        ExtrasEnv env;
        QVERIFY(env.open());
        QVERIFY(env.openPanel());
        MediaPickerPanel* panel = env.panel();
        panel->pickKind("gif");
        QVERIFY(env.settleCatalog());
        for (const char* key : {"g", "1", "2"}) {
            QTest::keyClicks(panel->searchField(), key);
            // Stops 1 ms short of the delay after each key. The three steps together pass it by
            // far, so a timer that is not restarted by every key would fire early.
            env.base.clock->advance(MediaCatalogStore::kSearchDelayMs - 1);
        }
        // Lets a request that was sent too early reach the record before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(catalogQueries(env).size(), 0);
        // This last millisecond completes the full delay since "2", the final key.
        env.base.clock->advance(1);
        QVERIFY(waitUntil([&] { return catalogQueries(env).size() == 1; }, 3000));
        QCOMPARE(catalogQueries(env).first().value("q"), QString("g12"));
        QVERIFY(waitUntil([&] { return panel->cells().size() == 1; }, 3000));
        // Counted before the click, so that reaching before + 1 can only be due to a request made
        // after it.
        const int before = env.catalogRequests();
        QTest::mouseClick(panel->chip("hello"), Qt::LeftButton);
        QVERIFY(panel->searchField()->text().isEmpty());
        // The clock is not advanced here: a chip's load must not go through the search delay.
        QVERIFY(env.chat().waitForRequests(Route::chatAction("media_catalog"), before + 1, 3000));
        QCOMPARE(env.chat().requests(Route::chatAction("media_catalog")).last().value("category"), QString("hello"));
        QCOMPARE(catalogQueries(env).size(), 1);
    }

    // "More" appends the next page and disappears after the last one.
    void moreAppends() {
        ExtrasEnv env;
        QVERIFY(env.open());
        QVERIFY(env.openPanel());
        MediaPickerPanel* panel = env.panel();
        panel->pickKind("gif");
        QVERIFY(env.settleCatalog());
        // The catalogue has 30 GIFs, so a first page of 24 leaves 6 for the next. The "more" cell
        // is not counted in cells().
        QVERIFY(waitUntil([&] { return panel->cells().size() == 24 && panel->moreCell(); }, 3000));
        QTest::mouseClick(panel->moreCell(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return panel->cells().size() == 30; }, 3000));
        QVERIFY(!panel->moreCell());
        // The count alone would not show the order: g0 still first and g29 last means the new page
        // went behind the old one.
        QCOMPARE(panel->cells().first()->item().id, QString("g0"));
        QCOMPARE(panel->cells().last()->item().id, QString("g29"));
    }

    void favorite_data() {
        QTest::addColumn<bool>("longPress");
        QTest::newRow("star") << false;
        QTest::newRow("long press") << true;
    }
    // The star and a long press both toggle the favourite on the server and in the cell; a long
    // press sends nothing.
    void favorite() {
        QFETCH(bool, longPress);
        ExtrasEnv env;
        QVERIFY(env.open());
        // While offline a sent message would stay in the outbox, so the zero count at the end
        // shows that neither gesture sent the sticker.
        env.base.setOnline(false);
        QVERIFY(env.openPanel());
        MediaPickerPanel* panel = env.panel();
        panel->pickKind("sticker");
        QVERIFY(env.settleCatalog());
        QVERIFY(waitUntil([&] { return cellOf(panel, "s2"); }, 3000));
        if (longPress) {
            MediaCell* cell = cellOf(panel, "s2");
            QTest::mousePress(cell, Qt::LeftButton);
            // Waits with the button still down, so the request has to come from the hold and not
            // from the release.
            QVERIFY(env.chat().waitForRequests(Route::chatAction("media_favorite"), 1, 3000));
            // Looks the cell up again, so that the release does not depend on `cell` having
            // outlived the wait.
            if (cellOf(panel, "s2")) QTest::mouseRelease(cellOf(panel, "s2"), Qt::LeftButton);
        } else {
            QTest::mouseClick(cellOf(panel, "s2")->star(), Qt::LeftButton);
            QVERIFY(env.chat().waitForRequests(Route::chatAction("media_favorite"), 1, 3000));
        }
        const RecordedRequest r = env.chat().requests(Route::chatAction("media_favorite")).first();
        QCOMPARE(r.value("media_id"), QString("s2"));
        QCOMPARE(r.value("favorite"), QString("1"));
        // The server records the request before the panel has its answer, so the cell's own state
        // needs a separate wait.
        QVERIFY(waitUntil([&] { return cellOf(panel, "s2") && cellOf(panel, "s2")->item().favorite; }, 3000));
        QCOMPARE(cellOf(panel, "s2")->star()->iconName(), QString("star"));
        QCOMPARE(cellOf(panel, "s2")->star()->toolTip(), QString("Remove from favorites"));
        QCOMPARE(env.e().outboxCount.value(), 0);
        QVERIFY(env.composer->panelOpen());
    }

    // A `failStatus` of 0 leaves the catalogue answering normally. The first three rows get an
    // empty but successful answer, and only the last one makes the load itself fail.
    void emptyStates_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("failStatus");
        QTest::addColumn<QString>("text");
        QTest::newRow("no favourites") << "favorites" << "" << 0 << "Long-press a GIF or sticker to keep it here.";
        QTest::newRow("nothing sent yet") << "recent" << "" << 0 << "GIFs and stickers you send show up here.";
        QTest::newRow("no match") << "" << "zzz" << 0 << "No results.";
        QTest::newRow("server failure") << "" << "" << 500 << "Could not load.";
    }
    void emptyStates() {
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(int, failStatus);
        QFETCH(QString, text);
        ExtrasEnv env;
        // Set before the panel opens, so that the first catalogue load already meets the failure.
        env.media.failCatalogStatus = failStatus;
        QVERIFY(env.open());
        QVERIFY(env.openPanel());
        MediaPickerPanel* panel = env.panel();
        panel->pickKind("gif");
        QVERIFY(env.settleCatalog());
        if (!category.isEmpty()) panel->pickCategory(category);
        if (!search.isEmpty()) QTest::keyClicks(panel->searchField(), search);
        // The first settle ends the page's own load; this one is for the request that the category
        // or the search brings about.
        QVERIFY(env.settleCatalog());
        QVERIFY(waitUntil([&] { return panel->message()->isVisible() && panel->message()->text() == text; }, 3000));
        QVERIFY(panel->cells().isEmpty());
    }

    // The credits button opens the catalogue's address, else the chat server's page.
    void credits() {
        ExtrasEnv env;
        QUrl opened;
        const auto saved = MediaPickerPanel::openExternal();
        // openExternal() returns a reference to the function that opens links, so assigning to it
        // makes the click store the address in `opened` instead of starting a browser.
        MediaPickerPanel::openExternal() = [&](const QUrl& url) { opened = url; };
        QVERIFY(env.open());
        QVERIFY(env.openPanel());
        MediaPickerPanel* panel = env.panel();
        QVERIFY(!panel->findChild<QWidget*>("media-credits")->isVisible());  // not on the emoji page
        panel->pickKind("sticker");
        QVERIFY(env.settleCatalog());
        QTest::mouseClick(panel->findChild<QAbstractButton*>("media-credits"), Qt::LeftButton);
        QCOMPARE(opened, AppConfig::chatUrl("assets/chat-media/credits.html"));
        // Changed between two loads: the sticker page was loaded without an address and fell back
        // to the chat server's page, while loading the GIF page brings this one in.
        env.media.creditsUrl = "https://example.test/credits";
        panel->pickKind("gif");
        QVERIFY(env.settleCatalog());
        QTest::mouseClick(panel->findChild<QAbstractButton*>("media-credits"), Qt::LeftButton);
        QCOMPARE(opened, QUrl("https://example.test/credits"));
        MediaPickerPanel::openExternal() = saved;
    }

    // The sides fit 6 px gaps, rounded down: five columns in 420 give (420 - 4 * 6) / 5 = 79.2, so
    // 79. A width of 92 is still one cell, while 98 would make it too wide and is split into two
    // of (98 - 6) / 2 = 46.
    void grid_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("side");
        QTest::newRow("420") << 420 << 5 << 79;
        QTest::newRow("92") << 92 << 1 << 92;
        QTest::newRow("98") << 98 << 2 << 46;
        QTest::newRow("256") << 256 << 3 << 81;
    }
    void grid() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, side);
        const auto [c, s] = MediaPickerPanel::gridFor(width);
        QCOMPARE(c, columns);
        QCOMPARE(s, side);
        QVERIFY(s <= MediaPickerPanel::kCellMax);
    }

    // The popover on its three pages in a wide and a narrow window, for a look.
    void looks_data() {
        // No picture is compared. The test fails only if a page does not load or an image cannot
        // be saved; judging the looks is left to a person.
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("300 wide") << QSize(300, 700);
    }
    void looks() {
        QFETCH(QSize, window);
        ExtrasEnv env;
        QVERIFY(env.open(window));
        QVERIFY(env.openPanel());
        MediaPickerPanel* panel = env.panel();
        // Waits until the emoji are laid out, since a picture taken earlier could show an empty
        // grid.
        QVERIFY(waitUntil([&] { return panel->emojiPicker()->grid()->cellRect("😀").isValid(); }, 3000));
        QCoreApplication::processEvents();
        // Puts the window size into the file name, as in popover_gif_1280x800, so the rows do not
        // overwrite each other's pictures.
        const QString tag = QString("%1x%2").arg(window.width()).arg(window.height());
        QVERIFY(env.base.window.grab().save(shotPath("popover_emoji_" + tag)));
        for (const QString kind : {"gif", "sticker"}) {
            panel->pickKind(kind);
            QVERIFY(env.settleCatalog());
            QVERIFY(waitUntil([&] { return !panel->cells().isEmpty(); }, 3000));
            QCoreApplication::processEvents();
            QVERIFY(env.base.window.grab().save(shotPath("popover_" + kind + "_" + tag)));
        }
    }
};

QUILTA_TEST(TestMediaPopover)
#include "test_media_popover.moc"
