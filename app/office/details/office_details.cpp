/*
 * Opens the details of a character or room as a dialog or a sheet and keeps its content current.
 * openOfficeDetails wraps the view in a context of guarded callbacks, builds the body from it,
 * picks the layer by the view's width and links the two through a close callback and a property.
 * The body rebuilds its whole page from the content model whenever a tab is picked, a close
 * callback is set or the timer ticks on a live tab. A rebuild changes the content's size, and the
 * wide dialog answers the resulting layout request by measuring and placing its panel again.
 */
#include "office/details/office_details.h"

#include "office/details/details_widgets.h"
#include "office/details/office_details_hooks.h"
#include "office/view/office_view.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/icons.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta::office {

namespace {

// The property under which openOfficeDetails stores the body on its layer and officeDetailsBodyOf
// finds it again; both must use the same key.
constexpr const char* kBodyProperty = "officeDetailsBody";

// Paints a layer's panel in the dialog's colour (corners of radius 14; only the top ones for a
// sheet); answers true when it painted.
bool officePaintPanel(QWidget* panel, QEvent* event, bool topOnly) {
    // Any other event gets false, so the calling filter passes it on. After a paint the filter
    // returns true, which keeps the panel's own painting from covering this one.
    if (event->type() != QEvent::Paint) return false;
    QPainter p(panel);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1C, 0x18, 0x28));
    // For a sheet the rectangle reaches 14 px below the panel, so its lower rounded corners fall
    // outside and are clipped, leaving a straight bottom edge.
    p.drawRoundedRect(QRectF(panel->rect()).adjusted(0, 0, 0, topOnly ? 14 : 0), 14, 14);
    return true;
}

// The dialog over a wide view: 24 px from the window's edges, content at most 560 x 640, on a
// barrier of black at 60 %; the content scrolls beyond that.
class OfficeDetailsDialog : public Overlay {
public:
    OfficeDetailsDialog(QWidget* window, QWidget* content)
        : Overlay(window, Options{.barrierDismissible = true, .escapeDismisses = true, .scrim = QColor::fromRgba(0x99000000),
                                  .radius = 14}),
          content_(content) {
        setObjectName(QStringLiteral("office-details-dialog"));
        auto* lay = new QVBoxLayout(panel());
        lay->setContentsMargins(0, 0, 0, 0);
        scroll_ = new QScrollArea(panel());
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A dark scroll bar on the dark panel.
        scroll_->setStyleSheet(QStringLiteral(
            "QScrollArea { background: #1C1828; }"
            " QScrollBar:vertical { background: #1C1828; width: 10px; margin: 4px 2px 4px 0; border: none; }"
            " QScrollBar::handle:vertical { background: #4A4360; border-radius: 4px; min-height: 28px; }"
            " QScrollBar::handle:vertical:hover { background: #6B6384; }"
            " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
            " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
        scroll_->setWidget(content);
        lay->addWidget(scroll_);
        // The content is watched for layout requests and the panel for paint events; eventFilter
        // tells them apart by the watched object.
        content->installEventFilter(this);
        panel()->installEventFilter(this);
    }
    // The panel's place in a window of `window` size for content `natural` px high.
    static QRect placeIn(QSize window, int natural) {
        // In a window of 1000 x 800 with content 500 high, the width is min(560, 952) = 560 and
        // the height min(640, 752, 500) = 500, placed at (220, 150). The inner max keeps the size
        // from going negative in a tiny window.
        const int w = std::min(560, std::max(0, window.width() - 48));
        const int h = std::min({640, std::max(0, window.height() - 48), natural});
        return {(window.width() - w) / 2, (window.height() - h) / 2, w, h};
    }

    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void layoutPanel() override {
        // This must stay the same formula as in placeIn, because the height is measured for the
        // width the panel is about to get.
        const int w = std::min(560, std::max(0, width() - 48));
        QLayout* l = content_->layout();
        // What the content needs at this width: its height for the width, and never less than its
        // minimum (a panel a few pixels short shows a scroll bar with nothing more to show).
        int natural = l && l->hasHeightForWidth() ? l->totalHeightForWidth(w) : content_->sizeHint().height();
        if (l) natural = std::max(natural, l->totalMinimumSize().height());
        natural = std::max({natural, content_->minimumSizeHint().height(), 120});
        QRect r = placeIn(size(), natural);
        // Once open, the top stays where it is: a tab with more or less to show grows or shrinks
        // the dialog downwards, so the tab bar never moves under the pointer. A new window size
        // places it afresh.
        if (placedFor_ == size()) {
            // The room left runs from the kept top to 24 px above the window's bottom edge. In a
            // window 800 high, content of 300 is placed at 250; a later tab needing 700 gets
            // min(700, 526, 640) = 526 and scrolls the rest.
            const int room = std::max(0, height() - 24 - placedTop_);
            r = QRect(r.x(), placedTop_, r.width(), std::min({natural, room, 640}));
        } else {
            // Remembers the size and top of this placement, which later calls at the same window
            // size keep to.
            placedFor_ = size();
            placedTop_ = r.y();
        }
        panel()->setGeometry(r);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The request is not swallowed: after the panel has been placed, the event still goes on
        // to the content's own layout.
        if (watched == content_ && event->type() == QEvent::LayoutRequest) layoutPanel();
        if (watched == panel() && officePaintPanel(panel(), event, false)) return true;
        return Overlay::eventFilter(watched, event);
    }

private:
    QWidget* content_;
    QScrollArea* scroll_;
    // Starts as Qt's invalid size (-1, -1), which no real window size equals, so the first layout
    // always takes the fresh placement.
    QSize placedFor_;
    int placedTop_ = 0;
};

// The sheet under a narrow view: at most 0.78 of the window's height, the content scrolls beyond.
class OfficeDetailsSheet : public BottomSheet {
public:
    OfficeDetailsSheet(QWidget* window, QWidget* content) : BottomSheet(window, content, SheetOptions{}) {
        setObjectName(QStringLiteral("office-details-sheet"));
        panel()->installEventFilter(this);
    }

protected:
    void layoutPanel() override {
        BottomSheet::layoutPanel();
        const QRect g = panel()->geometry();
        const int cap = int(height() * 0.78);
        // The bottom edge stays and the top moves down. QRect::bottom() is the last row inside the
        // rectangle, hence the + 1: a sheet from 100 to 999 in a window 1000 high is capped at 780
        // and starts at 220.
        if (g.height() > cap) panel()->setGeometry(g.x(), g.bottom() + 1 - cap, g.width(), cap);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == panel() && officePaintPanel(panel(), event, true)) return true;
        return BottomSheet::eventFilter(watched, event);
    }
};

}  // namespace

OfficeDetailsContext officeDetailsContext(OfficeView* view) {
    OfficeDetailsContext c;
    // Without a view the context keeps its default values and none of the callbacks below are set.
    if (!view) return c;
    const OfficeScene& scene = view->scene();
    c.layer = scene.layer();
    c.sim = scene.sim();
    c.world = scene.world();
    c.worldDoc = scene.worldDoc();
    // The callbacks can be called after the view has gone, so each checks the guard and has a
    // fallback: the key itself as text, the room's key as its name, the system clock in UTC, or
    // false for a face that was not painted.
    QPointer<OfficeView> guard(view);
    c.tr = [guard](const QString& key, const OTrParams& params) { return guard ? guard->scene().tr(key, params) : key; };
    c.roomName = [guard](const ORoom& room) { return guard ? guard->scene().roomName(room) : room.key; };
    c.now = [guard] { return guard ? guard->scene().now() : QDateTime::currentDateTimeUtc(); };
    c.face = [guard](QPainter& p, const OActor& actor, QRectF box) {
        if (!guard) return false;
        guard->paintAvatar(p, guard->scene().cardOf(&actor, nullptr), box);
        return true;
    };
    c.baseUrl = view->host().baseUrl;
    c.select = [guard](const OActorP& actor) {
        // Passes the scene's current watch() back in, so that choosing a character here does not
        // replace it.
        if (guard) guard->scene().select(actor, guard->scene().watch());
    };
    return c;
}

// ---- the body

OfficeDetailsBody::OfficeDetailsBody(OfficeDetailsContext ctx, OActorP actor, ORoom* room, QWidget* parent)
    : QWidget(parent), content_(std::move(ctx), std::move(actor), room) {
    setObjectName(QStringLiteral("office-details"));
    lay_ = new QVBoxLayout(this);
    lay_->setContentsMargins(18, 14, 18, 18);
    lay_->setSpacing(0);
    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &OfficeDetailsBody::tick);
    timer_->start();
    // This first build runs before setView and setClose can be called, so it has neither a view
    // nor a close callback set through them.
    rebuild();
}

void OfficeDetailsBody::setClose(std::function<void()> close) {
    content_.ctx().close = std::move(close);
    // The rebuild also matters for the view: openOfficeDetails calls setView first, so this is the
    // build that hands the view to a task's control section.
    rebuild();
}

void OfficeDetailsBody::pick(const QString& id) {
    tab_ = id;
    rebuild();
}

void OfficeDetailsBody::tick() {
    // Skipping hidden ticks also spares the work of a rebuild while nobody can see it; the timer
    // keeps running and picks up again once the body is visible.
    if (!isVisible()) return;  // closing, or not shown yet
    if (tab_ == u"summary" || tab_ == u"now") rebuild();
}

QStringList OfficeDetailsBody::shownTexts() const {
    QStringList out;
    for (const OElem& e : shown_) out << e.texts();
    return out;
}

void OfficeDetailsBody::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x1C, 0x18, 0x28));
}

void OfficeDetailsBody::rebuild() {
    ++builds_;
    const std::vector<OTab> tabs = content_.tabs();
    tabIds_.clear();
    for (const OTab& t : tabs) tabIds_ << t.id;
    // The set of tabs can change between builds. If "now" was shown and is no longer offered, the
    // first tab takes its place; the same fallback catches an unknown id given to pick(). With no
    // tabs at all, tab_ keeps its value and nothing is shown.
    if (!tabIds_.contains(tab_) && !tabs.empty()) tab_ = tabs.front().id;
    shown_.clear();
    for (const OTab& t : tabs)
        if (t.id == tab_) shown_ = t.elems;

    // The old page goes after the event that asked for the rebuild (a tab label's click).
    if (page_) {
        // Hiding it at once matters because deletion waits for the event loop: layouts skip hidden
        // widgets, so the old page takes no room beside the new one in the meantime.
        page_->hide();
        page_->deleteLater();
    }
    page_ = new QWidget(this);
    auto* lay = new QVBoxLayout(page_);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // Header: picture, kicker over title, the data badge, the close button.
    const OHeader h = content_.header();
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    head->addWidget(new OfficeDetailsAvatar(h.actor, h.badge, 46, OfficeAvatarSource{content_.ctx().baseUrl, content_.ctx().face}, page_), 0, Qt::AlignVCenter);
    head->addSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* kicker = new QLabel(h.kicker, page_);
    kicker->setObjectName(QStringLiteral("office-details-kicker"));
    // Plain text turns off QLabel's own detection of rich text, so a name containing angle
    // brackets is shown literally.
    kicker->setTextFormat(Qt::PlainText);
    kicker->setFont(officeDetailsFont(12));
    kicker->setStyleSheet(QStringLiteral("color: #B9B2CC; background: transparent;"));
    auto* title = new QLabel(h.title, page_);
    title->setObjectName(QStringLiteral("office-details-title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(officeDetailsFont(19, 800));
    title->setStyleSheet(QStringLiteral("color: #FFE9B8; background: transparent;"));
    titles->addWidget(kicker);
    titles->addWidget(title);
    head->addLayout(titles, 1);
    auto* badge = new QLabel(content_.copyText(QStringLiteral("real_data")), page_);
    badge->setObjectName(QStringLiteral("office-details-badge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setFont(officeDetailsFont(11, 800));
    badge->setStyleSheet(QStringLiteral("color: #FFC37A; background: #3A2A12; border: 1px solid #FF9F43; border-radius: 6px; padding: 3px 8px;"));
    head->addWidget(badge, 0, Qt::AlignVCenter);
    head->addSpacing(6);
    auto* close = new QToolButton(page_);
    close->setObjectName(QStringLiteral("office-details-close"));
    close->setIcon(makeIcon(QStringLiteral("close"), 22, QColor(255, 255, 255, 178)));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setAccessibleName(QStringLiteral("close"));
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(close, &QToolButton::clicked, this, [this] {
        // The callback is looked up at the click, not captured when the button is made, and an
        // unset one makes the button do nothing.
        if (content_.ctx().close) content_.ctx().close();
    });
    head->addWidget(close, 0, Qt::AlignVCenter);
    lay->addLayout(head);
    lay->addSpacing(8);

    std::vector<std::pair<QString, QString>> labels;
    // The label's text key is built from the tab id: "now" becomes "ov3_tab_now". A new tab id
    // therefore needs a text under its own key.
    for (const OTab& t : tabs) labels.emplace_back(t.id, content_.copyText(QStringLiteral("ov3_tab_") + t.id));
    lay->addWidget(new OfficeTabBar(labels, tab_, [this](const QString& id) { pick(id); }, page_));
    lay->addSpacing(6);

    const OfficeDetailsHooks::ControlSection& hook = OfficeDetailsHooks::controlSection();
    OfficeView* view = view_;
    addOfficeElems(lay, shown_, OfficeAvatarSource{content_.ctx().baseUrl, content_.ctx().face}, [hook, view](const QJsonObject& task, QWidget* parent) -> QWidget* {
        // With no section installed the answer is null and the task has no control widget from
        // here.
        return hook ? hook(view, task, parent) : nullptr;
    });
    // The stretch takes any surplus height, so short content stays at the top instead of spreading
    // out.
    lay->addStretch(1);
    lay_->addWidget(page_);
    // Showing the page makes Qt send this widget a layout request, the event the wide dialog's
    // filter waits for to fit its panel to the new content.
    page_->show();
    updateGeometry();
}

// ---- opening

Overlay* openOfficeDetails(OfficeView* view, OActorP actor, ORoom* room, qint64 t0) {
    // At least one of actor and room is needed. When both are given the actor wins, since the room
    // is then passed on as null.
    if (!view || (!actor && !room)) return nullptr;
    QWidget* window = view->window();
    if (!window) return nullptr;
    auto* body = new OfficeDetailsBody(officeDetailsContext(view), actor, actor ? nullptr : room);
    // Must come before setClose, whose rebuild is the first one to use the view.
    body->setView(view);
    Overlay* layer = nullptr;
    // The view's width decides, not the window's: a narrow view inside a wide window still gets
    // the sheet, although either layer covers the window.
    if (view->scene().size().width() >= 720) {
        layer = new OfficeDetailsDialog(window, body);
    } else {
        layer = new OfficeDetailsSheet(window, body);
    }
    layer->setProperty(kBodyProperty, QVariant::fromValue<QObject*>(body));
    QPointer<Overlay> guard(layer);
    body->setClose([guard] {
        // The guard covers a layer already deleted, and isClosing() keeps a second click during
        // the closing from starting it again.
        if (guard && !guard->isClosing()) guard->close();
    });
    layer->open();
    // The time from the tap to the dialog, measured after the next frame.
    if (t0 > 0) view->measureTapToDialog(t0);
    return layer;
}

OfficeDetailsBody* officeDetailsBodyOf(Overlay* layer) {
    if (!layer) return nullptr;
    // A layer without the property, or one whose object is of another type, gives null, because
    // qobject_cast accepts null and checks the type.
    return qobject_cast<OfficeDetailsBody*>(layer->property(kBodyProperty).value<QObject*>());
}

}  // namespace quilta::office
