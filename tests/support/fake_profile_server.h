#pragma once
// The self-service profile routes of a free mail account, stateful, for tests and the demo:
// under a root path ("free/profile" below the mail REST base, or any root on any fake server).
//
//   GET  root                    the profile ({"profile": …} when `wrapped`, else the bare object)
//   POST root/save               {"personal", "consent": true}: merges the values, answers the profile
//                                (422 {"error": "consent_required"} without the consent)
//   POST root/photo              multipart "kind" + "file": stores the picture, sets the photo's url
//   POST root/document           multipart "type", "side" + "file": stores the picture under the side's
//                                file, answers {"ok": true, "ocr": {"fields": …}} from `ocr`
//   POST root/document/confirm   {"type", "values"}: stores the values, the document goes in review
//   GET  root/postal?zip=        {"ok": true, "results": `postal`[zip]}
//   GET  root/file/<name>        the stored picture (404 when none)
//
// Stored picture urls are relative to the server's REST base (root + "/file/<name>").
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <optional>

namespace quilta::test {

class FakeProfileServer {
public:
    QJsonObject profile = sampleProfile();
    bool wrapped = true;
    // OCR answers by "type/side", else by "type" (objects of read fields; may hold nulls and blanks).
    QHash<QString, QJsonObject> ocr;
    // Address candidates by seven-digit code.
    QHash<QString, QJsonArray> postal;
    // Stored pictures by name.
    QHash<QString, QByteArray> pictures;
    // Scripted failures by sub-path ("" for the profile, "save", "photo", …): the reply to send.
    QHash<QString, Reply> failures;
    // The bodies received.
    QList<QJsonObject> saves;
    QList<QJsonObject> confirms;
    QList<QPair<QString, QString>> uploads;  // (kind or type/side, picture name)

    // Routes every method under `root` on `server` ("free/profile" directly at the base).
    void install(FakeHttpServer& server, const QString& root = QStringLiteral("free/profile"));
    // Answers a request whose path below the REST base is `path` (root included); none when the
    // path is not a profile route.
    std::optional<Reply> handle(const RecordedRequest& r, const QString& path);

    // A profile with every special personal field, both photos and three documents.
    static QJsonObject sampleProfile();
    // The demo: the sample with a driving licence expiring in 12 days, a My Number card and a
    // residence card sent back with a note, face and body photos, OCR answers and postal codes.
    static FakeProfileServer demo();

    QString root() const { return root_; }
    QString pictureUrl(const QString& name) const { return root_ + QStringLiteral("/file/") + name; }

private:
    QString storePicture(const QString& prefix, const QByteArray& bytes, const QByteArray& type);
    QJsonObject answer() const;
    QString root_ = QStringLiteral("free/profile");
    int nextPicture_ = 1;
};

}  // namespace quilta::test
