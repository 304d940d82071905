#pragma once
// SiteActionsBar: the strip under the conversation header of website-visitor and portal chats:
// the portal's kind label, Take over, Transfer, Resolve, Reopen and More, each under its
// condition. It follows the engine's copy of the conversation and hides itself for other
// conversations. The engine applies take-over and resolution at once, so the bar only redraws.
#include "app_export.h"
#include "core/models/conversation.h"
#include "screens/site_flow/site_flow_rules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;

namespace quilta {

class ChatController;

class QUILTA_APP_EXPORT SiteActionsBar : public QWidget {
    Q_OBJECT
public:
    // `engine` defaults to ChatController::I().
    explicit SiteActionsBar(qint64 conversationId, QWidget* parent = nullptr, ChatController* engine = nullptr);

    const QList<SiteBarItem>& items() const { return items_; }
    QStringList itemIds() const;
    // The button of an item ("assume", "transfer", "resolve", "reopen", "more"), null when not shown.
    QAbstractButton* button(const QString& id) const;
    // Runs an item as its button does.
    void trigger(const QString& id);

    // Reads the engine's conversation again.
    void refresh();

private:
    void rebuild();

    QPointer<ChatController> cc_;
    const qint64 conversationId_;
    std::optional<Conversation> conversation_;
    QList<SiteBarItem> items_;
    QScrollArea* scroll_;
    QWidget* strip_;
    QHBoxLayout* row_;
};

}  // namespace quilta
