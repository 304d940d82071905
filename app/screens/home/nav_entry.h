#pragma once
// One painted row of the navigation rail or the drawer: icon (or the user's avatar), label,
// unread badge, external-link mark, active highlight. Identity is the widget's object name.
#include "app_export.h"
#include "widgets/avatar.h"

#include <QtWidgets/QAbstractButton>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT NavEntryLook {
    enum class Style { Rail, Drawer, DrawerCompact };
    Style style = Style::Rail;
    QString icon;                      // icon font name (after iconForFa)
    std::optional<AvatarSpec> avatar;  // drawn instead of the icon
    QString label;
    qint64 count = 0;
    bool active = false;
    bool labelled = true;  // rail only: collapsed rails show the icon alone
    bool external = false;
    bool dot = false;  // the stories dot at the icon's top right
    bool operator==(const NavEntryLook&) const = default;
};

// The tooltip of a collapsed rail entry: the label, then " · " and the count when above 0.
QUILTA_APP_EXPORT QString navEntryTooltip(const QString& label, qint64 count);

class QUILTA_APP_EXPORT NavEntry : public QAbstractButton {
    Q_OBJECT
public:
    explicit NavEntry(NavEntryLook look = {}, QWidget* parent = nullptr);
    void setLook(const NavEntryLook& look);
    const NavEntryLook& look() const { return look_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the badge is drawn (empty without one), in widget coordinates.
    QRectF badgeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF rowRect() const;
    QRectF iconRect() const;
    NavEntryLook look_;
    bool hovered_ = false;
};

}  // namespace quilta
