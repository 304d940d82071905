#pragma once
// The message list of one conversation as a list model: display rows (day separators, messages,
// the activity bubble, the loading row) built from plain inputs. Every input change is applied
// by row key: rows that appear are inserted, rows that go are removed, rows whose content
// changed report dataChanged; the model never resets for a new or older message.
#include "app_export.h"
#include "screens/chat/message_list_items.h"

#include <QtCore/QAbstractListModel>

namespace quilta {

class QUILTA_APP_EXPORT MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role : int {
        RowKeyRole = Qt::UserRole + 1,
        RowKindRole,     // MessageListRow::Kind as int
        MessageIdRole,   // the message's id (0 for other rows)
        BlockStartRole,
        ShowReadsRole,
        ShowSenderRole,
        DayLabelRole,
    };

    // What to show when there are no rows.
    enum class EmptyState { None, SelfMemo, Syncing, NoMessages };

    explicit MessageListModel(QObject* parent = nullptr);

    // Inputs. Each rebuilds the rows and applies the difference.
    void setMessages(const QList<Message>& messages);  // oldest first
    void setConversation(const std::optional<Conversation>& conversation);
    void setActivity(const QList<Activity>& activity);
    void setLoadingOlder(bool loading);
    void setSyncing(bool syncing);
    void setSearch(bool searching, const QString& text, qint64 currentMatchId);
    void setSelection(const QSet<qint64>& selected);
    // Several inputs at once, one difference.
    void setInput(const MessageListInput& input);

    const MessageListInput& input() const { return input_; }
    const QList<MessageListRow>& rows() const { return rows_; }
    const MessageListRow& row(int i) const { return rows_.at(i); }
    int indexOfKey(const QString& key) const;
    EmptyState emptyState() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // How the last input change was applied (for tests and measurements).
    enum class Update { None, Full, Patch };
    Update lastUpdate() const { return lastUpdate_; }

signals:
    void emptyStateChanged();

private:
    void rebuild();
    // Works out only the rows around the messages that changed since `before`; false when the
    // change cannot be applied that way (the caller then rebuilds every row).
    bool patchMessages(const QList<Message>& before);
    // Replaces rows_[from, from + count) by `next`, reporting removals, insertions and changes by key.
    void applySpan(int from, int count, QList<MessageListRow> next);
    int rowOfKey(const QString& key, qsizetype nearIndex, qsizetype total) const;
    void countKeys();
    void ensureKeysCounted();

    MessageListInput input_;
    bool syncing_ = false;
    QList<MessageListRow> rows_;
    QHash<QString, QString> dayKeys_;  // day key of each time text seen
    QHash<QString, int> keyCount_;     // rows by key (all 1 unless suffixed_), once counted
    bool keysCounted_ = false;
    bool suffixed_ = false;            // some key carries a "#n" suffix
    Update lastUpdate_ = Update::None;
};

}  // namespace quilta
