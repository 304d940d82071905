#pragma once
// The body of one open mail. Plain mail shows as selectable text ("rd_no_content" in italics
// when there is none). HTML mail is first cleaned by MailHtmlSanitizer on a worker, then put in
// a small wrapper document with the module's colours and shown by a locked-down web view: page
// script, plugins, local files, window opening, WebGL, the PDF viewer, DNS prefetch and error
// pages are off, every view has its own request filter that lets through only data: and the
// module's own "lettra-body:" addresses and, after the reader pressed "kit_img_show" for this
// body, http(s) images (never style sheets, fonts, media or frames). The document and the
// mail's inline pictures ("cid:" sources) are answered from memory by the module's scheme
// handler, so a body of any size shows whole. Once a document of the current theme has loaded, the
// next body of the same remote-images state replaces the content of that document in place (the
// cleaned markup is handed to the sizing script as a string literal built on the worker; no
// engine navigation; a long body in slices, its first screen first: see sliceCalls); the first
// body, a theme change, "kit_img_show", a crashed page or a replacement that did not answer load
// a new document. Only the view's own documents load: a clicked link
// never navigates the view; mail addresses go to `onMailto`, web and telephone addresses to the
// system (through a replaceable opener), anything else is dropped. A sizing script in the
// application's own script world (which runs while page script is off) trims empty edges,
// scales wide content down and reports the height. If the page's render process dies, the
// plain text is shown instead. The web view never scrolls by itself: the wheel and the
// scrolling keys over it go to the scroll area around the body, and while a page laid over the
// mail screens covers it (see MailBodyCover) its surface is hidden.
#include "app_export.h"
#include "mail/core/mail_body_part.h"
#include "mail/core/mail_html_sanitizer.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>

class QAbstractScrollArea;
class QFrame;
class QLabel;
class QWebEngineView;

namespace lettra {

// A page laid over the mail screens (the attachment preview and the like). The web view's
// surface is drawn above ordinary widgets, so while such a page is shown the bodies of its
// window hide their web view (keeping its place in the layout).
class MailBodyView;

class QUILTA_APP_EXPORT MailBodyCover {
public:
    // `page` covers the bodies of its window while it is visible, until it is destroyed.
    static void add(QWidget* page);
    // Whether a visible cover lies over `window`.
    static bool covers(const QWidget* window);
    // `view` is told (updateCover) whenever a cover shows, hides or goes.
    static void watch(MailBodyView* view);
};

class MailHtmlBrowser;

class MailBodyPage;
class MailBodyFilter;
struct MailBodyPrepared;

class QUILTA_APP_EXPORT MailBodyView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStartHeight = 48;
    static constexpr int kMinHeight = 24;
    static constexpr int kMaxHeight = 40000;
    // The tallest view the engine draws; a taller document scrolls inside the view.
    static constexpr int kMaxDrawnHeight = 12000;
    // The scheme of the documents and inline pictures the view is handed.
    static constexpr const char* kScheme = "lettra-body";
    // What closes every body document after the cleaned HTML.
    static constexpr const char* kDocTail = "</div></body></html>";
    // The sheet an HTML mail lies on in the dark theme.
    static constexpr const char* kPaper = "#ffffff";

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
    // The system's opener of outside addresses (tests replace it; empty: the desktop's).
    static void setExternalOpener(std::function<bool(const QUrl&)> opener);
    // Process set-up the web engine needs, before the QApplication exists: shared GL contexts,
    // and Chromium's sandbox off only when running as root (it refuses to start there).
    // It also registers the module's scheme, which must happen before the application exists.
    static void prepareProcess();
    static void registerScheme();
    static bool schemeRegistered();
    // Starts the web engine behind the bodies (one call of some 70 ms, which cannot be split)
    // unless it runs already. The mailbox calls it at an idle moment after it is shown, so the
    // first mail of a run opens without that stall.
    static void warmUp();
    static bool warm();

    // Another body: remote content is held back again; the same html changes nothing.
    void setBody(const QString& html, const QString& text);
    // Another mail in a view kept across mails: its body and inline pictures, with remote
    // content held back again even when its body is the same as the last mail's.
    void showMail(const QString& html, const QString& text, const QList<MailBodyPart>& parts);
    bool plainOnly() const { return html_.trimmed().isEmpty(); }
    QString html() const { return html_; }
    QString text() const { return text_; }

    // The mail's inline pictures, served for its "cid:" sources. Other parts put the cleaned
    // body in again with their addresses; the body is not cleaned again.
    void setInlineParts(const QList<MailBodyPart>& parts);
    const QList<MailBodyPart>& inlineParts() const { return parts_; }

    // The bar's button: remote images may load for this body; the document is shown again.
    void allowRemote();
    bool remoteAllowed() const { return showRemote_; }
    bool remoteBarShown() const;

    // Links: see the class comment. Public so the view's tests can hand it any address.
    void openOutside(const QString& url);

    // The height given to the document, kept within 24…40000; a change below 1 px is ignored.
    void reportHeight(double h);
    double bodyHeight() const { return height_; }
    // True while the document is too tall to draw whole and scrolls inside the view.
    bool scrollsItself() const { return tall_; }
    int lastWidth() const { return lastWidth_; }

    // The wrapper document around `cleanHtml` in the current theme's colours: wrapHead(), the
    // cleaned HTML, then the closing tags.
    static QString wrapDocument(const QString& cleanHtml);
    static QString wrapHead();
    // `text` as a double-quoted script string literal (valid JSON as well).
    static QString jsString(const QString& text);
    // The call that replaces the body of the live document with `cleanHtml` and answers its height.
    static QString swapCall(const QString& cleanHtml);
    // A long body goes into the live document in slices, so the engine paints its first screen
    // early and no single hand-over is long: the first slice (the markup up to the end of the
    // first block after kFirstSlice characters), then blocks of about kSlice characters, each
    // appended where it belongs. These are the calls, in order (one swapCall for a short body
    // or markup that cannot be cut); `token` tells this body's slices from another's.
    static constexpr qsizetype kFirstSlice = 48 * 1024;
    static constexpr qsizetype kSlice = 256 * 1024;
    static QStringList sliceCalls(const QString& cleanHtml, int token);
    // The sizing script run in the application's script world (once per document).
    static QString fitScript();
    // The call that measures the loaded document again (answering its height), running the
    // sizing script first when the document has not run it.
    static QString refitCall();
    // The last document shown ("" before the first and in plain mode) and its address.
    QString loadedDocument() const { return loadedDoc_; }
    QUrl documentUrl() const { return docUrl_; }
    // The cleaned HTML with the inline pictures' sources turned into the view's own addresses
    // (`id` names the view); `known` lists the content ids, in lower case, it may serve.
    static QString pointInlineParts(const QString& cleanHtml, const QString& id, const QStringList& known);
    // Whether the web view is kept hidden because a page covers it.
    bool covered() const { return covered_; }
    // Looks again whether a cover lies over this view's window.
    void updateCover();
    const SanitizedMail& sanitized() const { return clean_; }
    // True once the cleaned document of the current body has loaded (or the body is plain);
    // a long body put in place is ready with its first slice.
    bool isReady() const { return ready_; }
    // True once the whole body is in the document (its last slice taken too).
    bool isWhole() const { return ready_ && slices_.isEmpty() && !sliceOut_; }
    QWebEngineView* webView() const { return web_; }
    // Documents loaded so far, bodies put into a live document in place, image requests let
    // through and requests refused.
    int loads() const { return loads_; }
    int swaps() const { return swaps_; }
    // Bodies handed to the sanitiser so far.
    int cleans() const { return cleans_; }
    int imageFetches() const;
    int blockedRequests() const;
    // True after the render process died and the plain text took the page's place.
    bool crashed() const { return crashed_; }

signals:
    void ready();
    void heightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class MailBodyPage;
    void rebuild();
    // Shows the view again once the new body is in.
    void bodyIn();
    // Shows or hides the web view. Hidden under a cover it keeps its place, so the reader does
    // not jump; hidden for the plain text (a plain mail, a crashed page) it gives its height up.
    void setWebShown(bool shown, bool keepPlace);
    // Cleans the body again and shows it.
    void reload();
    // Shows the body: cleaned anew, or (`sanitise` false) the cleaned body kept, with the
    // inline pictures' addresses put in again.
    void prepare(bool sanitise);
    // The remote-images state the body is to be cleaned for, and whether the cleaned body kept
    // was cleaned for another one while it holds remote masks (then it is cleaned again).
    MailHtmlSanitizer::RemoteImages wantedImages() const;
    bool masksStale() const;
    void present(MailBodyPrepared&& p);
    void navigate(const QString& doc, const QByteArray& bytes, const QString& head);
    void swapIn(const QString& doc, const QString& call, QStringList more);
    // Forgets the slices of the body before (a newer body, a reload, the plain text instead).
    void dropSlices();
    void sendSlice(int gen);
    void sliceAnswered(const QVariant& height);
    void clearShown();
    void swapAnswered(const QVariant& height);
    void refit();
    void showPlain(const QString& body);
    void pageLoaded(bool ok);
    void renderGone();
    void restyle();
    void applyHeight();
    QAbstractScrollArea* scrollArea() const;
    void watchInput(QObject* o);
    QString partsSignature() const;

    QString html_;
    QString text_;
    std::function<void(const QString&)> onMailto_;
    bool showRemote_ = false;
    double height_ = kStartHeight;
    int lastWidth_ = 0;
    QString loadedDoc_;
    QUrl docUrl_;
    QString id_;
    QList<MailBodyPart> parts_;
    bool covered_ = false;
    bool tall_ = false;
    SanitizedMail clean_;
    // The cleaned HTML before the inline pictures' addresses were put in, and the remote-images
    // state it was cleaned for.
    QString bare_;
    MailHtmlSanitizer::RemoteImages cleanImages_ = MailHtmlSanitizer::RemoteImages::held;
    // Counts changes of the inline pictures: a body cleaned meanwhile takes the new ones.
    int partsSerial_ = 0;
    int cleans_ = 0;
    bool ready_ = false;
    // The view was given another mail and hides until that mail's body is in the document.
    bool awaitingBody_ = false;
    bool crashed_ = false;
    int generation_ = 0;
    int loads_ = 0;
    int swaps_ = 0;
    int serial_ = 0;
    // The loaded document: its head (theme), whether remote images were allowed for it, and
    // whether it finished loading (then its body can be replaced in place).
    QString docHead_;
    // The calls still to make for the body being put in slice by slice, and whether the page
    // has not yet answered the last one handed over.
    QStringList slices_;
    bool sliceOut_ = false;
    // A long body shown in a new document: the document is loaded empty and the body follows
    // in slices once it has loaded (the whole document and the calls, for the load of this
    // generation).
    QString afterLoadDoc_;
    QStringList afterLoadCalls_;
    int afterLoadGen_ = -1;
    bool docRemote_ = false;
    bool docLive_ = false;
    // A body is being cleaned on the worker; whether it holds remote references.
    bool pending_ = false;
    bool remote_ = false;
    QLabel* plain_ = nullptr;
    QFrame* bar_ = nullptr;
    QWebEngineView* web_ = nullptr;
    MailBodyPage* page_ = nullptr;
    MailBodyFilter* filter_ = nullptr;
};

}  // namespace lettra
