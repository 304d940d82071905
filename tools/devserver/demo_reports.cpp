// The demo's problem reports and purchase requests: about 25 reports over every folder (one
// awaiting the user's confirmation with a video among its files, one whose conversation carries
// a picture, a screen recording and a document), and 30 purchase requests with timelines.
#include "demo_server.h"
#include "support/fake_business_modules.h"
#include "support/fake_business_reports.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace quilta::devserver {

namespace {

// A few seconds of test pattern as WebM, made once with GStreamer (empty when it is missing).
QByteArray demoReportVideo() {
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("quilta-demo-report.webm"));
    if (!QFile::exists(path)) {
        QProcess p;
        p.start(QStringLiteral("gst-launch-1.0"),
                {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=90"), QStringLiteral("!"),
                 QStringLiteral("video/x-raw,width=320,height=240,framerate=30/1"), QStringLiteral("!"), QStringLiteral("vp8enc"),
                 QStringLiteral("!"), QStringLiteral("webmmux"), QStringLiteral("!"), QStringLiteral("filesink"),
                 QStringLiteral("location=") + path});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

void DemoServer::installReports(const QByteArray& pdf, const QByteArray& png) {
    quilta::test::FakeHttpServer& dorvex = servers_.dorvex();
    auto reports = std::make_shared<quilta::test::FakeBusinessReports>(
        quilta::test::FakeBusinessReports::sample(25, 30, servers_.dorvexUrl().toString()));
    const QByteArray video = demoReportVideo();
    // Report 3 awaits the user's confirmation: a screenshot, the manual and the screen recording.
    QList<quilta::test::FakeBusinessReports::File> files{
        {QJsonObject{{"index", 0}, {"name", "screenshot.png"}, {"ext", "png"}, {"mime", "image/png"}, {"viewer", "image"}, {"size", qint64(png.size())}},
         png, "image/png"},
        {QJsonObject{{"index", 1}, {"name", "steps.pdf"}, {"ext", "pdf"}, {"mime", "application/pdf"}, {"viewer", "pdf"}, {"size", qint64(pdf.size())}},
         pdf, "application/pdf"}};
    if (!video.isEmpty())
        files.append({QJsonObject{{"index", 2}, {"name", "screen-recording.webm"}, {"ext", "webm"}, {"mime", "video/webm"}, {"viewer", "file"},
                                  {"size", qint64(video.size())}},
                      video, "video/webm"});
    reports->files[3] = files;
    // A comment is signed by whoever is signed in, as on the real server.
    reports->userName = workspace_.me().value(QStringLiteral("name")).toString();
    reports->install(dorvex, *modules_);
    // The conversation attachments of report 2.
    auto docs = std::make_shared<quilta::test::FakeDocumentHost>();
    docs->documents.insert(QStringLiteral("photo.png"), {png, "image/png"});
    docs->documents.insert(QStringLiteral("notes.pdf"), {pdf, "application/pdf"});
    docs->documents.insert(QStringLiteral("notes.docx"), {pdf, "application/pdf"});
    if (!video.isEmpty()) docs->documents.insert(QStringLiteral("recording.webm"), {video, "video/webm"});
    docs->install(dorvex);
    reports_ = reports;
    reportDocs_ = docs;
}

}  // namespace quilta::devserver
