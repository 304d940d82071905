#pragma once
// The state of the generic record pages:
// - ModuleListController: one kind's paged, searchable, scoped list on the shared paged-list
//   state. A new scope or search drops the rows shown and loads page 1; a refresh keeps them on
//   screen meanwhile; only the newest first-page load touches the state. A failed next page keeps
//   the rows and says why under them.
// - ModuleDetailController: one record, its attachments and its two actions (a ticket comment,
//   a report confirmation or reopening), one action at a time; `changed` tells the list.
// A 401 records nothing (the session-expiry handling signs the user out); a 403 sets
// `forbidden`, a 404 on a record `notFound`. Failure texts come from moduleErrorText.
#include "api/modules/module_records.h"
#include "app_export.h"
#include "screens/modules/safe_notifier.h"
#include "widgets/business/paged_list_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ModuleListController : public PagedListState {
    Q_OBJECT
public:
    explicit ModuleListController(ModuleKind kind, QObject* parent = nullptr);

    ModuleKind kind() const { return kind_; }
    const QString& scope() const { return scope_; }
    // The search sent (trimmed).
    QString query() const { return searchText().trimmed(); }
    const QList<ModuleRow>& items() const { return items_; }
    bool canManageAll() const;
    bool canCreate() const;
    // A page has come since the list opened.
    bool loaded() const { return loaded_; }
    // The failure shown: that of the last first page (none for a 401), else that of a next page.
    std::optional<QString> error() const;
    bool forbidden() const override;
    bool showsErrorBody() const override { return error().has_value() && items_.isEmpty(); }

    void open(const QString& scope);
    // At once (a search typed into the list's field waits for the pause: typeSearch).
    void search(const QString& text);
    // Nothing when the scope is the current one and rows are shown.
    void changeScope(const QString& scope);
    // Only with a further page and no load running.
    void loadMore();
    // Reloads page 1; the rows stay on screen while they exist.
    QCoro::Task<void> retry();
    // The list is closing: nothing it started changes it any more, and it tells nobody.
    void dispose();

protected:
    QCoro::Task<QJsonObject> fetch(qint64 page, CachedCopy cached) override;
    void searchReload() override;

private:
    void syncItems();

    ModuleKind kind_;
    QString scope_;
    QList<ModuleRow> items_;
    bool loaded_ = false;
};

class QUILTA_APP_EXPORT ModuleDetailController : public SafeNotifier {
    Q_OBJECT
public:
    ModuleDetailController(ModuleKind kind, qint64 id, QObject* parent = nullptr);

    ModuleKind kind() const { return kind_; }
    qint64 id() const { return id_; }
    const std::optional<ModuleDetail>& detail() const { return detail_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool forbidden() const { return forbidden_; }
    bool notFound() const { return notFound_; }
    const QList<AttachmentEntry>& files() const { return files_; }
    bool filesLoading() const { return filesLoading_; }
    const std::optional<QString>& filesError() const { return filesError_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& actionError() const { return actionError_; }
    // A comment was posted or the report confirmed or reopened from here.
    bool changed() const { return changed_; }

    // A silent reload keeps the record on screen when it fails.
    QCoro::Task<void> open(bool silent = false);
    QCoro::Task<void> loadFiles();
    // False (nothing sent) for a blank text or while an action runs.
    QCoro::Task<bool> postTicketComment(QString text);
    // False (nothing sent) while an action runs or when reopening without a reason.
    QCoro::Task<bool> confirmReport(QString reason = {}, bool reopen = false);

private:
    ModuleKind kind_;
    qint64 id_;
    std::optional<ModuleDetail> detail_;
    bool loading_ = false;
    std::optional<QString> error_;
    bool forbidden_ = false;
    bool notFound_ = false;
    QList<AttachmentEntry> files_;
    bool filesLoading_ = false;
    std::optional<QString> filesError_;
    bool busy_ = false;
    std::optional<QString> actionError_;
    bool changed_ = false;
};

}  // namespace quilta
