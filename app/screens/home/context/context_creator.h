#pragma once
// ContextCreator: the sheet that starts a supplier (context) conversation. The user picks a
// sector, searches the active demands of the business platform, chooses one, may add colleagues,
// and creates the conversation; the Suppliers tab opens it.
//
// The search waits 250 ms after the last change (one "context_search" per burst, one at opening
// with the empty query). A chosen demand stays chosen across searches: it is highlighted when a
// new result names the same demand (type and id), otherwise it shows on a "selected" line of its
// own with a button that clears it, so Create never uses a demand the user cannot see.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/models/chat_user.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;
class FilterChips;
class IconBtn;
class KButton;
class SearchField;
class Spinner;

// ---- Rules -----------------------------------------------------------------------------------

// A demand field as text: numbers in their text form; missing, null or the text "null": "".
QUILTA_APP_EXPORT QString demandText(const QJsonValue& value);
// "code · title" (the separator also without a code).
QUILTA_APP_EXPORT QString demandTitleLine(const QJsonObject& demand);
// The client's name, else the status.
QUILTA_APP_EXPORT QString demandSubtitle(const QJsonObject& demand);
// The same demand: equal type and id (as text).
QUILTA_APP_EXPORT bool sameDemand(const QJsonObject& a, const QJsonObject& b);
// The colleagues offered as participants: no bots, no guests, sorted by name (plain text order).
QUILTA_APP_EXPORT QList<ChatUser> contextColleagues(const QList<ChatUser>& contacts);

// ---- Parts -----------------------------------------------------------------------------------

// One result of the demand search: a glyph (a check when chosen), "code · title" and under it
// the client or status. A click chooses it.
class QUILTA_APP_EXPORT ContextDemandRow : public QWidget {
    Q_OBJECT
public:
    ContextDemandRow(const QJsonObject& demand, bool chosen, QWidget* parent = nullptr);
    const QJsonObject& demand() const { return demand_; }
    bool chosen() const { return chosen_; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QJsonObject demand_;
    bool chosen_;
    bool hovered_ = false;
};

// Toggle chips of colleagues (a small avatar and the name), wrapping over as many lines as needed.
class QUILTA_APP_EXPORT ContextMemberChips : public QWidget {
    Q_OBJECT
public:
    explicit ContextMemberChips(QWidget* parent = nullptr);
    void setPeople(const QList<ChatUser>& people, const QList<qint64>& chosen);
    const QList<ChatUser>& people() const { return people_; }
    // Chip rectangles for a width, in people order.
    QList<QRectF> chipRects(double width) const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void toggled(qint64 userId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<ChatUser> people_;
    QList<qint64> chosen_;
};

// ---- The sheet -------------------------------------------------------------------------------

class QUILTA_APP_EXPORT ContextCreator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 250;
    static constexpr int kResultsMaxHeight = 220;

    // `sector`: the tab's sector filter ("all", "zr", "quotes" or "production").
    ContextCreator(ChatController& engine, const QString& sector, QWidget* parent = nullptr);
    ~ContextCreator() override;

    // Called once with the id of the created conversation.
    void setOnCreated(std::function<void(qint64)> onCreated) { onCreated_ = std::move(onCreated); }
    // The close button and Cancel.
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    // ---- State ----
    QString sector() const { return sector_; }
    QString query() const { return query_; }
    const QList<QJsonObject>& results() const { return results_; }
    const std::optional<QJsonObject>& selected() const { return selected_; }
    // The row of the chosen demand among the results, -1 when it is not among them.
    int selectedIndex() const;
    const QList<qint64>& members() const { return members_; }
    bool searching() const { return searching_; }
    bool creating() const { return creating_; }
    const std::optional<QString>& error() const { return error_; }
    bool canCreate() const { return selected_.has_value() && !creating_; }

    // ---- Operations (as the controls do) ----
    void chooseSector(const QString& sector);
    void setQuery(const QString& query);
    void chooseResult(int index);
    void clearSelection();
    void toggleMember(qint64 userId);
    void create();

    // ---- Parts ----
    FilterChips* sectorChips() const { return sectors_; }
    SearchField* searchField() const { return search_; }
    QList<ContextDemandRow*> resultRows() const;
    QWidget* selectedLine() const { return selectedLine_; }
    ContextMemberChips* memberChips() const { return memberChips_; }
    QLabel* errorBox() const { return errorBox_; }
    KButton* createButton() const { return createButton_; }
    KButton* cancelButton() const { return cancelButton_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleSearch();
    QCoro::Task<void> runSearch();
    QCoro::Task<void> runCreate();
    void refresh();
    void rebuildResults();
    void refreshPeople();

    QPointer<ChatController> engine_;
    QString sector_;
    QString query_;
    QList<QJsonObject> results_;
    std::optional<QJsonObject> selected_;
    QList<qint64> members_;
    bool searching_ = false;
    bool creating_ = false;
    std::optional<QString> error_;
    std::unique_ptr<ClockTimer> searchTimer_;
    int searchSeq_ = 0;
    std::function<void(qint64)> onCreated_;
    std::function<void()> onClose_;

    FilterChips* sectors_;
    SearchField* search_;
    QWidget* selectedLine_;
    QLabel* selectedText_;
    QStackedWidget* resultsStack_;
    QWidget* resultsList_;
    QVBoxLayout* resultsLayout_;
    QScrollArea* resultsScroll_;
    ContextMemberChips* memberChips_;
    QLabel* errorBox_;
    KButton* createButton_;
    KButton* cancelButton_;
    Spinner* createSpinner_;
};

}  // namespace quilta
