#pragma once
// ContextTab: the home shell's Suppliers tab. It lists the business-context conversations the
// chat engine loads for the user's filters (sector, scope, audience, state and the search), shows
// above them the supplier and client portal threads that wait for somebody of the team, and opens
// the sheet that starts a new supplier conversation.
//
// The filters are remembered per user under "aqui_sector", "aqui_scope", "aqui_audience" and
// "aqui_filter"; every change redraws at once and reloads the list 250 ms after the last change.
// The list also reloads on F5, on a tap of the saved-data warning, and every 60 s while the tab is
// on screen (and once when it comes back). A row of a conversation the user is not part of is
// first resolved on the server ("context_resolve"), which joins the user to it.
#include "app_export.h"
#include "core/base/clock.h"
#include "screens/home/context/context_rules.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;
class CompactFilterBar;
class ContextRow;
class IconBtn;
class RetainedRefresh;
class SavedDataWarning;
class WaitingQueueSection;

class QUILTA_APP_EXPORT ContextTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReloadDelayMs = 250;

    struct Callbacks {
        std::function<void(qint64 conversationId)> onOpen;
        std::function<void(const Conversation& conversation)> onMenu;
        std::function<void(const ExternalQueueItem& item)> onQueueItem;
    };

    ContextTab(ChatController& engine, Callbacks callbacks, QWidget* parent = nullptr);
    ~ContextTab() override;

    // The callbacks may also be set after construction (they usually capture the tab).
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

    // ---- State ----
    const ContextFilters& filters() const { return filters_; }
    const ContextTabView& view() const { return view_; }
    std::optional<qint64> openingId() const { return openingId_; }
    // Whether a reload waits for its 250 ms.
    bool reloadPending() const;

    // ---- Operations (as the controls do) ----
    // A search edit: the waiting threads follow at once, the server list 250 ms later.
    void setQuery(const QString& query);
    // A choice in one of the remembered groups ("sector", "scope", "audience", "filter").
    void setFilter(const QString& group, const QString& value);
    // A choice of the external view's stage: stored and redrawn, no reload.
    void setStage(const QString& stage);
    // Asks the engine for the list with the current filters now.
    void reload();
    // A tap on a row.
    void pick(const Conversation& conversation);
    QCoro::Task<void> pickTask(Conversation conversation);
    // The new-conversation sheet; the created conversation is opened.
    void openCreator();
    QCoro::Task<void> openCreatorTask();

    // ---- Parts ----
    CompactFilterBar* bar() const { return bar_; }
    IconBtn* newButton() const { return newButton_; }
    SavedDataWarning* warning() const { return warning_; }
    WaitingQueueSection* waitingSection() const { return waiting_; }
    QList<ContextRow*> rows() const;
    ContextRow* rowFor(qint64 conversationId) const { return rows_.value(conversationId); }
    // The status row shown now, if any: "context-spinner", "context-error" or "context-empty".
    QWidget* statusRow() const;
    RetainedRefresh* retainedRefresh() const { return refresh_; }

signals:
    // A short message for the user, also shown as a toast.
    void said(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void say(const QString& text);
    void change(const std::function<void(ContextFilters&)>& edit);
    void recompose();
    void rebuildGroups();
    void showRows();
    void showStatus();

    QPointer<ChatController> engine_;
    Callbacks callbacks_;
    ContextFilters filters_;
    ContextTabView view_;
    std::optional<qint64> openingId_;
    std::unique_ptr<ClockTimer> reloadTimer_;

    CompactFilterBar* bar_;
    IconBtn* newButton_;
    SavedDataWarning* warning_;
    QScrollArea* scroll_;
    WaitingQueueSection* waiting_;
    QWidget* waitingGap_;
    QVBoxLayout* rowsLayout_;
    QHash<qint64, ContextRow*> rows_;
    QWidget* spinner_;
    QWidget* errorBox_;
    QWidget* empty_ = nullptr;
    RetainedRefresh* refresh_;
};

}  // namespace quilta
