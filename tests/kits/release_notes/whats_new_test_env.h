#pragma once
// What the release-notes tests share: preferences in a temporary folder, a built-in document
// written there, documents built from short outlines and controllers made on them.
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_image_cache.h"
#include "platform/prefs.h"
#include "support/test_files.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtCore/QBuffer>

#include <memory>

namespace quilta::test {

// A document from "version[@date]:items[:tag]" entries separated by commas, newest first as
// written; each item's text is "<tag> <version> #<n>" in English and Japanese (tag "note"
// unless given), with a picture name when `pictures` holds one for that version.
inline QByteArray whatsNewDoc(const QString& outline, const QHash<QString, QString>& pictures = {}) {
    QJsonArray releases;
    for (const QString& part : outline.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList f = part.trimmed().split(QLatin1Char(':'));
        QString version = f.value(0);
        QString date;
        if (version.contains(QLatin1Char('@'))) {
            date = version.section(QLatin1Char('@'), 1);
            version = version.section(QLatin1Char('@'), 0, 0);
        }
        const int count = f.value(1, QStringLiteral("1")).toInt();
        const QString tag = f.value(2, QStringLiteral("note"));
        QJsonArray items;
        for (int i = 1; i <= count; ++i) {
            const QString text = QStringLiteral("%1 %2 #%3").arg(tag, version).arg(i);
            QJsonObject item{{QStringLiteral("type"), i == 1 ? QStringLiteral("new") : QStringLiteral("fixed")},
                             {QStringLiteral("text"), QJsonObject{{QStringLiteral("en"), text}, {QStringLiteral("ja"), text}}}};
            if (pictures.contains(version)) item.insert(QStringLiteral("image"), pictures.value(version));
            items.append(item);
        }
        QJsonObject release{{QStringLiteral("version"), version}, {QStringLiteral("items"), items}};
        if (!date.isEmpty()) release.insert(QStringLiteral("date"), date);
        releases.append(release);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("vareno-whats-new/1")},
                                     {QStringLiteral("app"), QStringLiteral("quilta")},
                                     {QStringLiteral("releases"), releases}})
        .toJson(QJsonDocument::Compact);
}

// A small PNG of one colour.
inline QByteArray whatsNewPng(const QColor& color, int w = 48, int h = 32) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

struct WhatsNewEnv {
    QTemporaryDir dir;
    QString assetPath;
    std::unique_ptr<whatsnew::VarenoWhatsNew> controller;

    WhatsNewEnv() {
        assetPath = dir.filePath(QStringLiteral("assets/whats_new/whats_new.json"));
        Prefs::resetForTest(dir.filePath(QStringLiteral("prefs.ini")));
        whatsnew::VarenoWhatsNew::setDeviceLanguageSource([] { return QStringLiteral("en_US"); });
        whatsnew::WhatsNewImageCache::resetForTest(dir.filePath(QStringLiteral("support")));
    }
    ~WhatsNewEnv() {
        controller.reset();
        whatsnew::WhatsNewImageCache::resetForTest();
        whatsnew::VarenoWhatsNew::setDeviceLanguageSource({});
        Prefs::resetForTest();
    }

    void writeAsset(const QByteArray& json) { writeFile(assetPath, json); }

    // A controller for `installed` ("1.4.0+9"), the feed at `feed` (empty: none), the host
    // language `language` (none: follow the device).
    whatsnew::VarenoWhatsNew& make(const QString& installed, const QUrl& feed = QUrl(),
                                   std::optional<QString> language = QStringLiteral("en"), int timeoutMs = 4000) {
        controller = std::make_unique<whatsnew::VarenoWhatsNew>(
            QStringLiteral("quilta"), [language] { return language; }, feed, assetPath, QStringLiteral("assets/whats_new/"), 3,
            timeoutMs);
        controller->setVersionSource([installed] { return installed; });
        return *controller;
    }
};

}  // namespace quilta::test
