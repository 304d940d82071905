#pragma once
// CompactFilterBar: the one-line search-and-filter header of the home lists. A search field, a
// Filters button (only with filter groups) and the owner's extra buttons on one row; under it a
// strip of chips for the groups switched away from their defaults. The bar keeps no filter value
// of its own: a choice is reported to the group's onChanged and the owner sets new groups.
#include "app_export.h"
#include "screens/home/lists/filter_options.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace quilta {

class SearchField;
class FilterPanel;

// Where the filter popover opens in a window of `window` size under a button at `button`:
// width W − 16 within 200..300, right edge on the button's right edge where it fits (8 px from
// the window's edges), 6 px below the button, height limit H − top − 12 within 160..560.
struct QUILTA_APP_EXPORT FilterPopoverGeometry {
    double left = 0;
    double top = 0;
    double width = 0;
    double maxHeight = 0;
    bool operator==(const FilterPopoverGeometry&) const = default;
};
QUILTA_APP_EXPORT FilterPopoverGeometry filterPopoverGeometry(const QSizeF& window, const QRectF& button);

// The Filters button: a 36 px circular filter glyph, blue while a group is active, with the
// count of active groups in a pill at its top-right corner and an amber dot at its bottom-right
// corner while a group needs attention.
class QUILTA_APP_EXPORT FilterOpenButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FilterOpenButton(QWidget* parent = nullptr);
    void setState(int activeGroups, bool attention);
    int activeGroups() const { return active_; }
    bool attention() const { return attention_; }
    // The 36 px button inside the widget (the rest is room for the pill and the dot).
    QRectF buttonRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int active_ = 0;
    bool attention_ = false;
    bool hovered_ = false;
};

class QUILTA_APP_EXPORT CompactFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit CompactFilterBar(const QString& keyPrefix, QWidget* parent = nullptr);
    ~CompactFilterBar() override;

    void setHint(const QString& hint);
    // The owner's latest groups; an open panel follows them after the current event.
    void setGroups(QList<FilterGroupSpec> groups);
    const QList<FilterGroupSpec>& groups() const { return groups_; }
    // Extra buttons after the Filters button, in order; the bar takes them over.
    void setTrailing(const QList<QWidget*>& trailing);
    void setFooter(const QString& footer);
    QString footer() const { return footer_; }

    SearchField* searchField() const { return search_; }
    FilterOpenButton* filtersButton() const { return open_; }
    QWidget* chipStrip() const { return chips_; }
    QString keyPrefix() const { return prefix_; }
    // The open panel, if any.
    FilterPanel* panel() const { return panel_; }

    // Opens the panel: a popover under the Filters button on a window of 560 px and more, a
    // bottom sheet below. Nothing opens when the button cannot be measured.
    void openPanel();

signals:
    // Every edit of the search field.
    void searchChanged(const QString& text);
    // The groups the panel shows changed (after setGroups).
    void liveGroupsChanged();

private:
    void rebuildChips();

    QString prefix_;
    QString footer_;
    QList<FilterGroupSpec> groups_;
    QList<FilterGroupSpec> retired_;
    SearchField* search_;
    FilterOpenButton* open_;
    QHBoxLayout* row_;
    QList<QPointer<QWidget>> trailing_;
    QScrollArea* chipScroll_;
    QWidget* chips_;
    QPointer<FilterPanel> panel_;
};

// The panel's content: a header with "FILTERS", Clear (while any group differs from its default)
// and, in the sheet form, Done; then each group's option chips; then the footer.
class QUILTA_APP_EXPORT FilterPanel : public QWidget {
    Q_OBJECT
public:
    FilterPanel(CompactFilterBar* bar, bool sheetForm, QWidget* parent = nullptr);

    // The value the panel shows for a group: the pending choice, else the group's value.
    QString effectiveValue(const FilterGroupSpec& group) const;
    const QHash<QString, QString>& pending() const { return pending_; }
    bool sheetForm() const { return sheet_; }
    // Chooses an option as a click on its chip does.
    void pick(const QString& groupId, const QString& value);
    // Clears every group that differs from its default.
    void clearAll();
    QWidget* clearButton() const;

signals:
    void doneRequested();

private:
    void rebuild();
    const FilterGroupSpec* group(const QString& id) const;

    QPointer<CompactFilterBar> bar_;
    bool sheet_;
    QHash<QString, QString> pending_;
    QVBoxLayout* layout_;
};

}  // namespace quilta
