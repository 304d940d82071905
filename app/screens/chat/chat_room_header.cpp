/*
 * Builds the bar above a conversation: back button, avatar, title with its status lines, and the
 * action buttons. setState turns the conversation and its activity into a plain set of values,
 * compares them with those on show and rebuilds the avatar or the title block only when something
 * differs. Translation and text size follow their own signals and do not pass through setState.
 * The buttons have to exist before the first setState or refresh, as these use them unchecked.
 * Clicks go out through Routes, signals or the story hook shared by all headers.
 */
#include "screens/chat/chat_room_header.h"

#include "chat/engine/translation_prefs.h"
#include "core/base/fire_and_forget.h"
#include "core/net/server_reach.h"
#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "core/text/theme.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "widgets/avatar.h"
#include "widgets/badges.h"
#include "widgets/compose/conversation_translation.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/pill.h"
#include "widgets/stories/story_ring.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// One hook shared by all headers, kept in a function-local static so that it is built on first use
// and does not depend on the order in which globals are initialised.
ChatRoomHeader::StoryTap& headerStoryTap() {
    static ChatRoomHeader::StoryTap tap;
    return tap;
}

const QColor kHeaderAmber{0xB4, 0x53, 0x09};
const QColor kHeaderAmberTint{0xFE, 0xF3, 0xC7};
const QColor kHeaderSlate{0x64, 0x74, 0x8B};

// A widget that reports a click (press and release inside it) and takes the pointer events, so
// its parent does not see them.
class HeaderClickArea : public QWidget {
public:
    // Child widgets laid over this area are made transparent for mouse events, or they could take
    // the click before it gets here.
    explicit HeaderClickArea(std::function<void()> onClick, QWidget* parent = nullptr)
        : QWidget(parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press keeps it from travelling on to the parent and marks this widget as the
    // one handling the click.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        // Qt sends the release to the widget that was pressed even when the pointer has left it,
        // so the position is checked: dragging out before letting go cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick_) onClick_();
    }

private:
    std::function<void()> onClick_;
};

// One link of the status line.
class HeaderLinkLabel : public QLabel {
public:
    // Stays open to mouse events, unlike the other labels of the title block, so that a click on a
    // link opens the link and not the conversation info.
    HeaderLinkLabel(const HeaderLink& link, QWidget* parent) : QLabel(link.label, parent), url_(link.url) {
        setObjectName(QStringLiteral("header-link"));
        setFont(uiFont(11, 600));
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, K::accentStrong);
        setPalette(pal);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Without accepting here, the press would pass on to the title block behind the link.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) openExternal(url_);
    }

private:
    QString url_;
};

// A painted icon of a fixed size.
class HeaderIcon : public QWidget {
public:
    HeaderIcon(QString name, QColor color, double px, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), color_(color), px_(px) {
        // One pixel of room on each side: an icon of 12 gets a box of 14.
        setFixedSize(int(px) + 2, int(px) + 2);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        paintIcon(p, QRectF(rect()), name_, color_, px_);
    }

private:
    QString name_;
    QColor color_;
    double px_;
};

// Elides its text to its width.
class HeaderElidedLabel : public QWidget {
public:
    HeaderElidedLabel(QString text, QFont font, QColor color, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The height is fixed from the font once, since font and text never change after
        // construction; a new text means a new label.
        setFixedHeight(QFontMetrics(font_).height());
    }
    QSize sizeHint() const override {
        return {QFontMetrics(font_).horizontalAdvance(text_) + 2, QFontMetrics(font_).height()};
    }
    // A minimum width of 0 lets the layout squeeze the label below its text, which is then elided.
    // A plain size hint alone would not allow a long title to shrink fully.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font_).height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_);
        p.setPen(color_);
        // Elided while painting, so the text follows each new width without any resize handling.
        const QString shown = QFontMetrics(font_).elidedText(text_, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString text_;
    QFont font_;
    QColor color_;
};

IconBtn* headerButton(const QString& icon, const QString& key, const QString& tip, double iconPx, QWidget* parent) {
    auto* b = new IconBtn(icon, parent);
    b->setObjectName(key);
    b->setBoxSize(34);
    b->setIconPx(iconPx);
    b->setToolTip(tip);
    return b;
}

}  // namespace

// Applies to headers that exist already as well, since they read the hook at the time of the
// click. An empty function restores the plain info page.
void ChatRoomHeader::setStoryTap(StoryTap tap) { headerStoryTap() = std::move(tap); }

ChatRoomHeader::ChatRoomHeader(qint64 conversationId, bool embedded, QWidget* parent)
    : QWidget(parent), conversationId_(conversationId), embedded_(embedded) {
    setObjectName(QStringLiteral("chat-room-header"));
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
    // The bottom pixel is left free for the separator that paintEvent draws there.
    row_->setContentsMargins(0, 0, 0, 1);
    row_->setSpacing(0);

    // An embedded header has no page of its own to leave, so a gap takes the place of the back
    // button.
    if (embedded_) {
        row_->addSpacing(12);
    } else {
        auto* backBtn = new IconBtn(QStringLiteral("arrow_back"), this);
        backBtn->setObjectName(QStringLiteral("room-header-back"));
        backBtn->setBoxSize(36);
        connect(backBtn, &QAbstractButton::clicked, this, &ChatRoomHeader::back);
        row_->addWidget(backBtn);
    }
    avatarSlot_ = new HeaderClickArea([this] { tapAvatar(); }, this);
    avatarSlot_->setObjectName(QStringLiteral("room-header-avatar"));
    avatarSlot_->setFixedSize(40, 40);
    row_->addWidget(avatarSlot_);
    row_->addSpacing(10);
    titleBlock_ = new HeaderClickArea([this] { tapTitle(); }, this);
    titleBlock_->setObjectName(QStringLiteral("room-header-title"));
    titleBlock_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The layout is installed once and kept; rebuildTitleBlock casts it back to a QVBoxLayout and
    // exchanges just its contents.
    new QVBoxLayout(titleBlock_);
    // The title alone has a stretch factor, so it takes the width the buttons leave over and grows
    // when some of them are hidden.
    row_->addWidget(titleBlock_, 1);

    audioBtn_ = headerButton(QStringLiteral("call"), QStringLiteral("room-header-audio-call"), w(QStringLiteral("audio_call")), 16, this);
    videoBtn_ = headerButton(QStringLiteral("videocam"), QStringLiteral("room-header-video-call"), w(QStringLiteral("video_call")), 16, this);
    translateBtn_ = headerButton(QStringLiteral("translate"), QStringLiteral("conv-translation-btn"), HeaderTexts::translation(), 16, this);
    groupBtn_ = headerButton(QStringLiteral("group"), QStringLiteral("room-header-manage-group"), w(QStringLiteral("manage_group")), 16, this);
    // The tooltips of the two size buttons are empty here because refreshTextSize sets them along
    // with the enabled state.
    smallerBtn_ = headerButton(QStringLiteral("text_decrease"), QStringLiteral("text-smaller"), QString(), 17, this);
    biggerBtn_ = headerButton(QStringLiteral("text_increase"), QStringLiteral("text-bigger"), QString(), 17, this);
    searchBtn_ = headerButton(QStringLiteral("search"), QStringLiteral("chat-room-search"), w(QStringLiteral("search_in_conversation")), 16, this);
    for (IconBtn* b : {audioBtn_, videoBtn_, translateBtn_, groupBtn_, smallerBtn_, biggerBtn_, searchBtn_}) row_->addWidget(b);
    row_->addSpacing(4);

    // Captured by value in the two slots below, since this local lambda is gone once the
    // constructor returns. Without call hooks the click ends in a toast.
    const auto call = [this](bool video) {
        if (!Routes::hasCallHooks()) {
            toast(HeaderTexts::notAvailableYet());
            return;
        }
        Routes::startCall(conversationId_, video);
    };
    connect(audioBtn_, &QAbstractButton::clicked, this, [call] { call(false); });
    connect(videoBtn_, &QAbstractButton::clicked, this, [call] { call(true); });
    connect(translateBtn_, &QAbstractButton::clicked, this, [this] {
        fireAndForget(showConversationTranslation(this, conversationId_, headerSuggestedSendLang(TranslationPrefs::uiLang())));
    });
    connect(groupBtn_, &QAbstractButton::clicked, this, [this] { Routes::openGroupSettings(this, conversationId_); });
    connect(smallerBtn_, &QAbstractButton::clicked, this, [] { TextScale::smaller(); });
    connect(biggerBtn_, &QAbstractButton::clicked, this, [] { TextScale::bigger(); });
    // The header reports the click without changing its own look; the button lights up when the
    // owner answers with setSearching.
    connect(searchBtn_, &QAbstractButton::clicked, this, &ChatRoomHeader::searchToggled);
    connect(&TranslationPrefs::I(), &TranslationPrefs::changed, this, &ChatRoomHeader::refreshTranslation);
    connect(&TextScale::value(), &ObservableBase::changed, this, &ChatRoomHeader::refreshTextSize);
    // The other person's presence holds only while the server answers.
    connect(&ServerReach::I().reachable(), &ObservableBase::changed, this, [this] {
        // Feeds the same conversation and activity back in so that the values are worked out anew.
        // The copy keeps setState from being handed the very member it assigns to. If nothing
        // differs, it stops before rebuilding.
        const std::optional<Conversation> shown = conversation_;
        setState(shown, activity_);
    });

    // Gives the header a complete look and height before any conversation is known, and must come
    // after the buttons above have been made.
    setState(std::nullopt, {});
    refreshTranslation();
    refreshTextSize();
}

void ChatRoomHeader::setState(const std::optional<Conversation>& conversation, const QList<Activity>& activity) {
    ChatRoomHeaderValues next = chatRoomHeaderValues(conversation, activity);
    // Stored even when the shown values turn out equal, because the reachability handler works
    // from these two members and needs the latest ones.
    conversation_ = conversation;
    activity_ = activity;
    // built_ forces the first pass through: default values could equal the first result, and then
    // nothing would ever be built.
    if (built_ && next == values_) return;
    // Compared before values_ is overwritten. A change of activity or title alone leaves the
    // avatar widget in place, so it is not created again each time someone starts or stops typing.
    const bool avatarChanged = !built_ || next.storyUserId != values_.storyUserId || next.avatarUrl != values_.avatarUrl ||
                               next.avatarName != values_.avatarName || next.presence != values_.presence ||
                               next.selfMemo != values_.selfMemo || next.known != values_.known;
    values_ = std::move(next);
    built_ = true;
    if (avatarChanged) rebuildAvatar();
    rebuildTitleBlock();
    audioBtn_->setVisible(values_.showCalls);
    videoBtn_->setVisible(values_.showCalls);
    groupBtn_->setVisible(values_.isGroup);
    // The height depends on the values, so it is set again after each rebuild; the size hints
    // return the same number.
    setFixedHeight(values_.height);
    updateGeometry();
    update();
}

void ChatRoomHeader::setSearching(bool searching) {
    searching_ = searching;
    searchBtn_->setActive(searching);
}

// isHidden tells whether the button itself was hidden, so the answer holds even while the header
// or its window is not on screen, where isVisible would be false.
bool ChatRoomHeader::textSizeShown() const { return !smallerBtn_->isHidden(); }

void ChatRoomHeader::rebuildAvatar() {
    // Deleting null is harmless on the first call. avatar_ is the outermost badge, and its
    // deletion takes the ringed avatar inside along if the badge has adopted it.
    delete avatar_;
    avatar_ = nullptr;
    AvatarSpec face;
    face.avatarUrl = values_.avatarUrl;
    face.name = values_.avatarName;
    // Until the conversation is known its id serves as the seed.
    face.seed = values_.known ? values_.avatarSeed : QVariant::fromValue<qint64>(conversationId_);
    face.presence = values_.presence;
    // The builder owns a copy of the face and copies it again per call, so it can be run later and
    // with different sizes without disturbing values_.
    const StoryAwareAvatar::Builder builder = [face](double size) -> QWidget* {
        AvatarSpec look = face;
        look.px = size;
        auto* a = new Avatar(look);
        a->setAttribute(Qt::WA_TransparentForMouseEvents);
        return a;
    };
    auto* ringed = new StoryAwareAvatar(values_.storyUserId, 36, builder);
    // All layers of the avatar let the mouse through, so that avatarSlot_ beneath receives the
    // click.
    ringed->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* badge = new SelfMemoAvatarBadge(ringed, values_.selfMemo, false, avatarSlot_);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An avatar of 36 in a slot of 40 leaves 2 pixels above and below.
    badge->move(0, 2);
    // The badge is in no layout, and a child added to a parent already on screen stays hidden
    // until it is shown explicitly.
    badge->show();
    avatar_ = badge;
}

void ChatRoomHeader::rebuildTitleBlock() {
    auto* column = static_cast<QVBoxLayout*>(titleBlock_->layout());
    // Empties the layout from the front. Stretches have no widget, hence the check. The widgets go
    // by deleteLater, so one that is still handling an event is not destroyed under it, while the
    // layout items belong to the caller after takeAt and are deleted here.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* wgt = item->widget()) wgt->deleteLater();
        delete item;
    }
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // Together with the stretch at the end this centres the lines vertically, whether there are
    // one, two or three.
    column->addStretch(1);

    auto* titleRow = new QWidget(titleBlock_);
    // Lets clicks on the title reach titleBlock_, which opens the conversation info.
    titleRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* titleLay = new QHBoxLayout(titleRow);
    titleLay->setContentsMargins(0, 0, 0, 0);
    titleLay->setSpacing(6);
    titleLay->addWidget(new HeaderElidedLabel(values_.title, uiFont(14, 600), K::ink, titleRow), 0);
    if (values_.isSite) {
        auto* pill = new SiteStatusPill(values_.siteStatus, titleRow);
        pill->setObjectName(QStringLiteral("room-header-site-status"));
        titleLay->addWidget(pill, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width, so the status pill stays next to the title instead of moving to
    // the right edge.
    titleLay->addStretch(1);
    column->addWidget(titleRow);

    if (values_.externalLine) {
        auto* ext = new QWidget(titleBlock_);
        ext->setObjectName(QStringLiteral("external-party"));
        ext->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* er = new QHBoxLayout(ext);
        er->setContentsMargins(0, 0, 0, 0);
        er->setSpacing(4);
        er->addWidget(new HeaderIcon(values_.externalIsWebsite ? QStringLiteral("public") : QStringLiteral("business"),
                                     kHeaderAmber, 12, ext));
        er->addWidget(new HeaderElidedLabel(values_.externalName, uiFont(12), kHeaderAmber, ext), 0);
        if (!values_.roleChip.isEmpty()) {
            auto* chip = new Pill(PillSpec{values_.roleChip, kHeaderAmber, kHeaderAmberTint, false, {}}, ext);
            chip->setObjectName(QStringLiteral("external-role-chip"));
            er->addWidget(chip, 0, Qt::AlignVCenter);
        }
        er->addStretch(1);
        column->addWidget(ext);
    }

    // At most one status line is shown: activity, links or subtitle, as already decided in
    // values_.
    switch (values_.statusKind) {
    case HeaderStatusKind::activity: {
        auto* line = new HeaderElidedLabel(values_.activityText, uiFont(12, 500), K::phaseColor(values_.activityPhase), titleBlock_);
        line->setObjectName(QStringLiteral("room-header-status"));
        column->addWidget(line);
        break;
    }
    case HeaderStatusKind::links: {
        // Not made transparent, because that would cut off its link labels as well. A click in the
        // gap between two links is ignored by this plain widget and so passes up to the title
        // block.
        auto* links = new QWidget(titleBlock_);
        links->setObjectName(QStringLiteral("room-header-links"));
        auto* lr = new QHBoxLayout(links);
        lr->setContentsMargins(0, 0, 0, 0);
        lr->setSpacing(10);
        for (const HeaderLink& l : values_.links) lr->addWidget(new HeaderLinkLabel(l, links));
        lr->addStretch(1);
        column->addWidget(links);
        break;
    }
    case HeaderStatusKind::subtitle: {
        // An empty subtitle adds no line, which leaves the title centred without a gap below it.
        if (values_.subtitle.isEmpty()) break;
        auto* line = new HeaderElidedLabel(values_.subtitle, uiFont(12), kHeaderSlate, titleBlock_);
        line->setObjectName(QStringLiteral("room-header-status"));
        column->addWidget(line);
        break;
    }
    }
    column->addStretch(1);
}

void ChatRoomHeader::refreshTranslation() {
    const EffectiveTranslation t = TranslationPrefs::I().effective(conversationId_);
    // Lit when either direction is automatic: incoming messages being translated or outgoing ones.
    translateBtn_->setActive(t.autoTranslate || t.sendAuto);
}

void ChatRoomHeader::refreshTextSize() {
    const HeaderTextSizeButtons b = headerTextSizeButtons(TextScale::value().value());
    smallerBtn_->setEnabled(b.smallerEnabled);
    biggerBtn_->setEnabled(b.biggerEnabled);
    smallerBtn_->setToolTip(b.smallerTip);
    biggerBtn_->setToolTip(b.biggerTip);
    // The window's width decides, not the header's, so a narrow conversation column in a wide
    // window can still show the buttons.
    const QWidget* top = window();
    const bool show = headerShowsTextSize(top ? top->width() : width());
    smallerBtn_->setVisible(show);
    biggerBtn_->setVisible(show);
}

void ChatRoomHeader::tapAvatar() {
    switch (values_.avatarTap) {
    case HeaderAvatarTap::none: return;
    case HeaderAvatarTap::info: Routes::openChatInfo(this, conversationId_); return;
    case HeaderAvatarTap::story: {
        // The hook may keep onInfo and call it after the header is gone, so it checks a guarded
        // pointer instead of using this.
        QPointer<ChatRoomHeader> self(this);
        // Taken at the moment of the click, so a later setState cannot redirect the callback to
        // another person.
        const qint64 profile = values_.profileUserId;
        std::function<void()> onInfo = [self, profile] {
            if (self) Routes::openUser(self, profile);
        };
        // With a hook set, it decides whether and when to call onInfo; without one the person's
        // page opens at once.
        if (headerStoryTap()) headerStoryTap()(this, values_.tapUserId, values_.title, onInfo);
        else onInfo();
        return;
    }
    }
}

void ChatRoomHeader::tapTitle() { Routes::openChatInfo(this, conversationId_); }

void ChatRoomHeader::back() {
    // Outside a navigator the button does nothing.
    if (Navigator* nav = Navigator::of(this)) nav->maybePop();
}

QSize ChatRoomHeader::sizeHint() const { return {480, values_.height}; }
QSize ChatRoomHeader::minimumSizeHint() const { return {120, values_.height}; }

void ChatRoomHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), K::surface);
    // Drawn in the one pixel that the layout's bottom margin keeps clear of children.
    p.fillRect(QRect(0, height() - 1, width(), 1), K::line);
}

void ChatRoomHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshTextSize();
}

bool ChatRoomHeader::eventFilter(QObject* watched, QEvent* event) {
    // Comparing with the current window ignores events from a former one, whose filter may still
    // be installed after the header has moved. The event itself is passed on and never swallowed.
    if (watched == window() && event->type() == QEvent::Resize) refreshTextSize();
    return QWidget::eventFilter(watched, event);
}

void ChatRoomHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // the window's width decides the text-size buttons; follow its resizes
    if (QWidget* top = window(); top && top != this) top->installEventFilter(this);
    refreshTextSize();
}

}  // namespace quilta
