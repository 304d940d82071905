#pragma once
// Files written by tests: the folders on the way are made, a failure fails the test.
#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

namespace quilta::test {

inline void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

// The bytes of a real small picture of one colour in `format` ("JPEG", "PNG").
inline QByteArray smallImage(const char* format, const QColor& colour, int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out;
}

// A small JPEG photo of one colour (servers that look at a photo accept it).
inline QByteArray smallJpeg(const QColor& colour = QColor(0x2e, 0x7d, 0x32), int width = 16, int height = 12) {
    return smallImage("JPEG", colour, width, height);
}

// A small PNG picture of one colour.
inline QByteArray smallPng(const QColor& colour, int width = 8, int height = 8) { return smallImage("PNG", colour, width, height); }

// A white picture with a red stripe at its left edge and a blue one at its right: a picture of it
// that still shows both colours was not cropped to its middle.
inline QImage edgeStripedPicture(int width, int height, int stripe) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, stripe, height, QColor(0xFF, 0, 0));
    p.fillRect(width - stripe, 0, stripe, height, QColor(0, 0, 0xFF));
    return image;
}

}  // namespace quilta::test
