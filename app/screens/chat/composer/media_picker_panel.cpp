/*
 * Draws and drives the media popover: one stacked widget switches between the emoji picker and a
 * shared GIF and sticker page, with a bar of kind tabs below. Picking a kind or a chip, typing a
 * search or asking for more ends in a load request to the engine's media catalogue store, and the
 * store's change signals bring the result back through showCatalog and rebuildChips. showCatalog
 * throws the old cells away and builds new ones from the catalogue state, then layoutGrid places
 * them. kind_, category_ and the search text are the state these steps share, so they must be
 * updated before the chips are synced or a load is requested.
 */
#include "media_picker_panel.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"
#include "emoji_picker.h"
#include "media_texts.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <tuple>

namespace quilta {

namespace {

// Space left and right of the media grid; layoutGrid puts half of it, 5 px, above the first row.
constexpr int kMediaGridPad = 10;
const QColor kFavoriteAmber{0xF5, 0x9E, 0x0B};

// A tab of the kind bar: icon and label side by side, accent when current.
class MediaKindTab : public QAbstractButton {
public:
    // The kind ends up in the object name, and pickKind compares that name to find the tab to
    // check, so the prefix here and the one there must stay the same.
    MediaKindTab(const QString& kind, const QString& icon, const QString& label, QWidget* parent)
        : QAbstractButton(parent), icon_(icon) {
        setObjectName(QStringLiteral("media-kind-") + kind);
        setText(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override {
        // The 44 px are the 20 px icon box, a 4 px gap and 10 px of air at each end, matching the
        // 24 px lead that paintEvent puts before the text.
        return QSize(int(textWidth(uiFont(12, 600), text())) + 44, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QColor color = isChecked() ? Tone::accentStrong : Tone::slate500;
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Tone::accentTint);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 5, -2, -5), 15, 15);
        }
        const QFont font = uiFont(12, 600);
        // Icon and label are centred as one group. With a 60 px label the hint is 104 wide, so x
        // is (104 - 84) / 2 = 10: the icon box covers 10 to 30 and the text starts at 34.
        const double tw = textWidth(font, text());
        const double x = (width() - (tw + 24)) / 2.0;
        paintIcon(p, QRectF(x, 0, 20, height()), icon_, color, 18);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRectF(x + 24, 0, tw + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString icon_;
};

// The "More" cell: the text, or a spinner while a page loads.
class MediaMoreCell : public QAbstractButton {
public:
    explicit MediaMoreCell(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("media-more"));
        setText(MediaTexts::more());
        setCursor(Qt::PointingHandCursor);
    }
    // Set by showCatalog right after construction. It is not changed later: a new catalogue state
    // brings a new cell.
    bool loading = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(QPen(Tone::slate200, 1));
        p.setBrush(Tone::slate50);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        if (loading) return;  // the spinner child shows instead
        p.setFont(uiFont(13, 600));
        p.setPen(Tone::accentStrong);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

// ---- MediaCell ----------------------------------------------------------------------------------

MediaCell::MediaCell(const MediaItem& item, QWidget* parent) : QAbstractButton(parent), item_(item) {
    setObjectName(QStringLiteral("media-item-") + item.id);
    setToolTip(item.alt);
    setAccessibleName(item.alt);
    setCursor(Qt::PointingHandCursor);
    // The smaller preview is preferred; the full address stands in when there is none, and with
    // neither the picture gets an empty source.
    const QString source = item.previewUrl.isEmpty() ? item.url : item.previewUrl;
    picture_ = new NetImage(source.isEmpty() ? QString() : AppConfig::absChat(source), this);
    picture_->setFit(ImageFit::Contain);
    picture_->setAccessibleName(item.alt);
    // Presses on the picture must reach the cell underneath, otherwise neither the click nor the
    // long press would work over most of its area.
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Icon, colour and tooltip are fixed here from the item as it was given. A changed favourite
    // becomes visible when showCatalog builds the cells anew.
    star_ = new IconBtn(item.favorite ? QStringLiteral("star") : QStringLiteral("star_border"), this);
    star_->setObjectName(QStringLiteral("media-star-") + item.id);
    star_->setBoxSize(24);
    star_->setIconPx(16);
    star_->setColor(item.favorite ? kFavoriteAmber : Tone::slate400);
    star_->setFill(QColor(255, 255, 255, 220));
    star_->setToolTip(item.favorite ? MediaTexts::removeFavorite() : MediaTexts::addFavorite());
    star_->setAccessibleName(star_->toolTip());
    // The star is a button of its own on top of the cell, so a click on it toggles the favourite
    // without also sending the item.
    connect(star_, &QAbstractButton::clicked, this, [this] { emit toggleFavorite(item_); });
    connect(this, &QAbstractButton::clicked, this, [this] { emit send(item_); });
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    // Runs while the button is still held. The flag tells mouseReleaseEvent to swallow the release
    // that follows, so one long press cannot both toggle the favourite and send the item.
    connect(&longPress_, &QTimer::timeout, this, [this] {
        longFired_ = true;
        setDown(false);
        emit toggleFavorite(item_);
    });
}

void MediaCell::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    picture_->setGeometry(rect().adjusted(4, 4, -4, -4));
    // The 24 px star sits 2 px from the top and right edges. It overlaps the picture, hence the
    // raise.
    star_->move(width() - 26, 2);
    star_->raise();
}

void MediaCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() || underMouse() ? Tone::slate100 : Tone::slate50);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

void MediaCell::mousePressEvent(QMouseEvent* event) {
    // Each press starts afresh, so a flag left from a long press whose release never arrived
    // cannot swallow the next click.
    longFired_ = false;
    if (event->button() == Qt::LeftButton) longPress_.start();
    QAbstractButton::mousePressEvent(event);
}

void MediaCell::mouseReleaseEvent(QMouseEvent* event) {
    // Stopped before anything else: a release within 500 ms is a plain click, and the timer must
    // not fire after it.
    longPress_.stop();
    if (longFired_) {
        // The long press already acted: no click.
        longFired_ = false;
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// ---- MediaChip ----------------------------------------------------------------------------------

MediaChip::MediaChip(const QString& id, const QString& label, const QString& icon, const QString& emoji, QWidget* parent)
    : QAbstractButton(parent), id_(id), icon_(icon), emoji_(emoji) {
    // An empty id means no category filter, the "All" chip; it gets a readable object name while
    // id() stays empty.
    setObjectName(QStringLiteral("media-chip-") + (id.isEmpty() ? QStringLiteral("all") : id));
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void MediaChip::setHighlighted(bool on) {
    if (on == highlighted_) return;
    highlighted_ = on;
    update();
}

QSize MediaChip::sizeHint() const {
    // Room for the icon or emoji in front of the label. The further 24 px are 12 at each side, so
    // a 40 px label with an icon asks for 40 + 20 + 24 = 84 px. paintEvent advances by the same 20
    // and must be kept in step.
    const double lead = (icon_.isEmpty() && emoji_.isEmpty()) ? 0 : 20;
    return QSize(int(textWidth(uiFont(12, 500), text()) + lead + 24), 30);
}

void MediaChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(highlighted_ ? Tone::accentBorder : Tone::slate200, 1));
    p.setBrush(highlighted_ ? Tone::accentTint : QColor(Qt::white));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor color = highlighted_ ? Tone::accentStrong : Tone::slate600;
    double x = 12;
    // An icon wins over an emoji when both are given, and with neither the label starts at 12.
    if (!icon_.isEmpty()) {
        paintIcon(p, QRectF(x, 0, 16, height()), icon_, color, 15);
        x += 20;
    } else if (!emoji_.isEmpty()) {
        QFont f;
        f.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Noto Sans")});
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(QRectF(x, 0, 18, height()), Qt::AlignCenter, emoji_);
        x += 20;
    }
    p.setFont(uiFont(12, 500));
    p.setPen(color);
    p.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- MediaPickerPanel ---------------------------------------------------------------------------

std::function<void(const QUrl&)>& MediaPickerPanel::openExternal() {
    // One opener for the whole process, created on first use. The caller gets a reference, so
    // assigning to it replaces the opener for every panel; openCredits therefore checks for an
    // empty function first.
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

// Returns the column count and the side of the square cells. Widths below 1 count as 1, so neither
// result is ever 0 and layoutGrid can divide by the columns.
QPair<int, int> MediaPickerPanel::gridFor(int width) {
    const int w = std::max(1, width);
    // Rounding up gives enough columns that no cell is wider than kCellMax. Width 340: 346 / 98 is
    // 3.53, so 4 columns, and the side is (340 - 18) / 4 = 80. Width 288: 294 / 98 is exactly 3,
    // and the side is the full 92.
    const int cols = std::max(1, int(std::ceil(double(w + kCellGap) / (kCellMax + kCellGap))));
    const int side = std::max(1, (w - kCellGap * (cols - 1)) / cols);
    return {cols, side};
}

MediaPickerPanel::MediaPickerPanel(ChatController& engine, qint64 conversationId,
                                   std::function<void(const QString&)> onEmoji, std::function<void()> onSystemPalette,
                                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), engine_(&engine), conversationId_(conversationId), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("media-picker-panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    body_ = new QStackedWidget(this);
    // Both emoji callbacks are handed on to the emoji page. The panel itself keeps only onClose_,
    // which it calls after a GIF or sticker was sent.
    emoji_ = new EmojiPickerView(std::move(onEmoji), std::move(onSystemPalette), body_);
    body_->addWidget(emoji_);
    buildMediaPage();
    body_->addWidget(mediaPage_);
    layout->addWidget(body_, 1);

    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    layout->addWidget(line);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("media-kind-bar"));
    bar->setFixedHeight(40);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 0, 6, 0);
    barLayout->setSpacing(2);
    const QList<std::tuple<QString, QString, QString>> kinds{
        {QStringLiteral("emoji"), QStringLiteral("emoji_emotions"), QStringLiteral("Emoji")},
        {QStringLiteral("gif"), QStringLiteral("gif_box"), QStringLiteral("GIF")},
        {QStringLiteral("sticker"), QStringLiteral("sticky_note_2"), MediaTexts::stickers()}};
    for (const auto& [kind, icon, label] : kinds) {
        auto* tab = new MediaKindTab(kind, icon, label, bar);
        // A copy for the lambda, because the loop's names refer to an element of a list that is
        // gone once the constructor returns.
        const QString k = kind;
        connect(tab, &QAbstractButton::clicked, this, [this, k] { pickKind(k); });
        barLayout->addWidget(tab);
        kindTabs_.append(tab);
    }
    barLayout->addStretch(1);
    creditsBtn_ = new IconBtn(QStringLiteral("info_outline"), bar);
    creditsBtn_->setObjectName(QStringLiteral("media-credits"));
    creditsBtn_->setBoxSize(32);
    creditsBtn_->setIconPx(17);
    creditsBtn_->setToolTip(MediaTexts::credits());
    connect(creditsBtn_, &QAbstractButton::clicked, this, &MediaPickerPanel::openCredits);
    barLayout->addWidget(creditsBtn_);
    layout->addWidget(bar);

    // The store drives the display: a changed catalogue rebuilds the cells and changed categories
    // rebuild the chips, whoever asked for the load.
    connect(&engine.mediaCatalogStore().catalog, &ObservableBase::changed, this, &MediaPickerPanel::showCatalog);
    connect(&engine.mediaCatalogStore().categories, &ObservableBase::changed, this, &MediaPickerPanel::rebuildChips);
    // These two come last because they use what was built above: rebuildChips needs the chip
    // layout and the search field, pickKind also the kind tabs, the credits button and both pages.
    rebuildChips();
    pickKind(QStringLiteral("emoji"));
}

MediaPickerPanel::~MediaPickerPanel() = default;

// Builds the page that GIFs and stickers share; only the kind passed to the store tells them
// apart. It must run before the first rebuildChips or pickKind, which use the widgets made here.
void MediaPickerPanel::buildMediaPage() {
    mediaPage_ = new QWidget(body_);
    mediaPage_->setObjectName(QStringLiteral("media-view"));
    auto* layout = new QVBoxLayout(mediaPage_);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(6);

    search_ = new SearchField(MediaTexts::searchMedia(), mediaPage_);
    search_->setObjectName(QStringLiteral("media-search"));
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 0, 10, 0);
    searchRow->addWidget(search_);
    layout->addLayout(searchRow);
    // textEdited reports typing only. The clear() calls in pickKind and pickCategory do not raise
    // it, so they do not start an extra search load.
    connect(search_, &QLineEdit::textEdited, this, &MediaPickerPanel::onSearch);

    chipScroll_ = new QScrollArea(mediaPage_);
    chipScroll_->setObjectName(QStringLiteral("media-chips"));
    chipScroll_->setFrameShape(QFrame::NoFrame);
    chipScroll_->setFixedHeight(36);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setWidgetResizable(true);
    chipScroll_->setFocusPolicy(Qt::NoFocus);
    chipScroll_->viewport()->setAutoFillBackground(false);
    chipRow_ = new QWidget;
    chipLayout_ = new QHBoxLayout(chipRow_);
    chipLayout_->setContentsMargins(10, 3, 10, 3);
    chipLayout_->setSpacing(6);
    chipScroll_->setWidget(chipRow_);
    chipRow_->setAutoFillBackground(false);
    chipScroll_->viewport()->installEventFilter(this);  // the wheel scrolls sideways
    layout->addWidget(chipScroll_);

    results_ = new QStackedWidget(mediaPage_);
    auto* spinHolder = new QWidget(results_);
    auto* sl = new QVBoxLayout(spinHolder);
    spinner_ = new Spinner(20, QColor(), spinHolder);
    sl->addWidget(spinner_, 0, Qt::AlignCenter);
    // Must stay the first page of this stack: showCatalog selects the spinner by index 0, the
    // other two pages by widget.
    results_->addWidget(spinHolder);
    message_ = new QLabel(results_);
    message_->setObjectName(QStringLiteral("media-message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setContentsMargins(24, 0, 24, 0);
    message_->setStyleSheet(QStringLiteral("color: #64748B; font-size: 13px;"));
    results_->addWidget(message_);
    gridScroll_ = new QScrollArea(results_);
    gridScroll_->setFrameShape(QFrame::NoFrame);
    gridScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid has no layout of its own; layoutGrid sets its size by hand, which a resizable
    // scroll area would override.
    gridScroll_->setWidgetResizable(false);
    gridScroll_->setFocusPolicy(Qt::NoFocus);
    gridScroll_->viewport()->setAutoFillBackground(false);  // the card's white shows through
    grid_ = new QWidget;
    grid_->setObjectName(QStringLiteral("media-grid"));
    gridScroll_->setWidget(grid_);
    grid_->setAutoFillBackground(false);
    // A changed viewport width changes columns and cell size, so eventFilter lays the grid out
    // again.
    gridScroll_->viewport()->installEventFilter(this);
    results_->addWidget(gridScroll_);
    layout->addWidget(results_, 1);
}

QList<MediaChip*> MediaPickerPanel::chips() const { return chips_; }

MediaChip* MediaPickerPanel::chip(const QString& id) const {
    for (MediaChip* c : chips_)
        if (c->id() == id) return c;
    return nullptr;
}

QList<MediaCell*> MediaPickerPanel::cells() const { return cells_; }

// Replaces the whole chip row: the three fixed chips, then one per category of the store. Runs
// once from the constructor and again whenever the categories change.
void MediaPickerPanel::rebuildChips() {
    // Deleted later rather than at once, so a chip whose own click led here is still alive when
    // its handler returns. Removing the layout items below does not delete the chips.
    for (MediaChip* c : chips_) c->deleteLater();
    chips_.clear();
    while (QLayoutItem* item = chipLayout_->takeAt(0)) delete item;
    auto add = [this](MediaChip* c) {
        chips_.append(c);
        chipLayout_->addWidget(c);
        const QString id = c->id();
        connect(c, &QAbstractButton::clicked, this, [this, id] { pickCategory(id); });
    };
    add(new MediaChip(QStringLiteral("recent"), MediaTexts::recentChip(), QStringLiteral("schedule"), {}, chipRow_));
    add(new MediaChip(QStringLiteral("favorites"), MediaTexts::favoritesChip(), QStringLiteral("star_outline"), {}, chipRow_));
    add(new MediaChip(QString(), MediaTexts::allChip(), {}, {}, chipRow_));
    if (engine_)
        for (const MediaCategory& c : engine_->mediaCatalogStore().categories.value())
            add(new MediaChip(c.id, c.label.isEmpty() ? c.id : c.label, {}, c.icon, chipRow_));
    // Goes in after the last chip and keeps the chips to the left; the loop above removed the
    // previous stretch along with the other items.
    chipLayout_->addStretch(1);
    syncChips();
}

void MediaPickerPanel::syncChips() {
    // While there is search text no chip is highlighted, although category_ is kept and still sent
    // with the search. Text of spaces only counts as blank.
    const bool blank = search_->text().trimmed().isEmpty();
    for (MediaChip* c : chips_) c->setHighlighted(blank && c->id() == category_);
}

// Switches the page and starts a load for GIFs or stickers. The chosen category survives the
// switch, so going from GIFs to stickers under "favorites" loads the favourite stickers.
void MediaPickerPanel::pickKind(const QString& kind) {
    search_->clear();
    kind_ = kind;
    // Sets every tab, including the one clicked: a checkable button flips on a click, so clicking
    // the current tab would otherwise leave it unchecked.
    for (QAbstractButton* tab : kindTabs_) tab->setChecked(tab->objectName() == QStringLiteral("media-kind-") + kind);
    const bool media = kind != QLatin1String("emoji");
    creditsBtn_->setVisible(media);
    body_->setCurrentWidget(media ? mediaPage_ : static_cast<QWidget*>(emoji_));
    syncChips();
    if (media && engine_) {
        MediaCatalogStore::Load load;
        load.category = category_;
        engine_->mediaCatalogStore().load(kind, load);
    }
    // Needed besides the change signal, because showCatalog ignores changes that come while the
    // emoji page is current; this draws the state as it is now.
    showCatalog();
}

void MediaPickerPanel::pickCategory(const QString& id) {
    // Cleared before syncChips, which highlights the new chip only when the search field is blank.
    search_->clear();
    category_ = id;
    syncChips();
    if (!engine_) return;
    MediaCatalogStore::Load load;
    load.category = id;
    engine_->mediaCatalogStore().load(kind_, load);
}

void MediaPickerPanel::onSearch(const QString& text) {
    syncChips();
    if (!engine_ || kind_ == QLatin1String("emoji")) return;
    MediaCatalogStore::Load load;
    load.query = text;
    load.category = category_;
    engine_->mediaCatalogStore().load(kind_, load);
}

void MediaPickerPanel::loadMore() {
    if (!engine_) return;
    const MediaCatalogState state = engine_->mediaCatalogStore().catalog.value();
    // One page at a time: clicks on the "More" cell do nothing while a load is running.
    if (state.loading) return;
    MediaCatalogStore::Load load;
    load.append = true;
    // Query and category come from the catalogue state, not from the field and category_, so the
    // next page continues the list that is on screen.
    load.query = state.query;
    load.category = state.category;
    engine_->mediaCatalogStore().load(kind_, load);
}

QUrl MediaPickerPanel::creditsUrl() const {
    const QString fromCatalog = engine_ ? engine_->mediaCatalogStore().creditsUrl : QString();
    if (!fromCatalog.isEmpty()) return QUrl(fromCatalog);
    return AppConfig::chatUrl(QStringLiteral("assets/chat-media/credits.html"));
}

void MediaPickerPanel::openCredits() {
    if (openExternal()) openExternal()(creditsUrl());
}

// Rebuilds the result area from the current catalogue state: spinner or message when there are no
// items, else a fresh set of cells. Items already there stay on screen during a load, and only the
// "More" cell shows the spinner.
void MediaPickerPanel::showCatalog() {
    if (kind_ == QLatin1String("emoji") || !engine_) return;
    const MediaCatalogState state = engine_->mediaCatalogStore().catalog.value();
    // The change that led here can come from a cell's own signal, such as its favourite star, so
    // old cells are deleted only once control is back in the event loop.
    for (MediaCell* c : cells_) c->deleteLater();
    cells_.clear();
    if (more_) more_->deleteLater();
    // The spinner is a child of the "More" cell and goes with it. Both pointers are cleared so
    // that layoutGrid, which also runs on a resize, does not touch them.
    more_ = nullptr;
    moreSpinner_ = nullptr;
    if (state.items.isEmpty()) {
        if (state.loading) {
            results_->setCurrentIndex(0);
            return;
        }
        // The order matters: an error comes first, and the hints for empty recents or favourites
        // apply only without a query. A search for "cat" under "recent" that finds nothing gets
        // the general no-results text.
        if (state.error) message_->setText(MediaTexts::couldNotLoad());
        else if (state.query.isEmpty() && state.category == QLatin1String("recent")) message_->setText(MediaTexts::recentEmpty());
        else if (state.query.isEmpty() && state.category == QLatin1String("favorites"))
            message_->setText(MediaTexts::favoritesEmpty());
        else message_->setText(w(QStringLiteral("no_results")));
        results_->setCurrentWidget(message_);
        return;
    }
    QPointer<MediaPickerPanel> self(this);
    for (const MediaItem& item : state.items) {
        auto* cell = new MediaCell(item, grid_);
        // Sends at once and then lets the owner close the popover. The weak pointers turn the
        // click into nothing when the panel or the engine is gone.
        connect(cell, &MediaCell::send, this, [self](const MediaItem& picked) {
            if (!self || !self->engine_) return;
            self->engine_->sender().sendMedia(self->conversationId_, picked);
            if (self->onClose_) self->onClose_();
        });
        connect(cell, &MediaCell::toggleFavorite, this, [self](const MediaItem& picked) {
            if (self && self->engine_) fireAndForget(self->engine_->mediaCatalogStore().toggleFavorite(picked));
        });
        cells_.append(cell);
    }
    if (state.hasMore) {
        auto* more = new MediaMoreCell(grid_);
        more->loading = state.loading;
        if (state.loading) {
            moreSpinner_ = new Spinner(18, QColor(), more);
            moreSpinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        connect(more, &QAbstractButton::clicked, this, &MediaPickerPanel::loadMore);
        more_ = more;
    }
    results_->setCurrentWidget(gridScroll_);
    layoutGrid();
}

// Places the cells row by row, with the "More" cell as the last tile. Called after each rebuild
// and whenever the viewport is resized.
void MediaPickerPanel::layoutGrid() {
    const int vw = gridScroll_->viewport()->width();
    const int inner = std::max(1, vw - 2 * kMediaGridPad);
    const auto [cols, side] = gridFor(inner);
    QList<QWidget*> all;
    for (MediaCell* c : cells_) all.append(c);
    if (more_) all.append(more_);
    for (int i = 0; i < all.size(); ++i) {
        const int r = i / cols, c = i % cols;
        // With a viewport of 360 the inner width is 340, giving 4 columns of 80 px. Tile 5 has r =
        // 1 and c = 1, so it lands at x = 10 + 86 = 96 and y = 5 + 86 = 91.
        all.at(i)->setGeometry(kMediaGridPad + c * (side + kCellGap), kMediaGridPad / 2 + r * (side + kCellGap), side, side);
        // Widgets added to a parent that is already visible stay hidden until they are shown.
        all.at(i)->show();
    }
    if (moreSpinner_) moreSpinner_->move((side - moreSpinner_->sizeHint().width()) / 2, (side - moreSpinner_->sizeHint().height()) / 2);
    // Rounds up, so a partly filled row counts: 9 tiles in 4 columns make 12 / 4 = 3 rows and a
    // height of 10 + 3 * 86 = 268. Without tiles there are 0 rows.
    const int rows = (int(all.size()) + cols - 1) / cols;
    grid_->resize(vw, kMediaGridPad + rows * (side + kCellGap));
}

bool MediaPickerPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridScroll_->viewport() && event->type() == QEvent::Resize) layoutGrid();
    if (watched == chipScroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = chipScroll_->horizontalScrollBar();
        // Both wheel directions move the chips sideways. A usual notch of 120 gives 60 px; turning
        // down is negative and so scrolls to the right. The scroll bar keeps the value within its
        // range.
        bar->setValue(bar->value() - wheel->angleDelta().y() / 2 - wheel->angleDelta().x() / 2);
        // Consumed here, so the scroll area does not handle the same wheel turn a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quilta
