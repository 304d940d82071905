/*
 * Provides three folder windows: a name prompt, a sheet for choosing a new parent, and a sheet of
 * colours and actions. None of them changes a folder itself: the first two hand their answer to a
 * callback when they finish, the third closes and emits a signal. ask() creates and opens the
 * first two, while the action sheet only sets itself up and leaves connecting and opening to its
 * creator. All are window modal and delete themselves on closing; current() reads a guarded
 * pointer that turns null with the deletion.
 */
#include "mail/screens/folders/folder_dialogs.h"

#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/folders/page_parts.h"
#include "mail/widgets/common.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// Holds the dialog opened last. A QPointer clears itself when its object is deleted, so a closing
// dialog need not sign off, and a newer one simply takes the place.
QPointer<FolderNameDialog>& folderNameOpen() {
    static QPointer<FolderNameDialog> d;
    return d;
}
QPointer<FolderMoveSheet>& folderMoveOpen() {
    static QPointer<FolderMoveSheet> d;
    return d;
}
QPointer<FolderActionSheet>& folderActionsOpen() {
    static QPointer<FolderActionSheet> d;
    return d;
}

// When hexColor() gives no value the theme's accent stands in, so callers need not check the
// folder's colour first.
QColor folderSquareColour(const QString& colour) {
    if (const std::optional<quint32> c = hexColor(colour)) return mailColor(*c);
    return mailColor(lettraTheme().tokens.accent);
}

// The small grey handle at the top of a sheet.
QWidget* folderHandle(QWidget* parent) {
    auto* h = new QWidget(parent);
    h->setFixedHeight(20);
    auto* lay = new QHBoxLayout(h);
    // 8 above and 8 below the bar of 4 make up the fixed height of 20.
    lay->setContentsMargins(0, 8, 0, 8);
    auto* bar = new QFrame(h);
    bar->setFixedSize(36, 4);
    bar->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: 2px;").arg(mailColor(lettraTheme().tokens.border).name()));
    lay->addWidget(bar, 0, Qt::AlignHCenter);
    return h;
}

// A rounded square of the folder's colour.
class FolderSquare : public QWidget {
public:
    FolderSquare(const QColor& c, int side, QWidget* parent, bool round = false) : QWidget(parent), c_(c), round_(round) {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c_);
        if (round_)
            p.drawEllipse(rect());
        else
            p.drawRoundedRect(rect(), 3, 3);
    }

private:
    QColor c_;
    bool round_;
};

// A colour to pick. The click area of 44 is larger than the dot of 26, which leaves room for the
// ring around a marked one.
class FolderSwatch : public QAbstractButton {
public:
    FolderSwatch(const QColor& c, bool marked, QWidget* parent) : QAbstractButton(parent), c_(c), marked_(marked) {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centred: 9 + 26 + 9 = 44.
        const QRectF dot(9, 9, 26, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(c_);
        p.drawEllipse(dot);
        if (marked_) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(mailColor(lettraTheme().tokens.text), 2));
            // Four more on each side gives a circle from 5 to 39. The pen is 2 wide, so the ring
            // covers 4 to 40: inside the widget, and clear of the dot, which starts at 9.
            p.drawEllipse(dot.adjusted(-4, -4, 4, 4));
            p.drawImage(QRectF(14, 14, 16, 16), KIcon::image(QStringLiteral("check"), 16, Qt::white, devicePixelRatioF()));
        }
    }

private:
    QColor c_;
    bool marked_;
};

// The row always gets a QHBoxLayout, and folderAddCheck() and FolderMoveSheet cast to that type,
// so the layout must not be changed here alone. With an empty icon no picture is added, and the
// move sheet puts a colour square in front instead.
PageRow* folderSheetRow(QWidget* parent, const QString& icon, const QString& text, quint32 colour, int indent = 0) {
    auto* r = new PageRow(parent, 48);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(20 + indent, 0, 20, 0);
    h->setSpacing(14);
    if (!icon.isEmpty()) {
        auto* pic = new QLabel(r);
        pic->setPixmap(QPixmap::fromImage(KIcon::image(icon, 20, mailColor(colour), r->devicePixelRatioF())));
        h->addWidget(pic);
    }
    auto* label = new QLabel(text, r);
    // Folder names end up here; as plain text, a name containing tags is shown as written and not
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(pageFont(14.5));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(colour).name()));
    // The stretch fills the row, so a check mark added later lands at the right edge.
    h->addWidget(label, 1);
    r->setAccessibleName(text);
    return r;
}

void folderAddCheck(PageRow* row) {
    auto* check = new QLabel(row);
    check->setObjectName(QStringLiteral("lettra-check"));
    check->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("check"), 20, mailColor(lettraTheme().tokens.accent), row->devicePixelRatioF())));
    static_cast<QHBoxLayout*>(row->layout())->addWidget(check);
}

// Sheets sit at the bottom centre of the window that opens them.
void folderPlaceSheet(QDialog* d, QWidget* parent) {
    // Comes first, since the position below is worked out from the final width and height.
    d->adjustSize();
    // Without a parent the sheet is sized but its position is left to the window system.
    if (!parent) return;
    QWidget* win = parent->window();
    const QPoint bottom = win->mapToGlobal(QPoint(win->width() / 2, win->height()));
    // For a window of 1000 by 700 at (100, 50), bottom is (600, 750); a sheet of 440 by 300 then
    // goes to (380, 450).
    d->move(bottom.x() - d->width() / 2, bottom.y() - d->height());
}

}  // namespace

FolderNameDialog::FolderNameDialog(QWidget* parent, const FolderNamePrompt& prompt) : QDialog(parent) {
    setObjectName(QStringLiteral("lettra-folder-name"));
    setWindowTitle(prompt.title);
    mailSurface(this);
    const KTokens& t = lettraTheme().tokens;
    setMinimumWidth(380);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(10);
    auto* title = new QLabel(prompt.title, this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(pageFont(17, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.text).name()));
    col->addWidget(title);
    auto* label = new QLabel(prompt.label, this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pageFont(12.5, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.muted).name()));
    col->addWidget(label);
    field_ = new QLineEdit(prompt.initial, this);
    field_->setObjectName(QStringLiteral("lettra-folder-name-field"));
    field_->setPlaceholderText(prompt.hint);
    field_->setFont(pageFont(15));
    field_->setMinimumHeight(40);
    label->setBuddy(field_);
    col->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(L::t(QStringLiteral("cancel")), this);
    cancel_->setObjectName(QStringLiteral("lettra-folder-name-cancel"));
    cancel_->setFlat(true);
    confirm_ = new QPushButton(prompt.confirm, this);
    confirm_->setObjectName(QStringLiteral("lettra-folder-name-ok"));
    confirm_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    col->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    connect(field_, &QLineEdit::returnPressed, this, &QDialog::accept);
    field_->setFocus();
    // The present name starts out selected, so typing replaces it when renaming.
    field_->selectAll();
}

// Returns at once and answers later through onDone. The returned pointer is good only until the
// dialog closes, as it deletes itself; current() can be asked instead.
FolderNameDialog* FolderNameDialog::ask(QWidget* parent, const FolderNamePrompt& prompt, FoldersState::NameAnswer onDone) {
    auto* d = new FolderNameDialog(parent, prompt);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::WindowModal);
    // finished is emitted for accepting and rejecting alike, so onDone gets an answer in both
    // cases. With d as context the connection ends with the dialog.
    connect(d, &QDialog::finished, d, [d, onDone](int result) {
        if (!onDone) return;
        // Accepting "  Work " hands over "Work". Accepting an empty field hands over an empty
        // string, which differs from the nullopt of a cancel, so the receiver has to tell the two
        // apart.
        if (result == QDialog::Accepted)
            onDone(d->field()->text().trimmed());
        else
            onDone(std::nullopt);
    });
    folderNameOpen() = d;
    d->open();
    return d;
}

FolderNameDialog* FolderNameDialog::current() { return folderNameOpen().data(); }

// Shows the targets in the given order and without filtering, so the caller must pass only folders
// that may become the parent. rows_ and checked_ record the object names of the rows as they are
// added.
FolderMoveSheet::FolderMoveSheet(QWidget* parent, const MailFolder& folder, const QList<MailFolder>& targets) : QDialog(parent) {
    setObjectName(QStringLiteral("lettra-folder-move"));
    setWindowTitle(L::t(QStringLiteral("app_folder_move_t")));
    mailSurface(this);
    const KTokens& t = lettraTheme().tokens;
    setFixedWidth(440);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(0);
    col->addWidget(folderHandle(this));
    auto* head = new QLabel(L::t(QStringLiteral("app_folder_move_t")), this);
    head->setTextFormat(Qt::PlainText);
    head->setFont(pageFont(16, QFont::DemiBold));
    head->setContentsMargins(20, 4, 20, 10);
    head->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.text).name()));
    col->addWidget(head);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    mailSurface(list);
    auto* lc = new QVBoxLayout(list);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(0);
    PageRow* root = folderSheetRow(list, QStringLiteral("inbox"), L::t(QStringLiteral("app_folder_root")), t.text);
    root->setObjectName(QStringLiteral("lettra-move-root"));
    rows_ << root->objectName();
    // Depth 0 means that the folder already lies at the top level, so the root row gets the check
    // mark; for other folders the row whose path equals folder.parent gets it below.
    if (folder.depth == 0) {
        folderAddCheck(root);
        checked_ << root->objectName();
    }
    // A null string stands for the top level; the other rows pass the path of their folder.
    connect(root, &QAbstractButton::clicked, this, [this] { choose(QString()); });
    lc->addWidget(root);
    for (const MailFolder& f : targets) {
        // Each level adds 14 to the left margin of 20: a folder at depth 2 starts at 48.
        PageRow* r = folderSheetRow(list, {}, f.name, t.text, int(f.depth) * 14);
        auto* h = static_cast<QHBoxLayout*>(r->layout());
        // Position 0 puts the square before the label, where the row was built without an icon.
        h->insertWidget(0, new FolderSquare(folderSquareColour(f.color), 12, r, true));
        r->setObjectName(QStringLiteral("lettra-move-") + f.path);
        rows_ << r->objectName();
        if (f.path == folder.parent) {
            folderAddCheck(r);
            checked_ << r->objectName();
        }
        // f refers to an entry of targets, which may be gone by the time of the click, so the
        // handler keeps a copy of the path.
        const QString path = f.path;
        connect(r, &QAbstractButton::clicked, this, [this, path] { choose(path); });
        lc->addWidget(r);
    }
    lc->addStretch();
    scroll->setWidget(list);
    // One row of 48 for each target plus the root: 3 targets ask for 192, while 20 would need 1008
    // and are held at 460, the rest being scrolled.
    const int rowsHeight = int(targets.size() + 1) * 48;
    scroll->setMinimumHeight(qMin(rowsHeight, 460));
    col->addWidget(scroll, 1);
}

// choice_ must be set before accept(), because accept() emits finished and the handler in ask()
// reads choice() right then.
void FolderMoveSheet::choose(const QString& parent) {
    choice_ = parent;
    accept();
}

FolderMoveSheet* FolderMoveSheet::ask(QWidget* parent, const MailFolder& folder, const QList<MailFolder>& targets,
                                      FoldersState::ParentAnswer onDone) {
    auto* d = new FolderMoveSheet(parent, folder, targets);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::WindowModal);
    // The result code is not looked at; choice() alone tells the receiver what happened, also when
    // the sheet is dismissed without a click on a row.
    connect(d, &QDialog::finished, d, [d, onDone](int) {
        if (onDone) onDone(d->choice());
    });
    folderMoveOpen() = d;
    // Placed before it opens, so the sheet does not appear elsewhere first and then jump.
    folderPlaceSheet(d, parent);
    d->open();
    return d;
}

FolderMoveSheet* FolderMoveSheet::current() { return folderMoveOpen().data(); }

FolderActionSheet::FolderActionSheet(QWidget* parent, const MailFolder& folder, const QStringList& palette) : QDialog(parent) {
    setObjectName(QStringLiteral("lettra-folder-actions"));
    setWindowTitle(folder.name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    mailSurface(this);
    const KTokens& t = lettraTheme().tokens;
    setFixedWidth(440);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(0);
    col->addWidget(folderHandle(this));
    auto* head = new QWidget(this);
    auto* hh = new QHBoxLayout(head);
    hh->setContentsMargins(20, 4, 20, 8);
    hh->setSpacing(12);
    hh->addWidget(new FolderSquare(folderSquareColour(folder.color), 16, head));
    auto* name = new QLabel(folder.name, head);
    name->setTextFormat(Qt::PlainText);
    name->setFont(pageFont(16, QFont::DemiBold));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.text).name()));
    hh->addWidget(name, 1);
    col->addWidget(head);
    col->addWidget(pageSectionTitle(L::t(QStringLiteral("folder_color")), this));
    auto* swatchScroll = new QScrollArea(this);
    swatchScroll->setFrameShape(QFrame::NoFrame);
    // The swatches form one row that scrolls sideways only; the fixed height of 56 leaves 12
    // beyond their 44.
    swatchScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    swatchScroll->setFixedHeight(56);
    auto* swatches = new QWidget(swatchScroll);
    mailSurface(swatches);
    auto* sr = new QHBoxLayout(swatches);
    sr->setContentsMargins(14, 0, 14, 0);
    sr->setSpacing(10);
    for (int i = 0; i < palette.size(); ++i) {
        const QString colour = palette.at(i);
        const bool marked = FoldersState::swatchMarked(folder, colour);
        // The first marked swatch counts: once marked_ is 0 or more, a later match, such as a
        // colour listed twice, still gets its ring but does not move the index.
        if (marked && marked_ < 0) marked_ = i;
        auto* s = new FolderSwatch(folderSquareColour(colour), marked, swatches);
        s->setObjectName(QStringLiteral("lettra-swatch-%1").arg(i));
        s->setAccessibleName(colour);
        s->setToolTip(colour);
        connect(s, &QAbstractButton::clicked, this, [this, colour] {
            // Closed before the signal, so a dialog opened by the receiver does not come up over
            // this modal sheet. WA_DeleteOnClose deletes through deleteLater(), so the object
            // still exists for the emit.
            close();
            emit colourPicked(colour);
        });
        sr->addWidget(s);
    }
    sr->addStretch();
    swatchScroll->setWidget(swatches);
    swatchScroll->setWidgetResizable(true);
    col->addWidget(swatchScroll);
    col->addSpacing(6);
    col->addWidget(pageLine(this));
    // Adds one action row. The signal comes in as a member pointer, so the rows share one handler
    // that closes first and emits afterwards, in the same order as the swatches.
    const auto action = [this, col, &t](const QString& icon, const QString& key, const QString& objectName, quint32 colour,
                                        void (FolderActionSheet::*signal)()) {
        PageRow* r = folderSheetRow(this, icon, L::t(key), colour);
        r->setObjectName(objectName);
        connect(r, &QAbstractButton::clicked, this, [this, signal] {
            close();
            emit(this->*signal)();
        });
        col->addWidget(r);
        Q_UNUSED(t);
    };
    action(QStringLiteral("plus"), QStringLiteral("folder_new_sub"), QStringLiteral("lettra-act-sub"), t.text, &FolderActionSheet::newSubfolder);
    action(QStringLiteral("edit"), QStringLiteral("folder_rename"), QStringLiteral("lettra-act-rename"), t.text, &FolderActionSheet::renameAsked);
    action(QStringLiteral("forward"), QStringLiteral("app_folder_move_t"), QStringLiteral("lettra-act-move"), t.text, &FolderActionSheet::moveAsked);
    // Deleting stands out by the error colour, which folderSheetRow() applies to icon and text.
    action(QStringLiteral("trash"), QStringLiteral("app_folder_delete"), QStringLiteral("lettra-act-delete"), MailColors::kError,
           &FolderActionSheet::deleteAsked);
    // Registered in the constructor, as this sheet has no ask(); current() therefore finds it even
    // before it is opened.
    folderActionsOpen() = this;
    // Comes last because adjustSize() measures the finished sheet; rows added later would not
    // count towards its position.
    folderPlaceSheet(this, parent);
}

FolderActionSheet* FolderActionSheet::current() { return folderActionsOpen().data(); }

}  // namespace lettra
