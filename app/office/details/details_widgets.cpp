/*
 * Turns the element lists of the details dialog into Qt widgets and draws its avatars, hour charts
 * and tab strip. addOfficeElems walks a list and appends to one layout, calling itself for the
 * children of a section and a callback for task controls. Rows create an avatar that picks its
 * look when built and its picture when painted. An hour chart shows bars at once and builds its
 * table when first opened. Fonts and labels go through two shared helpers, and actions leave
 * through callbacks. Widgets are handed to Qt parents, which delete them.
 */
#include "office/details/details_widgets.h"

#include "office/sim/office_char_req.h"
#include "office/overlay/office_texts.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta::office {

namespace {

// White is for main text, the dim tone for notes and hour marks, the muted one for labels and
// headings, and the last for the base line of a chart.
const QColor kDetWhite(0xFF, 0xFF, 0xFF);
const QColor kDetDim(0xA7, 0xA1, 0xBD);
const QColor kDetMuted(0xB9, 0xB2, 0xCC);
const QColor kDetLine(0x3A, 0x31, 0x50);

// Writes the colour with its alpha first, so opaque white becomes #ffffffff. Style sheets read
// this form, and a translucent text colour keeps its alpha.
QString detCss(const QColor& c) { return c.name(QColor::HexArgb); }

// Wrapping is on by default, so callers that need one line, such as figures and table cells,
// switch it off afterwards. The font must come from here too, as the style sheet sets nothing but
// colours.
QLabel* detLabel(const QString& text, const QColor& color, double px, int weight = 400, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(officeDetailsFont(px, weight));
    // Plain text keeps names and titles from the data literal. With the automatic format QLabel
    // could read a title that contains tags as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(detCss(color)));
    return l;
}

// A label of one line, cut with an ellipsis to its width.
class DetElided : public QWidget {
public:
    DetElided(QString text, QColor color, QFont font, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), color_(color), font_(std::move(font)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The small minimum lets a layout squeeze the label far below its text width, which is
        // what makes the ellipsis useful; otherwise a long title could widen the whole dialog.
        setMinimumWidth(10);
        setFixedHeight(int(std::ceil(QFontMetricsF(font_).height())));
        // Screen readers get the full text, even where the painted one is cut.
        setAccessibleName(text_);
    }
    QSize sizeHint() const override {
        // Rounds the text width up and adds 1 px, so 57.2 becomes 59. A label given exactly its
        // hint is then not cut by a rounding error.
        return {int(std::ceil(QFontMetricsF(font_).horizontalAdvance(text_))) + 1, height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_);
        p.setPen(color_);
        // The cut is worked out at each paint from the current width, so a resize needs no stored
        // text to be refreshed.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    QColor color_;
    QFont font_;
};

// Key-figure tiles flowing left to right, wrapping, 6 px apart.
class DetKpis : public QWidget {
public:
    // The tiles are placed by hand in place() and not by a layout, as the box layouts do not wrap.
    // Each tile is a child of this widget, so the vector holds plain pointers without owning them.
    DetKpis(const std::vector<std::pair<QString, QString>>& pairs, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("office-kpis"));
        for (const auto& [value, label] : pairs) {
            auto* tile = new QWidget(this);
            tile->setObjectName(QStringLiteral("office-kpi"));
            // Makes Qt draw the style-sheet background and border on a plain QWidget. The rule
            // below is tied to the object name, so the border does not spread to the two labels
            // inside.
            tile->setAttribute(Qt::WA_StyledBackground, true);
            tile->setStyleSheet(QStringLiteral("#office-kpi { background: #262037; border: 1px solid #3A3150; border-radius: 6px; }"));
            auto* lay = new QVBoxLayout(tile);
            lay->setContentsMargins(8, 6, 8, 6);
            lay->setSpacing(0);
            auto* v = detLabel(value, kDetWhite, 18, 800, tile);
            // With wrapping on, the size hint would no longer be the width of the single line, and
            // place() relies on that hint for the tile width.
            v->setWordWrap(false);
            auto* l = detLabel(label, kDetMuted, 11.5, 400, tile);
            l->setWordWrap(false);
            lay->addWidget(v);
            lay->addWidget(l);
            tile->setAccessibleName(value + u' ' + label);
            tiles_.push_back(tile);
        }
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }
    // A minimum width of 0 lets the dialog shrink and the tiles wrap. Before the first layout the
    // width may be 0, and then the height is estimated for 300 px.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width() > 0 ? width() : 300)}; }

protected:
    // The tiles get their positions here alone; the size queries run the same calculation without
    // moving anything.
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // One routine both measures and places, so the reported height cannot differ from the real
    // arrangement. With apply false it just adds up. No tiles at all give 8, the margins of 4
    // above and below.
    int place(int w, bool apply) const {
        int x = 0, y = 4, rowH = 0;
        for (QWidget* t : tiles_) {
            const QSize s(std::max(104, t->sizeHint().width()), t->sizeHint().height());
            // For a width of 300 and tiles of 104 x 50, the first two start at 0 and 110; the
            // third would end at 324 and wraps to y 60, for a total height of 114. The test on x
            // keeps a tile wider than the row in place instead of leaving an empty row before it.
            if (x > 0 && x + s.width() > w) {
                x = 0;
                y += rowH + 6;
                rowH = 0;
            }
            if (apply) t->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 6;
            rowH = std::max(rowH, s.height());
        }
        return y + rowH + 4;
    }
    std::vector<QWidget*> tiles_;
};

// A list row; a tap runs the row's action.
class DetRow : public QWidget {
public:
    // Builds the row from left to right: lead, text column, optional text on the right. The action
    // is copied from the element, so the element may be gone when the tap comes.
    DetRow(const ORowElem& row, const OfficeAvatarSource& avatars, QWidget* parent) : QWidget(parent), tap_(row.tap) {
        setObjectName(QStringLiteral("office-row"));
        auto* lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 3, 0, 3);
        lay->setSpacing(row.lead == ORowElem::Lead::Task && row.leadSize >= 40 ? 10 : 8);
        switch (row.lead) {
        case ORowElem::Lead::None:
            break;
        case ORowElem::Lead::Marker: {
            auto* m = detLabel(row.marker, QColor(0x8F, 0xD6, 0xFF), 13.5, 900, this);
            m->setWordWrap(false);
            // A fixed width makes the titles start at the same x in each marker row, whether the
            // marker is an emoji or a number such as #12.
            m->setFixedWidth(34);
            m->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            lay->addWidget(m, 0, Qt::AlignTop);
            break;
        }
        case ORowElem::Lead::Dot: {
            auto* d = new QWidget(this);
            d->setFixedSize(8, 8);
            d->setStyleSheet(QStringLiteral("background: #5AF27A; border-radius: 4px;"));
            lay->addWidget(d, 0, Qt::AlignVCenter);
            break;
        }
        default:
            // The remaining lead kinds are all drawn by the avatar widget. It is centred beside a
            // lone title but moves to the top when lines follow below, so it stays level with the
            // title.
            lay->addWidget(new OfficeDetailsAvatar(row, avatars, this), 0, row.subs.empty() ? Qt::AlignVCenter : Qt::AlignTop);
        }
        auto* col = new QVBoxLayout;
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(1);
        const QFont tf = officeDetailsFont(row.titleSize, row.titleBold ? 700 : 400);
        // One line is cut with an ellipsis, zero wraps without limit, and a higher number wraps up
        // to a maximum height.
        if (row.titleLines == 1) {
            col->addWidget(new DetElided(row.title, kDetWhite, tf, this));
        } else {
            auto* t = detLabel(row.title, kDetWhite, row.titleSize, row.titleBold ? 700 : 400, this);
            // Caps the height at the given number of lines plus 2 px of slack: with a line spacing
            // of 17 and two lines the limit is 36. Text beyond it is clipped without an ellipsis.
            if (row.titleLines > 1) t->setMaximumHeight(int(std::ceil(QFontMetricsF(tf).lineSpacing() * row.titleLines)) + 2);
            col->addWidget(t);
        }
        for (const ORowElem::Sub& s : row.subs) col->addWidget(new DetElided(s.text, s.color, officeDetailsFont(s.size), this));
        // The stretch of 1 gives the text column all spare width, so the text on the right keeps
        // its natural size at the edge.
        lay->addLayout(col, 1);
        if (!row.right.isEmpty()) {
            auto* r = detLabel(row.right, kDetMuted, 12, 400, this);
            r->setWordWrap(false);
            lay->addWidget(r, 0, Qt::AlignVCenter);
        }
        if (tap_) setCursor(Qt::PointingHandCursor);
        setAccessibleName(row.title);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The action runs on release and just if the pointer is still inside the row, so a press
        // can be called off by dragging away. Other buttons go to the base class.
        if (tap_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            // Calls a local copy, because tap_ would be destroyed together with the row while it
            // is still running. After the call no member may be touched, hence the immediate
            // return.
            const auto tap = tap_;
            tap();  // may close the dialog and delete this row
            return;
        }
        QWidget::mouseReleaseEvent(e);
    }

private:
    std::function<void()> tap_;
};

// Holds eight colours, and the avatar picks one with a mask of 7. Changing the number of entries
// means changing that mask as well, or the index could run past the end.
const QStringList& detTaskPalette() {
    static const QStringList p{QStringLiteral("#ff9f43"), QStringLiteral("#57b8ff"), QStringLiteral("#5af27a"),
                               QStringLiteral("#c47dff"), QStringLiteral("#ff6b9a"), QStringLiteral("#ffd166"),
                               QStringLiteral("#4ecdc4"), QStringLiteral("#f78c6b")};
    return p;
}

// Trims first, so a leading space does not become the initial: "  anna" gives A. A blank name
// gives a question mark, so the circle is not left empty.
QString detInitial(const QString& name) {
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

// Wraps a bare actor in a row, so that the avatar constructor for actors can delegate to the one
// for rows and the look is chosen in one place.
ORowElem detActorRow(const OActorP& actor, int size) {
    ORowElem row;
    row.lead = ORowElem::Lead::Actor;
    row.leadSize = size;
    row.actor = actor;
    return row;
}

}  // namespace

QFont officeDetailsFont(double px, int weight) {
    QFont f;
    f.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans JP"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif")});
    // Pixel sizes are whole numbers, so 13.5 becomes 14 and 11.5 becomes 12. The lower bound of 1
    // matters for tiny avatars, as Qt refuses a size of 0. The weight is held to the range of 1 to
    // 1000 that Qt accepts.
    f.setPixelSize(std::max(1, int(std::round(px))));
    f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    return f;
}

// ---- avatars

OfficeDetailsAvatar::OfficeDetailsAvatar(const ORowElem& row, const OfficeAvatarSource& source, QWidget* parent)
    : QWidget(parent), source_(source) {
    // The widget is a fixed square of the lead size. The two colours set next are defaults, which
    // the branches below replace when they know better.
    setFixedSize(row.leadSize, row.leadSize);
    border_ = QColor(0x6B, 0x5E, 0x86);
    fill_ = QColor(0x3A, 0x31, 0x50);
    if (row.lead == ORowElem::Lead::Task) {
        const QString key = row.key.isEmpty() && row.actor ? row.actor->name : row.key;
        // The mask keeps the three lowest bits, a value from 0 to 7: a hash of 29 gives 5, the
        // sixth colour of the palette.
        fill_ = officeHex(detTaskPalette().at(int(liveFnv(key) & 7)));
        initial_ = QStringLiteral("⚙");
        if (row.actor) border_ = officeHex(row.actor->tagColor);
    } else if (row.lead == ORowElem::Lead::Photo) {
        // For a photo the marker field carries the image address. The icon flag is set as well, so
        // a person icon appears until the image is ready or if it does not load.
        url_ = row.marker;
        icon_ = true;
    } else if (row.lead == ORowElem::Lead::PersonIcon) {
        icon_ = true;
    } else if (row.actor) {
        actor_ = row.actor;
        const OActor& a = *row.actor;
        border_ = officeHex(a.tagColor);
        const QJsonValue col = a.data.value(QLatin1String("color"));
        const QJsonValue dept = a.data.value(QLatin1String("department_id"));
        // An agent uses its own colour if that is a string, or a fixed grey-blue. Others take the
        // colour of their department, with 0 when the id is no number.
        fill_ = a.kind == u"agent" ? officeHex(col.isString() ? col.toString() : QStringLiteral("#3a4152"))
                                   : officeHex(oDeptColor(dept.isDouble() ? qint64(dept.toDouble()) : 0));
        initial_ = detInitial(a.name);
    }
}

OfficeDetailsAvatar::OfficeDetailsAvatar(const OActorP& actor, const std::optional<QString>& badge, int size,
                                         const OfficeAvatarSource& source, QWidget* parent)
    : OfficeDetailsAvatar(detActorRow(actor, size), source, parent) {
    // Applies to the case without an actor, for which the delegated constructor sets neither
    // actor_ nor an initial. A square glyph takes its place, and a badge image if one was given.
    // With an actor the badge is ignored.
    if (!actor) {
        initial_ = QStringLiteral("▣");
        if (badge) {
            url_ = *badge;
            badge_ = true;
        }
    }
}

// Tries the looks in order of preference: drawn face, badge image, photo, and at last a coloured
// circle with icon or initial. A finished look returns at once, so nothing is painted over it.
void OfficeDetailsAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The face callback reports whether it has drawn. On false the painting goes on with the
    // circle, so a face that is not available still leaves a usable avatar.
    if (actor_ && source_.face && source_.face(p, *actor_, box)) return;
    if (badge_ && !url_.isEmpty()) {
        // The size is asked for in device pixels, so 42 px on a screen with ratio 2 requests 84
        // and stays sharp. An image that is not ready falls through to the circle.
        const ImageCache::Result r = ImageCache::I().get(url_, int(width() * devicePixelRatioF()), officeSameOrigin(url_, source_.baseUrl));
        if (r.state == ImageCache::State::Ready && !r.image.isNull()) {
            QPainterPath sq;
            sq.addRoundedRect(box, 10, 10);
            p.fillPath(sq, Qt::white);
            // Fits the image into 84 percent of the box and keeps its proportions. In a 42 px
            // avatar the box is 41 px, so an image of 200 x 100 is drawn at about 34.4 x 17.2,
            // centred on the white square.
            const QSizeF s = QSizeF(r.image.size()).scaled(box.size() * 0.84, Qt::KeepAspectRatio);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s), r.image);
            return;
        }
    }
    QPainterPath circle;
    circle.addEllipse(box);
    p.fillPath(circle, fill_);
    // Badges are left out here because they were tried above with their own shape; one that is
    // still loading shows the circle with its glyph.
    if (!badge_ && !url_.isEmpty()) {
        const ImageCache::Result r = ImageCache::I().get(url_, int(width() * devicePixelRatioF()), officeSameOrigin(url_, source_.baseUrl));
        if (r.state == ImageCache::State::Ready && !r.image.isNull()) {
            // The clip cuts the square image to the circle. The return after drawing skips the
            // ring, so a photo has no coloured border.
            p.setClipPath(circle);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(box, r.image);
            return;
        }
    }
    if (icon_) {
        paintIcon(p, box, QStringLiteral("person_outline"), kDetMuted, box.height() * 0.7);
    } else {
        p.setPen(Qt::white);
        p.setFont(officeDetailsFont(0.45 * box.height(), 900));
        p.drawText(box, Qt::AlignCenter, initial_);
    }
    p.setPen(QPen(border_, 2));
    p.setBrush(Qt::NoBrush);
    // A pen of 2 px reaches 1 px to each side of its path, so the ellipse is pulled in by 1 to
    // keep the ring inside the box.
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
}

// ---- hour charts

OfficeHoursBars::OfficeHoursBars(std::vector<OHourSeries> kept, int hour, QWidget* parent)
    : QWidget(parent), kept_(std::move(kept)), hour_(hour) {
    setObjectName(QStringLiteral("office-hours-bars"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is asked for with a width of 0 and then fixed, so it must not depend on the width
    // the layout gives later.
    setFixedHeight(heightForWidth(0));
}

// Each series has a band of 54 px with its legend on top and its base line at 48. The second band
// therefore starts at 54 and has its base at 102, and the hour marks follow below the last band.
// The order of painting puts the line for the current hour over the bars.
void OfficeHoursBars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), c = w / 24;
    const int n = int(kept_.size());
    const QFont legend = officeDetailsFont(11, 600);
    for (int j = 0; j < n; ++j) {
        const QColor C = hourSeriesColor(j);
        int sum = 0;
        for (int v : kept_[size_t(j)].second) sum += v;
        p.setFont(legend);
        const QFontMetricsF fm(legend);
        p.setPen(C);
        p.drawText(QPointF(0, 54.0 * j + fm.ascent()), QStringLiteral("■ "));
        // The coloured square is measured so the text can start right after it, and that width is
        // taken off the room left for the text before it is cut.
        const double sq = fm.horizontalAdvance(QStringLiteral("■ "));
        p.setPen(QColor(0xE8, 0xE4, 0xF5));
        p.drawText(QPointF(sq, 54.0 * j + fm.ascent()),
                   fm.elidedText(kept_[size_t(j)].first + QStringLiteral(" · ") + QString::number(sum), Qt::ElideRight, w - sq));
        const double base = 54.0 * j + 48;
        // A pen width of 0 is a cosmetic line in Qt: it stays one pixel wide under scaling.
        p.setPen(QPen(kDetLine, 0));
        p.drawLine(QPointF(0, base), QPointF(w, base));
    }
    p.setPen(Qt::NoPen);
    // The bar rectangles come from hourBars with the same width as used here. Its bands must match
    // the 54 px steps of this method, or the bars would leave their base lines.
    for (const OHourBar& bar : hourBars(kept_, hour_, w)) {
        QColor C = hourSeriesColor(bar.series);
        if (bar.faded) C.setAlphaF(0.35f);
        const QRectF r = bar.rect;
        QPainterPath path;
        // The radius is at most 2 and never more than half the width or the full height. A bar 3
        // px wide gets 1.5 and one 1 px high gets 1, so the two upper curves do not cross.
        const double rad = std::min({2.0, r.width() / 2, r.height()});
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + rad);
        path.quadTo(r.left(), r.top(), r.left() + rad, r.top());
        path.lineTo(r.right() - rad, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + rad);
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.fillPath(path, C);
    }
    // The current hour: a dash of 3 px at every multiple of 6.
    const double x = hour_ * c + c / 2;
    // fromRgba keeps the alpha byte B3, about 70 percent, which the plain QColor constructor for
    // such a value would drop. The line stands in the middle of the hour's column: at a width of
    // 480 a column is 20 px, so hour 6 lies at x 130.
    p.setPen(QPen(QColor::fromRgba(0xB3FFD08A), 1));
    for (int y = 0; y < 54 * n; y += 6) p.drawLine(QPointF(x, y), QPointF(x, std::min(y + 3, 54 * n)));
    const QFont hf = officeDetailsFont(10);
    p.setFont(hf);
    p.setPen(kDetDim);
    const QFontMetricsF hm(hf);
    for (int k : {0, 6, 12, 18, 23}) {
        const QString t = QString::number(k) + u'h';
        // Moves each mark left by half its text width to centre it under its column. At a width of
        // 480, 12h is centred at x 250.
        p.drawText(QPointF(k * c + c / 2 - hm.horizontalAdvance(t) / 2, 54.0 * n + 2 + hm.ascent()), t);
    }
}

OfficeHoursChart::OfficeHoursChart(const OHoursChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setObjectName(QStringLiteral("office-hours"));
    lay_ = new QVBoxLayout(this);
    lay_->setContentsMargins(0, 0, 0, 0);
    lay_->setSpacing(0);
    const std::vector<OHourSeries> kept = chart_.kept();
    // With no series left, or a total of 0, a text replaces the bars and no toggle is made.
    // setTableOpen() repeats this test, so the two must stay in step.
    if (kept.empty() || chart_.total() == 0) {
        lay_->addWidget(detLabel(chart_.emptyText, kDetDim, 13, 400, this));
    } else {
        auto* bars = new OfficeHoursBars(kept, chart_.hour, this);
        bars->setAccessibleName(chart_.description());
        lay_->addWidget(bars);
        auto* toggle = new QToolButton(this);
        toggle->setObjectName(QStringLiteral("office-hours-table-toggle"));
        toggle->setText(chart_.tableLabel + QStringLiteral(" · 0–23h"));
        toggle->setFont(officeDetailsFont(12));
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setArrowType(Qt::RightArrow);
        toggle->setAutoRaise(true);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setStyleSheet(QStringLiteral("QToolButton { color: #B9B2CC; border: none; padding: 4px 0; background: transparent; }"));
        toggle_ = toggle;
        // The click passes the opposite of the stored state, so the open state lives in open_ and
        // is changed in setTableOpen() alone.
        connect(toggle, &QToolButton::clicked, this, [this] { setTableOpen(!open_); });
        lay_->addWidget(toggle, 0, Qt::AlignLeft);
    }
    // The note belongs to both forms and is shown under the empty text as well.
    if (!chart_.note.isEmpty()) {
        lay_->addSpacing(4);
        lay_->addWidget(detLabel(chart_.note, kDetDim, 11.5, 400, this));
    }
}

void OfficeHoursChart::setTableOpen(bool open) {
    // A chart with nothing to draw has no table.
    if (chart_.kept().empty() || chart_.total() == 0) return;
    open_ = open;
    // The table is built at the first opening and then kept; later calls just show or hide it, so
    // the many cell labels cost nothing until someone asks for them.
    if (open && !table_) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("office-hours-table"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto* grid = new QWidget;
        // Set on the container, this rule gives each label in the grid its border, so the cells
        // need no style of their own for it.
        grid->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #3A3150; background: transparent; }"));
        auto* g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(0);
        // An empty label fills the corner, so the border of the header row also covers the column
        // of names.
        g->addWidget(detLabel({}, kDetMuted, 10, 400, grid), 0, 0);
        for (int k = 0; k < 24; ++k) {
            auto* h = detLabel(QString::number(k), kDetMuted, 10, 400, grid);
            h->setWordWrap(false);
            h->setAlignment(Qt::AlignCenter);
            // The minimum keeps narrow numbers readable. The 24 hour columns need at least 528 px
            // beside the names, which is why the table can scroll sideways.
            h->setMinimumWidth(22);
            g->addWidget(h, 0, k + 1);
        }
        int row = 1;
        for (const OHourSeries& s : chart_.kept()) {
            auto* l = detLabel(s.first, kDetWhite, 11, 400, grid);
            l->setWordWrap(false);
            l->setContentsMargins(4, 0, 4, 0);
            g->addWidget(l, row, 0);
            for (int k = 0; k < 24; ++k) {
                // Reads 24 values from each series without a test, so a series must hold at least
                // that many.
                const int v = s.second[size_t(k)];
                // Zero is shown as an empty cell, which lets the hours with activity stand out.
                auto* cell = detLabel(v == 0 ? QString() : QString::number(v), kDetWhite, 11, 400, grid);
                cell->setObjectName(QStringLiteral("office-hours-cell"));
                cell->setWordWrap(false);
                cell->setAlignment(Qt::AlignCenter);
                g->addWidget(cell, row, k + 1);
            }
            ++row;
        }
        scroll->setWidget(grid);
        // Must come after setWidget, because QScrollArea switches the background fill of its
        // widget on there. Done earlier, it would be undone and the table would get an opaque
        // background.
        grid->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        // The vertical bar is switched off, so the full height has to fit; the extra 14 px leave
        // room for the horizontal bar.
        scroll->setFixedHeight(grid->sizeHint().height() + 14);
        table_ = scroll;
        // The bars are at index 0 and the toggle at 1, so index 2 puts the table right below the
        // toggle and above the note.
        lay_->insertWidget(std::min(2, lay_->count()), table_);
    }
    if (table_) table_->setVisible(open);
    if (toggle_) toggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}

// ---- elements

void addOfficeElems(QVBoxLayout* layout, const OElems& elems, const OfficeAvatarSource& avatars,
                    const std::function<QWidget*(const QJsonObject& task, QWidget* parent)>& control) {
    // New widgets take the layout's widget as parent, so the layout should already be installed on
    // one when this is called.
    QWidget* parent = layout->parentWidget();
    for (const OElem& e : elems) {
        switch (e.kind) {
        case OElem::Kind::Line: {
            layout->addSpacing(2);
            // An explicit colour wins over the dim tone, but the dim flag still selects the
            // smaller font and the object name.
            const QColor c = e.color.isValid() ? e.color : e.dim ? kDetDim : kDetWhite;
            auto* l = detLabel(e.text, c, e.dim ? 12 : 13.5, 400, parent);
            l->setObjectName(e.dim ? QStringLiteral("office-dim") : QStringLiteral("office-line"));
            layout->addWidget(l);
            break;
        }
        case OElem::Kind::Section: {
            layout->addSpacing(12);
            auto* h = detLabel(e.text.toUpper(), kDetMuted, 11, 900, parent);
            h->setObjectName(QStringLiteral("office-section"));
            // The spacing cannot be given to detLabel, so the label's font is copied, changed and
            // set again.
            QFont f = h->font();
            f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
            h->setFont(f);
            layout->addWidget(h);
            layout->addSpacing(4);
            // Children go into the same layout as the heading, with the same avatar source and
            // callback. A section is thus not a box of its own, and sections may be nested.
            addOfficeElems(layout, e.children, avatars, control);
            break;
        }
        case OElem::Kind::Kpis:
            layout->addWidget(new DetKpis(e.kpis, parent));
            break;
        case OElem::Kind::Chart:
            // The chart is optional in the element; without one nothing is added. Rows follow the
            // same rule.
            if (e.chart) layout->addWidget(new OfficeHoursChart(*e.chart, parent));
            break;
        case OElem::Kind::Row:
            if (e.row) layout->addWidget(new DetRow(*e.row, avatars, parent));
            break;
        case OElem::Kind::Control:
            // The callback may be unset, and it may return null for a task that needs no control.
            // In both cases the element leaves no gap.
            if (control)
                if (QWidget* w = control(e.task, parent)) layout->addWidget(w);
            break;
        }
    }
}

// ---- tab strip

OfficeTabBar::OfficeTabBar(const std::vector<std::pair<QString, QString>>& tabs, const QString& selected,
                           std::function<void(const QString& id)> pick, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("office-tab-bar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the strip grow to the full width of the scroll area, so the stretch at its end can push
    // the tabs to the left. If they need more room, the strip scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    for (const auto& [id, label] : tabs) {
        auto* b = new QToolButton(strip);
        // The id is part of the name, as in office-tab:summary, so a tab can be found without
        // relying on its translated label.
        b->setObjectName(QStringLiteral("office-tab:") + id);
        b->setText(label);
        b->setFont(officeDetailsFont(13.5, 800));
        b->setCheckable(true);
        b->setChecked(id == selected);
        b->setCursor(Qt::PointingHandCursor);
        b->setAccessibleName(label);
        b->setAccessibleDescription(id == selected ? QStringLiteral("selected") : QString());
        // The look follows from the selected id at construction, and a click does not restyle the
        // buttons. Both styles have a lower border of 3 px, transparent for the others, so all
        // labels sit at the same height.
        b->setStyleSheet(id == selected
                             ? QStringLiteral("QToolButton { color: #FFE9B8; background: transparent; border: none; border-bottom: 3px solid #FF9F43; padding: 4px 2px; }")
                             : QStringLiteral("QToolButton { color: #B9B2CC; background: transparent; border: none; border-bottom: 3px solid transparent; padding: 4px 2px; }"));
        // The id is copied so the lambda owns its text; the list of tabs passed in may be gone by
        // the time of the click.
        const QString tabId = id;
        connect(b, &QToolButton::clicked, this, [pick, tabId] {
            if (pick) pick(tabId);
        });
        row->addWidget(b);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    // The height is taken after all buttons are in the strip, since its size hint depends on them,
    // plus 2 px of slack.
    scroll->setFixedHeight(strip->sizeHint().height() + 2);
    outer->addWidget(scroll);
}

}  // namespace quilta::office
