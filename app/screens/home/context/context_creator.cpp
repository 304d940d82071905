// The sheet that starts a supplier conversation.
#include "screens/home/context/context_creator.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_menu.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

// Heights and gaps in pixels. The row height is multiplied by the text factor where it is used;
// the chip sizes are used as they stand.
constexpr double kDemandRowH = 48;
constexpr double kChipH = 28;
constexpr double kChipGap = 6;
constexpr double kChipPad = 10;

// Shared by the sheet's scrolling body and the results box inside it, so both get the same thin
// scroll bar.
const QString kCreatorScrollStyle = QStringLiteral(
    "QScrollArea { background: transparent; border: none; }"
    " QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
    " QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 24px; }"
    " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }");

// Functions instead of constants, so each measurement and paint asks uiFont() anew and no font is
// kept from start-up.
QFont demandTitleFont() { return uiFont(14, 600); }
QFont demandSubFont() { return uiFont(12); }
QFont memberChipFont() { return uiFont(12.5, 500); }

QLabel* creatorLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(12, 600));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Tone::slate600);
    label->setPalette(pal);
    return label;
}

QWidget* creatorDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    // A bare QWidget draws nothing by itself; the fill flag together with the Window colour is
    // what makes this line visible.
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, Tone::slate200);
    line->setPalette(pal);
    return line;
}

}  // namespace

// ---- Rules -----------------------------------------------------------------------------------

QString demandText(const QJsonValue& value) {
    // Null, missing and the literal text "null" all become an empty string, so callers need a
    // single isEmpty() test to know that a field has no value.
    if (value.isNull() || value.isUndefined()) return {};
    const QString text = asStr(value);
    return text == QLatin1String("null") ? QString() : text;
}

// Joins code and title, for example "A-12" and "Bolts" to "A-12 · Bolts". The separator is added
// whether or not both parts have text.
QString demandTitleLine(const QJsonObject& demand) {
    return demandText(demand.value(QLatin1String("code"))) + QStringLiteral(" · ") +
           demandText(demand.value(QLatin1String("title")));
}

// The client's name wins; the status stands in only when there is no name. When both are empty the
// result is empty and the row drops its second line.
QString demandSubtitle(const QJsonObject& demand) {
    const QString client = demandText(demand.value(QLatin1String("client_name")));
    return client.isEmpty() ? demandText(demand.value(QLatin1String("status"))) : client;
}

// Both type and id must agree, so id 7 of one type differs from id 7 of another. The remaining
// fields are ignored, which lets a chosen demand be recognised after its title or status changed.
bool sameDemand(const QJsonObject& a, const QJsonObject& b) {
    return demandText(a.value(QLatin1String("type"))) == demandText(b.value(QLatin1String("type"))) &&
           demandText(a.value(QLatin1String("id"))) == demandText(b.value(QLatin1String("id")));
}

// Leaves out bots and guests, then sorts by name. The comparison goes by character code, so "Zoe"
// comes before "ana"; the stable sort keeps people with equal names in the engine's order.
QList<ChatUser> contextColleagues(const QList<ChatUser>& contacts) {
    QList<ChatUser> out;
    for (const ChatUser& u : contacts)
        if (!u.isBot() && !u.isGuest()) out.append(u);
    std::stable_sort(out.begin(), out.end(), [](const ChatUser& a, const ChatUser& b) { return a.name() < b.name(); });
    return out;
}

// ---- ContextDemandRow ------------------------------------------------------------------------

ContextDemandRow::ContextDemandRow(const QJsonObject& demand, bool chosen, QWidget* parent)
    : QWidget(parent), demand_(demand), chosen_(chosen) {
    setObjectName(QStringLiteral("context-demand-row"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Read once, at construction; a row picks up a new text size when rebuildResults() creates it
    // again.
    setFixedHeight(int(kDemandRowH * textFactor()));
}

QSize ContextDemandRow::sizeHint() const { return QSize(320, int(kDemandRowH * textFactor())); }

void ContextDemandRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // The chosen tint wins over the hover tint. The rectangle is one pixel short at top and
    // bottom, so two tinted neighbours stay visibly apart.
    if (chosen_ || hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(chosen_ ? Tone::accentTint : Tone::slate50);
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 8, 8);
    }
    const double glyph = 15;
    paintIcon(p, QRectF(10, (height() - glyph) / 2, glyph, glyph),
              chosen_ ? QStringLiteral("check_circle") : QStringLiteral("assignment"), Tone::accent, glyph);
    // The text starts after margin, icon and gap: 10 + 15 + 10 = 35. With 10 kept free on the
    // right, a row 320 wide leaves 275 for the text, and longer lines are elided.
    const double x = 10 + glyph + 10;
    const double tw = width() - x - 10;
    const QFont tf = demandTitleFont();
    const QFont sf = demandSubFont();
    const double th = lineHeight(tf);
    const QString sub = demandSubtitle(demand_);
    const double sh = sub.isEmpty() ? 0 : lineHeight(sf);
    // Centres the two lines as one block. In a row 48 high with lines of 20 and 17, the block
    // starts at 5.5; without a subtitle sh is 0 and the title is centred alone.
    const double top = (height() - th - sh) / 2;
    p.setFont(tf);
    p.setPen(Tone::ink);
    p.drawText(QRectF(x, top, tw, th), Qt::AlignLeft | Qt::AlignVCenter, elide(tf, demandTitleLine(demand_), tw));
    if (!sub.isEmpty()) {
        p.setFont(sf);
        p.setPen(Tone::slate500);
        p.drawText(QRectF(x, top + th, tw, sh), Qt::AlignLeft | Qt::AlignVCenter, elide(sf, sub, tw));
    }
}

void ContextDemandRow::mouseReleaseEvent(QMouseEvent* event) {
    // The release must still be inside the row, so a user can press, drag away and let go without
    // choosing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void ContextDemandRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void ContextDemandRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- ContextMemberChips ----------------------------------------------------------------------

ContextMemberChips::ContextMemberChips(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("context-members"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets the layout ask heightForWidth(), since the number of chip rows depends on the width the
    // form gives. Without this flag the height would come from sizeHint() at its own width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTextScale(this);
}

void ContextMemberChips::setPeople(const QList<ChatUser>& people, const QList<qint64>& chosen) {
    people_ = people;
    chosen_ = chosen;
    // A new list can wrap into a different number of rows, so the layout has to ask for the height
    // again; update() covers a change of the chosen chips, which alters colours only.
    updateGeometry();
    update();
}

// Places one rectangle per person, in the order of people_. Height, painting and hit testing all
// use this method, so the index of a rectangle is also the index of its person and a click lands
// on the chip that was drawn there.
QList<QRectF> ContextMemberChips::chipRects(double width) const {
    QList<QRectF> out;
    const QFont f = memberChipFont();
    const double avatar = avatarMetrics(AvatarSize::xs).diameter;
    double x = 0, y = 0;
    for (const ChatUser& u : people_) {
        // Adds left padding, avatar, gap, name and right padding. The cap at the full width keeps
        // a long name within the widget, and painting elides it.
        const double w = std::min(width, 4 + avatar + 6 + textWidth(f, u.name()) + kChipPad);
        // Wraps when the chip would cross the edge. At width 300, chips of 120, 130 and 90 start
        // at 0, 126 and 262; the third would end at 352, so it moves to x = 0, y = 34. The test on
        // x keeps a chip as wide as the widget from leaving an empty row before it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kChipH + kChipGap;
        }
        out.append(QRectF(x, y, w, kChipH));
        x += w + kChipGap;
    }
    return out;
}

int ContextMemberChips::heightForWidth(int width) const {
    const QList<QRectF> rects = chipRects(width);
    // Rows only grow downwards, so the last chip's bottom is the total height: 28 for one row, 34
    // + 28 = 62 for two. With no people the widget needs no height.
    return rects.isEmpty() ? 0 : int(std::ceil(rects.last().bottom()));
}

QSize ContextMemberChips::sizeHint() const {
    // Before the first layout the width may be tiny and would wrap each chip; 320 is the least
    // width used for the estimate.
    const int w = std::max(width(), 320);
    return QSize(w, heightForWidth(w));
}

void ContextMemberChips::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QList<QRectF> rects = chipRects(width());
    const QFont f = memberChipFont();
    const double avatar = avatarMetrics(AvatarSize::xs).diameter;
    for (int i = 0; i < rects.size(); ++i) {
        const ChatUser& u = people_[i];
        const bool on = chosen_.contains(u.id());
        // Half a pixel inwards on each side, so the one-pixel outline falls on whole pixels and is
        // not cut off at the widget's edge.
        const QRectF r = rects[i].adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(on ? Tone::accentBorder : Tone::slate200, 1));
        p.setBrush(on ? Tone::accentTint : QColor(Qt::white));
        p.drawRoundedRect(r, kChipH / 2, kChipH / 2);
        AvatarSpec a;
        a.avatarUrl = u.avatarUrl();
        a.name = u.name();
        a.seed = u.id();
        a.size = AvatarSize::xs;
        paintAvatar(p, QPointF(r.left() + 4, r.top() + (kChipH - avatar) / 2), a, avatarPhoto(a, devicePixelRatioF()));
        p.setFont(f);
        p.setPen(on ? Tone::accentStrong : Tone::ink);
        // Starts where the avatar and its gap end and stops 5 before the chip's right edge, half
        // of the padding counted in chipRects().
        const QRectF text(r.left() + 4 + avatar + 6, r.top(), r.width() - avatar - 10 - kChipPad / 2, kChipH);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, elide(f, u.name(), text.width()));
    }
}

void ContextMemberChips::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Recomputed from the current width, as in painting. The chips do not overlap, so one release
    // toggles at most one person, and a click in a gap toggles nobody.
    const QList<QRectF> rects = chipRects(width());
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(event->position())) emit toggled(people_[i].id());
}

// ---- ContextCreator --------------------------------------------------------------------------

ContextCreator::ContextCreator(ChatController& engine, const QString& sector, QWidget* parent)
    : QWidget(parent), engine_(&engine), sector_(sector) {
    // The widgets are built once here; later changes of state reach them through refresh() and
    // refreshPeople().
    setObjectName(QStringLiteral("context-creator"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QWidget(this);
    auto* headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(16, 4, 8, 12);
    headRow->setSpacing(12);
    auto* glyph = new QLabel(header);
    glyph->setFixedSize(36, 36);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(iconPixmap(QStringLiteral("assignment"), 20, Tone::accent, devicePixelRatioF()));
    glyph->setStyleSheet(QStringLiteral("background: #EFF6FF; border-radius: 12px;"));
    headRow->addWidget(glyph);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(1);
    auto* title = new QLabel(w(QStringLiteral("context_create_title")), header);
    title->setFont(uiFont(14, 600));
    auto* hint = new QLabel(w(QStringLiteral("context_create_hint")), header);
    hint->setFont(uiFont(12));
    QPalette hintPal = hint->palette();
    hintPal.setColor(QPalette::WindowText, Tone::slate500);
    hint->setPalette(hintPal);
    titles->addWidget(title);
    titles->addWidget(hint);
    headRow->addLayout(titles, 1);
    auto* close = new IconBtn(QStringLiteral("close"), header);
    close->setObjectName(QStringLiteral("context-creator-close"));
    close->setToolTip(quilta::tr(QStringLiteral("Fechar"), QStringLiteral("閉じる"), QStringLiteral("Close")));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // The sheet does not close itself: it asks its host through this callback, which may be
        // unset.
        if (onClose_) onClose_();
    });
    headRow->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);
    column->addWidget(creatorDivider(this));

    // Body.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("context-creator-body"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(kCreatorScrollStyle);
    auto* body = new QWidget();
    body->setAutoFillBackground(false);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(0);

    form->addWidget(creatorLabel(w(QStringLiteral("context_sector")), body));
    form->addSpacing(6);
    // The first string of each pair is the value that chooseSector() stores and the search sends;
    // the second is only the label.
    sectors_ = new FilterChips({{QStringLiteral("all"), w(QStringLiteral("context_sector_all"))},
                                {QStringLiteral("zr"), w(QStringLiteral("context_sector_zr"))},
                                {QStringLiteral("quotes"), w(QStringLiteral("context_sector_quotes"))},
                                {QStringLiteral("production"), w(QStringLiteral("context_sector_production"))}},
                               sector_, body);
    sectors_->setObjectName(QStringLiteral("context-creator-sectors"));
    connect(sectors_, &FilterChips::chosen, this, &ContextCreator::chooseSector);
    form->addWidget(sectors_);
    form->addSpacing(16);

    form->addWidget(creatorLabel(w(QStringLiteral("context_demand")), body));
    form->addSpacing(6);
    search_ = new SearchField(w(QStringLiteral("context_ticket_search")), body);
    search_->setObjectName(QStringLiteral("context-creator-search"));
    connect(search_, &QLineEdit::textChanged, this, &ContextCreator::setQuery);
    form->addWidget(search_);
    form->addSpacing(8);

    // The chosen demand when no result shows it.
    selectedLine_ = new QWidget(body);
    selectedLine_->setObjectName(QStringLiteral("context-creator-selected"));
    selectedLine_->setStyleSheet(QStringLiteral("#context-creator-selected { background: #EFF6FF; border-radius: 8px; }"));
    auto* selRow = new QHBoxLayout(selectedLine_);
    selRow->setContentsMargins(10, 4, 4, 4);
    selRow->setSpacing(8);
    auto* selGlyph = new QLabel(selectedLine_);
    selGlyph->setPixmap(iconPixmap(QStringLiteral("check_circle"), 15, Tone::accent, devicePixelRatioF()));
    selRow->addWidget(selGlyph);
    selectedText_ = new QLabel(selectedLine_);
    selectedText_->setFont(uiFont(13, 600));
    // The title comes from the server, so plain text keeps any markup in it from being
    // interpreted.
    selectedText_->setTextFormat(Qt::PlainText);
    selRow->addWidget(selectedText_, 1);
    auto* clear = new IconBtn(QStringLiteral("close"), selectedLine_);
    clear->setObjectName(QStringLiteral("context-creator-clear"));
    clear->setBoxSize(28);
    clear->setIconPx(16);
    clear->setToolTip(quilta::tr(QStringLiteral("Limpar seleção"), QStringLiteral("選択を解除"), QStringLiteral("Clear selection")));
    connect(clear, &QAbstractButton::clicked, this, &ContextCreator::clearSelection);
    selRow->addWidget(clear);
    // Hidden until refresh() finds a chosen demand that the visible list does not show.
    selectedLine_->hide();
    form->addWidget(selectedLine_);
    form->addSpacing(6);

    // The results box.
    resultsStack_ = new QStackedWidget();
    auto* spinnerHolder = new QWidget();
    auto* spinRow = new QVBoxLayout(spinnerHolder);
    spinRow->setContentsMargins(24, 24, 24, 24);
    auto* spinner = new Spinner(17, Tone::accent, spinnerHolder);
    spinner->setObjectName(QStringLiteral("context-creator-spinner"));
    spinRow->addWidget(spinner, 0, Qt::AlignCenter);
    // The order of the pages matters: refresh() selects them by number, 0 for this spinner and 1
    // for the results.
    resultsStack_->addWidget(spinnerHolder);
    resultsScroll_ = new QScrollArea();
    resultsScroll_->setFrameShape(QFrame::NoFrame);
    resultsScroll_->setWidgetResizable(true);
    resultsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resultsList_ = new QWidget();
    resultsList_->setObjectName(QStringLiteral("context-creator-results"));
    resultsLayout_ = new QVBoxLayout(resultsList_);
    resultsLayout_->setContentsMargins(4, 4, 4, 4);
    resultsLayout_->setSpacing(0);
    resultsScroll_->setWidget(resultsList_);
    // The card paints the box's white; setWidget turned the list's own background on.
    resultsList_->setAutoFillBackground(false);
    resultsScroll_->viewport()->setAutoFillBackground(false);
    resultsScroll_->setStyleSheet(kCreatorScrollStyle);
    resultsStack_->addWidget(resultsScroll_);
    auto* box = new KCard(resultsStack_, QMargins(0, 0, 0, 0), QMargins(), Qt::white, body);
    box->setObjectName(QStringLiteral("context-creator-box"));
    form->addWidget(box);
    form->addSpacing(16);

    form->addWidget(creatorLabel(w(QStringLiteral("context_participants")), body));
    form->addSpacing(2);
    auto* participantsHint = new QLabel(w(QStringLiteral("context_participants_hint")), body);
    participantsHint->setWordWrap(true);
    participantsHint->setFont(uiFont(11));
    QPalette ph = participantsHint->palette();
    ph.setColor(QPalette::WindowText, Tone::slate500);
    participantsHint->setPalette(ph);
    form->addWidget(participantsHint);
    form->addSpacing(8);
    memberChips_ = new ContextMemberChips(body);
    connect(memberChips_, &ContextMemberChips::toggled, this, &ContextCreator::toggleMember);
    form->addWidget(memberChips_);

    errorBox_ = new QLabel(body);
    errorBox_->setObjectName(QStringLiteral("context-creator-error"));
    errorBox_->setWordWrap(true);
    errorBox_->setTextFormat(Qt::PlainText);
    errorBox_->setFont(uiFont(13));
    errorBox_->setStyleSheet(QStringLiteral(
        "#context-creator-error { color: #B91C1C; background: #FEF2F2; border: 1px solid #FECACA;"
        " border-radius: 8px; padding: 10px; }"));
    errorBox_->hide();
    form->addSpacing(12);
    form->addWidget(errorBox_);
    form->addStretch(1);
    scroll->setWidget(body);
    // As with the results list, setWidget() turned the background on, so switching it off has to
    // be repeated after that call.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Actions.
    column->addWidget(creatorDivider(this));
    auto* actions = new QWidget(this);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(16, 10, 16, 10);
    actionRow->setSpacing(8);
    actionRow->addStretch(1);
    cancelButton_ = new KButton(w(QStringLiteral("cancel")), KButton::Kind::Text, actions);
    cancelButton_->setObjectName(QStringLiteral("context-creator-cancel"));
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });
    actionRow->addWidget(cancelButton_);
    createButton_ = new KButton(w(QStringLiteral("context_create")), KButton::Kind::Filled, actions);
    createButton_->setObjectName(QStringLiteral("context-creator-create"));
    createButton_->setIconName(QStringLiteral("add"));
    connect(createButton_, &QAbstractButton::clicked, this, &ContextCreator::create);
    actionRow->addWidget(createButton_);
    // A child of the button outside any layout; refresh() sets its position by hand next to the
    // label.
    createSpinner_ = new Spinner(14, Qt::white, createButton_);
    createSpinner_->setObjectName(QStringLiteral("context-creator-creating"));
    createSpinner_->hide();
    column->addWidget(actions);

    // People who arrive or leave while the sheet is open show up in the chips at once.
    connect(&engine.contacts, &ObservableBase::changed, this, &ContextCreator::refreshPeople);
    refreshPeople();
    refresh();
    // The first search, with the empty query.
    scheduleSearch();
}

ContextCreator::~ContextCreator() = default;

// The same height rule as below, asked for a width of 520.
QSize ContextCreator::sizeHint() const { return QSize(520, heightForWidth(520)); }

int ContextCreator::heightForWidth(int) const {
    // The sheet opens at a fixed share of the window, whatever the results: the body scrolls.
    const QWidget* host = window();
    // 720 by 720 stands in until the sheet sits inside another window. Measuring itself would make
    // its height depend on its own height.
    const double H = host && host != this ? host->height() : 720;
    const double W = host && host != this ? host->width() : 720;
    double h = 0;
    // In a window 1000 high the dialog gets min(850, 936) - 12 = 838 and the bottom sheet min(920,
    // 960) - 22 = 898. The fixed margins take over in low windows, where the percentage would
    // leave too little space around the sheet.
    if (useDesktopMenusForWidth(W)) h = std::min(H * 0.85, H - 64) - 12;   // the centred dialog
    else h = std::min(H * 0.92, H - 40) - 22;                              // the bottom sheet, below its handle
    // Never below 240: a dialog window 300 high works out at 224 and is raised to 240.
    return int(std::max(240.0, std::floor(h)));
}

void ContextCreator::paintEvent(QPaintEvent*) {}

// Gives -1 both when nothing is chosen and when the chosen demand is not among the results;
// refresh() tells the two apart by testing selected_ as well.
int ContextCreator::selectedIndex() const {
    if (!selected_) return -1;
    for (int i = 0; i < results_.size(); ++i)
        if (sameDemand(results_[i], *selected_)) return i;
    return -1;
}

QList<ContextDemandRow*> ContextCreator::resultRows() const {
    // Direct children only, which is where rebuildResults() puts the rows.
    return resultsList_->findChildren<ContextDemandRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void ContextCreator::chooseSector(const QString& sector) {
    sector_ = sector;
    sectors_->setSelected(sector);
    // The choice belonged to the former sector, so it is dropped at once, before the delayed
    // search brings the new list. The query and the chosen members stay.
    selected_.reset();
    refresh();
    scheduleSearch();
}

// Serves both typing and calls from code. When the text differs, the field is changed first and
// its signal calls this method again; that second pass finds equal texts, stores the query and
// schedules one search.
void ContextCreator::setQuery(const QString& query) {
    if (search_->text() != query) {
        search_->setText(query);  // comes back here through textChanged
        return;
    }
    query_ = query;
    scheduleSearch();
}

void ContextCreator::chooseResult(int index) {
    if (index < 0 || index >= results_.size()) return;
    // Keeps a copy of the demand instead of its index, so the choice survives when a later search
    // replaces results_.
    selected_ = results_[index];
    refresh();
}

void ContextCreator::clearSelection() {
    selected_.reset();
    refresh();
}

void ContextCreator::toggleMember(qint64 userId) {
    // Newly chosen people go to the end, so members_ keeps the order of choosing. It is passed on
    // as it stands when the conversation is created.
    if (members_.contains(userId)) members_.removeAll(userId);
    else members_.append(userId);
    refreshPeople();
}

void ContextCreator::create() {
    // The same condition that enables the button, tested again for calls that do not come through
    // it.
    if (!canCreate()) return;
    fireAndForget(runCreate());
}

// Puts a delay between a keystroke and the request. The query and the sector are read when the
// timer fires, not when it is set, so the search uses the latest values.
void ContextCreator::scheduleSearch() {
    QPointer<ContextCreator> self(this);
    searchTimer_ = Clock::I().startTimer(kSearchDelayMs, [self] {
        if (self) fireAndForget(self->runSearch());
    });
}

QCoro::Task<void> ContextCreator::runSearch() {
    QPointer<ContextCreator> self(this);
    QPointer<ChatController> engine = engine_;
    if (!engine) co_return;
    // Gives each search its own number. If search 1 for "ab" is still waiting when search 2 for
    // "abc" starts, searchSeq_ is 2 and the reply to search 1 is dropped, in whichever order the
    // replies arrive.
    const int seq = ++searchSeq_;
    searching_ = true;
    refresh();
    // Copied before the wait, because the user may go on typing or change the sector while the
    // request runs.
    const QString q = query_;
    const QString sector = sector_;
    bool failed = false;
    QList<QJsonObject> found;
    try {
        found = co_await engine->contextStore().search(q, sector);
    } catch (...) {
        // Only noted here, so that a late failure passes the same test as a late result and cannot
        // put an error over a newer search.
        failed = true;
    }
    // Dropped when the sheet closed meanwhile, or when a later search has started.
    if (!self || seq != self->searchSeq_) co_return;
    if (failed) {
        // The earlier results stay in the list below the message; only a successful search
        // replaces them.
        self->error_ = w(QStringLiteral("context_error"));
    } else {
        self->results_ = found;
        self->error_.reset();
        // The chosen demand follows its own entry in the new results.
        const int kept = self->selectedIndex();
        if (kept >= 0) self->selected_ = self->results_[kept];
    }
    // Reached by the latest search alone. A dropped one leaves the flag set, so the spinner keeps
    // turning for the search that replaced it.
    self->searching_ = false;
    self->refresh();
}

QCoro::Task<void> ContextCreator::runCreate() {
    QPointer<ContextCreator> self(this);
    QPointer<ChatController> engine = engine_;
    // The checks are made again inside the coroutine; creating_ is set right after them and before
    // the wait, so a second click cannot send a second request.
    if (!engine || !selected_ || creating_) co_return;
    creating_ = true;
    error_.reset();
    refresh();
    const QString type = demandText(selected_->value(QLatin1String("type")));
    // Goes through an integer, so a numeric id and one sent as text give the same decimal string.
    const QString id = QString::number(asInt(selected_->value(QLatin1String("id"))));
    const QList<qint64> members = members_;
    std::optional<qint64> created;
    try {
        created = co_await engine->contextStore().create(type, id, members);
    } catch (const ApiException& e) {
        // The refusal is shown in the sheet, and the choice and the members remain for another
        // try. An existing conversation gets its own wording; other refusals show the server's
        // message, or the exception's text when that message is empty.
        if (self) {
            if (e.code() == QLatin1String("context_already_exists")) self->error_ = w(QStringLiteral("context_exists"));
            else self->error_ = e.message().isEmpty() ? e.text() : e.message();
        }
    } catch (...) {
        // For an unexpected exception the button is freed first, since the lines after this block
        // are skipped, and the exception then goes on to the caller.
        if (self) {
            self->creating_ = false;
            self->refresh();
        }
        throw;
    }
    if (!self) co_return;
    // The sheet is put back in order before the callback, which comes last because the host may
    // close the sheet in it. After a refusal created is empty and the callback is not called.
    self->creating_ = false;
    self->refresh();
    if (created && self->onCreated_) self->onCreated_(*created);
}

void ContextCreator::refreshPeople() {
    // Without an engine the chips are simply empty.
    const QList<ChatUser> people = engine_ ? contextColleagues(engine_->contacts.value()) : QList<ChatUser>();
    memberChips_->setPeople(people, members_);
}

void ContextCreator::rebuildResults() {
    // Deleted at once, not later, so resultRows() never returns rows of the former list. The loop
    // below then clears what is left in the layout, such as the "no results" label.
    for (ContextDemandRow* row : resultRows()) delete row;
    while (QLayoutItem* item = resultsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Found again for each build, because the chosen demand can stand at another position in new
    // results, or be absent.
    const int chosen = selectedIndex();
    for (int i = 0; i < results_.size(); ++i) {
        auto* row = new ContextDemandRow(results_[i], i == chosen, resultsList_);
        // The index is captured by value and refers to the results_ this list was built from; new
        // results bring new rows, which keeps the two in step.
        connect(row, &ContextDemandRow::clicked, this, [this, i] { chooseResult(i); });
        resultsLayout_->addWidget(row);
    }
    if (results_.isEmpty()) {
        auto* none = new QLabel(w(QStringLiteral("no_results")), resultsList_);
        none->setObjectName(QStringLiteral("context-creator-none"));
        none->setAlignment(Qt::AlignCenter);
        none->setFont(uiFont(12.5));
        QPalette pal = none->palette();
        pal.setColor(QPalette::WindowText, Tone::slate500);
        none->setPalette(pal);
        none->setMinimumHeight(44);
        resultsLayout_->addWidget(none);
    }
    const double rowsH = results_.isEmpty() ? 44 : results_.size() * std::round(kDemandRowH * textFactor());
    // The 8 is the list's top and bottom margin of 4 each. At text factor 1, three rows need 144 +
    // 8 = 152 and the empty label 44 + 8 = 52; beyond the maximum the list scrolls.
    resultsStack_->setFixedHeight(int(std::min<double>(kResultsMaxHeight, rowsH + 8)));
}

// Brings the widgets in line with the state. Methods change their fields first and then call this,
// so no widget has to be updated elsewhere for a choice, a search, an error or a creation.
void ContextCreator::refresh() {
    if (searching_) {
        resultsStack_->setCurrentIndex(0);
        // The spinner of 17 plus its margins of 24 above and below.
        resultsStack_->setFixedHeight(17 + 48);
    } else {
        rebuildResults();
        resultsStack_->setCurrentIndex(1);
    }
    // While a search runs the rows are hidden behind the spinner, so the separate line shows the
    // choice even if the old results contain it. Afterwards it shows only when the new results do
    // not.
    const bool offList = selected_ && (searching_ || selectedIndex() < 0);
    selectedLine_->setVisible(offList);
    if (selected_) selectedText_->setText(demandTitleLine(*selected_));
    errorBox_->setVisible(error_.has_value());
    errorBox_->setText(error_.value_or(QString()));
    createButton_->setEnabled(canCreate());
    createButton_->setText(creating_ ? w(QStringLiteral("context_creating")) : w(QStringLiteral("context_create")));
    createButton_->setIconName(creating_ ? QString() : QStringLiteral("add"));
    if (creating_) {
        // In the glyph's place, left of the label.
        const QSize hint = createButton_->sizeHint() + QSize(22, 0);
        createButton_->setMinimumWidth(hint.width());
        const double textW = textWidth(uiFont(uiTheme().filledButton.textSize, uiTheme().filledButton.weight),
                                       createButton_->text());
        // Half of the free space is the label's left edge; the spinner goes 14 + 8 before it. With
        // a button 160 wide and a label of 80 that is 40 - 22 = 18. The position is kept at 6 or
        // more, so a long label cannot push the spinner out of the button.
        const int x = int((createButton_->width() - textW) / 2 - 14 - 8);
        createSpinner_->setGeometry(std::max(6, x), (createButton_->height() - 14) / 2, 14, 14);
    }
    createSpinner_->setVisible(creating_);
}

}  // namespace quilta
