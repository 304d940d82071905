/*
 * Presents groups of calls as list rows and paints them. The model holds the groups and the id of
 * the selected call, and the first record of a group stands for the whole row in title, selection
 * and drawing. The delegate knows nothing of the groups: it gets record, count and selection
 * through the model's roles, so data() and paint() have to be changed together.
 */
#include "calls/screens/calls_list_model.h"

#include "calls/screens/call_history_look.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyle>

#include <cmath>

namespace quilta {

CallsListModel::CallsListModel(QObject* parent) : QAbstractListModel(parent) {}

// The selected id is left alone. Because selection is held by id and not by row, it finds its call
// again after the groups are replaced.
void CallsListModel::setGroups(QList<QList<CallRecord>> groups) {
    beginResetModel();
    groups_ = std::move(groups);
    endResetModel();
}

void CallsListModel::setSelectedId(qint64 id) {
    if (id == selectedId_) return;
    selectedId_ = id;
    // The rows of the old and the new id are not looked up; the whole range is reported, limited
    // to the one role. An empty model has no valid index to report.
    if (!groups_.isEmpty()) emit dataChanged(index(0), index(int(groups_.size()) - 1), {SelectedRole});
}

// A row out of range or an empty group gives a default record, so callers need no check of their
// own.
CallRecord CallsListModel::recordAt(int row) const {
    if (row < 0 || row >= groups_.size() || groups_[row].isEmpty()) return {};
    return groups_[row].first();
}

int CallsListModel::countAt(int row) const { return row < 0 || row >= groups_.size() ? 0 : int(groups_[row].size()); }

QString CallsListModel::titleOf(const CallRecord& record, int count) {
    // Three calls in a group add " (3)" to the name; a single call shows the name alone.
    return count > 1 ? record.name() + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')') : record.name();
}

int CallsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(groups_.size()); }

QVariant CallsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= groups_.size()) return {};
    const CallRecord r = recordAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return titleOf(r, countAt(index.row()));
    case RecordRole:
        return QVariant(r.map());
    case CountRole:
        return countAt(index.row());
    case SelectedRole:
        // The lower bound keeps a record without a real id from looking selected when selectedId_
        // happens to hold the same value.
        return r.id() >= 1 && r.id() == selectedId_;
    default:
        return {};
    }
}

// ---- Painting --------------------------------------------------------------------------------

namespace {

QFont callRowTitleFont() { return uiFont(13, 600); }
QFont callRowSubFont() { return uiFont(12); }
QFont callRowDateFont() { return uiFont(11.5); }

}  // namespace

QSize CallsRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The rect can still be empty when the view asks for a size, hence the fallback width.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 320, CallsListModel::kRowHeight);
}

void CallsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    smooth(p);
    const QRectF box = QRectF(option.rect).adjusted(6, 2, -6, -2);
    const CallRecord r(index.data(CallsListModel::RecordRole).toJsonObject());
    const int count = index.data(CallsListModel::CountRole).toInt();
    const bool selected = index.data(CallsListModel::SelectedRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (selected || hovered) {
        // Selection wins over hover, in colour as well as in strength, when a row has both.
        QColor tint = selected ? uiTheme().scheme.primary : Tone::slate500;
        tint.setAlphaF(selected ? 0.08 : 0.05);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(box, 10, 10);
    }
    AvatarSpec a;
    a.avatarUrl = callAvatarUrl(r);
    a.name = r.name();
    a.seed = r.avatarSeed();
    a.size = AvatarSize::md;
    const double d = a.dim();
    const double left = box.left() + 10;
    paintAvatar(p, QPointF(left, box.center().y() - d / 2), a, avatarPhoto(a, option.widget ? option.widget->devicePixelRatioF() : 1.0));

    const double dateW = 104;
    const double x = left + d + 12;
    const double right = box.right() - 10;
    // The date column is reserved first and the texts get the rest. With a row 320 wide and an
    // avatar of 40, x is 68 and `right` 304, which leaves 304 - 104 - 8 - 68 = 124. A very narrow
    // row gives 0 instead of a negative width.
    const double textW = std::max(0.0, right - dateW - 8 - x);
    const QColor accent = callAccent(r);
    const bool missed = r.missed();

    const QFont tf = callRowTitleFont();
    const QFont sf = callRowSubFont();
    const double th = lineHeight(tf);
    const double sh = lineHeight(sf);
    // Title, 2 px gap and subtitle are centred as one block: heights of 17 and 16 make 35, so the
    // title starts 17.5 above the middle.
    const double top = box.center().y() - (th + sh + 2) / 2;
    p.setFont(tf);
    p.setPen(missed ? QColor(Tone::danger) : QColor(Tone::ink));
    p.drawText(QRectF(x, top, textW, th), Qt::AlignLeft | Qt::AlignVCenter,
               elide(tf, CallsListModel::titleOf(r, count), textW));

    const double iconPx = 15;
    paintIcon(p, QRectF(x, top + th + 2 + (sh - iconPx) / 2, iconPx, iconPx), callDirectionIcon(r), accent, iconPx);
    p.setFont(sf);
    p.setPen(Tone::slate500);
    const double subX = x + iconPx + 4;
    // The subtitle gives up the icon's 15 px and the 4 px gap, so it ends at the same right edge
    // as the title.
    p.drawText(QRectF(subX, top + th + 2, std::max(0.0, textW - iconPx - 4), sh), Qt::AlignLeft | Qt::AlignVCenter,
               elide(sf, callSubtitle(r, true), std::max(0.0, textW - iconPx - 4)));

    const QFont df = callRowDateFont();
    p.setFont(df);
    p.setPen(Tone::slate500);
    // Spans the full height of the row, so a date too wide for the column can wrap between day and
    // time and still be centred.
    const QRectF dateBox(right - dateW, box.top(), dateW, box.height());
    p.drawText(dateBox, Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, callDateText(r.started()));
    p.restore();
}

}  // namespace quilta
