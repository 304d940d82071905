/*
 * Turns icon names into glyphs of an icon font and draws them with a painter, into a pixmap or
 * into a QIcon. The font and the name table are loaded together by data() on the first lookup and
 * stay unchanged afterwards. makeIcon() builds on iconPixmap(), which builds on paintIcon(), so an
 * unknown name or a missing font ends as an empty picture and not as an error. iconForFa() stands
 * apart: it only maps one set of names to another.
 */
#include "widgets/icons.h"

#include "widgets/icon_table.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>

#include <array>
#include <mutex>

Q_LOGGING_CATEGORY(lcIcons, "quilta-icons")

namespace quilta {

namespace {

struct IconData {
    QString family;
    QHash<QString, char32_t> codepoints;
};

// Reads the package's name table ("name": hex, one per line of the SCSS map).
QHash<QString, char32_t> readCodepoints(const QString& path) {
    QHash<QString, char32_t> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    // Takes whole lines such as "home": e88a, and captures the name and the hex digits; other
    // lines of the file are skipped. An unreadable file gives an empty table.
    static const QRegularExpression line(QStringLiteral("^\\s*\"([a-z0-9_]+)\"\\s*:\\s*([0-9a-fA-F]{4,6})\\s*,?\\s*$"));
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine());
        const auto m = line.match(text);
        if (!m.hasMatch()) continue;
        bool ok = false;
        const uint cp = m.captured(2).toUInt(&ok, 16);
        // Six hex digits can reach FFFFFF, beyond the last Unicode code point 10FFFF. Zero is
        // refused because codepoint() uses it for an unknown name.
        if (ok && cp > 0 && cp <= 0x10FFFF) out.insert(m.captured(1), char32_t(cp));
    }
    return out;
}

// Loads once, even when several threads ask at the same time. A failed load is not tried again:
// the family stays empty and the warning is logged once. Loading a font needs the QGuiApplication,
// so the first call must come after it exists.
const IconData& data() {
    static IconData d;
    static std::once_flag once;
    std::call_once(once, [] {
        const int id = QFontDatabase::addApplicationFont(IconFont::fontPath());
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) d.family = families.first();
        }
        if (d.family.isEmpty()) qCWarning(lcIcons) << "icon font not found at" << IconFont::fontPath();
        // The file is read first and the built-in table inserted over it, so for a name found in
        // both the built-in code point wins.
        d.codepoints = readCodepoints(IconFont::codepointsPath());
        // The built-in table covers the icons the application uses when the name table is absent.
        for (const auto& [name, cp] : kIconTable) d.codepoints.insert(QString::fromLatin1(name), cp);
    });
    return d;
}

}  // namespace

QString IconFont::fontPath() {
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

QString IconFont::codepointsPath() {
    return QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
}

QString IconFont::family() { return data().family; }

bool IconFont::available() { return !data().family.isEmpty(); }

char32_t IconFont::codepoint(const QString& name) { return data().codepoints.value(name, 0); }

// Draws nothing for an unknown name, a missing font or a size of zero or less.
void paintIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color, double px) {
    const char32_t cp = IconFont::codepoint(name);
    if (!cp || !IconFont::available() || px <= 0) return;
    QFont font(IconFont::family());
    // setPixelSize() needs a value above zero, and a size such as 0.3 would round to 0.
    font.setPixelSize(std::max(1, qRound(px)));
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without font merging, a glyph this font lacks is not borrowed from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const QString glyph = QString::fromUcs4(&cp, 1);
    // The icon font's glyphs fill an em square; centre that square in the box.
    const QRectF square(box.center().x() - px / 2, box.center().y() - px / 2, px, px);
    painter.drawText(square, Qt::AlignCenter, glyph);
    painter.restore();
}

// The bitmap is sized in device pixels and painted in logical ones: 24 px at a ratio of 1.5 gives
// a 36 px edge, while paintIcon() still draws in a 24 px box. The ratio is set before the painter
// opens, so that the painter scales by it.
QPixmap iconPixmap(const QString& name, double px, const QColor& color, double dpr) {
    const int edge = std::max(1, qRound(px * dpr));
    QPixmap pm(edge, edge);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintIcon(p, QRectF(0, 0, px, px), name, color, px);
    return pm;
}

QIcon makeIcon(const QString& name, double px, const QColor& color) {
    QIcon icon;
    icon.addPixmap(iconPixmap(name, px, color, 1.0));
    icon.addPixmap(iconPixmap(name, px, color, 2.0));
    return icon;
}

QString iconForFa(const QString& name) {
    struct Rule {
        std::initializer_list<const char*> fragments;
        const char* icon;
    };
    // The first match wins, so narrow fragments stand before wide ones: "user-tie" must be met
    // before "user", and "file-invoice" before "file". A new rule belongs above any rule whose
    // fragment its names also contain; "clipboard-check" already stops at "check" and gives
    // check_box.
    static const std::array<Rule, 26> rules{{
        {{"comment", "chat", "message"}, "chat_bubble_outline"},
        {{"users", "group"}, "group"},
        {{"user-tie", "address", "id-card", "vcard"}, "contacts"},
        {{"user"}, "person_outline"},
        {{"phone"}, "phone"},
        {{"bag-shopping", "shopping-bag"}, "shopping_bag"},
        {{"calendar"}, "calendar_today"},
        {{"check", "task", "tasks"}, "check_box"},
        {{"bug", "triangle", "exclamation", "warning"}, "warning_amber"},
        {{"yen", "dollar", "file-invoice", "money", "coins", "calculator"}, "payments"},
        {{"clipboard", "ticket", "list"}, "assignment"},
        {{"handshake"}, "handshake"},
        {{"robot", "brain", "magic", "wand"}, "smart_toy"},
        {{"building"}, "apartment"},
        {{"cog", "gear", "sliders"}, "settings"},
        {{"globe"}, "public"},
        {{"map"}, "map"},
        {{"home", "house"}, "home"},
        {{"chart", "gauge", "tachometer"}, "bar_chart"},
        {{"folder", "file"}, "folder_open"},
        {{"industry", "factory"}, "factory"},
        {{"truck"}, "local_shipping"},
        {{"bullhorn", "megaphone"}, "campaign"},
        {{"envelope", "mail"}, "mail_outline"},
        {{"clock"}, "schedule"},
        {{"bell"}, "notifications_none"},
    }};
    // The fragments are lower case, so the name is lowered to match in any case.
    const QString lower = name.toLower();
    for (const Rule& rule : rules) {
        for (const char* fragment : rule.fragments) {
            if (lower.contains(QLatin1String(fragment))) return QString::fromLatin1(rule.icon);
        }
    }
    return QStringLiteral("apps");
}

}  // namespace quilta
