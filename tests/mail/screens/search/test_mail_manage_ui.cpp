// The search, folder and scheduled-send pages offscreen: opened from the mailbox, driven with
// keys and clicks, and drawn at 1280 × 800 to PNG files for a person to look at.
#include "mail/l10n/l.h"
#include "mail/screens/folders/folder_dialogs.h"
#include "mail/screens/folders/folders_screen.h"
#include "mail/screens/home_screen.h"
#include "mail/screens/mail_loaders.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/screens/scheduled/scheduled_screen.h"
#include "mail/screens/search/search_screen.h"
#include "mail/widgets/common.h"
#include "mail/widgets/folder_drawer.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/mail_manage_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

// The directory from QUILTA_GALLERY_DIR is used when the variable holds text; an unset and an
// empty variable both read as an empty string and fall back to the temp directory. The directory
// is not created here, so it has to exist before a picture can be saved.
QString manageGalleryDir() {
    const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    return env.isEmpty() ? QDir::tempPath() : env;
}

// Pending events run first so that posted layout and paint requests are settled before grab()
// renders the widget. The result is false when the PNG cannot be written, which is why callers
// wrap the call in QVERIFY.
bool manageSave(QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    return w->grab().save(manageGalleryDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// QVERIFY returns from this helper only: with a null widget the test is marked failed, but the
// calling test still goes on to its next line.
void manageClick(QWidget* w) {
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

}  // namespace

// Each test builds its own MailManageEnv before any screen. Locals are destroyed in reverse order,
// so the screens go first, while the fake servers they talk to still exist.
class MailManageUiTest : public QObject {
    Q_OBJECT
private slots:
    // Walks one session down and back up the page stack: mailbox, search panel, results, reader,
    // then the same search page and the mailbox again. Later steps depend on the earlier ones, for
    // example the row counts on the typed "rep".
    void searchFromTheMailbox() {
        MailManageEnv env;
        env.backend.contacts = {QJsonObject{{"email", "ana@example.test"}, {"name", "Ana Lima"}},
                                QJsonObject{{"email", "report-bot@example.test"}, {"name", ""}}};
        env.open();
        // Stored before the search page opens, so the panel has an "invoice" row to show while the
        // field is still empty.
        RecentSearches::store({"invoice", "Quarterly"});
        HomeScreen home;
        home.resize(1280, 800);
        home.show();
        QVERIFY(waitUntil([&home] { return !home.state().loading(); }, 15000));
        manageClick(home.findChild<QWidget*>(QStringLiteral("lettra-search")));
        // The cast gives null when another page is on top, and the check after it ends the test
        // before the pointer is used.
        auto* page = qobject_cast<SearchScreen*>(home.topPage());
        QVERIFY(page);
        QVERIFY(page->part(QStringLiteral("lettra-ss-recent-invoice")));
        QCOMPARE(page->bodyCase(), QStringLiteral("panel"));
        QTest::keyClicks(page->field(), QStringLiteral("rep"));
        QVERIFY(page->clearButton()->isVisible());
        // The contact row does not have to be there right after the last key, so it is polled for.
        // Its object name ends in the contact's address.
        QVERIFY(waitUntil([page] { return page->part(QStringLiteral("lettra-ss-contact-report-bot@example.test")) != nullptr; }, 10000));
        QVERIFY(page->part(QStringLiteral("lettra-ss-footer")));
        QVERIFY(manageSave(&home, QStringLiteral("lettra_search_panel_1280x800")));
        // Return turns the typed text into a search: the body goes from "panel" to "rows", and
        // "rep" moves to the front of the recent searches, ahead of the two stored above.
        QTest::keyClick(page->field(), Qt::Key_Return);
        QVERIFY(waitUntil([page] { return page->bodyCase() == QLatin1String("rows"); }, 10000));
        QCOMPARE(page->results().rowCount(), 2);
        QCOMPARE(page->state().recents().first(), QStringLiteral("rep"));
        QVERIFY(manageSave(&home, QStringLiteral("lettra_search_results_1280x800")));
        // Over the results the chip row shows only while a chip is on.
        QVERIFY(!page->part(QStringLiteral("lettra-ss-chips")) || !page->part(QStringLiteral("lettra-ss-chips"))->isVisible());
        // The counts go 2, 1, 2 as the chip is switched on and off. They are read with no wait in
        // between, so the chip has to take effect before toggleChip returns.
        page->state().toggleChip(SearchState::Chip::attachments);
        QVERIFY(page->part(QStringLiteral("lettra-ss-chips")));
        QCOMPARE(page->results().rowCount(), 1);
        page->state().toggleChip(SearchState::Chip::attachments);
        QCOMPARE(page->results().rowCount(), 2);
        // A result opens the reader over the page with the visible rows.
        QListView* list = page->resultsView();
        // Item views take mouse events on their viewport, and visualRect() answers in viewport
        // coordinates, so the click is sent there. Index (1, 0) is the second of the two results.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(page->results().index(1, 0)).center());
        auto* reader = qobject_cast<ReaderScreen*>(home.topPage());
        QVERIFY(reader);
        // Back to the search, then back to the mailbox, which reloads silently.
        emit reader->closed(false);
        // This compares pointers: the search page opened earlier must still be alive under the
        // reader, not a new page built on return.
        QCOMPARE(home.topPage(), page);
        // The mailbox has already loaded its messages, so only growth over this count proves a
        // reload caused by going back.
        const int listLoads = env.mailCalls(QStringLiteral("messages")).size();
        manageClick(page->findChild<QWidget*>(QStringLiteral("lettra-search-back")));
        QVERIFY(waitUntil([&env, listLoads] { return env.mailCalls(QStringLiteral("messages")).size() > listLoads; }, 10000));
        QCOMPARE(home.pageDepth(), 1);
    }

    // The error view shows the server's readable message, not its "boom" code, and its button
    // repeats the search without the text being typed again.
    void searchFailureAndRetry() {
        MailManageEnv env;
        env.open();
        // once() replaces a single reply, so the first search fails with 500 and the retry gets
        // the fake server's usual answer.
        env.servers.mail().once(Route::get(QStringLiteral("api/mobile/v1/search")), Reply::error(500, QStringLiteral("boom"), QStringLiteral("Search is down")));
        SearchScreen page(QStringLiteral("INBOX"));
        page.resize(1280, 800);
        page.show();
        QTest::keyClicks(page.field(), QStringLiteral("lunch"));
        QTest::keyClick(page.field(), Qt::Key_Return);
        QVERIFY(waitUntil([&page] { return page.bodyCase() == QLatin1String("error"); }, 10000));
        auto* err = page.findChild<KError*>(QStringLiteral("lettra-ss-error"));
        QVERIFY(err);
        QCOMPARE(err->text(), QStringLiteral("Search is down"));
        QPushButton* retry = err->findChild<QPushButton*>();
        QVERIFY(retry);
        retry->click();
        QVERIFY(waitUntil([&page] { return page.bodyCase() == QLatin1String("rows"); }, 10000));
        // Clearing does two things that are both checked: the field is emptied and the body
        // returns from the rows to the opening panel.
        manageClick(page.clearButton());
        QCOMPARE(page.bodyCase(), QStringLiteral("panel"));
        QVERIFY(page.field()->text().isEmpty());
    }

    void folderManagerFromTheDrawer() {
        MailManageEnv env;
        env.open();
        HomeScreen home;
        home.resize(1280, 800);
        home.show();
        // The drawer pointer is tested first because it may still be null. Waiting for the "Work"
        // row as well, and not just for the drawer, shows that the folders have arrived.
        QVERIFY(waitUntil([&home] { return home.dockedDrawer() && home.dockedDrawer()->row(QStringLiteral("lettra-tag-INBOX.Work")); }, 15000));
        manageClick(home.dockedDrawer()->row(QStringLiteral("lettra-tags-plus")));
        auto* page = qobject_cast<FoldersScreen*>(home.topPage());
        QVERIFY(page);
        QVERIFY(waitUntil([page] { return page->bodyCase() == QLatin1String("list"); }, 10000));
        QCOMPARE(page->model().rowCount(), 3);
        QVERIFY(manageSave(&home, QStringLiteral("lettra_folders_1280x800")));
        // The sheet of "Work": its colour in capitals marks the first swatch.
        FolderActionSheet* sheet = page->openActions(page->state().folders().at(0));
        QCOMPARE(sheet->markedSwatch(), 0);
        QVERIFY(manageSave(sheet, QStringLiteral("lettra_folder_sheet")));
        // New subfolder through the sheet and the name dialog.
        manageClick(sheet->findChild<QWidget*>(QStringLiteral("lettra-act-sub")));
        QVERIFY(waitUntil([] { return FolderNameDialog::current() != nullptr; }, 5000));
        FolderNameDialog* dlg = FolderNameDialog::current();
        QVERIFY(manageSave(dlg, QStringLiteral("lettra_folder_name_dialog")));
        QTest::keyClicks(dlg->field(), QStringLiteral("  Q4  "));
        dlg->confirmButton()->click();
        QVERIFY(waitUntil([page] { return page->model().rowCount() == 4; }, 10000));
        // The name was typed with two spaces on each side but is sent as "Q4", so the dialog trims
        // it. The parent is the path of the folder whose sheet was opened.
        QCOMPARE(env.lastBody(QStringLiteral("folders")), (QJsonObject{{"name", "Q4"}, {"parent", "INBOX.Work"}}));
        // Alt+Down moves the selected folder one place down and sends the whole order.
        FolderListView* list = page->listView();
        list->setFocus();
        // Row 3 is the last of the four rows and is moved with Alt+Up. One request is expected,
        // and its "order" array names all four folders, not just the one that moved.
        list->setCurrentIndex(page->model().index(3, 0));
        QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
        QVERIFY(waitUntil([&env] { return env.mailCalls(QStringLiteral("folders/order")).size() == 1; }, 10000));
        QCOMPARE(env.lastBody(QStringLiteral("folders/order")).value("order").toArray().size(), 4);
        // The move sheet never lists the folder itself or those below it.
        MailFolder work;
        // The order has just changed, so "Work" is looked up by its path instead of by a row
        // number.
        for (const MailFolder& f : page->state().folders())
            if (f.path == QLatin1String("INBOX.Work")) work = f;
        // "INBOX.Work2" begins with the text "INBOX.Work" but is not below it, so it stays a
        // target, while "INBOX.Work.Reports" is left out. A plain prefix test without the
        // separator would drop both.
        FolderMoveSheet move(nullptr, work, FoldersState::moveTargets(page->state().folders(), work));
        QVERIFY(move.rowNames().contains(QStringLiteral("lettra-move-INBOX.Work2")));
        QVERIFY(!move.rowNames().contains(QStringLiteral("lettra-move-INBOX.Work.Reports")));
        // "INBOX.Work" sits directly under the root, so the root row, its present place, is the
        // only one checked.
        QCOMPARE(move.checkedRows(), QStringList{"lettra-move-root"});
        // Closing the page reloads the drawer's folders.
        const int folderLoads = env.mailCalls(QStringLiteral("folders")).size();
        manageClick(page->findChild<QWidget*>(QStringLiteral("lettra-folders-back")));
        QVERIFY(waitUntil([&env, folderLoads] { return env.mailCalls(QStringLiteral("folders")).size() > folderLoads; }, 10000));
        // A counted request says nothing about what the drawer shows, so the row of the new
        // subfolder is waited for separately.
        QVERIFY(waitUntil([&home] { return home.dockedDrawer()->row(QStringLiteral("lettra-tag-INBOX.Work.Q4")) != nullptr; }, 10000));
    }

    // Alt+Up keeps the moved folder highlighted wherever it lands (past a sibling's subfolders
    // it lands two rows up), so a second Alt+Up moves the same folder again; the folder sheet
    // speaks of folders in every row.
    void folderMovesKeepTheirHighlight() {
        MailManageEnv env;
        env.open();
        FoldersScreen page;
        page.resize(1280, 800);
        page.show();
        QVERIFY(waitUntil([&page] { return page.bodyCase() == QLatin1String("list"); }, 10000));
        // Maps the list's current row to a path through the state's folder list, so rows and
        // folders must stay in the same order. With no current row the answer is an empty string,
        // and a lost highlight fails the comparison instead of reading out of range.
        const auto highlighted = [&page]() -> QString {
            const int row = page.listView()->currentIndex().row();
            return row >= 0 && row < page.state().folders().size() ? page.state().folders().at(row).path : QString();
        };
        FolderListView* list = page.listView();
        list->setFocus();
        list->setCurrentIndex(page.model().index(2, 0));
        QCOMPARE(highlighted(), QStringLiteral("INBOX.Work2"));
        QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
        // From row 2 the folder lands on row 0. This is read without waiting, so the move must
        // reach the state at once, before the saved order is read back.
        QCOMPARE(page.state().folders().at(0).path, QStringLiteral("INBOX.Work2"));
        QCOMPARE(highlighted(), QStringLiteral("INBOX.Work2"));
        QVERIFY(waitUntil([&env] { return env.mailCalls(QStringLiteral("folders/order")).size() == 1; }, 10000));
        // Still on it once the saved order is read back.
        QVERIFY(waitUntil([&page] { return page.bodyCase() == QLatin1String("list"); }, 10000));
        QCOMPARE(highlighted(), QStringLiteral("INBOX.Work2"));
        // Alt+Down undoes the move: from row 0 the folder passes its sibling and the subfolder
        // below it, and is last again.
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(page.state().folders().last().path, QStringLiteral("INBOX.Work2"));
        QCOMPARE(highlighted(), QStringLiteral("INBOX.Work2"));
        FolderActionSheet* sheet = page.openActions(page.state().folders().at(0));
        auto* remove = sheet->findChild<QWidget*>(QStringLiteral("lettra-act-delete"));
        QVERIFY(remove);
        QStringList texts;
        for (QLabel* l : remove->findChildren<QLabel*>()) texts.append(l->text());
        // On failure the message lists every label text found in the delete row, joined by "|",
        // which shows what was there instead.
        QVERIFY2(texts.contains(L::t(QStringLiteral("app_folder_delete"))), qPrintable(texts.join(QLatin1Char('|'))));
    }

    // The loaded document has one account with no messages and names no folders, so the page must
    // settle on "empty" and offer its own button for a new folder. The document is loaded before
    // the environment starts.
    void emptyFolderManager() {
        MailManageEnv env;
        env.backend.load(QJsonObject{{"accounts", QJsonArray{QJsonObject{{"email", "ana@x.test"}, {"messages", QJsonArray{}}}}}});
        env.start();
        FoldersScreen page;
        page.resize(1280, 800);
        page.show();
        QVERIFY(waitUntil([&page] { return page.bodyCase() == QLatin1String("empty"); }, 10000));
        QVERIFY(page.part(QStringLiteral("lettra-folders-empty-new")));
        QVERIFY(manageSave(&page, QStringLiteral("lettra_folders_empty_1280x800")));
    }

    // Uses two scheduled mails: "a1" has a subject and an attachment mark, "b2" has neither. The
    // steps build on each other, since "a1" is sent and gone before the failed reload is tried.
    void scheduledFromTheDrawer() {
        MailManageEnv env;
        env.open();
        HomeScreen home;
        home.resize(1280, 800);
        home.show();
        QVERIFY(waitUntil([&home] { return home.dockedDrawer() != nullptr; }, 15000));
        manageClick(home.dockedDrawer()->row(QStringLiteral("lettra-nav-scheduled")));
        auto* page = qobject_cast<ScheduledScreen*>(home.topPage());
        QVERIFY(page);
        QVERIFY(waitUntil([page] { return page->state().bodyCase() == QLatin1String("list"); }, 10000));
        QVERIFY(page->part(QStringLiteral("lettra-sch-a1")));
        QVERIFY(page->part(QStringLiteral("lettra-sch-a1"))->findChild<QWidget*>(QStringLiteral("lettra-sch-clip")));
        QVERIFY(!page->part(QStringLiteral("lettra-sch-b2"))->findChild<QWidget*>(QStringLiteral("lettra-sch-clip")));
        // The expected text comes from L::t, so the check holds in whichever language is active.
        QCOMPARE(page->part(QStringLiteral("lettra-sch-b2"))->findChild<QLabel*>(QStringLiteral("lettra-sch-subject"))->text(),
                 L::t(QStringLiteral("rd_no_subject")));
        QVERIFY(manageSave(&home, QStringLiteral("lettra_scheduled_1280x800")));
        // A subject wider than its column ends in "…" and keeps its whole text for screen readers.
        {
            auto* subject = page->part(QStringLiteral("lettra-sch-a1"))->findChild<QLabel*>(QStringLiteral("lettra-sch-subject"));
            QVERIFY(subject);
            QCOMPARE(subject->text(), QStringLiteral("Weekly summary"));
            // The width is measured in the label's own font, so "Weekly summary" is too wide
            // whatever font the platform supplies. A visible widget gets its resize event inside
            // resize(), so the shortened text can be read on the next line.
            subject->resize(subject->fontMetrics().horizontalAdvance(QStringLiteral("Weekly")), subject->height());
            QVERIFY(subject->text().endsWith(QChar(0x2026)));
            QCOMPARE(subject->accessibleName(), QStringLiteral("Weekly summary"));
        }
        // Cancel asks first; declining sends nothing.
        manageClick(page->part(QStringLiteral("lettra-sch-a1-cancel")));
        QVERIFY(waitUntil([] { return MailConfirm::current() != nullptr; }, 5000));
        MailConfirm::current()->cancelButton()->click();
        // Answered at once; a cancel would have marked the card busy before sending.
        QVERIFY(page->state().busyIds().isEmpty());
        QCOMPARE(env.mailCalls(QStringLiteral("scheduled/cancel")).size(), 0);
        // Send now: the card leaves the list.
        manageClick(page->part(QStringLiteral("lettra-sch-a1-now")));
        // The card is looked up by name on each poll; a pointer kept from before would dangle once
        // the card is removed.
        QVERIFY(waitUntil([page] { return page->part(QStringLiteral("lettra-sch-a1")) == nullptr; }, 10000));
        // A failed reload shows the error view, F5 loads again.
        env.servers.mail().once(Route::get(QStringLiteral("api/mobile/v1/scheduled")), Reply::error(503, QStringLiteral("down")));
        // Only the next load of the list gets the 503, so the later F5 reaches the normal reply
        // and ends on "list".
        manageClick(page->part(QStringLiteral("lettra-scheduled-refresh")));
        QVERIFY(waitUntil([page] { return page->state().bodyCase() == QLatin1String("error"); }, 10000));
        QVERIFY(page->part(QStringLiteral("lettra-sch-error")));
        // Qt matches shortcuts against the active window and the focus widget, so both are set
        // before F5 is sent.
        page->activateWindow();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_F5);
        QVERIFY(waitUntil([page] { return page->state().bodyCase() == QLatin1String("list"); }, 10000));
    }

    // The mails are removed after the environment opens but before the page exists, so the page's
    // first load already finds none.
    void emptyScheduled() {
        MailManageEnv env;
        env.open();
        env.backend.scheduledMails.clear();
        ScheduledScreen page;
        page.resize(1280, 800);
        page.show();
        QVERIFY(waitUntil([&page] { return page.state().bodyCase() == QLatin1String("empty"); }, 10000));
        QVERIFY(manageSave(&page, QStringLiteral("lettra_scheduled_empty_1280x800")));
    }
};

// Registers the class with the shared test registry. The moc include has to follow because a class
// with Q_OBJECT is declared in this .cpp and not in a header.
QUILTA_TEST(MailManageUiTest)
#include "test_mail_manage_ui.moc"
