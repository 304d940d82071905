#pragma once
// The mail search page: the query field in the bar (focused on opening) with its clear button,
// then the suggestion panel (chips, contacts, recent searches, the "all results" footer, the
// start hint) or the results (progress, the failure with Retry, or the chips over the rows as
// MailRowTiles in a list, or "nothing found"). Its state is SearchState.
#include "app_export.h"
#include "mail/screens/search/search_state.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

class QLineEdit;
class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace lettra {

class KIconButton;
class MailListPage;

// The visible results, one MailRowTile each.
class QUILTA_APP_EXPORT SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void setRows(const QList<MailRow>& rows, const QString& folder);
    const QList<MailRow>& rows() const { return rows_; }
    const QString& folder() const { return folder_; }

private:
    QList<MailRow> rows_;
    QString folder_;
};

class QUILTA_APP_EXPORT SearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class QUILTA_APP_EXPORT SearchScreen : public QWidget {
    Q_OBJECT
public:
    // The footer's offer to search the typed text in the folder searched.
    static QString footerText(const QString& query, const QString& folder);
    explicit SearchScreen(QString folder, QWidget* parent = nullptr);
    ~SearchScreen() override;

    SearchState& state() { return *state_; }
    QLineEdit* field() const { return field_; }
    KIconButton* clearButton() const { return clear_; }
    QListView* resultsView() const { return list_; }
    SearchResultsModel& results() { return *model_; }
    // What the body shows: "panel", "searching", "error", "rows" or "none".
    QString bodyCase() const;
    // The panel's widgets by object name ("lettra-ss-recent-<text>", "lettra-ss-contact-<address>",
    // "lettra-ss-footer", "lettra-ss-chip-attach", …), for tests.
    QWidget* part(const QString& name) const;

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void follow();
    void buildPanel();
    QWidget* chipsRow(QWidget* parent);

    SearchState* state_;
    QLineEdit* field_ = nullptr;
    KIconButton* clear_ = nullptr;
    QWidget* clearGap_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* panel_ = nullptr;
    QVBoxLayout* panelLayout_ = nullptr;
    MailListPage* results_ = nullptr;
    QWidget* rowsView_ = nullptr;
    QWidget* resultChips_ = nullptr;
    QStackedWidget* rowsOrNone_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* none_ = nullptr;
    SearchResultsModel* model_ = nullptr;
    bool focusedOnce_ = false;
};

}  // namespace lettra
