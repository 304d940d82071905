// The conversation panel over the office: a full-height panel at the right edge of the window,
// at most 430 px wide, over a dark barrier that closes it when clicked.
#include "office/details/office_agent_chat.h"
#include "office/details/office_ctl.h"
#include "office/view/office_view.h"

#include "core/base/fire_and_forget.h"
#include "widgets/overlay.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta::office {

namespace {

class OfficeAgentLayer : public Overlay {
public:
    OfficeAgentLayer(QWidget* window, OfficeAgentChat* chat, const QString& barrierLabel)
        : Overlay(window, Options{.barrierDismissible = true, .escapeDismisses = true, .scrim = QColor(0, 0, 0, 0x66),
                                  .radius = 0, .shadow = 12}) {
        setObjectName(QStringLiteral("office-agent-layer"));
        setAccessibleName(barrierLabel);
        auto* lay = new QVBoxLayout(panel());
        lay->setContentsMargins(0, 0, 0, 0);
        // The chat is created without a parent, so it is placed under the panel here, and from
        // then on Qt destroys it together with the panel.
        chat->setParent(panel());
        lay->addWidget(chat);
    }

protected:
    void layoutPanel() override {
        const int w = officeAgentPanelWidth(width());
        // In a 1200 px window the panel is 430 wide and starts at x = 770; in a 300 px window it
        // takes the whole width from x = 0.
        panel()->setGeometry(width() - w, 0, w, height());
    }
};

}  // namespace

int officeAgentPanelWidth(int windowWidth) { return std::max(0, std::min(windowWidth, 430)); }

OfficeAgentChat* openOfficeAgentConversation(QWidget* context, const QJsonObject& copy, const QString& lang,
                                             std::shared_ptr<OfficeSource> source, const QJsonObject& target) {
    QWidget* window = hostWindowFor(context);
    // Returns null before anything is created, so callers must test the result.
    if (!window || !source) return nullptr;
    auto* chat = new OfficeAgentChat(std::move(source), lang, target, copy);
    const QString close = officectl::valueText(copy.value(QLatin1String("close")));
    auto* layer = new OfficeAgentLayer(window, chat, close.isEmpty() ? QStringLiteral("Close") : close);
    QPointer<Overlay> guard(layer);
    // Closing runs in two steps: the chat's request only closes the layer, and the layer's
    // finished signal then shuts the chat down. A click on the barrier or Escape therefore needs
    // no path of its own.
    QObject::connect(chat, &OfficeAgentChat::closeRequested, layer, [guard] {
        if (guard) guard->close();
    });
    QPointer<OfficeAgentChat> panel(chat);
    QObject::connect(layer, &Overlay::finished, chat, [panel] {
        if (panel) panel->closeDown();
    });
    layer->open();
    chat->start();
    // A minimised or hidden window stops the polls like an application in the background.
    if (QWindow* handle = window->window()->windowHandle()) {
        QObject::connect(handle, &QWindow::visibilityChanged, chat, [panel](QWindow::Visibility v) {
            if (panel) panel->setPaused(v == QWindow::Hidden || v == QWindow::Minimized);
        });
    }
    return chat;
}

QCoro::Task<void> showOfficeAgentConversation(QWidget* context, QJsonObject copy, QString lang,
                                              std::shared_ptr<OfficeSource> source, QJsonObject target) {
    OfficeAgentChat* chat = openOfficeAgentConversation(context, copy, lang, std::move(source), target);
    if (!chat) co_return;
    Pending<bool> closed;
    // The task ends when the chat object is destroyed, not when the layer reports that it has
    // finished. The application is the receiver because the chat itself is going away at that
    // moment.
    QObject::connect(chat, &QObject::destroyed, QCoreApplication::instance(), [closed] { closed.complete(true); });
    co_await closed;
}

void wireOfficeDialogs(OfficeView* view) {
    if (!view) return;
    installOfficeCtlSection();
    QPointer<OfficeView> guard(view);
    // The view stores this callback, so it holds a guarded pointer and does nothing once the view
    // is gone.
    view->setOnConversation([guard](QJsonObject copy, QString lang, QJsonObject target) {
        if (!guard) return;
        fireAndForget(showOfficeAgentConversation(guard, std::move(copy), std::move(lang), guard->source(), std::move(target)));
    });
}

}  // namespace quilta::office
