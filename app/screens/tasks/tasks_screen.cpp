/*
 * Builds the Tasks page from one state object: an app bar or wide header, then a body holding an
 * error, a spinner, or the recurring, kanban, timeline or list content. Clicks change the state or
 * start a reload, and the state's changed signal leads back to rebuild(), which throws the widgets
 * away and makes them anew. The list view, its model and its delegate are the exception and are
 * reused from build to build. The view is given the height of all its rows, so the page does the
 * scrolling. Detail, edit, create, filter and picker steps are coroutines that wait for a page or
 * sheet to close, then check that the screen still exists before touching the state.
 */
#include "screens/tasks/tasks_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "screens/tasks/task_create_screen.h"
#include "screens/tasks/task_detail_screen.h"
#include "screens/tasks/task_edit_screen.h"
#include "screens/tasks/task_kanban.h"
#include "screens/tasks/task_timeline.h"
#include "screens/tasks/task_rows.h"
#include "screens/tasks/tasks_parts.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/plain_label.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta {

namespace {

// Both looks keep a 3px bottom border and the same padding, the idle one in transparent, so a
// tab's text stays at the same height when it is selected.
QString tsTabCss(bool on) {
    return on ? QStringLiteral("QPushButton { border: none; border-bottom: 3px solid #0A58CA; color: #0F172A; font-weight: 700;"
                               " padding: 10px 12px 8px 12px; font-size: 13px; background: transparent; }")
              : QStringLiteral("QPushButton { border: none; border-bottom: 3px solid transparent; color: #64748B;"
                               " padding: 10px 12px 8px 12px; font-size: 13px; background: transparent; }"
                               "QPushButton:hover { color: #334155; }");
}

// The idle chip carries a transparent 1px border for the same reason: turning a chip on must not
// change its size and push its neighbours.
QString tsChipCss(bool on) {
    return on ? QStringLiteral("QPushButton { background: #EFF6FF; border: 1px solid #BFDBFE; color: #0A58CA; border-radius: 7px;"
                               " padding: 4px 10px; font-size: 13px; }")
              : QStringLiteral("QPushButton { background: transparent; border: 1px solid transparent; color: #334155;"
                               " border-radius: 7px; padding: 4px 10px; font-size: 13px; } QPushButton:hover { background: #F1F5F9; }");
}

QString tsOutlineCss(bool active) {
    return active ? QStringLiteral("QPushButton { background: #EFF6FF; border: 1px solid #60A5FA; color: #0A58CA; border-radius: 8px;"
                                   " padding: 6px 12px; font-size: 13px; font-weight: 600; }")
                  : QStringLiteral("QPushButton { background: white; border: 1px solid #94A3B8; color: #334155; border-radius: 8px;"
                                   " padding: 6px 12px; font-size: 13px; font-weight: 600; }");
}

const QString kTsFilledCss = QStringLiteral(
    "QPushButton { background: #2563EB; border: none; color: white; border-radius: 8px; padding: 7px 12px; font-size: 13px;"
    " font-weight: 700; }");

// Puts the items in a row without margins; the layout makes the new widget their parent. With
// `stretch` the items are packed to the left, and whatever a caller appends to the layout
// afterwards lands behind the stretch, at the right end. The header actions and the status picker
// depend on that.
QWidget* tsRow(const QList<QWidget*>& items, int spacing, bool stretch) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(spacing);
    for (QWidget* i : items) h->addWidget(i);
    if (stretch) h->addStretch(1);
    return w;
}

// Wraps a row so that it scrolls sideways when the page is too narrow for it. The height is fixed
// from the content's size hint at this moment, so the row must be complete before the call; the
// vertical bar is off, and a row that grew later would be cut. The scroll area takes ownership of
// `content`.
QWidget* tsHScroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(content->sizeHint().height() + 6);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; border: none; }"));
    scroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    return scroll;
}

}  // namespace

// The order matters: the first rebuild() uses the layout, the bar, the scroll area, the model and
// the delegate, so they all exist before it runs. The reload comes last, after the page has
// something to show. With `startLoading` false no request is started here.
DorvexTasksScreen::DorvexTasksScreen(QWidget* parent, bool startLoading) : QWidget(parent), state_(new DorvexTasksState(this)) {
    setObjectName(QStringLiteral("dorvexTasksScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#dorvexTasksScreen { background: #F1F5F9; }"));
    // Lets the page itself take the keyboard by click or Tab, so that F5 reaches keyPressEvent()
    // when no child has the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // An untitled placeholder. rebuild() swaps the bar through replaceWidget(), which needs a bar
    // already in the layout to find the slot above the scroll area.
    bar_ = new KAppBar(QString(), this);
    outer->addWidget(bar_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("tasksBody"));
    content->setStyleSheet(QStringLiteral("#tasksBody { background: #F1F5F9; }"));
    body_ = new QVBoxLayout(content);
    // The page scrolls rather than squeezing its cards below their own height.
    body_->setSizeConstraint(QLayout::SetMinimumSize);
    body_->setContentsMargins(16, 14, 16, 24);
    body_->setSpacing(12);
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);
    // A new width there (the window's, or the vertical bar coming or going) builds the list again.
    scroll_->viewport()->installEventFilter(this);
    model_ = new TaskBoardModel(this);
    delegate_ = new TaskRowDelegate(*state_, this);
    connect(state_, &DorvexTasksState::changed, this, &DorvexTasksScreen::rebuild);
    connect(state_, &DorvexTasksState::notice, this, [](const QString& text) { toast(text); });
    // Texts are looked up while the widgets are built, so a change of language needs a full build
    // to show.
    connect(&AppLang::code(), &ObservableBase::changed, this, &DorvexTasksScreen::rebuild);
    refresh_ = new RetainedRefresh(this, [this] {
        if (state_) state_->reload();
    });
    rebuild();
    if (startLoading) state_->reload();
}

// The state is disposed of while the page is still whole, before QObject deletes it as a child.
// The rows view needs a delete by hand only while it has no parent; inside a list card it goes
// with the card.
DorvexTasksScreen::~DorvexTasksScreen() {
    if (state_) state_->dispose();
    if (rows_ && !rows_->parent()) delete rows_;  // kept aside while no list card shows it
}

// Crossing the wide limit changes the whole structure and needs a build. Within the same layout
// the row heights are measured again, since a new width can wrap texts differently.
void DorvexTasksScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isWide() != builtWide_) rebuild();
    else fitRows();
}

void DorvexTasksScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        state_->reload();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Builds the whole page from the current state. It may be called at any time after the constructor
// has set up the layout, and it may call itself once when the wide header turns out not to fit.
// Pointers to widgets of an earlier build must not be kept across it, apart from `rows_`.
void DorvexTasksScreen::rebuild() {
    if (!state_) return;
    const DorvexTasksState& s = *state_;
    const bool wide = isWide();
    // Noted before anything is built: resizeEvent() and eventFilter() compare against these two
    // values to tell whether the page on screen still suits its width.
    builtWide_ = wide;
    builtListWidth_ = listWidth();
    // Emptying the body can shrink the scroll range and pull the position to the top, so it is
    // read first and set again at the end.
    const int scrollAt = scroll_->verticalScrollBar()->value();
    // The rows view survives rebuilds (its model is replaced in place).
    if (rows_) rows_->setParent(nullptr);
    // The view was detached above because deleting a card deletes its children too. takeAt() hands
    // the layout item over, hence the delete; the closing stretch has no widget. deleteLater()
    // keeps a button alive until control is back in the event loop, so a build started from its
    // own click does not destroy it under the handler.
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    header_ = nullptr;
    strip_ = nullptr;

    // The narrow layout's bar carries the title and the actions without labels.
    auto* newBar = new KAppBar(s.l(QStringLiteral("tasks_title"), "Tarefas", "タスク", "Tasks"), this);
    if (!wide)
        for (QWidget* a : headerActions(false)) newBar->addAction(a);
    static_cast<QVBoxLayout*>(layout())->replaceWidget(bar_, newBar);
    bar_->deleteLater();
    bar_ = newBar;
    // In the wide layout the bar keeps its slot but is hidden, since buildHeader() then shows the
    // title and the labelled actions.
    bar_->setVisible(!wide);

    header_ = buildHeader(wide);
    body_->addWidget(header_);
    if (wide) {
        // The page's margins and its vertical bar beside the wide header; a page too narrow for
        // it is built narrow.
        wideNeeds_ = header_->minimumSizeHint().width() + 32 + scroll_->verticalScrollBar()->sizeHint().width();
        // The need is known only once the header exists, so the width is checked a second time. A
        // header of at least 900 px with a 14-px scroll bar gives 900 + 32 + 14 = 946, the 32
        // being the body's side margins of 16 each. The second pass removes the header just added,
        // and being narrow it skips this block, which ends the recursion.
        if (!isWide()) {
            rebuild();
            return;
        }
    }
    // A failed reload with a board in hand keeps the old data on screen under a warning. Without a
    // board the error card takes the place of the content, and with neither board nor error the
    // spinner shows.
    if (s.error && s.board) {
        auto* warning = new SavedDataWarning;
        connect(warning, &SavedDataWarning::tapped, this, [this] { state_->reload(); });
        body_->addWidget(warning);
    }
    if (s.error && !s.board) {
        body_->addWidget(buildTasksErrorBox(*s.error, [this] { state_->reload(); }));
    } else if (!s.board) {
        auto* spinner = new Spinner(20);
        spinner->setObjectName(QStringLiteral("tasksSpinner"));
        body_->addWidget(spinner, 0, Qt::AlignHCenter);
    } else {
        strip_ = new QProgressBar;
        strip_->setObjectName(QStringLiteral("tasksStrip"));
        // A range of 0 to 0 turns a QProgressBar into a busy indicator with no percentage.
        strip_->setRange(0, 0);
        strip_->setTextVisible(false);
        strip_->setFixedHeight(2);
        strip_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                             " QProgressBar::chunk { background: #0D6EFD; }"));
        // The holder keeps its 2 px whether the strip is visible or not, so the cards below do not
        // jump when loading starts or ends.
        auto* holder = new QWidget;
        holder->setFixedHeight(2);
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->addWidget(strip_);
        strip_->setVisible(s.loading);
        body_->addWidget(holder);
        // The recurring tab wins over the chosen view. A "kanban" view on a board that does not
        // allow it falls through to the list, while the state keeps the choice. buildViewAndKpis()
        // uses the same rule to mark the active view, so the two must change together.
        if (s.tab == QLatin1String("recurring")) {
            body_->addWidget(buildRecurringCard(s));
        } else if (s.view == QLatin1String("kanban") && s.board->canKanban()) {
            auto* kanban = new KanbanBoardView(*state_);
            connect(kanban, &KanbanBoardView::createRequested, this, [this](qint64 userId) { fireAndForget(create(userId)); });
            connect(kanban, &KanbanBoardView::openRequested, this, [this](const WorkTask& task) { fireAndForget(openTask(task)); });
            body_->addWidget(tasksCard(kanban));
        } else if (s.view == QLatin1String("cronograma")) {
            auto* timeline = new TimelineView(*state_, wide);
            connect(timeline, &TimelineView::openRequested, this, [this](const WorkTask& task) { fireAndForget(openTask(task)); });
            body_->addWidget(tasksCard(timeline));
        } else {
            body_->addWidget(buildListCard(wide));
        }
    }
    // Takes up the spare height, so a short page keeps its cards at the top instead of spreading
    // them out.
    body_->addStretch(1);
    scroll_->verticalScrollBar()->setValue(scrollAt);
    fitRows();
}

// Makes a fresh set of buttons on every call, without a parent; the caller has to put them in a
// layout or the bar. Until a board is loaded neither the create nor the web button is there, as
// both depend on what the board says.
QList<QWidget*> DorvexTasksScreen::headerActions(bool labelled) {
    const DorvexTasksState& s = *state_;
    QList<QWidget*> out;
    QPushButton* filters = tasksButton(labelled ? quilta::tr("Filtros", "フィルター", "Filters") : QString(), tsOutlineCss(s.filtersActive()));
    filters->setObjectName(QStringLiteral("tasksFilters"));
    filters->setIcon(makeIcon(QStringLiteral("search"), 16, s.filtersActive() ? QColor(0x0A, 0x58, 0xCA) : QColor(0x33, 0x41, 0x55)));
    filters->setToolTip(quilta::tr("Filtros", "フィルター", "Filters"));
    connect(filters, &QPushButton::clicked, this, [this] { fireAndForget(openFilters()); });
    out << filters;
    if (s.board && s.board->canCreate()) {
        QPushButton* create = tasksButton(labelled ? s.l(QStringLiteral("task_create"), "Nova tarefa", "タスク作成", "New task") : QString(),
                                          kTsFilledCss);
        create->setObjectName(QStringLiteral("tasksCreate"));
        create->setIcon(makeIcon(QStringLiteral("add"), 16, Qt::white));
        connect(create, &QPushButton::clicked, this, &DorvexTasksScreen::openCreate);
        out << create;
    }
    if (s.board && !s.board->webUrl().isEmpty()) {
        auto* web = new IconBtn(QStringLiteral("open_in_new"));
        web->setObjectName(QStringLiteral("tasksWeb"));
        web->setBoxSize(34);
        web->setIconPx(16);
        web->setToolTip(quilta::tr("Abrir no DORVEX", "DORVEXで開く", "Open in DORVEX"));
        // Copied for the click handler, which then does not depend on the board object that may
        // have been replaced by the time of the click.
        const QString url = s.board->webUrl();
        connect(web, &IconBtn::clicked, this, [url] { openExternal(url); });
        out << web;
    }
    // Desktop stand-in for pull-to-refresh (also F5).
    auto* again = new IconBtn(QStringLiteral("refresh"));
    again->setObjectName(QStringLiteral("tasksRefresh"));
    again->setBoxSize(34);
    again->setIconPx(16);
    again->setToolTip(quilta::tr("Atualizar (F5)", "更新 (F5)", "Refresh (F5)"));
    connect(again, &IconBtn::clicked, this, [this] { state_->reload(); });
    out << again;
    return out;
}

// Returns the header card. Both layouts have the tab row, followed by the period bar, the view
// tabs and the KPI tiles except on the recurring tab. The wide one adds the badge, titles and
// labelled actions on top, which the narrow one leaves to the app bar.
QWidget* DorvexTasksScreen::buildHeader(bool wide) {
    DorvexTasksState& s = *state_;
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(8);
    if (wide) {
        auto* badge = new QLabel;
        badge->setFixedSize(38, 38);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background: #0F172A; border-radius: 10px;"));
        badge->setPixmap(iconPixmap(QStringLiteral("task"), 20, Qt::white));
        auto* titles = new QWidget;
        auto* tl = new QVBoxLayout(titles);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(0);
        tl->addWidget(plainLabel(quilta::tr("GESTÃO DE TAREFAS", "タスク管理", "WORK MANAGEMENT"),
                                 QStringLiteral("color: #0A58CA; font-size: 10px; font-weight: 700; letter-spacing: 1px;")));
        tl->addWidget(plainLabel(s.l(QStringLiteral("tasks_title"), "Tarefas", "タスク", "Tasks"),
                                 QStringLiteral("color: #0F172A; font-size: 20px; font-weight: 800;")));
        QList<QWidget*> items{badge, titles};
        QWidget* row = tsRow(items, 10, true);
        // tsRow() has already added its stretch, so the actions end up at the right edge of the
        // card.
        for (QWidget* a : headerActions(true)) row->layout()->addWidget(a);
        col->addWidget(row);
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
        col->addWidget(line);
    }
    // `key` is the value stored by setTab(), asked of the board's count() and used in the object
    // name, so it has to match the state's own tab names. `label` is the text key passed to s.l()
    // together with the three texts.
    struct TabDef {
        const char* key;
        const char* label;
        const char* pt;
        const char* ja;
        const char* en;
    };
    static const TabDef tabs[] = {
        {"mine", "tasks_scope_agenda", "Minhas tarefas", "マイタスク", "My tasks"},
        {"personal", "tasks_scope_personal", "Pessoais", "個人", "Personal"},
        {"official", "tasks_scope_official", "Oficiais", "公式", "Official"},
        {"team", "tasks_scope_team", "Equipe", "チーム", "Team"},
        {"departments", "tasks_scope_departments", "Departamentos", "部署", "Departments"},
        {"recurring", "tasks_recurrence_tab", "Recorrentes", "定期", "Recurring"},
    };
    QList<QWidget*> tabItems;
    for (const TabDef& t : tabs) {
        const QString key = QLatin1String(t.key);
        const bool on = s.tab == key;
        // Shows 0 until a board has arrived, so the tabs can be drawn and used before the first
        // load is finished.
        const qint64 count = s.board ? s.board->count(key) : 0;
        QPushButton* b = tasksButton(s.l(QLatin1String(t.label), t.pt, t.ja, t.en) + QStringLiteral("  ") + QString::number(count),
                                     tsTabCss(on));
        b->setObjectName(QStringLiteral("tab_") + key);
        // The key is captured by value because the loop's own copy is gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [this, key] {
            state_->set([key](DorvexTasksState& st) { st.setTab(key); });
        });
        tabItems << b;
    }
    col->addWidget(tsHScroll(tsRow(tabItems, 2, true)));
    // The recurring tab has a card of its own as its body, so the period, view and KPI controls
    // have nothing to act on there.
    if (s.tab != QLatin1String("recurring")) {
        QList<QWidget*> bar;
        auto* cal = new QLabel;
        cal->setPixmap(iconPixmap(QStringLiteral("calendar_today"), 14, QColor(0x64, 0x74, 0x8B)));
        bar << cal << plainLabel(s.l(QStringLiteral("tasks_filter_period"), "Período", "期間", "Period").toUpper(),
                                 QStringLiteral("color: #64748B; font-size: 11px; font-weight: 700;"));
        const QList<QPair<QString, QString>> periods{
            {QStringLiteral("all"), s.l(QStringLiteral("all"), "Todos", "すべて", "All")},
            {QStringLiteral("daily"), s.l(QStringLiteral("tasks_period_daily"), "Hoje", "今日", "Today")},
            {QStringLiteral("weekly"), s.l(QStringLiteral("tasks_period_weekly"), "Esta semana", "今週", "This week")},
            {QStringLiteral("monthly"), s.l(QStringLiteral("tasks_period_monthly"), "Este mês", "今月", "This month")}};
        for (const auto& p : periods) {
            QPushButton* chip = tasksButton(p.second, tsChipCss(s.period == p.first));
            chip->setObjectName(QStringLiteral("period_") + p.first);
            const QString key = p.first;
            connect(chip, &QPushButton::clicked, this, [this, key] {
                state_->set([key](DorvexTasksState& st) { st.period = key; });
            });
            bar << chip;
        }
        // Appends icon, label and button to `bar`. It captures the locals by reference and so may
        // be called only inside this block; the click handler outlives the block and therefore
        // holds its own copy of `tap`.
        const auto dropdown = [&](const QString& objectName, const QString& icon, const QString& label, const QString& value,
                                  std::function<void()> tap) {
            auto* ic = new QLabel;
            ic->setPixmap(iconPixmap(icon, 14, QColor(0x64, 0x74, 0x8B)));
            QPushButton* box = tasksButton(value + QStringLiteral("  ▾"),
                                           QStringLiteral("QPushButton { background: white; border: 1px solid #CBD5E1; border-radius: 8px;"
                                                          " padding: 5px 10px; font-size: 13px; color: #1E293B; text-align: left; }"));
            box->setObjectName(objectName);
            box->setMinimumWidth(160);
            box->setMaximumWidth(240);
            connect(box, &QPushButton::clicked, this, [tap] { tap(); });
            bar << ic << plainLabel(label.toUpper(), QStringLiteral("color: #64748B; font-size: 11px; font-weight: 700;")) << box;
        };
        if (s.tab == QLatin1String("team") && s.board) {
            // The label starts as "All" and is replaced when a person has the chosen id. With id 7
            // and a person 7 on the board the name shows; an id found on nobody, such as someone
            // no longer listed, leaves "All" on the button.
            QString value = s.l(QStringLiteral("all"), "Todos", "すべて", "All");
            for (const WorkPerson& p : s.board->people())
                if (p.id == s.teamUserId) value = p.name;
            dropdown(QStringLiteral("personPicker"), QStringLiteral("person"),
                     s.l(QStringLiteral("tasks_filter_person"), "Pessoa", "担当者", "Person"), value,
                     [this] { fireAndForget(pickPerson()); });
        }
        if (s.tab == QLatin1String("departments") && s.board) {
            QString value = s.l(QStringLiteral("all"), "Todos", "すべて", "All");
            for (const DepartmentEntry& d : s.board->departments())
                if (d.key == s.department) value = d.label;
            dropdown(QStringLiteral("deptPicker"), QStringLiteral("apartment"),
                     s.l(QStringLiteral("department"), "Departamento", "部署", "Department"), value,
                     [this] { fireAndForget(pickDepartment()); });
        }
        col->addWidget(tsRow(bar, 6, true));
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
        col->addWidget(line);
        col->addWidget(buildViewAndKpis(wide));
    }
    QWidget* card = tasksCard(inner);
    card->setObjectName(QStringLiteral("tasksHeader"));
    // Replaces the card's own style sheet. The rule names the object, so the border and background
    // do not spread to the labels and buttons inside; the object name set just above must stay in
    // step with it.
    card->setStyleSheet(QStringLiteral("#tasksHeader { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 14px; }"));
    return card;
}

// Makes the view tabs, the total and the four KPI tiles once, then arranges the same widgets in
// one row or in stacked rows. A missing board gives zeros and no kanban tab.
QWidget* DorvexTasksScreen::buildViewAndKpis(bool wide) {
    DorvexTasksState& s = *state_;
    // True for any view that ends up as the list, not just for "list". With view "kanban" on a
    // board without kanban the tab is missing and the list is marked, which matches what rebuild()
    // shows.
    const bool listOn = s.view != QLatin1String("cronograma") && !(s.view == QLatin1String("kanban") && s.board && s.board->canKanban());
    QPushButton* list = tasksButton(s.board ? s.board->l(QStringLiteral("view_list"), QStringLiteral("Lista")) : QStringLiteral("Lista"),
                                    tsTabCss(listOn));
    list->setObjectName(QStringLiteral("view_list"));
    list->setIcon(makeIcon(QStringLiteral("list"), 16, listOn ? QColor(0x0A, 0x58, 0xCA) : QColor(0x64, 0x74, 0x8B)));
    connect(list, &QPushButton::clicked, this, [this] { state_->set([](DorvexTasksState& st) { st.view = QStringLiteral("list"); }); });
    // Finishes a button made with an empty style: only here is it known whether the view is the
    // active one. The `!listOn` part keeps two tabs from being marked at once.
    const auto viewTab = [&](const QString& key, QPushButton* button, const QString& icon) {
        const bool on = s.view == key && !listOn;
        button->setStyleSheet(tsTabCss(on));
        button->setObjectName(QStringLiteral("view_") + key);
        button->setIcon(makeIcon(icon, 16, on ? QColor(0x0A, 0x58, 0xCA) : QColor(0x64, 0x74, 0x8B)));
        connect(button, &QPushButton::clicked, this, [this, key] { state_->set([key](DorvexTasksState& st) { st.view = key; }); });
        return button;
    };
    QList<QPushButton*> views{list};
    views << viewTab(QStringLiteral("cronograma"),
                     tasksButton(s.l(QStringLiteral("tasks_view_cronograma"), "Cronograma", "スケジュール", "Timeline"), QString()),
                     QStringLiteral("calendar_today"));
    if (s.board && s.board->canKanban())
        views << viewTab(QStringLiteral("kanban"), tasksButton(s.l(QStringLiteral("tasks_view_kanban"), "Kanban", "カンバン", "Kanban"), QString()),
                         QStringLiteral("table_chart"));
    auto* total = new QLabel;
    total->setObjectName(QStringLiteral("tasksTotal"));
    total->setTextFormat(Qt::PlainText);
    total->setText(QString::number(s.board ? s.board->kpi(QStringLiteral("total")) : 0) + QLatin1Char(' ') +
                   quilta::tr("Tarefa", "タスク", "Task"));
    total->setStyleSheet(QStringLiteral("color: #0F172A; font-size: 14px; font-weight: 700;"));
    struct KpiDef {
        const char* key;
        const char* label;
        const char* pt;
        const char* ja;
        const char* en;
        const char* icon;
        QRgb color;
        const char* bucket;
    };
    // `key` asks the board for the number and names the tile, while `bucket` is the due filter
    // that a tap switches. A null bucket makes a tile that shows a number and nothing more.
    static const KpiDef defs[] = {
        {"overdue", "tasks_kpi_overdue", "Atrasadas", "期限切れ", "Overdue", "error_outline", 0xFFDC2626, "overdue"},
        {"today", "tasks_kpi_today", "Hoje", "今日", "Today", "schedule", 0xFFEA580C, "today"},
        {"next7", "tasks_kpi_next7", "Próximos 7 dias", "7日以内", "Next 7 days", "calendar_today", 0xFF0F172A, "next7"},
        {"done_month", "tasks_kpi_completed_month", "Concluídas", "完了", "Completed", "check_circle", 0xFF059669, nullptr},
    };
    QList<TasksKpiTile*> tiles;
    for (const KpiDef& d : defs) {
        // For "overdue" the tile can be tapped and is selected while the state's due bucket is
        // "overdue". For "done_month" the bucket is a null string, and the isEmpty() tests below
        // keep that tile inert and unselected, even when no due filter is set and the comparison
        // alone would match.
        const QString bucket = d.bucket ? QLatin1String(d.bucket) : QString();
        auto* tile = new TasksKpiTile(QLatin1String(d.icon), QColor::fromRgba(d.color), s.l(QLatin1String(d.label), d.pt, d.ja, d.en),
                                      s.board ? s.board->kpi(QLatin1String(d.key)) : 0, !bucket.isEmpty() && s.dueBucket == bucket,
                                      !bucket.isEmpty());
        tile->setObjectName(QStringLiteral("kpi_") + QLatin1String(d.key));
        if (!bucket.isEmpty())
            connect(tile, &TasksKpiTile::clicked, this, [this, bucket] { state_->toggleBucket(bucket); });
        tiles << tile;
    }
    auto* box = new QWidget;
    // In the wide row the tiles have a stretch of 1 and share what the tabs and the total leave
    // over.
    if (wide) {
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        for (QPushButton* v : views) h->addWidget(v);
        h->addSpacing(12);
        h->addWidget(total);
        h->addSpacing(12);
        for (TasksKpiTile* t : tiles) {
            auto* sep = new QFrame;
            sep->setFixedWidth(1);
            sep->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
            h->addWidget(sep);
            h->addWidget(t, 1);
        }
    } else {
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        QList<QWidget*> head;
        for (QPushButton* b : views) head << b;
        head << total;
        v->addWidget(tsRow(head, 6, true));
        // The grid takes the tiles by position and counts on four entries in `defs`. A further KPI
        // would appear in the wide row by itself but needs a place here too.
        auto* grid1 = tsRow({tiles[0], tiles[1]}, 6, false);
        auto* grid2 = tsRow({tiles[2], tiles[3]}, 6, false);
        v->addWidget(grid1);
        v->addWidget(grid2);
    }
    return box;
}

// Needs a loaded board: `s.board` is used without a test, and rebuild() calls this only in the
// branch that has one. The wide form adds a row of column titles above the tasks.
QWidget* DorvexTasksScreen::buildListCard(bool wide) {
    DorvexTasksState& s = *state_;
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 12, 0, 0);
    col->setSpacing(8);
    auto* accent = new QFrame;
    accent->setFixedSize(4, 18);
    accent->setStyleSheet(QStringLiteral("background: #0A58CA; border-radius: 2px;"));
    QLabel* title = plainLabel(s.l(QStringLiteral("tasks_list_section_title"), "Visualização em Lista", "リスト表示", "List view"),
                               QStringLiteral("color: #0F172A; font-size: 15px; font-weight: 700;"));
    QLabel* sortLabel = plainLabel(s.l(QStringLiteral("tasks_sort_label"), "Ordenar", "並び替え", "Sort") + QStringLiteral(": "),
                                   QStringLiteral("color: #64748B; font-size: 13px;"));
    QPushButton* sort = tasksButton(s.statusFilterLabel() + QStringLiteral("  ▾"),
                                    QStringLiteral("QPushButton { background: white; border: 1px solid #CBD5E1; border-radius: 8px;"
                                                   " padding: 5px 10px; font-size: 13px; color: #1E293B; text-align: left; }"));
    sort->setObjectName(QStringLiteral("statusSelect"));
    sort->setMinimumWidth(120);
    sort->setMaximumWidth(240);
    connect(sort, &QPushButton::clicked, this, [this] { fireAndForget(pickStatus()); });
    auto* headRow = tsRow({accent, title}, 8, true);
    // The column around it has no side margins, so that the table header and rows reach the card's
    // edges; the title row gets its 14 px here instead.
    headRow->layout()->setContentsMargins(14, 0, 14, 0);
    headRow->layout()->addWidget(sortLabel);
    headRow->layout()->addWidget(sort);
    col->addWidget(headRow);
    if (wide) {
        auto* head = new QWidget;
        head->setObjectName(QStringLiteral("tableHeader"));
        head->setFixedHeight(34);
        head->setAttribute(Qt::WA_StyledBackground, true);
        head->setStyleSheet(QStringLiteral("#tableHeader { background: #F8FAFC; border-top: 1px solid #E2E8F0;"
                                           " border-bottom: 1px solid #E2E8F0; }"));
        const QStringList titles{s.l(QStringLiteral("tasks_task_column"), "Tarefa", "タスク", "Task"),
                                 s.l(QStringLiteral("calendar_internal_responsible"), "Responsável interno", "社内担当", "Owner"),
                                 s.l(QStringLiteral("priority"), "Prioridade", "優先度", "Priority"),
                                 s.l(QStringLiteral("tasks_date_column"), "Prazo / Conclusão", "期限 / 完了", "Due / Done"),
                                 s.l(QStringLiteral("status"), "Status", "ステータス", "Status"),
                                 s.l(QStringLiteral("actions"), "Ações", "操作", "Actions")};
        // The titles are placed by the delegate's tableColumns() over the list's width, with 400
        // px as the least: a list width of 386 is laid out as 400. They have fixed positions and
        // no layout, so they do not follow a resize; the build queued by eventFilter() places them
        // again.
        const int width = qMax(400, listWidth());
        const QList<QRect> cols = TaskRowDelegate::tableColumns(QRect(0, 0, width, 34));
        // Titles and columns are paired by index, so their order has to agree with tableColumns().
        // Titles end 8 px short of the next column, except the sixth, which is aligned to the
        // right edge.
        for (int i = 0; i < titles.size(); ++i) {
            QLabel* l = plainLabel(titles[i].toUpper(), QStringLiteral("color: #64748B; font-size: 11px; font-weight: 700; background: transparent;"));
            l->setParent(head);
            l->setGeometry(cols[i].adjusted(0, 0, i == 5 ? 0 : -8, 0));
            if (i == 5) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        col->addWidget(head);
    }
    const QList<WorkTask> tasks = s.board->tasks();
    // With no tasks the rows view is not put back into the page. It stays without a parent,
    // fitRows() skips it, and the destructor deletes it if it is still aside by then.
    if (tasks.isEmpty()) {
        QLabel* empty = plainLabel(s.l(QStringLiteral("tasks_empty"), "Nenhuma tarefa encontrada para os filtros atuais.",
                                       "条件に一致するタスクはありません。", "No tasks match the current filters."),
                                   QStringLiteral("color: #64748B; font-size: 14px; padding: 28px;"));
        empty->setObjectName(QStringLiteral("tasksEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        col->addWidget(empty);
    } else {
        // Made on the first build that has tasks and set up once. Later builds find it here and
        // just put it in the new card, so these connections and the event filter are not installed
        // twice.
        if (!rows_) {
            rows_ = new QListView;
            rows_->setObjectName(QStringLiteral("taskRows"));
            rows_->setFrameShape(QFrame::NoFrame);
            // fitRows() makes the view as tall as its content, so it needs no bars and the page is
            // the one thing that scrolls.
            rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            rows_->setMouseTracking(true);
            rows_->setSelectionMode(QAbstractItemView::NoSelection);
            rows_->setItemDelegate(delegate_);
            rows_->setModel(model_);
            // An item view receives its mouse events on the viewport, so that is the object to
            // watch for clicks on rows.
            rows_->viewport()->installEventFilter(this);
            rows_->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(rows_, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
                // For a scroll area the signal gives the position in viewport coordinates, which
                // is what indexAt() expects and why the viewport does the mapping to the screen.
                // Below the last row the index is invalid and no menu opens.
                const QModelIndex index = rows_->indexAt(pos);
                if (index.isValid()) showMenu(model_->tasks().at(index.row()), rows_->viewport()->mapToGlobal(pos));
            });
        }
        // Layout mode and width go to the delegate before the model speaks up below, because the
        // view asks the delegate for sizes in response.
        delegate_->setWide(wide);
        delegate_->setRowWidth(qMax(300, listWidth()));
        // With uniform sizes the view may measure one row and use that for the rest. This is
        // switched on for the wide table and off for the narrow rows, whose heights may differ.
        rows_->setUniformItemSizes(wide);
        // Equal tasks leave the model's data alone. The signal is still needed, since the mode or
        // width may have changed and the view would otherwise keep its old row positions.
        if (model_->tasks() != tasks) model_->setTasks(tasks);
        else emit model_->layoutChanged();
        col->addWidget(rows_);
        // Taking the parent away during rebuild() hid the view, so it has to be shown again.
        rows_->show();
    }
    return tasksCard(inner);
}

// Sets the view's height to the sum of its rows. It does nothing before the view exists or while
// no card holds it. Each call asks the delegate for every row, as the heights depend on the
// current width.
void DorvexTasksScreen::fitRows() {
    if (!rows_ || !rows_->parentWidget()) return;
    delegate_->setRowWidth(qMax(300, listWidth()));
    int h = 0;
    // Left at its defaults: the width reaches the delegate through setRowWidth() and not through
    // the option.
    QStyleOptionViewItem option;
    for (int i = 0; i < model_->rowCount(); ++i) h += delegate_->sizeHint(option, model_->index(i)).height();
    // Three rows of 52 px give 156 + 2 = 158. The layout is then run at once, so the row positions
    // already fit the new size when the next click is looked up.
    rows_->setFixedHeight(h + 2);
    rows_->doItemsLayout();
}

// The 34 px cover the body's side margins, 16 + 16, and 2 px more: a viewport of 1000 gives 966.
// The result has no lower bound, so callers apply their own with qMax().
int DorvexTasksScreen::listWidth() const { return scroll_->viewport()->width() - 34; }

// Watches two viewports: the page's, for a change of width, and the list's, for clicks on rows.
// What it does not handle goes on to the base class.
bool DorvexTasksScreen::eventFilter(QObject* watched, QEvent* event) {
    // Changes of height alone are ignored, as the list width stays the same. The flag joins
    // several resizes into one build while the timer is waiting.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && listWidth() != builtListWidth_ && !widthBuildQueued_) {
        // Built again once the resize is done, never inside the layout that sized the viewport.
        widthBuildQueued_ = true;
        // `this` as the context cancels the call if the page is destroyed first. The width is
        // compared again because resizeEvent() may have built the page in the meantime, or the
        // width may have gone back.
        QTimer::singleShot(0, this, [this] {
            widthBuildQueued_ = false;
            if (listWidth() != builtListWidth_) rebuild();
        });
        return false;
    }
    if (rows_ && watched == rows_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Other buttons pass through; the right one opens its menu through the context menu signal
        // instead.
        if (me->button() != Qt::LeftButton) return false;
        const QModelIndex index = rows_->indexAt(me->position().toPoint());
        if (!index.isValid()) return false;
        const WorkTask task = model_->tasks().at(index.row());
        // Position, row rectangle and actions area are all in viewport coordinates. A click on the
        // actions area opens the menu at the pointer, anywhere else in the row opens the task.
        if (delegate_->actionsRect(rows_->visualRect(index)).contains(me->position().toPoint()))
            showMenu(task, me->globalPosition().toPoint());
        else fireAndForget(openTask(task));
        // Marks the release as handled, so the list view does not process it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// exec() runs an event loop of its own until the menu closes, and returns null when it is
// dismissed, in which case nothing is run.
void DorvexTasksScreen::showMenu(const WorkTask& task, const QPoint& globalPos) {
    QMenu menu(this);
    for (const TaskMenuItem& item : state_->menuItems(task)) {
        // QMenu reads a single & as the mark of a shortcut letter. Doubling it keeps the text as
        // written: "R&D" is passed as "R&&D" and shown as "R&D".
        QAction* a = menu.addAction(QString(item.text).replace(QLatin1Char('&'), QLatin1String("&&")));
        a->setData(item.value);
    }
    QAction* chosen = menu.exec(globalPos);
    if (chosen) runAction(task, chosen->data().toString());
}

// Matches the value that showMenu() stored in the action. A value without a branch here does
// nothing, so a new entry in the state's menuItems() needs one as well.
void DorvexTasksScreen::runAction(const WorkTask& task, const QString& value) {
    if (value == QLatin1String("open")) fireAndForget(openTask(task));
    else if (value == QLatin1String("edit")) {
        fireAndForget(openEdit(task));
    } else if (value == QLatin1String("done")) fireAndForget(state_->complete(task));
    else if (value == QLatin1String("source")) openExternal(task.sourceUrl());
    else if (value == QLatin1String("web")) openExternal(task.webUrl());
}

// Shows the detail page and reloads when it closes, whatever it returns, since the task may have
// been changed there. The task is taken by value because a coroutine can outlive the caller's
// reference. The screen may be gone after the wait, so from there on it is reached through `self`.
QCoro::Task<void> DorvexTasksScreen::openTask(WorkTask task) {
    QPointer<DorvexTasksScreen> self(this);
    auto* page = new TaskDetailScreen(QString::number(task.id()));
    Pending<QVariant> leaving = push(this, page);
    const std::optional<QVariant> closed = co_await leaving;
    Q_UNUSED(closed);
    if (self && self->state_) self->state_->reload();
}

// Works like openTask() but reloads only when the edit page hands back a valid value. Leaving it
// without a result costs no request.
QCoro::Task<void> DorvexTasksScreen::openEdit(WorkTask task) {
    QPointer<DorvexTasksScreen> self(this);
    auto* page = new TaskEditScreen(QString::number(task.id()));
    Pending<QVariant> leaving = push(this, page);
    const std::optional<QVariant> closed = co_await leaving;
    // A save changes the board on the server: show it.
    if (self && self->state_ && closed && closed->isValid()) self->state_->reload();
}

// The header button names no assignee, whereas the kanban board passes a user id to the same
// coroutine.
void DorvexTasksScreen::openCreate() { fireAndForget(create(std::nullopt)); }

QCoro::Task<void> DorvexTasksScreen::create(std::optional<qint64> assignedUserId) {
    QPointer<DorvexTasksScreen> self(this);
    // The personal tab creates a personal task; every other tab, "team" for instance, gives
    // "official". It is read before the wait, while the tab is still the one the user started
    // from.
    const QString scope = state_->tab == QLatin1String("personal") ? QStringLiteral("personal") : QStringLiteral("official");
    auto* page = new TaskCreateScreen(scope, assignedUserId);
    Pending<QVariant> leaving = push(this, page);
    const std::optional<QVariant> result = co_await leaving;
    // Any id (0 included) means a task was created.
    if (self && self->state_ && self->state_->mounted() && result && result->isValid()) self->state_->reload();
}

// Shows the filter panel in a sheet and applies its draft only if the sheet closes with true.
// Dismissing the sheet leaves the state's filters as they were.
QCoro::Task<void> DorvexTasksScreen::openFilters() {
    QPointer<DorvexTasksScreen> self(this);
    // Shared between this coroutine and the builder because the panel belongs to the sheet and may
    // be gone when the wait ends. The chosen filters have to survive it.
    auto draft = std::make_shared<TasksFilterDraft>(state_->draft());
    QPointer<DorvexTasksState> state = state_;
    const SheetBuilder builder = [state, draft](const SheetCloser& close) -> QWidget* {
        auto* panel = new TasksFilterPanel(*state);
        const auto keep = [panel, draft] { *draft = panel->draft(); };
        // The draft is copied out before close(), as the panel must not be relied on once the
        // sheet begins to close.
        QObject::connect(panel, &TasksFilterPanel::applied, panel, [keep, close] {
            keep();
            close(true);
        });
        return panel;
    };
    SheetOptions options;
    options.useSafeArea = true;
    const std::optional<QVariant> result = co_await showAdaptiveSheet(this, builder, options);
    // Screen and state are tested separately, since either may have been destroyed while the sheet
    // was open.
    if (!self || !state) co_return;
    if (result && result->toBool()) state->applyDraft(*draft);
}

// Offers "open" and "all" first, then the board's own statuses if one is loaded. The picked key
// goes straight into the state's `status`, so the two fixed values must be ones the state knows.
QCoro::Task<void> DorvexTasksScreen::pickStatus() {
    QPointer<DorvexTasksScreen> self(this);
    const DorvexTasksState& s = *state_;
    QList<PickOption> options{{QStringLiteral("open"), s.l(QStringLiteral("tasks_filter_open"), "Abertas", "未完了", "Open"), {}},
                              {QStringLiteral("all"), s.l(QStringLiteral("all"), "Todos", "すべて", "All"), {}}};
    if (s.board)
        for (const CatalogEntry& e : s.board->statuses()) options.append({e.key, e.label, {}});
    const QString title = s.l(QStringLiteral("tasks_sort_label"), "Ordenar", "並び替え", "Sort");
    // Title, options and current value are all taken before the wait. The reference `s` must not
    // be used after it, as the state could be gone by then.
    const QVariant current = s.status;
    const std::optional<QVariant> picked = co_await pickFrom(this, options, current, title);
    if (!self || !picked) co_return;
    const QString value = picked->toString();
    self->state_->set([value](DorvexTasksState& st) { st.status = value; });
}

// Chooses whose tasks the team tab shows. Without a board there are no people to list, so it ends
// before opening a sheet.
QCoro::Task<void> DorvexTasksScreen::pickPerson() {
    QPointer<DorvexTasksScreen> self(this);
    const DorvexTasksState& s = *state_;
    if (!s.board) co_return;
    // Id 0 is the entry for "All"; the button in buildHeader() shows the same word when no listed
    // person has the stored id. The department goes along as the note beside each name.
    QList<PickOption> options{{qint64(0), s.l(QStringLiteral("all"), "Todos", "すべて", "All"), {}}};
    for (const WorkPerson& p : s.board->people()) options.append({p.id, p.name, p.department});
    const QString title = s.l(QStringLiteral("tasks_filter_person"), "Pessoa", "担当者", "Person");
    const QVariant current = s.teamUserId;
    const std::optional<QVariant> picked = co_await pickFrom(this, options, current, title);
    if (!self || !picked) co_return;
    const qint64 id = picked->toLongLong();
    self->state_->set([id](DorvexTasksState& st) { st.teamUserId = id; });
}

// The counterpart of pickPerson() for the departments tab, working with text keys instead of ids.
// A dismissed sheet gives no value and leaves the current department in place.
QCoro::Task<void> DorvexTasksScreen::pickDepartment() {
    QPointer<DorvexTasksScreen> self(this);
    const DorvexTasksState& s = *state_;
    if (!s.board) co_return;
    QList<PickOption> options{{QString(), s.l(QStringLiteral("all"), "Todos", "すべて", "All"), {}}};
    // The number of tasks is added as a note only when it is above zero: a count of 3 shows "3", a
    // count of 0 shows no note.
    for (const DepartmentEntry& d : s.board->departments())
        options.append({d.key, d.label, d.count > 0 ? QString::number(d.count) : QString()});
    const QString title = s.l(QStringLiteral("department"), "Departamento", "部署", "Department");
    const QVariant current = s.department;
    const std::optional<QVariant> picked = co_await pickFrom(this, options, current, title);
    if (!self || !picked) co_return;
    const QString key = picked->toString();
    self->state_->set([key](DorvexTasksState& st) { st.department = key; });
}

}  // namespace quilta
