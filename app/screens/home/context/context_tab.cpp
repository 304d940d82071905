// The Suppliers tab of the home shell.
#include "screens/home/context/context_tab.h"

#include "api/conversations/conversation_api.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/i18n.h"
#include "screens/home/context/context_creator.h"
#include "screens/home/context/context_row.h"
#include "screens/home/lists/compact_filter_bar.h"
#include "screens/home/lists/home_list_pane.h"
#include "shell/retained_stack.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Shows the Suppliers tab and keeps it in step with the engine. Store signals and filter changes
// all lead to recompose, which snapshots the engine's state, lets composeContextTab decide, and
// pushes view_ into the filter bar, the waiting section, the rows and the status widgets. Requests
// go out through reload, and their results return as store signals rather than as return values.
// Taps run as coroutines that may outlive the tab, so they hold it through a QPointer and check it
// after each wait.
FilterOpt ctxOption(const QString& value, const QString& key) {
    return FilterOpt{value, w(key), std::nullopt, false};
}

}  // namespace

ContextTab::ContextTab(ChatController& engine, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), engine_(&engine), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("list-context"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Must be set before recompose and reload at the end of the constructor, since both read
    // filters_.
    filters_ = rememberedContextFilters();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* barHolder = new QWidget(this);
    auto* barBox = new QVBoxLayout(barHolder);
    barBox->setContentsMargins(10, 10, 10, 2);
    bar_ = new CompactFilterBar(QStringLiteral("aqui-filters"), barHolder);
    bar_->setHint(w(QStringLiteral("context_search")));
    bar_->setFooter(w(QStringLiteral("context_queue_scope_hint")));
    barBox->addWidget(bar_);
    column->addWidget(barHolder);
    connect(bar_, &CompactFilterBar::searchChanged, this, &ContextTab::setQuery);

    newButton_ = new IconBtn(QStringLiteral("add"));
    newButton_->setObjectName(QStringLiteral("aqui-new"));
    newButton_->setColor(Tone::accent);
    newButton_->setToolTip(w(QStringLiteral("context_new")));
    connect(newButton_, &QAbstractButton::clicked, this, &ContextTab::openCreator);
    bar_->setTrailing({newButton_});

    warning_ = new SavedDataWarning(this);
    warning_->setObjectName(QStringLiteral("context-saved-warning"));
    warning_->hide();
    connect(warning_, &SavedDataWarning::tapped, this, &ContextTab::reload);
    column->addWidget(warning_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("context-list"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which is why the horizontal scroll bar can stay
    // off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea { background: white; border: none; }"
        " QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        " QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 24px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("context-list-content"));
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 6, 0, 24);
    list->setSpacing(0);

    waiting_ = new WaitingQueueSection(content);
    waiting_->setObjectName(QStringLiteral("context-waiting"));
    waiting_->setTitle(quilta::tr(QStringLiteral("PORTAIS AGUARDANDO"), QStringLiteral("ポータル対応待ち"), QStringLiteral("PORTALS WAITING")));
    waiting_->hide();
    connect(waiting_, &WaitingQueueSection::opened, this, [this](const ExternalQueueItem& item) {
        if (callbacks_.onQueueItem) callbacks_.onQueueItem(item);
    });
    list->addWidget(waiting_);
    // A widget of its own rather than layout spacing, so that the gap can disappear together with
    // the waiting section.
    waitingGap_ = new QWidget(content);
    waitingGap_->setFixedHeight(6);
    waitingGap_->hide();
    list->addWidget(waitingGap_);

    // Holds nothing but rows, so showRows can empty it without touching the waiting section above
    // or the status widgets below.
    rowsLayout_ = new QVBoxLayout();
    rowsLayout_->setContentsMargins(10, 0, 10, 0);
    rowsLayout_->setSpacing(0);
    list->addLayout(rowsLayout_);

    spinner_ = new QWidget(content);
    spinner_->setObjectName(QStringLiteral("context-spinner"));
    auto* spinBox = new QVBoxLayout(spinner_);
    spinBox->setContentsMargins(40, 40, 40, 40);
    spinBox->addWidget(new Spinner(20, Tone::accent, spinner_), 0, Qt::AlignCenter);
    spinner_->hide();
    list->addWidget(spinner_);

    auto* errorHolder = new QWidget(content);
    errorHolder->setObjectName(QStringLiteral("context-error"));
    auto* errorBox = new QVBoxLayout(errorHolder);
    errorBox->setContentsMargins(10, 10, 10, 10);
    auto* errorText = new QLabel(w(QStringLiteral("context_error")), errorHolder);
    errorText->setObjectName(QStringLiteral("context-error-text"));
    errorText->setAlignment(Qt::AlignCenter);
    errorText->setWordWrap(true);
    errorText->setFont(uiFont(13));
    errorText->setStyleSheet(QStringLiteral(
        "#context-error-text { color: #DC2626; background: #FEF2F2; border-radius: 10px; padding: 16px; }"));
    errorBox->addWidget(errorText);
    errorHolder->hide();
    errorBox_ = errorHolder;
    list->addWidget(errorBox_);

    // Takes up the spare height, so a short list stays at the top. showStatus inserts the empty
    // state before this stretch.
    list->addStretch(1);
    // The scroll area takes ownership of content here, and with it of the rows and status widgets
    // parented to it.
    scroll_->setWidget(content);
    // setWidget turns the content's background on: white like the tab.
    QPalette white = content->palette();
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    scroll_->viewport()->setPalette(white);
    column->addWidget(scroll_, 1);

    // One handler serves all five sources, because recompose rebuilds the view from the current
    // values and need not know which one changed. Passing this as the connection's context drops
    // the connections when the tab is destroyed.
    const auto again = [this] { recompose(); };
    connect(&engine.contextStore().conversations, &ObservableBase::changed, this, again);
    connect(&engine.contextStore().loading, &ObservableBase::changed, this, again);
    connect(&engine.contextStore().loaded, &ObservableBase::changed, this, again);
    connect(&engine.contextStore().error, &ObservableBase::changed, this, again);
    connect(&engine.site().externalQueue, &ObservableBase::changed, this, again);

    QPointer<ContextTab> self(this);
    refresh_ = new RetainedRefresh(this, [self] {
        if (self) self->reload();
    });
    // Shows what the store already holds before the request goes out, so saved rows or the right
    // status appear without waiting for the server.
    recompose();
    reload();
}

ContextTab::~ContextTab() = default;

// True between a filter change and the delayed request it scheduled; reload resets the timer.
bool ContextTab::reloadPending() const { return reloadTimer_ && reloadTimer_->isActive(); }

// Walks view_.listed because the hash has no order of its own, so the result follows the order on
// screen.
QList<ContextRow*> ContextTab::rows() const {
    QList<ContextRow*> out;
    for (const Conversation& c : view_.listed)
        if (ContextRow* row = rows_.value(c.id())) out.append(row);
    return out;
}

// isHidden tells whether the widget itself was hidden, so the answer holds even while the whole
// tab is not on screen. empty_ is created on first need and may still be null.
QWidget* ContextTab::statusRow() const {
    if (!spinner_->isHidden()) return spinner_;
    if (!errorBox_->isHidden()) return errorBox_;
    if (empty_ && !empty_->isHidden()) return empty_;
    return nullptr;
}

// ---- State changes ---------------------------------------------------------------------------

void ContextTab::change(const std::function<void(ContextFilters&)>& edit) {
    // The edit shows at once on the data at hand, for instance the search narrows the waiting
    // items, while the server is asked only after kReloadDelayMs.
    edit(filters_);
    recompose();
    QPointer<ContextTab> self(this);
    reloadTimer_ = Clock::I().startTimer(kReloadDelayMs, [self] {
        if (self) self->reload();
    });
}

void ContextTab::setQuery(const QString& query) {
    // An unchanged text would otherwise schedule another request. Unlike the groups in setFilter,
    // the query is not remembered.
    if (query == filters_.query) return;
    change([&query](ContextFilters& f) { f.query = query; });
}

void ContextTab::setFilter(const QString& group, const QString& value) {
    // An unknown group has an empty list of values, so it is rejected here as well. That is why
    // the last else below can only mean "filter".
    if (!contextFilterValues(group).contains(value)) return;
    rememberFilter(contextFilterKey(group), value);
    change([&group, &value](ContextFilters& f) {
        if (group == QLatin1String("sector")) f.sector = value;
        else if (group == QLatin1String("scope")) f.scope = value;
        else if (group == QLatin1String("audience")) f.audience = value;
        else f.filter = value;
    });
}

void ContextTab::setStage(const QString& stage) {
    // Saved first because recompose reads the stage back from the store. No reload follows: the
    // stage is not among the arguments of refresh and only narrows what is already loaded.
    siteFilterSave(contextStageKey(), stage);
    recompose();
}

void ContextTab::reload() {
    // Drops a delayed reload that is still due, since this request already carries the current
    // filters.
    reloadTimer_.reset();
    if (!engine_) return;
    fireAndForget(engine_->contextStore().refresh(filters_.audience, filters_.filter, filters_.query, filters_.scope,
                                          filters_.sector));
}

void ContextTab::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        reload();
        // F5 ends here; other keys go to QWidget, which lets them travel on to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Composition -----------------------------------------------------------------------------

void ContextTab::recompose() {
    if (!engine_) return;
    // Everything is copied into one input first, so the view is decided on a single snapshot.
    // view_ must be replaced before the calls below, which read its counts, stage, rows and
    // status.
    ContextTabInput in;
    in.contextConversations = engine_->contextStore().conversations.value();
    in.conversations = engine_->conversations.value();
    in.queue = engine_->site().externalQueue.value();
    in.loading = engine_->contextStore().loading.value();
    in.loaded = engine_->contextStore().loaded.value();
    in.error = engine_->contextStore().error.value();
    in.filters = filters_;
    in.storedStage = siteFilterStored(contextStageKey());
    view_ = composeContextTab(in);

    rebuildGroups();
    warning_->setVisible(view_.savedDataWarning);
    waiting_->setItems(view_.waiting);
    waiting_->setVisible(!view_.waiting.isEmpty());
    waitingGap_->setVisible(!view_.waiting.isEmpty());
    showRows();
    showStatus();
}

void ContextTab::rebuildGroups() {
    QPointer<ContextTab> self(this);
    // The returned handler captures the group and the QPointer by value, because the bar calls it
    // long after rebuildGroups has returned.
    const auto remembered = [self](const QString& group) {
        return [self, group](const QString& value) {
            if (self) self->setFilter(group, value);
        };
    };
    QList<FilterGroupSpec> groups;
    FilterGroupSpec sector;
    // The ids and option values must match those in contextFilterValues, or setFilter ignores the
    // choice. The id also has to be set before remembered(sector.id) reads it.
    sector.id = QStringLiteral("sector");
    sector.label = fbCategory();
    sector.options = {ctxOption(QStringLiteral("all"), QStringLiteral("context_sector_all")),
                      ctxOption(QStringLiteral("zr"), QStringLiteral("context_sector_zr")),
                      ctxOption(QStringLiteral("quotes"), QStringLiteral("context_sector_quotes")),
                      ctxOption(QStringLiteral("production"), QStringLiteral("context_sector_production"))};
    sector.value = filters_.sector;
    // Has to agree with the first entry of contextFilterValues for the group; the same holds for
    // the three groups below.
    sector.defaultValue = QStringLiteral("all");
    sector.onChanged = remembered(sector.id);
    groups.append(sector);

    FilterGroupSpec scope;
    scope.id = QStringLiteral("scope");
    scope.label = fbScope();
    scope.options = {ctxOption(QStringLiteral("mine"), QStringLiteral("context_scope_mine")),
                     ctxOption(QStringLiteral("all"), QStringLiteral("context_scope_all"))};
    scope.value = filters_.scope;
    scope.defaultValue = QStringLiteral("mine");
    scope.onChanged = remembered(scope.id);
    groups.append(scope);

    FilterGroupSpec audience;
    audience.id = QStringLiteral("audience");
    audience.label = fbOrigin();
    audience.options = {ctxOption(QStringLiteral("all"), QStringLiteral("context_audience_all")),
                        ctxOption(QStringLiteral("internal"), QStringLiteral("context_audience_internal")),
                        ctxOption(QStringLiteral("external"), QStringLiteral("context_audience_external"))};
    audience.value = filters_.audience;
    audience.defaultValue = QStringLiteral("all");
    audience.onChanged = remembered(audience.id);
    groups.append(audience);

    FilterGroupSpec state;
    state.id = QStringLiteral("filter");
    state.label = fbState();
    state.options = {ctxOption(QStringLiteral("active"), QStringLiteral("context_filter_active")),
                     ctxOption(QStringLiteral("unread"), QStringLiteral("context_filter_unread")),
                     FilterOpt{QStringLiteral("closed"), fbClosed(), std::nullopt, false}};
    state.value = filters_.filter;
    state.defaultValue = QStringLiteral("active");
    state.onChanged = remembered(state.id);
    groups.append(state);

    // Present only for the external audience, with counts and stage from composeContextTab. Its
    // choice goes to setStage, not setFilter, as the stage is stored apart from the remembered
    // groups.
    if (view_.externalView) {
        groups.append(siteStatusGroupSpec(view_.counts, view_.stage, [self](const QString& value) {
            if (self) self->setStage(value);
        }));
    }
    bar_->setGroups(groups);
}

// Reuses row widgets by conversation id: each listed row moves from rows_ to kept, and what stays
// behind in rows_ is removed at the end. Reuse keeps a row alive across recompositions, even while
// it is being pressed.
void ContextTab::showRows() {
    QHash<qint64, ContextRow*> kept;
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) delete item;
    QPointer<ContextTab> self(this);
    for (const Conversation& c : view_.listed) {
        const ContextRowModel model = contextRowModel(c, openingId_ == std::optional<qint64>(c.id()));
        ContextRow* row = rows_.take(c.id());
        // If an id is listed twice, the first pass has already taken its row out of rows_, so take
        // returns null the second time. This check then skips the duplicate instead of creating a
        // second widget.
        if (!kept.contains(c.id())) {
            if (row) {
                // Row models compare by value, so a recomposition that changes nothing for this
                // row leaves it untouched.
                if (row->model() != model) row->setModel(model);
            } else {
                row = new ContextRow(model, scroll_->widget());
                // The handlers keep the id, not the conversation, and look it up in view_.listed
                // when they fire. A reused row thus acts on the latest data, and a tap on one no
                // longer listed does nothing.
                const qint64 id = c.id();
                connect(row, &ContextRow::tapped, this, [self, id] {
                    if (!self) return;
                    for (const Conversation& listed : self->view_.listed)
                        if (listed.id() == id) return self->pick(listed);
                });
                connect(row, &ContextRow::menuRequested, this, [self, id] {
                    if (!self || !self->callbacks_.onMenu) return;
                    for (const Conversation& listed : self->view_.listed)
                        if (listed.id() == id) return self->callbacks_.onMenu(listed);
                });
            }
            kept.insert(c.id(), row);
            rowsLayout_->addWidget(row);
            row->show();
        }
    }
    // A row may be gone while its own tap is still being handled.
    for (ContextRow* old : std::as_const(rows_)) {
        // Hidden at once because deletion waits for the event loop, and a row outside the layout
        // would still be painted at its old place.
        old->hide();
        old->deleteLater();
    }
    rows_ = kept;
}

void ContextTab::showStatus() {
    // At most one of the three widgets shows. None and Nothing hide them all, as rows or the
    // waiting section fill the space.
    spinner_->setVisible(view_.status == ContextStatus::Spinner);
    errorBox_->setVisible(view_.status == ContextStatus::Error);
    const bool empty = view_.status == ContextStatus::Empty;
    // The text is given at construction, so a new one, such as a switch from "context_empty" to
    // "no_results", needs a new widget. The cast holds because empty_ is assigned only here.
    if (empty && (!empty_ || static_cast<EmptyState*>(empty_)->text() != view_.emptyText)) {
        delete empty_;
        empty_ = new EmptyState(view_.emptyText, QStringLiteral("assignment"), nullptr, scroll_->widget());
        empty_->setObjectName(QStringLiteral("context-empty"));
        auto* list = static_cast<QVBoxLayout*>(scroll_->widget()->layout());
        // Placed right after the error box, which keeps it ahead of the stretch at the end of the
        // list.
        list->insertWidget(list->indexOf(errorBox_) + 1, empty_);
    }
    if (empty_) empty_->setVisible(empty);
}

// ---- Taps ------------------------------------------------------------------------------------

void ContextTab::say(const QString& text) {
    // The signal carries the same text as the toast, so listeners can follow messages without
    // looking at the toast.
    emit said(text);
    toast(text);
}

void ContextTab::pick(const Conversation& conversation) { fireAndForget(pickTask(conversation)); }

// Takes the conversation by value: the caller's reference points into view_.listed, which a
// recompose during the wait replaces.
QCoro::Task<void> ContextTab::pickTask(Conversation conversation) {
    const qint64 id = conversation.id();
    // Resolving already: a second tap does nothing.
    if (openingId_ == std::optional<qint64>(id)) co_return;
    // Someone who already takes part needs no request, so the chat opens directly and no spinner
    // appears.
    if (conversation.isParticipant()) {
        if (callbacks_.onOpen) callbacks_.onOpen(id);
        co_return;
    }
    if (!conversation.context()) co_return;
    QPointer<ContextTab> self(this);
    // Holds a single id, so a tap on another row moves the spinner there. showRows is enough to
    // display it, since only the rows' opening flag depends on this value.
    openingId_ = id;
    showRows();
    const QString contextType = conversation.context()->type();
    const qint64 contextId = conversation.context()->id();
    std::optional<qint64> opened;
    // Failures are caught here so that the code below still runs and clears the spinner. opened
    // then stays empty and nothing is opened.
    try {
        opened = co_await ConversationApi::resolveContext(contextType, contextId);
    } catch (const ApiException& e) {
        if (self) self->say(e.text());
    } catch (...) {
        if (self) self->say(apiErrorText(std::current_exception()));
    }
    // The tab may have been destroyed during the wait, so members are reached only through self
    // from here on.
    if (!self) co_return;
    // Clears only its own mark. If row 7 was tapped and then row 9 while 7 was resolving,
    // openingId_ is 9 when 7 returns, and the spinner on 9 must stay.
    if (self->openingId_ == std::optional<qint64>(id)) {
        self->openingId_.reset();
        self->showRows();
    }
    if (opened && self->callbacks_.onOpen) self->callbacks_.onOpen(*opened);
}

void ContextTab::openCreator() { fireAndForget(openCreatorTask()); }

QCoro::Task<void> ContextTab::openCreatorTask() {
    QPointer<ContextTab> self(this);
    // The builder captures this pointer and tests it again, so it returns null instead of using an
    // engine that went away in the meantime.
    QPointer<ChatController> engine = engine_;
    if (!engine) co_return;
    // Copied so that the builder does not need the tab. The creator receives the sector that was
    // selected when the sheet was requested.
    const QString sector = filters_.sector;
    const SheetBuilder builder = [engine, sector](const SheetCloser& close) -> QWidget* {
        if (!engine) return nullptr;
        auto* creator = new ContextCreator(*engine, sector);
        // Closing without creating passes an invalid QVariant, while a created conversation passes
        // its id. The isValid check after the wait tells the two apart.
        creator->setOnClose([close] { close(QVariant()); });
        creator->setOnCreated([close](qint64 id) { close(QVariant::fromValue(id)); });
        return creator;
    };
    const SheetOptions options{520, true};
    const std::optional<QVariant> result = co_await showAdaptiveSheet(this, builder, options);
    if (!self || !result || !result->isValid()) co_return;
    const qint64 id = result->toLongLong();
    // toLongLong gives 0 for a value it cannot convert, so the test for a positive id also covers
    // that case.
    if (id > 0 && self->callbacks_.onOpen) self->callbacks_.onOpen(id);
}

}  // namespace quilta
