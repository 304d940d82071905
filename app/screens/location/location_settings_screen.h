#pragma once
// The user's own location page: how connection locations are recorded for them (the company's
// policy, or a switch where the choice is theirs), their own history with a delete button, and
// the team's positions when the server allows it. Opened from the settings' privacy row.
//
// Object names: the status card "loc-status-card", the company pill "loc-company", the switch
// "loc-switch", the message "loc-message", the newest-record line "loc-last-line", the map card
// "loc-last-card" with its map "status-map" or empty text "loc-last-empty", the load failure
// "loc-load-failure".
#include "app_export.h"
#include "core/location/location_records.h"
#include "screens/location/team_location_screen.h"
#include "widgets/location/location_history_view.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace quilta {

class VarenoSettingsTabs;

namespace locsettings {
// The two explanations and the retention line, with the values put in.
QUILTA_APP_EXPORT QString companyText(int intervalMin, const QString& service);
QUILTA_APP_EXPORT QString personalText(int intervalMin);
QUILTA_APP_EXPORT QString visibilityText(int retentionDays);
QUILTA_APP_EXPORT QString deletedText(qint64 count);
// The tab ids shown for a preferences document.
QUILTA_APP_EXPORT QStringList tabIds(const QJsonObject& prefs);
}  // namespace locsettings

// A small on/off switch that only asks: a click emits `requested` with the other position; the
// owner sets the position from what was stored.
class QUILTA_APP_EXPORT LocationSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit LocationSwitch(bool on, QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return QSize(44, 26); }

signals:
    void requested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_;
};

// The status tab: the status card and, from 900 px wide, the newest record on a map beside it.
class QUILTA_APP_EXPORT LocationStatusTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    explicit LocationStatusTab(QWidget* parent = nullptr);
    void setValues(const QJsonObject& prefs, const QString& message, bool busy);
    bool isWide() const { return width() >= kWideFrom; }
    QuiltaMap* map() const { return map_; }
    std::function<void(bool)> onToggle;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* statusCard();
    QWidget* lastCard();

    QJsonObject prefs_;
    QString message_;
    bool busy_ = false;
    int builtWide_ = -1;
    QPointer<QWidget> content_;
    QuiltaMap* map_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

class QUILTA_APP_EXPORT LocationSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit LocationSettingsScreen(std::optional<QString> initialTab = std::nullopt, QWidget* parent = nullptr);
    ~LocationSettingsScreen() override;

    QCoro::Task<void> load();
    QCoro::Task<void> toggle(bool enabled);
    QCoro::Task<void> deleteAll();

    const std::optional<QJsonObject>& prefs() const { return prefs_; }
    bool busy() const { return busy_; }
    QString message() const { return message_; }
    VarenoSettingsTabs* tabs() const { return tabs_; }
    LocationStatusTab* statusTab() const { return statusTab_; }
    LocationHistoryView* history() const { return history_; }
    TeamLocationScreen* team() const { return team_; }
    // The centred text shown while no preferences were loaded.
    QString bodyMessage() const;

private:
    void refresh();

    std::optional<QString> initialTab_;
    std::optional<QJsonObject> prefs_;
    bool busy_ = false;
    QString message_;
    QStackedWidget* body_ = nullptr;
    QWidget* waiting_ = nullptr;
    QVBoxLayout* waitingLayout_ = nullptr;
    VarenoSettingsTabs* tabs_ = nullptr;
    QStringList shownTabs_;
    QPointer<LocationStatusTab> statusTab_;
    QPointer<LocationHistoryView> history_;
    QPointer<TeamLocationScreen> team_;
};

}  // namespace quilta
