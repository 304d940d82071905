/*
 * Offers the actions that fit a shared text or set of files and carries out the chosen one.
 * share() passes the item to the handler in use; the default handler builds the entries, shows
 * them as a menu and gives the chosen id to perform(). Those ids tie entriesFor and perform
 * together: a new entry needs a branch in perform, which does nothing for an id it does not know.
 */
#include "widgets/media/share_service.h"

#include "core/text/i18n.h"
#include "widgets/adaptive_menu.h"
#include "widgets/media/attachment_download.h"
#include "widgets/toast.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <qcoro/qcorotask.h>

namespace quilta {

namespace {

// Accepts a single http or https address with blanks around it. A sentence containing an address
// fails on its inner space, and a "mailto:" address on its scheme. QUrl lowercases the scheme, so
// "HTTP" passes too.
bool shareTextIsLink(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char(' ')) || t.contains(QLatin1Char('\n'))) return false;
    const QUrl url(t, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QCoro::Task<void> shareWithMenu(QWidget* context, ShareItem item) {
    QList<MenuEntry> entries = ShareService::entriesFor(item);
    if (entries.isEmpty()) co_return;
    MenuOptions options;
    if (!item.origin.isEmpty() && context && context->window()) {
        // The origin is global, the menu position relative to the window: a centre at (120, 210)
        // in a window at (50, 60) gives (70, 150).
        const QPoint local = context->window()->mapFromGlobal(item.origin.center().toPoint());
        options.at = QPointF(local);
    }
    options.title = quilta::tr("Compartilhar", "共有", "Share");
    const std::optional<QString> chosen = co_await showAdaptiveMenu(context, std::move(entries), std::move(options));
    if (!chosen) co_return;
    co_await ShareService::perform(*chosen, item);
}

}  // namespace

ShareService::Handler& ShareService::handler() {
    // Returned by reference, so assigning to handler() replaces the service.
    static Handler h = &shareWithMenu;
    return h;
}

void ShareService::resetForTest() { handler() = &shareWithMenu; }

QCoro::Task<void> ShareService::share(QWidget* context, ShareItem item) {
    // The copy keeps the function object alive while its coroutine is suspended, even if handler()
    // is reassigned meanwhile.
    Handler h = handler();
    co_await h(context, std::move(item));
}

QList<MenuEntry> ShareService::entriesFor(const ShareItem& item) {
    QList<MenuEntry> out;
    // Text of blanks alone gives no entry; without files either, the list is empty and no menu
    // opens.
    if (!item.text.trimmed().isEmpty()) {
        if (shareTextIsLink(item.text))
            out.append({QStringLiteral("copy-link"), quilta::tr("Copiar link", "リンクをコピー", "Copy link"),
                        QStringLiteral("link")});
        else
            out.append({QStringLiteral("copy-text"), quilta::tr("Copiar texto", "テキストをコピー", "Copy text"),
                        QStringLiteral("content_copy")});
    }
    if (!item.files.isEmpty()) {
        out.append({QStringLiteral("copy-file"), quilta::tr("Copiar arquivo", "ファイルをコピー", "Copy file"),
                    QStringLiteral("insert_drive_file")});
        out.append({QStringLiteral("show-in-folder"), quilta::tr("Abrir pasta", "フォルダーを開く", "Show in folder"),
                    QStringLiteral("folder_open")});
    }
    return out;
}

QCoro::Task<void> ShareService::perform(QString id, ShareItem item) {
    QClipboard* clip = QGuiApplication::clipboard();
    if (id == QLatin1String("copy-text") || id == QLatin1String("copy-link")) {
        // A link is copied trimmed, as it was tested; other text keeps its blanks.
        if (clip) clip->setText(id == QLatin1String("copy-link") ? item.text.trimmed() : item.text);
        toast(quilta::tr("Copiado", "コピーしました", "Copied"));
    } else if (id == QLatin1String("copy-file") && !item.files.isEmpty()) {
        if (clip) {
            auto* data = new QMimeData();
            QList<QUrl> urls;
            for (const QString& f : item.files) urls.append(QUrl::fromLocalFile(f));
            data->setUrls(urls);
            if (!item.text.isEmpty()) data->setText(item.text);
            // The clipboard takes ownership of `data`, which is why it is created only when there
            // is a clipboard.
            clip->setMimeData(data);
        }
        toast(quilta::tr("Copiado", "コピーしました", "Copied"));
    } else if (id == QLatin1String("show-in-folder") && !item.files.isEmpty()) {
        co_await AttachmentDownload::revealInFolder(item.files.first());
    }
}

}  // namespace quilta
