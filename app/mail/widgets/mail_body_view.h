#pragma once
// The body of one open mail. Plain mail shows as selectable text ("rd_no_content" in italics
// when there is none). HTML mail is first cleaned by MailHtmlSanitizer on a worker, then put in
// a small wrapper document with the module's colours and shown read-only by a text browser that
// runs no script at all and fetches nothing by itself: every resource it asks for goes through
// this view, which answers data: images at once, and remote (http/https) images only after the
// reader pressed "kit_img_show" for this body. Style sheets, fonts, frames and local files are
// never loaded. A clicked link never navigates inside the view: mail addresses go to `onMailto`,
// web and telephone addresses to the system, anything else is dropped.
#include "app_export.h"
#include "mail/widgets/mail_html_sanitizer.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

class QFrame;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTextBrowser;

namespace lettra {

class MailHtmlBrowser;

class QUILTA_APP_EXPORT MailBodyView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStartHeight = 48;
    static constexpr int kMinHeight = 24;
    static constexpr int kMaxHeight = 40000;
    static constexpr qint64 kMaxImageBytes = 10 * 1024 * 1024;
    // The text engine lays out on the UI thread (about 2 s of CPU per MB of dense newsletter
    // markup on this machine), so only the first 500,000 characters of a body are shown.
    static constexpr qsizetype kMaxShownChars = 500 * 1000;

    MailBodyView(const QString& html, const QString& text, std::function<void(const QString&)> onMailto,
                 QWidget* parent = nullptr);
    ~MailBodyView() override;

    // A remote image source or a remote CSS url() in `html`, by the two patterns, or any remote
    // reference the sanitiser finds: the bar is shown for each of them.
    static const QRegularExpression& remoteSrc();
    static const QRegularExpression& remoteCss();
    static bool hasRemote(const QString& html);
    // "#rrggbb" of an ARGB colour.
    static QString hex(quint32 argb);
    // The system's opener of outside addresses (tests replace it; empty: the default).
    static void setExternalOpener(std::function<bool(const QUrl&)> opener);

    // Another body: remote content is held back again; the same html changes nothing.
    void setBody(const QString& html, const QString& text);
    bool plainOnly() const { return html_.trimmed().isEmpty(); }
    QString html() const { return html_; }
    QString text() const { return text_; }

    // The bar's button: remote images may load for this body; the document is shown again.
    void allowRemote();
    bool remoteAllowed() const { return showRemote_; }
    bool remoteBarShown() const;

    // Links: see the class comment. Public so the view's tests can hand it any address.
    void openOutside(const QString& url);

    // The height given to the document, kept within 24…40000; a change below 1 px is ignored.
    void reportHeight(double h);
    double bodyHeight() const { return height_; }
    int lastWidth() const { return lastWidth_; }

    // The wrapper document around `cleanHtml` in the current theme's colours.
    static QString wrapDocument(const QString& cleanHtml);
    // The last document shown ("" before the first and in plain mode).
    QString loadedDocument() const { return loadedDoc_; }
    const SanitizedMail& sanitized() const { return clean_; }
    // True once the cleaned document of the current body is shown (or the body is plain).
    bool isReady() const { return ready_; }
    QTextBrowser* browser() const;
    int imageFetches() const { return fetches_; }

    // The browser's resource requests end here.
    QVariant resource(int type, const QUrl& url);

signals:
    void ready();
    void heightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    void reload();
    void showDocument();
    void refit();
    void fetchImage(const QUrl& url);

    QString html_;
    QString text_;
    std::function<void(const QString&)> onMailto_;
    bool showRemote_ = false;
    double height_ = kStartHeight;
    int lastWidth_ = 0;
    QString loadedDoc_;
    SanitizedMail clean_;
    bool ready_ = false;
    int generation_ = 0;
    int fetches_ = 0;
    QLabel* plain_ = nullptr;
    QFrame* bar_ = nullptr;
    MailHtmlBrowser* browser_ = nullptr;
    QNetworkAccessManager* net_ = nullptr;
    QHash<QUrl, QImage> images_;
    QSet<QUrl> pending_;
    bool reshowQueued_ = false;
};

}  // namespace lettra
