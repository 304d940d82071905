/*
 * Builds the frame of the search page once and then redraws it from SearchState. Typing, chips,
 * rows and buttons are passed to the state, which answers with changed(); follow() then picks a
 * page of the body stack and fills it. The suggestion panel is emptied and rebuilt on such a pass,
 * while the results list stays and gets its rows through SearchResultsModel, painted by
 * SearchResultDelegate. follow() reads the field itself to show the clear button, so the state has
 * to send textReplaced() before changed().
 */
#include "mail/screens/search/search_screen.h"

#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "core/text/i18n.h"
#include "mail/screens/folders/page_parts.h"
#include "mail/screens/home_state.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_list_page.h"
#include "mail/widgets/mail_row_tile.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// The pixmap is rendered at the parent's pixel ratio to stay sharp on dense screens. The fixed box
// leaves 2 px on each side, so an 18 px icon takes 22 × 22.
QLabel* searchIconLabel(const QString& icon, int size, quint32 colour, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(KIcon::image(icon, size, mailColor(colour), parent->devicePixelRatioF())));
    l->setFixedSize(size + 4, size + 4);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Plain text format keeps QLabel from reading markup in the text.
QLabel* searchText(const QString& text, qreal px, int weight, quint32 colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(pageFont(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(colour).name()));
    return l;
}

// One line with an ellipsis at the label's width.
class SearchElided : public QLabel {
public:
    SearchElided(const QString& text, QWidget* parent, int lines = 1) : QLabel(parent), full_(text), lines_(lines) {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(40);
        // With the width hint ignored, the layout alone sets the width. Otherwise each setText()
        // in resizeEvent() would change the hint and could start another layout pass.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setWordWrap(lines > 1);
        setText(text);
    }

protected:
    // Cuts from full_ each time, not from the text on screen, so a label that grows again gets
    // back the characters it lost.
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        const QFontMetrics fm(font());
        if (lines_ <= 1) {
            setText(fm.elidedText(full_, Qt::ElideRight, width()));
            return;
        }
        // Two lines at most: cut the text so that it wraps into `lines_` lines.
        QString shown = full_;
        // Each round drops a twelfth of what is left, at least one character, until the wrapped
        // height fits: 120 characters become 110, then 101. The loop also ends at one character,
        // however narrow the label is.
        while (shown.size() > 1 && fm.boundingRect(QRect(0, 0, width(), 10000), Qt::TextWordWrap, shown).height() > fm.lineSpacing() * lines_)
            shown.chop(qMax(1, int(shown.size() / 12)));
        setText(shown == full_ ? full_ : shown + QStringLiteral("…"));
    }

private:
    QString full_;
    int lines_;
};

}  // namespace

// A valid parent means a row asks for children; a flat list has none.
int SearchResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// Offers just the subject, for display and for screen readers. The delegate needs the whole
// MailRow and takes it from rows() instead of a role.
QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const MailRow& r = rows_.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return r.subject;
    return {};
}

// Rows and folder change within one reset, so the view can't paint new rows with the old folder.
// The reset also drops the view's selection and current row.
void SearchResultsModel::setRows(const QList<MailRow>& rows, const QString& folder) {
    beginResetModel();
    rows_ = rows;
    folder_ = folder;
    endResetModel();
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const SearchResultsModel*>(index.model());
    // The model has to be a SearchResultsModel itself: with a proxy in between, the cast gives
    // null and nothing is painted.
    if (!model || index.row() >= model->rows().size()) return;
    MailRowTile tile;
    tile.row = model->rows().at(index.row());
    tile.folder = model->folder();
    painter->save();
    if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, mailColor(lettraTheme().tokens.highlight));
    // The tile gets the rectangle without its last pixel line, and the divider below fills that
    // line, so the two don't overlap.
    tile.paint(*painter, option.rect.adjusted(0, 0, 0, -1));
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), mailColor(lettraTheme().tokens.divider));
    painter->restore();
}

// The extra pixel is the divider drawn by paint(). The height is the same for every row, which the
// list's uniform item sizes rely on.
QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {200, MailRowTile::kHeight + 1}; }

// Builds the bar and the body, wires the signals and opens the state last. follow() selects body
// pages by number, so the panel has to be added to body_ first (0) and the results second (1).
SearchScreen::SearchScreen(QString folder, QWidget* parent) : QWidget(parent), state_(new SearchState(AppState::instance(), std::move(folder), this)) {
    setObjectName(QStringLiteral("lettra-search"));
    const KTokens& t = lettraTheme().tokens;
    auto* col = mailSurfaceColumn(this);

    auto* bar = new PageBar(QStringLiteral("lettra-search"), L::t(QStringLiteral("hdr_search_close")), this);
    connect(bar->back(), &QAbstractButton::clicked, this, &SearchScreen::closed);
    field_ = new QLineEdit(bar);
    field_->setObjectName(QStringLiteral("lettra-search-field"));
    field_->setPlaceholderText(L::t(QStringLiteral("search_ph")));
    field_->setFrame(false);
    field_->setFont(pageFont(16));
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }").arg(mailColor(t.text).name()));
    // QLineEdit has no signal for focus or Escape, so eventFilter() listens for them on the field.
    field_->installEventFilter(this);
    bar->row()->addWidget(field_, 1);
    clear_ = bar->addAction(QStringLiteral("x"), L::t(QStringLiteral("search_clear")), QStringLiteral("lettra-search-clear"));
    // Stands in for the hidden clear button, to keep the field off the bar's edge; follow() shows
    // either the button or this gap.
    clearGap_ = new QWidget(bar);
    clearGap_->setFixedWidth(8);
    bar->row()->addWidget(clearGap_);
    col->addWidget(bar);
    col->addWidget(pageLine(this));

    body_ = new QStackedWidget(this);
    QScrollArea* scroll = mailScrollList(QStringLiteral("lettra-ss-panel-body"), t.surface, body_);
    scroll->setObjectName(QStringLiteral("lettra-ss-panel"));
    panel_ = scroll->widget();
    panelLayout_ = new QVBoxLayout(panel_);
    panelLayout_->setContentsMargins(0, 8, 0, 24);
    panelLayout_->setSpacing(0);
    body_->addWidget(scroll);

    results_ = new MailListPage(body_);
    auto* searching = searchText(L::t(QStringLiteral("searching_server")), 13, QFont::Normal, t.muted, results_);
    searching->setAlignment(Qt::AlignCenter);
    results_->setLoadingCaption(searching);
    results_->setErrorFlush();
    rowsView_ = new QWidget(results_);
    auto* rc = new QVBoxLayout(rowsView_);
    rc->setContentsMargins(0, 0, 0, 0);
    rc->setSpacing(0);
    resultChips_ = new QWidget(rowsView_);
    new QVBoxLayout(resultChips_);
    resultChips_->layout()->setContentsMargins(0, 0, 0, 0);
    rc->addWidget(resultChips_);
    rowsOrNone_ = new QStackedWidget(rowsView_);
    model_ = new SearchResultsModel(this);
    list_ = new QListView(rowsOrNone_);
    list_->setObjectName(QStringLiteral("lettra-ss-results"));
    list_->setModel(model_);
    list_->setItemDelegate(new SearchResultDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the row number goes to the state, which looks it up in visible(). The model therefore
    // has to hold that same list in the same order.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { state_->openAt(i.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { state_->openAt(i.row()); });
    none_ = new KEmpty(QStringLiteral("search"), L::t(QStringLiteral("empty_notfound")), {}, nullptr, rowsOrNone_);
    none_->setObjectName(QStringLiteral("lettra-ss-none"));
    rowsOrNone_->addWidget(list_);
    rowsOrNone_->addWidget(none_);
    rc->addWidget(rowsOrNone_, 1);
    results_->setContent(rowsView_);
    body_->addWidget(results_);
    col->addWidget(body_, 1);

    // textEdited fires for typing but not for setText(), so a text set through textReplaced()
    // doesn't come back as typing and reopen the panel.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { state_->onChanged(text); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { SearchState::spawn(state_->run()); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { state_->clear(); });
    connect(state_, &SearchState::textReplaced, this, [this](const QString& text) {
        // setText() moves the cursor to the end and clears the undo history, so it is skipped when
        // the field already has the text.
        if (field_->text() != text) field_->setText(text);
    });
    connect(state_, &SearchState::focusWanted, this, [this](bool focus) {
        if (focus)
            field_->setFocus(Qt::OtherFocusReason);
        else
            field_->clearFocus();
    });
    connect(state_, &SearchState::changed, this, &SearchScreen::follow);
    // open() emits changed(), so the widgets that follow() touches and the connection to it have
    // to exist by now.
    state_->open();
    follow();
}

SearchScreen::~SearchScreen() = default;

void SearchScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Takes the focus on the first showing only. Taking it on a later one would reach
    // focusChanged(true) and put the panel over the results.
    if (!focusedOnce_) {
        focusedOnce_ = true;
        field_->setFocus(Qt::OtherFocusReason);
    }
}

// Focus events are reported and still handed on, since the field needs them for its cursor. Escape
// is consumed: the page asks to be closed and the field doesn't see the key.
bool SearchScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        if (event->type() == QEvent::FocusIn) state_->focusChanged(true);
        if (event->type() == QEvent::FocusOut) state_->focusChanged(false);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            emit closed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Tests in the same order as follow(), and the two have to stay in step. The panel wins over the
// rest: focusing the field during a search gives "panel", though the search goes on.
QString SearchScreen::bodyCase() const {
    if (state_->suggesting()) return QStringLiteral("panel");
    if (state_->searching()) return QStringLiteral("searching");
    if (state_->error()) return QStringLiteral("error");
    return state_->visible().isEmpty() ? QStringLiteral("none") : QStringLiteral("rows");
}

// Looks through all descendants and gives null when no widget has the name, for example a panel
// row that isn't listed now.
QWidget* SearchScreen::part(const QString& name) const { return findChild<QWidget*>(name); }

// Used by both the panel and the results. The checked marks are read from the state once, here, so
// a toggled chip shows correctly because changed() leads to a new row.
QWidget* SearchScreen::chipsRow(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("lettra-ss-chips"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    const struct {
        const char* key;
        const char* icon;
        const char* name;
        SearchState::Chip chip;
    } chips[] = {{"ss_attach", "paperclip", "attach", SearchState::Chip::attachments},
                 {"ss_7d", "calendar", "7d", SearchState::Chip::lastWeek},
                 {"ss_sent", "send", "sent", SearchState::Chip::sent}};
    for (const auto& c : chips) {
        auto* chip = new KChip(L::t(QLatin1String(c.key)), w, QLatin1String(c.icon));
        chip->setObjectName(QStringLiteral("lettra-ss-chip-") + QLatin1String(c.name));
        chip->setChecked(state_->chip(c.chip));
        const SearchState::Chip which = c.chip;
        connect(chip, &QAbstractButton::clicked, this, [this, which] { state_->toggleChip(which); });
        row->addWidget(chip);
    }
    row->addStretch();
    return w;
}

void SearchScreen::buildPanel() {
    const KTokens& t = lettraTheme().tokens;
    // takeAt() hands over the layout item but not its widget, so both are released here. Spacers
    // and the stretch have no widget and only lose their item.
    while (QLayoutItem* item = panelLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // Deletion has to wait: the rebuild can run inside the click of one of these widgets,
            // such as a chip or a recent row's remove button. Until then, being hidden and without
            // a parent keeps the old widget off the screen and out of part(), which would
            // otherwise find two with one name.
            w->deleteLater();
        }
        delete item;
    }
    const SearchPanel p = state_->panel();
    panelLayout_->addWidget(chipsRow(panel_));
    if (!p.contacts.isEmpty()) {
        panelLayout_->addWidget(pageSectionTitle(L::t(QStringLiteral("ss_contacts")), panel_));
        for (const Contact& c : p.contacts) {
            auto* r = new PageRow(panel_);
            r->setObjectName(QStringLiteral("lettra-ss-contact-") + c.email);
            r->setAccessibleName(c.shown());
            auto* h = new QHBoxLayout(r);
            h->setContentsMargins(16, 6, 16, 6);
            h->setSpacing(12);
            auto* av = new KAvatar(KAvatarLook{c.shown(), c.email, 28, {}, {}, true}, r);
            // Lets clicks on the avatar through to the row button under it.
            av->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(av);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            // Without a name the address moves up to the bold line and the second line is left
            // out, so it doesn't appear twice.
            auto* head = new SearchElided(c.name.isEmpty() ? c.email : c.name, r);
            head->setFont(pageFont(14, QFont::DemiBold));
            head->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.text).name()));
            texts->addWidget(head);
            if (!c.name.isEmpty()) {
                auto* sub = new SearchElided(c.email, r);
                sub->setFont(pageFont(12.5));
                sub->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.muted).name()));
                texts->addWidget(sub);
            }
            h->addLayout(texts, 1);
            // The address itself becomes the query. Since run() is given a text, it also puts the
            // address in the field.
            const QString address = c.email;
            connect(r, &QAbstractButton::clicked, this, [this, address] { SearchState::spawn(state_->run(address)); });
            panelLayout_->addWidget(r);
        }
    }
    if (!p.recents.isEmpty()) {
        panelLayout_->addWidget(pageSectionTitle(L::t(p.recentTitleKey), panel_));
        for (const QString& text : p.recents) {
            auto* r = new PageRow(panel_);
            r->setObjectName(QStringLiteral("lettra-ss-recent-") + text);
            r->setAccessibleName(text);
            auto* h = new QHBoxLayout(r);
            h->setContentsMargins(16, 0, 8, 0);
            h->setSpacing(12);
            h->addWidget(searchIconLabel(QStringLiteral("clock"), 18, t.muted, r));
            auto* label = new SearchElided(text, r);
            label->setFont(pageFont(14, QFont::DemiBold));
            label->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.text).name()));
            h->addWidget(label, 1);
            // A button of its own inside the row button: it takes the mouse press, so removing an
            // entry doesn't also run its search.
            auto* remove = new KIconButton(QStringLiteral("x"), L::t(QStringLiteral("app_search_recent_remove")), r, 16, 32);
            remove->setObjectName(QStringLiteral("lettra-ss-recent-remove-") + text);
            h->addWidget(remove);
            connect(r, &QAbstractButton::clicked, this, [this, text] { SearchState::spawn(state_->run(text)); });
            connect(remove, &QAbstractButton::clicked, this, [this, text] { state_->removeRecent(text); });
            panelLayout_->addWidget(r);
        }
    }
    if (!p.footerQuery.isEmpty()) {
        panelLayout_->addSpacing(4);
        panelLayout_->addWidget(pageLine(panel_));
        auto* r = new PageRow(panel_);
        r->setObjectName(QStringLiteral("lettra-ss-footer"));
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(16, 6, 16, 6);
        h->setSpacing(12);
        h->addWidget(searchIconLabel(QStringLiteral("search"), 18, t.accent, r));
        const QString text = footerText(p.footerQuery, state_->currentFolder());
        r->setAccessibleName(text);
        // A long query may wrap here to two lines before it is cut.
        auto* label = new SearchElided(text, r, 2);
        label->setObjectName(QStringLiteral("lettra-ss-footer-text"));
        label->setFont(pageFont(14, QFont::Medium));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.accent).name()));
        h->addWidget(label, 1);
        const QString q = p.footerQuery;
        connect(r, &QAbstractButton::clicked, this, [this, q] { SearchState::spawn(state_->run(q)); });
        panelLayout_->addWidget(r);
    }
    if (p.startHint) {
        panelLayout_->addSpacing(40);
        auto* hint = new KEmpty(QStringLiteral("search"), L::t(QStringLiteral("app_search_start")), {}, nullptr, panel_);
        hint->setObjectName(QStringLiteral("lettra-ss-start"));
        panelLayout_->addWidget(hint);
    }
    panelLayout_->addStretch();
}

QString SearchScreen::footerText(const QString& query, const QString& folder) {
    // One folder is searched: the footer names it (a system folder by its label, a user folder by
    // its own name).
    QString label = HomeState::folderLabel(folder);
    // An unchanged result means there is no label for this folder, so the part after the last dot
    // is shown: "INBOX.Work" gives "Work". A name without a dot stays whole.
    if (label == folder) label = folder.section(QLatin1Char('.'), -1);
    QString text = quilta::tr("Buscar “{q}” em {folder}", "「{q}」を{folder}で検索", "Search for “{q}” in {folder}");
    // The query goes in last, so a typed "{folder}" stays as typed instead of being replaced.
    return text.replace(QStringLiteral("{folder}"), label).replace(QStringLiteral("{q}"), query);
}

// Brings the widgets in line with the state. The early returns leave the result rows as they were,
// hidden behind the panel, the progress or the error.
void SearchScreen::follow() {
    const bool hasText = !field_->text().isEmpty();
    clear_->setVisible(hasText);
    clearGap_->setVisible(!hasText);
    if (state_->suggesting()) {
        buildPanel();
        body_->setCurrentIndex(0);
        return;
    }
    body_->setCurrentIndex(1);
    if (state_->searching()) {
        results_->showLoading();
        return;
    }
    if (state_->error()) {
        // Retry repeats the last query that was run, not the text in the field, which may have
        // been edited since.
        results_->showError(state_->error(), [this] { SearchState::spawn(state_->run(state_->lastQuery())); }, QStringLiteral("lettra-ss-error"));
        return;
    }
    auto* lay = resultChips_->layout();
    // The chips are made anew to show the current marks. The old ones are deleted later because a
    // click on one of them may have led here.
    while (QLayoutItem* item = lay->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    // Over the results the chips appear only while at least one is on; turning off the last one
    // removes the row. The panel shows them regardless.
    if (state_->anyChip()) lay->addWidget(chipsRow(resultChips_));
    const QList<MailRow> rows = state_->visible();
    model_->setRows(rows, state_->currentFolder());
    // "Nothing found" also appears when the search had hits but the chips filter them all out.
    rowsOrNone_->setCurrentWidget(rows.isEmpty() ? none_ : static_cast<QWidget*>(list_));
    results_->showContent();
}

}  // namespace lettra
