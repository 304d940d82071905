#pragma once
// AgentsScreen: the AI agents page ("screen:ai"). It lists the user's conversations with AI
// agents and the agents without one, with a search over names and previews. From 760 px wide it
// is a master-detail view: the list at 320 px, a divider and the chosen conversation embedded on
// the right ("agent-room-<id>", a fresh page per choice); narrower the list stands alone and a
// conversation opens as a pushed page. An agent without a conversation gets one through the chat
// engine's direct-conversation opening. F5 refreshes the workspace.
#include "app_export.h"
#include "screens/agents/agents_rules.h"
#include "widgets/list_detail_frame.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;
class KAppBar;
class SearchField;
class TapTracker;

// One row of the page: the agent's avatar, the conversation's name over its preview (or the
// agent's name over its specialty); the chosen conversation is tinted in the wide layout.
class QUILTA_APP_EXPORT AgentRowWidget : public QWidget {
    Q_OBJECT
public:
    explicit AgentRowWidget(const AgentListRow& row, QWidget* parent = nullptr);
    const AgentListRow& row() const { return row_; }
    QString title() const;
    QString subtitle() const;
    void setHighlighted(bool on);
    bool highlighted() const { return highlighted_; }
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AgentListRow row_;
    TapTracker* taps_;
    bool highlighted_ = false;
    bool hovered_ = false;
};

class QUILTA_APP_EXPORT AgentsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = ListDetailFrame::kWideFrom;
    static constexpr int kListWidth = ListDetailFrame::kListWidth;

    explicit AgentsScreen(ChatController& engine, QWidget* parent = nullptr);
    ~AgentsScreen() override;

    // ---- State ----
    QString query() const { return query_; }
    std::optional<qint64> selectedId() const { return selected_; }
    bool isWide() const { return frame_.isWide(); }
    const QList<AgentListRow>& rows() const { return rows_; }

    // ---- Operations (as the controls do) ----
    void setQuery(const QString& typed);
    // Wide: shows the conversation on the right; narrow: pushes its page.
    void openConversation(qint64 conversationId);
    // Opens (creating when needed) the direct conversation with the agent, then shows it.
    QCoro::Task<void> openAgent(ChatUser agent);
    // Refreshes the workspace (forced).
    void refresh();
    // A tap on the row at `index` of rows().
    void activate(int index);

    // ---- Parts ----
    KAppBar* bar() const { return bar_; }
    SearchField* searchField() const { return search_; }
    QList<AgentRowWidget*> rowWidgets() const;
    QWidget* noResults() const { return none_; }
    // The detail area while nothing is chosen (wide layout).
    QWidget* detailPlaceholder() const { return placeholder_; }
    // The embedded conversation shown on the right, if any.
    QWidget* room() const { return room_; }
    QWidget* listColumn() const { return listColumn_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void recompute();
    void rebuildRows();
    void relayout();
    void syncLeading();
    void syncDetail();
    // The detail area's state while nothing is chosen: choose an agent, or none exists yet.
    void syncPlaceholder();
    QString placeholderTitle() const;
    QString placeholderMessage() const;
    static bool hasAgentRows(const QList<AgentListRow>& rows);

    QPointer<ChatController> engine_;
    QString query_;
    ListDetailFrame frame_;
    std::optional<qint64> selected_;
    std::optional<bool> leadingNarrow_;
    QList<AgentListRow> rows_;
    bool anyAgents_ = false;  // agents or agent conversations exist, whatever the query

    KAppBar* bar_;
    QWidget* listColumn_;
    SearchField* search_;
    QScrollArea* scroll_;
    QVBoxLayout* rowsLayout_;
    QList<AgentRowWidget*> rowWidgets_;
    QWidget* none_ = nullptr;
    QWidget* placeholder_;
    QPointer<QWidget> room_;
};

}  // namespace quilta
