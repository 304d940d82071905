/*
 * Draws a round send button with a count badge, a pill naming the story audience, and a card with
 * the switch for story notices. The pill keeps no audience of its own: it reads StoriesStore when
 * it paints and repaints on the store's changed signal. The card shows a new value at once and
 * saves it in a detached coroutine, whose callback writes the final value back if the card still
 * exists.
 */
#include "screens/stories/compose/story_compose_widgets.h"

#include "api/stories/stories_api.h"
#include "api/stories/stories_store.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "screens/stories/compose/story_privacy.h"
#include "widgets/icons.h"
#include "widgets/stories/story_labels.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

// ---- StorySendButton ----

StorySendButton::StorySendButton(std::function<void()> onTap, int count, QWidget* parent)
    : QAbstractButton(parent), count_(count) {
    setObjectName(u"story-post"_s);
    setToolTip(quilta::tr("Enviar", "送信", "Send"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

void StorySendButton::setCount(int count) {
    if (count_ == count) return;
    count_ = count;
    update();
}

void StorySendButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 4, 56, 56);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(disc.translated(0, 2));
    p.setBrush(QColor(0x0D, 0x6E, 0xFD));
    p.drawEllipse(disc);
    paintIcon(p, QRectF(disc.center() - QPointF(12, 12), QSizeF(24, 24)), u"send"_s, Qt::white, 24);
    // The badge appears from two items up. At its least width of 20 it spans x 40 to 60, 2 pixels
    // past the disc's right edge at 58; longer numbers widen it to the left, so it stays inside
    // the button.
    if (count_ > 1) {
        const QString n = QString::number(count_);
        const QFont f = uiFont(11, 700);
        const double w = std::max(20.0, textWidth(f, n) + 10);
        const QRectF pill(disc.right() + 2 - w, disc.top() - 2, w, 18);
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0x0D, 0x6E, 0xFD), 1.5));
        p.drawRoundedRect(pill, 9, 9);
        p.setFont(f);
        p.setPen(QColor(0x0A, 0x58, 0xCA));
        p.drawText(pill, Qt::AlignCenter, n);
    }
}

// ---- StoryPrivacyButton ----

StoryPrivacyButton::StoryPrivacyButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(u"story-privacy"_s);
    setCursor(Qt::PointingHandCursor);
    // A new audience can change the length of the label and so the size hint, hence
    // updateGeometry() besides the repaint.
    connect(&StoriesStore::I(), &StoriesStore::changed, this, [this] {
        updateGeometry();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { fireAndForget(showStoryPrivacy(this)); });
}

QString StoryPrivacyButton::label() const {
    const StoriesStore& store = StoriesStore::I();
    return storyAudienceLabel(store.audience(), store.audienceIds().size());
}

// The text is capped at 190 and the fixed parts add 64, so a label 100 wide gives 164 and the
// widest pill is 254. These parts must stay in step with the offsets in paintEvent().
QSize StoryPrivacyButton::sizeHint() const {
    const double w = std::min(190.0, textWidth(uiFont(12.5, 600), label()));
    return QSize(int(w) + 12 + 18 + 6 + 16 + 12, 34);
}

void StoryPrivacyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 31));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const bool all = StoriesStore::I().audience() == QLatin1String("all");
    paintIcon(p, QRectF(12, (height() - 16) / 2.0, 16, 16), all ? u"groups"_s : u"lock"_s, Qt::white, 16);
    const QFont f = uiFont(12.5, 600);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text starts at x 36 and gets the width less 60. For a pill of 164 that is 104 for a
    // label of 100, and the spare 4 absorb the fraction cut off by int() in sizeHint(). In a
    // narrower layout the label is elided.
    const double room = std::max(0.0, width() - 12.0 - 18 - 6 - 16 - 8);
    p.drawText(QRectF(36, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, elide(f, label(), std::min(190.0, room)));
    paintIcon(p, QRectF(width() - 24.0, (height() - 14) / 2.0, 14, 14), u"expand_more"_s, Qt::white, 14);
}

// ---- StoryPushSwitchCard ----

namespace {

// The switch itself: a track and a knob; grey while it cannot be operated.
class StoryToggle : public QAbstractButton {
public:
    explicit StoryToggle(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setFixedSize(44, 26);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor track = isChecked() ? QColor(0x0D, 0x6E, 0xFD) : QColor(0xCB, 0xD5, 0xE1);
        if (!isEnabled()) track.setAlpha(110);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(0, 3, 44, 20), 10, 10);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(isChecked() ? 22 : 2, 4, 18, 18));
    }
};

}  // namespace

StoryPushSwitchCard::StoryPushSwitchCard(QWidget* parent) : QWidget(parent) {
    auto* row = new QWidget;
    row->setObjectName(u"story-push-switch"_s);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(14, 12, 14, 12);
    h->setSpacing(12);
    auto* icon = new QLabel(row);
    icon->setPixmap(iconPixmap(u"auto_stories"_s, 22, QColor(0x0D, 0x6E, 0xFD), devicePixelRatioF()));
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(quilta::tr("Avisar quando alguém postar um story", "ストーリーが投稿されたら知らせる",
                                        "Notify me when someone posts a story"),
                             row);
    title->setFont(uiFont(14, 600));
    title->setWordWrap(true);
    auto* sub = new QLabel(quilta::tr("Aviso discreto, sem som, só das 8 às 18 h. No máximo um por pessoa a cada 3 h.",
                                      "音なしの控えめな通知で、8〜18時のみ。同じ人からは3時間に1回まで。",
                                      "Quiet notice, no sound, only from 8 am to 6 pm. At most one per person every 3 h."),
                           row);
    sub->setFont(uiFont(12));
    sub->setWordWrap(true);
    QPalette pal = sub->palette();
    pal.setColor(QPalette::WindowText, QColor(0x64, 0x74, 0x8B));
    sub->setPalette(pal);
    texts->addWidget(title);
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    switch_ = new StoryToggle(row);
    h->addWidget(switch_, 0, Qt::AlignVCenter);
    // A checkable button has already flipped itself when clicked arrives. That flip is undone
    // first, then toggle() decides whether the value changes at all.
    connect(switch_, &QAbstractButton::clicked, this, [this] {
        // The switch follows the state, not the click.
        switch_->setChecked(switchOn());
        toggle();
    });
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // The same side margins as the settings cards it sits among.
    lay->addWidget(new KCard(row, QMargins(0, 0, 0, 0), QMargins(12, 0, 12, 0)));
    // Shows the state known so far before the request starts; loadInto() refreshes again when the
    // value arrives.
    refresh();
    loadInto(this);
}

void StoryPushSwitchCard::refresh() {
    switch_->setChecked(switchOn());
    switch_->setEnabled(operable());
    emit stateChanged();
}

// Switches at once and saves afterwards. The dereference needs operable() to be false while
// pushEnabled_ is still empty. busy_ is set before refresh() so that the redraw already sees it.
void StoryPushSwitchCard::toggle() {
    if (!operable()) return;
    const bool v = !*pushEnabled_;
    busy_ = true;
    pushEnabled_ = v;
    refresh();
    saveFrom(this, v);
}

namespace {

// The API value wins; if the call throws a std::exception, the store is read again, since its
// value may have changed during the wait. The coroutine is no member of the card, so it hands the
// value over through apply.
QCoro::Task<void> storyPushLoad(QPointer<StoryPushSwitchCard> card, std::function<void(bool)> apply) {
    bool value = StoriesStore::I().pushEnabled();
    try {
        value = co_await StoriesApi::pushEnabled();
    } catch (const std::exception&) {
        value = StoriesStore::I().pushEnabled();
    }
    if (card) apply(value);
}

QCoro::Task<void> storyPushSave(QPointer<StoryPushSwitchCard> card, bool v, std::function<void(std::optional<bool>)> done) {
    std::optional<bool> result;
    try {
        const bool saved = co_await StoriesApi::savePush(v);
        result = saved;
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        toast(text);
        // v was the flipped value, so its opposite is what the switch showed before. If turning
        // notices off fails, v is false and the card goes back to true.
        result = !v;
    }
    if (card) done(result);
}

}  // namespace

void StoryPushSwitchCard::loadInto(StoryPushSwitchCard* card) {
    QPointer<StoryPushSwitchCard> guard(card);
    fireAndForget(storyPushLoad(guard, [guard](bool value) {
        if (!guard) return;
        guard->pushEnabled_ = value;
        guard->refresh();
    }));
}

void StoryPushSwitchCard::saveFrom(StoryPushSwitchCard* card, bool value) {
    QPointer<StoryPushSwitchCard> guard(card);
    fireAndForget(storyPushSave(guard, value, [guard](std::optional<bool> result) {
        if (!guard) return;
        // On success this is the value the API returned, which replaces the one toggle() assumed.
        // busy_ is cleared on both paths, and before refresh(), so the switch does not stay locked
        // after a failed save.
        if (result) guard->pushEnabled_ = *result;
        guard->busy_ = false;
        guard->refresh();
    }));
}

}  // namespace quilta
