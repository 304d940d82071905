#pragma once
// The mailbox list's state without pixels: which folder, inbox tab and quick filter are shown,
// the loaded pages of rows and their threads, the selection, the reader pane's row, and the
// operations on them (first page, further pages, the filter's fill loop, actions with their
// optimistic update, the event stream's hooks). The home screen draws it; tests drive it.
#include "app_export.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <optional>

namespace lettra {

class AppState;
class MailApi;

struct QUILTA_APP_EXPORT MailThread {
    QList<MailRow> rows;  // never empty, in list order

    const MailRow& head() const { return rows.first(); }
    int count() const { return int(rows.size()); }
    bool unread() const;
    QList<qint64> uids() const;

    // Rows of one thread (threadKey, else "u" + uid) together, threads in the order their first
    // row was met, rows in list order.
    static QList<MailThread> group(const QList<MailRow>& rows);
};

class QUILTA_APP_EXPORT HomeState : public QObject {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 1000;
    static constexpr int kScrollAheadPx = 600;
    static constexpr int kFillThreads = 20;
    static constexpr int kFillPages = 8;

    static const QStringList& tabs();     // "principal", "promocoes", "social", "atualizacoes"
    static const QStringList& filters();  // "all", "unread", "attach", "star"

    explicit HomeState(AppState& session, QObject* parent = nullptr);
    // The teardown: the hooks and the notification listener go, the event stream stops.
    ~HomeState() override;

    // Opening: installs the stream hooks and the notification listener, starts the stream, then
    // loads (the user record when missing, the first page, the counts).
    void open();
    QCoro::Task<void> boot();
    bool isOpen() const { return open_; }

    const QString& folder() const { return folder_; }
    QString title() const;  // the label, or the folder's own label
    static QString folderLabel(const QString& path);
    const QString& tab() const { return tab_; }
    const QString& filter() const { return filter_; }
    int page() const { return page_; }
    bool loading() const { return loading_; }
    bool loadingMore() const { return loadingMore_; }
    bool offline() const { return offline_; }
    std::exception_ptr error() const { return error_; }
    const QList<MailRow>& rows() const { return rows_; }
    const QList<MailThread>& threads() const { return threads_; }
    QList<MailThread> visible() const;
    static bool matches(const MailThread& thread, const QString& filter);
    const QMap<QString, qint64>& tabCounts() const { return tabCounts_; }
    const QMap<QString, FolderCount>& folderCounts() const { return folderCounts_; }
    qint64 total() const { return total_; }
    const QList<qint64>& selected() const { return selected_; }
    // What the selection bar acts on: every uid of each selected thread (the selection holds the
    // threads' head uids), as a swipe acts on its whole thread.
    QList<qint64> selectedThreadUids() const;
    bool selecting() const { return !selected_.isEmpty(); }
    bool wide() const { return wide_; }
    const std::optional<MailRow>& paneRow() const { return paneRow_; }
    int paneGeneration() const { return paneGeneration_; }
    bool showTabs() const;
    bool readOnly() const;

    // The folder and tab again, as many pages as the list holds; `fresh` asks the server to look
    // again, `silent` shows neither the progress nor an error.
    QCoro::Task<void> load(bool fresh = false, bool silent = false);
    // The next page, added at the end; nothing while a page is on its way. A page that comes
    // back after another folder, tab or first page took the list's place is dropped.
    QCoro::Task<void> loadMore();
    QCoro::Task<void> loadCounts();
    // Fetches the next page when a quick filter shows too few threads; true when it started one.
    bool fillFilter();
    bool wantsFill() const;
    // The list's scroll position: a further page when the end is under 600 px away.
    bool onScroll(int offset, int maxExtent);

    void goFolder(const QString& path, const QString& label);
    void setTab(const QString& tab);
    void setFilter(const QString& filter);
    void toggle(qint64 uid);
    void clearSelection();

    // read/unread/star/unstar keep the rows; other operations remove them at once. One uid goes
    // to "action", more to "action/bulk"; a failure shows its text and reloads silently.
    QCoro::Task<void> act(QList<qint64> uids, QString op);

    // The layout: wide from 1000 px. Narrowing with a row in the pane hands it to openPage.
    void setAvailableWidth(int width);
    // A tap on a thread: drafts to the composer, wide into the pane, narrow to a full page.
    void openThread(const MailThread& thread);
    void closePane(bool changed);
    // The pane's reader stepped to `row`: the list marks it (the pane itself stays).
    void followPane(const MailRow& row);

    // Stream hooks and the return of the window.
    void onNewMail(const QList<MailRow>& rows);
    void onSync();
    // Another mailbox became active: its inbox from the start (nothing of the last one kept).
    void restartForMailbox();
    // A sent or scheduled draft leaves the Drafts list at once.
    void dropDraft(qint64 uid);
    void resumed();
    // A tapped alert: exactly that message (fetched by uid), or nothing.
    QCoro::Task<void> openUid(qint64 uid, QString folder);

    // Runs a task that nobody awaits, reporting what escapes it.
    static void spawn(QCoro::Task<void> task);

signals:
    void changed();
    // A full-page reader for `row`; `rows` and `index` are empty/-1 when not given.
    void openPage(const lettra::MailRow& row, const QString& folder, const QList<lettra::MailRow>& rows, int index);
    void openDraft(const lettra::MailRow& row);

private:
    void regroup();
    void fillLater();
    void mailsRead(const QString& folder, const QList<qint64>& uids);
    void onTapped();

    AppState& session_;
    MailApi* api_ = nullptr;
    bool open_ = false;
    QString folder_ = QStringLiteral("INBOX");
    QString title_;
    QString tab_ = QStringLiteral("principal");
    int page_ = 1;
    bool loading_ = true;
    bool loadingMore_ = false;
    bool offline_ = false;
    std::exception_ptr error_;
    QList<MailRow> rows_;
    QList<MailThread> threads_;
    QMap<QString, qint64> tabCounts_;
    QMap<QString, FolderCount> folderCounts_;
    qint64 total_ = 0;
    QList<qint64> selected_;
    bool wide_ = false;
    std::optional<MailRow> paneRow_;
    int paneGeneration_ = 0;
    QString filter_ = QStringLiteral("all");
    // Bumped when another mailbox becomes active: answers for the one before are dropped.
    int mailbox_ = 0;
    // Bumped by each first-page load: a further page asked for before it is dropped.
    int listGen_ = 0;
};

}  // namespace lettra
