/*
 * Shows a non-blank text as a toast, then emits it from one lazily created, never deleted
 * publisher object.
 */
#include "widgets/site/site_notices.h"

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

}  // namespace quilta
