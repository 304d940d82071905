/*
 * Shows and changes the reply mode of one conversation, reading from and writing to the shared
 * ReplyModePrefs. A click on the button starts showReplyModePicker, which begins loading the
 * conversation's preferences, collects a row id from a menu or a sheet, and turns that id into a
 * mode passed to ReplyModePrefs::setConversation. The button and the sheet listen to
 * ReplyModePrefs::changed, so a saved choice reaches them through that signal and not through a
 * return value. The banner is a shortcut that writes Manual directly. Coroutines here can outlive
 * the widgets that started them, so a widget needed after a co_await is held in a QPointer and
 * tested again.
 */
#include "widgets/compose/reply_mode_controls.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/text/format.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/compose/compose_parts.h"
#include "widgets/compose/compose_texts.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/toast.h"

#include <QtCore/QJsonValue>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Shared by the menu and the sheet, so both list the modes in the same order.
constexpr ReplyMode kReplyModesInOrder[] = {ReplyMode::Manual, ReplyMode::Suggest, ReplyMode::Agent};

// Gives nullopt without an engine; callers then pass a null conversation to ReplyModePrefs::option
// and show an empty name.
std::optional<Conversation> replyModeConversation(ChatController* engine, qint64 id) {
    if (!engine) return std::nullopt;
    return engine->conversation(id);
}

// Used by both sizeHint() and paintEvent(): the width measured for the label holds only while both
// take the same font from here.
QFont replyModeFont(const QWidget* w, int px, QFont::Weight weight) {
    QFont f = w->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a mode is added. The return after it covers a value outside the enumerators and falls back to
// the Manual colour.
QColor replyModeTint(ReplyMode mode) {
    switch (mode) {
    case ReplyMode::Manual: return QColor(0xFF64748B);
    case ReplyMode::Suggest: return QColor(0xFF0A58CA);
    case ReplyMode::Agent: return QColor(0xFF7C3AED);
    }
    return QColor(0xFF64748B);
}

QString replyModeIcon(ReplyMode mode) {
    switch (mode) {
    case ReplyMode::Manual: return QStringLiteral("edit_note");
    case ReplyMode::Suggest: return QStringLiteral("tips_and_updates");
    case ReplyMode::Agent: return QStringLiteral("smart_toy");
    }
    return QStringLiteral("edit_note");
}

// The ids are what showReplyModePicker gets back: "global" or the wire name of a mode.
// `conversation` may be null and is handed on to ReplyModePrefs::option as it is.
QList<MenuEntry> replyModeMenuEntries(qint64 conversationId, const Conversation* conversation) {
    const ReplyModePrefs& prefs = ReplyModePrefs::I();
    QList<MenuEntry> entries;
    MenuEntry global;
    global.id = QStringLiteral("global");
    global.label = ComposeTexts::followDefault();
    global.icon = QStringLiteral("settings");
    global.tooltip = ComposeTexts::settingsWith(replyModeLabel(prefs.globalMode()));
    global.ticked = prefs.followsGlobal(conversationId);
    entries.append(global);
    // A mode gets a tick only when the conversation has its own setting. With the default at
    // Suggest and a conversation that follows it, "global" is ticked and Suggest is not, although
    // Suggest is the mode in force.
    const bool own = !prefs.followsGlobal(conversationId);
    for (ReplyMode mode : kReplyModesInOrder) {
        const ReplyModeOption option = prefs.option(mode, conversation);
        MenuEntry e;
        e.id = replyModeWire(mode);
        e.label = replyModeLabel(mode);
        e.icon = replyModeIcon(mode);
        e.ticked = own && prefs.effective(conversationId) == mode;
        e.enabled = option.available;
        // An unavailable mode stays in the list, disabled, and its tooltip gives the reason
        // instead of the description.
        e.tooltip = option.available ? replyModeDescription(mode) : option.reasonText();
        entries.append(e);
    }
    return entries;
}

// ---- ReplyModeButton ---------------------------------------------------------------------------

ReplyModeButton::ReplyModeButton(ChatController* engine, qint64 conversationId, int size, QWidget* parent)
    : QAbstractButton(parent), engine_(engine), conversationId_(conversationId), size_(size) {
    setObjectName(QStringLiteral("reply-mode-button"));
    setCursor(Qt::PointingHandCursor);
    // Any change of the preferences refreshes the button, whichever conversation it concerns;
    // mode() then reads the value for this one.
    connect(&ReplyModePrefs::I(), &ReplyModePrefs::changed, this, &ReplyModeButton::refresh);
    // The slot cannot await the picker, so the task is left to run on its own. Both the
    // conversation and the engine are read at the click, so an earlier setConversationId() takes
    // effect here.
    connect(this, &QAbstractButton::clicked, this, [this] {
        fireAndForget(showReplyModePicker(this, conversationId_, engine_));
    });
    refresh();
}

void ReplyModeButton::setConversationId(qint64 id) {
    conversationId_ = id;
    refresh();
}

// Zero and negative sizes are ignored, which keeps sizeHint() positive. updateGeometry() is needed
// because the layout would otherwise keep the hint it got for the old size.
void ReplyModeButton::setBoxSize(int size) {
    if (size == size_ || size <= 0) return;
    size_ = size;
    updateGeometry();
    update();
}

ReplyMode ReplyModeButton::mode() const { return ReplyModePrefs::I().effective(conversationId_); }

// Read by both sizeHint() and paintEvent(), so the space asked for and the content drawn follow
// the same rule. At a window width of 719 the button is a bare icon; at 720 the label appears if
// labelRoom_ is true.
bool ReplyModeButton::showsLabel() const { return labelRoom_ && window() && window()->width() >= kLabelWidth; }

// Returning early on an unchanged value keeps repeated calls from asking for a new layout each
// time.
void ReplyModeButton::setLabelRoom(bool room) {
    if (room == labelRoom_) return;
    labelRoom_ = room;
    updateGeometry();
    update();
}

// The mode is not stored but looked up again through mode(). Labels differ in width, so a change
// of mode needs a new geometry as well as a repaint.
void ReplyModeButton::refresh() {
    const QString tip = ComposeTexts::replyModeTip(replyModeLabel(mode()));
    setToolTip(tip);
    setAccessibleName(tip);
    updateGeometry();
    update();
}

QSize ReplyModeButton::sizeHint() const {
    if (!showsLabel()) return QSize(size_, size_);
    const QFontMetrics fm(replyModeFont(this, 12, QFont::DemiBold));
    // Left padding, icon, gap, label, gap, chevron, right padding; paintEvent() steps through the
    // same numbers, so change both together. A 50 px label gives 10 + 18 + 6 + 50 + 2 + 14 + 10 =
    // 110.
    const int w = 10 + 18 + 6 + fm.horizontalAdvance(replyModeLabel(mode())) + 2 + 14 + 10;
    return QSize(std::max(w, size_), size_);
}

void ReplyModeButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    update();
}

// Showing the button or giving it another parent can put it in a different window, where
// showsLabel() may answer differently and the size hint with it.
bool ReplyModeButton::event(QEvent* event) {
    // The label follows the window's width.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) updateGeometry();
    return QAbstractButton::event(event);
}

void ReplyModeButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ReplyMode m = mode();
    const QColor tint = replyModeTint(m);
    // Moved in by half a pixel so that the 1 px border falls on whole pixels and is not cut off at
    // the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A pill shape up to a limit: a 36 px high button has r.height() 35 and radius 17.5, while a
    // 48 px one would get 23.5 and is held at 18.
    const double radius = std::min(r.height() / 2, 18.0);
    // Suggest and Agent carry a faint fill and border in their own tint. Manual stays plain and
    // gets a grey background only under the mouse.
    if (m != ReplyMode::Manual) {
        QColor fill = tint;
        fill.setAlphaF(0.08);
        QColor border = tint;
        border.setAlphaF(0.25);
        p.setBrush(fill);
        p.setPen(QPen(border, 1));
        p.drawRoundedRect(r, radius, radius);
    } else if (underMouse()) {
        p.setBrush(QColor(0xFFF1F5F9));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r, radius, radius);
    }
    if (!showsLabel()) {
        paintIcon(p, QRectF(rect()), replyModeIcon(m), tint, 18);
        return;
    }
    // With a 50 px label the icon starts at 10, the text at 34 and the chevron at 86. The chevron
    // ends at 100, which leaves the 10 px right padding of the 110 px from sizeHint().
    double x = 10;
    paintIcon(p, QRectF(x, 0, 18, height()), replyModeIcon(m), tint, 18);
    x += 24;
    p.setFont(replyModeFont(this, 12, QFont::DemiBold));
    p.setPen(tint);
    const QString label = replyModeLabel(m);
    const int textW = p.fontMetrics().horizontalAdvance(label);
    p.drawText(QRectF(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    x += textW + 2;
    paintIcon(p, QRectF(x, 0, 14, height()), QStringLiteral("expand_more"), tint, 14);
}

// ---- picker ------------------------------------------------------------------------------------

namespace {

// `close` is captured by value because the button is clicked long after this function has
// returned. The connection is queued so that the sheet closes after the button has finished
// handling its click.
QWidget* replyModeErrorBody(const QString& text, const SheetCloser& close) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    auto* label = new QLabel(text, body);
    label->setObjectName(QStringLiteral("reply-mode-error"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 14px;"));
    layout->addWidget(label);
    auto* ok = new KButton(ComposeTexts::ok(), KButton::Kind::Text, body);
    ok->setObjectName(QStringLiteral("reply-mode-error-ok"));
    QObject::connect(ok, &QAbstractButton::clicked, body, [close] { close(QVariant(true)); }, Qt::QueuedConnection);
    layout->addWidget(ok, 0, Qt::AlignRight);
    return body;
}

}  // namespace

// Runs in three steps: get a row id, translate it to a mode, save it. Dismissing the picker leaves
// `choice` unset and saves nothing. `context` and `engine` may be destroyed while a picker is
// open, hence the QPointers.
QCoro::Task<void> showReplyModePicker(QWidget* context, qint64 conversationId, ChatController* engine) {
    QPointer<QWidget> ctx(context);
    QPointer<ChatController> eng(engine);
    QCoro::Task<void> load = ReplyModePrefs::I().loadConversation(conversationId);
    std::optional<QString> choice;
    if (useDesktopMenus(context)) {
        // The menu entries are a snapshot taken once, so the load has to finish before they are
        // built. The sheet below needs no such wait, since it rebuilds itself on
        // ReplyModePrefs::changed and can open at once.
        co_await std::move(load);
        // The widget may have gone during the load, and the menu would have nothing to anchor to.
        if (!ctx) co_return;
        const std::optional<Conversation> c = replyModeConversation(eng, conversationId);
        MenuOptions options;
        options.anchor = ctx;
        options.preferAbove = true;
        // Arguments are named locals: temporaries in a co_await expression are not safe with
        // this compiler.
        QList<MenuEntry> entries = replyModeMenuEntries(conversationId, c ? &*c : nullptr);
        choice = co_await showAdaptiveMenu(ctx, std::move(entries), options);
    } else {
        fireAndForget(std::move(load));
        SheetOptions options;
        options.maxWidth = 440;
        SheetBuilder builder = [eng, conversationId](const SheetCloser& close) -> QWidget* {
            return new ReplyModeSheet(eng, conversationId, [close](const QString& id) { close(QVariant(id)); });
        };
        const std::optional<QVariant> picked = co_await showAdaptiveSheet(ctx, std::move(builder), options);
        if (picked) choice = picked->toString();
    }
    if (!choice || choice->isEmpty()) co_return;
    // "global" becomes nullopt, which tells setConversation that the conversation has no mode of
    // its own. An id that replyModeFromWire does not know gives nullopt too, so the next line
    // tells the two apart; without it an unknown id would be saved as "follow the default".
    const std::optional<ReplyMode> mode =
        *choice == QLatin1String("global") ? std::nullopt : replyModeFromWire(*choice);
    if (*choice != QLatin1String("global") && !mode) co_return;
    const std::optional<QString> error = co_await ReplyModePrefs::I().setConversation(conversationId, mode);
    // No error text means the change was saved. If the widget has gone, a failure is not shown, as
    // there is nothing left to open the sheet on.
    if (!error || !ctx) co_return;
    SheetOptions small;
    small.maxWidth = 360;
    const QString text = *error;
    SheetBuilder errorBuilder = [text](const SheetCloser& close) { return replyModeErrorBody(text, close); };
    co_await showAdaptiveSheet(ctx, std::move(errorBuilder), small);
}

// ---- ReplyModeSheet ----------------------------------------------------------------------------

ReplyModeSheet::ReplyModeSheet(ChatController* engine, qint64 conversationId, std::function<void(const QString&)> close,
                               QWidget* parent)
    : QWidget(parent), engine_(engine), conversationId_(conversationId), close_(std::move(close)) {
    setObjectName(QStringLiteral("reply-mode-sheet"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The sheet can open before its conversation's preferences are loaded, so it redraws on their
    // signal. Changes to the conversation list redraw it too, as the name and the available modes
    // come from there.
    connect(&ReplyModePrefs::I(), &ReplyModePrefs::changed, this, &ReplyModeSheet::rebuild);
    if (engine_) connect(&engine_->conversations, &ObservableBase::changed, this, &ReplyModeSheet::rebuild);
    rebuild();
}

// Empty when the conversation has no mode of its own or the name is blank. A blank time leaves
// just the name part. If day and time both format to nothing, `when` trims to "" and the joiner is
// left out as well, so the line never ends in a dangling joiner.
QString ReplyModeSheet::setByLine(const ConvReplyMode& own) {
    if (own.mode.isEmpty() || own.setByName.trimmed().isEmpty()) return {};
    QString line = ComposeTexts::setBy(own.setByName.trimmed());
    if (!own.setAt.trimmed().isEmpty()) {
        const QJsonValue at(own.setAt.trimmed());
        const QString day = dayHeader(at);
        const QString time = formatTime(at);
        const QString when = QString(day + QLatin1Char(' ') + time).trimmed();
        if (!when.isEmpty()) line += ComposeTexts::setAtJoiner() + when;
    }
    return line;
}

// Replaces the whole body instead of updating rows. The old one goes through deleteLater() because
// a rebuild may run while one of its rows is still handling an event. Nothing may keep pointers to
// rows across a rebuild.
void ReplyModeSheet::rebuild() {
    if (body_) body_->deleteLater();
    body_ = new QWidget(this);
    layout_->addWidget(body_);
    auto* v = new QVBoxLayout(body_);
    v->setContentsMargins(16, 8, 16, 16);
    v->setSpacing(4);

    const ReplyModePrefs& prefs = ReplyModePrefs::I();
    const std::optional<Conversation> c = replyModeConversation(engine_, conversationId_);

    auto* title = new QLabel(ComposeTexts::replyModeTitle(), body_);
    title->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 15px; font-weight: 700;"));
    v->addWidget(title);
    auto* name = new QLabel(body_);
    name->setObjectName(QStringLiteral("reply-mode-conversation"));
    name->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12.5px;"));
    const QString display = c ? c->displayName() : QString();
    name->setText(name->fontMetrics().elidedText(display, Qt::ElideRight, 380));
    v->addWidget(name);
    v->addSpacing(6);

    // Builds one row and appends it to `v`, so the order of the calls is the order on screen. `id`
    // is what close_ receives and also ends the row's object name.
    const auto addRow = [&](const QString& id, const QString& icon, const QColor& tint, const QString& label,
                            const QString& subtitle, bool lock, bool selected, bool enabled, bool square) {
        auto* row = new ComposeTapRow(body_);
        row->setObjectName(QStringLiteral("reply-mode-") + id);
        // A disabled widget gets no mouse input in Qt, so a mode that is not available can be read
        // but not chosen.
        row->setEnabled(enabled);
        row->setProperty("selected", selected);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 8, 8, 8);
        h->setSpacing(12);
        const QColor iconColor = enabled ? tint : QColor(0xFF94A3B8);
        if (square) {
            auto* box = new QLabel(row);
            box->setFixedSize(34, 34);
            QColor bg = enabled ? tint : QColor(0xFF94A3B8);
            bg.setAlphaF(0.10);
            box->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px;").arg(bg.name(QColor::HexArgb)));
            box->setPixmap(iconPixmap(icon, 18, iconColor, devicePixelRatioF()));
            box->setAlignment(Qt::AlignCenter);
            h->addWidget(box);
        } else {
            auto* i = composeIconLabel(icon, 20, iconColor, row);
            i->setFixedSize(34, 34);
            h->addWidget(i);
        }
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* l = new QLabel(label, row);
        l->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: %1;")
                             .arg(enabled ? QStringLiteral("#1E293B") : QStringLiteral("#94A3B8")));
        texts->addWidget(l);
        auto* subRow = new QHBoxLayout;
        subRow->setSpacing(4);
        if (lock) subRow->addWidget(composeIconLabel(QStringLiteral("lock"), 12, QColor(0xFF94A3B8), row));
        auto* sub = new QLabel(subtitle, row);
        sub->setObjectName(QStringLiteral("subtitle"));
        sub->setWordWrap(true);
        sub->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;")
                               .arg(enabled ? QStringLiteral("#64748B") : QStringLiteral("#94A3B8")));
        // The sheet sizes its content by size hints: reserve the wrapped lines (the text column
        // is about 300 px wide in a sheet of at most 440 px).
        QFont subFont = sub->font();
        // The 12 px must match the style sheet above, or the reserved height would be measured for
        // another font size. The 2000 is just a generous height limit for the wrapped text.
        subFont.setPixelSize(12);
        sub->setMinimumHeight(QFontMetrics(subFont).boundingRect(QRect(0, 0, 300, 2000), Qt::TextWordWrap, subtitle).height());
        subRow->addWidget(sub, 1);
        texts->addLayout(subRow);
        h->addLayout(texts, 1);
        h->addWidget(composeIconLabel(selected ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                                      20, selected ? QColor(0xFF0D6EFD) : QColor(0xFFCBD5E1), row));
        // Closed from the event loop: closing removes this sheet and its rows.
        QObject::connect(row, &ComposeTapRow::clicked, this, [this, id] {
            // With `this` as the timer's context, the call is dropped if the sheet is destroyed
            // before the timer fires.
            QTimer::singleShot(0, this, [this, id] {
                if (close_) close_(id);
            });
        }, Qt::QueuedConnection);
        v->addWidget(row);
    };

    const bool follows = prefs.followsGlobal(conversationId_);
    addRow(QStringLiteral("global"), QStringLiteral("settings"), QColor(0xFF64748B), ComposeTexts::followDefault(),
           ComposeTexts::settingsWith(replyModeLabel(prefs.globalMode())), false, follows, true, false);
    auto* divider = new QFrame(body_);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    v->addWidget(divider);
    for (ReplyMode mode : kReplyModesInOrder) {
        const ReplyModeOption option = prefs.option(mode, c ? &*c : nullptr);
        // The lock and the reason go with an unavailable mode. The tick is worked out separately,
        // so a mode in force that has become unavailable shows as chosen, greyed and locked.
        addRow(replyModeWire(mode), replyModeIcon(mode), replyModeTint(mode), replyModeLabel(mode),
               option.available ? replyModeDescription(mode) : option.reasonText(), !option.available,
               !follows && prefs.effective(conversationId_) == mode, option.available, true);
    }

    auto* info = new QFrame(body_);
    info->setObjectName(QStringLiteral("reply-mode-info"));
    info->setStyleSheet(QStringLiteral("#reply-mode-info { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 10px; }"));
    auto* iv = new QHBoxLayout(info);
    iv->setContentsMargins(10, 8, 10, 8);
    iv->setSpacing(8);
    iv->addWidget(composeIconLabel(QStringLiteral("info_outline"), 16, QColor(0xFF64748B), info), 0, Qt::AlignTop);
    auto* infoTexts = new QVBoxLayout;
    auto* infoText = new QLabel(ComposeTexts::inHouseAi(), info);
    infoText->setWordWrap(true);
    infoText->setStyleSheet(QStringLiteral("font-size: 12px; color: #475569;"));
    infoTexts->addWidget(infoText);
    // Comes from the conversation's own setting, so one without its own mode adds no line here.
    const QString setBy = setByLine(prefs.of(conversationId_));
    if (!setBy.isEmpty()) {
        auto* by = new QLabel(setBy, info);
        by->setObjectName(QStringLiteral("reply-mode-set-by"));
        by->setStyleSheet(QStringLiteral("font-size: 12px; color: #64748B;"));
        infoTexts->addWidget(by);
    }
    iv->addLayout(infoTexts, 1);
    v->addSpacing(8);
    v->addWidget(info);
}

// ---- AgentModeBanner ---------------------------------------------------------------------------

AgentModeBanner::AgentModeBanner(qint64 conversationId, QWidget* parent) : QFrame(parent), conversationId_(conversationId) {
    setObjectName(QStringLiteral("agent-mode-banner"));
    setStyleSheet(QStringLiteral("#agent-mode-banner { background: #F5F3FF; border: 1px solid #DDD6FE; border-radius: 12px; }"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 8, 8, 8);
    h->setSpacing(10);
    h->addWidget(composeIconLabel(replyModeIcon(ReplyMode::Agent), 18, replyModeTint(ReplyMode::Agent), this));
    auto* text = new QLabel(ComposeTexts::agentBanner(), this);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #5B21B6; font-size: 12.5px;"));
    h->addWidget(text, 1);
    auto* button = new KButton(ComposeTexts::takeOver(), KButton::Kind::Text, this);
    button->setObjectName(QStringLiteral("agent-mode-takeover"));
    button->setColor(replyModeTint(ReplyMode::Agent));
    connect(button, &QAbstractButton::clicked, this, [this] { fireAndForget(takeOver()); });
    h->addWidget(button);
}

// No member is used after the co_await: the banner may be removed once the mode has changed, and
// the toast needs just the error text.
QCoro::Task<void> AgentModeBanner::takeOver() {
    const std::optional<QString> error = co_await ReplyModePrefs::I().setConversation(conversationId_, ReplyMode::Manual);
    if (error) toast(*error);
}

}  // namespace quilta
