/*
 * Holds the folder list and palette and carries out each change to them on the server. An action
 * such as rename() asks through a hook, and its answer spawns a coroutine that checks the input,
 * calls MailApi and passes the call to change(); success goes on to after(), which reloads the
 * list and shows a message. Reordering differs: it changes the local list first and reloads if the
 * server refuses. Since the object can be destroyed while a call is pending, the coroutines hold a
 * QPointer to it and test it before touching members again.
 */
#include "mail/screens/folders/folders_state.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QtCore/QPointer>

namespace lettra {

FoldersState::FoldersState(AppState& session, QObject* parent)
    : QObject(parent), session_(session), api_(std::make_unique<MailApi>(session)) {}

FoldersState::~FoldersState() = default;

// The callers do not wait for the task, so a failed server call has to be caught inside it, as
// load(), change() and reorder() do.
void FoldersState::spawn(QCoro::Task<void> task) { quilta::fireAndForget(std::move(task)); }

QStringList FoldersState::defaultPalette() {
    static const quint32 colours[] = {0xFF1A73E8, 0xFF188038, 0xFFE37400, 0xFFD93025, 0xFF9334E6, 0xFF12B5CB, 0xFFE52592, 0xFFA8A116};
    QStringList out;
    // The mask drops the top byte and the padding keeps leading zeros, so 0xFF1A73E8 becomes
    // "#1a73e8". The digits come out in lower case, which swatchMarked() allows for by ignoring
    // case.
    for (quint32 c : colours) out.append(QLatin1Char('#') + QStringLiteral("%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    return out;
}

// Leaves out the folder itself and whatever lies below it, since a folder cannot move into its own
// subtree. The delimiter is part of the prefix: with ".", moving "Work" excludes "Work.2024" but
// keeps "Workshop".
QList<MailFolder> FoldersState::moveTargets(const QList<MailFolder>& folders, const MailFolder& folder) {
    const QString below = folder.path + folder.delimiter;
    QList<MailFolder> out;
    for (const MailFolder& f : folders)
        if (f.path != folder.path && !f.path.startsWith(below)) out.append(f);
    return out;
}

bool FoldersState::swatchMarked(const MailFolder& folder, const QString& swatch) {
    return !folder.color.isEmpty() && folder.color.compare(swatch, Qt::CaseInsensitive) == 0;
}

// A failure leaves folders_ and palette_ as they were and only sets error_. changed() is emitted
// at the start and at the end, so listeners see both the loading state and its outcome.
QCoro::Task<void> FoldersState::load() {
    QPointer<FoldersState> self(this);
    loading_ = true;
    error_ = nullptr;
    emit changed();
    try {
        const FoldersResult r = co_await api_->folders();
        if (!self) co_return;
        folders_ = r.tags;
        palette_ = r.palette.isEmpty() ? defaultPalette() : r.palette;
    } catch (...) {
        if (!self) co_return;
        error_ = std::current_exception();
    }
    loading_ = false;
    emit changed();
}

QCoro::Task<void> FoldersState::after(QString messageKey) {
    QPointer<FoldersState> self(this);
    // Taken before the wait: if this object is destroyed during load(), session_ can no longer be
    // read, yet the session still has to be bumped.
    AppState& session = session_;
    co_await load();
    session.bump();
    if (self) MailMessageBar::I().toast(L::t(messageKey));
}

void FoldersState::fail(std::exception_ptr error) {
    MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(error), true);
}

namespace {

bool folderUnder(const MailFolder& f, const MailFolder& top) {
    const QString delimiter = top.delimiter.isEmpty() ? QStringLiteral(".") : top.delimiter;
    return f.path.startsWith(top.path + delimiter);
}

// One past the last row of the folder at `at` and its subfolders.
int folderBlockEnd(const QList<MailFolder>& folders, int at) {
    // Counts on subfolders standing directly after their parent: the first row that is not under
    // the folder ends the block. A folder without subfolders gives at + 1.
    int end = at + 1;
    while (end < folders.size() && folderUnder(folders.at(end), folders.at(at))) ++end;
    return end;
}

}  // namespace

// Moves a folder together with its subfolders among the folders of the same parent. A move that is
// out of range or finds no sibling at the landing row returns the list unchanged, which reorder()
// recognises as nothing to do.
QList<MailFolder> FoldersState::reordered(const QList<MailFolder>& folders, int from, int to) {
    const int n = int(folders.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return folders;
    const MailFolder& moving = folders.at(from);
    const int blockEnd = folderBlockEnd(folders, from);
    int landing = to;
    // A step down onto its own subfolders means past them.
    if (to > from && to < blockEnd) landing = blockEnd;
    // The folder's block already reaches the end of the list, so there is nothing below to step
    // past.
    if (landing >= n) return folders;
    // The sibling that holds the row it lands on.
    int sibling = -1;
    // The landing row may be a subfolder deep inside a sibling, so the search walks up until it
    // meets the sibling containing it. Landing on B.y while moving C finds B.
    for (int i = landing; i >= 0; --i) {
        const MailFolder& f = folders.at(i);
        if (f.parent == moving.parent && f.path != moving.path && (i == landing || folderUnder(folders.at(landing), f))) {
            sibling = i;
            break;
        }
    }
    if (sibling < 0) return folders;
    QList<MailFolder> block = folders.mid(from, blockEnd - from);
    QList<MailFolder> rest = folders;
    rest.remove(from, blockEnd - from);
    // Where the sibling is now, without the moving block.
    int at = sibling > from ? sibling - int(block.size()) : sibling;
    // Downwards the block goes after the sibling and its subfolders, upwards before it. With A,
    // A.x, B, B.y, C, moving row 0 to 1 lands on B at 2; without the block of two B is at 0 and
    // its block ends at 2, giving B, B.y, A, A.x, C.
    if (to > from) at = folderBlockEnd(rest, at);
    for (int i = 0; i < block.size(); ++i) rest.insert(at + i, block.at(i));
    return rest;
}

QCoro::Task<void> FoldersState::reorder(int from, int to) {
    if (from < 0 || from >= folders_.size() || to < 0 || to >= folders_.size() || from == to) co_return;
    QPointer<FoldersState> self(this);
    const QList<MailFolder> next = reordered(folders_, from, to);
    if (next.size() != folders_.size()) co_return;
    bool moved = false;
    for (int i = 0; i < next.size(); ++i) moved |= next.at(i).path != folders_.at(i).path;
    if (!moved) co_return;
    // The new order is shown before the server confirms it; if the call fails, the load() at the
    // end brings back the server's order.
    folders_ = next;
    emit changed();
    QStringList order;
    for (const MailFolder& f : next) order.append(f.path);
    // The exception is kept for later because co_await is not allowed inside a catch block, and
    // the failure path has to await load().
    std::exception_ptr failure;
    try {
        co_await api_->folderOrder(order);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (!failure) {
        co_await after(QStringLiteral("app_folder_order_saved"));
        co_return;
    }
    fail(failure);
    co_await load();
}

// Without a parent the new folder goes to the top level. The dialog's answer arrives later, so the
// parent is copied into the callback; no name means the dialog was cancelled.
void FoldersState::create(std::optional<MailFolder> parent) {
    if (!hooks_.askName) return;
    FolderNamePrompt p;
    p.label = L::t(QStringLiteral("folder_name_l"));
    p.confirm = L::t(QStringLiteral("create"));
    p.title = L::t(parent ? QStringLiteral("folder_new_sub") : QStringLiteral("folder_new"));
    p.hint = L::t(parent ? QStringLiteral("folder_sub_ph") : QStringLiteral("folder_name_ph"));
    QPointer<FoldersState> self(this);
    hooks_.askName(p, [self, parent](std::optional<QString> name) {
        if (self && name) spawn(self->createNamed(*name, parent));
    });
}

// One change of the folders on the server: a failure is told, success reloads them and tells
// `doneKey`.
QCoro::Task<void> FoldersState::change(QCoro::Task<QJsonObject> call, QString doneKey) {
    QPointer<FoldersState> self(this);
    std::exception_ptr failure;
    try {
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Nothing was changed locally beforehand, so unlike reorder() a failure needs no reload.
    if (failure) {
        fail(failure);
        co_return;
    }
    co_await after(doneKey);
}

QCoro::Task<void> FoldersState::createNamed(QString name, std::optional<MailFolder> parent) {
    const QString clean = name.trimmed();
    if (clean.isEmpty()) co_return;
    const QString parentPath = parent ? parent->path : QString();
    QCoro::Task<QJsonObject> call = api_->createFolder(clean, parentPath);
    co_await change(std::move(call), parent ? QStringLiteral("folder_created") : QStringLiteral("folder_created_root"));
}

void FoldersState::rename(const MailFolder& folder) {
    if (!hooks_.askName) return;
    FolderNamePrompt p;
    p.label = L::t(QStringLiteral("folder_newname_l"));
    p.confirm = L::t(QStringLiteral("folder_rename"));
    p.title = L::t(QStringLiteral("folder_rename"));
    p.initial = folder.name;
    QPointer<FoldersState> self(this);
    hooks_.askName(p, [self, folder](std::optional<QString> name) {
        if (self && name) spawn(self->renameTo(folder, *name));
    });
}

// Takes its arguments by value because the coroutine outlives the dialog callback that started it.
// A blank or unchanged name ends it without a server call.
QCoro::Task<void> FoldersState::renameTo(MailFolder folder, QString name) {
    const QString clean = name.trimmed();
    if (clean.isEmpty() || clean == folder.name) co_return;
    const QString path = folder.path;
    QCoro::Task<QJsonObject> call = api_->renameFolder(path, clean);
    co_await change(std::move(call), QStringLiteral("folder_renamed"));
}

void FoldersState::move(const MailFolder& folder) {
    if (!hooks_.askParent) return;
    QPointer<FoldersState> self(this);
    // No value means the sheet was closed without a choice, while an empty string is a real
    // choice: the top level.
    hooks_.askParent(folder, moveTargets(folders_, folder), [self, folder](std::optional<QString> parent) {
        if (self && parent) spawn(self->moveUnder(folder, *parent));
    });
}

// Choosing the present parent does nothing, and neither does choosing the top level for a folder
// of depth 0, even if its parent field is not empty. Otherwise an empty parent is passed to the
// server call as nullopt.
QCoro::Task<void> FoldersState::moveUnder(MailFolder folder, QString parent) {
    if (parent == folder.parent) co_return;
    if (parent.isEmpty() && folder.depth == 0) co_return;
    const QString path = folder.path;
    const std::optional<QString> target = parent.isEmpty() ? std::nullopt : std::optional<QString>(parent);
    QCoro::Task<QJsonObject> call = api_->moveFolder(path, target);
    co_await change(std::move(call), QStringLiteral("app_folder_moved"));
}

QCoro::Task<void> FoldersState::setColor(MailFolder folder, QString colour) {
    const QString path = folder.path;
    QCoro::Task<QJsonObject> call = api_->folderColor(path, colour);
    co_await change(std::move(call), QStringLiteral("folder_color_ok"));
}

void FoldersState::remove(const MailFolder& folder) {
    if (!hooks_.askDelete) return;
    QPointer<FoldersState> self(this);
    hooks_.askDelete(folder, [self, folder](bool yes) {
        if (self && yes) spawn(self->removeNow(folder));
    });
}

QCoro::Task<void> FoldersState::removeNow(MailFolder folder) {
    const QString path = folder.path;
    QCoro::Task<QJsonObject> call = api_->deleteFolder(path);
    co_await change(std::move(call), QStringLiteral("folder_deleted"));
}

}  // namespace lettra
