#include "screens/site_flow/site_flow_common.h"

#include "chat/engine/chat_controller.h"
#include "screens/shell/navigator.h"
#include "widgets/toast.h"

namespace quilta {

SiteFlowNotices& SiteFlowNotices::I() {
    static SiteFlowNotices* instance = new SiteFlowNotices();
    return *instance;
}

void siteSay(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    toast(text);
    emit SiteFlowNotices::I().said(text);
}

ChatController& siteEngine(ChatController* engine) { return engine ? *engine : ChatController::I(); }

void closeSitePage(QWidget* widget) {
    if (!widget) return;
    if (Navigator* nav = Navigator::of(widget)) nav->maybePop();
}

}  // namespace quilta
