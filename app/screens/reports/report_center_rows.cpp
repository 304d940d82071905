/*
 * Paints the report list's rows straight from the server's JSON objects. The model hands out a
 * whole row object under one custom role, and the delegate picks the fields out while painting, so
 * a new field needs no new role. Each row has a fixed height with two text lines: pieces of known
 * width are placed from the edges first, and the subject and the meta line get what is left,
 * elided to fit.
 */
#include "screens/reports/report_center_rows.h"

#include "core/base/json.h"
#include "widgets/avatar.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/image_cache.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>

namespace quilta {

namespace {

// Draws a pill centred on cy and returns the width it took, or 0 when nothing was drawn, so a
// caller can advance by the result. The text has 8 pixels on each side and the total is capped by
// maxW: a text 100 wide gives 116, while one 200 wide with a maxW of 140 is elided to 124.
double rcPill(QPainter& p, double x, double cy, double maxW, const QString& text, const QColor& color, const QColor& bg,
              const QFont& f) {
    if (text.isEmpty() || maxW < 20) return 0;
    const double h = lineHeight(f) + 4;
    const double w = qMin(maxW, 16 + textWidth(f, text));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(x, cy - h / 2, w, h), h / 2, h / 2);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRectF(x + 8, cy - h / 2, w - 16, h), Qt::AlignCenter, elide(f, text, w - 16));
    return w;
}

// Mixes 12 % of the colour with 88 % white, so a channel at 0 becomes 0.88 and one at 1 stays 1.
// The result is opaque and light enough to sit behind text in the full colour.
QColor rcTint(const QColor& c) {
    return QColor::fromRgbF(float(c.redF() * 0.12 + 0.88), float(c.greenF() * 0.12 + 0.88), float(c.blueF() * 0.12 + 0.88));
}

}  // namespace

QString reportRowMeta(const QJsonObject& row) {
    QStringList parts;
    for (const char* key : {"excerpt", "origin", "date"}) {
        const QString v = asStr(row.value(QLatin1String(key)));
        if (!v.isEmpty()) parts << v;
    }
    return parts.join(QStringLiteral(" · "));
}

void ReportRowsModel::setRows(const QList<QJsonObject>& rows) {
    // A full reset makes attached views drop their selection and current index and ask for all
    // rows again.
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int ReportRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ReportRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const QJsonObject& row = rows_.at(index.row());
    if (role == RowRole) return QVariant::fromValue(row);
    if (role == Qt::DisplayRole) return asStr(row.value(QStringLiteral("subject")));
    return {};
}

QSize ReportRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height must fit the offsets in paint(): the second line is centred at 44 and its button
    // reaches down to 56.
    return QSize(option.rect.width(), 62);
}

void ReportRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QJsonObject row = index.data(ReportRowsModel::RowRole).value<QJsonObject>();
    QPainter& p = *painter;
    p.save();
    smooth(p);
    const QRect r = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QColor status = gyColor(row.value(QStringLiteral("status_color")), gy::grey);
    p.fillRect(r, hovered ? QColor(0xF8, 0xFA, 0xFC) : QColor(Qt::white));
    p.fillRect(QRect(r.left(), r.top(), 3, r.height()), status);
    // QRect::bottom() is the last pixel row inside the rectangle, so the separator stays within
    // this row.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), gy::line);

    // First line: "#id", subject, status pill.
    const double left = r.left() + 14;
    const double right = r.right() - 12;
    const double cy1 = r.top() + 20;
    const QFont idFont = fixedFont(11.5, 600);
    const QString idText = QStringLiteral("#") + QString::number(asInt(row.value(QStringLiteral("id"))));
    p.setFont(idFont);
    p.setPen(gy::grey);
    const double idW = textWidth(idFont, idText) + 8;
    p.drawText(QRectF(left, cy1 - 10, idW, 20), Qt::AlignLeft | Qt::AlignVCenter, idText);
    const QFont pillFont = uiFont(11, 700);
    const QString statusLabel = asStr(row.value(QStringLiteral("status_label")));
    // The pill is right-aligned, so its width has to be known before it is drawn. This repeats
    // rcPill()'s own formula with a cap of 160; the two must stay in step.
    const double pillW = statusLabel.isEmpty() ? 0 : qMin(160.0, 16 + textWidth(pillFont, statusLabel));
    if (pillW > 0) rcPill(p, right - pillW, cy1, pillW, statusLabel, status, rcTint(status), pillFont);
    const QFont subjectFont = uiFont(13.5, 600);
    p.setFont(subjectFont);
    p.setPen(gy::darkText);
    // In a row 400 wide starting at 0, right is 387 and left is 14. With an id 50 wide and a pill
    // of 76, the subject gets 387 - 76 - 8 - 64 = 239 pixels.
    const double subjectW = qMax(0.0, right - pillW - 8 - (left + idW));
    p.drawText(QRectF(left + idW, cy1 - 10, subjectW, 20), Qt::AlignLeft | Qt::AlignVCenter,
               elide(subjectFont, asStr(row.value(QStringLiteral("subject"))), subjectW));

    // Second line: type badge, meta, person, confirm button.
    const double cy2 = r.top() + 44;
    double x = left;
    const QString typeLabel = asStr(row.value(QStringLiteral("type_label")));
    if (!typeLabel.isEmpty()) {
        const auto tone = reportTypeTone(asStr(row.value(QStringLiteral("type"))));
        x += rcPill(p, x, cy2, 140, typeLabel, tone.first, tone.second, uiFont(10.5, 700)) + 8;
    }
    // From here the free space of the second line lies between x and end. The button, then the
    // name with its avatar, each move end to the left, and the meta line takes the remainder.
    double end = right;
    // The button is only painted and has no hit area here, so a click on it counts as a click on
    // the row.
    if (asBool(row.value(QStringLiteral("can_confirm")))) {
        const QFont bf = uiFont(11.5, 600);
        const QString text = confirmText_;
        const double bw = textWidth(bf, text) + 20;
        const QRectF br(end - bw, cy2 - 12, bw, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(gy::green);
        p.drawRoundedRect(br, 6, 6);
        p.setFont(bf);
        p.setPen(Qt::white);
        p.drawText(br, Qt::AlignCenter, text);
        end -= bw + 10;
    }
    const QString finalName = asStr(row.value(QStringLiteral("final_name")));
    if (!finalName.isEmpty()) {
        const QFont nf = uiFont(11.5);
        const double nw = qMin(140.0, textWidth(nf, finalName) + 2);
        p.setFont(nf);
        p.setPen(gy::slate);
        p.drawText(QRectF(end - nw, cy2 - 10, nw, 20), Qt::AlignLeft | Qt::AlignVCenter, elide(nf, finalName, nw));
        AvatarSpec look;
        look.avatarUrl = asStr(row.value(QStringLiteral("final_photo")));
        look.name = finalName;
        look.px = 16;
        // The 20 pixels hold the 16-pixel avatar and a gap of 4 before the name.
        const double ax = end - nw - 20;
        paintAvatar(p, QPointF(ax, cy2 - 8), look, avatarPhoto(look, p.device() ? p.device()->devicePixelRatioF() : 1.0));
        end = ax - 8;
    }
    const QFont mf = uiFont(11.5);
    p.setFont(mf);
    p.setPen(gy::grey);
    // On a narrow row end can fall left of x; the width is then held at 0 instead of going
    // negative.
    p.drawText(QRectF(x, cy2 - 10, qMax(0.0, end - x), 20), Qt::AlignLeft | Qt::AlignVCenter,
               elide(mf, reportRowMeta(row), qMax(0.0, end - x)));
    p.restore();
}

}  // namespace quilta
