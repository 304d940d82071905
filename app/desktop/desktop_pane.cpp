#include "desktop/desktop_pane.h"

#include "core/base/clock.h"
#include "platform/prefs.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quilta {

namespace {
std::unique_ptr<DesktopPane>& desktopPaneSlot() {
    static std::unique_ptr<DesktopPane> p;
    return p;
}

void dropView(QPointer<QWidget>& view) {
    if (!view) return;
    view->hide();
    view->deleteLater();
    view = nullptr;
}
}  // namespace

PanePage::PanePage(QString k, QWidget* v, bool own) : key(std::move(k)), ownHeader(own), view(v) {}
PanePage::~PanePage() { dropView(view); }

SidePanelEntry::SidePanelEntry(QString k, QWidget* v) : key(std::move(k)), view(v) {}
SidePanelEntry::~SidePanelEntry() { dropView(view); }

DesktopPane& DesktopPane::I() {
    auto& p = desktopPaneSlot();
    if (!p) p.reset(new DesktopPane());
    return *p;
}

void DesktopPane::resetForTest() { desktopPaneSlot().reset(new DesktopPane()); }

double DesktopPane::clampListWidth(double width, double available) {
    const double max = std::clamp(available * 0.5, kMinListWidth, kMaxListWidth);
    if (!std::isfinite(width)) width = kDefaultListWidth;
    return std::clamp(width, kMinListWidth, max);
}

PanePageRef DesktopPane::pageFor(const QString& key) const {
    for (const PanePageRef& p : pages_) {
        if (p->key == key) return p;
    }
    return {};
}

PanePageRef DesktopPane::openPage(const QString& key, QWidget* view, bool ownHeader) {
    side_.set({});
    PanePageRef page = pageFor(key);
    if (page) {
        if (view && view != page->view) view->deleteLater();
    } else {
        page = std::make_shared<PanePage>(key, view, ownHeader);
        pages_ << page;
    }
    page_.set(page);
    return page;
}

void DesktopPane::closePage() { page_.set({}); }

SidePanelRef DesktopPane::openSide(const QString& key, QWidget* view) {
    auto entry = std::make_shared<SidePanelEntry>(key, view);
    side_.set(entry);
    return entry;
}

void DesktopPane::closeSide() { side_.set({}); }

void DesktopPane::clear() {
    selectedId_.set(std::nullopt);
    side_.set({});
    // The shown page stays alive until `page` lets go of it below.
    const QList<PanePageRef> dropped = std::exchange(pages_, {});
    page_.set({});
}

void DesktopPane::prunePages(const std::function<bool(const QString&)>& keep) {
    QList<PanePageRef> kept;
    for (const PanePageRef& p : pages_) {
        if (keep(p->key)) kept << p;
    }
    pages_ = kept;
    if (page_.value() && !kept.contains(page_.value())) page_.set({});
}

void DesktopPane::loadListWidth() {
    if (widthLoaded_) return;
    widthLoaded_ = true;
    const QString stored = Prefs::I().getString(QString::fromLatin1(kListWidthKey));
    bool ok = false;
    const double v = stored.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v) && v >= kMinListWidth && v <= kMaxListWidth) listWidth_.set(v);
}

void DesktopPane::setListWidth(double width, double available) {
    listWidth_.set(clampListWidth(width, available));
    saveTimer_ = Clock::I().startTimer(kSaveDelayMs, [this] {
        Prefs::I().setString(QString::fromLatin1(kListWidthKey), QString::number(listWidth_.value()));
    });
}

void DesktopPane::registerHome(const QObject* home, HomeOps ops) {
    home_ = home;
    homeOps_ = std::move(ops);
}

void DesktopPane::handOver() {
    home_ = nullptr;
    homeOps_ = {};
}

void DesktopPane::unregisterHome(const QObject* home) {
    if (home_ != home) return;
    home_ = nullptr;
    homeOps_ = {};
    wide = false;
    clear();
}

}  // namespace quilta
