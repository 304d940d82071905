#pragma once
// Where the team was last seen: the company's people with their current or last position and
// the devices that report right now, a team map, and the company rules form (reporting interval
// and retention). It loads at once and every 60 s while open. What a user may see or change is
// the chat server's decision: a refusal is shown as text, and anybody who reaches the form may
// submit it.
//
// A tap on a person opens UserLocationScreen: that person's last position on a small map above
// their location history.
//
// Object names: the map "team-map", the person rows "team-person-" + user id, the fields
// "team-interval" and "team-retention", the button "team-save", the status "team-status", the
// empty text "team-empty", the count "team-count", the spinner "team-spinner".
#include "app_export.h"
#include "core/location/location_records.h"
#include "widgets/map/quilta_map.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace quilta {

class ClockTimer;
class KAppBar;
class LocationHistoryView;
class RefreshArea;

class QUILTA_APP_EXPORT TeamLocationScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 60000;
    static constexpr int kWideFrom = 900;
    enum class Layout { Loading, WideMap, WideGrid, Narrow };

    TeamLocationScreen(bool embedded, QString label, QWidget* parent = nullptr);
    ~TeamLocationScreen() override;

    QCoro::Task<void> load();
    QCoro::Task<void> save();

    const std::optional<QList<QJsonObject>>& people() const { return people_; }
    QString status() const { return status_; }
    QLineEdit* intervalField() const { return interval_; }
    QLineEdit* retentionField() const { return retention_; }
    QList<MapPin> pins() const;
    Layout layoutMode() const { return layout_; }
    KAppBar* appBar() const { return bar_; }
    QuiltaMap* map() const { return map_; }
    // The page's title: the label, or "Last seen" without one.
    QString title() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void arm();
    void openPerson(const QJsonObject& person);
    QWidget* personRow(const QJsonObject& person, bool card);
    QWidget* rulesCard();
    QWidget* mapView(std::optional<int> height);
    QWidget* statusLabel(const QString& text);
    Layout layoutFor(int width) const;

    bool embedded_;
    QString label_;
    std::optional<QList<QJsonObject>> people_;
    QString status_;
    KAppBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QPointer<QWidget> content_;
    QLineEdit* interval_ = nullptr;
    QLineEdit* retention_ = nullptr;
    QWidget* form_ = nullptr;
    QuiltaMap* map_ = nullptr;
    Layout layout_ = Layout::Loading;
    std::unique_ptr<ClockTimer> timer_;
};

// One person's last position over their location history.
class QUILTA_APP_EXPORT UserLocationScreen : public QWidget {
    Q_OBJECT
public:
    UserLocationScreen(qint64 userId, QString name, QWidget* parent = nullptr);
    ~UserLocationScreen() override;

    const std::optional<LocationLogItem>& last() const { return last_; }
    LocationHistoryView* history() const { return history_; }
    QuiltaMap* map() const { return map_; }

private:
    QCoro::Task<void> load();

    qint64 userId_;
    QString name_;
    std::optional<LocationLogItem> last_;
    QWidget* header_ = nullptr;
    LocationHistoryView* history_ = nullptr;
    QuiltaMap* map_ = nullptr;
};

}  // namespace quilta
