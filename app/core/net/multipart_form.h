#pragma once
// A multipart form body: text fields and files, in the order added. Files given by path are
// streamed from disk when the request is sent.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

class QHttpMultiPart;
class QObject;

namespace quilta {

class QUILTA_APP_EXPORT MultipartForm {
public:
    struct Part {
        QString name;
        QByteArray value;        // a field's text (UTF-8) or a file's bytes in memory
        QString filePath;        // a file streamed from disk
        QString fileName;        // set for files
        QByteArray contentType;  // files: empty means "application/octet-stream"
        bool isFile = false;
    };

    MultipartForm& addField(const QString& name, const QString& value);
    MultipartForm& addBytes(const QString& name, const QByteArray& data, const QString& fileName,
                            const QByteArray& contentType = {});
    // `fileName` empty: the file's own name.
    MultipartForm& addFile(const QString& name, const QString& filePath, const QString& fileName = {},
                           const QByteArray& contentType = {});

    // A file name as one line: each line break a space (a part header cannot hold one). Files
    // are sent with a plain ASCII `filename` and the exact name as RFC 5987 `filename*`.
    static QString singleLineName(const QString& name);

    const QList<Part>& parts() const { return parts_; }
    bool isEmpty() const { return parts_.isEmpty(); }

    // The Qt body; throws ApiException (status 0) when a file cannot be opened.
    QHttpMultiPart* build(QObject* parent) const;

private:
    QList<Part> parts_;
};

}  // namespace quilta
