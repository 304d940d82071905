#include "mail/widgets/mail_body_view.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QDesktopServices>
#include <QtGui/QTextDocument>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lettra {

// The text browser of an HTML body: every resource it wants is asked of the body view, and
// nothing falls through to the document's own loader (which would read local files).
class MailHtmlBrowser : public QTextBrowser {
public:
    explicit MailHtmlBrowser(MailBodyView* owner) : QTextBrowser(owner), owner_(owner) {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setContextMenuPolicy(Qt::NoContextMenu);
        setTextInteractionFlags(Qt::TextBrowserInteraction);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    }
    QVariant loadResource(int type, const QUrl& name) override { return owner_->resource(type, name); }

private:
    MailBodyView* owner_;
};

namespace {

std::function<bool(const QUrl&)>& mbvOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

QImage mbvBlank() {
    QImage img(1, 1, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

QImage mbvDataImage(const QString& address) {
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    if (comma < 0) return {};
    const QString meta = address.left(comma);
    const QByteArray payload = address.mid(comma + 1).toLatin1();
    const QByteArray bytes = meta.contains(QLatin1String(";base64"), Qt::CaseInsensitive) ? QByteArray::fromBase64(payload)
                                                                                         : QByteArray::fromPercentEncoding(payload);
    if (bytes.size() > MailBodyView::kMaxImageBytes) return {};
    return QImage::fromData(bytes);
}

}  // namespace

MailBodyView::MailBodyView(const QString& html, const QString& text, std::function<void(const QString&)> onMailto, QWidget* parent)
    : QWidget(parent), html_(html), text_(text), onMailto_(std::move(onMailto)) {
    setObjectName(QStringLiteral("lettra-body"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    connect(&lettraThemeState(), &quilta::ObservableBase::changed, this, [this] {
        if (!plainOnly()) showDocument();
    });
    connect(&L::changes(), &quilta::ObservableBase::changed, this, &MailBodyView::rebuild);
    rebuild();
}

MailBodyView::~MailBodyView() { ++generation_; }

const QRegularExpression& MailBodyView::remoteSrc() {
    static const QRegularExpression re(QStringLiteral("(\\b<img[^>]*?)\\ssrc\\s*=\\s*(['\"]?)\\s*(https?:)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& MailBodyView::remoteCss() {
    static const QRegularExpression re(QStringLiteral("url\\(\\s*['\"]?\\s*https?:[^)]*\\)"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool MailBodyView::hasRemote(const QString& html) {
    if (html.trimmed().isEmpty()) return false;
    if (remoteSrc().match(html).hasMatch() || remoteCss().match(html).hasMatch()) return true;
    return MailHtmlSanitizer::clean(html).remoteRefs > 0;
}

QString MailBodyView::hex(quint32 argb) { return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

void MailBodyView::setExternalOpener(std::function<bool(const QUrl&)> opener) { mbvOpener() = std::move(opener); }

QTextBrowser* MailBodyView::browser() const { return browser_; }

void MailBodyView::setBody(const QString& html, const QString& text) {
    if (html == html_ && text == text_) return;
    const bool sameHtml = html == html_;
    html_ = html;
    text_ = text;
    if (sameHtml && !plainOnly()) return;
    showRemote_ = false;
    images_.clear();
    pending_.clear();
    rebuild();
}

bool MailBodyView::remoteBarShown() const { return bar_ && !bar_->isHidden(); }

void MailBodyView::rebuild() {
    auto* lay = static_cast<QVBoxLayout*>(layout());
    const KTokens& t = lettraTheme().tokens;
    if (plainOnly()) {
        ++generation_;
        if (bar_) bar_->hide();
        if (browser_) {
            browser_->deleteLater();
            browser_ = nullptr;
        }
        loadedDoc_.clear();
        clean_ = {};
        if (!plain_) {
            plain_ = new QLabel(this);
            plain_->setObjectName(QStringLiteral("lettra-body-plain"));
            plain_->setWordWrap(true);
            plain_->setTextFormat(Qt::PlainText);
            plain_->setTextInteractionFlags(Qt::TextSelectableByMouse);
            plain_->setContentsMargins(0, 6, 0, 6);
            lay->addWidget(plain_);
        }
        const QString body = text_.trimmed();
        plain_->setText(body.isEmpty() ? L::t(QStringLiteral("rd_no_content")) : body);
        QFont f = plain_->font();
        f.setPixelSize(14);
        f.setItalic(body.isEmpty());
        plain_->setFont(f);
        plain_->setStyleSheet(QStringLiteral("color: %1;").arg(hex(body.isEmpty() ? t.muted : t.text)));
        plain_->show();
        ready_ = true;
        emit ready();
        return;
    }
    if (plain_) plain_->hide();
    if (!bar_) {
        bar_ = new QFrame(this);
        bar_->setObjectName(QStringLiteral("lettra-remote-bar"));
        auto* row = new QHBoxLayout(bar_);
        row->setContentsMargins(12, 6, 6, 6);
        auto* icon = new QLabel(bar_);
        icon->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("eye"), 18, mailColor(t.muted))));
        row->addWidget(icon);
        auto* label = new QLabel(bar_);
        label->setObjectName(QStringLiteral("lettra-remote-text"));
        row->addWidget(label, 1);
        auto* show = new QPushButton(bar_);
        show->setObjectName(QStringLiteral("lettra-remote-show"));
        show->setFlat(true);
        show->setCursor(Qt::PointingHandCursor);
        connect(show, &QPushButton::clicked, this, &MailBodyView::allowRemote);
        row->addWidget(show);
        lay->insertWidget(0, bar_);
    }
    bar_->setStyleSheet(QStringLiteral("#lettra-remote-bar { border: 1px solid %1; border-radius: 10px; background: %2; }"
                                       "QLabel { font-size: 12.5px; color: %3; } QPushButton { color: %4; font-weight: 600; }")
                            .arg(hex(t.border), hex(t.panel), hex(t.text), hex(t.accent)));
    bar_->findChild<QLabel*>(QStringLiteral("lettra-remote-text"))->setText(L::t(QStringLiteral("kit_img_blocked")));
    bar_->findChild<QPushButton*>(QStringLiteral("lettra-remote-show"))->setText(L::t(QStringLiteral("kit_img_show")));
    bar_->hide();
    if (!browser_) {
        browser_ = new MailHtmlBrowser(this);
        browser_->setObjectName(QStringLiteral("lettra-body-html"));
        browser_->setFixedHeight(int(height_));
        connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { openOutside(url.toString()); });
        lay->addWidget(browser_);
    }
    reload();
}

void MailBodyView::reload() {
    ready_ = false;
    const int gen = ++generation_;
    const QString html = html_.size() > kMaxShownChars ? html_.left(kMaxShownChars) : html_;
    auto* watcher = new QFutureWatcher<SanitizedMail>(this);
    connect(watcher, &QFutureWatcher<SanitizedMail>::finished, this, [this, watcher, gen] {
        watcher->deleteLater();
        if (gen != generation_) return;  // another body or a newer load took over
        clean_ = watcher->result();
        showDocument();
    });
    watcher->setFuture(QtConcurrent::run([html] { return MailHtmlSanitizer::clean(html); }));
}

void MailBodyView::allowRemote() {
    if (showRemote_) return;
    showRemote_ = true;
    loadedDoc_.clear();
    showDocument();
}

QString MailBodyView::wrapDocument(const QString& cleanHtml) {
    const KTokens& t = lettraTheme().tokens;
    const QString link = t.dark ? QStringLiteral("#8ab4f8") : QStringLiteral("#1a73e8");
    const QString quoteBorder = t.dark ? hex(t.divider) : QStringLiteral("#e3e5e8");
    const QString quoteText = t.dark ? hex(t.muted) : QStringLiteral("#5f6368");
    QString doc = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>\n");
    doc += QStringLiteral("html,body{margin:0;background:transparent}\n");
    doc += QStringLiteral("body{font-family:Roboto,'Noto Sans',Arial,sans-serif;\nfont-size:14px;line-height:1.6;color:%1}\n").arg(hex(t.text));
    doc += QStringLiteral("img{max-width:100%;height:auto}\n");
    doc += QStringLiteral("a{color:%1}\n").arg(link);
    doc += QStringLiteral("blockquote{border-left:3px solid %1;margin:0 0 0 2px;padding-left:12px;color:%2}\n").arg(quoteBorder, quoteText);
    doc += QStringLiteral("pre{white-space:pre-wrap}\n");
    doc += QStringLiteral("</style></head><body><div id=\"mgw\">");
    doc += cleanHtml;
    doc += QStringLiteral("</div></body></html>");
    return doc;
}

void MailBodyView::showDocument() {
    if (!browser_ || plainOnly()) return;
    bar_->setVisible(!showRemote_ && (clean_.remoteRefs > 0 || remoteSrc().match(html_).hasMatch() || remoteCss().match(html_).hasMatch()));
    const QString doc = wrapDocument(clean_.html);
    if (doc == loadedDoc_ && ready_) return;
    loadedDoc_ = doc;
    // A fresh document each time: the old one keeps the resources it was answered with. (The
    // browser deletes the document it had when that one is its child.)
    auto* fresh = new QTextDocument(browser_);
    fresh->setDocumentMargin(2);
    browser_->setDocument(fresh);
    connect(fresh->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this](const QSizeF&) { refit(); });
    fresh->setHtml(doc);
    refit();
    ready_ = true;
    emit ready();
}

void MailBodyView::refit() {
    if (!browser_) return;
    QTextDocument* doc = browser_->document();
    const int w = qMax(200, browser_->viewport()->width());
    if (!qFuzzyCompare(doc->textWidth(), qreal(w))) doc->setTextWidth(w);
    double h = doc->size().height();
    if (QScrollBar* hb = browser_->horizontalScrollBar(); hb && hb->maximum() > 0) h += hb->sizeHint().height();
    reportHeight(std::ceil(h) + 2);
}

void MailBodyView::reportHeight(double h) {
    if (std::isnan(h)) return;
    if (std::abs(h - height_) < 1) return;
    height_ = std::clamp(h, double(kMinHeight), double(kMaxHeight));
    if (browser_) browser_->setFixedHeight(int(std::ceil(height_)));
    emit heightChanged(int(std::ceil(height_)));
}

void MailBodyView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (std::abs(width() - lastWidth_) > 1) {
        lastWidth_ = width();
        QTimer::singleShot(0, this, &MailBodyView::refit);
    }
}

void MailBodyView::openOutside(const QString& url) {
    const QString l = url.trimmed().toLower();
    if (l.startsWith(QLatin1String("mailto:"))) {
        const QUrl parsed(url.trimmed(), QUrl::StrictMode);
        QString address = parsed.isValid() ? parsed.path() : url.trimmed().mid(7);
        const qsizetype q = address.indexOf(QLatin1Char('?'));
        if (q >= 0) address = address.left(q);
        address = address.trimmed();
        if (!address.isEmpty()) {
            if (onMailto_) onMailto_(address);
            return;
        }
    }
    if (l.startsWith(QLatin1String("http://")) || l.startsWith(QLatin1String("https://")) || l.startsWith(QLatin1String("mailto:")) ||
        l.startsWith(QLatin1String("tel:"))) {
        const QUrl parsed(url.trimmed(), QUrl::StrictMode);
        if (!parsed.isValid()) return;
        if (mbvOpener()) mbvOpener()(parsed);
        else QDesktopServices::openUrl(parsed);
    }
    // Any other scheme is dropped.
}

QVariant MailBodyView::resource(int type, const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (type == QTextDocument::ImageResource) {
        if (scheme == QLatin1String("data")) {
            const QImage img = mbvDataImage(url.toString());
            return img.isNull() ? mbvBlank() : img;
        }
        if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && showRemote_) {
            if (images_.contains(url)) return images_.value(url);
            fetchImage(url);
        }
        return mbvBlank();
    }
    // Style sheets, fonts and anything else: never loaded.
    return QString();
}

void MailBodyView::fetchImage(const QUrl& url) {
    if (pending_.contains(url) || pending_.size() > 200) return;
    pending_.insert(url);
    if (!net_) {
        net_ = new QNetworkAccessManager(this);
        net_->setCookieJar(nullptr);
        net_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setRawHeader("Accept", "image/*");
    req.setTransferTimeout(30000);
    ++fetches_;
    QNetworkReply* reply = net_->get(req);
    const int gen = generation_;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 got, qint64) {
        if (got > kMaxImageBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, gen] {
        reply->deleteLater();
        if (gen != generation_ || !showRemote_) return;
        QImage img;
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        if (reply->error() == QNetworkReply::NoError && (type.isEmpty() || type.startsWith(QLatin1String("image/"))))
            img = QImage::fromData(reply->readAll());
        images_.insert(url, img.isNull() ? mbvBlank() : img);
        if (reshowQueued_) return;
        reshowQueued_ = true;
        QTimer::singleShot(30, this, [this] {
            reshowQueued_ = false;
            loadedDoc_.clear();
            showDocument();
        });
    });
}

}  // namespace lettra
