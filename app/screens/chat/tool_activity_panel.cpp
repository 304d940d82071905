/*
 * Measures and draws the list of tools an agent ran. toolActivityPanelGeometry lays out header and
 * rows from the origin, and paintToolActivityPanel calls it again and shifts the painter, so
 * painted parts and the returned rectangles agree. Both take a row's text from
 * toolActivityRowLook. Nothing is kept between calls, so the text is measured anew each time.
 */
#include "screens/chat/tool_activity_panel.h"

#include "core/text/i18n.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>

namespace quilta {

namespace {
constexpr double kHeaderH = 16;
constexpr double kRowH = 16;
constexpr double kIndent = 10;
constexpr double kTextMax = 220;
constexpr QColor kGrey{0x94, 0xA3, 0xB8};

QFont panelFont() { return uiFont(10); }
}  // namespace

QString toolActivityHeaderText(const ToolActivity& activity) {
    // Only exactly 1 takes the singular; a count of 0 uses the plural text.
    if (activity.count == 1) return w(QStringLiteral("tool_activity_one"));
    return w(QStringLiteral("tool_activity_many"), {{QStringLiteral("n"), activity.count}});
}

ToolActivityRowLook toolActivityRowLook(const ToolActivityItem& item) {
    ToolActivityRowLook look;
    look.kindIcon = item.kind == QLatin1String("mcp") ? QStringLiteral("power") : QStringLiteral("build");
    look.text = item.label.isEmpty() ? item.name : item.label;
    if (item.status == QLatin1String("failed")) {
        look.statusIcon = QStringLiteral("cancel");
        look.statusColor = QColor(0xEF, 0x44, 0x44);
    } else if (item.status == QLatin1String("running")) {
        look.statusIcon = QStringLiteral("autorenew");
        look.statusColor = QColor(0xF5, 0x9E, 0x0B);
    } else {
        // Any status other than "failed" or "running", an empty one included, shows as completed.
        look.statusIcon = QStringLiteral("check_circle");
        look.statusColor = QColor(0x10, 0xB9, 0x81);
    }
    QStringList parts;
    if (!look.text.isEmpty()) parts << look.text;
    if (!item.summary.isEmpty()) parts << item.summary;
    look.tooltip = parts.join(QStringLiteral(" — "));
    return look;
}

ToolActivityPanelGeometry toolActivityPanelGeometry(const ToolActivity& activity, bool expanded) {
    ToolActivityPanelGeometry g;
    const QFont f = panelFont();
    // Icon 12, gap 4, text, gap 4, arrow 12: a text 60 px wide gives a header of 92. The painter
    // repeats these offsets, so change both together.
    const double headerW = 12 + 4 + textWidth(f, toolActivityHeaderText(activity)) + 4 + 12;
    g.header = QRectF(0, 0, headerW, kHeaderH);
    g.width = headerW;
    double y = kHeaderH;
    if (expanded) {
        // Collapsed, the height is 16. Expanded with three items it is 16 + 2 + 3 × 16 = 66, and
        // with no items 18.
        y += 2;
        for (const ToolActivityItem& item : activity.items) {
            const ToolActivityRowLook look = toolActivityRowLook(item);
            // The cap bounds a row at 12 + 4 + 220 + 4 + 12 = 252 px, so its right edge is at most
            // 262 with the indent.
            const double tw = qMin(kTextMax, textWidth(f, look.text));
            const QRectF row(kIndent, y, 12 + 4 + tw + 4 + 12, kRowH);
            g.rows.append(row);
            g.width = qMax(g.width, row.right());
            y += kRowH;
        }
    }
    g.height = y;
    return g;
}

void paintToolActivityPanel(QPainter& p, const QPointF& topLeft, const ToolActivity& activity, bool expanded) {
    const ToolActivityPanelGeometry g = toolActivityPanelGeometry(activity, expanded);
    const QFont f = panelFont();
    p.save();
    p.translate(topLeft);
    p.setFont(f);
    QRectF h = g.header;
    paintIcon(p, QRectF(h.left(), h.top(), 12, kHeaderH), QStringLiteral("build"), kGrey, 11);
    p.setPen(kGrey);
    const QString text = toolActivityHeaderText(activity);
    const double tw = textWidth(f, text);
    p.drawText(QRectF(h.left() + 16, h.top(), tw + 1, kHeaderH), Qt::AlignVCenter | Qt::AlignLeft, text);
    paintIcon(p, QRectF(h.left() + 16 + tw + 4, h.top(), 12, kHeaderH),
              expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), kGrey, 12);
    if (expanded && !g.rows.isEmpty()) {
        p.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
        // At x = 4.5 the 1 px pen fills a single pixel column when the panel sits on whole pixels.
        // The rows start at 10, clear of the line.
        p.drawLine(QPointF(4.5, g.rows.first().top()), QPointF(4.5, g.rows.last().bottom()));
        for (qsizetype i = 0; i < g.rows.size() && i < activity.items.size(); ++i) {
            const ToolActivityRowLook look = toolActivityRowLook(activity.items[i]);
            const QRectF r = g.rows[i];
            paintIcon(p, QRectF(r.left(), r.top(), 12, kRowH), look.kindIcon, kGrey, 11);
            p.setPen(QColor(0x64, 0x74, 0x8B));
            // Must use the same cap as the geometry: the status icon placed after this width then
            // ends exactly at the row's right edge.
            const double w2 = qMin(kTextMax, textWidth(f, look.text));
            p.drawText(QRectF(r.left() + 16, r.top(), w2 + 1, kRowH), Qt::AlignVCenter | Qt::AlignLeft,
                       elide(f, look.text, kTextMax));
            paintIcon(p, QRectF(r.left() + 16 + w2 + 4, r.top(), 12, kRowH), look.statusIcon, look.statusColor, 11);
        }
    }
    p.restore();
}

}  // namespace quilta
