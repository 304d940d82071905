#pragma once
// Photos for stories: decoding a picked file at a bounded size, and turning a picture into the
// uploaded JPEG plus the tiny data-URL thumbnail that travels with the story. Encoding runs on a
// worker thread.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

namespace quilta {

struct PreparedImage {
    QString file;
    QString thumb;
};

struct StoryEncoded {
    QByteArray jpeg;
    QString thumb;
    int quality = 0;       // the quality of the JPEG
    int thumbQuality = 0;  // the quality of the last thumbnail tried
};

class QUILTA_APP_EXPORT StoryImageTools {
public:
    static constexpr int kMaxSide = 2048;

    // The first frame, scaled so that its longer side is at most 2048 px; none on failure.
    static QCoro::Task<std::optional<QImage>> decodeFile(QString file);
    static std::optional<QImage> decodeFileNow(const QString& file);
    // The JPEG file (in the private export folder, StoryExportFiles) and thumbnail of a picture; none on failure.
    static QCoro::Task<std::optional<PreparedImage>> encode(QImage picture, bool hd);
    // The encoding itself (any thread): black behind transparency, the quality ladder from 80
    // (HD, cap 700 KiB) or 70 (cap 240 KiB) down to 40, and the 48-px thumbnail.
    static StoryEncoded encodeNow(const QImage& picture, bool hd);
    // The 48-px-wide area-average thumbnail of a picture.
    static QImage thumbnailOf(const QImage& canvas);
};

}  // namespace quilta
