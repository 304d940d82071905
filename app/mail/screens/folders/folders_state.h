#pragma once
// The folder manager without pixels: the user's folders (tags) in their order with the colour
// palette, reordering (the full new order of paths is sent; a failure brings the server's order
// back), and the changes of one folder: create (at the top or below a folder), rename, move,
// colour and delete. Every change goes to the server first; a success reloads the list, bumps
// the mail state so open views reload, then toasts; a failure toasts "fail_prefix" + the reason.
// The questions (name, new parent, delete) go through hooks the page answers with its dialogs.
#include "app_export.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lettra {

class AppState;
class MailApi;

// What the name dialog shows.
struct QUILTA_APP_EXPORT FolderNamePrompt {
    QString label, confirm, title, hint, initial;
};

class QUILTA_APP_EXPORT FoldersState : public QObject {
    Q_OBJECT
public:
    // Answers: the trimmed name or nothing; the chosen parent ("" for the top level) or nothing;
    // yes or no.
    using NameAnswer = std::function<void(std::optional<QString>)>;
    using ParentAnswer = std::function<void(std::optional<QString>)>;
    using YesNo = std::function<void(bool)>;

    struct Hooks {
        std::function<void(const FolderNamePrompt&, NameAnswer)> askName;
        std::function<void(const MailFolder& folder, const QList<MailFolder>& targets, ParentAnswer)> askParent;
        std::function<void(const MailFolder& folder, YesNo)> askDelete;
    };

    explicit FoldersState(AppState& session, QObject* parent = nullptr);
    ~FoldersState() override;

    // "#1a73e8", "#188038", "#e37400", "#d93025", "#9334e6", "#12b5cb", "#e52592", "#a8a116".
    static QStringList defaultPalette();
    // depth × 16 + 18.
    static int indentOf(qint64 depth) { return int(depth) * 16 + 18; }
    // The folders a folder may move under: all but itself and those below it (by path and
    // delimiter), in display order.
    static QList<MailFolder> moveTargets(const QList<MailFolder>& folders, const MailFolder& folder);
    // The swatch marked for a folder: its colour equal to the swatch ignoring case.
    static bool swatchMarked(const MailFolder& folder, const QString& swatch);

    Hooks& hooks() { return hooks_; }
    const QList<MailFolder>& folders() const { return folders_; }
    const QStringList& palette() const { return palette_; }
    bool loading() const { return loading_; }
    std::exception_ptr error() const { return error_; }

    QCoro::Task<void> load();
    // Moves the folder at `from` to its final position `to` and sends the new order.
    QCoro::Task<void> reorder(int from, int to);
    // The list after moving the folder at `from` to the final row `to`: a folder moves among its
    // siblings only, together with its subfolders. Dropped on a row under another sibling it
    // goes before (moving up) or after (moving down) that sibling and its subfolders; a step
    // down onto its own subfolders passes the next sibling. Unchanged when there is no such
    // place (the first or last of its siblings, or a row outside its parent).
    static QList<MailFolder> reordered(const QList<MailFolder>& folders, int from, int to);

    // The questions first (through the hooks), then the request.
    void create(std::optional<MailFolder> parent = std::nullopt);
    void rename(const MailFolder& folder);
    void move(const MailFolder& folder);
    void remove(const MailFolder& folder);
    // The requests themselves; they send nothing for an answer that changes nothing.
    QCoro::Task<void> createNamed(QString name, std::optional<MailFolder> parent);
    QCoro::Task<void> renameTo(MailFolder folder, QString name);
    QCoro::Task<void> moveUnder(MailFolder folder, QString parent);
    QCoro::Task<void> setColor(MailFolder folder, QString colour);
    QCoro::Task<void> removeNow(MailFolder folder);

    static void spawn(QCoro::Task<void> task);

signals:
    void changed();

private:
    QCoro::Task<void> after(QString messageKey);
    QCoro::Task<void> change(QCoro::Task<QJsonObject> call, QString doneKey);
    void fail(std::exception_ptr error);

    AppState& session_;
    std::unique_ptr<MailApi> api_;
    Hooks hooks_;
    QList<MailFolder> folders_;
    QStringList palette_;
    bool loading_ = true;
    std::exception_ptr error_;
};

}  // namespace lettra
