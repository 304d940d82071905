/*
 * Builds an overlay whose panel stacks an app bar above an interactive map, then shows it over the
 * host window of a given widget. The constructor creates both children inside the panel; the
 * static open() makes the page, opens it through the base class and returns it.
 */
#include "widgets/map/fullscreen_map.h"

#include "core/text/i18n.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"

#include <QtWidgets/QVBoxLayout>

namespace quilta {

FullscreenMap::FullscreenMap(QWidget* window, const QString& title, const QList<MapPin>& pins)
    : Overlay(window, Options{false, true, Qt::transparent, 0, false, 0, 120, 80}) {
    setObjectName(QStringLiteral("map_fullscreen"));
    auto* layout = new QVBoxLayout(panel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new KAppBar(title, panel());
    auto* close = new IconBtn(QStringLiteral("close"), bar);
    close->setObjectName(QStringLiteral("map-fullscreen-close"));
    close->setToolTip(quilta::tr("Sair da tela cheia (Esc)", "全画面を終了（Esc）", "Exit full screen (Esc)"));
    connect(close, &QAbstractButton::clicked, this, [this] { this->close(); });
    bar->setLeading(close);
    close_ = close;
    layout->addWidget(bar);
    QuiltaMapOptions o;
    o.pins = pins;
    o.interactive = true;
    map_ = new QuiltaMap(o, panel());
    layout->addWidget(map_, 1);
}

FullscreenMap* FullscreenMap::open(QWidget* context, const QString& title, const QList<MapPin>& pins) {
    QWidget* window = hostWindowFor(context);
    // Without a host window nothing is created and the caller gets null.
    if (!window) return nullptr;
    auto* page = new FullscreenMap(window, title, pins);
    // The qualified name is needed because the three-argument static open() hides the one
    // inherited from Overlay.
    page->Overlay::open();
    return page;
}

void FullscreenMap::layoutPanel() { panel()->setGeometry(rect()); }

QWidget* FullscreenMap::initialFocus() const { return map_->tileView(); }

}  // namespace quilta
