/*
 * Turns the JSON objects of cases and quotes into texts, colours and painted list rows.
 * VudizuRowsModel holds the objects and can add one footer row after them; the delegates read an
 * object through RowRole and take an invalid answer as the footer. The table rows and
 * VudizuTableHead get their columns from vudizuColumnRanges(), so titles and cells line up as long
 * as both have the same width. The heights in sizeHint() and the offsets in paint() are fixed
 * numbers that depend on each other and have to change together.
 */
#include "screens/vudizu/vudizu_rows.h"

#include "core/base/json.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>

namespace quilta {

namespace {

QString vrStr(const QJsonObject& row, const char* key) { return asStr(row.value(QLatin1String(key))); }

QFont vrTabular(double px, int weight) {
    QFont f = uiFont(px, weight);
    return f;
}

// Mixes the colour with white and gives an opaque result, so a tint looks the same on a hovered
// row. At alpha 0.12 a channel of 0 becomes 0.88, while a full channel stays 1.
QColor vrTint(const QColor& c, double alpha) {
    return QColor::fromRgbF(float(c.redF() * alpha + (1 - alpha)), float(c.greenF() * alpha + (1 - alpha)),
                            float(c.blueF() * alpha + (1 - alpha)));
}

// Paints a GyPill at (x, centre y) within `maxW`; returns its width.
double vrPill(QPainter& p, double x, double cy, double maxW, const QString& text, const QColor& color,
              const QColor& bg, const QString& icon) {
    // Nothing is painted without a text or with less than 20 px of room; the 0 tells the caller
    // that no space was taken.
    if (text.isEmpty() || maxW < 20) return 0;
    const QFont f = uiFont(11, 700);
    const double h = lineHeight(f) + 4;
    const double iconW = icon.isEmpty() ? 0 : 15;
    // The 16 is 8 px of padding on both sides, the 15 an 11 px icon and a 4 px gap. A 40 px text
    // with an icon makes a pill of 71 px; with maxW at 60 the text keeps 60 - 23 - 8 = 29 px and
    // is elided.
    const double w = qMin(maxW, 16 + iconW + textWidth(f, text));
    const QRectF r(x, cy - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, h / 2, h / 2);
    if (!icon.isEmpty()) paintIcon(p, QRectF(x + 8, cy - 5.5, 11, 11), icon, color, 11);
    p.setFont(f);
    p.setPen(color);
    const double tx = x + 8 + iconW;
    p.drawText(QRectF(tx, r.top(), w - (tx - x) - 8, h), Qt::AlignVCenter | Qt::AlignLeft, elide(f, text, w - (tx - x) - 8));
    return w;
}

void vrText(QPainter& p, const QRectF& r, const QString& text, const QFont& f, const QColor& c,
            Qt::Alignment a = Qt::AlignLeft) {
    // The text is one line, centred vertically and elided to the width of the rectangle. Font and
    // pen stay set on the painter afterwards.
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, int(a | Qt::AlignVCenter), elide(f, text, r.width()));
}

// A section tag: radius 4, bold 10 px text in the section colour, outline at 60 %.
double vrSecTag(QPainter& p, double x, double cy, const QJsonObject& row) {
    const QString label = vrStr(row, "section_label");
    if (label.isEmpty()) return 0;
    const QColor c = gyColor(row.value(QStringLiteral("section_color")), gy::grey);
    const QFont f = uiFont(10, 700);
    const double w = textWidth(f, label) + 10;
    const double h = lineHeight(f) + 2;
    QColor outline = c;
    outline.setAlphaF(0.6f);
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(x + 0.5, cy - h / 2, w, h), 4, 4);
    // The text needs w - 10 px and gets w - 8, so rounding does not elide it.
    vrText(p, QRectF(x + 5, cy - h / 2, w - 8, h), label, f, c);
    // The outline is shifted by half a pixel to fall on whole pixels, so the tag takes one pixel
    // more than w. The slim case row reserves the same width as text plus 11.
    return w + 1;
}

void vrFrame(QPainter& p, const QRect& r, const QColor& bar, bool hovered) {
    // Fills the whole row, so it has to run before the content is painted.
    p.fillRect(r, hovered ? QColor(0xF8, 0xFA, 0xFC) : QColor(Qt::white));
    p.fillRect(QRect(r.left(), r.top(), 3, r.height()), bar);
    // QRect::bottom() is the last pixel row inside the rectangle, so the line stays within this
    // row.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), gy::line);
}

void vrFooter(QPainter& p, const QRect& r, const QModelIndex& index) {
    p.fillRect(r, QColor(0xF8, 0xFA, 0xFC));
    if (index.data(VudizuRowsModel::FooterRole).toBool()) {
        p.setPen(QPen(K::accent, 2));
        p.setBrush(Qt::NoBrush);
        const QRectF arc(r.center().x() - 10, r.top() + 14, 20, 20);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. This one
        // starts at the top and runs clockwise for 270 degrees, ending at nine o'clock.
        p.drawArc(arc, 90 * 16, -270 * 16);
        return;
    }
    vrText(p, QRectF(r.left(), r.top() + 14, r.width(), 20), index.data(Qt::DisplayRole).toString(), uiFont(11.5), gy::grey,
           Qt::AlignHCenter);
}

}  // namespace

// Takes the first that is not empty: the case number, the code, or the id, which for 42 gives
// "#42".
QString vudizuCaseNo(const QJsonObject& row) {
    const QString no = vrStr(row, "case_no");
    if (!no.isEmpty()) return no;
    const QString code = vrStr(row, "code");
    if (!code.isEmpty()) return code;
    return QStringLiteral("#") + QString::number(asInt(row.value(QStringLiteral("id"))));
}

QString vudizuDueText(const QJsonObject& row) {
    const QString due = vrStr(row, "due");
    return due.isEmpty() ? QStringLiteral("—") : due;
}

QColor vudizuDueColor(const QJsonObject& row) {
    // The missing date is tested first, so the dash stays grey even on a row flagged overdue.
    if (vrStr(row, "due").isEmpty()) return gy::emptyGrey;
    if (asBool(row.value(QStringLiteral("overdue")))) return gy::red;
    return gy::darkText;
}

// Empty parts are dropped before joining, so a row without an end user gets no doubled separator:
// "A", "" and "B" become "A · B".
QString vudizuJoin(const QStringList& parts, const QString& sep) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(sep);
}

QStringList vudizuReviewMarks(const QJsonObject& row) {
    const QJsonValue review = row.value(QStringLiteral("review"));
    // No review object means no marks at all, whereas an empty object gives two open ones.
    // VudizuQuoteDelegate::sizeHint() makes the same test to reserve the third line.
    if (!review.isObject()) return {};
    const QJsonObject m = review.toObject();
    const auto mark = [&](const char* key, const QString& label) -> QString {
        // Only a JSON true counts as done; a number or a string leaves the mark open.
        const bool done = m.value(QLatin1String(key)).isBool() && m.value(QLatin1String(key)).toBool();
        return (done ? QStringLiteral("✓ ") : QStringLiteral("○ ")) + label;
    };
    return {mark("ka2", QStringLiteral("2課")), mark("ka3", QStringLiteral("3課"))};
}

// A margin of "1200" with a rate of "15%" gives "1200 (15%)", or both on separate lines with
// twoLines set. The table cell splits the text at that line break, so the separator must stay the
// same in both places.
QString vudizuMarginText(const QJsonObject& row, bool twoLines) {
    const QString margin = vrStr(row, "margin");
    if (margin.isEmpty()) return QStringLiteral("—");
    const QString rate = vrStr(row, "margin_rate");
    if (rate.isEmpty()) return margin;
    if (twoLines) return margin + QLatin1Char('\n') + rate;
    return margin + QStringLiteral(" (") + rate + QLatin1Char(')');
}

QString vudizuDraftText(const QJsonObject& row, const QJsonObject& labels) {
    if (!asBool(row.value(QStringLiteral("draft_kept")))) return {};
    return gyLabel(labels, QStringLiteral("draft"), QStringLiteral("下書き"));
}

// Keeps the order of the rows and compares the status exactly; an empty key means no filter.
QList<QJsonObject> vudizuRowsWithStatus(const QList<QJsonObject>& rows, const QString& key) {
    if (key.isEmpty()) return rows;
    QList<QJsonObject> out;
    for (const QJsonObject& r : rows)
        if (asStr(r.value(QStringLiteral("status"))) == key) out.append(r);
    return out;
}

// ---- model ----------------------------------------------------------------------------------

VudizuRowsModel::VudizuRowsModel(bool footer, QObject* parent) : QAbstractListModel(parent), footer_(footer) {}

void VudizuRowsModel::setRows(const QList<QJsonObject>& rows) {
    // A full reset also covers the footer row, which comes and goes with the first and last
    // object.
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

void VudizuRowsModel::setFooter(const QString& text, bool busy) {
    footerText_ = text;
    footerBusy_ = busy;
    // Without objects there is no footer row to announce. The text and the busy flag are kept all
    // the same and show once rows arrive.
    if (footer_ && !rows_.isEmpty()) {
        const QModelIndex last = index(int(rows_.size()));
        emit dataChanged(last, last);
    }
}

int VudizuRowsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a row has no children.
    if (parent.isValid()) return 0;
    // Three objects with the footer on make four rows; an empty list has none, not even the
    // footer.
    return int(rows_.size()) + (footer_ && !rows_.isEmpty() ? 1 : 0);
}

QVariant VudizuRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row();
    // The index just past the objects is the footer. It answers only DisplayRole and FooterRole;
    // the invalid RowRole is what the delegates recognise it by, so it must not start returning an
    // object.
    if (r >= rows_.size()) {
        if (role == Qt::DisplayRole) return footerText_;
        if (role == FooterRole) return footerBusy_;
        return {};
    }
    if (role == RowRole) return QVariant::fromValue(rows_.at(r));
    if (role == Qt::DisplayRole) return asStr(rows_.at(r).value(QStringLiteral("title")));
    if (role == Qt::AccessibleTextRole)
        return QString(vudizuCaseNo(rows_.at(r)) + QLatin1Char(' ') + asStr(rows_.at(r).value(QStringLiteral("title"))));
    return {};
}

// ---- columns --------------------------------------------------------------------------------

QList<QPair<int, int>> vudizuColumnRanges(const QList<VudizuColumn>& cols, int width) {
    constexpr int kPad = 12;
    constexpr int kGap = 10;
    int fixed = 0, weights = 0;
    for (const VudizuColumn& c : cols) {
        fixed += c.fixed;
        weights += c.weight;
    }
    // For the case columns at 900 px: 24 px of padding, 60 px for six gaps and 456 px of fixed
    // columns leave 360 px to share. Below the needed width the room stops at 0, and the flexible
    // columns vanish instead of turning negative.
    const int flexRoom = qMax(0, width - 2 * kPad - kGap * int(cols.size() - 1) - fixed);
    QList<QPair<int, int>> out;
    int x = kPad;
    for (const VudizuColumn& c : cols) {
        // A fixed width wins over a weight. Integer division rounds down: 360 px over weights 5, 3
        // and 3 gives 163, 98 and 98, and the remaining pixel stays free at the right.
        const int w = c.fixed ? c.fixed : (weights ? flexRoom * c.weight / weights : 0);
        out.append({x, w});
        x += w + kGap;
    }
    return out;
}

const QList<VudizuColumn>& vudizuCaseColumns() {
    // Pairs of fixed width and weight. paint() addresses the seven columns by index: state, case
    // number with section tag, product number, title, client, end user, due date.
    static const QList<VudizuColumn> cols{{196, 0}, {104, 0}, {64, 0}, {0, 5}, {0, 3}, {0, 3}, {92, 0}};
    return cols;
}

const QList<VudizuColumn>& vudizuQuoteColumns() {
    // The order must match the ten titles that VudizuQuotesScreen::refreshView() sets and the
    // indexes used in paint().
    static const QList<VudizuColumn> cols{{150, 0}, {64, 0}, {0, 5}, {0, 3}, {0, 3}, {88, 0}, {94, 0}, {94, 0}, {94, 0}, {86, 0}};
    return cols;
}

// ---- case rows ------------------------------------------------------------------------------

QSize VudizuCaseDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The footer paints only its upper 48 px; the other 40 are left free below it.
    if (!index.data(VudizuRowsModel::RowRole).isValid()) return QSize(option.rect.width(), 48 + 40);
    // The slim height is the sum of the offsets in paint(): 8 above, 22 for the first line, 2
    // between, 18 for the second and 8 below.
    return QSize(option.rect.width(), wide_ ? 52 : 58);
}

void VudizuCaseDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    smooth(p);
    const QRect r = option.rect;
    if (!index.data(VudizuRowsModel::RowRole).isValid()) {
        vrFooter(p, QRect(r.left(), r.top(), r.width(), 48), index);
        // The early way out has to restore the painter too, or its state would carry over into the
        // next row.
        p.restore();
        return;
    }
    const QJsonObject row = index.data(VudizuRowsModel::RowRole).value<QJsonObject>();
    vrFrame(p, r, gyColor(row.value(QStringLiteral("state_color")), gy::emptyGrey), option.state & QStyle::State_MouseOver);
    const QColor stateColor = gyColor(row.value(QStringLiteral("state_color")));
    const QString stateLabel = vrStr(row, "state_label");
    const QString stateIcon = gyFaIcon(vrStr(row, "state_icon"));
    const QFont caseNoFont = vrTabular(12.5, 700);
    const QColor amber = gy::amber;
    if (wide_) {
        const auto cols = vudizuColumnRanges(vudizuCaseColumns(), r.width());
        const double cy = r.top() + r.height() / 2.0;
        const auto colRect = [&](int i) { return QRectF(r.left() + cols[i].first, r.top(), cols[i].second, r.height()); };
        vrPill(p, colRect(0).left(), cy, cols[0].second, stateLabel, stateColor, vrTint(stateColor, 0.12), stateIcon);
        const QString no = vudizuCaseNo(row);
        const double noW = qMin(textWidth(caseNoFont, no) + 2, double(cols[1].second));
        vrText(p, QRectF(colRect(1).left(), r.top(), noW, r.height()), no, caseNoFont, amber);
        // The tag is left out when the number takes too much of the column: in 104 px the number
        // must be narrower than 78 px.
        if (noW + 26 < cols[1].second) vrSecTag(p, colRect(1).left() + noW + 4, cy, row);
        const QJsonValue product = row.value(QStringLiteral("product_no"));
        // The dash stands for an absent key only; a product number that is present but empty
        // leaves the cell blank.
        vrText(p, colRect(2), product.isUndefined() ? QStringLiteral("—") : asStr(product), vrTabular(12, 500), gy::darkText);
        paintGyCell2(p, colRect(3), vrStr(row, "title"), vrStr(row, "responsible"), GyCell2Style{14, 600});
        paintGyCell2(p, colRect(4), vrStr(row, "client"), vrStr(row, "client_no"));
        paintGyCell2(p, colRect(5), vrStr(row, "end_user"), QString());
        const bool overdue = asBool(row.value(QStringLiteral("overdue")));
        vrText(p, colRect(6), vudizuDueText(row), vrTabular(12, overdue ? 700 : 500), vudizuDueColor(row));
    } else {
        const double x0 = r.left() + 14;
        const double right = r.right() - 12;
        const double top1 = r.top() + 8, h1 = 22;
        QString no = vudizuCaseNo(row);
        // Without a column of its own here, the product number is appended: "A12" and "3" show as
        // "A12-3".
        if (!vrStr(row, "product_no").isEmpty()) no += QLatin1Char('-') + vrStr(row, "product_no");
        const double noW = textWidth(caseNoFont, no) + 2;
        vrText(p, QRectF(x0, top1, noW, h1), no, caseNoFont, amber);
        const QFont pillFont = uiFont(11, 700);
        // Repeats the width formula of vrPill(), because the pill is aligned to the right and its
        // width must be known before the title is painted. A change to the padding or icon size
        // there has to be made here as well.
        const double pillW = stateLabel.isEmpty() ? 0 : qMin(180.0, 16 + (stateIcon.isEmpty() ? 0 : 15) + textWidth(pillFont, stateLabel));
        vrText(p, QRectF(x0 + noW + 8, top1, right - pillW - 8 - (x0 + noW + 8), h1), vrStr(row, "title"), uiFont(13.5, 600), K::ink);
        vrPill(p, right - pillW, top1 + h1 / 2, pillW, stateLabel, stateColor, vrTint(stateColor, 0.12), stateIcon);
        const double top2 = top1 + h1 + 2, h2 = 18;
        const QString client = vudizuJoin({vrStr(row, "client_no"), vrStr(row, "client")}, QStringLiteral(" "));
        const QString meta = vudizuJoin({client, vrStr(row, "end_user"), vrStr(row, "responsible")}, QStringLiteral(" · "));
        const bool overdue = asBool(row.value(QStringLiteral("overdue")));
        const QFont dueFont = vrTabular(11, overdue ? 700 : 500);
        // The second line is laid out from the right: due date, icon, section tag, and the meta
        // text gets the rest. With the due date at x 327 the icon starts at 312, a 40 px tag spans
        // 267 to 307, and the meta text ends at 261.
        const double dueW = textWidth(dueFont, vudizuDueText(row)) + 2;
        const double dueX = right - dueW;
        vrText(p, QRectF(dueX, top2, dueW, h2), vudizuDueText(row), dueFont, vudizuDueColor(row));
        paintIcon(p, QRectF(dueX - 15, top2 + 3, 12, 12), QStringLiteral("event"), gy::lightGrey, 12);
        const QFont tagFont = uiFont(10, 700);
        const double tagW = vrStr(row, "section_label").isEmpty() ? 0 : textWidth(tagFont, vrStr(row, "section_label")) + 11;
        vrSecTag(p, dueX - 20 - tagW, top2 + h2 / 2, row);
        vrText(p, QRectF(x0, top2, dueX - 26 - tagW - x0, h2), meta, uiFont(11.5), gy::grey);
    }
    p.restore();
}

// ---- quote rows -----------------------------------------------------------------------------

QSize VudizuQuoteDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.data(VudizuRowsModel::RowRole).isValid()) return QSize(option.rect.width(), 88);  // room for the new-quote button
    const QJsonObject row = index.data(VudizuRowsModel::RowRole).value<QJsonObject>();
    if (wide_) return QSize(option.rect.width(), 60);
    // Must agree with the condition for the third line in paint(). That line starts 50 px down and
    // is 16 px high, so a 56 px row would not hold it.
    const bool third = !vrStr(row, "blocked").isEmpty() || row.value(QStringLiteral("review")).isObject();
    return QSize(option.rect.width(), third ? 76 : 56);
}

void VudizuQuoteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.data(VudizuRowsModel::RowRole).isValid()) {
        // Returns before the painter is saved, so there is nothing to restore.
        painter->fillRect(option.rect, Qt::white);
        return;
    }
    QPainter& p = *painter;
    p.save();
    smooth(p);
    const QRect r = option.rect;
    const QJsonObject row = index.data(VudizuRowsModel::RowRole).value<QJsonObject>();
    const QColor statusColor = gyColor(row.value(QStringLiteral("status_color")), gy::amber);
    // The server's background wins; without one the pill gets a light tint of its own status
    // colour.
    const QColor statusBg = gyColor(row.value(QStringLiteral("status_bg")), vrTint(statusColor, 0.12));
    const QString statusLabel = vrStr(row, "status_label");
    const QString statusIcon = gyFaIcon(vrStr(row, "status_icon"));
    vrFrame(p, r, statusColor, option.state & QStyle::State_MouseOver);
    const QFont caseNoFont = vrTabular(12.5, 700);
    const QString draft = vudizuDraftText(row, labels_);
    const QStringList marks = vudizuReviewMarks(row);
    const auto paintMarks = [&](double x, double cy) {
        const QFont f = uiFont(10, 700);
        for (const QString& m : marks) {
            // Relies on the prefix that vudizuReviewMarks() puts in front of a finished mark.
            const bool done = m.startsWith(QStringLiteral("✓"));
            const QColor c = done ? QColor(0x15, 0x80, 0x3D) : gy::lightGrey;
            const double w = textWidth(f, m) + 10;
            const double h = lineHeight(f) + 2;
            p.setPen(QPen(vrTint(c, 0.6), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(x + 0.5, cy - h / 2, w, h), 4, 4);
            vrText(p, QRectF(x + 5, cy - h / 2, w - 6, h), m, f, c);
            x += w + 4;
        }
        return x;
    };
    const auto paintDraft = [&](double x, double cy) {
        // Written as 0.0 because both returns of the lambda must have the same deduced type.
        if (draft.isEmpty()) return 0.0;
        const QFont f = uiFont(10, 700);
        const double w = textWidth(f, draft) + 10, h = lineHeight(f) + 2;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFE, 0xF3, 0xC7));
        p.drawRoundedRect(QRectF(x, cy - h / 2, w, h), 4, 4);
        vrText(p, QRectF(x + 5, cy - h / 2, w - 6, h), draft, f, QColor(0x92, 0x40, 0x0E));
        return w + 4;
    };
    const QColor marginColor = gyColor(row.value(QStringLiteral("margin_color")), gy::darkText);
    if (wide_) {
        const auto cols = vudizuColumnRanges(vudizuQuoteColumns(), r.width());
        const auto colRect = [&](int i) { return QRectF(r.left() + cols[i].first, r.top(), cols[i].second, r.height()); };
        const double cy = r.top() + r.height() / 2.0;
        const bool hasMarks = !marks.isEmpty();
        // With review marks the pill moves up 10 px and the marks are centred 11 px below the
        // middle; alone it stays centred.
        vrPill(p, colRect(0).left(), hasMarks ? cy - 10 : cy, cols[0].second, statusLabel, statusColor, statusBg, statusIcon);
        if (hasMarks) paintMarks(colRect(0).left(), cy + 11);
        vrText(p, colRect(1), vrStr(row, "case_no"), caseNoFont, gy::amber);
        const QRectF t = colRect(2);
        const QFont titleFont = uiFont(13.5, 600);
        const QString sub = vudizuJoin({vrStr(row, "responsible"), vrStr(row, "blocked")}, QStringLiteral(" · "));
        // Title and second line take 20 + 1 + 16 = 37 px, so the block starts 19 px above the
        // middle; a lone title of 20 px starts 10 px above.
        const double top = sub.isEmpty() ? cy - 10 : cy - 19;
        // The 14 is the tag's own padding of 10 plus the gap of 4 before it. Taking it off the
        // title's limit keeps the tag inside the column.
        const double draftW = draft.isEmpty() ? 0 : textWidth(uiFont(10, 700), draft) + 14;
        const double titleW = qMin(textWidth(titleFont, vrStr(row, "title")) + 2, t.width() - draftW);
        vrText(p, QRectF(t.left(), top, titleW, 20), vrStr(row, "title"), titleFont, K::ink);
        paintDraft(t.left() + titleW + 4, top + 10);
        if (!sub.isEmpty()) vrText(p, QRectF(t.left(), top + 21, t.width(), 16), sub, uiFont(11), gy::grey);
        paintGyCell2(p, colRect(3), vrStr(row, "client"), vrStr(row, "client_no"));
        paintGyCell2(p, colRect(4), vrStr(row, "end_user"), vrStr(row, "end_user_no"));
        const auto plain = [&](int i, const QString& text, Qt::Alignment a) {
            vrText(p, colRect(i), text.isEmpty() ? QStringLiteral("—") : text, vrTabular(12, 500),
                   text.isEmpty() ? gy::lightGrey : gy::darkText, a);
        };
        plain(5, vrStr(row, "due"), Qt::AlignLeft);
        plain(6, vrStr(row, "amount"), Qt::AlignRight);
        const QString margin = vudizuMarginText(row, true);
        // A missing margin goes through plain() to get the light grey dash rather than the margin
        // colour.
        if (vrStr(row, "margin").isEmpty()) {
            plain(7, QString(), Qt::AlignRight);
        } else {
            const QStringList lines = margin.split(QLatin1Char('\n'));
            const QRectF m = colRect(7);
            // Lines are 16 px high, so two start 16 px above the middle and one starts 8 px above.
            const double y = cy - (lines.size() > 1 ? 16 : 8);
            vrText(p, QRectF(m.left(), y, m.width(), 16), lines.value(0), vrTabular(12, 600), marginColor, Qt::AlignRight);
            if (lines.size() > 1) vrText(p, QRectF(m.left(), y + 16, m.width(), 16), lines.value(1), vrTabular(11, 500), marginColor, Qt::AlignRight);
        }
        plain(8, vrStr(row, "subtotal"), Qt::AlignRight);
        vrText(p, colRect(9), vrStr(row, "created"), vrTabular(11.5, 500), gy::grey, Qt::AlignRight);
    } else {
        const double x0 = r.left() + 14, right = r.right() - 12;
        const double top1 = r.top() + 8;
        const QString no = vrStr(row, "case_no");
        const double noW = textWidth(caseNoFont, no) + 2;
        vrText(p, QRectF(x0, top1, noW, 20), no, caseNoFont, gy::amber);
        const QFont pillFont = uiFont(11, 700);
        const double pillW = statusLabel.isEmpty() ? 0 : qMin(170.0, 16 + (statusIcon.isEmpty() ? 0 : 15) + textWidth(pillFont, statusLabel));
        vrPill(p, right - pillW, top1 + 10, pillW, statusLabel, statusColor, statusBg, statusIcon);
        const double draftW = draft.isEmpty() ? 0 : textWidth(uiFont(10, 700), draft) + 14;
        // The title gets what the number, the draft tag and the pill leave. With right at 387, a
        // pill of 80, no draft and the title starting at 72, that is 227 px, ending 8 px before
        // the pill.
        const double titleRoom = right - pillW - 8 - draftW - (x0 + noW + 8);
        const QFont titleFont = uiFont(13.5, 600);
        const double titleW = qMin(textWidth(titleFont, vrStr(row, "title")) + 2, titleRoom);
        vrText(p, QRectF(x0 + noW + 8, top1, titleW, 20), vrStr(row, "title"), titleFont, K::ink);
        paintDraft(x0 + noW + 8 + titleW + 4, top1 + 10);
        const double top2 = top1 + 22;
        const QString client = vudizuJoin({vrStr(row, "client_no"), vrStr(row, "client")}, QStringLiteral(" "));
        QString meta = vudizuJoin({client, vrStr(row, "responsible"), vrStr(row, "created")}, QStringLiteral(" · "));
        double metaRoom = right - x0;
        // The margin is shown only together with an amount. It sits at the right edge with the
        // amount 8 px before it; the 20 taken from metaRoom is that gap plus 12 px after the meta
        // text.
        if (!vrStr(row, "amount").isEmpty()) {
            const QString money = vrStr(row, "amount");
            const QString m = vudizuMarginText(row, false);
            const QFont mf = vrTabular(11.5, 600);
            const double mw = textWidth(mf, m) + 2, aw = textWidth(mf, money) + 2;
            vrText(p, QRectF(right - mw, top2, mw, 18), m, mf, vrStr(row, "margin").isEmpty() ? gy::lightGrey : marginColor);
            vrText(p, QRectF(right - mw - 8 - aw, top2, aw, 18), money, mf, gy::darkText);
            metaRoom -= mw + aw + 20;
        }
        vrText(p, QRectF(x0, top2, metaRoom, 18), meta, uiFont(11.5), gy::grey);
        if (!vrStr(row, "blocked").isEmpty() || !marks.isEmpty()) {
            const double top3 = top2 + 20;
            const QString blocked = vrStr(row, "blocked");
            const QFont bf = uiFont(11, 500);
            // The blocking text gets at most half the width, so the marks after it keep some room.
            const double bw = blocked.isEmpty() ? 0 : qMin(textWidth(bf, blocked) + 2, (right - x0) / 2);
            if (bw > 0) vrText(p, QRectF(x0, top3, bw, 16), blocked, bf, gy::amber);
            paintMarks(x0 + bw + (bw > 0 ? 8 : 0), top3 + 8);
        }
    }
    p.restore();
}

VudizuTableHead::VudizuTableHead(const QList<VudizuColumn>& columns, int rightFrom, QWidget* parent)
    : QWidget(parent), columns_(columns), rightFrom_(rightFrom) {
    setFixedHeight(32);
}

void VudizuTableHead::setTitles(const QStringList& titles) {
    titles_ = titles;
    update();
}

void VudizuTableHead::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF8, 0xFA, 0xFC));
    p.fillRect(QRect(0, height() - 1, width(), 1), gy::line);
    const auto cols = vudizuColumnRanges(columns_, width());
    p.setFont(GyHead::font());
    p.setPen(gy::grey);
    // Stops at the shorter of the two lists, so the head can be painted before setTitles() was
    // called.
    for (int i = 0; i < cols.size() && i < titles_.size(); ++i) {
        // A negative rightFrom_ leaves the titles left-aligned throughout.
        const Qt::Alignment side = rightFrom_ >= 0 && i >= rightFrom_ ? Qt::AlignRight : Qt::AlignLeft;
        p.drawText(QRect(cols[i].first, 0, cols[i].second, height()), side | Qt::AlignVCenter,
                   elide(GyHead::font(), titles_[i], cols[i].second));
    }
}

QString vudizuCountText(qint64 shown, qint64 all) {
    const QString a = QString::number(shown);
    const QString b = QString::number(all);
    // The Japanese text names the total first: 3 of 12 reads "12件中 3件". That is why each language
    // puts its own string together.
    return quilta::tr(a + QStringLiteral(" de ") + b, b + QStringLiteral("件中 ") + a + QStringLiteral("件"), a + QStringLiteral(" of ") + b);
}

}  // namespace quilta
