#pragma once
// The names and colours of the mail product as the mail server announces them ("brand" of the
// meta reply). Colours are opaque ARGB values.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace lettra {

struct QUILTA_APP_EXPORT Brand {
    QString appName = QStringLiteral("Lettra");
    QString name = QStringLiteral("Let");
    QString nameAccent = QStringLiteral("tra");
    QString company = QStringLiteral("VARENO");
    QString tagline = QStringLiteral("Mail that keeps pace with your team.");
    QString logo = QStringLiteral("/dorvex-mail-mark.png");
    quint32 accent = 0xFF142A44;
    quint32 accentWeak = 0xFFE9F1F8;
    quint32 accentInk = 0xFF0D2138;
    quint32 accent2 = 0xFFD8A33B;

    // The default brand, used before the server's is known.
    static Brand defaults() { return Brand{}; }
    // Throws MailTypeError when one of the ten keys holds something other than a text.
    static Brand fromJson(const QJsonObject& map);
    // {"appName", "name", "nameAccent", "company", "tagline", "logo", "accent", "accentWeak",
    // "accentInk", "accent2"} in this order, as JSON text (colours as "#rrggbb").
    QByteArray toJsonText() const;
    QJsonObject toJson() const;
    Brand withAccent(quint32 colour) const;

    // For each channel: round(255·a + 255·(b − a)·t), halves away from zero, clamped; opaque.
    static quint32 mix(quint32 a, quint32 b, double t);
    // "#abc" reads as aabbcc; anything but six hexadecimal digits gives the fallback.
    static quint32 hex(const QString& text, quint32 fallback);
    // "#rrggbb", alpha dropped.
    static QString s(quint32 colour);

    bool operator==(const Brand&) const = default;
};

}  // namespace lettra
