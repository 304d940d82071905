#pragma once
// The world of the media card tests: the media test world signed in, Downloads in a temporary
// directory, the picture cache in another, English texts without motion, and a shown window that
// hosts message bars and dialogs.
#include "media_test_env.h"

#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "widgets/image_cache.h"
#include "widgets/media/attachment_download.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace quilta::test {

struct MediaCardEnv : MediaTestEnv {
    QTemporaryDir downloads;
    QTemporaryDir images;
    QWidget window;
    QVBoxLayout* column = nullptr;

    MediaCardEnv() {
        setAnimationsEnabled(false);
        TextScale::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
        signInForMedia();
        AttachmentDownload::resetForTest();
        const QString dir = downloads.path();
        AttachmentDownload::downloadsDir() = [dir] { return std::optional<QString>(dir); };
        AttachmentDownload::openUrl() = [](const QUrl&) { return true; };
        ImageCache::resetForTest();
        ImageCache::I().setCacheDir(images.filePath(QStringLiteral("images")));
        column = new QVBoxLayout(&window);
        column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        window.resize(800, 600);
        window.show();
        messengerKey().attach(&window);
        navigatorKey().attach(&window);
    }
    ~MediaCardEnv() {
        messengerKey().attach(nullptr);
        navigatorKey().attach(nullptr);
        AttachmentDownload::resetForTest();
        ImageCache::resetForTest();
    }

    // Puts a component into the window and lets the layout place it.
    template <class W>
    W* add(W* widget) {
        column->addWidget(widget);
        column->activate();
        QCoreApplication::processEvents();
        return widget;
    }

    QStringList savedFiles() const { return QDir(downloads.path()).entryList(QDir::Files, QDir::Name); }
    // The scan question shown now, if any.
    QWidget* openDialog() const {
        for (QWidget* w : window.findChildren<QWidget*>(QStringLiteral("scan-dialog")))
            if (w->isVisible()) return w;
        return nullptr;
    }
};

// A one-page PDF with a black block in its upper left quarter (a transparent page otherwise).
inline QByteArray makeCardPdf(const QSizeF& points = QSizeF(595, 842)) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    p.fillRect(QRect(0, 0, writer.width() / 2, writer.height() / 3), QColor(0x1E, 0x29, 0x3B));
    p.fillRect(QRect(writer.width() / 10, writer.height() / 2, writer.width() * 8 / 10, writer.height() / 40),
               QColor(0x94, 0xA3, 0xB8));
    p.fillRect(QRect(writer.width() / 10, writer.height() * 11 / 20, writer.width() * 6 / 10, writer.height() / 40),
               QColor(0x94, 0xA3, 0xB8));
    p.end();
    return bytes;
}

inline QByteArray makeCardPng(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0xF5, 0x9E, 0x0B));
    g.setColorAt(0.5, QColor(0xDC, 0x26, 0x26));
    g.setColorAt(1, QColor(0x1D, 0x4E, 0xD8));
    p.fillRect(image.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(w / 3, h / 2), w / 8, w / 8);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace quilta::test
