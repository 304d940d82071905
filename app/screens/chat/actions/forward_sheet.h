#pragma once
// Choosing where to forward: the conversations the user takes part in (self memo first), filtered
// by a search text, each tap closing the sheet with that conversation's id.
#include "app_export.h"
#include "core/models/conversation.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quilta {

// The candidates for a search text (not trimmed): participant conversations whose name holds it
// in any letter case; self memos first, then the others, each part in the list's order.
QUILTA_APP_EXPORT QList<Conversation> forwardCandidates(const QList<Conversation>& conversations, const QString& search);

// The sheet's content. Keys: "forward-close", "forward-search", "forward-to-" + id, "forward-empty".
class QUILTA_APP_EXPORT ForwardSheet : public QWidget {
    Q_OBJECT
public:
    ForwardSheet(QList<Conversation> conversations, std::function<void(std::optional<qint64>)> done,
                 QWidget* parent = nullptr);
    void setSearch(const QString& text);
    QList<qint64> shownIds() const;

private:
    void rebuild();
    QList<Conversation> conversations_;
    std::function<void(std::optional<qint64>)> done_;
    QString search_;
    QWidget* listHost_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QList<qint64> shown_;
};

// Opens the sheet (at most 460 px wide) over the engine's conversations; the chosen id or none.
QUILTA_APP_EXPORT QCoro::Task<std::optional<qint64>> showForwardSheet(QWidget* context, QList<Conversation> conversations);

}  // namespace quilta
