#pragma once
// The collapsible line above an AI reply listing the tools the agent ran: a header with the count
// and, while expanded, one row per tool with its mark, name and status.
#include "app_export.h"
#include "core/models/tool_activity.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

class QPainter;

namespace quilta {

// "1 tool" when the count is 1, else "{n} tools" with the count (not the number of rows).
QUILTA_APP_EXPORT QString toolActivityHeaderText(const ToolActivity& activity);

struct QUILTA_APP_EXPORT ToolActivityRowLook {
    QString kindIcon;    // "power" for MCP tools, "build" for the others
    QString text;        // the label, else the name
    QString statusIcon;  // "cancel" failed, "autorenew" running, "check_circle" completed
    QColor statusColor;
    QString tooltip;     // text and summary joined by " — ", empty parts left out
    bool operator==(const ToolActivityRowLook&) const = default;
};
QUILTA_APP_EXPORT ToolActivityRowLook toolActivityRowLook(const ToolActivityItem& item);

// Geometry of the panel with its top-left at the origin.
struct QUILTA_APP_EXPORT ToolActivityPanelGeometry {
    QRectF header;       // the clickable header
    QList<QRectF> rows;  // one per item while expanded
    double height = 0;
    double width = 0;
};
QUILTA_APP_EXPORT ToolActivityPanelGeometry toolActivityPanelGeometry(const ToolActivity& activity, bool expanded);
QUILTA_APP_EXPORT void paintToolActivityPanel(QPainter& painter, const QPointF& topLeft, const ToolActivity& activity,
                                              bool expanded);

}  // namespace quilta
