/*
 * Shows a single wiki topic as a scrolling page and, separately, a picture enlarged over a dark
 * backdrop. The page keeps what it knows in a few members (topic, loading, stale, error); load()
 * changes them around an asynchronous fetch and redraw() rebuilds the whole body from them, so
 * nothing on the page is patched in place. Within a redraw, block() turns each content block into
 * a widget. Clicking a picture block hands its source to VarenoWikiNav::zoom. The zoom view holds
 * its own scale and offset, paints from those two, and deletes itself when closed.
 */
#include "kits/wiki/vareno_wiki_topic_screen.h"

#include "core/base/fire_and_forget.h"
#include "kits/wiki/vareno_wiki.h"
#include "kits/wiki/vareno_wiki_screen.h"
#include "kits/wiki/wiki_image.h"
#include "kits/wiki/wiki_strings.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <algorithm>

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// The colour goes in through the palette, not a style sheet, and the text can be selected with the
// mouse. The label has no parent yet, so the caller has to put it in a layout or delete it.
QLabel* topicLabel(const QString& text, double px, int weight, const QColor& color) {
    auto* label = new QLabel(text);
    label->setFont(uiFont(px, weight));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// The key serves twice: as the object name and as the style sheet's id selector, which keeps the
// tint and rounded corners on the box and off the labels inside it.
QWidget* topicNote(const QString& icon, const QString& text, const QString& key) {
    auto* box = new QWidget;
    box->setObjectName(key);
    QColor tint = uiTheme().scheme.primary;
    tint.setAlphaF(0.08);
    box->setAttribute(Qt::WA_StyledBackground);
    // HexArgb is needed to keep the transparency, since the plain name() drops alpha: 0.08 becomes
    // 14 in hex, giving "#14rrggbb".
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }").arg(key, tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* glyph = new QLabel;
    glyph->setPixmap(iconPixmap(icon, 20, uiTheme().scheme.primary, glyph->devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(new TextBlock(text, [] { return uiFont(14); }, Tone::ink, 1.4), 1);
    return box;
}

// The zoom page's picture: fitted, wheel zooms up to 5 times about the pointer, drag pans.
class WikiZoomView : public QWidget {
public:
    // The WikiImage child serves only as the source of the pixmap and its state. It stays hidden
    // because paintEvent() draws the picture itself at the current scale and offset, and each
    // state change just asks for a repaint.
    WikiZoomView(VarenoWiki* wiki, const QString& url, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("vareno_wiki_zoom"));
        setFocusPolicy(Qt::StrongFocus);
        image_ = new WikiImage(url, wiki, WikiImage::Fit::Contain, Qt::AlignCenter, {}, this);
        image_->hide();
        connect(image_, &WikiImage::stateChanged, this, [this] { update(); });
        auto* close = new IconBtn(QStringLiteral("close"), this);
        close->setObjectName(QStringLiteral("vareno_wiki_zoom_close"));
        close->setToolTip(WikiStrings(wiki ? wiki->resolveLanguage() : QStringLiteral("ja")).t(QStringLiteral("close")));
        connect(close, &QAbstractButton::clicked, this, [this] { closePage(); });
        close_ = close;
    }

    double scale() const { return scale_; }
    // Runs from this view's own mouse and key handlers and from its child button's signal, so
    // deletion waits for the event loop; a direct delete would destroy an object whose handler is
    // still running. Hiding first makes it vanish at once.
    void closePage() {
        hide();
        deleteLater();
    }

protected:
    void resizeEvent(QResizeEvent*) override { close_->move(width() - close_->width() - 8, 8); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.87)));
        const QPixmap& pix = image_->pixmap();
        // While the picture is still loading only the backdrop shows; the broken picture icon is
        // kept for a failed load.
        if (pix.isNull()) {
            if (image_->state() == WikiImage::State::Failed)
                paintIcon(p, QRectF(width() / 2.0 - 24, height() / 2.0 - 24, 48, 48), QStringLiteral("broken_image"), Qt::white, 48);
            return;
        }
        // The source rectangle is in the pixmap's own pixels, while pictureRect() works in device
        // independent units, so the two sizes differ on a high density pixmap.
        p.drawPixmap(pictureRect(), pix, QRectF(QPointF(), pix.size()));
    }

    void wheelEvent(QWheelEvent* event) override {
        const double factor = event->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
        const double next = std::clamp(scale_ * factor, 1.0, 5.0);
        // The pointer's distance from the picture's centre, not from the view's. Growing by next /
        // scale_ moves the point under the pointer away from that centre, and the offset takes the
        // same amount back. With the pointer 100 to the right and a step from 1 to 1.2, the point
        // would land at 120, so the offset changes by -20 and it stays at 100. This has to happen
        // before scale_ is overwritten. At the limit of 5 the ratio is 1 and nothing shifts.
        const QPointF at = event->position() - QPointF(width() / 2.0, height() / 2.0) - offset_;
        offset_ -= at * (next / scale_ - 1);
        scale_ = next;
        // Back at the fitted size the picture is centred again, whatever panning went before.
        if (scale_ == 1.0) offset_ = QPointF();
        update();
    }

    void mousePressEvent(QMouseEvent* event) override {
        press_ = event->position();
        dragged_ = false;
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        const QPointF delta = event->position() - press_;
        // Movement up to 4 still counts as a click: (3, 1) sums to 4 and does not drag, (3, 2)
        // sums to 5 and does. The flag stays set until the next press, so returning to the
        // starting point does not turn the drag into a click that closes the page.
        if (delta.manhattanLength() > 4) dragged_ = true;
        // At the fitted size there is no panning, yet the gesture is still marked as a drag and
        // its release leaves the page open.
        if (dragged_ && scale_ > 1.0) {
            offset_ += delta;
            // Each pan step is measured from the last one; without this the whole distance since
            // the press would be added again on every move.
            press_ = event->position();
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent*) override {
        // A click, on the picture or on the dark barrier, closes the page.
        if (!dragged_) closePage();
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) closePage();
        else QWidget::keyPressEvent(event);
    }

private:
    // Fits the picture into the view less 16 on each side, enlarging small ones too, then applies
    // scale and offset about the centre. In a 900 by 700 view a 1600 by 800 picture gets 868 by
    // 434 at (16, 133); at scale 2 it is 1736 by 868.
    QRectF pictureRect() const {
        const QSizeF source = image_->pixmap().deviceIndependentSize();
        const QSizeF fitted = source.scaled(size() - QSize(32, 32), Qt::KeepAspectRatio) * scale_;
        return QRectF(QPointF(width() / 2.0 - fitted.width() / 2 + offset_.x(), height() / 2.0 - fitted.height() / 2 + offset_.y()),
                      fitted);
    }

    WikiImage* image_;
    QWidget* close_;
    double scale_ = 1.0;
    // Where the picture's centre lies relative to the view's centre, in view coordinates.
    QPointF offset_;
    // Where the button went down, or the last pan step once the picture is moving.
    QPointF press_;
    bool dragged_ = false;
};

}  // namespace

// The card lets the title appear before the topic itself has arrived. The bar and scroll area must
// exist before the first redraw(), which uses both.
VarenoWikiTopicScreen::VarenoWikiTopicScreen(VarenoWiki* wiki, const QString& slug, const WikiTopicCard& card, QWidget* parent)
    : QWidget(parent), wiki_(wiki), slug_(slug), card_(card) {
    setObjectName(QStringLiteral("vareno_wiki_topic_page"));
    auto* column = pageColumn(this);
    bar_ = new KAppBar(WikiStrings(wiki ? wiki->resolveLanguage() : QStringLiteral("ja")).t(QStringLiteral("screen")), this);
    column->addWidget(bar_);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("vareno_wiki_topic_body"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
    redraw();
    fireAndForget(load());
}

QCoro::Task<void> VarenoWikiTopicScreen::load() {
    // The page can be closed while the fetch is pending. The guard lives in the coroutine, so it
    // can be tested after the wait before any member is touched.
    QPointer<VarenoWikiTopicScreen> self(this);
    QPointer<VarenoWiki> wiki = wiki_;
    error_ = false;
    loading_ = true;
    // Replaces an earlier error with the title and a spinner on a retry. On a reload topic_ is
    // still set here, so the old text stays readable until the answer comes.
    redraw();
    if (!wiki) co_return;
    const std::optional<WikiLoad<WikiTopic>> loaded = co_await wiki->topic(slug_);
    if (!self) co_return;
    loading_ = false;
    if (loaded) topic_ = loaded->value;
    else topic_.reset();
    stale_ = loaded ? loaded->stale : false;
    error_ = !loaded;
    redraw();
    emit stateChanged();
}

// Builds the widget for one content block, without a parent. A kind it doesn't recognise is shown
// as an ordinary paragraph, so its text is not lost. The result can be null, which redraw() passes
// over.
QWidget* VarenoWikiTopicScreen::block(const WikiBlock& b) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    if (b.t == QLatin1String("h")) {
        column->setContentsMargins(0, b.l == 2 ? 18 : 14, 0, 6);
        column->addWidget(topicLabel(b.text, b.l == 2 ? 20 : 17, 700, Tone::ink));
    } else if (b.t == QLatin1String("li")) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 4);
        // A numbered item gets a bold "3." and others a plain bullet. The fixed width below lines
        // up the texts of both sorts.
        QLabel* marker = topicLabel(b.n ? QString::number(*b.n) + QLatin1Char('.') : QStringLiteral("•"), 15, b.n ? 700 : 400, Tone::ink);
        marker->setObjectName(QStringLiteral("vareno_wiki_marker"));
        marker->setFixedWidth(24);
        row->addWidget(marker, 0, Qt::AlignTop);
        row->addWidget(new TextBlock(b.text, [] { return uiFont(15); }, Tone::ink, 1.45), 1);
        column->addLayout(row);
    } else if (b.t == QLatin1String("note")) {
        column->setContentsMargins(0, 4, 0, 8);
        column->addWidget(topicNote(QStringLiteral("lightbulb"), b.text, QStringLiteral("vareno_wiki_note")));
    } else if (b.t == QLatin1String("img")) {
        if (!b.src) return nullptr;
        column->setContentsMargins(0, 6, 0, 10);
        auto* frame = new QWidget;
        frame->setObjectName(QStringLiteral("vareno_wiki_img_frame"));
        frame->setAttribute(Qt::WA_StyledBackground);
        frame->setStyleSheet(QStringLiteral("#vareno_wiki_img_frame { border: 1px solid %1; border-radius: 12px; }").arg(Tone::slate200.name()));
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(4, 4, 4, 4);
        auto* image = new WikiImage(*b.src, wiki_, WikiImage::Fit::Contain);
        image->setMaxHeight(520);
        image->setCursor(Qt::PointingHandCursor);
        // The click can come long after this call, so the handler keeps its own copy of the
        // source, as the block belongs to a topic that load() may replace, and a guarded pointer
        // to the wiki.
        QPointer<VarenoWiki> wiki = wiki_;
        const QString src = *b.src;
        connect(image, &WikiImage::clicked, this, [this, wiki, src] { VarenoWikiNav::zoom(wiki, this, src); });
        inner->addWidget(image);
        column->addWidget(frame);
    } else {
        column->setContentsMargins(0, 0, 0, 8);
        column->addWidget(new TextBlock(b.text, [] { return uiFont(15); }, Tone::ink, 1.5));
    }
    return holder;
}

// Safe to call in any state once the bar and scroll area exist. The language is resolved anew each
// time, so the bar title and texts follow a change of language at the next redraw.
void VarenoWikiTopicScreen::redraw() {
    const WikiStrings t(wiki_ ? wiki_->resolveLanguage() : QStringLiteral("ja"));
    bar_->setTitle(t.t(QStringLiteral("screen")));
    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    body->setMaximumWidth(760);
    centre->addStretch();
    // The large stretch gives the body all the width up to its maximum of 760; only what is left
    // over goes to the sides. A 1000 wide area leaves 240 to share between them.
    centre->addWidget(body, 100);
    centre->addStretch();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 32);
    column->setSpacing(4);
    // An error takes the place of the whole topic, title included; load() has already dropped
    // topic_ by then.
    if (error_) {
        column->addStretch();
        auto* icon = new QLabel;
        icon->setPixmap(iconPixmap(QStringLiteral("cloud_off"), 40, Tone::slate400, icon->devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        QLabel* text = topicLabel(t.t(QStringLiteral("error")), 15, 500, Tone::slate600);
        text->setObjectName(QStringLiteral("vareno_wiki_topic_error"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* retry = new KButton(t.t(QStringLiteral("retry")), KButton::Kind::Outlined);
        retry->setObjectName(QStringLiteral("vareno_wiki_topic_retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { fireAndForget(load()); });
        column->addWidget(retry, 0, Qt::AlignCenter);
        column->addStretch();
    } else {
        QLabel* title = topicLabel(topic_ ? topic_->card.title : card_.title, 26, 800, Tone::ink);
        title->setObjectName(QStringLiteral("vareno_wiki_topic_title"));
        column->addWidget(title);
        // Only the first ten characters are shown, and a shorter text gives no line at all.
        if (topic_ && topic_->card.updatedAt.size() >= 10) {
            QLabel* updated = topicLabel(t.t(QStringLiteral("updated"), {{QStringLiteral("d"), topic_->card.updatedAt.left(10)}}), 12,
                                         400, Tone::slate500);
            updated->setObjectName(QStringLiteral("vareno_wiki_topic_updated"));
            column->addWidget(updated);
        }
        if (stale_) {
            column->addSpacing(6);
            column->addWidget(topicNote(QStringLiteral("cloud_off"), t.t(QStringLiteral("offline")), QStringLiteral("vareno_wiki_topic_offline")));
        }
        column->addSpacing(8);
        if (loading_ && !topic_) {
            column->addWidget(new Spinner(24), 0, Qt::AlignHCenter);
        } else if (topic_) {
            for (const WikiBlock& b : topic_->blocks)
                if (QWidget* w = block(b)) column->addWidget(w);
        }
        column->addStretch();
    }
    // Read before the old page is taken out, so that a rebuild doesn't throw the reader back to
    // the top. On the first call there is no page and it is 0.
    const int position = scroll_->widget() ? scroll_->verticalScrollBar()->value() : 0;
    // The retry button sits on the old page, and its click leads here through load(). setWidget()
    // would delete that page at once, in the middle of the button's own signal, so it is taken out
    // first and deleted later.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(page);
    scroll_->verticalScrollBar()->setValue(position);
}

// With a context the view becomes a child covering that window; without one it is a window of its
// own. It deletes itself on closing, so a caller that keeps the result needs a guarded pointer.
QWidget* showWikiZoom(VarenoWiki* wiki, QWidget* context, const QString& url) {
    QWidget* window = context ? context->window() : nullptr;
    auto* view = new WikiZoomView(wiki, url, window);
    wikiThemed(view);
    if (window) view->setGeometry(window->rect());
    else view->resize(900, 700);
    view->show();
    view->raise();
    // Without the focus, Escape would not reach the view's key handler.
    view->setFocus();
    return view;
}

}  // namespace quilta
