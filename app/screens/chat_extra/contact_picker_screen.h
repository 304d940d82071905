#pragma once
// ContactPickerScreen: the "New conversation" page (route "contacts"). The user searches the
// company directory and the AI agents, clicks a name to open (or create) the direct conversation,
// long-presses it to see the person first, or starts a new group. The page closes with the id of
// the conversation that was opened and then hands it to onPicked.
//
// Keys: "picker-search", "picker-new-group", "picker-empty", "picker-contacts", "picker-agents",
// "picker-row-" + id, "picker-spinner".
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;
class ChatUser;
class KAppBar;
struct PickerSections;

class QUILTA_APP_EXPORT ContactPickerScreen : public QWidget {
    Q_OBJECT
public:
    // Builds the page that pushes the person page (the default pushes the "user" route).
    using PersonPage = std::function<QWidget*(qint64 userId)>;

    ContactPickerScreen(ChatController& engine, std::function<void(qint64)> onPicked = {}, QWidget* parent = nullptr);
    ~ContactPickerScreen() override;

    void setSearchText(const QString& text);
    const QString& searchText() const { return searchText_; }
    std::optional<qint64> openingId() const { return openingId_; }
    PickerSections sections() const;
    KAppBar* bar() const { return bar_; }

    QCoro::Task<void> open(qint64 userId);
    QCoro::Task<void> profile(qint64 userId);
    QCoro::Task<void> newGroup();

signals:
    void stateChanged();

private:
    void redraw();
    QWidget* buildRow(const ChatUser& user);
    void finish(qint64 conversationId);

    QPointer<ChatController> engine_;
    std::function<void(qint64)> onPicked_;
    QString searchText_;
    std::optional<qint64> openingId_;
    KAppBar* bar_;
    QLineEdit* search_;
    QVBoxLayout* listHost_;
};

}  // namespace quilta
