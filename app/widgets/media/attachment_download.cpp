/*
 * Carries a file message's attachment to disk or to the desktop's own programs. The download,
 * save-as and open flows begin alike: confirmed() settles the scan question, then fetchOrReport()
 * yields a local file, and an empty result from either ends the flow. Reasons for failure are
 * shown as toasts, while finished saves and blocked programs get an ActionBar whose buttons lead
 * back into openFile() and revealInFolder(). The downloads folder, save dialog and URL opener are
 * replaceable functions kept in function-local statics, next to the current bar and its display
 * time.
 */
#include "widgets/media/attachment_download.h"

#include "core/base/fire_and_forget.h"
#include "core/media/attachment_files.h"
#include "core/media/downloads_in_flight.h"
#include "core/net/app_messenger.h"
#include "core/text/i18n.h"
#include "widgets/controls.h"
#include "widgets/media/scan_view.h"
#include "widgets/overlay.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcSave, "quilta-attachment")

int& noticeMs() {
    // Handed out by reference so setSavedNoticeMs() and resetForTest() write through it. A bar
    // already on screen keeps the duration its timer was started with.
    static int ms = AttachmentDownload::kSavedNoticeMs;
    return ms;
}

// The QPointer turns null by itself when the bar is destroyed, whether by its timer, a button or
// its parent window, so a null test is all a caller needs.
QPointer<QWidget>& currentNotice() {
    static QPointer<QWidget> bar;
    return bar;
}

// Qt reports an unknown location as an empty string. Mapping that to nullopt is what sends
// download() to the save dialog instead.
std::optional<QString> defaultDownloadsDir() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

// Cancelling gives nullopt, whereas a failed write throws, so the calling flow can stay silent in
// the first case and show a reason in the second.
std::optional<QUrl> defaultSaveDialog(const SaveRequest& request) {
    const QString start = QDir(defaultDownloadsDir().value_or(QDir::homePath())).filePath(request.suggestedName);
    const QString path = QFileDialog::getSaveFileName(navigatorKey().window(), request.title, start);
    if (path.isEmpty()) return std::nullopt;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a full
    // disk or a short write leaves an existing file at that path intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(request.bytes) != request.bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    return QUrl::fromLocalFile(path);
}

bool defaultOpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

// Drops the 11 characters of a leading "Exception: ", so "Exception: timed out" is shown as "timed
// out".
QString failureText(const std::exception& e) {
    QString text = QString::fromUtf8(e.what());
    if (text.startsWith(QLatin1String("Exception: "))) text = text.mid(11);
    return text;
}

void showFailed(const QString& text) { toast(s(QStringLiteral("attachment_download_failed"), {text})); }

struct BarAction {
    QString key;
    QString label;
    std::function<void()> run;
};

// A message bar with buttons at the bottom centre of the window.
class ActionBar : public QWidget {
public:
    ActionBar(QWidget* window, const QString& text, const QList<BarAction>& actions) : QWidget(window) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 10, 8, 10);
        layout->setSpacing(4);
        auto* label = new TextBlock(text, [] { return uiFont(14); }, uiTheme().messageBar.foreground, 0, 3);
        label->setObjectName(QStringLiteral("message-bar-text"));
        layout->addWidget(label, 1);
        for (const BarAction& a : actions) {
            auto* button = new KButton(a.label, KButton::Kind::Text);
            button->setObjectName(a.key);
            button->setColor(QColor(0x93, 0xC5, 0xFD));
            // Copied because `a` refers into the caller's list, which is gone by the time the
            // button is clicked.
            const std::function<void()> run = a.run;
            QPointer<ActionBar> self(this);
            connect(button, &QAbstractButton::clicked, this, [self, run] {
                // The bar is hidden before the action runs, since the action may put up a bar of
                // its own. deleteLater() waits for the event loop, so this handler and its
                // captures stay valid during run().
                if (self) {
                    self->hide();
                    self->deleteLater();
                }
                run();
            });
            layout->addWidget(button, 0, Qt::AlignVCenter);
        }
        // The bar sits in no layout of the window, so it has to watch the window's resizes to stay
        // at the bottom centre.
        window->installEventFilter(this);
        place();
    }

    void place() {
        QWidget* w = parentWidget();
        if (!w) return;
        // Leaves 16 px on each side, within 200 to 560: a 1000-px window gives 560 and x = 220, a
        // 400-px one gives 368 and x = 16.
        const int width = std::min(560, std::max(200, w->width() - 32));
        // heightForWidth() is negative when the layout has no width-dependent height; the size
        // hint stands in then.
        const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
        setGeometry((w->width() - width) / 2, w->height() - 16 - height, width, height);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        // Never consumes the event: the window must still handle its own resize.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(uiTheme().messageBar.background);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// Keeps one bar visible at a time by hiding the messenger's bar and retiring the previous notice.
// Without a host widget nothing is shown.
void showActionBar(const QString& key, const QString& text, const QList<BarAction>& actions) {
    QWidget* window = messengerKey().host();
    if (!window) return;
    if (QWidget* current = messengerKey().currentBar()) current->hide();
    if (QWidget* old = currentNotice()) {
        old->hide();
        // Not a plain delete: the old bar may still be inside the click handler that led here, as
        // when "Open" on a saved program brings up the blocked notice.
        old->deleteLater();
    }
    auto* bar = new ActionBar(window, text, actions);
    bar->setObjectName(key);
    currentNotice() = bar;
    bar->show();
    bar->raise();
    // With the bar as context object the timer dies with it, so the captured raw pointer is not
    // used after a button or a newer notice has removed the bar.
    QTimer::singleShot(noticeMs(), bar, [bar] {
        bar->hide();
        bar->deleteLater();
    });
}

void fireAndForgetOpen(const QString& path) { fireAndForget(AttachmentDownload::openFile(path)); }
void fireAndForgetReveal(const QString& path) { fireAndForget(AttachmentDownload::revealInFolder(path)); }

QString showInFolderLabel() { return quilta::tr("Abrir pasta", "フォルダーを開く", "Show in folder"); }

// The chosen place after the save dialog; nothing when cancelled.
QCoro::Task<void> saveAsFlow(QString file, AttachmentRef ref) {
    const QString suggested = AttachmentNames::fileSystemName(ref.fileName);
    QFile in(file);
    // Errors are thrown, not shown; download() and saveAs() turn them into the toast.
    if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error(in.errorString().toStdString());
    SaveRequest request{quilta::tr("Salvar como", "名前を付けて保存", "Save as"), suggested, in.readAll(), ref.effectiveMime()};
    in.close();
    const std::optional<QUrl> place = AttachmentDownload::saveDialog()(request);
    if (!place) co_return;
    // Only a local path can be opened or revealed later, so other destinations get a plain toast
    // without buttons.
    if (place->isLocalFile()) {
        const QString path = place->toLocalFile();
        AttachmentDownload::showSavedNotice(path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    } else {
        toast(quilta::tr("Salvo: ", "保存しました: ", "Saved: ") + suggested);
    }
}

// Fetches a confirmed ref; the file, or none after showing why.
// `shownAs` is the address the download buttons know it by (before any confirmation mark).
QCoro::Task<std::optional<QString>> fetchOrReport(AttachmentRef ref, QString shownAs) {
    // Held in the coroutine frame, so it spans the wait below and ends on success and failure
    // alike.
    const DownloadInFlightScope inFlight(shownAs);
    try {
        FetchProgress progress = [shownAs](std::optional<double> f) { DownloadsInFlight::I().report(shownAs, f); };
        const QString file = co_await AttachmentFiles::fetch(ref.url, ref.fileName, std::move(progress));
        co_return file;
    } catch (const std::exception& e) {
        showFailed(failureText(e));
    }
    co_return std::nullopt;
}

}  // namespace

// Returns the stored function itself, to be called as downloadsDir()() or replaced by assignment.
// A nullopt result means there is no folder to save into.
std::function<std::optional<QString>()>& AttachmentDownload::downloadsDir() {
    static std::function<std::optional<QString>()> f = defaultDownloadsDir;
    return f;
}

std::function<std::optional<QUrl>(const SaveRequest&)>& AttachmentDownload::saveDialog() {
    static std::function<std::optional<QUrl>(const SaveRequest&)> f = defaultSaveDialog;
    return f;
}

std::function<bool(const QUrl&)>& AttachmentDownload::openUrl() {
    static std::function<bool(const QUrl&)> f = defaultOpenUrl;
    return f;
}

void AttachmentDownload::resetForTest() {
    downloadsDir() = defaultDownloadsDir;
    saveDialog() = defaultSaveDialog;
    openUrl() = defaultOpenUrl;
    noticeMs() = kSavedNoticeMs;
    if (QWidget* bar = currentNotice()) bar->deleteLater();
    // deleteLater() leaves the pointer set until the event loop runs, so it is cleared by hand for
    // savedNotice() to be null at once.
    currentNotice() = nullptr;
}

void AttachmentDownload::setSavedNoticeMs(int ms) { noticeMs() = ms; }

QWidget* AttachmentDownload::savedNotice() { return currentNotice(); }

// Works on its own copy of the ref. One without a verdict, or whose verdict needs no question,
// comes back unchanged; a refusal gives nullopt.
QCoro::Task<std::optional<AttachmentRef>> AttachmentDownload::confirmed(QWidget* context, AttachmentRef ref) {
    const std::optional<AttachmentScan> verdict = ref.verdict();
    if (!verdict || !verdict->needsConfirmation()) co_return ref;
    const bool ok = co_await showScanDialog(context, ref.fileName, *verdict);
    if (!ok) co_return std::nullopt;
    ref.url = verdict->ackUrl(ref.url);
    ref.scan = QJsonObject();  // confirmed: later steps do not ask again
    co_return ref;
}

QCoro::Task<void> AttachmentDownload::download(AttachmentRef ref, QWidget* context) {
    const std::optional<AttachmentRef> cleared = co_await confirmed(context, ref);
    if (!cleared) co_return;
    // Passes the original address as well, because confirmed() may have changed the one in
    // `cleared`.
    const std::optional<QString> file = co_await fetchOrReport(*cleared, ref.url);
    if (!file) co_return;
    // Covers only the steps after the fetch, which reports its own failures, so each failure
    // produces one toast.
    try {
        const std::optional<QString> dir = downloadsDir()();
        if (!dir) {
            co_await saveAsFlow(*file, *cleared);
            co_return;
        }
        if (!QDir().mkpath(*dir)) throw std::runtime_error("cannot create the Downloads folder");
        // QFile::copy() refuses to overwrite, so a free name has to be picked first.
        const QString target = AttachmentNames::uniqueTarget(*dir, cleared->fileName);
        if (!QFile::copy(*file, target)) throw std::runtime_error("cannot copy the file into Downloads");
        showSavedNotice(target, QFileInfo(target).fileName());
    } catch (const std::exception& e) {
        showFailed(failureText(e));
    }
}

QCoro::Task<void> AttachmentDownload::saveAs(AttachmentRef ref, QWidget* context) {
    const std::optional<AttachmentRef> cleared = co_await confirmed(context, ref);
    if (!cleared) co_return;
    const std::optional<QString> file = co_await fetchOrReport(*cleared, ref.url);
    if (!file) co_return;
    try {
        co_await saveAsFlow(*file, *cleared);
    } catch (const std::exception& e) {
        showFailed(failureText(e));
    }
}

QCoro::Task<void> AttachmentDownload::openExternal(AttachmentRef ref, QWidget* context) {
    const std::optional<AttachmentRef> cleared = co_await confirmed(context, ref);
    if (!cleared) co_return;
    const std::optional<QString> file = co_await fetchOrReport(*cleared, ref.url);
    if (!file) co_return;
    // Goes through openFile() so that the program check applies here too.
    co_await openFile(*file, cleared->effectiveMime());
}

// The path alone decides whether a file counts as launchable, and that check comes before the
// desktop sees it. The "Open" button of the saved notice also arrives here.
QCoro::Task<void> AttachmentDownload::openFile(QString path, QString mime) {
    Q_UNUSED(mime)
    if (AttachmentNames::isLaunchable(path)) {
        // Programs and scripts are never started from a chat; the folder is as far as we go.
        qCInfo(lcSave) << "not opening a program or script; offering its folder";
        // The button can be clicked long after this coroutine's frame, and `path` with it, is
        // gone, so the lambda owns a copy.
        const QString file = path;
        showActionBar(QStringLiteral("download-blocked"),
                      quilta::tr("Este arquivo é um programa ou script e não é aberto diretamente.",
                        "このファイルはプログラムまたはスクリプトのため、直接は開きません。",
                        "This file is a program or script, so it is not opened directly."),
                      {{QStringLiteral("download-reveal"), showInFolderLabel(), [file] {
                            fireAndForgetReveal(file);
                        }}});
        co_return;
    }
    bool opened = false;
    try {
        opened = openUrl()(QUrl::fromLocalFile(path));
    } catch (...) {
        opened = false;
    }
    if (!opened) toast(s(QStringLiteral("attachment_no_app")));
}

// Asks the native side to reveal the file, and falls back to opening its folder if that throws,
// fails or answers anything but true. A failure of the fallback is swallowed.
QCoro::Task<void> AttachmentDownload::revealInFolder(QString path) {
    QVariantMap args;
    args.insert(QStringLiteral("path"), path);
    bridge::MethodResponse answer;
    try {
        answer = co_await invokeChannel(QStringLiteral("quilta/desktop_native"), QStringLiteral("revealFile"), args);
    } catch (...) {
        answer = bridge::MethodResponse::notImplemented();
    }
    // The type is checked first because QVariant would also convert other values, such as a
    // non-empty string, to true.
    if (answer.isSuccess() && answer.value.typeId() == QMetaType::Bool && answer.value.toBool()) co_return;
    try {
        openUrl()(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    } catch (...) {
    }
}

void AttachmentDownload::showSavedNotice(const QString& path, const QString& name) {
    if (!messengerKey().window()) return;
    const QString folder = QFileInfo(path).absolutePath();
    // Two lines in English, for example "Saved: a.pdf" above "in /home/u/Downloads".
    const QString text = quilta::tr("Salvo: ", "保存しました: ", "Saved: ") + name + QLatin1Char('\n')
                         + tr(QStringLiteral("em ") + folder, folder, QStringLiteral("in ") + folder);
    const QString file = path;
    showActionBar(QStringLiteral("download-saved"), text,
                  {{QStringLiteral("download-open"), quilta::tr("Abrir", "開く", "Open"), [file] { fireAndForgetOpen(file); }},
                   {QStringLiteral("download-reveal"), showInFolderLabel(), [file] { fireAndForgetReveal(file); }}});
}

}  // namespace quilta
