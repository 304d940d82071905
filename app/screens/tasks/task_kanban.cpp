/*
 * Draws the task board as columns of cards, one per person, and turns a drag from one column to
 * another into a reassignment. KanbanBoardView reads the board out of the shared state once, in
 * its constructor, and builds a KanbanColumnView for each column that has items; each column
 * builds its own cards. A dragged card carries its task id as mime data, the column under it
 * decides whether to take it, and the drop climbs by signal to the board view, which starts the
 * reassignment. Taps and create requests climb the same way. During a drag the views change only
 * their look, through liftCards.
 */
#include "screens/tasks/task_kanban.h"

#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "screens/tasks/task_rows.h"
#include "screens/tasks/tasks_state.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Inset of the card's content on all four sides. The height sum and the painting both use it, so
// one change moves them together.
constexpr int kKbPad = 12;

// Starts from the application font, so the family follows the app while size and weight are set
// here. `weight` is on the QFont::Weight scale, where 400 is normal and 700 bold.
QFont kbFont(int px, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QColor kbAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Lines of `text` in `font`: the first `firstWidth` wide, the others `width`; the last kept line
// ends in an ellipsis when text is left over.
QStringList kbLines(const QString& text, const QFont& font, int firstWidth, int width, int maxLines) {
    QStringList out;
    if (text.isEmpty()) return out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int consumed = 0;
    // Stops at `maxLines` or when the layout has no text left. `consumed` ends up as the index
    // just past the last kept line, which is how leftover text is noticed below.
    while (out.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(out.isEmpty() ? qMax(10, firstWidth) : qMax(10, width));
        out << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // The last kept line gets all the remaining text appended and is then cut to its width. With
    // two lines allowed, 40 characters and breaks at 15 and 30, `consumed` is 30, so the second
    // line becomes characters 15 to 29, a space and 30 to 39, elided. When a single line was kept,
    // it is also the first one, hence `firstWidth`.
    if (consumed < text.size() && !out.isEmpty()) {
        const QFontMetrics fm(font);
        const int w = out.size() == 1 ? firstWidth : width;
        out.last() = fm.elidedText(out.last() + QStringLiteral(" ") + text.mid(consumed).trimmed(), Qt::ElideRight, w);
    }
    return out;
}

// Colours that depend on how close the due date is: `due` for the due tag's text and its faint
// fill, `border` for the card's outline.
struct KbLook {
    QColor due;
    QColor border;
};

// Red for "overdue", orange for "today"; every other bucket, an empty one included, gets the
// neutral grey.
KbLook kbLook(const QString& bucket) {
    if (bucket == QLatin1String("overdue")) return {QColor(0xDC, 0x26, 0x26), QColor(0xFE, 0xCA, 0xCA)};
    if (bucket == QLatin1String("today")) return {QColor(0xF9, 0x73, 0x16), QColor(0xFE, 0xD7, 0xAA)};
    return {QColor(0x64, 0x74, 0x8B), QColor(0xE2, 0xE8, 0xF0)};
}

}  // namespace

// Moving cards needs both rights. The result decides whether columns accept drops and whether
// cards can be dragged.
bool kanbanRearrange(const TasksBoard& board) { return board.canEdit() && board.canKanban(); }

// Columns without items are left out, so a person with no tasks has no column here and cannot be a
// drop target. The board's order is kept.
QList<KanbanColumn> kanbanShownColumns(const TasksBoard& board) {
    QList<KanbanColumn> out;
    for (const KanbanColumn& c : board.kanban())
        if (!c.items().isEmpty()) out.append(c);
    return out;
}

// Refuses a drop that would change nothing: a task assigned to user 3 is turned down by column 3
// and taken by column 5. An id this board does not hold is accepted, since there is no assignee to
// compare with.
bool kanbanAccepts(const TasksBoard& board, const KanbanColumn& column, qint64 taskId, bool rearrange) {
    if (!rearrange) return false;
    const std::optional<WorkTask> task = board.byId(taskId);
    if (!task) return true;
    return task->assignedId() != column.userId();
}

// The id travels as decimal text, 42 as "42", and kanbanPayload reads it back. The caller owns the
// returned object until it hands it on, as the drag does through setMimeData.
QMimeData* kanbanMime(qint64 taskId) {
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kKanbanMime), QByteArray::number(taskId));
    return mime;
}

// None for null data, for data of another format and for text that is not a whole number, so drags
// from elsewhere are filtered out before any id is compared.
std::optional<qint64> kanbanPayload(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(QLatin1String(kKanbanMime))) return std::nullopt;
    bool ok = false;
    const qint64 id = QString::fromLatin1(mime->data(QLatin1String(kKanbanMime))).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return id;
}

// Paints the badge and returns the width it took, at most `maxWidth`. Painter state is saved and
// restored, so the caller's font, pen and brush survive. The half-pixel offset puts the 1 px
// outline on whole pixels.
int paintScopeBadge(QPainter& p, const QPoint& topLeft, const WorkTask& t, int maxWidth) {
    const bool personal = t.personal();
    const QColor scope = personal ? QColor(0x7C, 0x3A, 0xED) : QColor(0x0A, 0x58, 0xCA);
    QString text = t.scopeLabel();
    if (text.isEmpty()) text = personal ? quilta::tr("Pessoal", "個人", "Personal") : quilta::tr("Oficial", "公式", "Official");
    const QFont f = kbFont(10, 700);
    const QFontMetrics fm(f);
    // 26 is the 20 px left of the text, which holds the icon, plus 4 px on the right and 2 spare.
    // A label 40 px wide gives a badge of 66; a longer one is capped and its text elided.
    const int w = qMin(maxWidth, fm.horizontalAdvance(text) + 26);
    const QRectF badge(topLeft.x() + 0.5, topLeft.y() + 0.5, w - 1, 18);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kbAlpha(scope, 0.35), 1));
    p.setBrush(kbAlpha(scope, 0.07));
    p.drawRoundedRect(badge, 5, 5);
    paintIcon(p, QRectF(badge.left() + 4, badge.top() + 2, 14, 14), personal ? QStringLiteral("lock") : QStringLiteral("public"), scope,
              12);
    p.setFont(f);
    p.setPen(scope);
    p.drawText(badge.adjusted(20, 0, -4, 0), Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, w - 24));
    p.restore();
    return w;
}

// ---- KanbanCard ----

KanbanCard::KanbanCard(WorkTask task, bool secondary, bool lifted, const TasksBoard& board, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), secondary_(secondary), lifted_(lifted) {
    setObjectName(QStringLiteral("kanbanCard-") + QString::number(task_.id()));
    // Read now because the card does not keep the board. dragImage copies it over for the same
    // reason.
    sourceCaption_ = board.l(QStringLiteral("tasks_source_label"), QStringLiteral("Origem"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height depends on how the texts wrap, so the layout has to ask heightForWidth for the
    // width it really gives.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setToolTip(task_.title().toHtmlEscaped());
}

// A lifted card merely loses its shadow. Its size stays the same, so a repaint is enough and the
// column is not laid out again, which matters in the middle of a drag.
void KanbanCard::setLifted(bool lifted) {
    if (lifted_ == lifted) return;
    lifted_ = lifted;
    update();
}

// `dragState` is called with the task's id when a drag starts and with none when it has ended.
void KanbanCard::setDraggable(bool draggable, std::function<void(std::optional<qint64>)> dragState) {
    draggable_ = draggable;
    dragState_ = std::move(dragState);
    setCursor(draggable ? Qt::OpenHandCursor : Qt::PointingHandCursor);
}

// Two people or more make a row. Six give 4 avatars, " +2" and "★ 6"; four give 4 avatars and no
// "+" text. `avatars` is at most the number of participants, and the painting relies on that when
// it indexes the list.
std::optional<KanbanCard::Participants> KanbanCard::participantsRow(const WorkTask& task) {
    const int n = int(task.participants().size());
    if (n < 2) return std::nullopt;
    Participants out;
    out.avatars = qMin(4, n);
    if (n > 4) out.more = QStringLiteral(" +") + QString::number(n - 4);
    out.star = QStringLiteral("★ ") + QString::number(n);
    return out;
}

QSize KanbanCard::sizeHint() const { return {236, heightForWidth(236)}; }

int KanbanCard::heightForWidth(int width) const { return layoutHeight(width, nullptr); }

// Lays the card out at `width`; paints it too when a painter is given. The height.
int KanbanCard::layoutHeight(int width, QPainter* p) const {
    // One function both measures and paints, so the two cannot drift apart. Each step of `y` must
    // stay outside the `if (p)` blocks: a step made only while painting would leave the measured
    // height too small and cut the card off at the bottom.
    const KbLook look = kbLook(task_.bucket());
    const int inner = width - 2 * kKbPad;
    int y = kKbPad;
    if (p) {
        // The 30 px kept free hold the 22 px tag and a gap of 8. On a card 240 wide, `inner` is
        // 216 and the badge ends at 198 at the latest, while the tag starts at 206.
        paintScopeBadge(*p, QPoint(kKbPad, y), task_, inner - 30);
        if (secondary_) {
            const QColor purple(0x7C, 0x3A, 0xED);
            const QRectF tag(width - kKbPad - 22, y, 22, 18);
            p->setPen(Qt::NoPen);
            p->setBrush(kbAlpha(purple, 0.10));
            p->drawRoundedRect(tag, 5, 5);
            p->setFont(kbFont(11, 800));
            p->setPen(purple);
            p->drawText(tag, Qt::AlignCenter, QStringLiteral("副"));
        }
    }
    y += 18 + 8;
    // "#id " then the title, three lines at most.
    const QFont idFont = kbFont(11, 700);
    const QFont titleFont = kbFont(13, 700);
    const QString idText = QStringLiteral("#") + QString::number(task_.id()) + QLatin1Char(' ');
    const int idW = QFontMetrics(idFont).horizontalAdvance(idText);
    // The first line is shorter because the id stands before it. With `inner` 216 and an id 30 px
    // wide, the first line gets 186 and the next two the full 216.
    const QStringList title = kbLines(task_.title(), titleFont, inner - idW, inner, 3);
    const int lineH = QFontMetrics(titleFont).height() + 1;
    if (p) {
        p->setFont(idFont);
        p->setPen(QColor(0x94, 0xA3, 0xB8));
        p->drawText(QRect(kKbPad, y, idW, lineH), Qt::AlignVCenter | Qt::AlignLeft, idText);
        p->setFont(titleFont);
        p->setPen(QColor(0x0F, 0x17, 0x2A));
        for (int i = 0; i < title.size(); ++i)
            p->drawText(QRect(kKbPad + (i == 0 ? idW : 0), y + i * lineH, inner, lineH), Qt::AlignVCenter | Qt::AlignLeft, title[i]);
    }
    // An empty title yields no lines, but the id is still drawn, so one line of height is kept for
    // it.
    y += qMax(1, int(title.size())) * lineH + 4;
    // Line breaks become spaces so that the two lines hold as much text as they can. "\r\n" goes
    // first; otherwise its "\r" would stay behind in the text.
    const QString description = QString(task_.description()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!description.trimmed().isEmpty()) {
        const QFont f = kbFont(12, 400);
        const QStringList lines = kbLines(description, f, inner, inner, 2);
        const int h = QFontMetrics(f).height();
        if (p) {
            p->setFont(f);
            p->setPen(QColor(0x64, 0x74, 0x8B));
            for (int i = 0; i < lines.size(); ++i) p->drawText(QRect(kKbPad, y + i * h, inner, h), Qt::AlignVCenter, lines[i]);
        }
        y += int(lines.size()) * h + 4;
    }
    if (!task_.sourceLabel().isEmpty()) {
        const QFont f = kbFont(11, 600);
        const int h = QFontMetrics(f).height();
        if (p) {
            p->setFont(f);
            p->setPen(QColor(0x25, 0x63, 0xEB));
            p->drawText(QRect(kKbPad, y, inner, h), Qt::AlignVCenter,
                        QFontMetrics(f).elidedText(sourceCaption_ + QStringLiteral(": ") + task_.sourceLabel(), Qt::ElideRight, inner));
        }
        y += h + 4;
    }
    // The row takes 26 px when present and nothing otherwise. Avatars are 18 px wide and 20 apart,
    // and `x` runs on from them to the "+" text and the star.
    if (const std::optional<Participants> row = participantsRow(task_)) {
        if (p) {
            const QList<WorkPerson> people = task_.participants();
            int x = kKbPad;
            for (int i = 0; i < row->avatars; ++i) {
                AvatarSpec a;
                a.avatarUrl = people[i].photo;
                a.name = people[i].name;
                a.px = 18;
                paintAvatar(*p, QPointF(x, y + 1), a, avatarPhoto(a, p->device() ? p->device()->devicePixelRatioF() : 1.0));
                x += 20;
            }
            const QFont f = kbFont(11, 700);
            p->setFont(f);
            if (!row->more.isEmpty()) {
                p->setPen(QColor(0x64, 0x74, 0x8B));
                p->drawText(QRect(x, y, 40, 20), Qt::AlignVCenter, row->more);
                x += QFontMetrics(f).horizontalAdvance(row->more) + 2;
            }
            x += 4;
            p->setPen(QColor(0xB4, 0x53, 0x09));
            p->drawText(QRect(x, y, 60, 20), Qt::AlignVCenter, row->star);
        }
        y += 20 + 6;
    }
    // Priority pill, and the due tag at the far right.
    if (p) {
        // The pill may take up to half of the inner width, leaving the other side to the due tag.
        // The row's 20 px are added below even when there is no due date, so that does not alter
        // the height.
        paintOutlinePill(*p, QPoint(kKbPad, y), task_.priorityLabel(), QColor::fromRgba(task_.priorityAccent()),
                         QColor::fromRgba(task_.prioritySurface()), true, inner / 2);
        if (!task_.dueLabel().isEmpty()) {
            const QFont f = kbFont(11, 700);
            const int w = QFontMetrics(f).horizontalAdvance(task_.dueLabel()) + 16;
            const QRectF tag(width - kKbPad - w, y, w, 19);
            p->setPen(Qt::NoPen);
            p->setBrush(kbAlpha(look.due, 0.08));
            p->drawRoundedRect(tag, 9.5, 9.5);
            p->setFont(f);
            p->setPen(look.due);
            p->drawText(tag, Qt::AlignCenter, task_.dueLabel());
        }
    }
    y += 20;
    return y + kKbPad;
}

void KanbanCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Fades the card that is being dragged, while its image follows the pointer. This differs from
    // `lifted_`, which is set on each card of the same task.
    if (dragging_) p.setOpacity(0.35);
    const KbLook look = kbLook(task_.bucket());
    // The larger inset at the bottom leaves room for the shadow, which is the same box moved down
    // by 1.5 px.
    const QRectF box = QRectF(rect()).adjusted(1.5, 0.5, -1.5, -2.5);
    if (!lifted_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(15, 23, 42, 14));
        p.drawRoundedRect(box.translated(0, 1.5), 10, 10);
    }
    p.setPen(QPen(look.border, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 10, 10);
    layoutHeight(width(), &p);
}

// Renders a temporary card 240 px wide, whatever this one's width, and copies it slightly
// see-through onto a clear pixmap. The copy takes over the device pixel ratio, so it keeps its
// sharpness and its logical size on a scaled screen.
QPixmap KanbanCard::dragImage() const {
    KanbanCard ghost(task_, false, false, TasksBoard(), nullptr);
    ghost.sourceCaption_ = sourceCaption_;
    ghost.resize(240, ghost.heightForWidth(240));
    const QPixmap shot = ghost.grab();
    QPixmap out(shot.size());
    out.setDevicePixelRatio(shot.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setOpacity(0.92);
    p.drawPixmap(0, 0, shot);
    return out;
}

void KanbanCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        pressAt_ = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void KanbanCard::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !draggable_ || !(event->buttons() & Qt::LeftButton)) return;
    // Small movements do not start a drag, so a slightly shaky click still counts as a tap on
    // release.
    if ((event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Ends the press here: no second drag can start from it, and a later release is not taken for
    // a tap.
    pressed_ = false;
    // exec() below runs its own event loop, in which this card may be deleted. The guarded pointer
    // tells afterwards whether the members may still be touched.
    QPointer<KanbanCard> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(kanbanMime(task_.id()));
    const QPixmap image = dragImage();
    drag->setPixmap(image);
    // The image is 240 px wide, so the grab point is scaled across: on a card 300 wide, a press at
    // x 150 becomes 120. Down, it is not scaled but held inside the image, whose height is first
    // divided by the pixel ratio: with 130 px, a press at y 140 becomes 129.
    const double scale = 240.0 / qMax(1, width());
    drag->setHotSpot(QPoint(int(pressAt_.x() * scale), qMin(pressAt_.y(), int(image.height() / image.devicePixelRatio()) - 1)));
    // Local copies, because the last report is made after exec(), when the card and its
    // `dragState_` may be gone.
    const auto report = dragState_;
    const qint64 id = task_.id();
    dragging_ = true;
    update();
    if (report) report(id);
    drag->exec(Qt::MoveAction);
    if (self) {
        self->dragging_ = false;
        self->update();
    }
    if (report) report(std::nullopt);
}

void KanbanCard::mouseReleaseEvent(QMouseEvent* event) {
    // A tap is a left press and release on the same card with no drag between. The signal goes out
    // last, after all use of the card's members.
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
    if (tap) emit tapped();
}

// ---- KanbanColumnView ----

KanbanColumnView::KanbanColumnView(const TasksBoard& board, KanbanColumn column, bool rearrange, QWidget* parent)
    : QWidget(parent), board_(board), column_(std::move(column)), rearrange_(rearrange) {
    setObjectName(QStringLiteral("kanbanColumn-") + QString::number(column_.userId()));
    setFixedWidth(260);
    // Without the right to rearrange, the column gets no drag events at all.
    setAcceptDrops(rearrange_);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 13, 10, 10);
    col->setSpacing(8);
    // Header: avatar (or "--"), name, count.
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    // A user id below 1 marks the column that belongs to no one. Its "--" circle has the same 26
    // px as an avatar, a size the name's room below counts on.
    if (column_.userId() < 1) {
        auto* none = new QLabel(QStringLiteral("--"));
        none->setFixedSize(26, 26);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("background: #E2E8F0; border-radius: 13px; color: #64748B; font-size: 11px; font-weight: 700;"));
        head->addWidget(none);
    } else {
        AvatarSpec a;
        a.avatarUrl = column_.photo();
        a.name = column_.name();
        a.px = 26;
        head->addWidget(new Avatar(a));
    }
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("kanbanName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(uiFont(13, 700));
    name->setStyleSheet(QStringLiteral("color: #0F172A; background: transparent;"));
    // The label's own text width is ignored, so a long name cannot push the count out of the
    // column.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(name, 1);
    const QList<QPair<qint64, bool>> items = column_.items();
    auto* count = new QLabel(QString::number(items.size()));
    count->setObjectName(QStringLiteral("kanbanCount"));
    count->setStyleSheet(QStringLiteral("background: #E2E8F0; color: #475569; border-radius: 9px; padding: 1px 8px; font-size: 11px;"
                                        " font-weight: 700;"));
    head->addWidget(count);
    // The column is of a fixed width: a long name ends with "…" (the whole of it in the tooltip).
    const QMargins margins = col->contentsMargins();
    // What is left of the 260 px after the margins, the avatar, two gaps and the count. With a
    // count 24 px wide that is 260 - 10 - 10 - 26 - 16 - 24 = 174.
    const int room = 260 - margins.left() - margins.right() - 26 - 2 * head->spacing() - count->sizeHint().width();
    name->setText(elide(name->font(), column_.name(), std::max(0, room)));
    if (name->text() != column_.name()) name->setToolTip(column_.name());
    col->addLayout(head);
    if (column_.overdue() > 0) {
        auto* late = new QLabel(QString::number(column_.overdue()) + QLatin1Char(' ') +
                                board_.l(QStringLiteral("tasks_overdue_count_label"), quilta::tr("atrasadas", "件期限切れ", "overdue")));
        late->setStyleSheet(QStringLiteral("background: #FEF2F2; color: #DC2626; border: 1px solid rgba(220, 38, 38, 0.7);"
                                           " border-radius: 9px; padding: 1px 8px; font-size: 10px; font-weight: 800;"));
        col->addWidget(late, 0, Qt::AlignLeft);
    }
    for (const auto& item : items) {
        const std::optional<WorkTask> task = board_.byId(item.first);
        if (!task) continue;  // counted above, no card
        auto* card = new KanbanCard(*task, item.second, false, board_);
        // The handler holds its own copy of the task, so a tap reports it as it was when the
        // column was built.
        connect(card, &KanbanCard::tapped, this, [this, t = *task] { emit cardTapped(t); });
        cards_.append(card);
        col->addWidget(card);
    }
    col->addStretch(1);
    if (board_.canCreate()) {
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
        col->addWidget(line);
        auto* create = new QPushButton(board_.l(QStringLiteral("task_create"), quilta::tr("Criar tarefa", "タスク作成", "Create task")));
        create->setObjectName(QStringLiteral("kanbanCreate"));
        create->setIcon(makeIcon(QStringLiteral("add"), 16, QColor(0x0A, 0x58, 0xCA)));
        create->setCursor(Qt::PointingHandCursor);
        create->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #0A58CA; font-size: 13px; font-weight: 600; padding: 6px;"
                                             " background: transparent; } QPushButton:hover { background: #EFF6FF; border-radius: 6px; }"));
        const qint64 userId = column_.userId();
        connect(create, &QPushButton::clicked, this, [this, userId] { emit createRequested(userId); });
        col->addWidget(create);
    }
    // The hint is a child of the column but in no layout, so it can lie over the cards without
    // moving them. resizeEvent gives it its place.
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("kanbanDropHint"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setText(board_.l(QStringLiteral("tasks_drop_assign_to"), quilta::tr("Soltar para atribuir a", "ドロップして割り当て:", "Drop to assign to")) +
                   QLatin1Char(' ') + column_.name());
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setStyleSheet(QStringLiteral("background: white; border: 1px solid #60A5FA; border-radius: 8px; color: #0A58CA;"
                                        " font-size: 12px; font-weight: 700; padding: 8px;"));
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->hide();
}

void KanbanColumnView::setHovering(bool on) {
    hover_ = on;
    hint_->setVisible(on);
    if (on) hint_->raise();
    // Called by hand because showing the hint does not resize the column. The handler ignores its
    // argument, so null will do; it must stay that way as long as this call exists.
    resizeEvent(nullptr);
    update();
}

void KanbanColumnView::resizeEvent(QResizeEvent*) {
    // Places the hint near the bottom, 12 px in from each side. In a column 400 high, a text 40
    // high starts at 308 and ends at 348, leaving 52 px below it. A shorter text still gets a box
    // of 36.
    const int h = hint_->heightForWidth(width() - 24);
    hint_->setGeometry(12, height() - h - 52, width() - 24, qMax(36, h));
}

void KanbanColumnView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    p.setPen(QPen(hover_ ? QColor(0x60, 0xA5, 0xFA) : QColor(0xE2, 0xE8, 0xF0), hover_ ? 1.5 : 1));
    p.setBrush(hover_ ? QColor(0xEF, 0xF6, 0xFF) : QColor(0xF8, 0xFA, 0xFC));
    p.drawPath(path);
    // The colour strip is clipped to the rounded outline, as its square corners would otherwise
    // stick out at the top. Restoring the painter lifts the clip again.
    p.save();
    p.setClipPath(path);
    p.fillRect(QRectF(0, 0, width(), 3), QColor::fromRgba(column_.color()));
    p.restore();
}

// Entering and moving ask the same question, so the highlight and the pointer's drop sign agree.
// dropEvent repeats both checks itself because it also needs the id.
bool KanbanColumnView::takes(const QMimeData* mime) const {
    const std::optional<qint64> id = kanbanPayload(mime);
    return id && kanbanAccepts(board_, column_, *id, rearrange_);
}

void KanbanColumnView::dragEnterEvent(QDragEnterEvent* event) {
    if (takes(event->mimeData())) {
        event->acceptProposedAction();
        setHovering(true);
    } else {
        event->ignore();
    }
}

void KanbanColumnView::dragMoveEvent(QDragMoveEvent* event) {
    if (takes(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void KanbanColumnView::dragLeaveEvent(QDragLeaveEvent*) { setHovering(false); }

void KanbanColumnView::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight must be taken away here, whether or
    // not the drop is accepted.
    setHovering(false);
    const std::optional<qint64> id = kanbanPayload(event->mimeData());
    if (!id || !kanbanAccepts(board_, column_, *id, rearrange_)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dropped(*id);
}

// ---- KanbanBoardView ----

KanbanBoardView::KanbanBoardView(DorvexTasksState& state, QWidget* parent) : QWidget(parent), state_(&state) {
    setObjectName(QStringLiteral("kanbanBoard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A state that has no board yet is treated as a default-made one.
    const TasksBoard board = state.board.value_or(TasksBoard());
    const QList<KanbanColumn> shown = kanbanShownColumns(board);
    if (shown.isEmpty()) {
        auto* empty = new QLabel;
        empty->setObjectName(QStringLiteral("tasksEmpty"));
        empty->setTextFormat(Qt::PlainText);
        empty->setText(state.l(QStringLiteral("tasks_empty"), "Nenhuma tarefa encontrada para os filtros atuais.", "条件に一致するタスクはありません。",
                               "No tasks match the current filters."));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setStyleSheet(QStringLiteral("color: #64748B; font-size: 14px; padding: 28px;"));
        outer->addWidget(empty);
        // `columns_` stays empty in this case, so columnOf finds nothing and liftCards has no
        // cards to change.
        return;
    }
    const bool rearrange = kanbanRearrange(board);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 12, 12, 12);
    h->setSpacing(12);
    for (const KanbanColumn& c : shown) {
        auto* column = new KanbanColumnView(board, c, rearrange);
        for (KanbanCard* card : column->cards()) {
            // Takes the look from the shared state, so a view built while a task is being dragged
            // shows that task lifted from the start.
            card->setLifted(state.draggingTaskId == card->task().id());
            // Only the owner's card moves.
            if (rearrange && !card->secondary())
                card->setDraggable(true, [this](std::optional<qint64> id) { liftCards(id); });
        }
        // `c` is captured by value: the list it comes from ends with this constructor, and drops
        // arrive later.
        connect(column, &KanbanColumnView::dropped, this, [this, c](qint64 taskId) {
            if (state_) fireAndForget(state_->reassign(taskId, c));
        });
        connect(column, &KanbanColumnView::createRequested, this, &KanbanBoardView::createRequested);
        connect(column, &KanbanColumnView::cardTapped, this, &KanbanBoardView::openRequested);
        columns_.append(column);
        // Tops aligned, and every column reaches down to the bottom of the board: the empty part
        // under a short column's cards takes a drop too.
        h->addWidget(column);
    }
    h->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("kanbanScroll"));
    scroll->setWidget(row);
    // Lets the row grow with the viewport, which is what stretches the columns down to the bottom.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With the vertical bar off, the area itself must be high enough for the tallest column; 14 px
    // more make room for the horizontal bar. A row 500 high gives at least 514. The hint is read
    // after all columns are in the row, or it would come out too small.
    scroll->setMinimumHeight(row->sizeHint().height() + 14);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; border: none; }"));
    scroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    outer->addWidget(scroll);
}

// Null when the user has no column here, which includes a person whose column was left out for
// having no items.
KanbanColumnView* KanbanBoardView::columnOf(qint64 userId) const {
    for (KanbanColumnView* c : columns_)
        if (c->column().userId() == userId) return c;
    return nullptr;
}

// Lifts each card showing the task, a secondary one in another column included. None matches no
// card, so it sets them all down again.
void KanbanBoardView::liftCards(std::optional<qint64> taskId) {
    // Only the look changes here: rebuilding the page during a drag would delete its source.
    if (state_) state_->draggingTaskId = taskId;
    for (KanbanColumnView* c : columns_)
        for (KanbanCard* card : c->cards()) card->setLifted(taskId == card->task().id());
}

}  // namespace quilta
