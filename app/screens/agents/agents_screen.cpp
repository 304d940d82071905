// The AI agents page.
#include "screens/agents/agents_screen.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "desktop/desktop_pane.h"
#include "l10n/call_history_strings.h"
#include "shell/desktop_pane_views.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/image_cache.h"
#include "widgets/list_detail_frame.h"
#include "widgets/rows.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

// Space above and below the taller of avatar and text. Only sizeHint uses it; paintEvent centres
// its content in whatever height the row has, so a change here alters the row height and nothing
// else.
constexpr double kAgentRowPad = 8;

// sizeHint measures with these two fonts and paintEvent draws with them, so a size changed here
// keeps the row height and the drawn lines in step.
QFont agentTitleFont() { return uiFont(14, 600); }
QFont agentSubtitleFont() { return uiFont(12.5); }

// The photo comes from the row's user for both kinds, which is the URL the image cache connection
// below watches. A conversation row takes the conversation's name and leaves the seed at its
// default; an agent row sets both name and seed from the agent.
AvatarSpec agentAvatar(const AgentListRow& row) {
    AvatarSpec a;
    a.avatarUrl = row.user.avatarUrl();
    a.size = AvatarSize::md;
    if (row.kind == AgentListRow::Kind::Conversation) {
        a.name = row.conversation.displayName();
    } else {
        a.name = row.user.name();
        a.seed = row.user.id();
    }
    return a;
}

}  // namespace

// ---- AgentRowWidget --------------------------------------------------------------------------

AgentRowWidget::AgentRowWidget(const AgentListRow& row, QWidget* parent) : QWidget(parent), row_(row) {
    setObjectName(row.key());
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // The fixed vertical policy holds the row at the height of sizeHint, so spare room in the list
    // goes to the stretch below the rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    taps_ = new TapTracker(this);
    connect(taps_, &TapTracker::tapped, this, &AgentRowWidget::tapped);
    // The cache signals for every image, so the key is compared before repainting. The URL is read
    // from row_ at signal time, and with `this` as context the connection ends with the row, which
    // matters because rows are replaced on each rebuild.
    connect(&ImageCache::I(), &ImageCache::updated, this, [this](const QString& key) {
        if (key == ImageCache::keyFor(row_.user.avatarUrl())) update();
    });
    followTextScale(this);
}

QString AgentRowWidget::title() const {
    return row_.kind == AgentListRow::Kind::Conversation ? row_.conversation.displayName() : row_.user.name();
}

QString AgentRowWidget::subtitle() const {
    return row_.kind == AgentListRow::Kind::Conversation ? row_.preview : row_.user.agentSpecialty();
}

void AgentRowWidget::setHighlighted(bool on) {
    // syncDetail calls this on every row after each change, so the early return limits repainting
    // to rows whose state really flips.
    if (highlighted_ == on) return;
    highlighted_ = on;
    update();
}

QSize AgentRowWidget::sizeHint() const {
    // An empty subtitle adds no second line. For example, with an avatar of 40 and lines of 18 and
    // 16 the height is max(40, 34) + 2 * 8 = 56; a fractional sum is rounded up so that the text
    // is not cut.
    const double text = lineHeight(agentTitleFont()) + (subtitle().isEmpty() ? 0 : lineHeight(agentSubtitleFont()));
    const double h = std::max(double(avatarMetrics(AvatarSize::md).diameter), text) + 2 * kAgentRowPad;
    return QSize(280, int(std::ceil(h)));
}

void AgentRowWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // The rows are stacked without spacing, so one pixel left free at the top and bottom keeps two
    // pixels between the tints of neighbouring rows.
    const QRectF box = QRectF(rect()).adjusted(0, 1, 0, -1);
    if (highlighted_ || hovered_) {
        // The chosen state wins over hovering: a highlighted row keeps its primary tint while the
        // pointer is on it.
        QColor tint = highlighted_ ? uiTheme().scheme.primary : Tone::slate500;
        tint.setAlphaF(highlighted_ ? 0.08 : 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(box, 10, 10);
    }
    const AvatarSpec a = agentAvatar(row_);
    const double d = a.dim();
    paintAvatar(p, QPointF(12, (height() - d) / 2), a, avatarPhoto(a, devicePixelRatioF()));
    // The text starts after a margin of 12, the avatar and a gap of 12, and ends 12 before the
    // right edge. With an avatar of 40 in a row 300 wide, x is 64 and the text gets 224.
    const double x = 12 + d + 12;
    const double tw = width() - x - 12;
    const QFont tf = agentTitleFont();
    const QFont sf = agentSubtitleFont();
    const QString sub = subtitle();
    const double th = lineHeight(tf);
    const double sh = sub.isEmpty() ? 0 : lineHeight(sf);
    // Title and subtitle are centred as one block; without a subtitle sh is 0 and the title alone
    // sits in the middle.
    const double top = (height() - th - sh) / 2;
    p.setFont(tf);
    p.setPen(Tone::ink);
    p.drawText(QRectF(x, top, tw, th), Qt::AlignLeft | Qt::AlignVCenter, elide(tf, title(), tw));
    if (!sub.isEmpty()) {
        p.setFont(sf);
        p.setPen(Tone::slate500);
        // simplified() turns line breaks and runs of spaces into single spaces, so a preview of
        // several lines still fits on one line before it is elided.
        p.drawText(QRectF(x, top + th, tw, sh), Qt::AlignLeft | Qt::AlignVCenter, elide(sf, sub.simplified(), tw));
    }
}

void AgentRowWidget::mousePressEvent(QMouseEvent* event) {
    // The tracker sees press, move and release first and reports a completed tap through its
    // signal. Events it does not take go to QWidget, whose default lets the parent have them.
    if (!taps_->press(event)) QWidget::mousePressEvent(event);
}

void AgentRowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!taps_->move(event)) QWidget::mouseMoveEvent(event);
}

void AgentRowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!taps_->release(event)) QWidget::mouseReleaseEvent(event);
}

void AgentRowWidget::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void AgentRowWidget::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- AgentsScreen ----------------------------------------------------------------------------

AgentsScreen::AgentsScreen(ChatController& engine, QWidget* parent)
    : QWidget(parent),
      engine_(&engine),
      // The page sits in the calls section's theme.
      frame_(this, ch(QStringLiteral("agents")), {QStringLiteral("agents-list"), QStringLiteral("agents-detail")},
             callSectionTheme(uiTheme())) {
    setObjectName(QStringLiteral("agents-screen"));
    // Escape closes the conversation shown beside the list before it closes the page.
    EscapeLayers::install(this, [this] {
        // In the narrow layout a selection may still be remembered but is not on screen, so there
        // is nothing to close and the key is not used up here.
        if (!frame_.isWide() || !selected_) return false;
        selected_.reset();
        syncDetail();
        return true;
    });

    bar_ = frame_.bar();
    listColumn_ = frame_.listColumn();
    QVBoxLayout* list = frame_.list();
    auto* searchHolder = new QWidget(listColumn_);
    auto* searchBox = new QVBoxLayout(searchHolder);
    searchBox->setContentsMargins(12, 12, 12, 12);
    search_ = new SearchField(ch(QStringLiteral("agents")), searchHolder);
    search_->setObjectName(QStringLiteral("agents-search"));
    // This fires on each edit; setQuery normalises the text and drops edits that change nothing.
    connect(search_, &QLineEdit::textChanged, this, &AgentsScreen::setQuery);
    searchBox->addWidget(search_);
    list->addWidget(searchHolder);

    scroll_ = new QScrollArea(listColumn_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        " QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        " QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 24px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("agents-rows"));
    content->setAutoFillBackground(false);
    rowsLayout_ = new QVBoxLayout(content);
    rowsLayout_->setContentsMargins(8, 8, 8, 8);
    rowsLayout_->setSpacing(0);
    // This stretch must stay the last item: rebuildRows inserts rows before it, and it pushes a
    // short list to the top.
    rowsLayout_->addStretch(1);
    scroll_->setWidget(content);
    // setWidget turns the content's background on; the page paints it.
    content->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    list->addWidget(scroll_, 1);

    // Nothing chosen: what the page is for and what to do, like the chat pane's own placeholder.
    placeholder_ = new QWidget(frame_.detail());
    placeholder_->setObjectName(QStringLiteral("agents-detail-empty"));
    auto* placeholderBox = new QVBoxLayout(placeholder_);
    placeholderBox->setContentsMargins(0, 0, 0, 0);
    frame_.setPlaceholder(placeholder_);

    // A change to any of these lists recomputes all rows. The selection is kept by conversation
    // id, not by row index, so it survives rows moving or disappearing.
    const auto again = [this] { recompute(); };
    connect(&engine.agents, &ObservableBase::changed, this, again);
    connect(&engine.conversations, &ObservableBase::changed, this, again);
    connect(&engine.contacts, &ObservableBase::changed, this, again);
    // The title and hint hold finished strings and have to be set again. recompute rebuilds the
    // row widgets, and through syncDetail also replaces a placeholder whose title is now in
    // another language.
    connect(&AppLang::code(), &ObservableBase::changed, this, [this] {
        bar_->setTitle(ch(QStringLiteral("agents")));
        search_->setHint(ch(QStringLiteral("agents")));
        recompute();
    });

    // This has to come after the scroll area, the rows layout and the placeholder exist, because
    // recompute fills the first two and may put a status block into the third.
    recompute();
    relayout();
}

AgentsScreen::~AgentsScreen() = default;

QList<AgentRowWidget*> AgentsScreen::rowWidgets() const { return rowWidgets_; }

void AgentsScreen::setQuery(const QString& typed) {
    // The comparison uses the normalised text, so going from "Bot" to "bot " rebuilds nothing:
    // both become "bot".
    const QString q = agentsQueryOf(typed);
    if (q == query_) return;
    query_ = q;
    recompute();
}

void AgentsScreen::recompute() {
    // engine_ turns null when the engine is destroyed; the last rows then stay as they are.
    if (!engine_) return;
    AgentsListInput in;
    in.agents = engine_->agents.value();
    in.contacts = engine_->contacts.value();
    in.conversations = engine_->conversations.value();
    in.query = query_;
    rows_ = agentListRows(in);
    // The placeholder needs to know whether agents exist at all, not whether the search found
    // some. With a query that matches nothing, rows_ holds only the no-results row, but the second
    // pass without the query still finds the agents and the text stays "Choose an agent". Without
    // a query the rows already computed answer this.
    if (query_.isEmpty()) {
        anyAgents_ = hasAgentRows(rows_);
    } else {
        in.query.clear();
        anyAgents_ = hasAgentRows(agentListRows(in));
    }
    rebuildRows();
}

void AgentsScreen::rebuildRows() {
    // Deletion is deferred because a rebuild may be set off while a row is still emitting its tap.
    // Hiding takes the old row out of view at once, as it stays in the layout until it is really
    // deleted.
    for (AgentRowWidget* row : std::as_const(rowWidgets_)) {
        row->hide();
        row->deleteLater();
    }
    rowWidgets_.clear();
    if (none_) {
        none_->hide();
        none_->deleteLater();
        none_ = nullptr;
    }
    QWidget* content = scroll_->widget();
    // Counting from 0 puts the new widgets ahead of old ones still waiting for deletion and ahead
    // of the closing stretch.
    int at = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        const AgentListRow& row = rows_[i];
        if (row.kind == AgentListRow::Kind::NoResults) {
            auto* label = new QLabel(ch(QStringLiteral("no_results")), content);
            label->setObjectName(QStringLiteral("agents-no-results"));
            label->setAlignment(Qt::AlignCenter);
            label->setFont(uiFont(13.5));
            label->setContentsMargins(24, 24, 24, 24);
            QPalette lp = label->palette();
            lp.setColor(QPalette::WindowText, Tone::slate500);
            label->setPalette(lp);
            none_ = label;
            rowsLayout_->insertWidget(at++, label);
            continue;
        }
        auto* widget = new AgentRowWidget(row, content);
        // The captured index matches rows_ because recompute replaces the rows and their widgets
        // together. Changing rows_ without a rebuild would make taps open the wrong entry.
        connect(widget, &AgentRowWidget::tapped, this, [this, i] { activate(i); });
        rowsLayout_->insertWidget(at++, widget);
        rowWidgets_.append(widget);
    }
    // New widgets start without a highlight, so the selection has to be applied to them again.
    syncDetail();
}

void AgentsScreen::activate(int index) {
    if (index < 0 || index >= rows_.size()) return;
    // The row is copied, so a recompute that replaces rows_ while the conversation opens cannot
    // invalidate it. The no-results kind falls through both branches and does nothing.
    const AgentListRow row = rows_[index];
    if (row.kind == AgentListRow::Kind::Conversation) openConversation(row.conversation.id());
    else if (row.kind == AgentListRow::Kind::Agent) fireAndForget(openAgent(row.user));
}

// The agent is taken by value because the coroutine can outlive the caller's row. The screen and
// the engine are held as guarded pointers for the same reason.
QCoro::Task<void> AgentsScreen::openAgent(ChatUser agent) {
    QPointer<AgentsScreen> self(this);
    QPointer<ChatController> engine = engine_;
    if (!engine) co_return;
    const qint64 userId = agent.id();
    // The engine shows its own toast when it cannot open the conversation.
    const std::optional<qint64> id = co_await engine->ops().openDirectWith(userId);
    // The screen may have been destroyed during the wait, so members are reached only through the
    // checked pointer. An empty id means there is no conversation to show.
    if (!self || !id) co_return;
    self->openConversation(*id);
}

void AgentsScreen::openConversation(qint64 conversationId) {
    // Only the wide layout records a selection. A page pushed in the narrow layout leaves
    // selected_ alone, so widening the window later does not bring that conversation up beside the
    // list.
    if (frame_.isWide()) {
        selected_ = conversationId;
        syncDetail();
        return;
    }
    PageArgs args;
    args.id = conversationId;
    args.embedded = false;
    push(this, Routes::build(QStringLiteral("chat_room"), args), QStringLiteral("chat_room/%1").arg(conversationId));
}

void AgentsScreen::refresh() {
    if (engine_) fireAndForget(engine_->refreshWorkspace(true));
}

void AgentsScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AgentsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void AgentsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relayout();
}

void AgentsScreen::relayout() {
    // The frame's return value decides whether highlights and detail area need another sync. The
    // leading arrow is checked each time, since it depends on the home shell's width rather than
    // on this frame's layout.
    if (frame_.relayout()) syncDetail();
    syncLeading();
}

void AgentsScreen::syncLeading() {
    // The back arrow closes the page, only while the home shell is narrow.
    syncClosePageBack(bar_, leadingNarrow_, QStringLiteral("agents-back"), callSectionTheme(uiTheme()).appBar.foreground);
}

// A list holding just the no-results row is not empty, so testing for emptiness would wrongly
// report agents.
bool AgentsScreen::hasAgentRows(const QList<AgentListRow>& rows) {
    return std::any_of(rows.cbegin(), rows.cend(), [](const AgentListRow& r) { return r.kind != AgentListRow::Kind::NoResults; });
}

QString AgentsScreen::placeholderTitle() const {
    return anyAgents_ ? quilta::tr("Escolha um agente", "エージェントを選んでください", "Choose an agent")
                      : quilta::tr("Ainda não há agentes de IA", "AIエージェントはまだいません", "No AI agents yet");
}

QString AgentsScreen::placeholderMessage() const {
    return anyAgents_ ? quilta::tr("Escolha um agente de IA ou uma das suas conversas com eles à esquerda para começar.",
                                   "左の一覧からAIエージェントか会話を選ぶと、チャットを始められます。",
                                   "Pick an AI agent or one of your conversations with them on the left to start chatting.")
                      : quilta::tr("Peça ao administrador da empresa para adicionar um. Ele aparecerá aqui, pronto para conversar.",
                                   "ワークスペースの管理者に追加を依頼してください。追加されるとここに表示され、会話を始められます。",
                                   "Ask your workspace admin to add one. It then appears here, ready for a conversation.");
}

void AgentsScreen::syncPlaceholder() {
    const QString title = placeholderTitle();
    auto* shown = placeholder_->findChild<StatusBlock*>();
    // The title stands for the whole block: it differs between the two states and between
    // languages, and each title goes with one message. An unchanged title therefore means the
    // block can stay.
    if (shown && shown->title() == title) return;
    // Deleting at once also removes the old block from the layout before the new one is added; on
    // the first call the pointer is null and delete does nothing.
    delete shown;
    auto* block = new StatusBlock(QStringLiteral("smart_toy"), title, placeholderMessage(), {}, {}, placeholder_);
    block->setObjectName(QStringLiteral("agents-detail-status"));
    placeholder_->layout()->addWidget(block);
}

// Brings the highlights and the detail area in line with selected_ and the layout width, and is
// cheap to repeat when nothing changed. A selected conversation that the search hides keeps its
// page; it merely has no row to highlight.
void AgentsScreen::syncDetail() {
    for (AgentRowWidget* row : std::as_const(rowWidgets_)) {
        const bool on = frame_.isWide() && selected_ && row->row().kind == AgentListRow::Kind::Conversation &&
                        row->row().conversation.id() == *selected_;
        row->setHighlighted(on);
    }
    // A narrow layout leaves an existing page untouched, so returning to the wide one with the
    // same selection finds it again, with its state.
    if (!frame_.isWide()) return;
    if (!selected_) syncPlaceholder();
    const QString name = selected_ ? QStringLiteral("agent-room-%1").arg(*selected_) : QString();
    // The object name is the page's identity: for id 42 it is "agent-room-42", and a matching name
    // means the right conversation is already embedded. Without a page the code goes on, even when
    // nothing is selected, to set the placeholder's visibility.
    if (room_ && room_->objectName() == name) return;
    if (room_) {
        // The old page lives until the event loop deletes it, so it is hidden first to keep it
        // from sharing the detail area with its successor.
        room_->hide();
        room_->deleteLater();
        room_ = nullptr;
    }
    placeholder_->setVisible(!selected_);
    if (!selected_) return;
    PageArgs args;
    args.id = *selected_;
    args.embedded = true;
    QWidget* page = Routes::build(QStringLiteral("chat_room"), args);
    // room_ stays null here, so the next sync tries to build the page again.
    if (!page) return;
    page->setObjectName(name);
    frame_.detailLayout()->addWidget(page, 1);
    page->show();
    room_ = page;
}

}  // namespace quilta
