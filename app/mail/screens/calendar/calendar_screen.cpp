/*
 * Builds the calendar page once, then redraws it from CalendarState each time something changes.
 * Buttons do not touch the display directly: Today and the arrows move the day in the state, whose
 * changed() signal leads to refresh(), while the view and weekday buttons change process-wide
 * settings that send no signal and so call refresh() themselves. Further pages are stacked on top
 * of the main one, and the last widget in the stack counts as the page on screen.
 */
#include "mail/screens/calendar/calendar_screen.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/cal_layout.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/screens/calendar/cal_views.h"
#include "mail/screens/calendar/calendar_state.h"
#include "mail/screens/calendar/event_editor.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_top_bar.h"
#include "widgets/refresh_area.h"

#include <QtGui/QKeySequence>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

QString scrText(const char* key) { return L::t(QString::fromLatin1(key)); }

}  // namespace

// The order in the body matters. buildMain() has to run before changed() is connected and before
// refresh(), because refresh() uses the widgets it creates without checking them. The state starts
// out as loading, so the first refresh() already shows the progress bar and a disabled refresh
// button. The state is a child of this widget and is destroyed with it.
CalendarScreen::CalendarScreen(AppState& session, QWidget* parent)
    : QWidget(parent), state_(new CalendarState(session, this)), session_(session) {
    setObjectName(QStringLiteral("lettra-calendar"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    lay->addWidget(pages_);
    buildMain();
    connect(state_, &CalendarState::changed, this, &CalendarScreen::refresh);
    // The key works only while the main page is on top, so pressing it inside an open editor does
    // not reload the calendar underneath. A load already in progress is left to finish.
    quilta::addRefreshKey(this, [this] {
        if (state_ && !state_->loading() && topPage() == main_) state_->reload();
    });
    refresh();
    state_->reload();
}

CalendarScreen::~CalendarScreen() = default;

void CalendarScreen::buildMain() {
    const KTokens& t = lettraTheme().tokens;
    main_ = new QWidget(pages_);
    // The palette's Window colour is painted only when the widget fills its own background, so
    // both settings are needed.
    main_->setAutoFillBackground(true);
    QPalette pal = main_->palette();
    pal.setColor(QPalette::Window, calArgb(t.surface));
    main_->setPalette(pal);
    pages_->addWidget(main_);
    auto* col = new QVBoxLayout(main_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // App bar.
    auto* bar = new MailTopBar(QMargins(6, 0, 8, 0), main_);
    QHBoxLayout* row = bar->row();
    bar->addLead(QStringLiteral("back"), scrText("back"), [this] { emit closed(); })->setObjectName(QStringLiteral("lettra-cal-back"));
    bar->addTitle(scrText("cal_title"));
    refresh_ = new KIconButton(QStringLiteral("refresh"), scrText("app_retry"), bar);
    refresh_->setObjectName(QStringLiteral("lettra-cal-refresh"));
    connect(refresh_, &QAbstractButton::clicked, this, [this] {
        if (state_ && !state_->loading()) state_->reload();
    });
    row->addWidget(refresh_);
    col->addWidget(bar);
    col->addWidget(MailTopBar::line(main_));

    // The error host and the normal area share one column with the same stretch. refresh() shows
    // one and hides the other, so whichever is visible takes all the space below the app bar.
    errorHost_ = new QWidget(main_);
    new QVBoxLayout(errorHost_);
    errorHost_->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(errorHost_, 1);

    normal_ = new QWidget(main_);
    auto* body = new QVBoxLayout(normal_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    banner_ = new MailBanner(MailBanner::Kind::offline, normal_);
    body->addWidget(banner_);

    // Toolbar, first row.
    auto* tb = new QWidget(normal_);
    auto* tbCol = new QVBoxLayout(tb);
    tbCol->setContentsMargins(12, 8, 12, 8);
    tbCol->setSpacing(8);
    auto* r1 = new QHBoxLayout;
    r1->setSpacing(4);
    auto* today = new QPushButton(scrText("ag_today"), tb);
    today->setObjectName(QStringLiteral("lettra-cal-today"));
    today->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 16px; padding: 6px 14px; font-weight: 600; background: transparent; }")
                             .arg(calArgb(t.text).name(), calArgb(t.border).name()));
    connect(today, &QPushButton::clicked, this, [this] { if (state_) state_->goToday(); });
    r1->addWidget(today);
    auto* prev = new KIconButton(QStringLiteral("back"), scrText("cal_prev"), tb, 20, 40);
    // This arrow has the same "back" icon as the app bar's button but moves the period instead of
    // leaving the page. The property marks the difference.
    prev->setProperty(kNotBack, true);
    prev->setObjectName(QStringLiteral("lettra-cal-prev"));
    connect(prev, &QAbstractButton::clicked, this, [this] { if (state_) state_->step(-1); });
    r1->addWidget(prev);
    // The same arrow, mirrored left to right.
    auto* next = new QPushButton(tb);
    next->setObjectName(QStringLiteral("lettra-cal-next"));
    next->setToolTip(scrText("cal_next"));
    QImage arrow = KIcon::image(QStringLiteral("back"), 20, calArgb(t.muted), 2.0);
    next->setIcon(QIcon(QPixmap::fromImage(arrow.mirrored(true, false))));
    next->setIconSize(QSize(20, 20));
    next->setFixedSize(40, 40);
    next->setFlat(true);
    next->setCursor(Qt::PointingHandCursor);
    next->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 20px; } QPushButton:hover { background: rgba(0,0,0,0.06); }"));
    connect(next, &QAbstractButton::clicked, this, [this] { if (state_) state_->step(1); });
    r1->addWidget(next);
    title_ = new QLabel(tb);
    title_->setObjectName(QStringLiteral("lettra-cal-period"));
    title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(calArgb(t.text).name()));
    // Plain text keeps the label from interpreting the period title as markup.
    title_->setTextFormat(Qt::PlainText);
    r1->addWidget(title_, 1);
    tbCol->addLayout(r1);
    // Second row: view switch and weekdays toggle.
    auto* r2 = new QHBoxLayout;
    r2->setSpacing(0);
    // The first string of each pair is the view's identifier, stored in CalendarState and in the
    // button's calView property; the second is the translation key of its label. refresh() and
    // viewButton() find buttons by comparing that property, so the identifiers must match the ones
    // refresh() tests when it picks a canvas.
    const QList<std::pair<QString, const char*>> views{{QStringLiteral("month"), "cal_month"}, {QStringLiteral("list"), "cal_view_list"}, {QStringLiteral("year"), "cal_view_year"}};
    for (int i = 0; i < views.size(); ++i) {
        auto* b = new QPushButton(scrText(views.at(i).second), tb);
        b->setObjectName(QStringLiteral("lettra-cal-view-") + views.at(i).first);
        b->setProperty("calView", views.at(i).first);
        b->setCursor(Qt::PointingHandCursor);
        const QString v = views.at(i).first;
        // The identifier is captured by value because the loop variables are gone when the click
        // comes. setView() is static and has no object to signal from, so without the explicit
        // refresh() the old view would stay on screen.
        connect(b, &QPushButton::clicked, this, [this, v] {
            CalendarState::setView(v);
            refresh();
        });
        viewButtons_.append(b);
        r2->addWidget(b);
    }
    r2->addSpacing(12);
    workdays_ = new QPushButton(scrText("cal_workdays_only"), tb);
    workdays_->setObjectName(QStringLiteral("lettra-cal-workdays"));
    workdays_->setToolTip(scrText("cal_workdays_hint"));
    workdays_->setCursor(Qt::PointingHandCursor);
    connect(workdays_, &QPushButton::clicked, this, [this] {
        CalendarState::setWorkdaysOnly(!CalendarState::workdaysOnly());
        refresh();
    });
    r2->addWidget(workdays_);
    r2->addStretch();
    tbCol->addLayout(r2);
    body->addWidget(tb);
    auto* line = new QFrame(normal_);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(calArgb(t.divider).name()));
    body->addWidget(line);

    scroll_ = new QScrollArea(normal_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(scroll_, 1);
    progress_ = new QProgressBar(normal_);
    progress_->setObjectName(QStringLiteral("lettra-cal-progress"));
    // An empty range of 0 to 0 turns the bar into a busy indicator, as the load reports no
    // percentage.
    progress_->setRange(0, 0);
    progress_->setFixedHeight(2);
    progress_->setTextVisible(false);
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; } QProgressBar::chunk { background: %2; }")
                                 .arg(calArgb(t.accentWeak).name(), calArgb(t.accent).name()));
    body->addWidget(progress_);
    col->addWidget(normal_, 1);

    // Floating new-event button.
    auto* fab = new QPushButton(main_);
    fab->setObjectName(QStringLiteral("lettra-cal-fab"));
    fab->setToolTip(scrText("cal_new_event"));
    fab->setIcon(KIcon::icon(QStringLiteral("plus"), 24, calArgb(MailColors::kFabForeground)));
    fab->setIconSize(QSize(24, 24));
    fab->setFixedSize(56, 56);
    fab->setCursor(Qt::PointingHandCursor);
    fab->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; }").arg(calArgb(MailColors::kFabBackground).name()));
    connect(fab, &QPushButton::clicked, this, [this] {
        // No event plus the selected day means that the editor starts a new event on that day.
        if (state_) quilta::fireAndForget(edit(std::nullopt, state_->anchor()));
    });
    fab_ = fab;
    fab_->raise();
}

void CalendarScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeFab();
}

// Keeps the button 20 pixels from the right and bottom edges. With a main page of 400 by 700 and a
// button of 56 by 56, it lands at x = 400 - 56 - 20 = 324 and y = 700 - 56 - 20 = 624. The guard
// covers calls made before buildMain() has created both widgets.
void CalendarScreen::placeFab() {
    if (!fab_ || !main_) return;
    fab_->move(main_->width() - fab_->width() - 20, main_->height() - fab_->height() - 20);
    fab_->raise();
}

// Returns null for an identifier that no button carries.
QPushButton* CalendarScreen::viewButton(const QString& view) const {
    for (QPushButton* b : viewButtons_)
        if (b->property("calView").toString() == view) return b;
    return nullptr;
}

CalCanvas* CalendarScreen::currentView() const {
    // isHidden() tells whether this widget itself was hidden, whatever its parents do. The answer
    // is therefore right even before the whole screen has been shown.
    if (!normal_ || normal_->isHidden()) return nullptr;
    return qobject_cast<CalCanvas*>(scroll_->widget());
}

// The top page is simply the last one added, which holds because pushPage() appends and popPage()
// makes the last remaining page current. editor() and composer() cast this page and give null when
// it is of another kind.
QWidget* CalendarScreen::topPage() const { return pages_->widget(pages_->count() - 1); }
EventEditor* CalendarScreen::editor() const { return qobject_cast<EventEditor*>(topPage()); }
ComposeScreen* CalendarScreen::composer() const { return qobject_cast<ComposeScreen*>(topPage()); }

// Brings every widget in line with the state and the two process-wide settings. It can be called
// at any time after buildMain() and as often as needed: buttons are restyled in place, the error
// view is made afresh, and the canvas is replaced only when the view differs.
void CalendarScreen::refresh() {
    if (!state_) return;
    const KTokens& t = lettraTheme().tokens;
    refresh_->setEnabled(!state_->loading());
    // Error view in place of toolbar and view.
    const bool failed = bool(state_->error());
    if (errorView_) {
        // Deletion is deferred because refresh() can run inside this very widget's retry callback:
        // retry calls reload(), load() emits changed(), and that arrives here. Deleting at once
        // would destroy the widget while its own code is still running.
        errorView_->deleteLater();
        errorView_ = nullptr;
    }
    if (failed) {
        // The retry callback holds a guarded pointer, so it does nothing if the state has gone by
        // the time it is called.
        QPointer<CalendarState> st(state_);
        errorView_ = new KError(state_->error(), [st] { if (st) st->reload(); }, errorHost_);
        errorView_->setObjectName(QStringLiteral("lettra-cal-error"));
        errorHost_->layout()->addWidget(errorView_);
    }
    errorHost_->setVisible(failed);
    normal_->setVisible(!failed);
    banner_->setVisible(state_->stale());
    const QString view = CalendarState::view();
    title_->setText(cal::periodTitle(view, L::code(), state_->anchor()));
    for (QPushButton* b : std::as_const(viewButtons_)) {
        const bool on = b->property("calView").toString() == view;
        // Only the outer corners are rounded, so the buttons read as one control: "month" gets 8
        // on the left and 0 on the right, "list" gets 0 and 0, "year" gets 0 and 8. All but the
        // first drop their left border, otherwise two lines would meet between neighbours.
        const bool firstB = b == viewButtons_.first(), lastB = b == viewButtons_.last();
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: %3; border: 1px solid %4; padding: 6px 14px;"
                                        " border-top-left-radius: %5px; border-bottom-left-radius: %5px; border-top-right-radius: %6px; border-bottom-right-radius: %6px; %7 }")
                             .arg(on ? QStringLiteral("#1a73e8") : calArgb(t.surface).name(), on ? QStringLiteral("white") : calArgb(t.text).name(),
                                  on ? QStringLiteral("700") : QStringLiteral("500"), calArgb(t.border).name())
                             .arg(firstB ? 8 : 0)
                             .arg(lastB ? 8 : 0)
                             .arg(firstB ? QString() : QStringLiteral("border-left: none;")));
    }
    const bool wd = CalendarState::workdaysOnly();
    workdays_->setText((wd ? QStringLiteral("■ ") : QStringLiteral("□ ")) + scrText("cal_workdays_only"));
    workdays_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 12px; font-weight: 500; }")
                                 .arg(wd ? (t.dark ? QStringLiteral("#253248") : QStringLiteral("#e8f0fe")) : calArgb(t.surface).name(),
                                      wd ? QStringLiteral("#1967d2") : calArgb(t.text).name(),
                                      wd ? QStringLiteral("#aecbfa") : calArgb(t.border).name()));
    progress_->setVisible(state_->loading());
    // The view.
    CalViewActions acts;
    // The canvas keeps these actions for later clicks, so they hold a guarded pointer to the
    // screen rather than a plain one.
    QPointer<CalendarScreen> self(this);
    acts.open = [self](const cal::Ev& e) { if (self) quilta::fireAndForget(self->edit(e)); };
    acts.menu = [self](const cal::Ev& e) { if (self) quilta::fireAndForget(self->menuFor(e)); };
    acts.create = [self](const QDate& d) { if (self) quilta::fireAndForget(self->edit(std::nullopt, d)); };
    // The canvas is built anew only when the view has changed or none exists yet; a plain change
    // of day or data keeps the present one. An identifier other than "year" or "list" falls back
    // to the month view. setWidget() hands the canvas to the scroll area, which deletes the one it
    // held before.
    if (view != shownView_ || !scroll_->widget()) {
        CalCanvas* canvas = nullptr;
        if (view == QLatin1String("year")) canvas = new CalYearView(state_);
        else if (view == QLatin1String("list")) canvas = new CalListView(state_, acts);
        else canvas = new CalMonthView(state_, acts);
        scroll_->setWidget(canvas);
        shownView_ = view;
    }
    if (auto* canvas = qobject_cast<CalCanvas*>(scroll_->widget())) {
        // The width is set before relayout(), so that the layout works with the space really
        // available. A canvas that was kept is laid out again as well, since the day, the events
        // or the weekday switch may be what changed.
        canvas->resize(scroll_->viewport()->width(), canvas->height());
        canvas->relayout();
    }
    placeFab();
}

// The stack becomes the page's parent and so its owner. Appending it at the end is what makes
// topPage() find it.
void CalendarScreen::pushPage(QWidget* page) {
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

// Null and the main page are ignored, so the stack never becomes empty. removeWidget() only takes
// the page out without deleting it; deleteLater() then does so once control is back in the event
// loop, since the call may come from a signal of that page. With main, editor and composer
// stacked, popping the composer leaves two pages and shows index 1, the editor.
void CalendarScreen::popPage(QWidget* page) {
    if (!page || page == main_) return;
    pages_->removeWidget(page);
    page->deleteLater();
    pages_->setCurrentIndex(pages_->count() - 1);
}

}  // namespace lettra
