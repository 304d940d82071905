// Geometry and decision rules of the shared components, checked without pixels.
#include "support/test_registry.h"
#include "widget_test_util.h"

#include "widgets/adaptive_menu.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/badges.h"
#include "widgets/dialogs.h"
#include "widgets/flow_line.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/net_image.h"
#include "widgets/rows.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include <cmath>
#include <limits>

using namespace quilta;

// Lets the optional travel through QTest::addColumn and QFETCH, which store values by Qt metatype;
// the decodeWidth table needs it. The macro has to stand outside any namespace and ahead of the
// first use of the type as a column.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Builds the spec the avatar tests start from. Leaving out the seed gives an invalid QVariant,
// which is how the colour test reaches the fall-back to the name.
AvatarSpec avatarSpec(const QString& name, QVariant seed = {}, AvatarSize size = AvatarSize::md) {
    AvatarSpec look;
    look.name = name;
    look.seed = std::move(seed);
    look.size = size;
    return look;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the rows for
// the slot of the same name. Several slots are named after the free function they check, and
// inside the class that name hides the function, hence the explicit quilta:: in those calls.
class WidgetRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function and again before each data row. Tests that
    // switch the language leave it switched, so the English labels expected by later tests depend
    // on this call.
    void init() { test::stillWorld(); }

    // ---- Avatar ----
    void avatarMetrics_data() {
        // Enum values go through the tables as int, because the enum is not registered as a
        // metatype here; the test casts them back.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("diameter");
        QTest::addColumn<double>("initials");
        QTest::addColumn<int>("dot");
        QTest::newRow("xs") << int(AvatarSize::xs) << 20 << 9.0 << 8;
        QTest::newRow("sm") << int(AvatarSize::sm) << 28 << 10.0 << 10;
        QTest::newRow("md") << int(AvatarSize::md) << 36 << 12.0 << 12;
        QTest::newRow("lg") << int(AvatarSize::lg) << 44 << 14.0 << 14;
        QTest::newRow("xl") << int(AvatarSize::xl) << 56 << 16.0 << 16;
    }
    void avatarMetrics() {
        QFETCH(int, size);
        QFETCH(int, diameter);
        QFETCH(double, initials);
        QFETCH(int, dot);
        AvatarSpec look;
        look.size = AvatarSize(size);
        QCOMPARE(look.dim(), double(diameter));
        QCOMPARE(look.initialsPx(), initials);
        QCOMPARE(look.dotDiameter(), double(dot));
        // The widget must report the same diameter as the bare spec, so that layout code and
        // painting code agree on the disc.
        Avatar avatar(look);
        QCOMPARE(avatar.dim(), double(diameter));
        // One spare pixel for the presence dot's overhang, with or without a dot.
        QCOMPARE(avatar.sizeHint(), QSize(diameter + 1, diameter + 1));
    }

    // The pixel override drives the disc and the initials but leaves the dot at the size's own
    // value: with lg and 60 px the initials become 60 × 0.34 = 20.4, while the dot stays 14.
    void avatarPxOverridesSizeButNotDot() {
        AvatarSpec look;
        look.size = AvatarSize::lg;
        look.px = 60;
        look.presence = QStringLiteral("online");
        QCOMPARE(look.dim(), 60.0);
        QVERIFY(std::abs(look.initialsPx() - 20.4) < 1e-9);
        QCOMPARE(look.dotDiameter(), 14.0);
        // The dot reaches one pixel beyond the right and bottom edges.
        QCOMPARE(avatarDotRect(look), QRectF(47, 47, 14, 14));
        // Nonsense overrides fall back to the size's diameter.
        look.px = std::numeric_limits<double>::quiet_NaN();
        // NaN fails every ordered comparison, so the fall-back has to catch it as well as values
        // below zero; both give the 44 of lg.
        QCOMPARE(look.dim(), 44.0);
        look.px = -3;
        QCOMPARE(look.dim(), 44.0);
    }

    void avatarColourFollowsSeedElseName() {
        // Two different names share one seed, so equal colours prove that the name is ignored once
        // a seed is present.
        const AvatarSpec a = avatarSpec(QStringLiteral("Ana Lima"), QVariant(qint64(42)));
        const AvatarSpec b = avatarSpec(QStringLiteral("Bruno Sá"), QVariant(qint64(42)));
        QCOMPARE(a.color(), b.color());
        // The seed was stored as qint64 and is compared with an int 42: the colour must depend on
        // the number and not on the integer type inside the QVariant.
        QCOMPARE(a.color(), K::colorFor(QVariant(42)));
        const AvatarSpec c = avatarSpec(QStringLiteral("Ana Lima"));
        QCOMPARE(c.color(), K::colorFor(QStringLiteral("Ana Lima")));
        // A name made only of spaces counts as having no letters and yields the middle dot instead
        // of an empty disc.
        const AvatarSpec blank = avatarSpec(QStringLiteral("   "));
        QCOMPARE(blank.initialsText(), QStringLiteral("·"));
    }

    void presenceColours_data() {
        QTest::addColumn<QString>("presence");
        QTest::addColumn<QString>("colour");
        QTest::newRow("online") << "online" << "#10b981";
        QTest::newRow("away") << "away" << "#f59e0b";
        QTest::newRow("busy") << "busy" << "#ef4444";
        QTest::newRow("offline") << "offline" << "#94a3b8";
        QTest::newRow("invisible") << "invisible" << "#94a3b8";
        // Any string outside the known set takes the offline grey, so a new presence value does
        // not need a colour before it can be painted.
        QTest::newRow("unlisted") << "on a call" << "#94a3b8";
        // Matching is case-sensitive: "Online" is treated as unlisted, not as "online".
        QTest::newRow("capitals are not a presence") << "Online" << "#94a3b8";
    }
    void presenceColours() {
        QFETCH(QString, presence);
        QFETCH(QString, colour);
        // QColor::name() returns lower-case #rrggbb without alpha, so the table must use lower
        // case and the comparison says nothing about opacity.
        QCOMPARE(presenceColor(presence).name(), colour);
    }

    void avatarWithoutPresenceHasNoDot() {
        AvatarSpec look;
        // The default size is md, 36 px across, and the dot reaches one pixel further, so a 40 px
        // image holds the whole drawing.
        QImage with(40, 40, QImage::Format_ARGB32_Premultiplied);
        with.fill(Qt::transparent);
        {
            // The inner scope destroys the painter before the image is read or filled again; an
            // image should not be refilled while a painter is still active on it.
            QPainter p(&with);
            paintAvatar(p, QPointF(0, 0), look, {});
        }
        // The corner beyond the disc stays empty without a presence dot.
        QCOMPARE(qAlpha(with.pixel(36, 36)), 0);
        look.presence = QStringLiteral("busy");
        with.fill(Qt::transparent);
        {
            QPainter p(&with);
            paintAvatar(p, QPointF(0, 0), look, {});
        }
        // The md dot is 12 px wide and ends at 36 + 1 = 37, so it spans 25 to 37 and its centre is
        // at 31. Sampling there avoids the antialiased rim.
        QCOMPARE(QColor(with.pixel(31, 31)).name(), QStringLiteral("#ef4444"));
    }

    // ---- UnreadBadge ----
    void unreadBadge_data() {
        // Qt Test checks each value against the type of its column, so the counts are written as
        // qint64 rather than plain int literals.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("zero") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-4) << "";
        QTest::newRow("one") << qint64(1) << "1";
        QTest::newRow("99") << qint64(99) << "99";
        // The label changes between 99 and 100; from there on the text no longer grows, which
        // keeps the badge width bounded even for the largest qint64.
        QTest::newRow("100") << qint64(100) << "99+";
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << "99+";
    }
    void unreadBadge() {
        QFETCH(qint64, count);
        QFETCH(QString, label);
        QCOMPARE(unreadBadgeLabel(count), label);
        const QSizeF normal = unreadBadgeSize({count, false, false});
        const QSizeF small = unreadBadgeSize({count, true, false});
        // An empty label means no badge at all: both the computed size and the widget's hint
        // collapse to zero, so it takes no room in a row. The minimum sizes below apply only to
        // counts that are shown.
        if (label.isEmpty()) {
            QCOMPARE(normal, QSizeF(0, 0));
            QCOMPARE(UnreadBadge({count}).sizeHint(), QSize(0, 0));
            return;
        }
        QCOMPARE(normal.height(), 18.0);
        // The width may not fall below the height, otherwise a single digit would give a badge
        // narrower than a circle.
        QVERIFY(normal.width() >= 18);
        QCOMPARE(small.height(), 16.0);
        QVERIFY(small.width() >= 16);
    }

    // ---- iconForFa ----
    void iconForFa_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        // Names are searched for fragments in a fixed order and the first match wins, so rows with
        // two matching fragments pin that order. Moving a rule can change the icon of such names
        // even though each rule still works by itself.
        QTest::newRow("empty") << "" << "apps";
        QTest::newRow("unknown") << "fa-rocket" << "apps";
        // The match ignores case.
        QTest::newRow("comment in capitals") << "FA-COMMENTS" << "chat_bubble_outline";
        QTest::newRow("message") << "envelope-message" << "chat_bubble_outline";  // order 1 beats 24
        QTest::newRow("users") << "fa-users" << "group";
        // "user-group" also contains "user", which alone gives person_outline, so the group rule
        // has to be tried before the user rule. The same holds for "users" above and "user-tie"
        // below.
        QTest::newRow("user and group") << "user-group" << "group";
        QTest::newRow("user-tie") << "fa-user-tie" << "contacts";
        QTest::newRow("address") << "address-book" << "contacts";
        QTest::newRow("user") << "fa-user" << "person_outline";
        QTest::newRow("phone") << "phone-volume" << "phone";
        QTest::newRow("bag") << "bag-shopping" << "shopping_bag";
        // Both fragments match; calendar must be tried before check, which would give check_box as
        // in the "tasks" row.
        QTest::newRow("calendar and check") << "calendar-check" << "calendar_today";
        QTest::newRow("tasks") << "list-check" << "check_box";  // check (8) before list (11)
        QTest::newRow("warning") << "triangle-exclamation" << "warning_amber";
        // "file" alone gives folder_open, so the payments rule must come before the file rule.
        QTest::newRow("invoice and dollar") << "file-invoice-dollar" << "payments";
        QTest::newRow("clipboard") << "clipboard-list" << "assignment";
        QTest::newRow("ticket") << "ticket" << "assignment";
        QTest::newRow("handshake") << "handshake" << "handshake";
        QTest::newRow("wand") << "wand-magic-sparkles" << "smart_toy";
        QTest::newRow("building") << "building" << "apartment";
        QTest::newRow("gear") << "gear" << "settings";
        QTest::newRow("globe") << "globe" << "public";
        QTest::newRow("map") << "map-location" << "map";
        QTest::newRow("house") << "house" << "home";
        QTest::newRow("gauge") << "gauge-high" << "bar_chart";
        QTest::newRow("file") << "file-lines" << "folder_open";
        QTest::newRow("industry") << "industry" << "factory";
        QTest::newRow("truck") << "truck-fast" << "local_shipping";
        QTest::newRow("bullhorn") << "bullhorn" << "campaign";
        QTest::newRow("envelope") << "envelope" << "mail_outline";
        QTest::newRow("clock") << "clock" << "schedule";
        QTest::newRow("bell") << "bell" << "notifications_none";
    }
    void iconForFa() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(quilta::iconForFa(name), icon);
        // Also proves that the icon font has a glyph for each name in the table, since codepoint
        // returns 0 for an unknown one. The icon name is passed as the message because the bare
        // condition would not tell which one failed.
        QVERIFY2(IconFont::codepoint(icon) != 0, qPrintable(icon));
    }

    void iconFontLoads() {
        // Checked first, because without the font the glyph checks below could not tell a missing
        // icon from a missing font.
        QVERIFY(IconFont::available());
        QCOMPARE(uint(IconFont::codepoint(QStringLiteral("arrow_back"))), 0xE5C4u);
        QCOMPARE(uint(IconFont::codepoint(QStringLiteral("no_such_icon"))), 0u);
        const QPixmap pm = iconPixmap(QStringLiteral("search"), 24, Qt::black);
        QVERIFY(!pm.isNull());
        // Something was drawn.
        const QImage img = pm.toImage();
        // Counts pixels with any opacity. The low threshold of 20 catches a blank pixmap without
        // tying the test to exact rasterisation, which varies between platforms.
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) inked += qAlpha(img.pixel(x, y)) > 0;
        QVERIFY(inked > 20);
    }

    // ---- NetImage rules ----
    void netImageKind_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << "" << int(NetImageKind::Empty);
        // Blank text counts as empty, so it never becomes a request or a file lookup.
        QTest::newRow("blank") << "  " << int(NetImageKind::Empty);
        QTest::newRow("https png") << "https://x.test/a.png" << int(NetImageKind::Remote);
        QTest::newRow("http") << "http://x.test/a" << int(NetImageKind::Remote);
        // The suffix is taken from the URL's path without regard to case, so a signed query after
        // it does not hide an SVG.
        QTest::newRow("upper SVG before query") << "https://x.test/logo.SVG?sig=1&expires=2" << int(NetImageKind::Svg);
        // The reverse case: the text ends in .svg, but the path ends in .png, so testing the end
        // of the whole string would choose the wrong decoder.
        QTest::newRow("svg only in query") << "https://x.test/a.png?f=b.svg" << int(NetImageKind::Remote);
        QTest::newRow("absolute file") << "/tmp/a.png" << int(NetImageKind::File);
        QTest::newRow("file url") << "file:///tmp/a.png" << int(NetImageKind::File);
    }
    void netImageKind() {
        QFETCH(QString, url);
        QFETCH(int, kind);
        QCOMPARE(int(quilta::netImageKind(url)), kind);
    }

    void decodeWidth_data() {
        QTest::addColumn<std::optional<double>>("cacheWidth");
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<double>("dpr");
        // The sentinel cannot clash with a real result, because a usable decode width is above
        // zero.
        QTest::addColumn<int>("expected");  // -1: none
        const std::optional<double> none;
        // An explicit cache width takes precedence over the layout width and is scaled by the
        // device pixel ratio: 100 × 2.0 = 200, not 300 × 2.0 = 600.
        QTest::newRow("cache width wins") << std::optional<double>(100) << std::optional<double>(300) << 2.0 << 200;
        QTest::newRow("width") << none << std::optional<double>(120) << 1.5 << 180;
        // 33 × 1.25 = 41.25 becomes 41, so the width is not rounded up.
        QTest::newRow("rounds") << none << std::optional<double>(33) << 1.25 << 41;
        QTest::newRow("neither") << none << none << 2.0 << -1;
        // An unbounded layout width gives no decode width; converting infinity or NaN to int would
        // be undefined behaviour, so both must be filtered out before the cast.
        QTest::newRow("infinite") << none << std::optional<double>(std::numeric_limits<double>::infinity()) << 1.0 << -1;
        QTest::newRow("nan") << std::optional<double>(std::numeric_limits<double>::quiet_NaN()) << none << 1.0 << -1;
        QTest::newRow("zero") << none << std::optional<double>(0) << 1.0 << -1;
    }
    void decodeWidth() {
        QFETCH(std::optional<double>, cacheWidth);
        QFETCH(std::optional<double>, width);
        QFETCH(double, dpr);
        QFETCH(int, expected);
        const std::optional<int> got = decodeWidthFor(cacheWidth, width, dpr);
        QCOMPARE(got.value_or(-1), expected);
    }

    void ownHttpsHost_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("own");
        QTest::newRow("chat host") << "https://chat.example.com/media/a.jpg" << true;
        QTest::newRow("business host") << "https://biz.example.com/x.png" << true;
        // The bases are written without a port, so a port of 443 must be treated as equal to the
        // https default.
        QTest::newRow("explicit 443") << "https://chat.example.com:443/a" << true;
        QTest::newRow("other port") << "https://chat.example.com:8443/a" << false;
        // Scheme, host and port must all match; the right host over plain http is not enough.
        QTest::newRow("plain http") << "http://chat.example.com/a" << false;
        QTest::newRow("foreign host") << "https://cdn.other.net/a.jpg" << false;
        // The host begins with an own host, so a prefix comparison would accept it; only a
        // comparison of the whole host rejects it.
        QTest::newRow("look-alike") << "https://chat.example.com.evil.net/a" << false;
        // Host names are case-insensitive, and QUrl stores them in lower case.
        QTest::newRow("host case") << "https://CHAT.example.com/a" << true;
        QTest::newRow("garbage") << "not a url" << false;
    }
    void ownHttpsHost() {
        QFETCH(QString, url);
        QFETCH(bool, own);
        const QList<QUrl> bases{QUrl(QStringLiteral("https://chat.example.com/")), QUrl(QStringLiteral("https://biz.example.com/"))};
        QCOMPARE(isOwnHttpsHost(QUrl(url), bases), own);
    }

    void fitRects() {
        // Cover crops the long side and fills the box.
        FitRects r = quilta::fitRects(QSizeF(200, 100), QRectF(0, 0, 50, 50), ImageFit::Cover);
        QCOMPARE(r.target, QRectF(0, 0, 50, 50));
        // Cover takes the larger scale, max(50/200, 50/100) = 0.5. The box then shows 50 / 0.5 =
        // 100 source pixels each way, and the crop is centred: x = (200 − 100) / 2 = 50.
        QCOMPARE(r.source, QRectF(50, 0, 100, 100));
        // Contain letterboxes.
        r = quilta::fitRects(QSizeF(200, 100), QRectF(0, 0, 50, 50), ImageFit::Contain);
        // Contain takes the smaller scale, 0.25, so the image becomes 50 × 25 and is centred: y =
        // (50 − 25) / 2 = 12.5. Nothing is cropped, hence the full source rectangle.
        QCOMPARE(r.target, QRectF(0, 12.5, 50, 25));
        QCOMPARE(r.source, QRectF(0, 0, 200, 100));
        // Degenerate sizes draw nothing.
        QVERIFY(quilta::fitRects(QSizeF(0, 10), QRectF(0, 0, 5, 5), ImageFit::Cover).target.isEmpty());
    }

    // ---- Typing dots ----
    void typingDots() {
        // Dot 0 peaks at t = 0.3: full size and opacity, 3 px up.
        TypingDot d = typingDot(0, 0.3);
        QCOMPARE(d.diameter, 7.0);
        QCOMPARE(d.opacity, 1.0);
        QCOMPARE(d.dy, -3.0);
        // Past 0.6 of its cycle a dot rests: smaller, faint, 2 px down.
        d = typingDot(0, 0.8);
        // The resting dot is 7 × 0.72 = 5.04 px across. The same values apply through the whole
        // rest part of the cycle, so 0.8 stands for any point past 0.6.
        QVERIFY(std::abs(d.diameter - 7 * 0.72) < 1e-9);
        QVERIFY(std::abs(d.opacity - 0.38) < 1e-9);
        QCOMPARE(d.dy, 2.0);
        // Dot 2 lags 0.266 behind; at t = 0.1 its cycle value wraps to 0.834 (rest).
        QCOMPARE(typingDot(2, 0.1).dy, 2.0);
        // Dot 1 lags by 0.133, so at t = 0.433 it is at 0.3 of its own cycle and peaks 3 px up. A
        // tolerance is used since the subtraction is not exact in floating point.
        QVERIFY(std::abs(typingDot(1, 0.433).dy + 3.0) < 1e-6);
        // The phase decides the size: recording needs 14 px more width at the same height.
        QCOMPARE(typingDotsSize(QStringLiteral("typing")), QSizeF(37, 20));
        QCOMPARE(typingDotsSize(QStringLiteral("recording")), QSizeF(51, 20));
    }

    void phaseLabels_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("label");
        QTest::newRow("thinking") << "thinking" << "is thinking…";
        QTest::newRow("searching") << "searching" << "is looking it up…";
        QTest::newRow("drawing") << "drawing" << "is creating the artwork…";
        QTest::newRow("writing") << "writing" << "is writing…";
        QTest::newRow("image") << "image" << "is creating the image…";
        QTest::newRow("dxf") << "dxf" << "is creating the DXF…";
        QTest::newRow("model3d") << "model3d" << "is creating the 3D model…";
        QTest::newRow("recording") << "recording" << "is recording audio…";
        QTest::newRow("typing") << "typing" << "is typing…";
        // An unknown phase and an empty one read as typing, so a phase this client does not know
        // still shows a sensible label.
        QTest::newRow("unknown") << "juggling" << "is typing…";
        QTest::newRow("empty") << "" << "is typing…";
    }
    void phaseLabels() {
        QFETCH(QString, phase);
        QFETCH(QString, label);
        QCOMPARE(phaseLabel(phase), label);
    }

    void phaseLabelFollowsLanguage() {
        AppLang::code().set(QStringLiteral("pt"));
        QCOMPARE(phaseLabel(QStringLiteral("recording")), QStringLiteral("está gravando áudio…"));
        // Switching a second time shows that the label is looked up on each call and not kept from
        // the first language. The language stays Japanese at the end; init runs before the next
        // test.
        AppLang::code().set(QStringLiteral("ja"));
        QCOMPARE(phaseLabel(QStringLiteral("recording")), QStringLiteral("が録音中…"));
    }

    // ---- Site status pill ----
    void siteStatusPill_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fg");
        QTest::addColumn<QString>("bg");
        QTest::newRow("resolved") << "resolved" << "SITE · RESOLVED" << "#475569" << "#f1f5f9";
        QTest::newRow("archived") << "archived" << "SITE · ARCHIVED" << "#b45309" << "#fffbeb";
        // Only "resolved" and "archived" have their own look; every other status in the table,
        // empty included, is shown as open.
        QTest::newRow("empty is open") << "" << "SITE · OPEN" << "#047857" << "#ecfdf5";
        QTest::newRow("other is open") << "waiting" << "SITE · OPEN" << "#047857" << "#ecfdf5";
    }
    void siteStatusPill() {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QString, fg);
        QFETCH(QString, bg);
        const PillSpec look = quilta::siteStatusPill(status);
        QCOMPARE(look.shownText(), text);
        QCOMPARE(look.fg.name(), fg);
        QCOMPARE(look.bg.name(), bg);
    }

    void siteStatusPillInJapanese() {
        AppLang::code().set(QStringLiteral("ja"));
        QCOMPARE(quilta::siteStatusPill(QStringLiteral("resolved")).shownText(), QStringLiteral("サイト · 解決済み"));
    }

    // ---- Self-memo badge ----
    void selfMemoBadgeOverhangs() {
        // The badge extends 2 px past the right and bottom edges: 44 + 2 − 20 = 26 for the normal
        // size, and 28 + 2 − 16 = 14 for the small one.
        QCOMPARE(selfMemoBadgeRect(QSizeF(44, 44), false), QRectF(26, 26, 20, 20));
        QCOMPARE(selfMemoBadgeRect(QSizeF(28, 28), true), QRectF(14, 14, 16, 16));
        Avatar* avatar = new Avatar(avatarSpec({}, {}, AvatarSize::lg));
        SelfMemoAvatarBadge wrapped(avatar, true);
        QVERIFY(wrapped.findChild<QWidget*>(QStringLiteral("self-memo-badge")));
        // The hint is the 44 px disc plus the 2 px overhang. It is based on the disc and not on
        // the avatar's own hint, which already holds a spare pixel and would give 47.
        QCOMPARE(wrapped.sizeHint(), QSize(46, 46));
        SelfMemoAvatarBadge plain(new Avatar(avatarSpec({}, {}, AvatarSize::lg)), false);
        QVERIFY(!plain.findChild<QWidget*>(QStringLiteral("self-memo-badge")));
        // Without the badge the wrapper reports the bare disc, 44, although the avatar alone asks
        // for 45.
        QCOMPARE(plain.sizeHint(), QSize(44, 44));
    }

    // ---- App bar ----
    void appBarLeading_data() {
        QTest::addColumn<bool>("given");
        QTest::addColumn<bool>("canPop");
        QTest::addColumn<bool>("inSide");
        QTest::addColumn<bool>("inPage");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("spacing");
        // The 16 px title spacing applies only when nothing leads the bar; every leading control
        // sets it to 0.
        QTest::newRow("first page, nowhere special") << false << false << false << false << int(BarLeading::None) << 16;
        QTest::newRow("given leading") << true << false << false << false << int(BarLeading::Given) << 0;
        // With all conditions true the order shows: a given widget first, then back, then closing
        // the side panel, then back to the chats.
        QTest::newRow("given beats pop") << true << true << true << true << int(BarLeading::Given) << 0;
        QTest::newRow("navigator can pop") << false << true << true << true << int(BarLeading::Back) << 0;
        // Both place flags are set here, and the side panel wins over the page.
        QTest::newRow("side panel") << false << false << true << true << int(BarLeading::CloseSide) << 0;
        QTest::newRow("narrow page") << false << false << false << true << int(BarLeading::BackToChats) << 0;
    }
    void appBarLeading() {
        QFETCH(bool, given);
        QFETCH(bool, canPop);
        QFETCH(bool, inSide);
        QFETCH(bool, inPage);
        QFETCH(int, leading);
        QFETCH(int, spacing);
        const BarLeading kind = barLeadingFor(given, canPop, inSide, inPage);
        QCOMPARE(int(kind), leading);
        QCOMPARE(barTitleSpacing(kind), spacing);
    }

    void appBarUsesTheResolver() {
        int closed = 0;
        // The resolver is shared by all bars and outlives the test function, while its lambda
        // refers to locals. Each of these tests therefore clears it at the end, or a later bar
        // would call into dead variables.
        setBarNavigationResolver([&closed](const QWidget*) {
            BarNavigation nav;
            nav.inSide = true;
            nav.closeSide = [&closed] { ++closed; };
            return nav;
        });
        KAppBar bar(QStringLiteral("Details"));
        bar.resize(400, 56);
        bar.show();
        QCOMPARE(bar.leadingKind(), BarLeading::CloseSide);
        auto* button = bar.findChild<QAbstractButton*>(QStringLiteral("app-bar-leading"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Close"));
        button->click();
        QCOMPARE(closed, 1);
        setBarNavigationResolver(nullptr);
        // After the resolver is gone the bar is told to work out its leading control again, and
        // must then drop the old button and restore the 16 px spacing.
        bar.refreshLeading();
        QCOMPARE(bar.leadingKind(), BarLeading::None);
        QCOMPARE(bar.titleSpacing(), 16);
        // findChild still finds a widget that merely waits for deleteLater, so the old button must
        // have left the bar's children, or lost its name, by the time refreshLeading returns.
        QVERIFY(!bar.findChild<QAbstractButton*>(QStringLiteral("app-bar-leading")));
    }

    void appBarOfAnEmbeddedPageImpliesNoControl() {
        // A conversation embedded in another page that sits in the page area: that page's own bar
        // leads back, the embedded one shows nothing.
        setBarNavigationResolver([](const QWidget*) {
            BarNavigation nav;
            nav.inPage = true;
            nav.closePage = [] {};
            return nav;
        });
        KAppBar bar(QStringLiteral("Agent"));
        bar.resize(400, 56);
        bar.show();
        QCOMPARE(bar.leadingKind(), BarLeading::BackToChats);
        // An explicit leading widget overrides what the resolver implies, even if it is an empty
        // QWidget. That is how an embedding page suppresses the control.
        auto* given = new QWidget;
        bar.setLeading(given);
        QCOMPARE(bar.leadingKind(), BarLeading::Given);
        setBarNavigationResolver(nullptr);
    }

    void appBarBackRunsOnBackElsePop() {
        int popped = 0, back = 0;
        setBarNavigationResolver([&popped](const QWidget*) {
            BarNavigation nav;
            nav.canPop = true;
            nav.pop = [&popped] { ++popped; };
            return nav;
        });
        KAppBar bar(QStringLiteral("Page"));
        bar.show();
        bar.findChild<QAbstractButton*>(QStringLiteral("app-bar-leading"))->click();
        QCOMPARE(popped, 1);
        // The handler replaces the navigator's pop and is not run in addition to it: after the
        // second click back is 1 and popped is still 1.
        bar.setOnBack([&back] { ++back; });
        // The button is looked up again by name, so the test does not rely on the earlier one
        // surviving setOnBack.
        bar.findChild<QAbstractButton*>(QStringLiteral("app-bar-leading"))->click();
        QCOMPARE(back, 1);
        QCOMPARE(popped, 1);
        setBarNavigationResolver(nullptr);
    }

    void appBarHeight() {
        KAppBar bar(QStringLiteral("Title"));
        QCOMPARE(bar.sizeHint().height(), 56);
        auto* bottom = new QWidget;
        bottom->setFixedHeight(40);
        bottom->setMinimumSize(10, 40);
        bar.setBottom(bottom);
        QCOMPARE(bar.sizeHint().height(), 56 + bottom->sizeHint().height());
        QVERIFY(bar.sizeHint().width() > 10000);  // unbounded width
    }

    // ---- Flow line ----
    void flowLineWrapsGreedily() {
        const QList<TagSpec> tags{{QStringLiteral("quote"), Qt::black, Qt::white},
                                  {QStringLiteral("urgent"), Qt::black, Qt::white},
                                  {QStringLiteral("supplier"), Qt::black, Qt::white}};
        // Tag widths depend on the font in use, so the expected positions are built from measured
        // widths and not written as numbers.
        const double w0 = flowTagWidth(tags[0].text), w1 = flowTagWidth(tags[1].text), w2 = flowTagWidth(tags[2].text);
        // Everything fits on one line after the lead.
        FlowLineLayout l = flowLineLayout(1000, 50, tags, {});
        QCOMPARE(l.lines, 1);
        // The first tag follows the 50 px lead after a 6 px gap, 50 + 6 = 56, and the same gap
        // separates the tags.
        QCOMPARE(l.items[0].x, 56.0);
        QCOMPARE(l.items[1].x, 56 + w0 + 6);
        // Room for the first tag only: the second and third wrap to a new line.
        const double avail = 50 + 6 + w0 + 6 + w1 - 1;
        l = flowLineLayout(avail, 50, tags, {});
        QCOMPARE(l.items[0].line, 0);
        QCOMPARE(l.items[1].line, 1);
        // A wrapped tag starts at the left edge: neither the lead's width nor a gap is carried
        // over to later lines.
        QCOMPARE(l.items[1].x, 0.0);
        QCOMPARE(l.items[2].line, w1 + 6 + w2 > avail ? 2 : 1);
    }

    void flowLineFirstTagTooWideStaysOnFirstLine() {
        const QList<TagSpec> tags{{QStringLiteral("a very long tag that cannot fit"), Qt::black, Qt::white}};
        // With a lead of 0 there is no gap either, so x is 0. A tag wider than the line is not
        // wrapped when nothing precedes it, which would only leave an empty first line.
        const FlowLineLayout l = flowLineLayout(60, 0, tags, {});
        QCOMPARE(l.lines, 1);
        QCOMPARE(l.items[0].line, 0);
        QCOMPARE(l.items[0].x, 0.0);
        QCOMPARE(l.items[0].width, 60.0);  // cut to the available width
    }

    void flowLineClientNameNeedsForty() {
        const QList<TagSpec> tags{{QStringLiteral("tag"), Qt::black, Qt::white}};
        const double w = flowTagWidth(tags[0].text);
        // Exactly 40 px remain after the 6 px gap: the name is shown.
        FlowLineLayout l = flowLineLayout(w + 6 + 40, 0, tags, QStringLiteral("ACME"));
        QCOMPARE(l.items.size(), 2);
        // A tag index of −1 marks the item that holds the client name, so code that paints the
        // items must check it before indexing the tag list.
        QCOMPARE(l.items[1].tag, -1);
        QCOMPARE(l.items[1].width, 40.0);
        // One pixel less: no name.
        l = flowLineLayout(w + 6 + 39, 0, tags, QStringLiteral("ACME"));
        QCOMPARE(l.items.size(), 1);
        // An empty name is never shown.
        l = flowLineLayout(1000, 0, tags, {});
        QCOMPARE(l.items.size(), 1);
    }

    // ---- Slim row ----
    void slimRowGeometry() {
        const SlimRowGeometry g = quilta::slimRowGeometry(300, QSizeF(44, 44), QStringLiteral("Ana"), std::nullopt,
                                                          QSizeF(200, 15), QSizeF(36, 36));
        QCOMPARE(g.leading.left(), 10.0);
        QCOMPARE(g.title.left(), 10 + 44 + 12.0);
        // The trailing part keeps the same 10 px margin as the leading one: 300 − 10 = 290.
        QCOMPARE(g.trailing.right(), 290.0);
        QCOMPARE(g.height, 44 + 16.0);
        QVERIFY(g.subtitle.top() >= g.title.bottom() + 2 - 0.01);
        // The subtitle asks for 200 px, but the 36 px trailing part starts at 254 and needs an 8
        // px gap, so the subtitle has to end by 246. The 0.01 allows for rounding.
        QVERIFY(g.subtitle.right() <= g.trailing.left() - 8 + 0.01);
        // A long title gives way to the pill.
        const PillSpec pill{QStringLiteral("AI Agent"), Qt::white, Qt::black, false, {}};
        const SlimRowGeometry h = quilta::slimRowGeometry(200, QSizeF(44, 44), QString(200, QLatin1Char('x')), pill,
                                                          std::nullopt, std::nullopt);
        // The pill stays inside the right margin, 200 − 10 = 190, and the 200-character title is
        // cut to end 6 px before it.
        QCOMPARE(h.pill.right(), 190.0);
        QCOMPARE(h.title.right() + 6, h.pill.left());
    }

    // ---- Menus and notices: width rules ----
    void desktopMenusFrom560() {
        // Both limits belong to the wider side: 560 already gets desktop menus, and 600 already
        // gets a dialog.
        QVERIFY(!useDesktopMenusForWidth(559));
        QVERIFY(useDesktopMenusForWidth(560));
        QVERIFY(useDesktopMenusForWidth(1400));
        QVERIFY(!noticeUsesDialog(599));
        QVERIFY(noticeUsesDialog(600));
        // An unknown width must choose the dialog. NaN makes width >= 600 false, so the rule has
        // to hold as "not below 600" or test for NaN itself.
        QVERIFY(noticeUsesDialog(std::numeric_limits<double>::quiet_NaN()));
    }

    void menuSizeLimits() {
        QCOMPARE(menuWidthFor(80), 200.0);
        // Widths are rounded up before use, since rounding 250.2 down could clip the text; the
        // result is kept between 200 and 320.
        QCOMPARE(menuWidthFor(250.2), 251.0);
        QCOMPARE(menuWidthFor(900), 320.0);
        // The menu leaves 8 px free at the top and bottom: 800 − 16 = 784. In a very low window
        // the floor of 120 wins over the 84 that would remain.
        QCOMPARE(menuMaxHeightFor(800), 784.0);
        QCOMPARE(menuMaxHeightFor(100), 120.0);
    }

    void placeMenu_data() {
        QTest::addColumn<QRectF>("anchor");  // null: none
        QTest::addColumn<QPointF>("point");  // (-1, -1): none
        QTest::addColumn<bool>("above");
        QTest::addColumn<QPointF>("expected");
        // Window 800 × 600, menu 200 × 150.
        const QPointF none(-1, -1);
        // The menu opens 4 px below the anchor: 100 + 30 + 4 = 134.
        QTest::newRow("anchor: below, left-aligned") << QRectF(100, 100, 40, 30) << none << false << QPointF(100, 134);
        // Left-aligned, the menu would end at 900, past the limit of 800 − 8 = 792, so its right
        // edge moves to the anchor's: 760 − 200 = 560.
        QTest::newRow("anchor near right edge: right-aligned") << QRectF(700, 100, 60, 30) << none << false
                                                               << QPointF(560, 134);
        // Below, it would end at 534 + 150 = 684, past 592; above, it starts at 500 − 4 − 150 =
        // 346.
        QTest::newRow("anchor near bottom: flips above") << QRectF(100, 500, 40, 30) << none << false << QPointF(100, 346);
        QTest::newRow("prefer above with room") << QRectF(100, 300, 40, 30) << none << true << QPointF(100, 146);
        // Above would start at 100 − 4 − 150 = −54, so the preference gives way and the menu opens
        // below.
        QTest::newRow("prefer above without room") << QRectF(100, 100, 40, 30) << none << true << QPointF(100, 134);
        // Neither side has room: below starts at 544 and above at −34. The position below is then
        // pushed up to the last one that fits, 600 − 150 − 8 = 442.
        QTest::newRow("anchor fits nowhere: pushed inside")
            << QRectF(100, 120, 40, 420) << none << false << QPointF(100, 442);
        QTest::newRow("point") << QRectF() << QPointF(300, 200) << false << QPointF(300, 200);
        QTest::newRow("point near right edge opens left") << QRectF() << QPointF(700, 200) << false << QPointF(500, 200);
        QTest::newRow("point near bottom opens up") << QRectF() << QPointF(300, 560) << false << QPointF(300, 410);
        // Flipping both ways gives (595, 448), which still breaks the 8 px margin, so the clamp
        // has to run after the flip: (592, 442).
        QTest::newRow("point in bottom-right corner") << QRectF() << QPointF(795, 598) << false << QPointF(592, 442);
        QTest::newRow("point at top-left is kept 8 px in") << QRectF() << QPointF(2, 3) << false << QPointF(8, 8);
        // Horizontally centred, (800 − 200) / 2 = 300, with the top edge at a third of the window
        // height, 600 / 3 = 200.
        QTest::newRow("no anchor, no point: centred at a third") << QRectF() << none << false << QPointF(300, 200);
        QTest::newRow("ignores preferAbove without anchor") << QRectF() << QPointF(300, 200) << true << QPointF(300, 200);
    }
    void placeMenu() {
        QFETCH(QRectF, anchor);
        QFETCH(QPointF, point);
        QFETCH(bool, above);
        QFETCH(QPointF, expected);
        // The table cannot hold an absent value directly, so a null rectangle and the point (−1,
        // −1) are turned into nullopt here. No row may use either as a real position.
        const std::optional<QRectF> a = anchor.isNull() ? std::nullopt : std::optional<QRectF>(anchor);
        const std::optional<QPointF> p = point == QPointF(-1, -1) ? std::nullopt : std::optional<QPointF>(point);
        QCOMPARE(quilta::placeMenu(QSizeF(800, 600), QSizeF(200, 150), a, p, above), expected);
    }

    // The upper limits, 150 − 200 − 8 = −58 and 100 − 150 − 8 = −58, lie below the lower limit of
    // 8. The lower one must win, and std::clamp must not be given bounds crossed like this, as
    // that is undefined.
    void placeMenuInTinyWindow() {
        // A menu larger than the window still starts 8 px from the top-left corner.
        QCOMPARE(quilta::placeMenu(QSizeF(150, 100), QSizeF(200, 150), std::nullopt, QPointF(50, 50), false),
                 QPointF(8, 8));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included at the end, after the full
// class definition; Qt Test finds the slots through that metadata.
QUILTA_TEST(WidgetRulesTest)
#include "test_widget_rules.moc"
