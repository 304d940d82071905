#pragma once
// One painted row of the navigation rail or the drawer: icon (or the user's avatar), label,
// unread badge, external-link mark, active highlight. Identity is the widget's object name.
// Also the other pieces the rail and the drawer build their columns from: divider lines, the
// scrolling list, and emptying a column before it is built again.
#include "app_export.h"
#include "screens/home/menu/menu_store.h"
#include "widgets/avatar.h"

#include <QtWidgets/QAbstractButton>

#include <optional>

class QFrame;
class QLayout;
class QScrollArea;

namespace quilta {

// The signed-in user as the rail and the drawer show them on the profile entry.
struct QUILTA_APP_EXPORT NavUser {
    qint64 id = 0;
    QString name;
    QString photoUrl;
    bool operator==(const NavUser&) const = default;
};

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

// The picture of an entry's row: the user's avatar on the profile entry, else the entry's icon.
QUILTA_APP_EXPORT void setNavEntryPicture(NavEntryLook& look, const MenuItemData& item, const NavUser& user);

// A 1 px divider line between groups of rows, `sideMargin` px short of each edge.
QUILTA_APP_EXPORT QFrame* navDivider(const QString& identity, int sideMargin = 0);

// The scrolling list of rows: no frame, no horizontal bar, a thin vertical bar `barWidth` px wide;
// `background` comes first in its style sheet (the list's own background rules, or nothing).
QUILTA_APP_EXPORT QScrollArea* navScrollArea(const QString& identity, int barWidth, const QString& background = {});

// Empties a column that is about to be built again. Its widgets leave the tree at once (a row may
// be the sender of the click being handled) and are deleted later.
QUILTA_APP_EXPORT void clearNavColumn(QLayout* column);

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
