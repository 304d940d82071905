#pragma once
// The business calendar's sidebar: New event, the mini month, All events, Select all / Uncheck
// all, the five groups of types with the task sources, hide closed, the company calendar and
// the legend of present types. In the narrow layout the same list (without New event and the
// mini month) fills the filter sheet. It keeps no state: it rebuilds itself from the screen's
// state on every change; its taps change that state, which saves but never loads.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace quilta {

class DorvexCalendarState;

// One check row: the whole row runs the action, as does its check box (whose value is ignored).
class QUILTA_APP_EXPORT CalendarCheckRow : public QWidget {
    Q_OBJECT
public:
    CalendarCheckRow(const QString& label, bool value, const QColor& dot, std::function<void()> action, int indent = 0,
                     QWidget* parent = nullptr);
    QString label() const { return label_; }
    bool value() const { return value_; }
    int indent() const { return indent_; }
    QAbstractButton* box() const { return box_; }
    void trigger();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
    bool value_;
    int indent_;
    QAbstractButton* box_;
    std::function<void()> action_;
};

class QUILTA_APP_EXPORT CalendarSidebar : public QWidget {
    Q_OBJECT
public:
    // `sheet`: the filter sheet's list (no New event, no mini month). `onNewEvent` runs New event.
    CalendarSidebar(DorvexCalendarState& state, bool sheet, std::function<void()> onNewEvent, QWidget* parent = nullptr);
    bool inSheet() const { return sheet_; }
    QList<CalendarCheckRow*> checkRows() const;
    CalendarCheckRow* row(const QString& label) const;
    QWidget* newEventButton() const { return newEvent_; }
    QWidget* allEventsBox() const { return allEvents_; }
    QWidget* selectLink() const { return selectLink_; }
    QString selectLinkText() const;
    // The legend's entries (label per present type, or "event").
    QStringList legend() const { return legend_; }
    void rebuild();

private:
    QPointer<DorvexCalendarState> state_;
    bool sheet_;
    std::function<void()> onNewEvent_;
    QWidget* content_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    QWidget* newEvent_ = nullptr;
    QWidget* allEvents_ = nullptr;
    QWidget* selectLink_ = nullptr;
    QStringList legend_;
};

}  // namespace quilta
