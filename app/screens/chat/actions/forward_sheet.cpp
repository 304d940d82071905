/*
 * Shows a searchable list of conversation tiles and passes on the id of the one tapped.
 * showForwardSheet puts the widget into an adaptive sheet and turns its single callback into the
 * sheet's closing value. The widget keeps the full conversation list and the current search text,
 * and rebuild() derives both the tiles and shown_ from them through forwardCandidates. The
 * constructor has to create list_ before its first rebuild(), which starts by emptying that
 * layout.
 */
#include "screens/chat/actions/forward_sheet.h"

#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/chat_tiles.h"
#include "widgets/controls.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <QCoroTask>

namespace quilta {

QList<Conversation> forwardCandidates(const QList<Conversation>& conversations, const QString& search) {
    const QString needle = search.toLower();
    QList<Conversation> self;
    QList<Conversation> others;
    for (const Conversation& c : conversations) {
        if (!c.isParticipant()) continue;
        // An empty needle skips the name test, so a sheet with no search text lists all
        // participant conversations.
        if (!needle.isEmpty() && !c.displayName().toLower().contains(needle)) continue;
        (c.isSelf() ? self : others).append(c);
    }
    // Two buckets keep the incoming order without a sort: Ana, Memo, Bob becomes Memo, Ana, Bob.
    return self + others;
}

ForwardSheet::ForwardSheet(QList<Conversation> conversations, std::function<void(std::optional<qint64>)> done, QWidget* parent)
    : QWidget(parent), conversations_(std::move(conversations)), done_(std::move(done)) {
    setObjectName(QStringLiteral("forward-sheet"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 12, 12);
    col->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(s(QStringLiteral("chat_forward_title")), this);
    title->setFont(uiFont(14, 600));
    top->addWidget(title, 1);
    auto* close = new IconBtn(QStringLiteral("close"), this);
    close->setObjectName(QStringLiteral("forward-close"));
    close->setBoxSize(36);
    // Closing reports nullopt through the same callback as a tap, so the caller has one path for
    // both outcomes.
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (done_) done_(std::nullopt);
    });
    top->addWidget(close);
    col->addLayout(top);
    auto* field = new SearchField(s(QStringLiteral("chat_forward_search")), this);
    field->setObjectName(QStringLiteral("forward-search"));
    connect(field, &QLineEdit::textChanged, this, &ForwardSheet::setSearch);
    col->addWidget(field);
    listHost_ = new QWidget(this);
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    col->addWidget(listHost_, 1);
    rebuild();
}

void ForwardSheet::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    rebuild();
}

QList<qint64> ForwardSheet::shownIds() const { return shown_; }

void ForwardSheet::rebuild() {
    // Taking index 0 moves the rest down, so the loop ends with an empty layout. The layout item
    // is ours to delete at once, but the widget waits for the event loop, as it may still be
    // handling an event.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Cleared before the early return below, so shownIds() is empty when nothing matches.
    shown_.clear();
    const QList<Conversation> candidates = forwardCandidates(conversations_, search_);
    if (candidates.isEmpty()) {
        auto* empty = new EmptyState(s(QStringLiteral("chat_forward_empty")), QStringLiteral("search"), nullptr, listHost_);
        empty->setObjectName(QStringLiteral("forward-empty"));
        list_->addWidget(empty);
        return;
    }
    for (const Conversation& c : candidates) {
        ConversationTileData data;
        data.conversation = c;
        auto* tile = new ConversationTile(data, listHost_);
        tile->setObjectName(QStringLiteral("forward-to-%1").arg(c.id()));
        // The lambda outlives the candidates list, so it captures the id and not the loop
        // reference.
        const qint64 id = c.id();
        connect(tile, &ConversationTile::tapped, this, [this, id] {
            if (done_) done_(id);
        });
        list_->addWidget(tile);
        shown_.append(id);
    }
}

QCoro::Task<std::optional<qint64>> showForwardSheet(QWidget* context, QList<Conversation> conversations) {
    SheetOptions options;
    options.maxWidth = 460;
    options.useSafeArea = true;
    const SheetBuilder builder = [conversations](const SheetCloser& close) -> QWidget* {
        // The closer is copied into the callback because the builder's reference parameter ends
        // with the call, long before a tap. No choice travels as an invalid QVariant.
        return new ForwardSheet(conversations, [close](std::optional<qint64> id) { close(id ? QVariant(*id) : QVariant()); });
    };
    const std::optional<QVariant> chosen = co_await showAdaptiveSheet(context, builder, options);
    // An empty optional, an invalid variant and a null one all mean that nothing was chosen; only
    // a real value is read as an id.
    if (!chosen || !chosen->isValid() || chosen->isNull()) co_return std::nullopt;
    co_return chosen->toLongLong();
}

}  // namespace quilta
