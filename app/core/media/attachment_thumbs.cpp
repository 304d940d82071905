// First-page thumbnails of PDF attachments: one job per address for the life of the process,
// at most two renderings at a time, each on a worker thread.
#include "core/media/attachment_files.h"

#include "core/base/clock.h"
#include "core/base/owner_only.h"
#include "core/media/attachment_shared.h"

#include <QCoro/QCoroSignal>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtPdf/QPdfDocument>

#include <deque>
#include <memory>

namespace quilta {

Q_DECLARE_LOGGING_CATEGORY(lcAttachment)

namespace {

// State shared by the thumbnail jobs. An entry in thumbs stays after its job ends, so a failed
// address answers "none" again without a new attempt, while ready lists successes only, for
// lookups that cannot wait. There is no lock: renderFirstPage, the part that runs on a worker,
// must not touch this.
struct ThumbState {
    QHash<QString, std::shared_ptr<detail::SharedOutcome>> thumbs;
    QHash<QString, QString> ready;
    std::deque<std::shared_ptr<detail::SharedOutcome>> waiting;
    int running = 0;
    int peak = 0;
    int jobs = 0;
};

ThumbState& tstate() {
    static ThumbState s;
    return s;
}

// Runs on a worker thread: page 1 as PNG bytes on white, or nothing.
QByteArray renderFirstPage(const QString& path) {
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None || doc.pageCount() < 1) return {};
    const QSize size = AttachmentFiles::thumbSizeFor(doc.pagePointSize(0));
    const QImage page = doc.render(0, size);
    QByteArray png;
    if (!page.isNull()) {
        // RGB32 has no alpha channel, so transparent parts of the page have to be painted over a
        // filled background.
        QImage out(size, QImage::Format_RGB32);
        out.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&out);
            painter.drawImage(QRect(QPoint(0, 0), size), page);
        }
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        out.save(&buffer, "PNG");
    }
    doc.close();
    return png;
}

void releaseSlot() {
    ThumbState& s = tstate();
    // The guard matters after resetThumbState: a rendering begun before the reset still ends here
    // and would otherwise push the new counter below zero.
    if (s.running > 0) --s.running;
    if (!s.waiting.empty()) {
        // One freed slot wakes one waiter, the oldest. The empty string is only a signal;
        // acquireSlot ignores the value.
        std::shared_ptr<detail::SharedOutcome> next = s.waiting.front();
        s.waiting.pop_front();
        next->finish(QString());
    }
}

QCoro::Task<void> acquireSlot() {
    // A loop, because being woken does not reserve the slot: another caller may take it before
    // this coroutine resumes. It then queues again at the back.
    while (tstate().running >= AttachmentFiles::kRenderSlots) {
        auto waiter = std::make_shared<detail::SharedOutcome>();
        tstate().waiting.push_back(waiter);
        co_await detail::awaitOutcome(waiter);
    }
    ThumbState& s = tstate();
    ++s.running;
    s.peak = std::max(s.peak, s.running);
}

// The rendering of one file under the slot limit; nothing after 20 s (the worker then finishes
// by itself and only then frees its slot, so no more than two renderings ever run).
QCoro::Task<QByteArray> renderLimited(QString path) {
    co_await acquireSlot();
    auto result = std::make_shared<detail::SharedOutcome>();
    // Held by shared pointer because, after a timeout, the worker's result arrives when this
    // coroutine has already returned.
    auto bytes = std::make_shared<QByteArray>();
    auto* watcher = new QFutureWatcher<QByteArray>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, result, bytes] {
        *bytes = watcher->result();
        watcher->deleteLater();
        releaseSlot();
        // An empty string means finished and nullopt means timed out. Whichever comes first
        // counts, since finish ignores later calls.
        result->finish(QString());
    });
    // Set after the connection, so that a quick result cannot finish unnoticed.
    watcher->setFuture(QtConcurrent::run(renderFirstPage, path));
    std::unique_ptr<ClockTimer> timer = Clock::I().startTimer(AttachmentFiles::kRenderTimeoutMs, [result] {
        result->finish(std::nullopt);
    });
    const std::optional<QString> finished = co_await detail::awaitOutcome(result);
    if (!finished) {
        qCWarning(lcAttachment) << "thumb render timed out";
        co_return QByteArray();
    }
    QByteArray out = *bytes;
    co_return out;
}

QCoro::Task<std::optional<QString>> thumbJob(QString k, QString url, QString name) {
    const QString file = QDir(AttachmentFiles::thumbDir()).filePath(k + QStringLiteral(".png"));
    const QFileInfo info(file);
    // A non-empty picture from an earlier run is reused without fetching the PDF again; an empty
    // file is rendered anew.
    if (info.isFile() && info.size() > 0) {
        tstate().ready.insert(k, file);
        co_return file;
    }
    const QString pdf = co_await AttachmentFiles::fetch(url, name);
    if (!co_await AttachmentFiles::looksLikePdf(pdf)) co_return std::nullopt;
    qCInfo(lcAttachment).noquote() << "thumb render" << name;
    const QByteArray png = co_await renderLimited(pdf);
    if (png.isEmpty()) co_return std::nullopt;
    // The picture is written under another name and renamed when complete. Otherwise an
    // interrupted write would leave a partial file that the size check above accepts as finished.
    const QString part = file + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) co_return std::nullopt;
    OwnerOnly::narrow(part);
    const bool written = out.write(png) == png.size() && out.flush();
    out.close();
    // QFile::rename does not overwrite, so an old file under the final name has to go first.
    QFile::remove(file);
    if (!written || !QFile::rename(part, file)) {
        QFile::remove(part);
        co_return std::nullopt;
    }
    tstate().ready.insert(k, file);
    co_return file;
}

// Runs the job and finishes the outcome on every path. An exception that escaped without finish
// would leave the callers in pdfThumb waiting forever, so errors become "no thumbnail".
QCoro::Task<void> driveThumb(QString k, QString url, QString name, std::shared_ptr<detail::SharedOutcome> outcome) {
    try {
        const std::optional<QString> file = co_await thumbJob(k, url, name);
        outcome->finish(file);
    } catch (const AttachmentException& e) {
        qCWarning(lcAttachment).noquote() << "miniatura do PDF falhou (" + k + "): " + e.message();
        outcome->finish(std::nullopt);
    } catch (const std::exception& e) {
        qCWarning(lcAttachment).noquote() << "miniatura do PDF falhou (" + k + "): " + QString::fromUtf8(e.what());
        outcome->finish(std::nullopt);
    } catch (...) {
        outcome->finish(std::nullopt);
    }
}

}  // namespace

QCoro::Task<std::optional<QString>> AttachmentFiles::pdfThumb(QString url, QString name, qint64 sizeBytes) {
    // Refused before a job is recorded, so a later call with a smaller size can still start one. A
    // size equal to the limit passes.
    if (sizeBytes > kThumbMaxBytes) co_return std::nullopt;
    const QString k = key(url);
    std::shared_ptr<detail::SharedOutcome> outcome = tstate().thumbs.value(k);
    if (!outcome) {
        outcome = std::make_shared<detail::SharedOutcome>();
        // Stored before the job starts, so that a second call for the same address joins it. The
        // task is not awaited: QCoro tasks start at once, and the result comes back through the
        // outcome.
        tstate().thumbs.insert(k, outcome);
        ++tstate().jobs;
        driveThumb(k, url, name, outcome);
    }
    const std::optional<QString> file = co_await detail::awaitOutcome(outcome);
    co_return file;
}

// Neither starts a job nor waits for one; a running job and a failed one both give nullopt.
std::optional<QString> AttachmentFiles::thumbIfReady(const QString& url) {
    const auto it = tstate().ready.constFind(key(url));
    if (it == tstate().ready.constEnd()) return std::nullopt;
    return it.value();
}

int AttachmentFiles::peakRenderings() { return tstate().peak; }
int AttachmentFiles::thumbJobsStarted() { return tstate().jobs; }

}  // namespace quilta

namespace quilta::detail {
void resetThumbState() { tstate() = ThumbState(); }
}  // namespace quilta::detail
