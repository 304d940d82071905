/*
 * Draws the contact list and turns pointer input into signals: open or compose from a row, a
 * letter from the rail. The model holds contacts and sections as a pair, where a section item with
 * a negative contact index is a letter header and any other points into the contacts. The delegate
 * paints from that model, and the view resolves a release through the same contactAt and sendRect,
 * so the compose icon and its hit area agree. jumpTo scrolls by the offsets stored in the
 * sections.
 */
#include "mail/screens/contacts/contact_list_view.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "mail/widgets/contact_photo.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>

namespace lettra {

namespace {

QFont listFont(double px, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(qRound(px));
    f.setWeight(weight);
    return f;
}

class ContactRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // These heights must stay the constants that the section offsets are summed from, or jumpTo
    // would land beside the header.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool header = index.data(ContactListModel::HeaderRole).toBool();
        return {option.rect.width(), int(header ? contacts::kHeaderHeight : contacts::kRowHeight)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const KTokens& t = lettraTheme().tokens;
        // The cast is unchecked: with a proxy model between the view and ContactListModel it would
        // be undefined behaviour.
        const auto* model = static_cast<const ContactListModel*>(index.model());
        const QRect r = option.rect;
        p->save();
        if (index.data(ContactListModel::HeaderRole).toBool()) {
            p->fillRect(r, mailColor(t.panel));
            p->setPen(mailColor(t.muted));
            p->setFont(listFont(12, QFont::Bold));
            p->drawText(r.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, model->headerAt(index.row()));
            p->restore();
            return;
        }
        const Contact* c = model->contactAt(index.row());
        if (!c) {
            p->restore();
            return;
        }
        if (option.state & QStyle::State_MouseOver) p->fillRect(r, QColor(0, 0, 0, 10));
        const double dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        paintContactPhoto(*p, QRect(r.left() + 16, r.top() + 12, 40, 40), ContactPhotoLook{c->email, c->name, c->photo, 40}, dpr);
        const bool tel = contacts::isTel(*c);
        // `right` is the edge the text must stop at, and it moves left with each icon. In a row
        // spanning x 0 to 399 it starts at 391; the compose box takes 351 to 390 and leaves 347,
        // and a lock drawn from 332 leaves 324, so the text gets 324 - 68 = 256 px.
        int right = r.right() - 8;
        if (!tel) {
            const QRect send = ContactListView::sendRect(r);
            p->drawImage(QRect(send.center().x() - 10, send.center().y() - 10, 20, 20),
                         KIcon::image(QStringLiteral("send"), 20, mailColor(t.muted), dpr));
            right = send.left() - 4;
        }
        if (c->readonly) {
            p->drawImage(QRect(right - 15, r.center().y() - 7, 15, 15), KIcon::image(QStringLiteral("lock"), 15, mailColor(t.muted), dpr));
            right -= 15 + 8;
        }
        const QString second = tel ? c->phone : c->email;
        const QString title = !c->name.isEmpty() ? c->name : second;
        const int left = r.left() + 68;
        const int width = std::max(0, right - left);
        const QFont titleFont = listFont(14.5, QFont::Medium);
        const QFont subFont = listFont(12.5, QFont::Normal);
        const int titleH = QFontMetrics(titleFont).height();
        // The 2 px gap is counted in the second line's height, so it is taken off again when that
        // line is drawn; without a second line the title is centred alone.
        const int subH = second.isEmpty() ? 0 : QFontMetrics(subFont).height() + 2;
        int y = r.top() + (r.height() - titleH - subH) / 2;
        p->setFont(titleFont);
        p->setPen(mailColor(t.text));
        p->drawText(QRect(left, y, width, titleH), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, width));
        if (!second.isEmpty()) {
            p->setFont(subFont);
            p->setPen(mailColor(t.muted));
            p->drawText(QRect(left, y + titleH + 2, width, subH - 2), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(subFont).elidedText(second, Qt::ElideRight, width));
        }
        p->restore();
    }
};

}  // namespace

// ---- ContactListModel ----

void ContactListModel::setList(QList<Contact> visible, contacts::Sections sections) {
    // Both lists change inside one reset, because the items are indices into the contacts and a
    // view reading a mixed pair could run past the end. Pointers obtained from contactAt end here.
    beginResetModel();
    visible_ = std::move(visible);
    sections_ = std::move(sections);
    endResetModel();
}

int ContactListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(sections_.items.size()); }

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= sections_.items.size()) return {};
    const contacts::Sections::Item& item = sections_.items.at(index.row());
    if (role == HeaderRole) return item.contact < 0;
    if (role == Qt::DisplayRole) return item.contact < 0 ? QString(QChar(item.letter)) : visible_.at(item.contact).name;
    if (role == Qt::AccessibleTextRole && item.contact >= 0) return visible_.at(item.contact).shown();
    return {};
}

const Contact* ContactListModel::contactAt(int row) const {
    if (row < 0 || row >= sections_.items.size()) return nullptr;
    const int i = sections_.items.at(row).contact;
    return i < 0 ? nullptr : &visible_.at(i);
}

QString ContactListModel::headerAt(int row) const {
    if (row < 0 || row >= sections_.items.size()) return {};
    const char16_t letter = sections_.items.at(row).letter;
    return letter ? QString(QChar(letter)) : QString();
}

// ---- ContactListView ----

ContactListView::ContactListView(ContactListModel* model, QWidget* parent) : QListView(parent), model_(model) {
    setObjectName(QStringLiteral("lettra-contacts-list"));
    setModel(model);
    setItemDelegate(new ContactRowDelegate(this));
    // jumpTo writes a pixel offset to the scroll bar, which would count rows in the per-item mode.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setUniformItemSizes(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
}

QRect ContactListView::sendRect(const QRect& row) { return QRect(row.right() - 8 - 40, row.top() + 12, 40, 40); }

int ContactListView::maxScroll() const { return verticalScrollBar()->maximum(); }

void ContactListView::jumpTo(const QString& letter) {
    // An unknown letter would otherwise read as offset 0 and scroll to the top.
    if (!model_->sections().offsets.contains(letter)) return;
    const double offset = contacts::jumpOffset(model_->sections(), letter, maxScroll());
    verticalScrollBar()->setValue(int(offset));
}

void ContactListView::mouseReleaseEvent(QMouseEvent* e) {
    QListView::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(e->position().toPoint());
    const Contact* c = index.isValid() ? model_->contactAt(index.row()) : nullptr;
    if (!c) return;
    // A copy, because a slot may call setList and so destroy the contact `c` points to while the
    // signal is still being delivered.
    const Contact picked = *c;
    if (!contacts::isTel(picked) && sendRect(visualRect(index)).contains(e->position().toPoint())) Q_EMIT composeRequested(picked);
    else Q_EMIT openRequested(picked);
}

// ---- LetterRail ----

LetterRail::LetterRail(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lettra-contacts-rail"));
    setFixedWidth(24);
    setAccessibleName(L::t(QStringLiteral("app_ct_jump")));
    setToolTip(L::t(QStringLiteral("app_ct_jump")));
    setCursor(Qt::PointingHandCursor);
}

void LetterRail::setLetters(const QStringList& letters) {
    letters_ = letters;
    update();
}

// Positions above or below the rail give the first or last letter; the result is empty only
// without letters or height. With 26 letters on 520 px a cell is 20 px, so y = 45 falls in the
// third.
QString LetterRail::letterAt(double y) const {
    const int i = contacts::railIndex(y, height(), int(letters_.size()));
    return i < 0 ? QString() : letters_.at(i);
}

void LetterRail::paintEvent(QPaintEvent*) {
    if (letters_.isEmpty()) return;
    QPainter p(this);
    p.setPen(mailColor(lettraTheme().tokens.muted));
    p.setFont(listFont(10, QFont::Bold));
    const double cell = double(height()) / letters_.size();
    for (int i = 0; i < letters_.size(); ++i)
        p.drawText(QRectF(0, i * cell, width(), cell), Qt::AlignCenter, letters_.at(i));
}

void LetterRail::mousePressEvent(QMouseEvent* e) {
    const QString l = letterAt(e->position().y());
    if (!l.isEmpty()) Q_EMIT picked(l);
}

// While the button is held Qt keeps sending moves from outside the widget too, where letterAt
// clamps. A letter is emitted for each such move, even when it has not changed.
void LetterRail::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    const QString l = letterAt(e->position().y());
    if (!l.isEmpty()) Q_EMIT picked(l);
}

}  // namespace lettra
