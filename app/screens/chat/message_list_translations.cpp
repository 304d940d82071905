// The message list's translation strips: what each row's strip shows (decided when the row is
// laid out, with the language judgement cached per message, body and target), re-laying out the
// rows whose strip changed, the automatic translations of rows in view, and the strip's links.
#include "screens/chat/message_list_view.h"

#include "core/base/fire_and_forget.h"
#include "core/text/text_lang.h"

#include <QtCore/QTimer>
#include <cmath>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace quilta {

// Zero switches translations off: the connections stay, but onTranslationsChanged() then returns
// at once. Qt::UniqueConnection keeps a second conversation from adding the same connection again,
// which would run the slot twice per change.
void MessageListView::setTranslationConversation(qint64 conversationId) {
    if (conversationId == translationConversation_) return;
    translationConversation_ = conversationId;
    if (conversationId != 0) {
        connect(&TranslationStore::I().states, &ObservableBase::changed, this, &MessageListView::onTranslationsChanged,
                Qt::UniqueConnection);
        connect(&TranslationPrefs::I(), &TranslationPrefs::changed, this, &MessageListView::onTranslationsChanged,
                Qt::UniqueConnection);
    }
    stripsUsed_.clear();
    width_ = -1;  // every row is laid out again with (or without) its strip
    relayout();
}

// Combines the conversation's effective settings, the stored state and the language judgement. The
// judgement is passed as a callable, so its cost arises only if translationStripView() asks for
// it.
TranslationStripView MessageListView::translationStripFor(const Message& m) const {
    const EffectiveTranslation eff = TranslationPrefs::I().effective(translationConversation_);
    const QString key = TranslationStore::key(m, eff.targetLang);
    const std::optional<TranslationState> stored = TranslationStore::I().stateOf(key);
    auto worth = [this, &m, &key, &eff] {
        const auto it = worthCache_.constFind(key);
        if (it != worthCache_.constEnd()) return *it;
        if (worthCache_.size() > 20000) worthCache_.clear();
        const bool judged = worthAutoTranslate(m.body(), eff.targetLang);
        worthCache_.insert(key, judged);
        return judged;
    };
    return translationStripView(m, eff, stored, worth);
}

// Adds the strip to a freshly built layout and records it under the row key.
// onTranslationsChanged() compares against that record and startVisibleAutoTranslations() reads
// needsAutoRun from it, so a strip that is drawn must be recorded here. Albums and rows that are
// not messages get none.
std::shared_ptr<const MessageRowLayout> MessageListView::withStrip(const MessageListRow& row,
                                                                   std::shared_ptr<const MessageRowLayout> layout) const {
    if (translationConversation_ == 0 || row.kind != MessageListRow::Kind::Message || !row.album.isEmpty()) return layout;
    const TranslationStripView strip = translationStripFor(row.message);
    stripsUsed_.insert(row.key, strip);
    return withTranslationStrip(std::move(layout), strip, rowWidth());
}

void MessageListView::onTranslationsChanged() {
    if (!model_ || translationConversation_ == 0) return;
    bool changed = false;
    // Iterates over a copy, because entries are removed from stripsUsed_ inside the loop, which
    // would invalidate an iterator into it.
    const auto used = stripsUsed_;
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        const int row = model_->indexOfKey(it.key());
        if (row < 0) {
            stripsUsed_.remove(it.key());
            continue;
        }
        const MessageListRow& r = model_->row(row);
        if (r.kind != MessageListRow::Kind::Message) continue;
        if (translationStripFor(r.message) == it.value()) continue;
        stripsUsed_.remove(it.key());
        invalidateRow(row);
        changed = true;
    }
    if (changed) relayout();
    viewport()->update();
}

// Called from paintEvent(), so it can run many times a second; autoTranslateQueued_ lets one batch
// wait at a time. The messages are copied into the batch, so model changes before the timer fires
// cannot invalidate them.
void MessageListView::startVisibleAutoTranslations() {
    if (autoTranslateQueued_ || !model_) return;
    QList<Message> due;
    for (int r : visibleRows()) {
        const MessageListRow& row = model_->row(r);
        const auto it = stripsUsed_.constFind(row.key);
        if (it != stripsUsed_.constEnd() && it->needsAutoRun) due.append(row.message);
    }
    if (due.isEmpty()) return;
    autoTranslateQueued_ = true;
    // after the frame that showed them
    QTimer::singleShot(0, this, [this, due] {
        autoTranslateQueued_ = false;
        const QString target = TranslationPrefs::I().effective(translationConversation_).targetLang;
        for (const Message& m : due) fireAndForget(TranslationStore::I().autoRun(translationConversation_, m, target));
    });
}

// The "original" link writes the strip's recorded state back with both copyWith() arguments false,
// whereas any other value toggles through the store. The key is made from the message and target
// language, the same way translationStripFor() makes it.
void MessageListView::handleTranslateHit(const RowHit& hit, const MessageListRow& row) {
    const Message& m = row.message;
    const QString target = TranslationPrefs::I().effective(translationConversation_).targetLang;
    if (hit.value == QLatin1String("original")) {
        const auto it = stripsUsed_.constFind(row.key);
        if (it == stripsUsed_.constEnd()) return;
        TranslationStore::I().setState(TranslationStore::key(m, target), it->state.copyWith(false, false));
        return;
    }
    fireAndForget(TranslationStore::I().toggle(translationConversation_, m, target));
}

// ---- selectable translations ----

std::optional<SelectableTextBox> MessageListView::selectableTextAt(const QPoint& pos) const {
    if (!model_) return std::nullopt;
    const int r = rowAt(pos);
    if (r < 0) return std::nullopt;
    const QPointF origin = visualRect(r).topLeft();
    auto box = layoutFor(r)->selectableTextAt(QPointF(pos) - origin);
    if (box) box->rect.translate(origin);
    return box;
}

QLabel* MessageListView::selectableText() const { return selText_; }

// Puts a real QLabel over the translated text so that it can be selected with mouse and keyboard.
// A press elsewhere drops the label and returns false, which lets mousePressEvent() treat it as an
// ordinary press.
bool MessageListView::pressOnSelectableText(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const auto box = selectableTextAt(pos);
    if (!box) {
        dropSelectableText();
        return false;
    }
    dropSelectableText();
    const int r = rowAt(pos);
    selTextKey_ = model_->row(r).key;
    selTextRect_ = box->rect.translated(-QPointF(visualRect(r).topLeft()));
    auto* label = new QLabel(viewport());
    label->setObjectName(QStringLiteral("selectable-translation"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMargin(0);
    label->setIndent(0);
    label->setFont(box->font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, box->color);
    pal.setColor(QPalette::Window, box->background);
    label->setPalette(pal);
    label->setAutoFillBackground(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    label->setText(box->text);
    selText_ = label;
    placeSelectableText();
    if (!selText_) return false;
    label->show();
    label->setFocus(Qt::MouseFocusReason);
    // Set after the drop above, since dropSelectableText() clears it. The current press then goes
    // to the label too, so a selection can start with the same click.
    forwardingText_ = true;
    forwardToSelectableText(event);
    return true;
}

bool MessageListView::forwardToSelectableText(QMouseEvent* event) {
    if (!forwardingText_) return false;
    if (!selText_) {
        forwardingText_ = false;
        return false;
    }
    // The label is a child of the viewport, so its position converts directly: a press at (120,
    // 300) with the label at (100, 290) arrives as (20, 10).
    const QPointF local = event->position() - QPointF(selText_->pos());
    QMouseEvent copy(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
                     event->buttons(), event->modifiers(), event->pointingDevice());
    QApplication::sendEvent(selText_, &copy);
    if (event->type() == QEvent::MouseButtonRelease) forwardingText_ = false;
    event->accept();
    return true;
}

// Called by relayout() once the rows have their places. The text box is looked up again at the
// centre of its old row-relative rectangle, so the label follows its row, or is dropped when that
// box has gone or changed.
void MessageListView::placeSelectableText() {
    if (!selText_) return;
    const int r = model_ ? model_->indexOfKey(selTextKey_) : -1;
    const QRect rowBox = r >= 0 ? visualRect(r) : QRect();
    const auto box = r >= 0 ? layoutFor(r)->selectableTextAt(selTextRect_.center()) : std::nullopt;
    // gone, scrolled away, or its text changed (a new translation, "See original")
    if (!box || box->text != selText_->text() || !viewport()->rect().intersects(rowBox)) {
        dropSelectableText();
        return;
    }
    selTextRect_ = box->rect;
    const QRectF at = box->rect.translated(rowBox.topLeft());
    // The extra pixel covers what flooring the left edge loses: left 100.4 and width 200.3 give x
    // 100 and w 202, reaching 302 where the text ends at 300.7.
    const int w = int(std::ceil(at.width())) + 1;
    selText_->setGeometry(int(std::floor(at.left())), int(std::floor(at.top())), w,
                          qMax(int(std::ceil(at.height())), selText_->heightForWidth(w)));
}

void MessageListView::dropSelectableText() {
    forwardingText_ = false;
    // deleteLater() keeps the label alive until control returns to the event loop, so it may be
    // dropped while one of its own events is still being delivered.
    if (selText_) selText_->deleteLater();
    selText_ = nullptr;
    selTextKey_.clear();
}

}  // namespace quilta
