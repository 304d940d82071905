#pragma once
// What the release-notes view tests share: a window of a given size, documents with pictures on
// a fake server, and pictures of the views for people to look at.
#include "kits/release_notes/whats_new_look.h"
#include "kits/release_notes/whats_new_ui.h"
#include "support/fake_whats_new.h"
#include "support/wait_until.h"
#include "whats_new_test_env.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace quilta::test {

// A top-level window with one child filling it (the context views open from).
struct WhatsNewWindow {
    QWidget window;
    QWidget* content;
    explicit WhatsNewWindow(const QSize& size) {
        window.setAttribute(Qt::WA_DontShowOnScreen, false);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        content = new QWidget(&window);
        content->setAutoFillBackground(true);
        QPalette pal = content->palette();
        pal.setColor(QPalette::Window, QColor(0xF1, 0xF5, 0xF9));
        content->setPalette(pal);
        layout->addWidget(content);
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }
};

// Pictures of views: under $QUILTA_GALLERY_DIR when set, else in a temporary folder.
class WhatsNewShots {
public:
    WhatsNewShots() {
        dir_ = qEnvironmentVariable("QUILTA_GALLERY_DIR");
        if (dir_.isEmpty()) {
            temp_ = std::make_unique<QTemporaryDir>();
            dir_ = temp_->path();
        }
        QDir().mkpath(dir_);
    }
    QString save(QWidget* w, const QString& name) {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QString path = dir_ + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!w->grab().save(path)) qWarning() << "cannot write" << path;
        return path;
    }

private:
    QString dir_;
    std::unique_ptr<QTemporaryDir> temp_;
};

// Illustrations for notes: a gradient with a few shapes, so scaling and fitting show.
inline QByteArray whatsNewIllustration(const QColor& tone, int w = 880, int h = 560) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, tone.lighter(170));
    g.setColorAt(1, tone.lighter(115));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(w * 0.08, h * 0.1, w * 0.84, h * 0.8), 18, 18);
    p.setBrush(tone);
    for (int i = 0; i < 5; ++i) p.drawRoundedRect(QRectF(w * 0.14, h * (0.2 + i * 0.13), w * (0.3 + (i % 3) * 0.15), h * 0.06), 8, 8);
    p.drawEllipse(QPointF(w * 0.78, h * 0.35), h * 0.12, h * 0.12);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

}  // namespace quilta::test
