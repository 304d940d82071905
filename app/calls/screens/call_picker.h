#pragma once
// The new-call picker: a dialog (at most 460 × 580) with the title "New call", a close button, a
// search field that has the focus at once, and the people, conversations and groups one can
// call, filtered on every keystroke. A tap closes it with that entry.
#include "app_export.h"
#include "calls/call_picker_rules.h"
#include "widgets/overlay.h"

#include <QtCore/QAbstractListModel>

#include <optional>

class QLabel;
class QListView;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class SearchField;

class QUILTA_APP_EXPORT CallPickerModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setEntries(QList<CallRecord> entries);
    const QList<CallRecord>& entries() const { return entries_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<CallRecord> entries_;
};

class QUILTA_APP_EXPORT CallPicker : public Overlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;
    static constexpr int kMaxHeight = 580;

    CallPicker(QWidget* window, QList<CallPickerCandidate> candidates);

    // Opens the picker over the context's window with the engine's people, conversations and
    // groups; the chosen entry, or none when closed without a choice.
    static QCoro::Task<std::optional<CallRecord>> pick(QWidget* context);
    // The candidates the engine offers now.
    static QList<CallPickerCandidate> engineCandidates();

    Pending<CallRecord> result() const { return result_; }
    SearchField* searchField() const { return search_; }
    CallPickerModel* model() const { return model_; }
    QListView* list() const { return list_; }
    QLabel* noResults() const { return none_; }
    // What a tap on a row does.
    void choose(int row);

protected:
    void layoutPanel() override;
    QWidget* initialFocus() const override;

private:
    void applyFilter(const QString& text);

    CallPickerIndex index_;
    Pending<CallRecord> result_;
    SearchField* search_;
    CallPickerModel* model_;
    QListView* list_;
    QLabel* none_;
};

}  // namespace quilta
