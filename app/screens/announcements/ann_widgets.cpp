/*
 * Builds the announcement card and its smaller parts: the scope tag, the text labels and the "seen
 * by" row. AnnCard reads its JSON item once, in the constructor, and stacks a child widget for
 * each part that has content, so empty fields take up no space. It hands the viewers and the
 * counts on to AnnSeenBy, which shows a few avatars and a summary line. The scope flag picks the
 * colour of both the tag and the strip painted along the card's top edge. A left click released on
 * the card runs the callback given at construction.
 */
#include "screens/announcements/ann_widgets.h"

#include "api/announcements/announcements_api.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/pill.h"
#include "widgets/ui_style.h"

#include <QtCore/QJsonArray>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

// The tag and the card's top strip both take their colour from here, so they match for either
// scope.
QColor annScopeColor(bool individual) { return individual ? QColor(0xFF6366F1u) : QColor(0xFF0EA5E9u); }

Pill* annScopeTag(bool individual, const QString& label, QWidget* parent) {
    PillSpec look;
    look.text = label;
    look.fg = annScopeColor(individual);
    QColor bg = look.fg;
    // The background is the text colour at 10 percent opacity, so a new scope colour needs
    // changing in one place only.
    bg.setAlphaF(0.10f);
    look.bg = bg;
    look.icon = individual ? QStringLiteral("person") : QStringLiteral("campaign");
    auto* pill = new Pill(look, parent);
    pill->setObjectName(QStringLiteral("ann-scope"));
    return pill;
}

// Plain text format makes markup in an announcement appear as typed instead of being rendered. The
// label wraps by default; callers that need a single line turn wrapping off afterwards.
QLabel* annTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent, int maxLines) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Zero or less means no limit. With a line height of 16.5 and three lines the limit is
    // int(49.5 + 1) = 50. Text past the limit is cut off without an ellipsis.
    if (maxLines > 0) label->setMaximumHeight(int(lineHeight(font) * maxLines + 1));
    return label;
}

AnnSeenBy::AnnSeenBy(const QJsonArray& viewers, qint64 readers, qint64 audience, int maxAvatars, const QJsonObject& labels,
                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ann-seen-by"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QString seen = annLabel(labels, QStringLiteral("readers"), quilta::tr("Visto por", "閲覧者", "Seen by"));
    auto* head = annTextLabel(seen + QStringLiteral(":"), uiFont(12, 600), Tone::slate600, this);
    head->setWordWrap(false);
    row->addWidget(head);
    int shown = 0;
    for (const QJsonValue& v : viewers) {
        // shown counts the avatars added, not the entries visited, so an entry that is not an
        // object uses up no place. With a limit of 3, the list null, A, B, C, D shows A, B and C.
        if (shown >= maxAvatars) break;
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        AvatarSpec look;
        look.avatarUrl = asStr(o.value(QStringLiteral("photo")));
        look.name = asStr(o.value(QStringLiteral("name")));
        look.size = AvatarSize::xs;
        row->addWidget(new Avatar(look, this));
        ++shown;
    }
    // The summary is made from the two counts and not from the length of viewers, so it does not
    // depend on how many avatars fit.
    summary_ = annSeenBySummary(asStr(labels.value(QStringLiteral("seen_by_summary"))), readers, audience);
    auto* sum = annTextLabel(summary_, uiFont(12), Tone::slate500, this);
    sum->setObjectName(QStringLiteral("ann-seen-summary"));
    sum->setWordWrap(false);
    sum->setMinimumWidth(10);
    // The ignored width keeps a long summary from forcing the card wider; the label takes what the
    // heading and avatars leave over, down to 10 pixels.
    sum->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(sum, 1);
}

AnnCard::AnnCard(AnnItem item, const QJsonObject& labels, bool marking, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), onOpen_(std::move(onOpen)) {
    // The parameter has been moved from by now, so the item is read through the member. It must
    // not be null, as it is dereferenced without a check.
    const QJsonObject& a = *item_;
    setObjectName(QStringLiteral("ann-") + QString::number(asInt(a.value(QStringLiteral("id")))));
    setCursor(Qt::PointingHandCursor);
    // An unread item gets both the dot and the bold title below.
    unread_ = !asBool(a.value(QStringLiteral("read_by_me")));
    individual_ = asBool(a.value(QStringLiteral("individual")));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 12);
    col->setSpacing(6);

    auto* top = new QHBoxLayout();
    top->setSpacing(6);
    top->addWidget(annScopeTag(individual_, asStr(a.value(QStringLiteral("scope_label"))), this));
    // The stretch keeps the tag on the left and pushes the dot and the status pill to the right
    // edge.
    top->addStretch(1);
    if (unread_) {
        auto* dot = new QWidget(this);
        dot->setObjectName(QStringLiteral("ann-unread-dot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: #0D6EFD; border-radius: 4px;"));
        top->addWidget(dot, 0, Qt::AlignVCenter);
    }
    const QString status = asStr(a.value(QStringLiteral("status_label")));
    // status_ is set only when the pill is created, so it also tells whether the card shows a
    // status.
    if (annStatusShown(status)) {
        PillSpec look;
        look.text = status;
        look.fg = Tone::slate600;
        look.bg = Tone::slate100;
        auto* pill = new Pill(look, this);
        pill->setObjectName(QStringLiteral("ann-status"));
        status_ = pill;
        top->addWidget(pill);
    }
    col->addLayout(top);

    auto* title = annTextLabel(asStr(a.value(QStringLiteral("title"))), uiFont(15, unread_ ? 700 : 500), Tone::ink, this);
    title->setObjectName(QStringLiteral("ann-title"));
    col->addWidget(title);
    const QString preview = annPreview(asStr(a.value(QStringLiteral("body"))));
    if (!preview.isEmpty()) {
        auto* p = annTextLabel(preview, uiFont(13), Tone::slate600, this, 3);
        p->setObjectName(QStringLiteral("ann-preview"));
        col->addWidget(p);
    }
    // The URL decides whether there is an attachment line; a missing name only swaps in a general
    // label.
    if (!asStr(a.value(QStringLiteral("attachment_url"))).isEmpty()) {
        QString name = asStr(a.value(QStringLiteral("attachment_name")));
        if (name.isEmpty()) name = annLabel(labels, QStringLiteral("attachment"), quilta::tr("Anexo", "添付", "Attachment"));
        col->addWidget(annTextLabel(QStringLiteral("📎 ") + name, uiFont(12, 500), Tone::accent, this, 1));
    }
    const QString expires = asStr(a.value(QStringLiteral("expires_at")));
    if (!expires.isEmpty()) {
        const QString until = annLabel(labels, QStringLiteral("expires"), quilta::tr("Válido até", "掲載期限", "Until"));
        col->addWidget(annTextLabel(until + QStringLiteral(": ") + expires, uiFont(12), Tone::slate600, this, 1));
    }
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    col->addWidget(line);
    col->addWidget(annTextLabel(asStr(a.value(QStringLiteral("created_at"))), uiFont(12), Tone::slate500, this, 2));
    const QString responsible = asStr(a.value(QStringLiteral("responsible")));
    if (!responsible.isEmpty()) col->addWidget(annTextLabel(responsible, uiFont(12), Tone::slate500, this, 2));
    // Empty entries are dropped before joining, so "A", "" and "B" give "A, B" without a stray
    // comma, and a list of nothing but empty entries adds no line.
    QStringList secondary;
    for (const QJsonValue& v : asList(a.value(QStringLiteral("secondary")))) {
        const QString s2 = asStr(v);
        if (!s2.isEmpty()) secondary << s2;
    }
    if (!secondary.isEmpty()) col->addWidget(annTextLabel(secondary.join(QStringLiteral(", ")), uiFont(12), Tone::slate500, this, 2));
    const QString creator = asStr(a.value(QStringLiteral("creator")));
    // The name decides whether this row exists: a creator photo without a name is not shown.
    if (!creator.isEmpty()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        AvatarSpec look;
        look.avatarUrl = asStr(a.value(QStringLiteral("creator_photo")));
        look.name = creator;
        look.size = AvatarSize::xs;
        row->addWidget(new Avatar(look, this));
        auto* name = annTextLabel(creator, uiFont(12, 500), Tone::slate700, this, 1);
        name->setWordWrap(false);
        row->addWidget(name, 1);
        col->addLayout(row);
    }
    QJsonArray viewers;
    for (const QJsonValue& v : asList(a.value(QStringLiteral("viewers"))))
        if (v.isObject()) viewers.append(v);
    auto* seenRow = new QHBoxLayout();
    seenRow->addWidget(new AnnSeenBy(viewers, asInt(a.value(QStringLiteral("readers"))), asInt(a.value(QStringLiteral("audience"))),
                                     3, labels, this),
                       1);
    // The spinner shares the row with the "seen by" part, whose stretch of 1 leaves the spinner at
    // the right edge.
    if (marking) {
        auto* spin = new Spinner(14, Tone::accent, this);
        spin->setObjectName(QStringLiteral("ann-marking"));
        seenRow->addWidget(spin);
    }
    col->addLayout(seenRow);
}

void AnnCard::mouseReleaseEvent(QMouseEvent* event) {
    // The release has to happen inside the card, so pressing and then dragging off it cancels the
    // click. An empty callback makes the card do nothing on a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) onOpen_();
    QWidget::mouseReleaseEvent(event);
}

void AnnCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // The inset of half a pixel centres the one-pixel outline on whole pixels, which keeps its
    // straight edges sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    p.fillPath(path, Qt::white);
    p.save();
    // Clipping makes the three-pixel strip follow the rounded corners. The clip is undone before
    // the outline is drawn, since it would otherwise cut away the outer half of the line.
    p.setClipPath(path);
    p.fillRect(QRectF(0, 0, width(), 3), annScopeColor(individual_));
    p.restore();
    p.setPen(QPen(Tone::slate200, 1));
    p.drawPath(path);
}

}  // namespace quilta
