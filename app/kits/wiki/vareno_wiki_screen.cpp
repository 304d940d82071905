/*
 * Draws the help wiki's home page and topic rows, and opens the wiki's pages. The home page keeps
 * its state (index, filters, query, results) in members; user actions and the coroutines load()
 * and runSearch() change that state and then call scheduleRedraw(). redraw() rebuilds the tabs,
 * filter chips, banners and content from the state alone, so a new piece of state has to be read
 * there to be seen. The coroutines hold the page through a QPointer and check it after each wait,
 * because the page can close before an answer comes. Pages opened from here go through wikiPush(),
 * which hands them to the host's pusher or shows them as windows.
 */
#include "kits/wiki/vareno_wiki_screen.h"

#include "core/base/fire_and_forget.h"
#include "kits/wiki/vareno_wiki.h"
#include "kits/wiki/vareno_wiki_topic_screen.h"
#include "kits/wiki/wiki_image.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/refresh_area.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Holds the one pusher of the process, empty until setPusher() is called. Being a local static, it
// is built on first use, whichever caller comes first.
VarenoWikiNav::Pusher& wikiPusher() {
    static VarenoWikiNav::Pusher pusher;
    return pusher;
}

// Raises kit buttons to 48 by 40: those on the page when it is themed, and every one polished
// under it afterwards (a button is polished before it is first shown).
class WikiButtonFloor : public QObject {
public:
    // The page is the parent, so the filter lives exactly as long as the page it watches.
    explicit WikiButtonFloor(QWidget* page) : QObject(page) { watch(page); }

    // Qt sends ChildPolished to the parent of the polished widget, not to the widget itself. That
    // is why watch() puts the filter on every widget of the tree and not just on the buttons.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished)
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
        // The base class returns false, so the event still reaches the widget; this filter only
        // looks on.
        return QObject::eventFilter(watched, event);
    }

private:
    // Takes the whole subtree, since a new child may arrive with buttons already inside it. The
    // widget itself is added by hand because findChildren() leaves it out.
    void watch(QWidget* widget) {
        QList<QWidget*> all = widget->findChildren<QWidget*>();
        all.append(widget);
        for (QWidget* w : all) {
            // Raises a minimum but never lowers one: a button with a minimum of 30 by 44 ends with
            // 48 by 44.
            if (auto* button = qobject_cast<KButton*>(w))
                button->setMinimumSize(std::max(button->minimumWidth(), 48), std::max(button->minimumHeight(), 40));
            // A widget can come by more than once, with the page and again when it is polished.
            // Removing the filter first keeps it installed a single time.
            w->removeEventFilter(this);
            w->installEventFilter(this);
        }
    }
};

// Every page passes here, so the button sizes are set up before the page is shown, whichever way
// it is shown. With a pusher set, placing the page is left to the pusher; otherwise the page
// becomes a window of its own and `context` is not used.
void wikiPush(QWidget* context, QWidget* page) {
    wikiThemed(page);
    if (const auto& pusher = wikiPusher()) {
        pusher(context, page);
        return;
    }
    // The page was made without a parent, so closing the window is what frees it.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->resize(900, 700);
    page->show();
}

// The label has no parent until a layout takes it. color.name() gives "#rrggbb" without alpha, so
// a translucent colour would come out opaque here.
QLabel* wikiLabel(const QString& text, double px, int weight, const QColor& color, bool wrap = true) {
    auto* label = new QLabel(text);
    label->setFont(uiFont(px, weight));
    label->setWordWrap(wrap);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(color.name()));
    return label;
}

// A square of `box` pixels with the icon at 45% of it: a box of 56 gives an icon of 25.2. The
// background is the theme's primary colour at 10% opacity.
QWidget* wikiTintedIcon(const QString& icon, int box) {
    auto* holder = new QLabel;
    holder->setFixedSize(box, box);
    holder->setAlignment(Qt::AlignCenter);
    QColor tint = uiTheme().scheme.primary;
    tint.setAlphaF(0.10);
    // HexArgb keeps the alpha set above; the plain name() would drop it and paint the square in
    // the full colour.
    holder->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint.name(QColor::HexArgb)));
    holder->setPixmap(iconPixmap(icon, box * 0.45, uiTheme().scheme.primary, holder->devicePixelRatioF()));
    return holder;
}

// `key` becomes the object name, which tells apart the "empty" and "no results" texts that are
// both built here.
QWidget* wikiEmptyText(const QString& text, const QString& key) {
    auto* holder = new QWidget;
    holder->setObjectName(key);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 24, 24, 24);
    QLabel* label = wikiLabel(text, 14, 400, Tone::slate500);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return holder;
}

// A task that ends at once, for a refresh callback that must return a task though its page is
// gone.
QCoro::Task<void> wikiNoRefresh() { co_return; }

}  // namespace

// The property marks a page as done, so a second call does not add a second filter. A null page is
// ignored.
void wikiThemed(QWidget* page) {
    if (!page || page->property("quiltaWikiThemed").toBool()) return;
    page->setProperty("quiltaWikiThemed", true);
    new WikiButtonFloor(page);
}

// ---- Navigation ----------------------------------------------------------------------------------

void VarenoWikiNav::setPusher(Pusher pusher) { wikiPusher() = std::move(pusher); }

void VarenoWikiNav::open(VarenoWiki* wiki, QWidget* context) { wikiPush(context, new VarenoWikiScreen(wiki)); }

void VarenoWikiNav::openTopic(VarenoWiki* wiki, QWidget* context, const QString& slug, const WikiTopicCard& card) {
    wikiPush(context, new VarenoWikiTopicScreen(wiki, slug, card));
}

void VarenoWikiNav::zoom(VarenoWiki* wiki, QWidget* context, const QString& url) { showWikiZoom(wiki, context, url); }

// "news" has no line of its own: it gets "campaign" through the last return, as does any id not
// named here.
QString wikiTabIcon(const QString& tab) {
    if (tab == QLatin1String("start")) return QStringLiteral("flag");
    if (tab == QLatin1String("screens")) return QStringLiteral("dashboard");
    if (tab == QLatin1String("faq")) return QStringLiteral("quiz");
    if (tab == QLatin1String("problems")) return QStringLiteral("build_circle");
    return QStringLiteral("campaign");
}

// `dark` picks between the two shades of "new" and "fixed". Any other type takes the theme's
// primary colour, whatever `dark` says.
QColor wikiNewsTypeColor(const QString& type, bool dark) {
    if (type == QLatin1String("new")) return dark ? QColor(0xFF6DD58C) : QColor(0xFF1E7E34);
    if (type == QLatin1String("fixed")) return dark ? QColor(0xFFFFB86B) : QColor(0xFFB35C00);
    return uiTheme().scheme.primary;
}

// ---- Topic row -----------------------------------------------------------------------------------

WikiTopicTile::WikiTopicTile(const WikiTopicCard& card, VarenoWiki* wiki, bool showTab, const WikiStrings& texts, QWidget* parent)
    : QAbstractButton(parent), card_(card) {
    setObjectName(QStringLiteral("vareno_wiki_topic_") + card.slug);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    const QString icon = wikiTabIcon(card.tab);
    // A card without a picture gets the tinted icon directly. A card with one passes the same icon
    // as a builder function, which captures the icon name by value because it may run after this
    // constructor has returned.
    if (card.thumb) {
        auto* thumb = new WikiImage(*card.thumb, wiki, WikiImage::Fit::Cover, Qt::AlignTop | Qt::AlignLeft,
                                    [icon] { return wikiTintedIcon(icon, 56); });
        thumb->setFixedSize(56, 56);
        thumb->setCornerRadius(10);
        row->addWidget(thumb, 0, Qt::AlignTop);
    } else {
        row->addWidget(wikiTintedIcon(icon, 56), 0, Qt::AlignTop);
    }
    auto* texts_ = new QVBoxLayout;
    texts_->setSpacing(2);
    // Search results mix cards of several tabs, so they ask for the tab's name; the lists of a
    // single tab pass false.
    if (showTab) texts_->addWidget(wikiLabel(texts.tab(card.tab), 12, 500, uiTheme().scheme.primary));
    texts_->addWidget(wikiLabel(card.title, 15, 700, Tone::ink));
    const QString blurb = card.blurb();
    if (!blurb.isEmpty()) {
        auto* line = new TextBlock(blurb, [] { return uiFont(13); }, Tone::slate500, 1.3, 2);
        texts_->addWidget(line);
    }
    // The stretch of 1 gives the texts all the spare width, which pushes the chevron to the right
    // edge.
    row->addLayout(texts_, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(iconPixmap(QStringLiteral("chevron_right"), 20, Tone::slate400, chevron->devicePixelRatioF()));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // The click comes long after construction. The QPointer turns null if the wiki has been
    // deleted by then, and the copied card does not depend on the list it came from, which a new
    // load or search replaces.
    QPointer<VarenoWiki> w(wiki);
    const WikiTopicCard c = card;
    connect(this, &QAbstractButton::clicked, this, [this, w, c] { VarenoWikiNav::openTopic(w, this, c.slug, c); });
}

// Paints just the background under the mouse. The icon, texts and chevron are child widgets and
// draw themselves on top.
void WikiTopicTile::paintEvent(QPaintEvent*) {
    if (!underMouse()) return;
    QPainter p(this);
    p.fillRect(rect(), Tone::slate50);
}

// ---- Home page -----------------------------------------------------------------------------------

const QStringList& VarenoWikiScreen::tabIds() {
    // The order matters twice: it is the order of the tab buttons, and the order in which load()
    // looks for a tab that has topics.
    static const QStringList ids{QStringLiteral("start"), QStringLiteral("screens"), QStringLiteral("faq"),
                                 QStringLiteral("problems"), QStringLiteral("news")};
    return ids;
}

// Builds the fixed frame once; whatever depends on the state goes into the empty holders and is
// filled by redraw(). All the members that redraw() touches must exist before its first call at
// the end.
VarenoWikiScreen::VarenoWikiScreen(VarenoWiki* wiki, QWidget* parent) : QWidget(parent), wiki_(wiki) {
    setObjectName(QStringLiteral("vareno_wiki_home"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, uiTheme().pageBackground);
    setPalette(pal);
    const WikiStrings t = texts();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(t.t(QStringLiteral("screen")), this);
    column->addWidget(bar_);

    tabBar_ = new QWidget;
    tabBar_->setObjectName(QStringLiteral("vareno_wiki_tabs"));
    tabRow_ = new QHBoxLayout(tabBar_);
    tabRow_->setContentsMargins(12, 4, 12, 4);
    tabRow_->setSpacing(4);
    auto* tabScroll = new QScrollArea(this);
    tabScroll->setWidget(tabBar_);
    // The strip is still empty when it is handed over. Being resizable lets it follow the tabs
    // that redrawTabs() adds later, instead of keeping its first size.
    tabScroll->setWidgetResizable(true);
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setFixedHeight(52);
    tabScroll->setObjectName(QStringLiteral("vareno_wiki_tab_bar"));
    tabScroll_ = tabScroll;
    column->addWidget(tabScroll);

    // The body: at most 820 wide, centred.
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    body->setMaximumWidth(820);
    // The stretches have factor 0 and the body 100, so the body takes all the width until it
    // reaches 820, and the rest is split evenly. A page 1000 wide leaves 90 on each side; a page
    // 600 wide leaves none.
    centre->addStretch();
    centre->addWidget(body, 100);
    centre->addStretch();
    column->addLayout(centre, 1);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 8, 12, 0);
    bodyColumn->setSpacing(6);

    search_ = new SearchField(t.t(QStringLiteral("search")));
    search_->setObjectName(QStringLiteral("vareno_wiki_search"));
    search_->setClearButtonEnabled(true);
    // QLineEdit gives no public access to its clear button, so the action is found by the object
    // name Qt uses internally. If no action has that name, the loop simply sets no tool tip.
    for (QAction* action : search_->findChildren<QAction*>())
        if (action->objectName() == QLatin1String("_q_qlineeditclearaction")) action->setToolTip(t.t(QStringLiteral("close")));
    bodyColumn->addWidget(search_);
    // settingText_ is true only while clearSearch() empties the field, which must not count as
    // typing.
    connect(search_, &QLineEdit::textChanged, this, [this] {
        if (!settingText_) onQuery();
    });
    // Enter searches at once. Stopping the timer first keeps the same text from being searched a
    // second time when the delay runs out.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        debounce_.stop();
        fireAndForget(runSearch());
    });

    filterRow_ = new QWidget;
    filterRow_->setObjectName(QStringLiteral("vareno_wiki_filters"));
    auto* filterLayout = new QHBoxLayout(filterRow_);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(8);
    // The chips scroll sideways when they do not fit.
    filterScroll_ = new QScrollArea;
    filterScroll_->setObjectName(QStringLiteral("vareno_wiki_filter_scroll"));
    filterScroll_->setWidget(filterRow_);
    filterScroll_->setWidgetResizable(true);
    filterScroll_->setFrameShape(QFrame::NoFrame);
    filterScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filterScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    filterScroll_->viewport()->setAutoFillBackground(false);
    filterRow_->setAutoFillBackground(false);
    bodyColumn->addWidget(filterScroll_);

    noticeHolder_ = new QWidget;
    noticeColumn_ = new QVBoxLayout(noticeHolder_);
    noticeColumn_->setContentsMargins(0, 0, 0, 0);
    noticeColumn_->setSpacing(6);
    bodyColumn->addWidget(noticeHolder_);

    contentHolder_ = new QWidget;
    contentColumn_ = new QVBoxLayout(contentHolder_);
    contentColumn_->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(contentHolder_, 1);

    // Each keystroke restarts the single-shot timer, so a quickly typed word leads to one search,
    // kDebounceMs after its last letter.
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, [this] { fireAndForget(runSearch()); });

    // Drawn once before loading, so the page shows its spinner while the index is on its way.
    redraw();
    fireAndForget(load());
}

// Nothing cancels a load or a search still waiting for its answer. When it resumes, its QPointer
// to this page is null and it stops there.
VarenoWikiScreen::~VarenoWikiScreen() { debounce_.stop(); }

// Built anew on each call, so a change of the host's language shows at the next redraw. Without a
// wiki the texts are in "ja".
WikiStrings VarenoWikiScreen::texts() const { return WikiStrings(wiki_ ? wiki_->resolveLanguage() : QStringLiteral("ja")); }

QString VarenoWikiScreen::query() const { return search_->text().trimmed(); }

// Keeps the order of the index; gives an empty list before an index is loaded. The arguments of
// matches() are all strings, so the compiler would not notice if two of them were swapped:
// platform, role, tab, screen.
QList<WikiTopicCard> VarenoWikiScreen::tabCards(const QString& tab) const {
    QList<WikiTopicCard> out;
    if (!index_) return out;
    for (const WikiTopicCard& card : index_->topics)
        if (card.matches(platformFilter_, roleFilter_, tab, screenFilter_)) out.append(card);
    return out;
}

// Runs at the start, on a pull to refresh and on "retry". During a refresh the old index stays on
// the page until the answer is in; after an error there is no index left, so clearing error_
// brings the spinner back.
QCoro::Task<void> VarenoWikiScreen::load() {
    QPointer<VarenoWikiScreen> self(this);
    QPointer<VarenoWiki> wiki = wiki_;
    error_ = false;
    scheduleRedraw();
    if (!wiki) co_return;
    const std::optional<WikiLoad<WikiIndex>> loaded = co_await wiki->index();
    // The page may have been deleted during the wait, so no member may be touched before this
    // check.
    if (!self) co_return;
    if (loaded) {
        index_ = loaded->value;
        stale_ = loaded->stale;
    } else {
        // Nothing came back: the error stands alone, without the old index's tabs and filters.
        index_.reset();
        stale_ = false;
        error_ = true;
    }
    // The new index may no longer list the chosen role, and the role chip could then not offer it.
    // The filter is dropped before the redraw uses it.
    if (loaded && !roleFilter_.isEmpty() && !index_->roles.contains(roleFilter_)) roleFilter_.clear();
    // Moves off a tab that has nothing in this index, to the first one that has something. With
    // counts of start 0, screens 0 and faq 4, the page goes from "start" to "faq". If all counts
    // are 0, the tab stays as it is.
    if (loaded && index_->countFor(tab_) == 0) {
        for (const QString& id : tabIds())
            if (index_->countFor(id) > 0) {
                tab_ = id;
                break;
            }
    }
    scheduleRedraw();
}

// An emptied field goes back to the tabs at once, without waiting for the delay. The timer runs
// all the same, and the runSearch() it starts finds no text and only leaves the search again.
void VarenoWikiScreen::onQuery() {
    debounce_.start();
    if (query().isEmpty()) leaveSearch();
}

// Resetting results_ is what brings the tab bar back, since redrawTabs() hides it as long as there
// are results.
void VarenoWikiScreen::leaveSearch() {
    results_.reset();
    searching_ = false;
    scheduleRedraw();
}

QCoro::Task<void> VarenoWikiScreen::runSearch() {
    QPointer<VarenoWikiScreen> self(this);
    QPointer<VarenoWiki> wiki = wiki_;
    // Kept to compare with the field after the wait. If "log" is sent and the field reads "login"
    // when its answer comes, the answer is ignored and searching_ stays true, because it now
    // belongs to the search for "login".
    const QString text = query();
    // The filter setters come here without any text too. leaveSearch() then schedules the redraw
    // that applies the new filter to the tab's list.
    if (text.isEmpty()) {
        leaveSearch();
        co_return;
    }
    if (!wiki) co_return;
    // Earlier results are not cleared here, so they stay on the page until the new ones replace
    // them.
    searching_ = true;
    scheduleRedraw();
    const WikiLoad<QList<WikiTopicCard>> found =
        co_await wiki->search(text, index_, platformFilter_, roleFilter_, screenFilter_);
    // Dropped when the page has closed or the text has changed meanwhile.
    if (!self || self->query() != text) co_return;
    results_ = found.value;
    searching_ = false;
    // Only ever turns the offline banner on. A fresh search says nothing about the age of the
    // index, so just load() may turn it off.
    if (found.stale) stale_ = true;
    scheduleRedraw();
}

// Ignores an unknown id and the tab already chosen, so neither causes a redraw or a stateChanged
// signal.
void VarenoWikiScreen::selectTab(const QString& tab) {
    if (!tabIds().contains(tab) || tab == tab_) return;
    tab_ = tab;
    scheduleRedraw();
}

// Goes through textChanged, so it behaves like typing: the search starts after the delay, and
// setting the same text again does nothing.
void VarenoWikiScreen::setQuery(const QString& text) { search_->setText(text); }

// With textChanged muted, onQuery() cannot restart the timer that was just stopped. leaveSearch()
// is therefore called directly.
void VarenoWikiScreen::clearSearch() {
    debounce_.stop();
    settingText_ = true;
    search_->clear();
    settingText_ = false;
    leaveSearch();
}

// An empty value means no filter. As in the other two setters, runSearch() does the rest: it
// repeats the search under the new filter, or redraws the tab's list when the field is empty.
void VarenoWikiScreen::setScreenFilter(const QString& value) {
    screenFilter_ = value;
    fireAndForget(runSearch());
}

void VarenoWikiScreen::setRoleFilter(const QString& value) {
    roleFilter_ = value;
    fireAndForget(runSearch());
}

void VarenoWikiScreen::setPlatformFilter(const QString& value) {
    platformFilter_ = value;
    fireAndForget(runSearch());
}

// Empties all three filters before the single search, where calling the setters would start three.
void VarenoWikiScreen::clearFilters() {
    screenFilter_.clear();
    roleFilter_.clear();
    platformFilter_.clear();
    fireAndForget(runSearch());
}

// The signal goes out before the redraw is scheduled: a listener can read the new state, but must
// not count on the widgets showing it yet.
void VarenoWikiScreen::scheduleRedraw() {
    emit stateChanged();
    redraws_.schedule();
}

// Old widgets are removed with deleteLater() throughout, because a redraw can follow from a click
// on one of them, and deleting a widget inside its own signal would crash.
void VarenoWikiScreen::redraw() {
    const WikiStrings t = texts();
    bar_->setTitle(t.t(QStringLiteral("screen")));
    search_->setHint(t.t(QStringLiteral("search")));
    redrawTabs();
    redrawFilters();

    // takeAt() hands over the layout item but not its widget, so each is freed on its own. The
    // count taken below then covers the new banners alone.
    while (QLayoutItem* item = noticeColumn_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto banner = [this](const QString& icon, const QString& text, const QString& key) {
        auto* line = new QWidget;
        line->setObjectName(key);
        // The selector names the line by its key, so the background and the rounded corners do not
        // spread to the labels inside it.
        line->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }").arg(key, Tone::slate100.name()));
        line->setAttribute(Qt::WA_StyledBackground);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        auto* glyph = new QLabel;
        glyph->setPixmap(iconPixmap(icon, 18, Tone::slate500, glyph->devicePixelRatioF()));
        row->addWidget(glyph, 0, Qt::AlignTop);
        row->addWidget(wikiLabel(text, 13, 400, Tone::slate600), 1);
        noticeColumn_->addWidget(line);
    };
    if (stale_) banner(QStringLiteral("cloud_off"), t.t(QStringLiteral("offline")), QStringLiteral("vareno_wiki_offline"));
    if (index_ && index_->langFallback)
        banner(QStringLiteral("translate"), t.t(QStringLiteral("lang_fallback")), QStringLiteral("vareno_wiki_lang_fallback"));
    noticeHolder_->setVisible(noticeColumn_->count() > 0);

    if (content_) {
        // The old content is deleted only once control is back in the event loop. Hidden now, it
        // takes no room beside the new content until then.
        content_->hide();
        content_->deleteLater();
    }
    content_ = buildContent();
    contentColumn_->addWidget(content_);
}

void VarenoWikiScreen::redrawTabs() {
    while (QLayoutItem* item = tabRow_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // During a first search the tabs stay until its results arrive, as results_ is still unset.
    const bool shown = index_.has_value() && !results_.has_value();
    tabScroll_->setVisible(shown);
    if (!shown) return;
    const WikiStrings t = texts();
    for (const QString& id : tabIds()) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("vareno_wiki_tab_") + id);
        const int count = index_->countFor(id);
        QString label = t.tab(id);
        // A button reads a single "&" as the mark of a shortcut key. "Q&A" has to be set as "Q&&A"
        // to be shown as "Q&A".
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        button->setText(label + (count > 0 ? QStringLiteral("  ") + QString::number(count) : QString()));
        button->setIcon(makeIcon(wikiTabIcon(id), 18, id == tab_ ? uiTheme().scheme.primary : Tone::slate500));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setChecked(id == tab_);
        button->setAutoRaise(true);
        button->setFont(uiFont(14, id == tab_ ? 600 : 400));
        button->setStyleSheet(
            id == tab_ ? QStringLiteral("QToolButton { color: %1; background: transparent; border: none; border-bottom: 2px solid %1;"
                                        " padding: 6px 10px; }")
                             .arg(uiTheme().scheme.primary.name())
                       : QStringLiteral("QToolButton { color: %1; background: transparent; border: none; padding: 6px 10px; }"
                                        "QToolButton:hover { background: %2; }")
                             .arg(Tone::slate600.name(), Tone::slate100.name()));
        connect(button, &QToolButton::clicked, this, [this, id] { selectTab(id); });
        tabRow_->addWidget(button);
    }
    tabRow_->addStretch();
}

// Builds a button with a menu of one choice. An empty `value` shows the label with an arrow; a set
// one shows the choice, so the label "Role" with "admin" named "Administrator" reads "Role:
// Administrator". A value that is not among the options is shown as its raw id.
QWidget* VarenoWikiScreen::filterChip(const QString& key, const QString& label, const QString& value,
                                      const QList<QPair<QString, QString>>& options, std::function<void(const QString&)> choose) {
    auto* chip = new QToolButton;
    chip->setObjectName(key);
    chip->setToolTip(label);
    QString shown = label;
    if (!value.isEmpty()) {
        QString optionLabel = value;
        for (const auto& o : options)
            if (o.first == value) optionLabel = o.second;
        shown = label + QStringLiteral(": ") + optionLabel;
    }
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    chip->setText(value.isEmpty() ? shown + QStringLiteral("  ▾") : shown);
    chip->setCheckable(true);
    chip->setChecked(!value.isEmpty());
    chip->setFont(uiFont(13));
    chip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 5px 10px; color: %2;"
                                       " background: white; }"
                                       "QToolButton:checked { background: %3; border-color: %4; }"
                                       "QToolButton::menu-indicator { image: none; width: 0; }")
                            .arg(Tone::slate200.name(), Tone::slate700.name(), Tone::accentTint.name(), Tone::accentBorder.name()));
    auto* menu = new QMenu(chip);
    // Captures copies, as the actions fire long after this method has returned. The menu is the
    // context of each connection, so they end together with it.
    const auto add = [menu, value, choose](const QString& v, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(v == value);
        QObject::connect(action, &QAction::triggered, menu, [choose, v] { choose(v); });
    };
    // The first entry carries the empty string, and choosing it removes the filter.
    add(QString(), texts().t(QStringLiteral("all")));
    for (const auto& o : options) add(o.first, o.second);
    // setMenu() does not take ownership; the menu is freed with the chip because the chip is its
    // parent.
    chip->setMenu(menu);
    chip->setPopupMode(QToolButton::InstantPopup);
    return chip;
}

void VarenoWikiScreen::redrawFilters() {
    QLayout* row = filterRow_->layout();
    while (QLayoutItem* item = row->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    filterScroll_->setVisible(index_.has_value());
    if (!index_) return;
    const WikiStrings t = texts();
    const QString lang = t.language();
    QPointer<VarenoWikiScreen> self(this);
    int chips = 0;
    // With a single screen there would be nothing to choose between, so the chip needs two; the
    // platform chip follows the same rule. The role chip appears from one role on.
    if (index_->screens.size() >= 2) {
        QList<QPair<QString, QString>> options;
        for (const WikiFacet& f : index_->screens) options.append({f.id, wiki_ ? wiki_->screenLabel(f.id, lang, index_) : f.id});
        row->addWidget(filterChip(QStringLiteral("vareno_wiki_filter_screen"), t.t(QStringLiteral("filter_screen")), screenFilter_,
                                  options, [self](const QString& v) {
                                      if (self) self->setScreenFilter(v);
                                  }));
        ++chips;
    }
    if (!index_->roles.isEmpty()) {
        QList<QPair<QString, QString>> options;
        for (const QString& r : index_->roles) options.append({r, t.t(QStringLiteral("role_") + r)});
        row->addWidget(filterChip(QStringLiteral("vareno_wiki_filter_role"), t.t(QStringLiteral("filter_role")), roleFilter_, options,
                                  [self](const QString& v) {
                                      if (self) self->setRoleFilter(v);
                                  }));
        ++chips;
    }
    if (index_->platforms.size() >= 2) {
        QList<QPair<QString, QString>> options;
        for (const QString& p : index_->platforms) options.append({p, t.t(QStringLiteral("platform_") + p)});
        row->addWidget(filterChip(QStringLiteral("vareno_wiki_filter_platform"), t.t(QStringLiteral("filter_platform")),
                                  platformFilter_, options, [self](const QString& v) {
                                      if (self) self->setPlatformFilter(v);
                                  }));
        ++chips;
    }
    // Looks at the filters and not at the chips. A platform filter set earlier can thus still be
    // cleared when a reloaded index has one platform and its chip is gone.
    if (!screenFilter_.isEmpty() || !roleFilter_.isEmpty() || !platformFilter_.isEmpty()) {
        auto* clear = new QToolButton;
        clear->setObjectName(QStringLiteral("vareno_wiki_filter_clear"));
        clear->setIcon(makeIcon(QStringLiteral("filter_alt_off"), 16, Tone::slate600));
        clear->setText(t.t(QStringLiteral("clear")));
        clear->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        clear->setAutoRaise(true);
        clear->setFont(uiFont(13));
        connect(clear, &QToolButton::clicked, this, [this] { clearFilters(); });
        row->addWidget(clear);
        ++chips;
    }
    // QLayout has no addStretch(). The cast holds because the constructor gives filterRow_ a
    // QHBoxLayout.
    static_cast<QHBoxLayout*>(row)->addStretch();
    filterScroll_->setFixedHeight(chips > 0 ? 52 : 4);
    // The row is as wide as its chips, so a narrow page scrolls it instead of squeezing them.
    filterRow_->setMinimumWidth(filterRow_->layout()->minimumSize().width());
}

// The order of the checks matters. A failed load() also leaves index_ empty, so the error must be
// tested first or the spinner would turn forever in its place. The builders further down can count
// on an index.
QWidget* VarenoWikiScreen::buildContent() {
    const WikiStrings t = texts();
    if (error_) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("vareno_wiki_error"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(24, 24, 24, 24);
        column->addStretch();
        auto* icon = new QLabel;
        icon->setPixmap(iconPixmap(QStringLiteral("cloud_off"), 40, Tone::slate400, icon->devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        QLabel* text = wikiLabel(t.t(QStringLiteral("error")), 15, 500, Tone::slate600);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* retry = new KButton(t.t(QStringLiteral("retry")), KButton::Kind::Outlined);
        retry->setObjectName(QStringLiteral("vareno_wiki_retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { fireAndForget(load()); });
        column->addWidget(retry, 0, Qt::AlignCenter);
        column->addStretch();
        return box;
    }
    if (!index_) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addStretch();
        column->addWidget(new Spinner(28), 0, Qt::AlignCenter);
        column->addStretch();
        return box;
    }
    if (searchMode()) return buildResults();
    if (tab_ == QLatin1String("news")) return buildNews();
    return buildTabList(tab_);
}

QWidget* VarenoWikiScreen::buildResults() {
    const WikiStrings t = texts();
    // An empty earlier result also shows the spinner while a new search runs. Otherwise the text
    // below would claim "no results" for the new query, which it reads from the field, before that
    // query has been answered.
    if (!results_ || (results_->isEmpty() && searching_)) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addStretch();
        column->addWidget(new Spinner(28), 0, Qt::AlignCenter);
        column->addStretch();
        return box;
    }
    if (results_->isEmpty()) return wikiEmptyText(t.t(QStringLiteral("no_results"), {{QStringLiteral("q"), query()}}),
                                                  QStringLiteral("vareno_wiki_no_results"));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("vareno_wiki_results"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 24);
    column->setSpacing(0);
    QLabel* count = wikiLabel(t.t(QStringLiteral("results"), {{QStringLiteral("n"), QString::number(results_->size())}}), 13, 500,
                              Tone::slate500);
    count->setContentsMargins(12, 4, 12, 4);
    column->addWidget(count);
    for (const WikiTopicCard& card : *results_) column->addWidget(new WikiTopicTile(card, wiki_, true, t));
    column->addStretch();
    scroll->setWidget(list);
    return scroll;
}

// The empty text goes inside the refresh area too, so a tab without cards can still be pulled to
// refresh.
QWidget* VarenoWikiScreen::buildTabList(const QString& tab) {
    const WikiStrings t = texts();
    auto* area = new RefreshArea;
    area->setObjectName(QStringLiteral("vareno_wiki_list_") + tab);
    QPointer<VarenoWikiScreen> self(this);
    // The lambda is no coroutine itself: it returns the task of load(), which holds its own
    // copies. The lambda may therefore go away while the load is still running.
    area->setOnRefresh([self]() -> QCoro::Task<void> {
        if (!self) return wikiNoRefresh();
        return self->load();
    });
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 24);
    column->setSpacing(0);
    const QList<WikiTopicCard> cards = tabCards(tab);
    if (cards.isEmpty()) {
        QWidget* empty = wikiEmptyText(t.t(QStringLiteral("empty")), QStringLiteral("vareno_wiki_empty"));
        empty->setMinimumHeight(260);
        column->addWidget(empty);
    } else if (tab == QLatin1String("screens") && screenFilter_.isEmpty()) {
        // Groups the cards by screen, in the order in which the screens first appear. Cards of
        // "home", "login", "home" give a heading "home" with two rows, then "login" with one. With
        // a screen filter set, the plain list below is used without headings.
        QStringList order;
        for (const WikiTopicCard& c : cards)
            if (!order.contains(c.topic)) order.append(c.topic);
        for (const QString& group : order) {
            QLabel* heading = wikiLabel(wiki_ ? wiki_->screenLabel(group, t.language(), index_) : group, 14, 700, uiTheme().scheme.primary);
            heading->setObjectName(QStringLiteral("vareno_wiki_group_") + group);
            heading->setContentsMargins(12, 12, 12, 4);
            column->addWidget(heading);
            for (const WikiTopicCard& c : cards)
                if (c.topic == group) column->addWidget(new WikiTopicTile(c, wiki_, false, t));
        }
    } else {
        for (const WikiTopicCard& c : cards) column->addWidget(new WikiTopicTile(c, wiki_, false, t));
    }
    column->addStretch();
    area->setContent(list);
    return area;
}

// The news come straight from the index, so the platform, role and screen filters do not change
// them.
QWidget* VarenoWikiScreen::buildNews() {
    const WikiStrings t = texts();
    if (!index_ || index_->news.isEmpty()) return wikiEmptyText(t.t(QStringLiteral("empty")), QStringLiteral("vareno_wiki_empty"));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("vareno_wiki_news"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(12, 8, 12, 24);
    column->setSpacing(10);
    QPointer<VarenoWiki> wiki = wiki_;
    for (const WikiNewsRelease& release : index_->news) {
        auto* head = new QHBoxLayout;
        head->addWidget(wikiLabel(t.t(QStringLiteral("version"), {{QStringLiteral("v"), release.version}}), 16, 700, Tone::ink, false));
        if (!release.date.isEmpty()) head->addWidget(wikiLabel(release.date, 12, 400, Tone::slate500, false), 0, Qt::AlignBottom);
        head->addStretch();
        column->addSpacing(6);
        column->addLayout(head);
        for (const WikiNewsItem& item : release.items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            // This name hides the method texts() inside the loop, which is why the strings are
            // taken from `t`.
            auto* texts = new QVBoxLayout;
            texts->setSpacing(4);
            const QColor colour = wikiNewsTypeColor(item.type);
            QColor tint = colour;
            tint.setAlphaF(0.12);
            auto* pill = new QLabel(t.t(QStringLiteral("news_") + item.type));
            pill->setFont(uiFont(12, 700));
            pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 2px 8px; }")
                                    .arg(colour.name(), tint.name(QColor::HexArgb)));
            texts->addWidget(pill, 0, Qt::AlignLeft);
            // Maximum keeps the pill from growing wider than its text.
            pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            texts->addWidget(new TextBlock(item.text, [] { return uiFont(14); }, Tone::ink, 1.4));
            texts->addStretch();
            row->addLayout(texts, 1);
            if (item.image) {
                auto* image = new WikiImage(*item.image, wiki, WikiImage::Fit::Cover);
                image->setFixedSize(84, 120);
                image->setCornerRadius(10);
                // Copied, since `item` points into index_, which a later load() replaces while
                // this picture can still be clicked.
                const QString src = *item.image;
                connect(image, &WikiImage::clicked, this, [this, wiki, src] { VarenoWikiNav::zoom(wiki, this, src); });
                row->addWidget(image, 0, Qt::AlignTop);
            }
            column->addLayout(row);
        }
    }
    column->addStretch();
    scroll->setWidget(list);
    return scroll;
}

}  // namespace quilta
