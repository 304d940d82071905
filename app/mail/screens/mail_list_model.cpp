/*
 * Keeps a scrolling mail list in step with successive snapshots of threads and turns mouse
 * gestures on it into signals. A new snapshot goes through setThreads, which compares thread keys
 * with the ones held and announces the narrowest row change it can prove, so the view need not
 * start over. For painting, the delegate takes a ready tile from the model and the drag offset
 * from the view. The view's handlers only emit signals and leave the model as it is. To hold the
 * scroll position over an update, call anchor() before setThreads and keep() after it.
 */
#include "mail/screens/mail_list_model.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

namespace lettra {

// ---- MailListModel ----

QString MailListModel::keyOf(const QString& folder, const MailThread& thread) {
    // The uid is that of the thread's first row, so a thread whose head changes from 42 to 50 goes
    // from "INBOX_42" to "INBOX_50" and counts as one row gone and one added.
    return folder + QLatin1Char('_') + QString::number(thread.head().uid);
}

int MailListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no item has children. The footer exists only beside threads, so 3 threads give
    // 4 rows and 0 threads give 0.
    if (parent.isValid()) return 0;
    return threads_.isEmpty() ? 0 : int(threads_.size()) + 1;
}

// Gives null for the footer row and for anything out of range. The pointer leads into threads_, so
// it must not be kept across a setThreads call.
const MailThread* MailListModel::thread(int row) const {
    return row >= 0 && row < threads_.size() ? &threads_.at(row) : nullptr;
}

MailRowTile MailListModel::tile(int row) const {
    MailRowTile t;
    const MailThread* th = thread(row);
    // The footer and rows out of range get a default tile.
    if (!th) return t;
    t.row = th->head();
    t.folder = folder_;
    t.count = th->count();
    t.selected = selected_.contains(th->head().uid);
    // Set on every tile as soon as one thread is selected, which is why setMarks refreshes all
    // thread rows.
    t.selecting = !selected_.isEmpty();
    t.active = active_ && *active_ == th->head().uid;
    return t;
}

QVariant MailListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    // The footer sits one past the last thread, so this test has to come before any
    // threads_.at(row).
    const bool footer = row == threads_.size();
    switch (role) {
    case FooterRole: return footer;
    case KeyRole: return footer ? QStringLiteral("footer") : keys_.value(row);
    case UidRole: return footer ? QVariant() : QVariant(threads_.at(row).head().uid);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (footer) return footer_;
        return QString(tile(row).correspondent().first + QStringLiteral(" — ") + tile(row).subjectText());
    default: return {};
    }
}

// Tries the cases from the narrowest to the most general and stops at the first that fits. In each
// one the row count may change only between the begin and end calls, and threads_ and keys_ must
// stay equally long and in the same order, since data() reads both by row.
void MailListModel::setThreads(const QList<MailThread>& threads, const QString& folder) {
    QStringList keys;
    keys.reserve(threads.size());
    for (const MailThread& t : threads) keys.append(keyOf(folder, t));
    const bool hadItems = !threads_.isEmpty();
    const bool hasItems = !threads.isEmpty();
    const auto footerChanged = [this] {
        const QModelIndex f = index(int(threads_.size()));
        emit dataChanged(f, f);
    };
    // Going to or from an empty list also adds or removes the footer, which the insert and remove
    // ranges below don't cover. Another folder changes the prefix of every key, so nothing could
    // be matched.
    if (!hadItems || !hasItems || folder != folder_) {
        lastChange_ = QStringLiteral("reset");
        beginResetModel();
        threads_ = threads;
        keys_ = keys;
        folder_ = folder;
        endResetModel();
        return;
    }
    const qsizetype oldN = keys_.size(), newN = keys.size();
    // Equal keys only mean equal heads in equal order; the contents of a thread may still differ,
    // so the threads are replaced and all rows repainted. Index newN is the footer.
    if (keys == keys_) {
        lastChange_ = QStringLiteral("same");
        threads_ = threads;
        emit dataChanged(index(0), index(int(newN)));
        return;
    }
    // New mail on top.
    if (newN > oldN && keys.mid(newN - oldN) == keys_) {
        lastChange_ = QStringLiteral("prepend");
        // With 20 old and 23 new threads, rows 0 to 2 are inserted and the old ones move to 3 to
        // 22, with the footer at 23.
        beginInsertRows({}, 0, int(newN - oldN) - 1);
        threads_ = threads;
        keys_ = keys;
        endInsertRows();
        emit dataChanged(index(int(newN - oldN)), index(int(newN)));
        return;
    }
    // A further page.
    if (newN > oldN && keys.mid(0, oldN) == keys_) {
        lastChange_ = QStringLiteral("append");
        // The new rows go in before the footer: from 20 to 40 threads, rows 20 to 39 are inserted
        // and the footer moves from 20 to 40.
        beginInsertRows({}, int(oldN), int(newN) - 1);
        threads_ = threads;
        keys_ = keys;
        endInsertRows();
        emit dataChanged(index(0), index(int(newN)));
        return;
    }
    // Rows removed (an action): old keys without some, in order.
    if (newN < oldN) {
        // Walks both lists at once, with j at the next new key still to be found. Old A B C D
        // against new A C leaves rows 1 and 3 in gone and j at 2. If j stops short of newN, the
        // new list holds a key that is unknown or out of order, and the cases below decide.
        qsizetype j = 0;
        QList<int> gone;
        for (qsizetype i = 0; i < oldN; ++i) {
            if (j < newN && keys_.at(i) == keys.at(j)) ++j;
            else gone.append(int(i));
        }
        if (j == newN) {
            lastChange_ = QStringLiteral("remove");
            // From the back, so that the row numbers still waiting in gone stay right after each
            // removal.
            for (qsizetype k = gone.size() - 1; k >= 0; --k) {
                beginRemoveRows({}, gone.at(k), gone.at(k));
                threads_.removeAt(gone.at(k));
                keys_.removeAt(gone.at(k));
                endRemoveRows();
            }
            // The rows that stayed may carry newer contents under the same key.
            threads_ = threads;
            emit dataChanged(index(0), index(int(newN)));
            return;
        }
    }
    // Some rows gone and others come (new mail on top after a reload that lost a row further
    // down): the rows kept are in the same order, so the view is told of each change and keeps
    // its place instead of starting over.
    const QSet<QString> newSet(keys.begin(), keys.end());
    const QSet<QString> oldSet(keys_.begin(), keys_.end());
    QStringList keptOld, keptNew;
    for (const QString& k : std::as_const(keys_))
        if (newSet.contains(k)) keptOld.append(k);
    for (const QString& k : std::as_const(keys))
        if (oldSet.contains(k)) keptNew.append(k);
    // Old A B C against new X A C keeps A C on both sides, so B is removed and X inserted. If the
    // kept rows changed order, or none were kept, this case can't describe the change and the
    // reset at the end takes over.
    if (keptOld == keptNew && !keptOld.isEmpty()) {
        lastChange_ = QStringLiteral("mixed");
        for (qsizetype i = keys_.size() - 1; i >= 0; --i) {
            if (newSet.contains(keys_.at(i))) continue;
            beginRemoveRows({}, int(i), int(i));
            threads_.removeAt(i);
            keys_.removeAt(i);
            endRemoveRows();
        }
        // Now keys_ is the kept rows in order; the new ones go in where they stand in `keys`.
        for (qsizetype i = 0; i < keys.size();) {
            if (oldSet.contains(keys.at(i))) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < keys.size() && !oldSet.contains(keys.at(end))) ++end;
            // Going upwards, everything before i already stands in its final place, so a position
            // in `keys` is also the model row. Neighbouring new keys go in as one range.
            beginInsertRows({}, int(i), int(end) - 1);
            for (qsizetype j = i; j < end; ++j) {
                threads_.insert(j, threads.at(j));
                keys_.insert(j, keys.at(j));
            }
            endInsertRows();
            i = end;
        }
        threads_ = threads;
        emit dataChanged(index(0), index(int(newN)));
        return;
    }
    lastChange_ = QStringLiteral("reset");
    beginResetModel();
    threads_ = threads;
    keys_ = keys;
    endResetModel();
    Q_UNUSED(footerChanged);
}

void MailListModel::setMarks(const QList<qint64>& selected, std::optional<qint64> activeUid) {
    // As a set, the order and repeats of the selected uids make no difference to the comparison.
    const QSet<qint64> s(selected.begin(), selected.end());
    if (s == selected_ && activeUid == active_) return;
    selected_ = s;
    active_ = activeUid;
    if (!threads_.isEmpty()) emit dataChanged(index(0), index(int(threads_.size()) - 1));
}

void MailListModel::setFooter(const QString& text, bool busy) {
    if (text == footer_ && busy == footerBusy_) return;
    footer_ = text;
    footerBusy_ = busy;
    // Without threads there is no footer row to refresh; the text is kept and shows once threads
    // arrive.
    if (!threads_.isEmpty()) {
        const QModelIndex f = index(int(threads_.size()));
        emit dataChanged(f, f);
    }
}

// ---- MailRowDelegate ----

QSize MailRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool footer = index.data(MailListModel::FooterRole).toBool();
    return {option.rect.width(), footer ? 48 : MailRowTile::kHeight};
}

void MailRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const MailListModel*>(index.model());
    // The model must be set on the view directly: behind a proxy this cast fails and nothing is
    // painted.
    if (!model) return;
    const KTokens& t = lettraTheme().tokens;
    if (index.data(MailListModel::FooterRole).toBool()) {
        p->save();
        p->fillRect(option.rect, mailColor(t.surface));
        p->setPen(mailColor(t.muted));
        QFont f = option.font;
        f.setPixelSize(12);
        p->setFont(f);
        p->drawText(option.rect, Qt::AlignCenter, model->footerBusy() ? QStringLiteral("…") : model->footerText());
        p->restore();
        return;
    }
    const MailRowTile tile = model->tile(index.row());
    const auto* view = qobject_cast<const MailListView*>(option.widget);
    // Only the row being dragged is shifted; with any other kind of widget the offset is 0.
    const int dx = view && view->swipeRow() == index.row() ? view->swipeOffset() : 0;
    if (dx != 0) {
        const bool right = dx > 0;
        const quint32 base = right ? 0xFF188038 : 0xFFD93025;
        QColor bg = mailColor(base);
        bg.setAlphaF(0.12);
        // The opaque surface goes first because the tint above it has an alpha of only 0.12.
        p->fillRect(option.rect, mailColor(t.surface));
        p->fillRect(option.rect, bg);
        const QString icon = right ? QStringLiteral("archive") : QStringLiteral("trash");
        // The right-hand place also takes off the icon's width of 22: in a row spanning 0 to 399
        // the icon starts at 357.
        const int x = right ? option.rect.left() + 20 : option.rect.right() - 20 - 22;
        p->drawImage(QRect(x, option.rect.center().y() - 11, 22, 22), KIcon::image(icon, 22, mailColor(base), p->device()->devicePixelRatioF()));
        p->save();
        // The shifted tile reaches past the row on one side; the clip keeps it inside.
        p->setClipRect(option.rect);
        tile.paint(*p, option.rect.translated(dx, 0));
        p->restore();
        return;
    }
    tile.paint(*p, option.rect);
}

// ---- MailListView ----

MailListView::MailListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("lettra-mail-list"));
    // The footer is 48 px high and the threads MailRowTile::kHeight, so each row must be measured.
    setUniformItemSizes(false);
    // The marked threads live in the model's selected_, set through setMarks, not in Qt's
    // selection model.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    setItemDelegate(new MailRowDelegate(this));
    // The ground below and between the rows: the theme's surface, after a switch too.
    mailSurface(viewport());
}

// The base handler isn't called, so QListView's own press handling, such as selecting or starting
// an item drag, never begins. A press on the footer or on empty ground leaves pressRow_ at -1,
// which the move and release handlers ignore.
void MailListView::mousePressEvent(QMouseEvent* e) {
    pressAt_ = e->position().toPoint();
    const QModelIndex idx = indexAt(pressAt_);
    pressRow_ = idx.isValid() && !idx.data(MailListModel::FooterRole).toBool() ? idx.row() : -1;
    swiping_ = false;
    swipeDx_ = 0;
    swipeRow_ = -1;
    e->accept();
}

void MailListView::mouseMoveEvent(QMouseEvent* e) {
    if (pressRow_ < 0 || !(e->buttons() & Qt::LeftButton)) return;
    const QPoint d = e->position().toPoint() - pressAt_;
    // A drag becomes a swipe once it is over 10 px wide and more than twice as wide as high: 12
    // across and 5 down starts one, 12 and 6 doesn't. After that it stays a swipe until the
    // release, whatever its height.
    if (!swiping_ && qAbs(d.x()) > 10 && qAbs(d.x()) > qAbs(d.y()) * 2) swiping_ = true;
    if (swiping_) {
        swipeRow_ = pressRow_;
        swipeDx_ = d.x();
        viewport()->update();
    }
}

void MailListView::mouseReleaseEvent(QMouseEvent* e) {
    // The gesture is copied and cleared before any signal goes out, so a slot that repaints or
    // changes the list finds no swipe in progress.
    const int row = pressRow_;
    const bool wasSwipe = swiping_;
    const int dx = swipeDx_;
    pressRow_ = -1;
    swiping_ = false;
    swipeDx_ = 0;
    swipeRow_ = -1;
    viewport()->update();
    if (row < 0) return;
    if (wasSwipe) {
        // The row springs back; the list changes only through the action.
        if (qAbs(dx) >= kSwipeThreshold) emit swiped(row, dx > 0);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const QModelIndex idx = model()->index(row, 0);
    if (MailRowTile::circleRect(visualRect(idx)).contains(e->position().toPoint()))
        emit circleTapped(row);
    else
        emit rowTapped(row);
}

void MailListView::contextMenuEvent(QContextMenuEvent* e) {
    const QModelIndex idx = indexAt(e->pos());
    if (!idx.isValid() || idx.data(MailListModel::FooterRole).toBool()) return;
    const int row = idx.row();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("lettra-row-menu"));
    QAction* select = menu.addAction(L::t(QStringLiteral("act_select")));
    QAction* archive = menu.addAction(KIcon::icon(QStringLiteral("archive"), 18, mailColor(0xFF188038)), L::t(QStringLiteral("act_archive")));
    QAction* trash = menu.addAction(KIcon::icon(QStringLiteral("trash"), 18, mailColor(0xFFD93025)), L::t(QStringLiteral("act_trash")));
    // Blocks until the menu closes and gives null when it is dismissed, which matches no action.
    // Archive and trash emit the same signal as a swipe, so one slot can serve both.
    QAction* chosen = menu.exec(e->globalPos());
    if (chosen == select) emit rowLongPressed(row);
    else if (chosen == archive) emit swiped(row, true);
    else if (chosen == trash) emit swiped(row, false);
}

MailListView::Anchor MailListView::anchor() const {
    if (!model() || verticalScrollBar()->value() <= 0) return {};
    const QModelIndex top = indexAt(QPoint(viewport()->width() / 2, 0));
    if (!top.isValid() || top.data(MailListModel::FooterRole).toBool()) return {};
    // The offset is zero or negative, as the top row may be partly scrolled out: -30 means that 30
    // px of it are hidden.
    return {top.data(MailListModel::KeyRole).toString(), visualRect(top).top()};
}

void MailListView::keep(const Anchor& anchor) {
    const auto* m = qobject_cast<const MailListModel*>(model());
    if (anchor.key.isEmpty() || !m) return;
    const int row = m->rowOf(anchor.key);
    // The anchor's thread is gone from the list, so the scroll position is left alone.
    if (row < 0) return;
    // The rows' places as they are now, also while the list is hidden behind a page.
    executeDelayedItemsLayout();
    // If the row lay at -30 and now lies at 50, moved is 80 and scrolling 80 further puts it back
    // at -30. This works because the view scrolls per pixel.
    const int moved = visualRect(m->index(row)).top() - anchor.offset;
    if (moved != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
}

void MailListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // Sent on every scroll, however far the end is, and also when keep() moves the bar. The
    // listener judges the distance, and HomeState::onScroll takes the same two numbers.
    emit nearEnd(verticalScrollBar()->value(), verticalScrollBar()->maximum());
}

}  // namespace lettra
