/*
 * Shows the mail folders as a list of painted tiles and turns clicks, drags and Alt+Up/Down into
 * calls on FoldersState. The view moves no row itself: it reports a from/to pair, the state works
 * out the new order and emits changed(), and follow() refills the model from the state's list.
 * Questions to the user run the other way, through hooks that the screen sets on the state and
 * answers with dialogs. Model rows and the state's list have to match whenever a row number passes
 * between them, which follow() restores after a change.
 */
#include "mail/screens/folders/folders_screen.h"

#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/folders/folder_dialogs.h"
#include "mail/screens/folders/page_parts.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_list_page.h"
#include "mail/widgets/message_bar_view.h"

#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

int FolderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(folders_.size()); }

// Accessible text carries the unread count with the name: a folder "Work" with 3 unread gives
// "Work, 3 " followed by the translated word. The display text stays the bare name, because
// paint() draws the badge separately.
QVariant FolderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= folders_.size()) return {};
    const MailFolder& f = folders_.at(index.row());
    if (role == Qt::DisplayRole) return f.name;
    if (role == Qt::AccessibleTextRole) {
        if (f.unread > 0) return QString(f.name + QStringLiteral(", ") + QString::number(f.unread) + QLatin1Char(' ') + L::t(QStringLiteral("app_folder_unread")));
        return f.name;
    }
    if (role == Qt::UserRole) return f.path;
    return {};
}

// Only the space outside the tiles (the invalid index) accepts drops. Without the drop flag on the
// tiles, a drag lands between two folders and cannot be dropped onto one.
Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

// The reset makes the view forget its current index, so follow() has to note the highlighted
// folder before it calls this and select it again afterwards.
void FolderListModel::setFolders(const QList<MailFolder>& folders) {
    beginResetModel();
    folders_ = folders;
    endResetModel();
}

// Draws one tile from both ends: x moves right past the indent and the colour square, `right`
// moves left past "more", the count and the badge, and the name gets what remains between them. It
// reads the MailFolder straight from the model, so with another model class, or a row past the
// end, it paints nothing.
void FolderTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const FolderListModel*>(index.model());
    if (!model || index.row() >= model->folders().size()) return;
    const MailFolder& f = model->folders().at(index.row());
    const KTokens& t = lettraTheme().tokens;
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) p->fillRect(r, mailColor(t.highlight));
    int x = r.left() + FoldersState::indentOf(f.depth);
    const int cy = r.center().y();
    // A folder whose colour does not parse gets the theme's accent colour, so there is a square on
    // each tile and the names stay aligned.
    const std::optional<quint32> c = hexColor(f.color);
    p->setPen(Qt::NoPen);
    p->setBrush(mailColor(c ? *c : t.accent));
    p->drawRoundedRect(QRectF(x, cy - 7, 14, 14), 3.5, 3.5);
    x += 14 + 14;
    // The right side: "more", then the count and the unread badge leftwards.
    int right = r.right() - 10;
    // In a tile 360 wide starting at 0, r.right() is 359, so `right` starts at 349, this box
    // covers 313 to 348 and the next item has to end at 307.
    const QRect more(right - 36, cy - 18, 36, 36);
    p->drawImage(QRectF(more.center().x() - 10, more.center().y() - 10, 20, 20),
                 KIcon::image(QStringLiteral("more"), 20, mailColor(t.muted), 2.0));
    right = more.left() - 6;
    if (f.count > 0) {
        QFont small = pageFont(12);
        p->setFont(small);
        p->setPen(mailColor(t.muted));
        const QString n = QString::number(f.count);
        const int w = QFontMetrics(small).horizontalAdvance(n);
        p->drawText(QRect(right - w, r.top(), w, r.height()), Qt::AlignVCenter | Qt::AlignRight, n);
        right -= w + 10;
    }
    // The count and the badge take room only when they are above zero; a folder with neither
    // leaves that width to its name.
    if (f.unread > 0) {
        const int w = kCountWidth(f.unread);
        paintKCount(*p, QPoint(right - w, cy), f.unread, true);
        right -= w + 10;
    }
    // The font is chosen before measuring, since bold text is wider and the elision below has to
    // use the metrics of the font that is drawn.
    QFont nameFont = pageFont(14.5, f.unread > 0 ? QFont::Bold : QFont::Normal);
    p->setFont(nameFont);
    p->setPen(mailColor(t.text));
    const QFontMetrics fm(nameFont);
    // On a narrow tile or at a deep indent x can pass `right`; qMax keeps the width from going
    // negative.
    p->drawText(QRect(x, r.top(), qMax(0, right - x), r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                fm.elidedText(f.name, Qt::ElideRight, qMax(0, right - x)));
    p->restore();
}

QSize FolderTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {200, kHeight}; }

FolderListView::FolderListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("lettra-folders-list"));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// Turns a drop point into the row the folder will have after the move. The upper half of a tile
// means the gap before it, the lower half the gap after it.
int FolderListView::dropTarget(int from, const QPoint& pos) const {
    const int n = model() ? model()->rowCount() : 0;
    const QModelIndex at = indexAt(pos);
    int insertAt = n;  // below the last tile
    if (at.isValid()) {
        const QRect rect = visualRect(at);
        insertAt = pos.y() < rect.center().y() ? at.row() : at.row() + 1;
    }
    // Taking the folder out shifts the rows below it up by one. From row 1, a drop on the lower
    // half of row 3 means gap 4 and so final row 3; from row 3, a drop on the upper half of row 1
    // stays 1.
    return insertAt > from ? insertAt - 1 : insertAt;
}

// The dragged folder is taken to be the current one, as pressing a tile makes it current.
// Reporting IgnoreAction keeps Qt from deleting the source row once the drag ends as a move; the
// model changes only through reorderWanted and the state.
void FolderListView::dropEvent(QDropEvent* e) {
    const int from = currentIndex().row();
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    // QListView::dropEvent is not called, so its tidying up is done here: stop the scrolling,
    // leave the dragging state and repaint without the drop indicator.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    if (from < 0) return;
    const int to = dropTarget(from, e->position().toPoint());
    if (to != from && to >= 0) emit reorderWanted(from, to);
}

// Alt+Up/Down asks for a move by one row; FoldersState::reordered() widens that when subfolders
// are in the way. The key is consumed at the ends of the list too (Up on row 0 would give -1), so
// it does not fall through to ordinary cursor movement.
void FolderListView::keyPressEvent(QKeyEvent* e) {
    const int row = currentIndex().row();
    if (row >= 0 && (e->modifiers() & Qt::AltModifier) && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        const int to = e->key() == Qt::Key_Up ? row - 1 : row + 1;
        if (to >= 0 && to < model()->rowCount()) emit reorderWanted(row, to);
        e->accept();
        return;
    }
    QListView::keyPressEvent(e);
}

FoldersScreen::FoldersScreen(QWidget* parent) : QWidget(parent), state_(new FoldersState(AppState::instance(), this)) {
    setObjectName(QStringLiteral("lettra-folders"));
    const KTokens& t = lettraTheme().tokens;
    auto* col = mailSurfaceColumn(this);
    auto* bar = new PageBar(QStringLiteral("lettra-folders"), L::t(QStringLiteral("back")), this);
    connect(bar->back(), &QAbstractButton::clicked, this, &FoldersScreen::closed);
    bar->addTitle(L::t(QStringLiteral("tags_head")));
    connect(bar->addAction(QStringLiteral("plus"), L::t(QStringLiteral("folder_new")), QStringLiteral("lettra-folders-new")),
            &QAbstractButton::clicked, this, [this] { state_->create(); });
    col->addWidget(bar);
    col->addWidget(pageLine(this));

    body_ = new MailListPage(this);
    listColumn_ = new QWidget(body_);
    auto* cc = new QVBoxLayout(listColumn_);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(0);
    auto* hint = new QLabel(L::t(QStringLiteral("app_folder_reorder_hint")), listColumn_);
    hint->setObjectName(QStringLiteral("lettra-folders-hint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setContentsMargins(18, 12, 18, 8);
    hint->setFont(pageFont(12.5));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.muted).name()));
    cc->addWidget(hint);
    model_ = new FolderListModel(this);
    list_ = new FolderListView(listColumn_);
    list_->setModel(model_);
    list_->setItemDelegate(new FolderTileDelegate(list_));
    cc->addWidget(list_, 1);
    auto* newButton = new QPushButton(L::t(QStringLiteral("folder_new")));
    newButton->setObjectName(QStringLiteral("lettra-folders-empty-new"));
    connect(newButton, &QPushButton::clicked, this, [this] { state_->create(); });
    auto* empty = new KEmpty(QStringLiteral("tag"), L::t(QStringLiteral("app_folders_empty")), L::t(QStringLiteral("app_folders_empty_sub")),
                             newButton, body_);
    empty->setObjectName(QStringLiteral("lettra-folders-empty"));
    body_->setContent(listColumn_);
    body_->setEmpty(empty);
    col->addWidget(body_, 1);

    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (i.row() < state_->folders().size()) openActions(state_->folders().at(i.row()));
    });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) {
        if (i.row() < state_->folders().size()) openActions(state_->folders().at(i.row()));
    });
    connect(list_, &FolderListView::reorderWanted, this, [this](int from, int to) {
        // The highlight goes with the moved folder, wherever it landed (past a sibling's
        // subfolders it lands further than one row), so the next Alt+Up moves it again.
        const QString moving = from < state_->folders().size() ? state_->folders().at(from).path : QString();
        // The task runs at once up to its server call, so changed() has already refilled the list
        // when selectFolder() looks for the path. The path is read before that, because afterwards
        // row `from` may hold another folder.
        FoldersState::spawn(state_->reorder(from, to));
        selectFolder(moving);
    });

    // The state asks its questions through these hooks and knows nothing of the dialogs. They hold
    // a QPointer, so a call after the screen is gone opens nothing.
    QPointer<FoldersScreen> self(this);
    FoldersState::Hooks& h = state_->hooks();
    h.askName = [self](const FolderNamePrompt& p, FoldersState::NameAnswer answer) {
        if (self) FolderNameDialog::ask(self, p, std::move(answer));
    };
    h.askParent = [self](const MailFolder& f, const QList<MailFolder>& targets, FoldersState::ParentAnswer answer) {
        if (self) FolderMoveSheet::ask(self, f, targets, std::move(answer));
    };
    h.askDelete = [self](const MailFolder& f, FoldersState::YesNo answer) {
        if (!self) return;
        MailConfirm::ask(self, L::t(QStringLiteral("folder_del_t")),
                         L::t(QStringLiteral("folder_del_m_a")) + f.name + L::t(QStringLiteral("folder_del_m_b")), L::t(QStringLiteral("act_trash")),
                         true, std::move(answer));
    };
    // Connected before load() starts, because load() emits changed() right away to announce that
    // it is loading.
    connect(state_, &FoldersState::changed, this, &FoldersScreen::follow);
    follow();
    FoldersState::spawn(state_->load());
}

FoldersScreen::~FoldersScreen() = default;

// Folders on hand win over loading and failure: a reload after a rename, say, leaves the list on
// show, and the progress mark or the error page appears only while there are no folders.
QString FoldersScreen::bodyCase() const {
    if (state_->folders().isEmpty()) {
        if (state_->loading()) return QStringLiteral("loading");
        if (state_->error()) return QStringLiteral("error");
        return QStringLiteral("empty");
    }
    return QStringLiteral("list");
}

// The handlers capture the folder by value: `folder` may refer into the state's list, which a
// reload can replace while the sheet is open. The QPointer covers the state going away before a
// choice is made.
FolderActionSheet* FoldersScreen::openActions(const MailFolder& folder) {
    auto* sheet = new FolderActionSheet(this, folder, state_->palette());
    QPointer<FoldersState> st(state_);
    connect(sheet, &FolderActionSheet::colourPicked, this, [st, folder](const QString& colour) {
        if (st) FoldersState::spawn(st->setColor(folder, colour));
    });
    connect(sheet, &FolderActionSheet::newSubfolder, this, [st, folder] {
        if (st) st->create(folder);
    });
    connect(sheet, &FolderActionSheet::renameAsked, this, [st, folder] {
        if (st) st->rename(folder);
    });
    connect(sheet, &FolderActionSheet::moveAsked, this, [st, folder] {
        if (st) st->move(folder);
    });
    connect(sheet, &FolderActionSheet::deleteAsked, this, [st, folder] {
        if (st) st->remove(folder);
    });
    // open() does not block, so the caller gets the sheet while it is still showing and the choice
    // arrives later through the signals.
    sheet->open();
    return sheet;
}

// Finds the row in the state's list but sets it through the model, so it must run after the model
// has been filled from that same list.
void FoldersScreen::selectFolder(const QString& path) {
    const QList<MailFolder>& folders = state_->folders();
    for (int i = 0; i < folders.size(); ++i)
        if (folders.at(i).path == path) {
            list_->setCurrentIndex(model_->index(i, 0));
            return;
        }
}

void FoldersScreen::follow() {
    const QString c = bodyCase();
    if (c == QLatin1String("loading")) {
        body_->showLoading();
    } else if (c == QLatin1String("error")) {
        // Retry runs load() again, which clears the error and emits changed(), so the page goes
        // back to loading by itself.
        body_->showError(state_->error(), [this] { FoldersState::spawn(state_->load()); }, QStringLiteral("lettra-folders-error"));
    } else if (c == QLatin1String("empty")) {
        body_->showEmpty();
    } else {
        // The highlighted folder stays highlighted, wherever the new list has it.
        const int current = list_->currentIndex().row();
        // The state already holds the new order here, so the old row number must be looked up in
        // shown_, the paths as last displayed. If row 2 showed "Work" and "Work" is now row 4, the
        // highlight moves to row 4.
        const QString path = current >= 0 && current < shown_.size() ? shown_.at(current) : QString();
        model_->setFolders(state_->folders());
        shown_.clear();
        for (const MailFolder& f : state_->folders()) shown_.append(f.path);
        if (!path.isEmpty()) selectFolder(path);
        body_->showContent();
    }
}

}  // namespace lettra
