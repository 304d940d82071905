#pragma once
// A person's recorded connection locations, day by day. The chat server groups each day's records
// by place; the view asks for one period at a time, pages on as the user nears the end of the
// list, joins pages that split a day or a group, and shows each day as a card of groups that open
// to their records. Chips filter by period, device and app. From 900 px wide the places are also
// pinned on a map beside the list. For the user's own history the list ends with a delete button.
//
// Object names: the list "loc-history", the map "history-map", period chips "loc-p-today",
// "loc-p-7d", "loc-p-30d", device chips "loc-dev-all" and "loc-dev-" + id, app chips
// "loc-app-all" and "loc-app-" + id, group rows "loc-group-" + group id, the error "loc-error",
// the empty message "loc-empty", the retention note "loc-retention", the delete button
// "loc-delete-all", the spinners "loc-first-spinner" and "loc-end-spinner".
#include "app_export.h"
#include "widgets/location/location_history_logic.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace quilta {

class KCard;
class QuiltaMap;
class RefreshArea;

struct QUILTA_APP_EXPORT LocationHistoryState {
    QString period = QStringLiteral("7d");  // "today", "7d" or "30d"
    QString platform;                       // empty: all devices
    QString app;                            // empty: all apps
    QJsonArray days;                        // newest first, pages joined
    QJsonArray platformFacets;
    QJsonArray appFacets;
    std::optional<QJsonObject> cursor;      // absent on the last page
    bool loading = false;
    bool loaded = false;                    // a reply was applied once; never reset
    QString error;
    int retention = 30;
    QSet<QString> expanded;                 // open group ids
    int generation = 0;
    std::optional<LatLng> focus;
};

struct QUILTA_APP_EXPORT LocationHistoryOptions {
    std::optional<qint64> userId;                    // none: the signed-in user's own history
    std::function<QCoro::Task<void>()> onDeleteAll;  // given: the list ends with the delete button
    QWidget* header = nullptr;                       // shown first, except beside the map; the view owns it
};

class QUILTA_APP_EXPORT LocationHistoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kMoreWithin = 400;

    explicit LocationHistoryView(LocationHistoryOptions options = {}, QWidget* parent = nullptr);
    ~LocationHistoryView() override;

    // The first page again (what the parent calls after its own changes).
    void reload();
    // The first page for the current filters, or with `more` the next page (nothing while a
    // request runs or on the last page).
    QCoro::Task<void> load(bool more = false);
    // A chip: stores the given filters, closes every group and loads the first page.
    void setFilters(std::optional<QString> app, std::optional<QString> period, std::optional<QString> platform);
    // A tap on a group row.
    void tapGroup(const QString& id);

    const LocationHistoryState& state() const { return state_; }
    const LocationHistoryOptions& options() const { return options_; }
    bool isWide() const { return width() >= kWideFrom; }
    // The map is shown (wide, with at least one pin).
    bool mapShown() const;
    QuiltaMap* map() const { return map_; }
    QList<MapPin> pins() const { return lochistory::placePins(state_.days); }
    QScrollArea* scrollArea() const;
    RefreshArea* refreshArea() const { return list_; }
    // The list's content as last built.
    QWidget* content() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void applyLayout();
    void onScrolled();
    QWidget* buildFilters();
    QWidget* buildDay(const QJsonObject& day);
    QWidget* buildGroup(const QString& date, int index, const QJsonObject& group);
    QCoro::Task<void> runDelete();
    QCoro::Task<void> pullRefresh();
    QJsonObject groupById(const QString& id) const;

    LocationHistoryOptions options_;
    LocationHistoryState state_;
    QPointer<QWidget> header_;
    QHBoxLayout* row_ = nullptr;
    QWidget* mapBox_ = nullptr;
    QuiltaMap* map_ = nullptr;
    QWidget* listBox_ = nullptr;
    RefreshArea* list_ = nullptr;
    int layoutMode_ = -1;
};

}  // namespace quilta
