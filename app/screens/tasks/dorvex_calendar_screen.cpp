/*
 * Draws a DorvexCalendarState as a toolbar over a calendar body, with a sidebar beside them when
 * the widget is wide. Taps change the state, its changed signal runs rebuild(), and rebuild()
 * makes the toolbar and the status widgets anew while applyBody() feeds one long-lived body.
 * Sheets and pages open from coroutines that suspend until they close; after a page or the
 * new-event sheet a forced reload follows. The screen can be destroyed during such a wait, so a
 * coroutine that uses it afterwards checks a QPointer first.
 */
#include "screens/tasks/dorvex_calendar_screen.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "kits/calendar/kcal_body.h"
#include "kits/calendar/kcal_toolbar.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "screens/tasks/add_event_sheet.h"
#include "screens/tasks/dorvex_calendar_sheet.h"
#include "screens/tasks/dorvex_calendar_sidebar.h"
#include "screens/tasks/event_detail_screen.h"
#include "screens/tasks/task_detail_screen.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/surfaces.h"

#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// The order matters: outer_ exists before the signals are connected, because rebuild() uses it,
// and restore() comes before the first rebuild() so that the first frame already shows the
// restored state. reload() comes last, when there are widgets to show its progress.
DorvexCalendarScreen::DorvexCalendarScreen(QWidget* parent, bool start) : QWidget(parent) {
    setObjectName(QStringLiteral("dorvexCalendarScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    state_ = new DorvexCalendarState(this);
    outer_ = new QVBoxLayout(this);
    outer_->setSpacing(0);
    connect(state_, &DorvexCalendarState::changed, this, &DorvexCalendarScreen::rebuild);
    connect(&AppLang::code(), &ObservableBase::changed, this, &DorvexCalendarScreen::rebuild);
    refresh_ = new RetainedRefresh(this, [this] { refreshRetained(); });
    if (start) state_->restore();
    rebuild();
    if (start) state_->reload();
}

// state_ is a child object and is deleted later, in the QObject destructor, so it can still be
// told to stop here; the check covers a state that was deleted earlier.
DorvexCalendarScreen::~DorvexCalendarScreen() {
    if (state_) state_->dispose();
}

void DorvexCalendarScreen::refreshRetained() {
    if (state_) state_->reload(true);
}

void DorvexCalendarScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Compares with the layout last built, so a resize rebuilds when it crosses kWideFrom: 999 to
    // 1000 does, 1000 to 1400 does not.
    if (isWide() != builtWide_) rebuild();
}

// Reads the widgets the last rebuild() left rather than the state. rebuild() clears both pointers
// and then sets at most one of them.
QString DorvexCalendarScreen::bodyKind() const {
    if (errorView_) return QStringLiteral("error");
    if (spinner_) return QStringLiteral("spinner");
    return QStringLiteral("calendar");
}

// Gives null for a role the last rebuild() did not make, such as "filters" in the wide layout,
// where the sidebar takes its place.
IconBtn* DorvexCalendarScreen::hostButton(const QString& role) const {
    for (IconBtn* b : buttons_)
        if (b && b->property("calRole").toString() == role) return b;
    return nullptr;
}

QList<QWidget*> DorvexCalendarScreen::hostButtons(bool wide) {
    const DorvexCalendarState& st = *state_;
    // The old buttons went to the previous toolbar, which rebuild() has already scheduled for
    // deletion, so their pointers must go before new ones are added.
    buttons_.clear();
    QList<QWidget*> out;
    const auto make = [this, &out](const QString& role, const QString& icon, double px, const QString& tip) {
        auto* b = new IconBtn(icon);
        b->setProperty("calRole", role);
        b->setBoxSize(32);
        b->setIconPx(px);
        // Qt tooltips render text that looks like markup as rich text, hence the escaping.
        b->setToolTip(tip.toHtmlEscaped());
        buttons_.append(b);
        out.append(b);
        return b;
    };
    if (!wide) {
        IconBtn* filters = make(QStringLiteral("filters"), QStringLiteral("filter_list"), 16,
                                st.l(QStringLiteral("calendar_mobile_filters"), "Filtros", "フィルター", "Filters"));
        // Hiding closed items is the resting state. With no hidden type and hideClosed on the
        // button is plain; one hidden type, or hideClosed off, lights it.
        filters->setActive(!st.hiddenTypes.isEmpty() || !st.hideClosed);
        connect(filters, &IconBtn::clicked, this, [this] { fireAndForget(openFilters()); });
    }
    if (st.range && st.range->canCreate()) {
        IconBtn* add = make(QStringLiteral("new"), QStringLiteral("add"), 16,
                            st.l(QStringLiteral("calendar_new_event"), "Novo evento", "予定作成", "New event"));
        connect(add, &IconBtn::clicked, this, [this] { fireAndForget(newEvent()); });
    }
    if (st.range && !st.range->webUrl().isEmpty()) {
        // The click handler keeps its own copy of the address, so it does not depend on a range
        // that a later load may replace.
        const QString url = st.range->webUrl();
        IconBtn* web = make(QStringLiteral("web"), QStringLiteral("open_in_new"), 15,
                            quilta::tr("Abrir no DORVEX", "DORVEXで開く", "Open in DORVEX"));
        connect(web, &IconBtn::clicked, this, [url] { openExternal(url); });
    }
    return out;
}

// Works on two levels: the frame with the sidebar is replaced when the layout switches between
// wide and narrow, while the contents of the column are replaced on each call.
void DorvexCalendarScreen::rebuild() {
    if (!state_) return;
    const DorvexCalendarState& st = *state_;
    const bool wide = isWide();

    // The frame changes only with the layout; the body and the sidebar survive rebuilds.
    if (!built_ || wide != builtWide_) {
        built_ = true;
        builtWide_ = wide;
        // Taken out of the old frame first, or the body would be destroyed with it, together with
        // its effect and animation. Losing its parent also hides it, which is why show() is called
        // further down.
        if (body_) body_->setParent(nullptr);
        if (frame_) {
            frame_->hide();
            frame_->deleteLater();
        }
        // The sidebar belongs to the old frame and goes with it; the narrow layout leaves this
        // null.
        sidebar_ = nullptr;
        setStyleSheet(wide ? QStringLiteral("#dorvexCalendarScreen { background: #F5F6F8; }")
                           : QStringLiteral("#dorvexCalendarScreen { background: white; }"));
        outer_->setContentsMargins(wide ? 12 : 0, wide ? 12 : 0, wide ? 12 : 0, wide ? 12 : 0);
        frame_ = new QWidget(this);
        frame_->setObjectName(QStringLiteral("calendarFrame"));
        frame_->setAttribute(Qt::WA_StyledBackground, true);
        frame_->setStyleSheet(wide ? QStringLiteral("#calendarFrame { background: white; border: 1px solid #E3E5E8; border-radius: 10px; }")
                                   : QStringLiteral("#calendarFrame { background: white; }"));
        auto* row = new QHBoxLayout(frame_);
        // One pixel of margin keeps the children from painting over the frame's border.
        row->setContentsMargins(wide ? 1 : 0, wide ? 1 : 0, wide ? 1 : 0, wide ? 1 : 0);
        row->setSpacing(0);
        if (wide) {
            auto* scroll = new QScrollArea;
            scroll->setObjectName(QStringLiteral("calendarSidebarScroll"));
            scroll->setFixedWidth(kSidebarWidth);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; border: none; border-top-left-radius: 10px;"
                                                 " border-bottom-left-radius: 10px; }"));
            sidebar_ = new CalendarSidebar(*state_, false, [this] { fireAndForget(newEvent()); });
            scroll->setWidget(sidebar_);
            row->addWidget(scroll);
            auto* rule = new QWidget;
            rule->setFixedWidth(1);
            rule->setAttribute(Qt::WA_StyledBackground, true);
            rule->setStyleSheet(QStringLiteral("background: #E3E5E8;"));
            row->addWidget(rule);
        }
        auto* column = new QWidget;
        column->setObjectName(QStringLiteral("calendarColumn"));
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        row->addWidget(column, 1);
        outer_->addWidget(frame_);
        toolbar_ = nullptr;
        warning_ = nullptr;
        errorView_ = nullptr;
        spinner_ = nullptr;
    }

    auto* column = frame_->findChild<QWidget*>(QStringLiteral("calendarColumn"));
    // The cast holds because the column is given a QVBoxLayout where it is created above.
    auto* v = static_cast<QVBoxLayout*>(column->layout());
    // takeAt() hands over the layout item but not its widget, so the two are released separately,
    // and body_ is spared for reuse. deleteLater() is needed because this may run inside a
    // callback of the very toolbar being removed; hide() keeps the old widgets from showing until
    // then.
    while (QLayoutItem* item = v->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != body_) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    toolbar_ = nullptr;
    warning_ = nullptr;
    errorView_ = nullptr;
    spinner_ = nullptr;

    // The callbacks hold a guarded pointer, so one that fires after the state is gone does
    // nothing.
    QPointer<DorvexCalendarState> s(state_);
    KCalToolbarInput tin;
    tin.view = st.view;
    tin.anchor = st.anchor;
    tin.labels = &DorvexCalendarState::labels();
    tin.onView = [s](KCalView next) {
        if (s) s->setView(next);
    };
    tin.onToday = [s] {
        if (s) s->goToday();
    };
    tin.onPrev = [s] {
        if (s) s->go(-1);
    };
    tin.onNext = [s] {
        if (s) s->go(1);
    };
    tin.workdaysOnly = st.workdaysOnly;
    tin.onWorkdaysOnly = [s](bool on) {
        if (s) s->setWorkdaysOnly(on);
    };
    tin.trailing = hostButtons(wide);
    toolbar_ = new KCalToolbar(tin);
    toolbar_->setObjectName(QStringLiteral("calendarToolbar"));
    v->addWidget(toolbar_);

    // Error and data together give four cases: data alone shows the calendar, data with an error
    // adds a warning above it, an error without data shows the error view, and neither shows the
    // spinner.
    const bool data = st.hasData();
    if (st.error && data) {
        auto* warning = new SavedDataWarning;
        connect(warning, &SavedDataWarning::tapped, this, [s] {
            if (s) s->reload(true);
        });
        v->addWidget(warning);
        warning_ = warning;
    }
    if (st.error && !data) {
        errorView_ = new CalendarErrorView(*st.error, [s] {
            if (s) s->reload(true);
        });
        v->addWidget(errorView_, 1);
    } else if (!data) {
        auto* holder = new QWidget;
        auto* hv = new QVBoxLayout(holder);
        auto* spin = new Spinner(20, QColor::fromRgba(0xFF0D6EFD));
        spin->setObjectName(QStringLiteral("calendarSpinner"));
        hv->addWidget(spin, 0, Qt::AlignCenter);
        spinner_ = holder;
        v->addWidget(holder, 1);
    }
    applyBody();
    // With data, applyBody() has made the body if there was none, so body_ is not null here.
    // Without data an existing body is hidden and kept for the next load.
    if (data) {
        v->addWidget(body_, 1);
        body_->show();
    } else if (body_) {
        body_->hide();
    }
}

// Creates the body when data first arrives and afterwards passes it a complete new input. With
// neither data nor a body there is nothing to do.
void DorvexCalendarScreen::applyBody() {
    const DorvexCalendarState& st = *state_;
    if (!st.hasData() && !body_) return;
    QPointer<DorvexCalendarState> s(state_);
    QPointer<DorvexCalendarScreen> self(this);
    KCalInput in;
    in.view = st.view;
    in.anchor = st.anchor;
    in.today = st.today();
    in.now = dorvexNow();
    // The year view gets counts further down instead of items, so the visible items are not
    // collected for it.
    if (st.view != KCalView::Year) in.items = st.visibleK();
    in.labels = &DorvexCalendarState::labels();
    in.marks = st.marks();
    in.openWeekdays = st.openWeekdays();
    in.workdaysOnly = st.workdaysOnly;
    if (st.view == KCalView::Year) in.yearCounts = st.yearCounts();
    in.onItemTap = [self](const KCalItem& item) {
        // The payload is a QVariant; an item that does not carry a CalItem ignores the tap.
        if (self && item.payload.canConvert<CalItem>()) fireAndForget(self->openItem(item.payload.value<CalItem>()));
    };
    in.onOpenDay = [s](const QDate& d) {
        if (s) s->openDay(d);
    };
    // Without the create right the callback stays empty.
    if (st.range && st.range->canCreate())
        in.onCreateAt = [self](const QDate& d) {
            if (self) fireAndForget(self->newEvent(d));
        };
    in.onOpenMonth = [s](const QDate& d) {
        if (s) s->openMonth(d);
    };
    if (!body_) {
        body_ = new VarenoCalendarBody(in);
        body_->setObjectName(QStringLiteral("calendarBody"));
        fade_ = new QGraphicsOpacityEffect(body_);
        fade_->setOpacity(1.0);
        // The widget takes ownership of the effect, and the animation is a child of the body, so
        // both live exactly as long as it does.
        body_->setGraphicsEffect(fade_);
        fadeAnim_ = new QPropertyAnimation(fade_, "opacity", body_);
        fadeAnim_->setDuration(150);
    } else {
        body_->setInput(in);
    }
    const double target = st.loading ? kLoadingOpacity : 1.0;
    // Compares targets, not the current opacity, so repeated rebuilds during one load do not
    // restart the fade. A fade turned round halfway, say at 0.8 on the way to 0.55, starts again
    // from 0.8 and does not jump.
    if (target != opacityTarget_) {
        opacityTarget_ = target;
        fadeAnim_->stop();
        fadeAnim_->setStartValue(fade_->opacity());
        fadeAnim_->setEndValue(target);
        fadeAnim_->start();
    }
}

// The item is taken by value because the coroutine outlives the caller's copy. The sheet's Open
// button closes it with true; any other result ends here without a page.
QCoro::Task<void> DorvexCalendarScreen::openItem(CalItem item) {
    QPointer<DorvexCalendarScreen> self(this);
    const SheetBuilder builder = [item](const SheetCloser& close) -> QWidget* {
        return new CalendarItemSheet(item, [close] { close(true); });
    };
    SheetOptions options;
    options.useSafeArea = true;
    const std::optional<QVariant> result = co_await showAdaptiveSheet(this, builder, options);
    if (!self || !result || !result->toBool()) co_return;
    co_await self->openItemPage(item);
}

QCoro::Task<void> DorvexCalendarScreen::openItemPage(CalItem item) {
    QPointer<DorvexCalendarScreen> self(this);
    QWidget* page = nullptr;
    // A task needs a usable id: source "task" with id 0 falls through to the event page.
    if (item.source() == QLatin1String("task") && item.sourceId() > 0) {
        page = new TaskDetailScreen(QString::number(item.sourceId()));
    } else {
        // The event page receives just an id, so the raw record is handed to the store before the
        // page is built.
        ChatController::I().taskStore().ensureEvent(item.raw());
        page = new EventDetailScreen(item.id());
    }
    Pending<QVariant> leaving = push(this, page);
    const std::optional<QVariant> closed = co_await leaving;
    Q_UNUSED(closed);
    if (self && self->state_) self->state_->reload(true);
}

QCoro::Task<void> DorvexCalendarScreen::newEvent(std::optional<QDate> day) {
    // Checked here as well as at the buttons, because the sidebar's callback calls this without
    // looking at the create right.
    if (!state_ || !state_->range || !state_->range->canCreate()) co_return;
    QPointer<DorvexCalendarScreen> self(this);
    const QString key = kcalKey(day.value_or(state_->anchor));
    co_await showAddEventSheet(this, key);
    // The sheet does not report whether anything was created, so the reload follows in either
    // case.
    if (self && self->state_) self->state_->reload(true);
}

QCoro::Task<void> DorvexCalendarScreen::openFilters() {
    QPointer<DorvexCalendarScreen> self(this);
    QPointer<DorvexCalendarState> s(state_);
    // A cap, not a fixed height: in a window 900 high the limit is 720, and a list that needs 300
    // gets 300.
    const int maxHeight = int((window() ? window()->height() : height()) * 0.8);
    const SheetBuilder builder = [s, maxHeight](const SheetCloser&) -> QWidget* {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("calendarFilterSheet"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The builder has to return a widget, so if the state is gone the sheet is an empty scroll
        // area.
        if (s) {
            auto* list = new CalendarSidebar(*s, true, {});
            scroll->setWidget(list);
            scroll->setFixedHeight(qMin(maxHeight, list->sizeHint().height()));
        }
        return scroll;
    };
    SheetOptions options;
    options.useSafeArea = true;
    const std::optional<QVariant> result = co_await showAdaptiveSheet(this, builder, options);
    Q_UNUSED(result);
}

}  // namespace quilta
