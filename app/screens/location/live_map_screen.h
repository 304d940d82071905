#pragma once
// The live map of a conversation: the people who share their position there, one pin each on an
// interactive map with a short list below. It loads the conversation's shares once into the
// location store and then redraws from the store, on every change and every 5 s.
#include "app_export.h"
#include "core/location/location_records.h"
#include "widgets/location/location_texts.h"
#include "widgets/map/quilta_map.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quilta {

// The shares shown: those with a position, highest "share_id" first, at most one per person:
// first every active share (the first of a person wins), then the opening share when its person
// has none yet.
QUILTA_APP_EXPORT QList<LiveShare> chooseLiveMapShares(const QList<LiveShare>& shares, qint64 openingShareId);
QUILTA_APP_EXPORT MapPin liveMapPin(const LiveShare& share);
// The grey line under a row's name.
QUILTA_APP_EXPORT QString liveMapSubtitle(const LiveShare& share);

class QUILTA_APP_EXPORT LiveMapScreen : public QWidget {
    Q_OBJECT
public:
    LiveMapScreen(qint64 conversationId, qint64 shareId, std::optional<MapPin> fallbackPin, QWidget* parent = nullptr);
    ~LiveMapScreen() override;

    bool loaded() const { return loaded_; }
    const QList<LiveShare>& chosen() const { return chosen_; }
    const QList<MapPin>& pins() const { return pins_; }
    QuiltaMap* map() const { return map_; }
    bool emptyLineShown() const;
    QWidget* list() const;

public slots:
    void rebuild();

private:
    QCoro::Task<void> load();
    void fillList();

    qint64 conversationId_;
    qint64 shareId_;
    std::optional<MapPin> fallbackPin_;
    bool loaded_ = false;
    QList<LiveShare> chosen_;
    QList<MapPin> pins_;
    QStackedWidget* mapArea_ = nullptr;
    QuiltaMap* map_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<LiveShare> listed_;
    std::unique_ptr<LocationTicker::Subscription> ticker_;
};

// Installs the live map as what location cards open, the map's links through openExternal, and
// the pages "team_location" (the menu's team page) and "location_settings" (the privacy row).
QUILTA_APP_EXPORT void installLocationScreens();

}  // namespace quilta
