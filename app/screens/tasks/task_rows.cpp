/*
 * Draws the rows of a task list by hand, as a table line or as a stacked card depending on wide_,
 * and supplies the flat model behind them. The delegate skips the model's data() and reads the
 * tasks straight from TaskBoardModel, so a view that puts another model type in between gets the
 * fallback height and empty rows. Height and drawing share one routine: sizeHint runs the title
 * painter on a throwaway image, and paintCard repeats the same sums on the real one, so a change
 * to the spacing of one has to be made in the other. Text is cut with QFontMetrics before it is
 * drawn, which keeps long labels inside their cells. The task state supplies translated labels and
 * has to outlive the delegate.
 */
#include "screens/tasks/task_rows.h"

#include "core/text/i18n.h"
#include "screens/tasks/tasks_state.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

namespace quilta {

namespace {

// Sizes are in pixels, not points, because the rows are built from fixed pixel boxes such as 16,
// 18 and 20 px lines.
QFont trFont(int px, int weight) {
    QFont f;
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QColor trAlpha(const QColor& c, double a) {
    QColor out = c;
    out.setAlphaF(a);
    return out;
}

// Lays `text` out in at most `maxLines` lines of `width`, the last one cut with an ellipsis.
QStringList trWrapped(const QString& text, const QFont& font, int width, int maxLines) {
    // Each entry is an untrimmed slice of the text and the slices follow one another without gaps,
    // which the sum below relies on.
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    // One more line is requested while the layout is still open; it is valid when text remains
    // after the last permitted line.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    // A full set of lines has its last one cut even if no text follows, because word wrapping
    // leaves a single word wider than the column unbroken and it would run over the edge.
    if (!lines.isEmpty() && (more || lines.size() == maxLines)) {
        // The joined length is the index of the first unused character. The last line is refilled
        // with everything left, so the ellipsis falls where the width ends and not at the word
        // break: "Buy milk and bread" wrapped after "Buy milk " has 9 characters consumed, and the
        // cut line may read "Buy milk a…".
        const int consumed = int(lines.join(QString()).size());
        const QString rest = lines.last() + (more ? text.mid(consumed) : QString());
        lines.last() = QFontMetrics(font).elidedText(rest.trimmed(), Qt::ElideRight, width);
    }
    return lines;
}

}  // namespace

// ---- model ----

void TaskBoardModel::setTasks(QList<WorkTask> tasks) {
    // The list is swapped inside a model reset, so views drop their indexes and selection and ask
    // for rows and sizes again.
    beginResetModel();
    tasks_ = std::move(tasks);
    endResetModel();
}

// A valid parent has no children, which keeps the model a flat list.
int TaskBoardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(tasks_.size()); }

QVariant TaskBoardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= tasks_.size()) return {};
    const WorkTask& t = tasks_.at(index.row());
    if (role == Qt::DisplayRole) return t.title();
    if (role == Qt::UserRole) return t.id();
    // Qt shows a tooltip that looks like markup as rich text; escaping stops angle brackets in a
    // title from being read as tags.
    if (role == Qt::ToolTipRole) return t.title().toHtmlEscaped();
    return {};
}

// ---- looks ----

TaskBucketLook taskBucketLook(const DorvexTasksState& s, const WorkTask& t) {
    // Maps the task's bucket to pill text, text colour, pill background, icon and icon colour. The
    // icon colour is separate from the text colour: a finished task has green text but a slate
    // icon.
    const QString b = t.bucket();
    const QColor slate(0x64, 0x74, 0x8B);
    if (b == QLatin1String("overdue"))
        return {s.l(QStringLiteral("tasks_bucket_overdue"), "Atrasadas", "期限切れ", "Overdue"), QColor(0xDC, 0x26, 0x26),
                QColor(0xFE, 0xF2, 0xF2), QStringLiteral("error_outline"), QColor(0xDC, 0x26, 0x26)};
    if (b == QLatin1String("today"))
        return {s.l(QStringLiteral("tasks_bucket_today"), "Hoje", "今日", "Today"), QColor(0xEA, 0x58, 0x0C),
                QColor(0xFF, 0xED, 0xD5), QStringLiteral("schedule"), QColor(0xEA, 0x58, 0x0C)};
    if (b == QLatin1String("unscheduled"))
        return {s.l(QStringLiteral("tasks_bucket_unscheduled"), "Sem prazo", "期限なし", "No due date"), slate,
                QColor(0xF1, 0xF5, 0xF9), QStringLiteral("schedule"), slate};
    // A finished task shows its own status label here in place of a deadline phrase.
    if (b == QLatin1String("done"))
        return {t.statusLabel(), QColor(0x05, 0x96, 0x69), QColor(0xEC, 0xFD, 0xF5), QStringLiteral("schedule"), slate};
    // A bucket that matches none of the names above, an empty one included, ends up as on track.
    return {s.l(QStringLiteral("tasks_list_on_track"), "No prazo", "期限内", "On track"), QColor(0x05, 0x96, 0x69),
            QColor(0xEC, 0xFD, 0xF5), QStringLiteral("schedule"), slate};
}

// No value means the row keeps the plain white that paint() falls back to.
std::optional<QColor> taskRowTint(const WorkTask& t) {
    if (t.bucket() == QLatin1String("overdue")) return QColor(0xFD, 0xF2, 0xF2);
    if (t.bucket() == QLatin1String("today")) return QColor(0xFF, 0xF7, 0xED);
    return std::nullopt;
}

// Draws a pill 20 px high and returns the width it took, so a caller can place something after it.
// A text 40 px wide gives a 60 px pill; with maxWidth 40 the pill is 40 px and the text is cut at
// 28.
int paintOutlinePill(QPainter& p, const QPoint& topLeft, const QString& text, const QColor& accent,
                     const QColor& surface, bool capsule, int maxWidth) {
    const QFont f = trFont(10, 800);
    const QFontMetrics fm(f);
    const int w = qMin(maxWidth, fm.horizontalAdvance(text) + 20);
    // The half pixel offset puts the 1 px outline on whole pixels, so antialiasing does not smear
    // it over two.
    const QRectF box(topLeft.x() + 0.5, topLeft.y() + 0.5, w - 1, 19);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(trAlpha(accent, 0.7), 1));
    p.setBrush(surface);
    const double radius = capsule ? box.height() / 2 : 6;
    p.drawRoundedRect(box, radius, radius);
    p.setFont(f);
    p.setPen(accent);
    // The insets of 7 and 4 plus the 1 px taken off the box add up to the 12 subtracted for the
    // cut.
    p.drawText(box.adjusted(7, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(text, Qt::ElideRight, w - 12));
    p.restore();
    return w;
}

// ---- delegate ----

TaskRowDelegate::TaskRowDelegate(const DorvexTasksState& state, QObject* parent) : QStyledItemDelegate(parent), state_(state) {}

// Table rows have a fixed height. A card's height depends on how its title wraps at rowWidth_, so
// that value has to match the width the row is painted at, or the lines counted here differ from
// those drawn.
QSize TaskRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    if (wide_) return {rowWidth_, kTableRowHeight};
    const auto* model = qobject_cast<const TaskBoardModel*>(index.model());
    if (!model || index.row() >= model->tasks().size()) return {rowWidth_, kCardRowHeight};
    // The title block decides the height of a card row: measure it on a scratch image.
    const QRect r(0, 0, rowWidth_, kCardRowHeight);
    const QRect inner = r.adjusted(14, 12, -14, -12);
    // One pixel is enough: the drawing is clipped away and what counts is the returned bottom
    // edge.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    const int bottom = paintTitleBlock(p, QRect(inner.left(), inner.top(), actionsRect(r).left() - 10 - inner.left(), 80),
                                       model->tasks().at(index.row()), 4);
    return {rowWidth_, qMax(bottom, inner.top() + 40) + 8 + 32 + 50 + 12};
}

// Returns six cells: title, person, priority, due, status and actions. The first five share what
// is left after the fixed actions cell and the padding; in a row too narrow for that they shrink
// to zero width.
QList<QRect> TaskRowDelegate::tableColumns(const QRect& r) {
    const int pad = 12;
    const int flexible = qMax(0, r.width() - kActionsWidth - 2 * pad);
    const int weights[] = {34, 16, 17, 17, 11};
    QList<QRect> out;
    int x = r.left() + pad;
    for (int w : weights) {
        // The weights add up to 95. Division rounds down, so 1000 px become 357, 168, 178, 178 and
        // 115, and the 4 px left over stay empty before the actions cell.
        const int width = flexible * w / 95;
        out.append(QRect(x, r.top(), width, r.height()));
        x += width;
    }
    // The actions cell is placed from the right edge, which keeps the rounding loss away from it.
    // QRect::right() is the last pixel inside the rectangle, hence the + 1.
    out.append(QRect(r.right() - pad - kActionsWidth + 1, r.top(), kActionsWidth, r.height()));
    return out;
}

// The 30 px square of the menu button. The title measuring and the card painting both take their
// right limit from it.
QRect TaskRowDelegate::actionsRect(const QRect& r) const {
    if (wide_) {
        const QRect col = tableColumns(r).last();
        return QRect(col.right() - 30, r.top() + 12, 30, 30);
    }
    return QRect(r.right() - 12 - 30, r.top() + 12, 30, 30);
}

// Paints the whole row without calling the base class, so selection and focus get no look of their
// own.
void TaskRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const TaskBoardModel*>(index.model());
    if (!model || index.row() >= model->tasks().size()) return;
    const WorkTask& t = model->tasks().at(index.row());
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(option.rect, taskRowTint(t).value_or(QColor(Qt::white)));
    // The hover colour is nearly transparent and goes over the tint, so an overdue or due-today
    // row keeps its colour under the pointer.
    if (option.state & QStyle::State_MouseOver) p.fillRect(option.rect, QColor(0x0F, 0x17, 0x2A, 10));
    if (wide_) paintTable(p, option.rect, t);
    else paintCard(p, option.rect, t);
    p.setPen(QColor(0xE2, 0xE8, 0xF0));
    // Table rows carry their divider at the bottom, cards at the top.
    if (wide_) p.drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    else p.drawLine(option.rect.topLeft(), option.rect.topRight());
    p.restore();
}

// Returns the y coordinate just below the block, not its height. The height of `r` is not read, so
// a long title may run past it. Pen, brush and font are left changed; the caller restores them.
int TaskRowDelegate::paintTitleBlock(QPainter& p, const QRect& r, const WorkTask& t, int maxLines) const {
    // Scope badge, "#id", then the title; the description on one line below.
    const bool personal = t.personal();
    const QColor scope = personal ? QColor(0x7C, 0x3A, 0xED) : QColor(0x0A, 0x58, 0xCA);
    QString scopeText = t.scopeLabel();
    if (scopeText.isEmpty()) scopeText = personal ? quilta::tr("Pessoal", "個人", "Personal") : quilta::tr("Oficial", "公式", "Official");
    const QFont badgeFont = trFont(10, 700);
    const QFontMetrics bfm(badgeFont);
    // The badge takes at most half the width, leaving room for the id and title. Of the 26 extra
    // pixels, 20 hold the icon and 4 the right margin.
    const int badgeW = qMin(r.width() / 2, bfm.horizontalAdvance(scopeText) + 26);
    const QRectF badge(r.left() + 0.5, r.top() + 1.5, badgeW, 18);
    p.setPen(QPen(trAlpha(scope, 0.35), 1));
    p.setBrush(trAlpha(scope, 0.07));
    p.drawRoundedRect(badge, 5, 5);
    paintIcon(p, QRectF(badge.left() + 4, badge.top() + 2, 14, 14), personal ? QStringLiteral("lock") : QStringLiteral("public"),
              scope, 12);
    p.setFont(badgeFont);
    p.setPen(scope);
    p.drawText(badge.adjusted(20, 0, -4, 0), Qt::AlignVCenter, bfm.elidedText(scopeText, Qt::ElideRight, badgeW - 24));

    const QFont idFont = trFont(12, 700);
    // The trailing space is measured with the number and makes the gap before the title.
    const QString idText = QStringLiteral("#") + QString::number(t.id()) + QLatin1Char(' ');
    const int idX = int(badge.right()) + 6;
    p.setFont(idFont);
    p.setPen(QColor(0x94, 0xA3, 0xB8));
    p.drawText(QRect(idX, r.top(), r.right() - idX, 20), Qt::AlignVCenter, idText);
    const int titleX = idX + QFontMetrics(idFont).horizontalAdvance(idText);

    const QFont titleFont = trFont(14, 700);
    const QFontMetrics tfm(titleFont);
    p.setFont(titleFont);
    p.setPen(QColor(0x0F, 0x17, 0x2A));
    // The first line runs after the badge, the rest under it.
    const QStringList first = trWrapped(t.title(), titleFont, qMax(20, r.right() - titleX), 1);
    int y = r.top();
    if (!first.isEmpty()) {
        const QString line0 = first.first();
        // An ellipsis means the title did not fit beside the badge.
        const bool cut = line0.endsWith(QChar(0x2026));
        // With a single line allowed there is nowhere to move to, so the cut title stays beside
        // the badge.
        if (!cut || maxLines == 1) {
            p.drawText(QRect(titleX, y, r.right() - titleX, 20), Qt::AlignVCenter, line0);
            const QString rest = t.title().mid(line0.size()).trimmed();
            y += 20;
            if (!rest.isEmpty() && maxLines > 1)
                for (const QString& line : trWrapped(rest, titleFont, r.width(), maxLines - 1)) {
                    p.drawText(QRect(r.left(), y, r.width(), tfm.height()), Qt::AlignVCenter, line);
                    y += tfm.height();
                }
        } else {
            // Words too long for the first line start below the badge.
            y += 20;
            // The whole title is laid out again from its start at full width. The badge row counts
            // as one line, so a limit of 4 leaves three here.
            for (const QString& line : trWrapped(t.title(), titleFont, r.width(), maxLines - 1)) {
                p.drawText(QRect(r.left(), y, r.width(), tfm.height()), Qt::AlignVCenter, line);
                y += tfm.height();
            }
        }
    }
    QString desc = t.description();
    // The pair is replaced first, so a Windows line break becomes one space and not two.
    desc.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (!desc.isEmpty()) {
        const QFont df = trFont(12, 400);
        p.setFont(df);
        p.setPen(QColor(0x64, 0x74, 0x8B));
        p.drawText(QRect(r.left(), y + 2, r.width(), 16), Qt::AlignVCenter,
                   QFontMetrics(df).elidedText(desc, Qt::ElideRight, r.width()));
        y += 18;
    }
    return y;
}

// Centres the avatar in the height of `r` and puts the name 8 px to its right. An empty name
// stands for nobody assigned: a grey disc with dashes, and a lighter label in place of the name.
void TaskRowDelegate::paintPerson(QPainter& p, const QRect& r, const QString& name, const QString& photo, int size,
                                  int font) const {
    const int top = r.top() + (r.height() - size) / 2;
    QString text = name;
    QFont f = trFont(font, name.isEmpty() ? 500 : 700);
    if (name.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE2, 0xE8, 0xF0));
        p.drawEllipse(QRectF(r.left(), top, size, size));
        p.setFont(trFont(size / 2, 700));
        p.setPen(QColor(0x94, 0xA3, 0xB8));
        p.drawText(QRectF(r.left(), top, size, size), Qt::AlignCenter, QStringLiteral("--"));
        text = state_.l(QStringLiteral("task_unassigned"), "Sem responsável", "未割当", "Unassigned");
        p.setPen(QColor(0x94, 0xA3, 0xB8));
    } else {
        AvatarSpec look;
        look.avatarUrl = photo;
        look.name = name;
        look.px = size;
        paintAvatar(p, QPointF(r.left(), top), look, avatarPhoto(look, p.device() ? p.device()->devicePixelRatioF() : 1.0));
        p.setPen(QColor(0x1E, 0x29, 0x3B));
    }
    p.setFont(f);
    const QRect textRect(r.left() + size + 8, r.top(), r.width() - size - 8, r.height());
    p.drawText(textRect, Qt::AlignVCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, textRect.width()));
}

// The pill fills the top 20 px, and the creator's line starts at 26 and ends at 42, inside the 44
// px a card reserves.
void TaskRowDelegate::paintPrio(QPainter& p, const QRect& r, const WorkTask& t) const {
    paintOutlinePill(p, r.topLeft(), t.priorityLabel().toUpper(), QColor::fromRgba(t.priorityAccent()),
                     QColor::fromRgba(t.prioritySurface()), false, r.width());
    AvatarSpec look;
    look.avatarUrl = t.creatorPhoto();
    look.name = t.creatorName();
    look.px = 16;
    const int y = r.top() + 26;
    paintAvatar(p, QPointF(r.left(), y), look, avatarPhoto(look, 1.0));
    const QString lead = quilta::tr("Criado em: ", "作成: ", "Created: ");
    const QFont small = trFont(11, 400);
    const QFont bold = trFont(11, 700);
    const int x = r.left() + 22;
    const int leadW = QFontMetrics(small).horizontalAdvance(lead);
    p.setFont(small);
    p.setPen(QColor(0x64, 0x74, 0x8B));
    p.drawText(QRect(x, y, r.right() - x, 16), Qt::AlignVCenter, QFontMetrics(small).elidedText(lead, Qt::ElideRight, r.right() - x));
    // The date is skipped once the lead text has used up the width, since its box would have no
    // room left.
    if (x + leadW < r.right()) {
        p.setFont(bold);
        p.setPen(QColor(0x33, 0x41, 0x55));
        p.drawText(QRect(x + leadW, y, r.right() - x - leadW, 16), Qt::AlignVCenter,
                   QFontMetrics(bold).elidedText(t.createdLabel(), Qt::ElideRight, r.right() - x - leadW));
    }
}

// With a due label the pill sits 24 px down and ends at 44, exactly the height a card gives this
// block. Without one it moves up to the top.
void TaskRowDelegate::paintDue(QPainter& p, const QRect& r, const WorkTask& t) const {
    const TaskBucketLook look = taskBucketLook(state_, t);
    int y = r.top();
    if (!t.dueLabel().isEmpty()) {
        paintIcon(p, QRectF(r.left(), y + 1, 16, 16), look.icon, look.iconColor, 14);
        const QFont f = trFont(12, 600);
        p.setFont(f);
        p.setPen(QColor(0x33, 0x41, 0x55));
        p.drawText(QRect(r.left() + 20, y, r.width() - 20, 18), Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(t.dueLabel(), Qt::ElideRight, r.width() - 20));
        y += 24;
    }
    paintOutlinePill(p, QPoint(r.left(), y), look.text.toUpper(), look.fg, look.bg, true, r.width());
}

void TaskRowDelegate::paintActions(QPainter& p, const QRect& box) const {
    p.setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    paintIcon(p, QRectF(box).adjusted(6, 6, -6, -6), QStringLiteral("more_vert"), QColor(0x47, 0x55, 0x69), 18);
}

// Applies the same 12 and 10 px insets as paintTable, so it expects the full row rectangle;
// passing an inset one would shift the title twice.
QRect TaskRowDelegate::tableTitleRect(const QRect& rowRect) { return tableColumns(rowRect.adjusted(0, 12, 0, -10))[0].adjusted(0, 0, -12, 0); }

int TaskRowDelegate::paintTableTitle(QPainter& p, const QRect& rowRect, const WorkTask& t) const {
    // The row's height is fixed: three title lines, or two above the description's line.
    const QString desc = t.description().trimmed();
    // The limit includes the badge row: 3 gives a long title two lines below the badge, 2 gives it
    // one and leaves the space for the description.
    return paintTitleBlock(p, tableTitleRect(rowRect), t, desc.isEmpty() ? 3 : 2);
}

void TaskRowDelegate::paintTable(QPainter& p, const QRect& r, const WorkTask& t) const {
    // The columns are inset here, while the title and the actions get the full row because they
    // add their own offsets.
    const QList<QRect> cols = tableColumns(r.adjusted(0, 12, 0, -10));
    paintTableTitle(p, r, t);
    paintPerson(p, QRect(cols[1].left(), cols[1].top(), cols[1].width() - 10, 26), t.assignedName(), t.assignedPhoto(), 26, 13);
    paintPrio(p, cols[2].adjusted(0, 0, -10, 0), t);
    paintDue(p, cols[3].adjusted(0, 0, -10, 0), t);
    paintOutlinePill(p, cols[4].topLeft(), t.statusLabel().toUpper(), QColor::fromRgba(t.statusAccent()),
                     QColor::fromRgba(t.statusSurface()), true, cols[4].width() - 4);
    paintActions(p, actionsRect(r));
}

void TaskRowDelegate::paintCard(QPainter& p, const QRect& r, const WorkTask& t) const {
    const QRect inner = r.adjusted(14, 12, -14, -12);
    const QRect actions = actionsRect(r);
    const int bottom = paintTitleBlock(p, QRect(inner.left(), inner.top(), actions.left() - 10 - inner.left(), 80), t, 4);
    // The block counts as at least 40 px tall, so the next line starts below the menu button even
    // when the title is short. This sum and the steps after it have to agree with sizeHint.
    int y = qMax(bottom, inner.top() + 40) + 8;
    paintPerson(p, QRect(inner.left(), y, 170, 22), t.assignedName(), t.assignedPhoto(), 22, 12);
    // The pill starts 10 px after the person's 170 px box, and the extra 1 px centres its 20 px in
    // the 22 px line.
    paintOutlinePill(p, QPoint(inner.left() + 180, y + 1), t.statusLabel().toUpper(), QColor::fromRgba(t.statusAccent()),
                     QColor::fromRgba(t.statusSurface()), true, qMax(40, inner.width() - 180));
    y += 32;
    // The lower part is split in two with an 8 px gap: an inner width of 372 gives the priority
    // 178 px and starts the due block at 186.
    const int half = inner.width() / 2;
    paintPrio(p, QRect(inner.left(), y, half - 8, 44), t);
    paintDue(p, QRect(inner.left() + half, y, inner.width() - half, 44), t);
    paintActions(p, actions);
}

}  // namespace quilta
