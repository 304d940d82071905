// The viewer's layout, header, content and footer, and its inputs.
#include "screens/stories/story_viewer.h"

#include "api/stories/stories_store.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "widgets/avatar.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/stories/story_labels.h"
#include "widgets/ui_style.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtMultimedia/QMediaPlayer>
#include <QtWidgets/QGraphicsBlurEffect>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace quilta {

namespace {

// These two bound the tap zone in mousePressEvent: presses within 70 px of the column's top or 90
// px of its bottom go to the base class instead of turning the story. In an 800 px high column,
// taps count from y = 70 to 710.
constexpr double kHeaderH = 70;
constexpr double kFooterH = 90;

// Set on the screen itself, so it reaches the child buttons by inheritance. The #story-prev and
// #story-next rules match object names given in buildChrome(); renaming a button there drops its
// backing.
const char* kViewerButtonCss =
    "QPushButton{color:white;background:rgba(255,255,255,40);border:none;border-radius:14px;padding:4px 12px;font-size:12px}"
    "QPushButton:disabled{color:rgba(255,255,255,90)}"
    "QToolButton{color:white;background:transparent;border:none;border-radius:16px}"
    "QToolButton:hover{background:rgba(255,255,255,40)}"
    "QToolButton:disabled{color:rgba(255,255,255,60)}"
    "QToolButton#story-prev,QToolButton#story-next{background:rgba(255,255,255,61);border-radius:18px}"
    "QToolButton#story-prev:disabled,QToolButton#story-next:disabled{background:rgba(255,255,255,26)}";

// The button is 14 px larger than its icon on both axes, so the default 22 px icon gives a 36 px
// button, the same height as the button row in relayoutChrome().
QToolButton* viewerIconButton(QWidget* parent, const QString& icon, const QString& tip, const QString& name, double px = 22) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(makeIcon(icon, px, Qt::white));
    b->setIconSize(QSize(int(px), int(px)));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFixedSize(int(px) + 14, int(px) + 14);
    // Without this a clicked button would take the focus, and Space or the arrow keys would go to
    // it instead of to keyPressEvent().
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* viewerTextButton(QWidget* parent, const QString& text, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Qt applies QGraphicsBlurEffect only to items in a scene, so the picture is rendered through a
// temporary one. The scene owns the item and the item owns the effect, so neither is deleted by
// hand. Sigma is scaled by 2.5 for Qt's radius: 14 becomes 35. A null source gives a null image,
// which the caller has to test for.
QImage blurredImage(const QImage& source, double sigma) {
    if (source.isNull()) return {};
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(source));
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(sigma * 2.5);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    // The blur spreads past the picture's edges and enlarges the item's bounds. Naming the source
    // rectangle crops that spread and keeps the scale at one to one.
    scene.render(&p, QRectF(), QRectF(0, 0, source.width(), source.height()));
    return out;
}

// Centres the size in the area with its proportions kept, enlarging small pictures as well as
// shrinking large ones. For example 1000x500 in a 450x800 area becomes 450x225, starting at y =
// 287.5. An empty size has no proportions to keep, so the whole area is returned.
QRectF fitInside(const QSizeF& size, const QRectF& area) {
    if (size.isEmpty()) return area;
    const QSizeF s = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(), s.height());
}

}  // namespace

bool StoryViewerScreen::wideLayout() const { return width() >= 640; }

// Below 640 px the story fills the window. Otherwise it is a full-height 9:16 column, at least 360
// px wide but leaving 140 px in total for the side arrows. A 1000x800 window gives a 450 px column
// starting at x = 275; a 640x1200 one would want 675 px and is held to 500.
QRectF StoryViewerScreen::storyColumn() const {
    if (!wideLayout()) return QRectF(0, 0, width(), height());
    const double w = std::min(double(width()) - 140, std::max(double(height()) * 9.0 / 16.0, 360.0));
    return QRectF((width() - w) / 2, 0, w, height());
}

// Progress is a fraction, rounded to a whole percentage: 0.426 reads as 43%.
QString StoryViewerScreen::sendingText(const StoryItem& story) const {
    const QString n = QString::number(std::lround(story.progress * 100));
    return quilta::tr("Enviando…", "送信中…", "Sending…") + QLatin1Char(' ') + n + QLatin1Char('%');
}

// Creates the child widgets and wires their signals, then lets syncChrome() decide what is visible
// and where it sits. The handlers that start asynchronous work go through fireAndForget because a
// signal connection has nobody to await them.
void StoryViewerScreen::buildChrome() {
    setStyleSheet(QString::fromLatin1(kViewerButtonCss));
    deleteBtn_ = viewerTextButton(this, quilta::tr("Apagar", "削除", "Delete"), QStringLiteral("story-delete"));
    reportBtn_ = viewerTextButton(this, quilta::tr("Denunciar", "報告", "Report"), QStringLiteral("story-report"));
    pauseBtn_ = viewerIconButton(this, QStringLiteral("pause"), quilta::tr("Pausar", "一時停止", "Pause"), QStringLiteral("story-pause"));
    closeBtn_ = viewerIconButton(this, QStringLiteral("close"), quilta::tr("Fechar", "閉じる", "Close"), QStringLiteral("story-close"));
    leftArrow_ = viewerIconButton(this, QStringLiteral("chevron_left"), QString(), QStringLiteral("story-prev"));
    rightArrow_ = viewerIconButton(this, QStringLiteral("chevron_right"), QString(), QStringLiteral("story-next"));
    connect(deleteBtn_, &QPushButton::clicked, this, [this] { fireAndForget(deleteCurrent()); });
    connect(reportBtn_, &QPushButton::clicked, this, [this] { fireAndForget(report()); });
    connect(pauseBtn_, &QToolButton::clicked, this, &StoryViewerScreen::togglePause);
    connect(closeBtn_, &QToolButton::clicked, this, &StoryViewerScreen::close);
    connect(leftArrow_, &QToolButton::clicked, this, &StoryViewerScreen::prev);
    connect(rightArrow_, &QToolButton::clicked, this, &StoryViewerScreen::next);

    footerOwn_ = new QWidget(this);
    auto* own = new QHBoxLayout(footerOwn_);
    own->setContentsMargins(16, 0, 16, 0);
    viewersBtn_ = viewerTextButton(footerOwn_, QString(), QStringLiteral("story-viewers"));
    connect(viewersBtn_, &QPushButton::clicked, this, [this] { fireAndForget(showViewers()); });
    own->addWidget(viewersBtn_);
    // The stretch keeps the viewers button at the left, which leaves the right side of the footer
    // free for the expiry text drawn by paintEvent().
    own->addStretch(1);

    footerOther_ = new QWidget(this);
    auto* other = new QHBoxLayout(footerOther_);
    other->setContentsMargins(16, 0, 16, 0);
    reply_ = new QLineEdit(footerOther_);
    reply_->setObjectName(QStringLiteral("story-reply"));
    reply_->setFixedHeight(40);
    reply_->setStyleSheet(QStringLiteral("QLineEdit{color:white;background:rgba(255,255,255,31);border:1px solid rgba(255,255,255,97);"
                                         "border-radius:20px;padding:0 16px}QLineEdit:focus{border-color:white}"));
    // Lets eventFilter() pause the story while the reply field has the focus and catch Escape
    // before the field does.
    reply_->installEventFilter(this);
    connect(reply_, &QLineEdit::returnPressed, this, [this] { fireAndForget(sendReply()); });
    sendBtn_ = viewerIconButton(footerOther_, QStringLiteral("send"), quilta::tr("Enviar", "送信", "Send"), QStringLiteral("story-send"));
    connect(sendBtn_, &QToolButton::clicked, this, [this] { fireAndForget(sendReply()); });
    other->addWidget(reply_, 1);
    other->addWidget(sendBtn_);

    failPanel_ = new QWidget(this);
    auto* fail = new QHBoxLayout(failPanel_);
    fail->setContentsMargins(0, 0, 0, 0);
    retryBtn_ = viewerTextButton(failPanel_, quilta::tr("Tentar de novo", "再送信", "Try again"), QStringLiteral("story-retry"));
    discardBtn_ = viewerTextButton(failPanel_, quilta::tr("Descartar", "破棄", "Discard"), QStringLiteral("story-discard"));
    // The panel is reused from story to story, so the one to retry is looked up at the moment of
    // the click. current() may return nothing, and then the click does nothing.
    connect(retryBtn_, &QPushButton::clicked, this, [this] {
        if (const StoryItemPtr s = current()) StoriesStore::I().retry(s);
    });
    connect(discardBtn_, &QPushButton::clicked, this, [this] { fireAndForget(deleteCurrent()); });
    fail->addWidget(retryBtn_);
    fail->addWidget(discardBtn_);
    syncChrome();
}

// Places the children by hand, in story column coordinates. The header buttons are laid from right
// to left, 4 px apart, each centred in a 36 px band starting at y = 23. With the column's right
// edge at 800, a 36 px close button goes to x = 752 and a 36 px pause button to x = 712.
void StoryViewerScreen::relayoutChrome() {
    const QRectF col = storyColumn();
    const int top = 3 + 10 + 10;
    int x = int(col.right()) - 12;
    for (QWidget* b : {static_cast<QWidget*>(closeBtn_), static_cast<QWidget*>(pauseBtn_), static_cast<QWidget*>(reportBtn_),
                       static_cast<QWidget*>(deleteBtn_)}) {
        // isHidden() reflects the widget's own flag, while isVisible() is also false as long as
        // the screen is not shown. Using the latter would skip every button in a layout done
        // before the first show. Skipped buttons leave no gap.
        if (b->isHidden()) continue;
        b->adjustSize();
        x -= b->width();
        b->move(x, top + (36 - b->height()) / 2);
        x -= 4;
    }
    // Both footers can share one rectangle because syncChrome() shows one for the user's own
    // stories and the other for everybody else's.
    const QRect footer(int(col.left()), int(col.bottom() - 64), int(col.width()), 52);
    footerOwn_->setGeometry(footer);
    footerOther_->setGeometry(footer);
    failPanel_->adjustSize();
    failPanel_->move(int(col.center().x() - failPanel_->width() / 2.0), int(col.center().y() + 30));
    // The arrows exist only in the wide layout, each centred in the margin beside the column. In a
    // 1000 px window with the column from 275 to 725, the 36 px arrows land at x = 119 and x =
    // 844.
    const bool wide = wideLayout();
    leftArrow_->setVisible(wide);
    rightArrow_->setVisible(wide);
    if (wide) {
        leftArrow_->move(int(col.left() / 2 - leftArrow_->width() / 2.0), height() / 2 - leftArrow_->height() / 2);
        rightArrow_->move(int((col.right() + width()) / 2 - rightArrow_->width() / 2.0), height() / 2 - rightArrow_->height() / 2);
    }
}

// Brings the widgets in line with the current author, story and pause state, so it has to run
// after any of these change. It ends with relayoutChrome() because showing or hiding a header
// button shifts its neighbours.
void StoryViewerScreen::syncChrome() {
    // buildChrome() assigns deleteBtn_ first, so a null here means the widgets have not been
    // created yet.
    if (!deleteBtn_) return;
    const StoryAuthorPtr author = currentAuthor();
    const StoryItemPtr story = current();
    const bool mine = author && author->mine;
    deleteBtn_->setVisible(mine && story);
    // An own story keeps its delete button during an upload, but it cannot be pressed until
    // sending ends.
    deleteBtn_->setEnabled(story && !story->sending());
    reportBtn_->setVisible(!mine && story);
    pauseBtn_->setIcon(makeIcon(paused_ ? QStringLiteral("play_arrow") : QStringLiteral("pause"), 22, Qt::white));
    pauseBtn_->setToolTip(paused_ ? quilta::tr("Continuar", "再開", "Resume") : quilta::tr("Pausar", "一時停止", "Pause"));
    // Going back is blocked only at the very first story of the first author. At the first story
    // of a later author the arrow stays enabled.
    leftArrow_->setEnabled(!(a_ == 0 && storyIndex_ == 0));
    footerOwn_->setVisible(mine && story);
    viewersBtn_->setVisible(story && story->id() > 0);
    if (story) {
        const QString n = QString::number(story->views());
        viewersBtn_->setText(quilta::tr(QStringLiteral("Visto por ") + n, n + QStringLiteral("人が閲覧"), QStringLiteral("Seen by ") + n));
    }
    footerOther_->setVisible(!mine && story);
    if (author && !mine)
        reply_->setPlaceholderText(quilta::tr(QStringLiteral("Responder a ") + author->name + QStringLiteral("…"),
                                      author->name + QStringLiteral("さんに返信…"),
                                      QStringLiteral("Reply to ") + author->name + QStringLiteral("…")));
    // Matches the error branch of paintContent(), which text stories never reach because their
    // card is painted first. Without the kind test the buttons would lie over the text.
    const bool failed = story && story->failed && story->kind() != QLatin1String("text");
    failPanel_->setVisible(failed);
    relayoutChrome();
}

// No layout manages the screen's direct children, so each change of size has to place them again.
void StoryViewerScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayoutChrome();
}

// Takes the keyboard focus as soon as the screen appears, so the arrow, Space and Escape shortcuts
// work without a click first.
void StoryViewerScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

// ---- Painting ----

void StoryViewerScreen::paintPoster(QPainter& p, const QRectF& area, const StoryItem& story) {
    // The server's still of a video, over the blurred thumbnail until the player has a frame; a
    // picture still loading or broken shows nothing.
    const QString url = story.posterUrl();
    if (netImageKind(url) != NetImageKind::Remote) return;
    // The cache is asked on each paint, and nothing is drawn unless it holds a usable image, so
    // the blurred thumbnail painted just before stays in view until then.
    const ImageCache::Result poster = ImageCache::I().get(url, 0, true);
    if (poster.state != ImageCache::State::Ready || poster.image.isNull()) return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fitInside(poster.image.size(), area), poster.image);
    p.restore();
}

// Blurring is too slow to repeat on each repaint, so the last result is kept in blurCache_. The
// key joins the ids with a hash of the bytes, so another story or a changed thumbnail for the same
// story makes a new one. Only one entry is held.
void StoryViewerScreen::paintBlurThumb(QPainter& p, const QRectF& area, const StoryItem& story) {
    const std::optional<QByteArray>& bytes = story.thumbBytes();
    if (!bytes) return;
    const QString key = QString::number(story.id()) + story.localKey + QString::number(qHash(*bytes));
    if (blurCacheKey_ != key) {
        // The key is stored before decoding, so bytes that cannot be decoded are tried once and
        // then skipped through the null check below.
        blurCacheKey_ = key;
        blurCache_ = blurredImage(QImage::fromData(*bytes), 14);
    }
    if (blurCache_.isNull()) return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fitInside(blurCache_.size(), area), blurCache_);
    p.restore();
}

// The order of the branches matters. Text needs no media and comes first, then a failed send, then
// ready media, and last the states still waiting for the server. Only ready media reach the
// caption at the end; the other branches return before it.
void StoryViewerScreen::paintContent(QPainter& p, const QRectF& col) {
    const StoryItemPtr story = current();
    if (!story) return;
    const StoryItem& s = *story;
    const QString kind = s.kind();
    const auto centreText = [&p, &col](const QString& text, double dy = 0) {
        p.setPen(Qt::white);
        p.setFont(uiFont(14));
        p.drawText(QRectF(col.left() + 24, col.center().y() + dy - 40, col.width() - 48, 80), Qt::AlignCenter | Qt::TextWordWrap,
                   text);
    };
    // The angle comes from the clock, not from a counter: one turn a second, clockwise because it
    // is negative. At 250 ms into a second the arc starts at -90 degrees, passed as -1440 because
    // Qt counts in sixteenths of a degree. It moves only as fast as the screen is repainted.
    const auto spinner = [&p, &col](double dy = 0) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        const double t = double(Clock::I().nowMs() % 1000) / 1000.0;
        p.drawArc(QRectF(col.center().x() - 14, col.center().y() - 14 + dy, 28, 28), int(-t * 360 * 16), 270 * 16);
    };
    if (kind == QLatin1String("text")) {
        p.fillRect(col, storyGradientBrush(s.bg(), col));
        const StoryTextStyle style = storyTextStyle(s.font(), 26);
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(col.adjusted(28, 80, -28, -100), Qt::AlignCenter | Qt::TextWordWrap, s.text());
        return;
    }
    if (s.failed) {
        if (kind == QLatin1String("image") && s.hasLocal()) {
            const QImage local(s.localPath);
            // The local picture is dimmed to 35% so the error stands out. Opacity must return to 1
            // before the icon and message are drawn, or they would be faded too.
            p.setOpacity(0.35);
            if (!local.isNull()) p.drawImage(fitInside(local.size(), col), local);
            p.setOpacity(1);
        }
        paintIcon(p, QRectF(col.center().x() - 18, col.center().y() - 90, 36, 36), QStringLiteral("error"), Qt::white, 36);
        // The shift of -20 ends the text box 20 px below the centre, just above the retry and
        // discard buttons that relayoutChrome() puts at 30. The story's own error text wins over
        // the general one.
        centreText(s.error.isEmpty() ? quilta::tr("Não foi enviado.", "送信できませんでした。", "Not sent.") : s.error, -20);
        return;
    }
    const bool ready = s.ready();
    if (ready && kind == QLatin1String("video")) {
        // A frame is shown only once a player exists, loading has ended and a frame has arrived.
        // Until then the blurred thumbnail is drawn first and the sharper poster over it.
        if (video_ && !loading_ && !frame_.isNull()) {
            p.drawImage(fitInside(frame_.size(), col), frame_);
        } else {
            paintBlurThumb(p, col, s);
            paintPoster(p, col, s);
            if (loadFailed_) centreText(quilta::tr("Não deu para tocar o vídeo aqui.", "ここでは動画を再生できません。", "The video cannot play here."));
            else spinner();
        }
    } else if (ready) {
        // An empty imageFile_ means there is no picture to show yet, so the thumbnail stands in
        // with either the spinner or the load error on top.
        if (imageFile_.isEmpty()) {
            paintBlurThumb(p, col, s);
            if (loading_) spinner();
            else if (loadFailed_)
                centreText(quilta::tr("Não deu para carregar. Verifique a conexão.", "読み込めませんでした。接続を確認してください。",
                              "Could not load. Check your connection."));
        } else if (!image_.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(fitInside(image_.size(), col), image_);
        }
    } else if (s.status() == QLatin1String("failed")) {
        paintBlurThumb(p, col, s);
        paintIcon(p, QRectF(col.center().x() - 18, col.center().y() - 70, 36, 36), QStringLiteral("close"), Qt::white, 36);
        centreText(quilta::tr("Não deu para preparar este arquivo. Tente outro.", "このファイルは準備できませんでした。別のファイルでお試しください。",
                      "This file could not be prepared. Try another one."));
        return;
    } else {
        paintBlurThumb(p, col, s);
        // The spinner is raised by 40 px and the text lowered by 10, so the two do not overlap
        // around the centre.
        spinner(-40);
        centreText(s.sending() ? sendingText(s) : quilta::tr("Preparando o seu story…", "ストーリーを準備しています…", "Preparing your story…"), 10);
        return;
    }
    // The caption is measured first so its dark box fits the text, with 12 px padding at the sides
    // and 8 px above and below. In a 450x800 column a 200x40 caption gets a 224x56 box at x = 113,
    // y = 648. The box always ends 96 px above the bottom, so longer captions grow upwards, clear
    // of the footer.
    if (!s.text().isEmpty()) {
        p.setFont(uiFont(15));
        const QFontMetricsF fm(p.font());
        const QRectF bound = fm.boundingRect(QRectF(0, 0, col.width() - 64, 400), Qt::TextWordWrap | Qt::AlignCenter, s.text());
        const QRectF box(col.center().x() - bound.width() / 2 - 12, col.bottom() - 96 - bound.height() - 16, bound.width() + 24,
                         bound.height() + 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawRoundedRect(box, 10, 10);
        p.setPen(Qt::white);
        p.drawText(box.adjusted(12, 8, -12, -8), Qt::AlignCenter | Qt::TextWordWrap, s.text());
    }
}

// Reads the positions of the header buttons to know how much room the title has, so
// relayoutChrome() must have placed them before this paints.
void StoryViewerScreen::paintHeader(QPainter& p, const QRectF& col) {
    QLinearGradient shade(col.topLeft(), QPointF(col.left(), col.top() + 110));
    shade.setColorAt(0, QColor(0, 0, 0, 153));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(col.left(), col.top(), col.width(), 110), shade);
    const QList<StoryItemPtr> list = items();
    const int n = int(list.size());
    if (n > 0) {
        const double gap = 2;
        const double left = col.left() + 10;
        // The segments share the width left after 10 px side margins and the 2 px gaps. Three
        // stories in a 450 px column get (450 - 20 - 4) / 3 = 142 px each.
        const double w = (col.width() - 20 - gap * (n - 1)) / n;
        const double prog = progress();
        for (int i = 0; i < n; ++i) {
            const QRectF seg(left + i * (w + gap), col.top() + 8, w, 3);
            p.fillRect(seg, QColor(255, 255, 255, 61));
            // Stories before the current one are full, the current one follows progress() and
            // later ones stay empty. With index 1 of three and progress 0.5 the fills are 1, 0.5
            // and 0.
            const double fill = i < storyIndex_ ? 1.0 : (i == storyIndex_ ? prog : 0.0);
            if (fill > 0) p.fillRect(QRectF(seg.left(), seg.top(), seg.width() * fill, seg.height()), Qt::white);
        }
    }
    const StoryAuthorPtr author = currentAuthor();
    if (!author) return;
    AvatarSpec a;
    a.avatarUrl = author->avatarUrl;
    a.name = author->name;
    a.seed = author->userId;
    a.size = AvatarSize::sm;
    const double top = col.top() + 21;
    paintAvatar(p, QPointF(col.left() + 12, top + 4), a, avatarPhoto(a, devicePixelRatioF()));
    // Starts at the column's edge and moves left past each visible button, keeping a 6 px gap, so
    // a long name is shortened before it runs under one.
    double right = col.right() - 12;
    for (QWidget* b : {static_cast<QWidget*>(deleteBtn_), static_cast<QWidget*>(reportBtn_)})
        if (b->isVisible()) right = std::min(right, double(b->x()) - 6);
    if (pauseBtn_->isVisible()) right = std::min(right, double(pauseBtn_->x()) - 6);
    const double tx = col.left() + 12 + a.dim() + 10;
    // While loading, 22 px are held back for the small arc drawn after the title. The lower limit
    // of 0 keeps a very narrow column from producing a negative width.
    const double tw = std::max(0.0, right - tx - (loading_ ? 22 : 0));
    const QString title = author->mine ? quilta::tr("Meu status", "マイストーリー", "My status") : author->name;
    p.setPen(Qt::white);
    QFont tf = uiFont(14, 600);
    p.setFont(tf);
    p.drawText(QRectF(tx, top, tw, 20), Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(tf).elidedText(title, Qt::ElideRight, tw));
    if (const StoryItemPtr story = current()) {
        QString sub;
        // During an upload the percentage takes the place of the time. The audience is added only
        // to the user's own stories with a positive id.
        if (story->sending()) {
            sub = sendingText(*story);
        } else {
            sub = storyTimeLabel(story->createdAt());
            if (author->mine && story->id() > 0)
                sub += QStringLiteral(" · ") + storyAudienceLabel(story->audience(), story->audienceCount());
        }
        p.setPen(QColor(255, 255, 255, 178));
        const QFont sf = uiFont(12);
        p.setFont(sf);
        p.drawText(QRectF(tx, top + 20, tw, 16), Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(sf).elidedText(sub, Qt::ElideRight, tw));
    }
    if (loading_) {
        p.setPen(QPen(Qt::white, 2));
        p.drawArc(QRectF(tx + tw + 4, top + 3, 14, 14), 0, 270 * 16);
    }
}

void StoryViewerScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), embedded_ ? QColor(0x0B, 0x0F, 0x17) : QColor(Qt::black));
    const QRectF col = storyColumn();
    p.save();
    // The clip keeps content such as overlong text from spilling into the side margins. It is
    // lifted before the header, which is painted over the content.
    p.setClipRect(col);
    paintContent(p, col);
    p.restore();
    paintHeader(p, col);
    const StoryItemPtr story = current();
    const StoryAuthorPtr author = currentAuthor();
    if (story && author) {
        QLinearGradient shade(QPointF(col.left(), col.bottom() - 110), col.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 153));
        // The shade sits behind the reply field, so the user's own stories, which have none, go
        // without it.
        if (!author->mine) p.fillRect(QRectF(col.left(), col.bottom() - 110, col.width(), 110), shade);
        if (author->mine && story->id() > 0) {
            if (const std::optional<QDateTime> expires = story->expiresAt()) {
                p.setPen(QColor(255, 255, 255, 153));
                p.setFont(uiFont(12));
                const QString text = quilta::tr(QStringLiteral("Some ") + whenUntil(*expires), whenUntil(*expires) + QStringLiteral("に消えます"),
                                        QStringLiteral("Disappears ") + whenUntil(*expires));
                // Uses the same rectangle as footerOwn_ and aligns right, opposite the viewers
                // button on the left.
                p.drawText(QRectF(col.left() + 16, col.bottom() - 64, col.width() - 32, 52), Qt::AlignRight | Qt::AlignVCenter, text);
            }
        }
    }
}

// ---- Inputs ----

void StoryViewerScreen::keyPressEvent(QKeyEvent* event) {
    // Keys the reply field does not use travel up to its parents. While someone is typing they
    // must not turn the story, pause it or close the viewer.
    if (reply_ && reply_->hasFocus()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right: next(); break;
    case Qt::Key_Left: prev(); break;
    case Qt::Key_Escape: close(); break;
    case Qt::Key_Space: togglePause(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// Only records the start of a press; mouseReleaseEvent() decides what it meant. An active timer at
// release means a tap, and longPress_ means a hold.
void StoryViewerScreen::mousePressEvent(QMouseEvent* event) {
    const QRectF col = storyColumn();
    const QPointF at = event->position();
    if (!col.contains(at) || at.y() < col.top() + kHeaderH || at.y() > col.bottom() - kFooterH) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Losing the focus makes eventFilter() queue a resume(), which runs after this handler has
    // returned.
    if (reply_ && reply_->hasFocus()) reply_->clearFocus();
    setFocus(Qt::MouseFocusReason);
    longPress_ = false;
    longPressTimer_->start();
    event->accept();
}

void StoryViewerScreen::mouseReleaseEvent(QMouseEvent* event) {
    // With no timer running and no hold, the press was not taken by mousePressEvent(), for example
    // because it began in the header or footer, so it must not turn the story.
    if (!longPressTimer_->isActive() && !longPress_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    longPressTimer_->stop();
    // The end of a hold only resumes playback; returning here keeps it from also counting as a
    // tap.
    if (longPress_) {
        longPress_ = false;
        resume();
        return;
    }
    const QRectF col = storyColumn();
    // The left third goes back and the rest goes forward. For a column from 275 to 725 the border
    // is x = 425. The point of release decides, not the point of the press.
    if (event->position().x() < col.left() + col.width() / 3) prev();
    else next();
}

bool StoryViewerScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == reply_) {
        // The resume waits for the next turn of the event loop, after the focus change has
        // finished. Passing this as context cancels it if the screen is destroyed first. Focus
        // events are only observed and still reach the field.
        if (event->type() == QEvent::FocusIn) pause();
        else if (event->type() == QEvent::FocusOut) QTimer::singleShot(0, this, [this] { resume(); });
        else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape in the field only leaves the field. Returning true swallows the key, so it
            // cannot go on to close the viewer.
            reply_->clearFocus();
            setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quilta
