#pragma once
// The calls page: the history newest first with runs of calls with the same party folded into
// one row, a search, the detail of the selected entry with the history of calls with that party,
// calling back, opening the conversation, and a new call through the picker. From 760 px of its
// own width the list is a 320-px column beside the detail; narrower, selecting pushes the detail.
// It marks missed calls as seen while on screen and keeps the missed-calls badge in step. It may
// stay alive while another page of the shell is shown: it then sends nothing and refreshes when
// shown again.
#include "app_export.h"
#include "calls/call_history.h"
#include "widgets/list_detail_frame.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QListView;
class QProgressBar;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class CallDetailView;
class CallsListModel;
class CallsPageState;
class IconBtn;
class KAppBar;
class KButton;
class RefreshArea;
class SearchField;

class QUILTA_APP_EXPORT CallsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = ListDetailFrame::kWideFrom;
    static constexpr int kListWidth = ListDetailFrame::kListWidth;

    explicit CallsScreen(QWidget* parent = nullptr);
    ~CallsScreen() override;

    // ---- State ----
    CallsPageState* state() const { return state_; }
    bool isWide() const { return frame_.isWide(); }
    bool isInPage() const { return inPage_; }
    bool railVisible() const { return railVisible_; }
    // Whether the page counts as on screen (shell page, route and application state).
    bool pageVisible() const;

    // ---- Operations (as the controls do) ----
    void selectRow(int row);
    void selectEntry(const CallRecord& entry);
    // Calls back: toasts for a group or a phone-system entry, else starts the call.
    void callBack(const CallRecord& entry, bool video);
    // Opens the entry's conversation, closing the pushed detail and the desktop page.
    void openMessage(const CallRecord& entry);
    QCoro::Task<void> newCall();
    // What the picker's choice leads to (a person without a conversation gets one first).
    QCoro::Task<void> startFromPicked(CallRecord entry);

    // ---- Parts ----
    KAppBar* bar() const { return bar_; }
    IconBtn* newCallButton() const { return newCall_; }
    SearchField* searchField() const { return search_; }
    QProgressBar* progress() const { return progress_; }
    QLabel* errorLabel() const { return errorText_; }
    KButton* retryButton() const { return retry_; }
    QListView* list() const { return list_; }
    CallsListModel* model() const { return model_; }
    KButton* loadMoreButton() const { return loadMore_; }
    QLabel* emptyLabel() const { return empty_; }
    RefreshArea* refreshArea() const { return refreshArea_; }
    // The detail beside the list (wide layout), if any.
    CallDetailView* detail() const;
    QLabel* detailPlaceholder() const { return placeholder_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void sync();
    void relayout();
    void syncLeading();
    void syncDetailPane();
    void rereadPlace();
    void onPageChanged();
    void onApplicationState(Qt::ApplicationState state);
    QCoro::Task<void> selectAndShow(CallRecord entry);
    void pushDetail(const CallRecord& entry);
    CallDetailView* makeDetail(const CallRecord& entry, QWidget* parent);

    ListDetailFrame frame_;
    CallsPageState* state_;
    bool inPage_ = false;
    bool railVisible_ = true;
    bool lifecycleReported_ = false;
    bool resumed_ = true;
    bool opened_ = false;
    bool hiddenSinceShown_ = false;  // hidden (not by the window system) since it was last shown
    std::optional<bool> leadingNarrow_;

    KAppBar* bar_;
    IconBtn* newCall_;
    SearchField* search_;
    IconBtn* refresh_;
    QProgressBar* progress_;
    QWidget* errorBox_;
    QLabel* errorText_;
    KButton* retry_;
    RefreshArea* refreshArea_;
    QListView* list_;
    CallsListModel* model_;
    KButton* loadMore_;
    QLabel* empty_;
    QWidget* listColumn_;
    QWidget* detailHost_;
    QLabel* placeholder_;
    QPointer<CallDetailView> detail_;
    QPointer<QWidget> detailPage_;  // the pushed detail of the narrow layout
};

}  // namespace quilta
