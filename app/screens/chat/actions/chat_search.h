#pragma once
// Finding messages in the loaded history of a conversation and stepping through the matches,
// the bar that shows it under the header, the selection's copy text, and the banner of the
// newest pinned message.
#include "app_export.h"
#include "core/models/message.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace quilta {

class IconBtn;

// The ids of the messages whose body holds the query (trimmed, any letter case), newest first;
// deleted messages are skipped. Messages without a server id count but are never current.
QUILTA_APP_EXPORT QList<qint64> chatSearchMatches(const QList<Message>& messages, const QString& query);

// The search state of one page: the query, the place among the matches and the stepping.
struct QUILTA_APP_EXPORT ChatSearchState {
    bool searching = false;
    QString query;
    int matchIndex = 0;

    // The index clamped into `count` matches (0 when there are none).
    int clampedIndex(int count) const;
    // The current match's message id, 0 when none (or when it has no server id).
    qint64 currentMatchId(const QList<qint64>& matches) const;
    // "2/5", "no results" (query not empty, nothing found) or "".
    QString counterText(const QList<qint64>& matches) const;
    void setQuery(const QString& text);
    void stepOlder(int count);
    void stepNewer(int count);
    void open();
    void close();
};

// The selected messages that can be copied, their trimmed bodies joined by an empty line.
QUILTA_APP_EXPORT QString selectionCopyText(const QList<Message>& selectedInOrder);
// Whether the selection has something to copy.
QUILTA_APP_EXPORT bool selectionCanCopy(const QList<Message>& selectedInOrder);

// The newest pinned message of the loaded list (oldest first), if any.
QUILTA_APP_EXPORT std::optional<Message> newestPinned(const QList<Message>& messages);
// The banner's second line: "sender: body" with line breaks as spaces (or the attachment name).
QUILTA_APP_EXPORT QString pinnedBannerLine(const Message& message);

// The bar under the header while searching: field, counter, older/newer, close. Keys:
// "search-field", "search-counter", "search-older", "search-newer", "search-close".
class QUILTA_APP_EXPORT ChatSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit ChatSearchBar(QWidget* parent = nullptr);
    // Shows the counter and enables the arrows for these matches.
    void showState(const ChatSearchState& state, const QList<qint64>& matches);
    // Empties the field without telling anyone (a reopened bar starts empty).
    void reset();
    QLineEdit* field() const { return field_; }
    QString counterText() const;

signals:
    void queryChanged(const QString& text);
    void olderRequested();
    void newerRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_ = nullptr;
    QLabel* counter_ = nullptr;
    IconBtn* older_ = nullptr;
    IconBtn* newer_ = nullptr;
    IconBtn* close_ = nullptr;
};

// The bar above the list with the newest pinned message; a click asks for its actions.
class QUILTA_APP_EXPORT PinnedBanner : public QWidget {
    Q_OBJECT
public:
    explicit PinnedBanner(QWidget* parent = nullptr);
    void setMessage(const std::optional<Message>& message);
    const std::optional<Message>& message() const { return message_; }
    QSize sizeHint() const override { return {320, 50}; }

signals:
    void activated(const quilta::Message& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<Message> message_;
};

}  // namespace quilta
