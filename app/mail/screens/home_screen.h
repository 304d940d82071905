#pragma once
// The mailbox home screen: the main or selection bar, the inbox tabs and quick filters, the
// message list (model/view), and either the docked folder column with the reader pane (wide,
// from 1000 px) or the slide-in drawer with a floating Compose (narrow). Its state is HomeState;
// pages it opens are stacked over it and come back with Back.
#include "app_export.h"
#include "core/base/scoped_connection.h"
#include "mail/screens/home_state.h"
#include "mail/screens/reader/reader_state.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace lettra {

struct ComposeParams;

class FolderDrawer;
class KChip;
class KIconButton;
class KAvatar;
class MailListModel;
class MailListView;
class OutboxStrip;
class ReaderScreen;

class QUILTA_APP_EXPORT HomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDockWidth = 264;
    static constexpr int kListWidth = 420;
    // How long after the mailbox is made the web engine of the bodies starts.
    static constexpr int kBodyEngineWarmMs = 800;

    explicit HomeScreen(std::function<void()> onBack = {}, QWidget* parent = nullptr);
    ~HomeScreen() override;

    HomeState& state() { return *state_; }
    MailListModel& model() { return *model_; }
    MailListView* listView() const { return list_; }
    FolderDrawer* dockedDrawer() const { return docked_; }
    FolderDrawer* slideDrawer() const { return slide_; }
    QWidget* topPage() const;
    int pageDepth() const;
    // The reader shown in the pane beside the list (wide layout), if any.
    ReaderScreen* paneReader() const;
    // What the list area shows: "loading", "error", "filter_none", "list", "empty".
    QString listCase() const { return listCase_; }
    QString emptyText() const { return emptyText_; }
    // The mails on their way above the list.
    OutboxStrip* outboxStrip() const { return outbox_; }

    void openDrawer();
    void closeDrawer();
    // Pushes a page over the mailbox; `onClosed` runs when it is popped (Back).
    void pushPage(QWidget* page, std::function<void()> onClosed = {});
    void popPage();
    // Asks before trashing `uids`; a confirmed dialog runs the action.
    void confirmTrash(const QList<qint64>& uids);
    // Pushes the composer; a true result bumps the mail state so lists reload.
    void openCompose(const ComposeParams& params);

    // A page the folder column opens by name: "search", "folders", "scheduled", "calendar",
    // "assistant", "contacts" (any other name opens nothing).
    void openPlace(const QString& what);
    // Another mailbox became active: the mailbox starts again at its inbox; the pages over it
    // (the settings the switch was made in) stay open.
    void mailboxSwitched();
    // Back from the top page (its own back arrow when it shows one); nothing at the mailbox.
    void goBack();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void build();
    QWidget* buildMainBar();
    QWidget* buildSelectionBar();
    QWidget* buildTabsBar();
    QWidget* buildFilterBar();
    void follow();
    void followBars();
    void followList();
    void followLayout();
    void placeOverlays();
    // The texts of the bars, chips and list states again, in the language now chosen.
    void retext();
    // Search, the folder manager and scheduled sends; false for other pages.
    bool openManagePage(const QString& what);
    void openComposer(const ComposeRequest& request);
    void compose();
    void onRowTapped(int row);
    void onSwiped(int row, bool rightwards);

    std::function<void()> onBack_;
    HomeState* state_;
    MailListModel* model_;
    MailListView* list_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* mailbox_ = nullptr;
    QStackedWidget* bars_ = nullptr;
    QWidget* mainBar_ = nullptr;
    QWidget* selectionBar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* selCount_ = nullptr;
    QWidget* backBtn_ = nullptr;
    QWidget* menuBtn_ = nullptr;
    KAvatar* meAvatar_ = nullptr;
    QWidget* tabsBar_ = nullptr;
    QList<QWidget*> tabButtons_;
    QList<KChip*> chips_;
    QWidget* readOnlyBanner_ = nullptr;
    QWidget* offlineBanner_ = nullptr;
    OutboxStrip* outbox_ = nullptr;
    QStackedWidget* listArea_ = nullptr;
    QWidget* busyView_ = nullptr;
    QWidget* errorHolder_ = nullptr;
    QWidget* emptyHolder_ = nullptr;
    QWidget* listColumn_ = nullptr;
    QWidget* dockColumn_ = nullptr;
    QWidget* dockCompose_ = nullptr;
    FolderDrawer* docked_ = nullptr;
    QWidget* paneLine_ = nullptr;
    QWidget* pane_ = nullptr;
    QWidget* scrim_ = nullptr;
    FolderDrawer* slide_ = nullptr;
    QPushButton* fab_ = nullptr;
    QHBoxLayout* body_ = nullptr;
    QString listCase_;
    QString emptyText_;
    std::exception_ptr shownError_;
    QList<std::function<void()>> pageClosers_;
    QLabel* busyLabel_ = nullptr;
    QList<KIconButton*> barActions_;
    quilta::ScopedConnection langChanged_;
};

}  // namespace lettra
