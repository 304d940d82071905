// The pages the mailbox opens for finding and keeping mail in order: search (the list reloads
// silently when it closes), the folder manager (the docked drawer reloads its folders, then the
// list and its counts) and the scheduled sends.
#include "core/base/fire_and_forget.h"
#include "mail/screens/folders/folders_screen.h"
#include "mail/screens/home_screen.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/screens/scheduled/scheduled_screen.h"
#include "mail/screens/search/search_screen.h"
#include "mail/widgets/folder_drawer.h"

#include <QtWidgets/QStackedWidget>

namespace lettra {

namespace {

// Runs on after the page is gone, so it takes guarded pointers by value. The docked column is
// reloaded first; the state is tested after that wait, since it may have been destroyed meanwhile.
QCoro::Task<void> homeAfterFolders(QPointer<FolderDrawer> docked, QPointer<HomeState> st) {
    if (docked) co_await docked->state().load();
    if (!st) co_return;
    HomeState::spawn(st->load());
    HomeState::spawn(st->loadCounts());
}

}  // namespace

// Returns true when the name was one of its pages, so the caller can try others on false. Each
// page gets a closer that brings the mailbox up to date.
bool HomeScreen::openManagePage(const QString& what) {
    QPointer<HomeState> st(state_);
    if (what == QLatin1String("search")) {
        auto* page = new SearchScreen(state_->folder());
        connect(page, &SearchScreen::closed, this, [this, page] {
            // Pops only when this page is on top. With the search at index 1 and a reader at index
            // 2 of three pages, 1 is not 2 and the reader stays.
            if (pages_->indexOf(page) == pages_->count() - 1) popPage();
        });
        // The reader gets the search's own rows and index, so its neighbours are the results and
        // not the mailbox list. It has no closer: the mailbox reloads when the search below it
        // closes.
        connect(&page->state(), &SearchState::openReader, this,
                [this](const MailRow& row, const QString& folder, const QList<MailRow>& rows, int index) {
                    ReaderScreen::Params p;
                    p.row = row;
                    p.folder = folder;
                    p.list = rows;
                    p.index = index;
                    auto* reader = new ReaderScreen(p);
                    connect(reader, &ReaderScreen::composeRequested, this, &HomeScreen::openComposer);
                    connect(reader, &ReaderScreen::closed, this, [this, reader](bool) {
                        if (pages_->indexOf(reader) == pages_->count() - 1) popPage();
                    });
                    pushPage(reader);
                });
        pushPage(page, [st] {
            if (st) HomeState::spawn(st->load(false, true));
        });
        return true;
    }
    if (what == QLatin1String("folders")) {
        auto* page = new FoldersScreen;
        connect(page, &FoldersScreen::closed, this, [this, page] {
            if (pages_->indexOf(page) == pages_->count() - 1) popPage();
        });
        QPointer<FolderDrawer> docked(docked_);
        pushPage(page, [docked, st] { quilta::fireAndForget(homeAfterFolders(docked, st)); });
        return true;
    }
    if (what == QLatin1String("scheduled")) {
        auto* page = new ScheduledScreen;
        connect(page, &ScheduledScreen::closed, this, [this, page] {
            if (pages_->indexOf(page) == pages_->count() - 1) popPage();
        });
        pushPage(page, [st] {
            if (st) HomeState::spawn(st->load(false, true));
        });
        return true;
    }
    return false;
}

}  // namespace lettra
