/*
 * Shows a searchable, sectioned emoji picker fed by the shared EmojiCatalog. EmojiPickerView turns
 * the catalog's data into section or result lists and hands them to two EmojiGrid widgets, which
 * compute their cells once and then paint and hit-test from them. Clicks travel back as signals: a
 * pick goes to the caller's callback and is recorded in the catalog, a right click or long press
 * toggles a favorite. refresh is the central step, run on catalog changes and on search edits, and
 * it chooses which page of the stack is visible. current_ ties the tabs to the scroll position,
 * written by both jump and onScroll.
 */
#include "emoji_picker.h"

#include "core/base/fire_and_forget.h"
#include "core/compose/emoji_catalog.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "media_texts.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QHash>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <utility>

namespace quilta {

namespace {

// One section of the picker. id is the key that tabs, grid blocks and scroll offsets share, and it
// must stay ASCII because it is compared and converted as Latin-1.
struct EmojiSectionRow {
    const char* id;
    const char* icon;
    const char* pt;
    const char* ja;
    const char* en;
};

// The order here is the order of the tabs. The grid takes its category order from the catalog
// instead. A new row also needs its own branch in emojiSectionLabel, whose last return serves
// "flags".
const EmojiSectionRow kEmojiSectionRows[] = {
    {"recent", "schedule", "Recentes", "最近使った項目", "Recent"},
    {"favorites", "star_outline", "Favoritos", "お気に入り", "Favorites"},
    {"smileys", "emoji_emotions", "Carinhas e emoções", "スマイリーと感情", "Smileys & emotion"},
    {"people", "emoji_people", "Pessoas e corpo", "人と体", "People & body"},
    {"nature", "emoji_nature", "Animais e natureza", "動物と自然", "Animals & nature"},
    {"food", "emoji_food_beverage", "Comidas e bebidas", "食べ物と飲み物", "Food & drink"},
    {"travel", "emoji_transportation", "Viagens e lugares", "旅行と場所", "Travel & places"},
    {"activities", "emoji_events", "Atividades", "アクティビティ", "Activities"},
    {"objects", "emoji_objects", "Objetos", "オブジェクト", "Objects"},
    {"symbols", "emoji_symbols", "Símbolos", "記号", "Symbols"},
    {"flags", "emoji_flags", "Bandeiras", "旗", "Flags"},
};

// Returns a pointer into the static table, valid for the whole run, or null for an id with no row.
// Callers use the null to fall back to the raw id or a generic icon.
const EmojiSectionRow* emojiSectionRow(const QString& id) {
    for (const EmojiSectionRow& row : kEmojiSectionRows)
        if (id == QLatin1String(row.id)) return &row;
    return nullptr;
}

// 26 px is a logical size, chosen to fit the 34 px square of emojiGlyph; the pixmap's device pixel
// ratio scales it on dense screens.
QFont emojiGlyphFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Noto Sans")});
    f.setPixelSize(26);
    return f;
}

}  // namespace

// An id without a row is returned as its own label. That early return also means the final line
// can be reached by "flags" alone.
QString emojiSectionLabel(const QString& id) {
    const EmojiSectionRow* row = emojiSectionRow(id);
    if (!row) return id;
    // Each title is its own literal triple, so the text tables can find them.
    if (id == QLatin1String("recent")) return tr("Recentes", "最近使った項目", "Recent");
    if (id == QLatin1String("favorites")) return tr("Favoritos", "お気に入り", "Favorites");
    if (id == QLatin1String("smileys")) return tr("Carinhas e emoções", "スマイリーと感情", "Smileys & emotion");
    if (id == QLatin1String("people")) return tr("Pessoas e corpo", "人と体", "People & body");
    if (id == QLatin1String("nature")) return tr("Animais e natureza", "動物と自然", "Animals & nature");
    if (id == QLatin1String("food")) return tr("Comidas e bebidas", "食べ物と飲み物", "Food & drink");
    if (id == QLatin1String("travel")) return tr("Viagens e lugares", "旅行と場所", "Travel & places");
    if (id == QLatin1String("activities")) return tr("Atividades", "アクティビティ", "Activities");
    if (id == QLatin1String("objects")) return tr("Objetos", "オブジェクト", "Objects");
    if (id == QLatin1String("symbols")) return tr("Símbolos", "記号", "Symbols");
    return tr("Bandeiras", "旗", "Flags");
}

// Maps the catalog's long category ids to the section ids used here. An id not in the table passes
// through: "food_and_drink" becomes "food", while "objects" stays "objects".
QString emojiSectionIdOf(const QString& categoryId) {
    static const QHash<QString, QString> groups{{QStringLiteral("smileys_and_emotion"), QStringLiteral("smileys")},
                                                {QStringLiteral("people_and_body"), QStringLiteral("people")},
                                                {QStringLiteral("animals_and_nature"), QStringLiteral("nature")},
                                                {QStringLiteral("food_and_drink"), QStringLiteral("food")},
                                                {QStringLiteral("travel_and_places"), QStringLiteral("travel")}};
    return groups.value(categoryId, categoryId);
}

// Built on the first call and kept, so the returned reference stays valid for callers that loop
// over it.
const QStringList& emojiSectionIds() {
    static const QStringList ids = [] {
        QStringList out;
        for (const EmojiSectionRow& row : kEmojiSectionRows) out.append(QString::fromLatin1(row.id));
        return out;
    }();
    return ids;
}

// Rounds down, so columns are dropped rather than squeezed: a width of 360 gives 348 / 44 = 7.9,
// hence 7 columns. Any width under 232 gives the minimum of 4.
int emojiGridColumns(double width) { return std::max(4, int(std::floor((width - 12) / 44))); }

// Renders an emoji once per device pixel ratio and serves later paints from the cache. Both
// QPixmap and the unlocked hash require calls from the GUI thread.
QPixmap emojiGlyph(const QString& emoji, double dpr) {
    // Kept for the life of the process (never destroyed after the application's end).
    static auto* glyphs = new QHash<QString, QPixmap>;
    QHash<QString, QPixmap>& cache = *glyphs;
    // The ratio is part of the key, so a window moved to a screen with another scale gets a glyph
    // rendered for it instead of a stretched one.
    const QString key = emoji + QLatin1Char('@') + QString::number(dpr);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    const int side = 34;
    // Rounds up so the bitmap is never smaller than the logical square: a ratio of 1.25 needs 42.5
    // pixels and gets 43.
    QPixmap pm(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)));
    // Must come before painting: from here the painter works in logical units, which is why the
    // text rectangle below is 34 by 34 at any ratio.
    pm.setDevicePixelRatio(dpr);
    // A new QPixmap holds undefined pixels, so it is cleared before the glyph is drawn.
    pm.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is shared with the cache and the
        // caller.
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setFont(emojiGlyphFont());
        p.setPen(Tone::ink);
        p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, emoji);
    }
    // A crude bound: past 4000 entries the whole cache is dropped and refills as cells are
    // painted. Pixmaps already handed out survive, since QPixmap shares its data by reference
    // count.
    if (cache.size() > 4000) cache.clear();
    cache.insert(key, pm);
    return pm;
}

// ---- EmojiGrid ----------------------------------------------------------------------------------

EmojiGrid::EmojiGrid(Mode mode, QWidget* parent) : QWidget(parent), mode_(mode) {
    setObjectName(mode == Mode::Sections ? QStringLiteral("emoji-grid") : QStringLiteral("emoji-results"));
    setMouseTracking(false);
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    // Fires while the button is still held. longFired_ tells the coming release that this press
    // has already acted, so one gesture does not both toggle a favorite and insert the emoji.
    connect(&longPress_, &QTimer::timeout, this, [this] {
        if (pressed_.isEmpty()) return;
        longFired_ = true;
        emit favoriteToggled(pressed_);
    });
}

// refresh calls this on each catalog change, so equal sections at a known width keep their layout.
// A width of 0 still rebuilds, as there is no usable layout to keep.
void EmojiGrid::setSections(const QList<EmojiSection>& sections) {
    if (sections == sections_ && width_ > 0) return;
    sections_ = sections;
    rebuild(width_);
}

void EmojiGrid::setResults(const QStringList& emoji) {
    results_ = emoji;
    rebuild(width_);
}

// Cheap to call repeatedly: the same width with cells present does nothing. A grid without cells
// is rebuilt even at the same width.
void EmojiGrid::layoutFor(int width) {
    if (width == width_ && !cells_.isEmpty()) return;
    rebuild(width);
}

// Recomputes cells, headers and section offsets from scratch for one width. Painting, hit tests
// and scroll tracking read these lists, so any change of content or width must pass through here.
void EmojiGrid::rebuild(int width) {
    width_ = std::max(0, width);
    cells_.clear();
    blocks_.clear();
    offsets_.clear();
    // At least 1, so a grid that has no width yet still gets a positive cell width.
    const int inner = std::max(1, width_ - 2 * kMargin);
    int y = 0;
    if (mode_ == Mode::Results) {
        // Cells at most 44 px wide and 40 px high.
        columns_ = std::max(1, int(std::ceil(double(inner) / kCell)));
        // Kept fractional so rounding does not pile up along a row. With 348 px inside, ceil gives
        // 8 columns of 43.5 px, and their left edges fall 0, 43, 87 and 130 px past the margin.
        const double cw = double(inner) / columns_;
        y = kMargin;
        for (int i = 0; i < results_.size(); ++i) {
            const int r = i / columns_, c = i % columns_;
            cells_.append({QRect(int(kMargin + c * cw), y + r * kRow, int(cw), kRow), results_.at(i)});
        }
        // Integer division rounded up: 17 results in 8 columns give (17 + 7) / 8 = 3 rows, and no
        // results give 0.
        const int rows = (int(results_.size()) + columns_ - 1) / columns_;
        y += rows * kRow + kMargin;
    } else {
        columns_ = emojiGridColumns(width_);
        const double cw = double(inner) / columns_;
        for (const EmojiSection& section : sections_) {
            // Offsets are appended from top to bottom, and onScroll relies on that ascending
            // order.
            offsets_.append({section.id, y});
            blocks_.append({section.id, y, section.emoji.isEmpty()});
            y += kHeader;
            // An empty section still takes one row, where paintEvent writes a hint, but it adds no
            // cells and so nothing to click.
            if (section.emoji.isEmpty()) {
                y += kRow;
                continue;
            }
            for (int i = 0; i < section.emoji.size(); ++i) {
                const int r = i / columns_, c = i % columns_;
                cells_.append({QRect(int(kMargin + c * cw), y + r * kRow, int(cw), kRow), section.emoji.at(i)});
            }
            y += ((int(section.emoji.size()) + columns_ - 1) / columns_) * kRow;
        }
        y += kEndGap;
    }
    // The scroll area does not resize its widget, so this height is what sets the scroll range. It
    // is kept at 1 or more even with no content.
    setFixedHeight(std::max(1, y));
    // Needed when the height comes out unchanged, since then no resize triggers a repaint of the
    // new cells.
    update();
}

// Headers, hints, margins and gaps between cells give an empty string, which the mouse and tooltip
// code treats as "no emoji here".
QString EmojiGrid::emojiAt(const QPoint& pos) const {
    for (const Cell& cell : cells_)
        if (cell.rect.contains(pos)) return cell.emoji;
    return QString();
}

// Gives the first match in layout order, or a null rectangle when the emoji is not in the grid.
QRect EmojiGrid::cellRect(const QString& emoji) const {
    for (const Cell& cell : cells_)
        if (cell.emoji == emoji) return cell.rect;
    return QRect();
}

// Draws just what meets the dirty rectangle, so glyphs are rendered as they scroll into view
// rather than all at once on opening.
void EmojiGrid::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    smooth(p);
    const QRect dirty = event->rect();
    const double dpr = devicePixelRatioF();
    if (mode_ == Mode::Sections) {
        const QFont header = uiFont(11, 600, 0.6);
        const QFont hint = uiFont(12);
        for (const Block& block : blocks_) {
            const QRect head(kMargin + 4, block.top, width() - 2 * kMargin - 8, kHeader);
            if (head.intersects(dirty)) {
                p.setFont(header);
                p.setPen(Tone::slate500);
                p.drawText(head.adjusted(0, 8, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           emojiSectionLabel(block.id).toUpper());
            }
            if (block.empty) {
                const QRect line(kMargin + 4, block.top + kHeader, width() - 2 * kMargin - 8, kRow);
                if (!line.intersects(dirty)) continue;
                p.setFont(hint);
                p.setPen(Tone::slate400);
                const QString text =
                    block.id == QLatin1String("recent") ? MediaTexts::recentEmojiEmpty() : MediaTexts::favoriteEmojiHint();
                p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
            }
        }
    }
    for (const Cell& cell : cells_) {
        if (!cell.rect.intersects(dirty)) continue;
        // The press is remembered by emoji, not by cell index, so the tint still finds its cell if
        // the grid is rebuilt while the button is down.
        if (cell.emoji == pressed_) {
            p.setPen(Qt::NoPen);
            p.setBrush(Tone::slate100);
            p.drawRoundedRect(QRectF(cell.rect).adjusted(2, 2, -2, -2), 8, 8);
        }
        const QPixmap glyph = emojiGlyph(cell.emoji, dpr);
        const QSizeF size = glyph.deviceIndependentSize();
        // QRect::center rounds down, hence the + 1: a 44 by 40 cell at the origin reports (21,
        // 19), corrected to (22, 20), so a 34 px glyph starts at (5, 3) with even gaps.
        p.drawPixmap(QPointF(cell.rect.center().x() + 1 - size.width() / 2, cell.rect.center().y() + 1 - size.height() / 2),
                     glyph);
    }
}

// A right click toggles the favorite at once, on press. A left click only arms the long press
// here; the pick itself waits for the release.
void EmojiGrid::mousePressEvent(QMouseEvent* event) {
    const QString emoji = emojiAt(event->position().toPoint());
    if (emoji.isEmpty()) return;
    if (event->button() == Qt::RightButton) {
        emit favoriteToggled(emoji);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    pressed_ = emoji;
    longFired_ = false;
    longPress_.start();
    update();
}

void EmojiGrid::mouseReleaseEvent(QMouseEvent* event) {
    longPress_.stop();
    // Taken and cleared in one step, so the tint goes away on release whatever the button or
    // position, and no press is pending when picked is emitted.
    const QString pressed = std::exchange(pressed_, QString());
    update();
    if (event->button() != Qt::LeftButton || pressed.isEmpty() || longFired_) return;
    // The release has to land on the emoji that was pressed, so dragging off it cancels the pick.
    if (emojiAt(event->position().toPoint()) == pressed) emit picked(pressed);
}

bool EmojiGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString emoji = emojiAt(help->pos());
        if (emoji.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const std::optional<EmojiEntry> entry = EmojiCatalog::I().entry(emoji);
        QString name = entry ? entry->name(AppLang::baseCode()) : QString();
        // No catalog entry, or no name in the app's language, falls back to the emoji itself,
        // because QToolTip hides the tip when given empty text.
        if (name.isEmpty()) name = emoji;
        QToolTip::showText(help->globalPos(), name, this, cellRect(emoji));
        return true;
    }
    return QWidget::event(event);
}

// ---- EmojiTab -----------------------------------------------------------------------------------

EmojiTab::EmojiTab(const QString& id, QWidget* parent) : QAbstractButton(parent), id_(id) {
    setObjectName(QStringLiteral("emoji-tab-") + id);
    setToolTip(emojiSectionLabel(id));
    setCursor(Qt::PointingHandCursor);
    // Reachable with the Tab key, but a mouse click does not take the focus away from the field
    // that has it.
    setFocusPolicy(Qt::TabFocus);
}

void EmojiTab::setCurrent(bool current) {
    // syncTabs calls this on every tab, so unchanged ones return before asking for a repaint.
    if (current == current_) return;
    current_ = current;
    update();
}

void EmojiTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const EmojiSectionRow* row = emojiSectionRow(id_);
    const QColor color = current_ ? QColor(0x0A, 0x58, 0xCA) : QColor(0x94, 0xA3, 0xB8);
    const QRectF iconBox(0, 4, width(), 24);
    // An id without a table row still gets a tab, with a generic icon.
    paintIcon(p, iconBox, row ? QString::fromLatin1(row->icon) : QStringLiteral("category"), color, 17);
    if (current_) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The 18 px underline is centered under the icon: a tab 50 px wide draws it from x = 16 to
        // 34.
        p.drawRoundedRect(QRectF(width() / 2.0 - 9, 30, 18, 3), 1.5, 1.5);
    }
}

// ---- EmojiPickerView ----------------------------------------------------------------------------

EmojiPickerView::EmojiPickerView(std::function<void(const QString&)> onEmoji, std::function<void()> onSystemPalette,
                                 QWidget* parent)
    : QWidget(parent), onEmoji_(std::move(onEmoji)), onSystemPalette_(std::move(onSystemPalette)) {
    setObjectName(QStringLiteral("emoji-picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 10, 10, 4);
    searchRow->setSpacing(6);
    search_ = new SearchField(MediaTexts::searchEmoji(), this);
    search_->setObjectName(QStringLiteral("emoji-search"));
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
    searchRow->addWidget(search_, 1);
    // An empty callback leaves the button out entirely, and the search field takes the full row.
    if (onSystemPalette_) {
        auto* palette = new IconBtn(QStringLiteral("keyboard"), this);
        palette->setObjectName(QStringLiteral("emoji-system-palette"));
        palette->setBoxSize(34);
        palette->setIconPx(16);
        palette->setToolTip(MediaTexts::systemPalette());
        connect(palette, &QAbstractButton::clicked, this, [this] {
            if (onSystemPalette_) onSystemPalette_();
        });
        searchRow->addWidget(palette);
    }
    layout->addLayout(searchRow);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(6, 0, 6, 0);
    tabRow->setSpacing(0);
    for (const QString& id : emojiSectionIds()) {
        auto* t = new EmojiTab(id, this);
        t->setFixedHeight(36);
        // Ignoring the size hint, together with the equal stretch, gives the tabs the same share
        // of the row at any width.
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(t, &QAbstractButton::clicked, this, [this, id] { jump(id); });
        tabRow->addWidget(t, 1);
        tabs_.append(t);
    }
    layout->addLayout(tabRow);

    // The spinner page has to be added first, because refresh shows it by index 0; the other pages
    // are selected by pointer.
    body_ = new QStackedWidget(this);
    auto* spinnerHolder = new QWidget(body_);
    auto* sl = new QVBoxLayout(spinnerHolder);
    spinner_ = new Spinner(22, QColor(), spinnerHolder);
    sl->addWidget(spinner_, 0, Qt::AlignCenter);
    body_->addWidget(spinnerHolder);

    gridScroll_ = new QScrollArea(body_);
    gridScroll_->setFrameShape(QFrame::NoFrame);
    gridScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid computes its own height and eventFilter supplies its width, so the scroll area must
    // not resize it.
    gridScroll_->setWidgetResizable(false);
    gridScroll_->setFocusPolicy(Qt::NoFocus);  // a click on an emoji leaves the focus where it was
    gridScroll_->viewport()->setAutoFillBackground(false);  // the card's white shows through
    grid_ = new EmojiGrid(EmojiGrid::Mode::Sections);
    gridScroll_->setWidget(grid_);
    // Must follow setWidget, which turns the widget's background filling on.
    grid_->setAutoFillBackground(false);
    gridScroll_->viewport()->installEventFilter(this);
    connect(gridScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &EmojiPickerView::onScroll);
    body_->addWidget(gridScroll_);

    resultsScroll_ = new QScrollArea(body_);
    resultsScroll_->setFrameShape(QFrame::NoFrame);
    resultsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resultsScroll_->setWidgetResizable(false);
    resultsScroll_->setFocusPolicy(Qt::NoFocus);
    resultsScroll_->viewport()->setAutoFillBackground(false);
    results_ = new EmojiGrid(EmojiGrid::Mode::Results);
    resultsScroll_->setWidget(results_);
    results_->setAutoFillBackground(false);
    resultsScroll_->viewport()->installEventFilter(this);
    body_->addWidget(resultsScroll_);

    noResults_ = new QLabel(MediaTexts::noEmoji(), body_);
    noResults_->setObjectName(QStringLiteral("emoji-no-results"));
    noResults_->setAlignment(Qt::AlignCenter);
    noResults_->setStyleSheet(QStringLiteral("color: #64748B;"));
    body_->addWidget(noResults_);
    layout->addWidget(body_, 1);

    // Both grids share these handlers, so picking and toggling behave the same in the sections and
    // in the search results.
    for (EmojiGrid* g : {grid_, results_}) {
        connect(g, &EmojiGrid::picked, this, &EmojiPickerView::pick);
        connect(g, &EmojiGrid::favoriteToggled, this, [this](const QString& e) { fireAndForget(toggleFavorite(e)); });
    }

    EmojiCatalog& catalog = EmojiCatalog::I();
    // Connected before load starts, so its change signal cannot be missed. The direct refresh
    // below covers a catalog that is already loaded and otherwise shows the spinner.
    connect(&catalog, &EmojiCatalog::changed, this, &EmojiPickerView::refresh);
    fireAndForget(catalog.load());
    refresh();
}

EmojiPickerView::~EmojiPickerView() = default;

// Puts recents and favorites ahead of the catalog's categories. Recents come from the snapshot,
// favorites are read live, so a toggled favorite shows up at the next refresh.
QList<EmojiSection> EmojiPickerView::sections() const {
    const EmojiCatalog& catalog = EmojiCatalog::I();
    QList<EmojiSection> out{{QStringLiteral("recent"), recentSnapshot_},
                            {QStringLiteral("favorites"), catalog.favorites()}};
    for (const EmojiCategory& category : catalog.categories()) {
        QStringList emoji;
        emoji.reserve(category.entries.size());
        for (const EmojiEntry& e : category.entries) emoji.append(e.emoji);
        out.append({emojiSectionIdOf(category.id), emoji});
    }
    return out;
}

// Empty during a search, which matches no tab id, so syncTabs then leaves no tab highlighted.
QString EmojiPickerView::currentSection() const { return search_->text().isEmpty() ? current_ : QString(); }

EmojiTab* EmojiPickerView::tab(const QString& id) const {
    for (EmojiTab* t : tabs_)
        if (t->id() == id) return t;
    return nullptr;
}

// Picks the visible page: spinner until the catalog has loaded, then the sections for a blank
// query, or the results or the "no emoji" label for a search.
void EmojiPickerView::refresh() {
    const EmojiCatalog& catalog = EmojiCatalog::I();
    if (!catalog.loaded()) {
        body_->setCurrentIndex(0);
        syncTabs();
        return;
    }
    // Taken once, and not before loading is done, or an empty list would be frozen. Keeping it
    // fixed stops the rows from shifting under the pointer as picks are recorded.
    if (!snapshotTaken_) {
        snapshotTaken_ = true;
        recentSnapshot_ = catalog.recent();
    }
    const QString query = search_->text().trimmed();
    if (!query.isEmpty()) {
        QStringList found;
        for (const EmojiEntry& e : catalog.search(query)) found.append(e.emoji);
        if (found.isEmpty()) {
            body_->setCurrentWidget(noResults_);
        } else {
            results_->setResults(found);
            // setResults laid the cells out at the width last known, so this redoes it if the
            // viewport has changed since.
            results_->layoutFor(resultsScroll_->viewport()->width());
            results_->setFixedWidth(resultsScroll_->viewport()->width());
            body_->setCurrentWidget(resultsScroll_);
        }
    } else {
        grid_->setSections(sections());
        grid_->layoutFor(gridScroll_->viewport()->width());
        grid_->setFixedWidth(gridScroll_->viewport()->width());
        body_->setCurrentWidget(gridScroll_);
    }
    syncTabs();
}

void EmojiPickerView::syncTabs() {
    const QString current = currentSection();
    for (EmojiTab* t : tabs_) t->setCurrent(t->id() == current);
}

// Follows the viewports' widths, which also change when a scroll bar appears. The event is passed
// on, not consumed, so the viewport still handles its own resize.
bool EmojiPickerView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == gridScroll_->viewport()) {
            const int w = gridScroll_->viewport()->width();
            grid_->setFixedWidth(w);
            grid_->layoutFor(w);
        } else if (watched == resultsScroll_->viewport()) {
            const int w = resultsScroll_->viewport()->width();
            results_->setFixedWidth(w);
            results_->layoutFor(w);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Highlights the last section whose header is at or above the top edge, with 4 px of tolerance.
// With headers at 0, 80 and 160, a value of 77 already selects the second, since 80 <= 81.
void EmojiPickerView::onScroll(int value) {
    const auto& offsets = grid_->offsets();
    // Value changes that arrive before the view is shown must not move the highlighted tab.
    if (offsets.isEmpty() || !isVisible()) return;
    QString next = offsets.first().first;
    for (const auto& [id, top] : offsets)
        if (top <= value + 4) next = id;
    if (next == current_) return;
    current_ = next;
    syncTabs();
}

void EmojiPickerView::jump(const QString& id) {
    // Clearing emits textChanged, so refresh has already switched back to the section grid when
    // this line returns.
    if (!search_->text().isEmpty()) search_->clear();  // the grid comes back
    current_ = id;
    syncTabs();
    QPointer<EmojiPickerView> self(this);
    // Waits one turn of the event loop, so the new layout and scroll range are in place before the
    // bar moves. Set at once, the value could be cut to an outdated maximum.
    QTimer::singleShot(0, this, [self, id] {
        // The grid may not be the visible page, for instance while the spinner is up; the tab then
        // stays selected without any scrolling.
        if (!self || self->body_->currentWidget() != self->gridScroll_) return;
        for (const auto& [sid, top] : self->grid_->offsets()) {
            if (sid != id) continue;
            QScrollBar* bar = self->gridScroll_->verticalScrollBar();
            // A section near the end may start below the last scroll position, so the target stops
            // at the maximum.
            bar->setValue(std::min(top, bar->maximum()));
            return;
        }
    });
}

// The callback runs first, so the text is inserted without waiting for the usage to be recorded.
// The record does not reorder this view, which shows its snapshot of recents.
void EmojiPickerView::pick(const QString& emoji) {
    if (onEmoji_) onEmoji_(emoji);
    fireAndForget(EmojiCatalog::I().markUsed(emoji));
}

// Takes the emoji by value because the coroutine outlives the signal that started it; a reference
// could dangle after the first suspension.
QCoro::Task<void> EmojiPickerView::toggleFavorite(QString emoji) {
    QPointer<EmojiPickerView> self(this);
    const bool added = co_await EmojiCatalog::I().toggleFavorite(emoji);
    const QString text = added ? MediaTexts::emojiAdded(emoji) : MediaTexts::emojiRemoved(emoji);
    // The toast does not depend on the view, so the user gets the confirmation even if the picker
    // was closed during the wait. The signal needs a live view, hence the check on self.
    toast(text);
    if (self) emit self->said(text);
}

}  // namespace quilta
