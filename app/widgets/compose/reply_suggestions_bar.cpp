/*
 * Keeps a strip of reply suggestions in step with the newest unanswered message of one
 * conversation. Changes to the messages lead to check(), which picks the target; load() takes its
 * suggestions from the cache or starts runFetch(), and render() redraws the strip from the member
 * state. A targetId_ of 0 means there is nothing to answer, and the bar is then hidden. Code that
 * changes the state has to set all of it before calling render().
 */
#include "widgets/compose/reply_suggestions_bar.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/compose/reply_suggestions.h"
#include "widgets/compose/compose_parts.h"
#include "widgets/compose/compose_texts.h"
#include "widgets/controls.h"

#include <QtCore/QTimer>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace quilta {

namespace {

// The chips' row: the wheel scrolls it sideways.
class SuggestionChipScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // Follows the axis that moved more; on a tie the vertical one. A wheel step down of -120 moves
    // the row 60 px to the right. Accepting the event keeps it from also scrolling a parent.
    void wheelEvent(QWheelEvent* event) override {
        const QPoint d = event->angleDelta();
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() - (std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y()) / 2);
        event->accept();
    }
};

}  // namespace

// Returns a reference to one shared function, so assigning to it changes the fetch for all bars
// from their next request on.
ReplySuggestionsBar::Fetch& ReplySuggestionsBar::fetch() {
    static Fetch f = [](qint64 conversationId, qint64 messageId) { return ReplySuggestions::fetch(conversationId, messageId); };
    return f;
}

ReplySuggestionsBar::ReplySuggestionsBar(ChatController* engine, qint64 conversationId,
                                         std::function<void(const QString&)> pick, QWidget* parent)
    : QWidget(parent), engine_(engine), conversationId_(conversationId), pick_(std::move(pick)) {
    setObjectName(QStringLiteral("reply-suggestions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(composeIconLabel(QStringLiteral("auto_awesome"), 16, QColor(0xFF0D6EFD), this));
    strip_ = new QWidget(this);
    strip_->setFixedHeight(32);
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(0, 0, 0, 0);
    stripLayout_->setSpacing(6);
    row->addWidget(strip_, 1);
    refreshBtn_ = new IconBtn(QStringLiteral("refresh"), this);
    refreshBtn_->setObjectName(QStringLiteral("reply-suggestions-refresh"));
    refreshBtn_->setBoxSize(30);
    refreshBtn_->setIconPx(16);
    refreshBtn_->setToolTip(ComposeTexts::otherSuggestions());
    connect(refreshBtn_, &QAbstractButton::clicked, this, &ReplySuggestionsBar::refresh);
    row->addWidget(refreshBtn_);

    if (engine_ && conversationId_ > 0)
        connect(&engine_->messagesFor(conversationId_), &ObservableBase::changed, this, &ReplySuggestionsBar::check);
    // Nothing has been looked up yet, so this first render hides the bar. The check waits for the
    // event loop, and is dropped if the bar is destroyed before then.
    render();
    QTimer::singleShot(0, this, &ReplySuggestionsBar::check);
}

void ReplySuggestionsBar::check() {
    if (!engine_) return;
    const std::optional<Message> target = ReplySuggestions::newestUnanswered(engine_->messagesFor(conversationId_).value());
    if (!target) {
        // Clears and redraws just once when the last target disappears; later message changes find
        // the state already empty and do nothing.
        if (targetId_ != 0 || !suggestions_.isEmpty()) {
            targetId_ = 0;
            suggestions_.clear();
            error_.clear();
            loading_ = false;
            render();
        }
        return;
    }
    // The same target is left alone, even after a failed fetch. A failure is therefore not retried
    // on every message change; the refresh button does that.
    if (target->id() != targetId_) load(target->id(), false);
}

void ReplySuggestionsBar::refresh() {
    if (loading_ || targetId_ == 0) return;
    load(targetId_, true);
}

// Without `force`, a cached answer is shown at once and no request is made. An empty cached list
// counts as an answer too and shows the "none" note. With `force` the cache is passed over and the
// old chips give way to the spinner.
void ReplySuggestionsBar::load(qint64 messageId, bool force) {
    const QString key = ReplySuggestions::cacheKey(conversationId_, messageId);
    const std::optional<QStringList> cached = ReplySuggestions::cached(key);
    targetId_ = messageId;
    error_.clear();
    suggestions_ = force ? QStringList() : cached.value_or(QStringList());
    loading_ = force || !cached;
    render();
    if (loading_) fireAndForget(runFetch(key, messageId));
}

// `key` is taken by value because the coroutine continues after load() has returned. The bar may
// be destroyed while the request runs, so after the co_await its state is reached through `self`.
QCoro::Task<void> ReplySuggestionsBar::runFetch(QString key, qint64 messageId) {
    QPointer<ReplySuggestionsBar> self(this);
    const qint64 conversationId = conversationId_;
    // A copy, so the function stays alive for the whole request even if fetch() is given another
    // one meanwhile.
    const Fetch f = fetch();
    try {
        const QStringList answer = co_await f(conversationId, messageId);
        ReplySuggestions::remember(key, answer);  // also when the bar has moved on
        // An answer for an earlier target must not overwrite what the bar now shows for a newer
        // one.
        if (!self || self->targetId_ != messageId) co_return;
        self->suggestions_ = answer;
        self->loading_ = false;
        self->render();
    } catch (...) {
        // A failure is not put in the cache, so the next load of this message asks again.
        if (!self || self->targetId_ != messageId) co_return;
        self->loading_ = false;
        self->error_ = ComposeTexts::suggestionsUnavailable();
        self->render();
    }
}

void ReplySuggestionsBar::setRecording(bool recording) {
    if (recording == recording_) return;
    recording_ = recording;
    // Changes visibility alone, so the chips survive. render() uses the same condition, which
    // keeps the bar hidden if an answer arrives during a recording.
    setVisible(targetId_ != 0 && !recording_);
}

void ReplySuggestionsBar::render() {
    setVisible(targetId_ != 0 && !recording_);
    // takeAt() hands over the layout item but not its widget, so the two are deleted separately.
    // The widget goes through deleteLater() because a render may be set off from a click on one of
    // the chips.
    while (QLayoutItem* item = stripLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    refreshBtn_->setEnabled(!loading_ && targetId_ != 0);
    if (targetId_ == 0) return;
    const auto note = [this](const QString& text) {
        auto* label = new QLabel(text, strip_);
        label->setObjectName(QStringLiteral("reply-suggestions-note"));
        label->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12.5px;"));
        return label;
    };
    if (loading_) {
        auto* spinner = new Spinner(14, QColor(0xFF0D6EFD), strip_);
        stripLayout_->addWidget(spinner);
        stripLayout_->addWidget(note(ComposeTexts::suggestionsThinking()), 1);
        return;
    }
    // An error takes precedence over an empty list, so a failed request is not shown as "no
    // suggestions".
    if (!error_.isEmpty() || suggestions_.isEmpty()) {
        stripLayout_->addWidget(note(error_.isEmpty() ? ComposeTexts::suggestionsNone() : error_), 1);
        return;
    }
    auto* scroll = new SuggestionChipScroll(strip_);
    scroll->setFrameShape(QFrame::NoFrame);
    // Scrolled with the wheel or by touch; a bar would not fit the 32 px strip.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* chips = new QWidget(scroll);
    chips->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* h = new QHBoxLayout(chips);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    for (int i = 0; i < suggestions_.size(); ++i) {
        const QString text = suggestions_.at(i);
        // Line breaks become spaces for the one-line chip only; the tooltip and pick_ get the
        // suggestion unchanged.
        auto* chip = new ComposeChip(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), false, chips);
        chip->setObjectName(QStringLiteral("reply-suggestion-") + QString::number(i));
        chip->setMaxTextWidth(260);
        chip->setToolTip(text);
        // `text` is captured by value, so the chip hands over its own suggestion even if
        // suggestions_ has been replaced since.
        connect(chip, &QAbstractButton::clicked, this, [this, text] {
            if (pick_) pick_(text);
        });
        h->addWidget(chip);
    }
    // Takes up the spare width, so a few short chips stay at the left instead of spreading out.
    h->addStretch(1);
    scroll->setWidget(chips);
    stripLayout_->addWidget(scroll, 1);
}

}  // namespace quilta
