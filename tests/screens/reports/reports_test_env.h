/*
 * Sets up the shared ground for the report and purchase tests: the addresses their requests go to,
 * an environment with filled fakes, and helpers for pictures and a test video. A test creates
 * ReportsTestEnv first, then a screen or state object, and afterwards looks up what was asked
 * under one of the routes.
 */
#pragma once
// The record pages' world (fake servers, signed-in user 7, English, a navigator window) with the
// report and purchase fakes installed; report 2's comment attachments live on the second host.
#include "screens/modules/modules_test_env.h"
#include "support/fake_business_reports.h"
#include "support/run_task.h"

#include <QtCore/QDir>

namespace quilta::test {

inline const Route kReportsListRoute = Route::get(QStringLiteral("api/mobile/dorvex/v1/reports_page.php"));
// This and the next route share a path and differ by method, so reading a report and posting to it
// are counted apart.
inline const Route kReportViewRoute = Route::get(QStringLiteral("api/mobile/dorvex/v1/report_view_page.php"));
inline const Route kReportPostRoute = Route::post(QStringLiteral("api/mobile/dorvex/v1/report_view_page.php"));
inline const Route kReportFilesRoute = Route::get(QStringLiteral("api/mobile/files.php"));
inline const Route kReportFileRoute = Route::get(QStringLiteral("api/mobile/file.php"));
inline const Route kPurchasesRoute = Route::get(QStringLiteral("api/mobile/v1/my_purchases.php"));

struct ReportsTestEnv : ModulesTestEnv {
    FakeBusinessReports reports;
    ReportsTestEnv() {
        // The base class is complete by now, so the second host already has an address to write
        // into the sample. The data is put in place before install() connects it to the servers.
        reports = FakeBusinessReports::sample(25, 30, otherHost.baseUrl().toString());
        reports.install(dorvex(), modules);
    }
};

// Creates the directory when needed; without QUILTA_RENDER_DIR the pictures go to quilta-renders
// in the temporary directory.
inline QString reportsRenderDir() {
    const QByteArray env = qgetenv("QUILTA_RENDER_DIR");
    const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("quilta-renders")) : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}

inline void reportsRender(QWidget* w, const QString& name) {
    // Lets waiting layout and update events run first, so the picture shows the current state.
    QCoreApplication::processEvents();
    const QImage image = w->grab().toImage();
    image.save(QDir(reportsRenderDir()).filePath(name + QStringLiteral(".png")));
}

// A small WebM video made with GStreamer (empty when the tools are missing).
inline QByteArray makeTestWebm(const QString& dir) {
    const QString path = QDir(dir).filePath(QStringLiteral("clip.webm"));
    // A clip already in the directory is used again, so the encoder runs once per directory.
    if (!QFile::exists(path)) {
        QProcess p;
        p.start(QStringLiteral("gst-launch-1.0"),
                {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=30"), QStringLiteral("!"),
                 QStringLiteral("video/x-raw,width=160,height=120,framerate=15/1"), QStringLiteral("!"), QStringLiteral("vp8enc"),
                 QStringLiteral("!"), QStringLiteral("webmmux"), QStringLiteral("!"), QStringLiteral("filesink"),
                 QStringLiteral("location=") + path});
        // False also when the tool could not be started, so a machine without GStreamer gets empty
        // bytes here.
        if (!p.waitForFinished(30000)) return {};
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace quilta::test
