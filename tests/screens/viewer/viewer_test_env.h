/*
 * Puts an AttachmentViewerScreen into a real window while its effects on the outside land in
 * places a test can read. The constructor points the static hooks for downloads, link opening and
 * sharing at temporary folders and recording lists, then attaches the message bar and navigator
 * keys to the window. A test calls show(), which gives the page to the window and settles it, and
 * then reads the lists, the folders or toastText(). The destructor detaches the keys before the
 * window goes and resets the hooks. As those hooks are static, two of these environments must not
 * be alive at once.
 */
#pragma once
// One test's world for the attachment viewer: the media test world (fake servers with a media
// host on the chat server, a fresh attachment cache, a hand-driven clock), a signed-in user, a
// Downloads folder and a share folder of their own, recorded shares and openings, English texts,
// and a window that hosts the page and its message bars.
#include "widgets/media/media_test_env.h"
#include "core/text/app_lang.h"
#include "screens/viewer/attachment_viewer_screen.h"
#include "widgets/media/attachment_download.h"
#include "widgets/media/share_service.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace quilta::test {

// The list outlives a single test because the share handler is a plain function with no
// environment to write to. The ViewerTestEnv constructor empties it, so a test sees just its own
// shares.
inline QList<ShareItem>& viewerShares() {
    static QList<ShareItem> items;
    return items;
}

// The item is taken by value so that the coroutine owns it. Nothing is awaited, so the share is
// already recorded when the call returns, and the co_return is what makes this a coroutine at all.
inline QCoro::Task<void> recordViewerShare(QWidget*, ShareItem item) {
    viewerShares().append(item);
    co_return;
}

// A PDF of `pages` pages, each with one line of text.
inline QByteArray viewerPdf(int pages) {
    // An object's number is its place in this list plus one, so the order of the appends must
    // match the references. With 3 pages the catalog is 1, the page tree 2, the pages 3, 5 and 7,
    // their texts 4, 6 and 8, and the font 9.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    QByteArray kids;
    for (int i = 0; i < pages; ++i) kids += QByteArray::number(3 + i * 2) + " 0 R ";
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    const int font = 3 + pages * 2;
    for (int i = 0; i < pages; ++i) {
        const QByteArray stream = "BT /F1 24 Tf 72 720 Td (Page " + QByteArray::number(i + 1) + ") Tj ET";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + QByteArray::number(4 + i * 2) +
                       " 0 R /Resources << /Font << /F1 " + QByteArray::number(font) + " 0 R >> >> >>");
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is added, as the table must point at its first
        // byte. The header line is 9 bytes long, so object 1 is listed as 0000000009.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count is one more than the objects because entry 0 heads the free list: 9 objects give
    // "0 10". An entry must be exactly 20 bytes, which is why a blank stands before the line
    // break.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

struct ViewerTestEnv : MediaTestEnv {
    QTemporaryDir downloads;
    QTemporaryDir shared;
    std::unique_ptr<QWidget> window;
    QList<QUrl> opened;

    ViewerTestEnv() {
        signInForMedia();
        AppLang::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
        AttachmentDownload::resetForTest();
        AttachmentViewerScreen::resetForTest();
        const QString dir = downloads.path();
        AttachmentDownload::downloadsDir() = [dir] { return std::optional<QString>(dir); };
        // The hook captures this environment, so it may be called only while the environment
        // lives. Returning true reports the address as opened, though no outside program is
        // started.
        AttachmentDownload::openUrl() = [this](const QUrl& u) {
            opened.append(u);
            return true;
        };
        const QString shareDir = shared.path();
        AttachmentViewerScreen::shareDir() = [shareDir] { return shareDir; };
        viewerShares().clear();
        ShareService::handler() = recordViewerShare;
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        messengerKey().attach(window.get());
        // A minute on screen keeps a bar from timing out before a slow test reads it. The
        // destructor sets 3000 again.
        messengerKey().setDisplayMs(60000);
        navigatorKey().attach(window.get());
    }

    ~ViewerTestEnv() {
        // The keys let go of the window first, so that neither is left attached to a deleted
        // widget.
        messengerKey().attach(nullptr);
        messengerKey().setDisplayMs(3000);
        navigatorKey().attach(nullptr);
        window.reset();
        ShareService::resetForTest();
        AttachmentViewerScreen::resetForTest();
        AttachmentDownload::resetForTest();
        AppLang::resetForTest();
        // Deleting one object can post the deletion of another, so the queue is emptied three
        // times.
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Adding the page to the layout makes the window its parent and so its owner; callers pass a
    // fresh object and must not delete it.
    AttachmentViewerScreen* show(AttachmentViewerScreen* page, QSize size = QSize(1280, 800)) {
        window->layout()->addWidget(page);
        window->resize(size);
        window->show();
        settle();
        return page;
    }

    static void settle(int rounds = 4) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            // processEvents() alone does not carry out deleteLater() when no event loop is
            // running, so those deletions are sent by hand. Further rounds pick up events that
            // earlier ones posted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The text of the message bar shown now, or "".
    static QString toastText() {
        QWidget* bar = messengerKey().currentBar();
        return bar ? bar->accessibleName() : QString();
    }
};

}  // namespace quilta::test
