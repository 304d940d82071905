// Opening the office notification settings from the bar's bell: a dialog from 720 px wide, a
// bottom sheet below.
#include "office/view/ai_office_view.h"
#include "office/view/office_push.h"

#include "widgets/adaptive_sheet.h"

namespace quilta::office {

// Puts the push settings body into an overlay chosen by the view's own width, not the window's,
// opens it and returns it, or returns null when there is no source.
Overlay* AiOfficeV2View::_v3PushSheet() {
    if (!source_) return nullptr;
    QWidget* host = window();
    const auto tr = [this](const QString& key) { return this->tr(key); };
    auto* body = new OfficePushBody(source_, _lang(), tr, {});
    Overlay* opened = nullptr;
    if (_size.width() >= 720) {
        DialogLayer::DialogOptions o;
        o.maxWidth = 520;
        o.radius = 14;
        // A host 800 px high gives 640 / 800 = 0.8; below 640 px the cap holds it at 1.
        o.maxHeightFraction = std::min(1.0, 640.0 / std::max(1.0, double(host->height())));
        auto* dialog = new DialogLayer(host, body, o);
        opened = dialog;
    } else {
        BottomSheet::SheetOptions o;
        auto* sheet = new BottomSheet(host, body, o);
        opened = sheet;
    }
    // The guard turns null when the overlay is destroyed, so a later close from the body does
    // nothing.
    QPointer<Overlay> guard(opened);
    body->setClose([guard] {
        if (guard) guard->close();
    });
    opened->open();
    return opened;
}

}  // namespace quilta::office
