/*
 * Draws the calendar's filter column from the shared screen state and turns clicks back into calls
 * on that state. When the state emits changed, rebuild() discards the whole content widget and
 * builds a new one from the current values. A click goes the other way, through a row, link or
 * button to a method of the state, which emits changed again and so replaces the very widget that
 * was clicked. Widgets here therefore hold no lasting values, and old content is deleted later,
 * not at once.
 */
#include "screens/tasks/dorvex_calendar_sidebar.h"

#include "kits/calendar/kcal_mini_month.h"
#include "screens/tasks/dorvex_calendar_state.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/plain_label.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

class CalSidebarDot : public QWidget {
public:
    explicit CalSidebarDot(const QColor& color) : color_(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(rect());
    }

private:
    QColor color_;
};

// The compact 18-px check box, ticked in violet.
class CalSidebarCheck : public QAbstractButton {
public:
    CalSidebarCheck() {
        setCheckable(true);
        setFixedSize(18, 18);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The box is the 18-px square less 2 on each side, so it spans 2 to 16. When checked it is
    // filled, and the tick runs from (5, 9) down to (8, 12.5) and up to (13, 5.5).
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(0xFF7C3AED));
            p.drawRoundedRect(box, 3, 3);
            QPen tick(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(tick);
            p.drawPolyline(QPolygonF{QPointF(box.left() + 3, box.center().y()), QPointF(box.left() + 6, box.bottom() - 3.5),
                                     QPointF(box.right() - 3, box.top() + 3.5)});
        } else {
            // A pen is centred on its path, so the outline moves in by half its 1.5 width. Its
            // outer edge then matches the filled box, and the size does not jump when ticked.
            p.setPen(QPen(QColor(0x94, 0xA3, 0xB8), 1.5));
            p.setBrush(Qt::white);
            p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
        }
    }
};

QLabel* calSidebarHeader(const QString& text) {
    return plainLabel(text, QStringLiteral("color: #64748B; font-size: 11px; font-weight: 700; padding-top: 10px;"));
}

// A label that runs `action` when clicked.
class CalSidebarLink : public QLabel {
public:
    CalSidebarLink(const QString& text, std::function<void()> action) : action_(std::move(action)) {
        setTextFormat(Qt::PlainText);
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: #1D4ED8; font-size: 11px; text-decoration: underline; padding-top: 10px;"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && action_) action_();
    }

private:
    std::function<void()> action_;
};

}  // namespace

CalendarCheckRow::CalendarCheckRow(const QString& label, bool value, const QColor& dot, std::function<void()> action, int indent,
                                   QWidget* parent)
    : QWidget(parent), label_(label), value_(value), indent_(indent), action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(indent, 3, 0, 3);
    h->setSpacing(8);
    box_ = new CalSidebarCheck;
    box_->setChecked(value);
    // A checkable button flips its own tick on a click. The argument is dropped because the action
    // changes the state, and the rebuilt row then shows the real value.
    connect(box_, &QAbstractButton::clicked, this, [this](bool) { trigger(); });
    h->addWidget(box_);
    h->addWidget(new CalSidebarDot(dot));
    QLabel* text = plainLabel(label, QStringLiteral("color: #1E293B; font-size: 13px;"));
    text->setWordWrap(true);
    h->addWidget(text, 1);
}

void CalendarCheckRow::trigger() {
    // The action rebuilds the list that holds this row: keep a copy while it runs.
    const std::function<void()> action = action_;
    if (action) action();
}

// Covers the row outside the box, which handles its own clicks as a button, so one click runs the
// action once.
void CalendarCheckRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) trigger();
}

CalendarSidebar::CalendarSidebar(DorvexCalendarState& state, bool sheet, std::function<void()> onNewEvent, QWidget* parent)
    : QWidget(parent), state_(&state), sheet_(sheet), onNewEvent_(std::move(onNewEvent)) {
    setObjectName(sheet ? QStringLiteral("calendarFilterList") : QStringLiteral("calendarSidebar"));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#calendarSidebar, #calendarFilterList { background: white; }"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    connect(state_, &DorvexCalendarState::changed, this, &CalendarSidebar::rebuild);
    rebuild();
}

// Searches the current content only, so rows of an earlier build that still wait for deletion are
// not returned. Don't keep the pointers past the next rebuild().
QList<CalendarCheckRow*> CalendarSidebar::checkRows() const {
    return content_ ? content_->findChildren<CalendarCheckRow*>() : QList<CalendarCheckRow*>();
}

CalendarCheckRow* CalendarSidebar::row(const QString& label) const {
    for (CalendarCheckRow* r : checkRows())
        if (r->label() == label) return r;
    return nullptr;
}

QString CalendarSidebar::selectLinkText() const {
    const auto* l = qobject_cast<const QLabel*>(selectLink_);
    return l ? l->text() : QString();
}

void CalendarSidebar::rebuild() {
    // The old content may hold the widget whose click handler is still running, so it is hidden
    // now and deleted once control is back in the event loop. Deleting it here would destroy that
    // widget in the middle of its handler.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // These point into the old content. Clearing them first means a part left out of this build
    // reads as null, not as a dangling pointer.
    newEvent_ = nullptr;
    allEvents_ = nullptr;
    selectLink_ = nullptr;
    legend_.clear();
    content_ = new QWidget(this);
    outer_->addWidget(content_);
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(sheet_ ? 20 : 12, sheet_ ? 16 : 12, sheet_ ? 20 : 12, 12);
    v->setSpacing(2);
    if (!state_) return;
    DorvexCalendarState& st = *state_;
    // Rights come with the loaded range, so the New event button is missing until one has arrived.
    const bool canCreate = st.range && st.range->canCreate();

    if (!sheet_ && canCreate) {
        auto* add = new KButton(st.l(QStringLiteral("calendar_new_event"), "Novo evento", "予定作成", "New event"), KButton::Kind::Filled);
        add->setObjectName(QStringLiteral("calendarSidebarNewEvent"));
        add->setColor(QColor::fromRgba(0xFF7D5BFF));
        add->setIconName(QStringLiteral("add"));
        add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(add, &KButton::clicked, this, [this] {
            if (onNewEvent_) onNewEvent_();
        });
        v->addWidget(add);
        v->addSpacing(10);
        newEvent_ = add;
    }
    if (!sheet_) {
        KCalMiniMonthInput in;
        in.month = st.miniMonth;
        in.today = st.today();
        // The highlight follows the view: one day in Day view, a week from its Sunday in Week
        // view, none in the others.
        if (st.view == KCalView::Day) in.selectedDay = st.anchor;
        if (st.view == KCalView::Week) in.weekStart = kcalSunday(st.anchor);
        in.labels = &DorvexCalendarState::labels();
        in.marks = st.marks();
        in.openWeekdays = st.openWeekdays();
        // The callbacks hold the state weakly, and not the sidebar. onDay and onYear switch the
        // view and reload; onMonth only turns the mini month's page.
        QPointer<DorvexCalendarState> s(&st);
        in.onDay = [s](const QDate& d) {
            if (s) s->openDay(d);
        };
        in.onMonth = [s](const QDate& d) {
            if (s) s->setMiniMonth(d);
        };
        in.onYear = [s] {
            if (s) s->setView(KCalView::Year);
        };
        auto* mini = new KCalMiniMonth(in);
        mini->setObjectName(QStringLiteral("calendarMiniMonth"));
        // It lays itself out over whatever width the column has.
        mini->setMinimumSize(1, mini->sizeHint().height());
        mini->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        v->addWidget(mini);
        v->addSpacing(8);
    }

    // All events.
    auto* all = new QPushButton(st.l(QStringLiteral("calendar_lw_all_schedules"), "Todos os eventos", "すべての予定", "All events")
                                    .replace(QLatin1Char('&'), QLatin1String("&&")));
    // A button reads a single & as a shortcut mark, so the label above doubles it: "R&D" would
    // otherwise show as "RD".
    all->setObjectName(QStringLiteral("calendarAllEvents"));
    all->setCursor(Qt::PointingHandCursor);
    all->setStyleSheet(QStringLiteral("QPushButton { background: #EFF6FF; color: #1D4ED8; border: none; border-radius: 8px;"
                                      " padding: 8px 10px; text-align: left; font-size: 13px; font-weight: 600; }"));
    connect(all, &QPushButton::clicked, this, [this] {
        if (state_) state_->showAllEvents();
    });
    v->addWidget(all);
    allEvents_ = all;

    // Header with Select all / Uncheck all.
    auto* head = new QHBoxLayout;
    head->addWidget(calSidebarHeader(st.l(QStringLiteral("calendar_share_system_sources"), "Fontes do sistema", "システムの予定", "System sources")), 1);
    // The text must mirror toggleAll(): with nothing hidden it offers to uncheck all, while even
    // one hidden type makes it offer to select all.
    const QString linkText = st.hiddenTypes.isEmpty()
                                 ? st.l(QStringLiteral("finance_bulk_deselect_all"), "Desmarcar todos", "すべて解除", "Uncheck all")
                                 : st.l(QStringLiteral("select_all"), "Selecionar tudo", "すべて選択", "Select all");
    auto* link = new CalSidebarLink(linkText, [this] {
        if (state_) state_->toggleAll();
    });
    link->setObjectName(QStringLiteral("calendarSelectLink"));
    head->addWidget(link);
    selectLink_ = link;
    v->addLayout(head);

    // A group row takes the colour of its first type, so a group must not be empty; the events
    // row, for instance, uses the colour of "event".
    for (const CalSourceGroup& g : DorvexCalendarState::groups()) {
        v->addWidget(new CalendarCheckRow(st.groupLabel(g), st.groupOn(g), st.colorOf(g.types.first()),
                                          [this, g] {
                                              if (state_) state_->toggleGroup(g);
                                          }));
        // Only the tasks group gets sub-rows, set in by 18 px, one for each source that
        // taskSources() lets through.
        if (g.id != QLatin1String("tasks")) continue;
        for (const CalSource& src : st.taskSources()) {
            const QString type = src.type();
            v->addWidget(new CalendarCheckRow(src.label(), !st.typeHidden(type), QColor::fromRgba(src.accent()),
                                              [this, type] {
                                                  if (state_) state_->toggleType(type);
                                              }, 18));
        }
    }
    // Ticked when closed items are hidden, the reverse of the type rows, where a tick means
    // visible.
    v->addWidget(new CalendarCheckRow(
        st.l(QStringLiteral("calendar_filter_hide_closed"), "Ocultar concluídos / encerrados", "完了・終了を隠す", "Hide completed / closed"),
        st.hideClosed, QColor::fromRgba(0xFF94A3B8), [this] {
        if (state_) state_->toggleHideClosed();
    }));

    v->addWidget(calSidebarHeader(st.l(QStringLiteral("calendar_lw_company_calendar"), "Calendário da empresa", "会社カレンダー", "Company calendar")));
    // A fixed entry without a check box: it neither reads nor changes the state.
    QLabel* dorvex = plainLabel(QStringLiteral("DORVEX"), QStringLiteral("color: #94A3B8; font-size: 12px; padding-left: 20px;"));
    v->addWidget(dorvex);

    v->addWidget(calSidebarHeader(st.l(QStringLiteral("ponto_calendar_legend"), "Legenda", "凡例", "Legend")));
    // Types with items in the range are listed even if they are filtered out. The fallback to
    // "event" keeps the legend from being empty.
    QStringList types = st.presentTypes();
    if (types.isEmpty()) types = {QStringLiteral("event")};
    for (const QString& t : types) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(8);
        h->addWidget(new CalSidebarDot(st.colorOf(t)));
        const QString label = st.labelOf(t);
        legend_.append(label);
        h->addWidget(plainLabel(label, QStringLiteral("color: #334155; font-size: 12px;")), 1);
        v->addWidget(row);
    }
    v->addStretch(1);
    // A child made after its parent is on screen starts hidden, so the finished content is shown
    // here.
    content_->show();
}

}  // namespace quilta
