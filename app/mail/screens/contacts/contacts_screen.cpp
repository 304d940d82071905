/*
 * Shows the address book as the root of a page stack, with a search field, filter chips and a list
 * beside a letter rail. Input from the field and the chips goes into the shared state, and
 * follow() redraws the widgets from that state, so the handlers don't edit the list themselves.
 * Detail, edit and compose pages are pushed on the same stack, and the results of the first two
 * decide whether the book is loaded again. Import and export are coroutines that mark the state
 * busy while they run. Code that resumes or is called back later checks a guarded pointer first,
 * since the screen may be gone by then.
 */
#include "mail/screens/contacts/contacts_screen.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/screens/contacts/contact_detail_page.h"
#include "mail/screens/contacts/contact_edit_page.h"
#include "mail/screens/contacts/contact_list_view.h"
#include "mail/screens/contacts/contact_parts.h"
#include "mail/screens/contacts/contact_transfer.h"
#include "mail/screens/settings/settings_ctl.h"
#include "mail/widgets/common.h"
#include "widgets/controls.h"
#include "widgets/refresh_area.h"

#include <QtCore/QDate>
#include <QtGui/QKeySequence>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// The key is read as Latin-1, which suits the plain ASCII keys passed in here.
QString ctText(const char* key) { return L::t(QString::fromLatin1(key)); }

// The pixmap is drawn once, in the muted colour the theme has at the time of the call.
QIcon menuIcon(const QString& name) {
    return QIcon(QPixmap::fromImage(KIcon::image(name, 18, contactColor(lettraTheme().tokens.muted), 2.0)));
}

}  // namespace

// The order matters: buildMain() creates the widgets that follow() dereferences, so it has to run
// before the state's signal is connected and before the first follow(). That call picks a view
// from the state as it stands, and only then does the first load start.
ContactsScreen::ContactsScreen(QWidget* parent) : QWidget(parent), state_(new ContactsState(this)) {
    setObjectName(QStringLiteral("lettra-contacts"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    stack_ = new PageStack(this);
    lay->addWidget(stack_);
    main_ = buildMain();
    stack_->push(main_);
    connect(stack_, &PageStack::rootClosed, this, &ContactsScreen::closed);
    connect(state_, &ContactsState::changed, this, &ContactsScreen::follow);
    // The refresh key works only while the main page is on top, so pressing it on a detail or edit
    // page doesn't reload the list underneath. It is also ignored during a load, as the refresh
    // button is.
    quilta::addRefreshKey(this, [this] {
        if (stack_->top() == main_ && !state_->loading()) quilta::fireAndForget(reload());
    });
    follow();
    quilta::fireAndForget(reload());
}

ContactsScreen::~ContactsScreen() = default;

// Builds the root page without a parent; the constructor pushes it on the stack. Along the way it
// fills the member pointers that follow() uses later, so a widget dropped here must go from
// follow() too.
QWidget* ContactsScreen::buildMain() {
    const KTokens& t = lettraTheme().tokens;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("lettra-contacts-main"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, contactColor(t.surface));
    page->setPalette(pal);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    QHBoxLayout* actions = nullptr;
    // The bar hands its layout for action buttons back through the last argument; the three
    // buttons below are appended to it.
    col->addWidget(contactBar(page, ctText("ct_title"), [this] { Q_EMIT closed(); }, &actions));
    auto* refresh = new KIconButton(QStringLiteral("refresh"), ctText("app_retry"), page);
    refresh->setObjectName(QStringLiteral("lettra-contacts-refresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] {
        if (!state_->loading()) quilta::fireAndForget(reload());
    });
    actions->addWidget(refresh);
    auto* plus = new KIconButton(QStringLiteral("plus"), ctText("ct_new"), page);
    plus->setObjectName(QStringLiteral("lettra-contacts-new"));
    connect(plus, &QAbstractButton::clicked, this, &ContactsScreen::newContact);
    new_ = plus;
    actions->addWidget(plus);
    auto* more = new KIconButton(QStringLiteral("more"), ctText("app_ct_import_export"), page);
    more->setObjectName(QStringLiteral("lettra-contacts-more"));
    menu_ = new QMenu(page);
    menu_->setObjectName(QStringLiteral("lettra-contacts-menu"));
    const QList<std::tuple<QString, const char*, QString>> entries{
        {QStringLiteral("download"), "app_ct_import", QStringLiteral("import")},
        {QStringLiteral("file"), "app_ct_export_vcf", QStringLiteral("vcf")},
        {QStringLiteral("file"), "app_ct_export_csv", QStringLiteral("csv")}};
    for (const auto& [icon, key, value] : entries) {
        QAction* a = menu_->addAction(menuIcon(icon), ctText(key));
        a->setData(value);
        // The handler needs its own copy, because it runs long after the local list of entries is
        // gone. The value is either "import" or the export format passed on as it is.
        const QString v = value;
        connect(a, &QAction::triggered, this, [this, v] {
            if (v == QLatin1String("import")) quilta::fireAndForget(importContacts());
            else quilta::fireAndForget(exportContacts(v));
        });
    }
    menu_->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px 0 10px; } QMenu::icon { padding-left: 10px; }"));
    // The menu opens at the button's lower left corner. popup() returns at once, so the chosen
    // action arrives through its own signal.
    connect(more, &QAbstractButton::clicked, this, [this, more] { menu_->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    actions->addWidget(more);
    progress_ = new QProgressBar(page);
    progress_->setObjectName(QStringLiteral("lettra-contacts-progress"));
    // A range of 0 to 0 makes the bar a moving busy indicator without a percentage. Its visibility
    // follows the state's busy flag in follow().
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(2);
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; } QProgressBar::chunk { background: %1; }")
                                 .arg(contactColor(t.accent).name()));
    col->addWidget(progress_);

    // The outer stack switches between spinner, error and content. Inside the content a second
    // stack switches between the list and the empty notice, below the toolbar, so a search without
    // hits leaves the field and the chips in reach.
    body_ = new QStackedWidget(page);
    spinner_ = new QWidget(body_);
    auto* spinCol = new QVBoxLayout(spinner_);
    spinCol->addStretch();
    auto* spin = new quilta::Spinner(28, contactColor(t.accent), spinner_);
    spinCol->addWidget(spin, 0, Qt::AlignHCenter);
    spinCol->addStretch();
    body_->addWidget(spinner_);
    errorHost_ = new QWidget(body_);
    // The layout starts empty and holds at most one widget, which follow() replaces at position 0.
    // The host of the empty notice works the same way.
    new QVBoxLayout(errorHost_);
    errorHost_->layout()->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(errorHost_);

    content_ = new QWidget(body_);
    auto* contentCol = new QVBoxLayout(content_);
    contentCol->setContentsMargins(0, 0, 0, 0);
    contentCol->setSpacing(0);
    contentCol->addWidget(buildToolbar(content_));
    listArea_ = new QStackedWidget(content_);
    listBox_ = new QWidget(listArea_);
    auto* listRow = new QHBoxLayout(listBox_);
    listRow->setContentsMargins(0, 0, 0, 0);
    listRow->setSpacing(0);
    // The view takes the model in its constructor, so the model has to exist first.
    model_ = new ContactListModel(this);
    list_ = new ContactListView(model_, listBox_);
    listRow->addWidget(list_, 1);
    rail_ = new LetterRail(listBox_);
    listRow->addWidget(rail_);
    connect(rail_, &LetterRail::picked, list_, &ContactListView::jumpTo);
    connect(list_, &ContactListView::openRequested, this, &ContactsScreen::openDetail);
    connect(list_, &ContactListView::composeRequested, this, &ContactsScreen::compose);
    listArea_->addWidget(listBox_);
    emptyHost_ = new QWidget(listArea_);
    new QVBoxLayout(emptyHost_);
    emptyHost_->layout()->setContentsMargins(0, 0, 0, 0);
    listArea_->addWidget(emptyHost_);
    contentCol->addWidget(listArea_, 1);
    body_->addWidget(content_);
    col->addWidget(body_, 1);
    return page;
}

// Builds the search row, the chip row and the dividing line. The texts set on the chips here are
// provisional, since follow() adds the counts once a load has succeeded.
QWidget* ContactsScreen::buildToolbar(QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(8);
    search_ = new QLineEdit(box);
    search_->setObjectName(QStringLiteral("lettra-contacts-search"));
    search_->setPlaceholderText(ctText("ct_search_ph"));
    search_->addAction(QIcon(QPixmap::fromImage(KIcon::image(QStringLiteral("search"), 18, contactColor(t.muted), 2.0))), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(QIcon(QPixmap::fromImage(KIcon::image(QStringLiteral("x"), 18, contactColor(t.muted), 2.0))),
                                QLineEdit::TrailingPosition);
    clear_->setObjectName(QStringLiteral("lettra-contacts-clear"));
    clear_->setVisible(false);
    search_->setMinimumHeight(40);
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 20px; padding: 0 8px; background: %2; color: %3;"
                                          " font-size: 14px; }")
                               .arg(contactColor(t.divider).name(), contactColor(t.background).name(), contactColor(t.text).name()));
    // Clearing the field also emits textChanged, so the clear action needs no code of its own to
    // reset the search in the state.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { state_->setSearchText(text); });
    connect(clear_, &QAction::triggered, this, [this] { search_->clear(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->addWidget(search_);
    col->addLayout(searchRow);

    auto* chipScroll = new QScrollArea(box);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // On a narrow window the row scrolls sideways; a thin bar shows that more chips follow.
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The chip row stretches to the width of the scroll area but doesn't shrink below its minimum,
    // which is when the horizontal bar appears.
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(50);
    chipScroll->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 5px; background: transparent; }"
                                             " QScrollBar::handle:horizontal { background: %1; border-radius: 2px; }"
                                             " QScrollBar::add-line, QScrollBar::sub-line { width: 0; }")
                                  .arg(contactColor(t.border).name()));
    auto* chipRowBox = new QWidget;
    auto* chipRow = new QHBoxLayout(chipRowBox);
    chipRow->setContentsMargins(12, 0, 12, 4);
    chipRow->setSpacing(8);
    const QList<std::pair<QString, const char*>> chips{{QStringLiteral("all"), "ct_all"},
                                                       {QStringLiteral("email"), "ct_withemail"},
                                                       {QStringLiteral("noemail"), "ct_noemail"},
                                                       {QStringLiteral("personal"), "app_ct_personal"},
                                                       {QStringLiteral("dorvex"), "app_ct_dorvex"}};
    for (const auto& [key, label] : chips) {
        auto* chip = new KChip(ctText(label), chipRowBox);
        chip->setObjectName(QStringLiteral("lettra-contacts-chip-") + key);
        chip->setProperty("chipKey", key);
        // The bare label is kept apart from the button's text because follow() composes the text
        // anew each time. With the label "All" and a count of 12 it gives "All (12)"; built from
        // the current text, the next pass would append a second count.
        chip->setProperty("chipLabel", ctText(label));
        const QString k = key;
        // follow() is called directly so that the check marks are set from the filter again even
        // when the click leaves the filter unchanged, as with a second click on the current chip.
        connect(chip, &QAbstractButton::clicked, this, [this, k] { state_->setFilter(k); follow(); });
        chips_.append(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    chipScroll->setWidget(chipRowBox);
    col->addWidget(chipScroll);
    auto* line = new QFrame(box);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(contactColor(t.divider).name()));
    col->addWidget(line);
    return box;
}

// Brings the widgets in line with the state and can be called at any time after buildMain(). The
// button, the progress bar and the clear action are updated in all cases; chips and list are
// reached only when the outcome is neither none nor failed. bodyCase_ records which view was
// chosen.
void ContactsScreen::follow() {
    const ContactsState& st = *state_;
    new_->setEnabled(!st.busy());
    progress_->setVisible(st.busy());
    clear_->setVisible(!st.query().isEmpty());
    if (st.outcome() == ContactsState::Outcome::none) {
        body_->setCurrentWidget(spinner_);
        bodyCase_ = QStringLiteral("loading");
        return;
    }
    if (st.outcome() == ContactsState::Outcome::failed) {
        // The error view is rebuilt only when the error differs from the one last shown, so
        // repeated calls with the same failure keep the existing widget and its retry button.
        if (shownError_ != st.error()) {
            shownError_ = st.error();
            // takeAt() only detaches the item from the layout. The widget and the item are
            // separate objects and both have to be deleted, the widget first because it is reached
            // through the item. The first time there is nothing to take and the result is null.
            QLayoutItem* old = errorHost_->layout()->takeAt(0);
            if (old) {
                delete old->widget();
                delete old;
            }
            QPointer<ContactsScreen> self(this);
            errorHost_->layout()->addWidget(new KError(st.error(), [self] {
                if (self) quilta::fireAndForget(self->reload());
            }));
        }
        body_->setCurrentWidget(errorHost_);
        bodyCase_ = QStringLiteral("error");
        return;
    }
    body_->setCurrentWidget(content_);
    const contacts::ChipCounts counts = st.chipCounts();
    for (KChip* chip : std::as_const(chips_)) {
        const QString key = chip->property("chipKey").toString();
        chip->setText(chip->property("chipLabel").toString() + QStringLiteral(" (") + QString::number(counts.of(key)) + QLatin1Char(')'));
        chip->setChecked(key == st.filter());
        chip->updateGeometry();
    }
    // Held as a non-const local because it is moved into the model further down.
    contacts::Sections sections = st.display();
    if (sections.items.isEmpty()) {
        const QString text = ctText(st.emptyKey() == QLatin1String("ct_notfound") ? "ct_notfound" : "ct_none");
        // The notice is built again only when its text changes or none is there yet. Showing the
        // list clears emptyText_, so the next empty result builds a new one.
        if (emptyText_ != text || emptyHost_->layout()->count() == 0) {
            emptyText_ = text;
            QLayoutItem* old = emptyHost_->layout()->takeAt(0);
            if (old) {
                delete old->widget();
                delete old;
            }
            auto* button = contactOutlinedButton(ctText("ct_new"));
            button->setObjectName(QStringLiteral("lettra-contacts-empty-new"));
            connect(button, &QPushButton::clicked, this, &ContactsScreen::newContact);
            emptyHost_->layout()->addWidget(new KEmpty(QStringLiteral("users"), text, {}, button));
        }
        // The model is emptied as well, so the hidden list keeps no rows of the previous result.
        model_->setList({}, {});
        listArea_->setCurrentWidget(emptyHost_);
        bodyCase_ = QStringLiteral("empty");
        return;
    }
    emptyText_.clear();
    // The scroll position is read before the model changes, so a redraw such as the one after a
    // reload doesn't throw the user back to the top.
    const int keep = list_->verticalScrollBar()->value();
    // Copied first, because the sections are moved into the model on the next line and must not be
    // read afterwards.
    const QStringList letters = sections.letters;
    // The model gets the whole book, not the filtered contacts, because the contact items in the
    // sections are positions in the full list.
    model_->setList(st.contacts(), std::move(sections));
    rail_->setLetters(letters);
    // With the minimum at 4, a list with only A, B and C has no rail, and one more letter brings
    // it in.
    rail_->setVisible(letters.size() >= contacts::kRailMinLetters);
    // The layout is forced now so that the scroll bar has the range of the new rows before the
    // position is restored. setValue() clamps: a kept position of 900 in a list that now scrolls
    // only to 300 ends at 300.
    list_->doItemsLayout();
    list_->verticalScrollBar()->setValue(keep);
    listArea_->setCurrentWidget(listBox_);
    bodyCase_ = QStringLiteral("list");
}

// Swallows the exception, so callers can start it without waiting and without handling errors.
// Code that has to report a failed load awaits the state's own reload() instead, as
// importContacts() does.
QCoro::Task<void> ContactsScreen::reload() {
    QPointer<ContactsScreen> self(this);
    try {
        co_await state_->reload();
    } catch (...) {
        // The state keeps the failure; the error view shows it.
    }
    if (!self) co_return;
}

// The page is given only the address of the contact. A result that converts to true reloads the
// book; any other result leaves the list as it is.
void ContactsScreen::openDetail(const Contact& contact) {
    auto* page = new ContactDetailPage(contact.email);
    QPointer<ContactsScreen> self(this);
    stack_->push(page, [self](const QVariant& result) {
        if (self && result.toBool()) quilta::fireAndForget(self->reload());
    });
}

void ContactsScreen::compose(const Contact& contact) {
    ComposeParams params;
    params.mode = ComposeMode::fresh;
    params.to = contacts::composeTarget(contact.email, contact.name);
    auto* page = new ComposeScreen(AppState::instance(), params);
    QPointer<ComposeScreen> guard(page);
    QPointer<PageStack> stack(stack_);
    // This page reports its end by a signal instead of a pop callback, so the handler takes it off
    // the stack itself. Both pointers are guarded because the page or the stack may already be
    // gone when the signal comes. A true result bumps the app state in either case.
    connect(page, &ComposeScreen::closed, this, [guard, stack](bool result) {
        if (guard && stack) stack->pop(guard);
        if (result) AppState::instance().bump();
    });
    stack_->push(page);
}

void ContactsScreen::newContact() {
    auto* page = new ContactEditPage(std::nullopt);
    QPointer<ContactsScreen> self(this);
    stack_->push(page, [self](const QVariant& result) {
        // An invalid result or a null string means no reload. A string that is empty but not null
        // still counts as a result.
        if (self && result.isValid() && !result.toString().isNull()) quilta::fireAndForget(self->reload());
    });
}

QCoro::Task<void> ContactsScreen::importContacts() {
    QPointer<ContactsScreen> self(this);
    // The dialog may run its own event loop, in which this screen can be destroyed; hence the
    // check of self before a member is touched. The busy flag is set only after that, so a
    // cancelled dialog never shows the progress bar.
    const std::optional<QString> picked = ContactTransfer::openDialog()(this, ContactTransfer::contactFilesFilter());
    if (!picked || !self) co_return;
    state_->setBusy(true);
    // One handler covers reading the file, sending it and loading the book again, so an exception
    // from any of the three ends in the same failure toast.
    try {
        const QString content = ContactTransfer::readImportFile(*picked);
        const QJsonObject reply = co_await ContactTransfer::importText(content);
        // The state is a child of this screen, so once the screen is gone neither the toast nor
        // the reload may go on.
        if (!self) co_return;
        MailMessageBar::I().toast(contacts::importToast(reply));
        co_await state_->reload();
    } catch (...) {
        if (self) MailMessageBar::I().toast(ctText("fail_prefix") + errText(std::current_exception()), true);
    }
    // Reached after success and after failure alike. Without it the progress bar would stay and
    // the button for a new contact would remain disabled.
    if (self) state_->setBusy(false);
}

// The format is taken by value because the coroutine outlives the menu handler's call. Unlike in
// the import, the busy flag is set before the dialog opens and so covers the choice of the target
// too. A cancelled dialog is no error: the empty result is ignored and the flag is simply reset.
QCoro::Task<void> ContactsScreen::exportContacts(QString format) {
    QPointer<ContactsScreen> self(this);
    state_->setBusy(true);
    try {
        const QString name = contacts::listExportName(QDate::currentDate(), format);
        co_await ContactTransfer::exportTo(this, format, name);
    } catch (...) {
        if (self) MailMessageBar::I().toast(ctText("fail_prefix") + errText(std::current_exception()), true);
    }
    if (self) state_->setBusy(false);
}

}  // namespace lettra
