// The language picker kit: the catalogue lookup and the device-language rule (tables), flags
// drawn in code (box sizes, a pixel of each flag, the globe, the ring, the cache, hidden from
// assistive technology), and the list and the picker (names, tooltip, the two reporting rules,
// keyboard focus on opening, the glyph-form hint).
#include "kits/lang_picker/lang_picker_look.h"
#include "widgets/flags/vareno_flag.h"
#include "kits/lang_picker/vareno_lang_list.h"
#include "kits/lang_picker/vareno_lang_picker.h"
#include "kits/lang_picker/vareno_language.h"
#include "support/test_registry.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

using namespace quilta;

// Tables and widget checks in three independent classes. Qt Test runs a private slot once per row
// of the slot with the same name plus "_data", so most cases are added as a row without touching
// the checking code. The first class calls plain lookup functions, the second draws flags into
// images and reads pixels back, and the third clicks real widgets and counts their signals. The
// flag cache and the animation switch are static state shared beyond a single test, so the init()
// slots set them before each test and each row.
class VarenoLanguageTest : public QObject {
    Q_OBJECT
private slots:
    // The columns are the code handed in and the three values looked up from it. Aliases, letter
    // case and surrounding spaces all lead to the same entry: "ja", "JA", " jp " and "jpn" give
    // one name, label and flag.
    void lookup_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortLabel");
        QTest::addColumn<QString>("flag");
        QTest::newRow("ja") << "ja" << "日本語" << "JP" << "jp";
        QTest::newRow("JA") << "JA" << "日本語" << "JP" << "jp";
        QTest::newRow("jp with spaces") << " jp " << "日本語" << "JP" << "jp";
        QTest::newRow("jpn") << "jpn" << "日本語" << "JP" << "jp";
        QTest::newRow("pt-BR by alias") << "pt-BR" << "Português" << "PT" << "br";
        // "pt-PT" gets the same entry as "pt-BR", Brazilian flag included, because the part before
        // the hyphen is enough here.
        QTest::newRow("pt-PT by region") << "pt-PT" << "Português" << "PT" << "br";
        QTest::newRow("PT padded") << " PT " << "Português" << "PT" << "br";
        QTest::newRow("en-US") << "en-US" << "English" << "EN" << "us";
        QTest::newRow("fil") << "fil" << "Tagalog" << "TL" << "ph";
        QTest::newRow("tl") << "tl" << "Tagalog" << "TL" << "ph";
        QTest::newRow("ph") << "ph" << "Tagalog" << "TL" << "ph";
        QTest::newRow("zh-CN") << "zh-CN" << "简体中文" << "中文" << "cn";
        QTest::newRow("zh-Hans") << "zh-Hans" << "简体中文" << "中文" << "cn";
        QTest::newRow("zh-Hant by region") << "zh-Hant" << "简体中文" << "中文" << "cn";
        QTest::newRow("vn") << "vn" << "Tiếng Việt" << "VI" << "vn";
        QTest::newRow("es") << "es" << "Español" << "ES" << "es";
        QTest::newRow("my") << "my" << "မြန်မာ" << "MY" << "mm";
        QTest::newRow("bn") << "bn" << "বাংলা" << "BN" << "bd";
        // A region tag whose primary part is only an alias is not found.
        QTest::newRow("ja-JP") << "ja-JP" << "JA-JP" << "JA-JP" << "";
        QTest::newRow("jpn-JP") << "jpn-JP" << "JPN-JP" << "JPN-JP" << "";
        QTest::newRow("fil-PH") << "fil-PH" << "FIL-PH" << "FIL-PH" << "";
        // A code that is not found still gives something to show: its upper-case form serves as
        // both name and label, and the flag id is empty.
        QTest::newRow("system") << "system" << "SYSTEM" << "SYSTEM" << "";
        QTest::newRow("empty") << "" << "" << "" << "";
        // Spaces are ignored only for finding an entry. When none is found they stay in the
        // result, so " de " becomes " DE " and not "DE".
        QTest::newRow("unknown, not trimmed") << " de " << " DE " << " DE " << "";
    }
    void lookup() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, shortLabel);
        QFETCH(QString, flag);
        const VarenoLanguage l = varenoLanguage(code);
        QCOMPARE(l.code, code);  // exactly as passed
        QCOMPARE(l.nativeName, name);
        QCOMPARE(l.shortLabel, shortLabel);
        QCOMPARE(l.flagId, flag);
    }

    void listKeepsOrderAndRepeats() {
        // Four codes go in and four entries come out, the duplicate and the empty one included, so
        // a position in the result matches the same position in the codes. "tl" and "fil" share a
        // name but keep their own codes.
        const QList<VarenoLanguage> list = varenoLanguages({"tl", "fil", "tl", ""});
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(0).code, QString("tl"));
        QCOMPARE(list.at(1).code, QString("fil"));
        QCOMPARE(list.at(1).nativeName, QString("Tagalog"));
        QCOMPARE(list.at(2), list.at(0));
        QCOMPARE(list.at(3).flagId, QString());
    }

    // This rule answers with an interface language and is looser about regions than the lookup:
    // "ja-JP" and "fil-PH" are recognised here, and an underscore works like a hyphen. Whatever is
    // not recognised becomes "en".
    void deviceLanguage_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("ui");
        QTest::newRow("ja-JP") << "ja-JP" << "ja";
        QTest::newRow("jpn") << "jpn" << "ja";
        QTest::newRow("JP") << "JP" << "ja";
        // The aliases are folded into one code here, so "tl" comes back as "fil", whereas the
        // lookup hands back the code it was given.
        QTest::newRow("tl") << "tl" << "fil";
        QTest::newRow("ph") << "ph" << "fil";
        QTest::newRow("fil-PH") << "fil-PH" << "fil";
        QTest::newRow("br") << "br" << "pt";
        QTest::newRow("pt-PT") << "pt-PT" << "pt";
        QTest::newRow("pt_BR") << "pt_BR" << "pt";
        QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << "zh";
        QTest::newRow("vi_VN") << "vi_VN" << "vi";
        QTest::newRow("es-MX") << "es-MX" << "es";
        QTest::newRow("en-GB") << "en-GB" << "en";
        QTest::newRow("de") << "de" << "en";
        QTest::newRow("empty") << "" << "en";
        // The leading space makes this an unknown tag and so English, although the lookup accepts
        // " jp " with its spaces.
        QTest::newRow("not trimmed") << " ja" << "en";
    }
    void deviceLanguage() {
        QFETCH(QString, device);
        QFETCH(QString, ui);
        QCOMPARE(varenoDeviceLanguage(device), ui);
    }
};

// Every check here goes through the static drawing functions or an unshown widget, so no window is
// needed. Colours are compared at points of the flag design, which keeps the table independent of
// the size drawn.
class VarenoFlagTest : public QObject {
    Q_OBJECT

    // The pixel of the pixmap at a point of the 30 × 20 design, for a flag 150 wide (150 × 108).
    static QColor designPixel(const QString& id, double x, double y) {
        // At a ratio of 1.0 one image pixel is one logical pixel, so the box size can be used for
        // pixel positions without scaling.
        const QImage image = VarenoFlag::pixmap(id, 150, 1.0).toImage();
        const QSizeF box = VarenoFlag::boxSizeFor(150);
        // The ring shifts the box right and down, so its width is added first. The centre of the
        // design (15, 10) becomes 15 / 30 × 150 = 75 and 10 / 20 × 108 = 54, each plus kRing;
        // fractions are cut off.
        const int px = VarenoFlag::kRing + int(x / 30.0 * box.width());
        const int py = VarenoFlag::kRing + int(y / 20.0 * box.height());
        return image.pixelColor(px, py);
    }

private slots:
    // Runs before each row as well as each test, so cachedPerIdSizeAndRatio can count from zero
    // whatever was drawn earlier.
    void init() { VarenoFlag::clearCache(); }

    void boxSizes_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<QSizeF>("box");
        // The height is 0.72 of the width, rounded to a whole number: 22 × 0.72 = 15.84 gives 16,
        // and 26 × 0.72 = 18.72 gives 19.
        QTest::newRow("22") << 22.0 << QSizeF(22, 16);
        QTest::newRow("26") << 26.0 << QSizeF(26, 19);
        QTest::newRow("30: 21.6 rounds up") << 30.0 << QSizeF(30, 22);
        QTest::newRow("10: 7.2 rounds down") << 10.0 << QSizeF(10, 7);
        QTest::newRow("25: 18.0") << 25.0 << QSizeF(25, 18);
    }
    void boxSizes() {
        QFETCH(double, width);
        QFETCH(QSizeF, box);
        QCOMPARE(VarenoFlag::boxSizeFor(width), box);
        VarenoFlag flag(QStringLiteral("jp"), width);
        // The ring lies outside the box: one pixel on every side.
        QCOMPARE(flag.sizeHint(), QSize(int(std::ceil(box.width())) + 2, int(box.height()) + 2));
        // At a ratio of 2.0 the width is rounded up in device pixels and then halved. For 22 that
        // is (22 + 2) × 2 = 48 device pixels, or 24 logical ones, and the height is 16 + 2 = 18.
        const QPixmap pm = VarenoFlag::pixmap(QStringLiteral("jp"), width, 2.0);
        QCOMPARE(pm.deviceIndependentSize(), QSizeF(std::ceil((box.width() + 2) * 2) / 2, (box.height() + 2)));
    }

    // The points are in the 30 × 20 design. The centre serves where it tells the flag apart; the
    // canton and the blue half need a point of their own.
    void onePixelPerFlag_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QColor>("color");
        QTest::newRow("jp: the disc") << "jp" << 15.0 << 10.0 << QColor(0xBC, 0x00, 0x2D);
        QTest::newRow("JP: any case") << "JP" << 15.0 << 10.0 << QColor(0xBC, 0x00, 0x2D);
        QTest::newRow("br: the blue disc") << "br" << 15.0 << 10.0 << QColor(0x00, 0x27, 0x76);
        QTest::newRow("us: red stripe") << "us" << 15.0 << 10.0 << QColor(0xB2, 0x22, 0x34);
        QTest::newRow("us: canton") << "us" << 4.0 << 4.0 << QColor(0x3C, 0x3B, 0x6E);
        QTest::newRow("gb: red cross") << "gb" << 15.0 << 10.0 << QColor(0xC8, 0x10, 0x2E);
        QTest::newRow("ph: blue half") << "ph" << 22.0 << 5.0 << QColor(0x00, 0x38, 0xA8);
        QTest::newRow("cn: red field") << "cn" << 15.0 << 10.0 << QColor(0xDE, 0x29, 0x10);
        QTest::newRow("vn: the star") << "vn" << 15.0 << 10.0 << QColor(0xFF, 0xFF, 0x00);
        QTest::newRow("es: the band") << "es" << 15.0 << 10.0 << QColor(0xF1, 0xBF, 0x00);
        QTest::newRow("mm: the star") << "mm" << 15.0 << 10.0 << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("bd: the disc") << "bd" << 15.0 << 10.0 << QColor(0xF4, 0x2A, 0x41);
        QTest::newRow("globe: the line") << "xx" << 15.0 << 10.0 << QColor(0x64, 0x74, 0x8B);
        // Four design units below the centre: 14 / 20 × 108 = 75.6 puts the pixel at 75 instead of
        // 54, clear of the globe's middle line.
        QTest::newRow("globe: inside") << "xx" << 15.0 << 14.0 << QColor(0xE5, 0xE7, 0xEB);
        QTest::newRow("empty id: globe") << "" << 15.0 << 10.0 << QColor(0x64, 0x74, 0x8B);
        // Flag ids ignore case but not spaces, so " jp " gets the globe here even though it is a
        // valid language code for the lookup.
        QTest::newRow("spaces: globe") << " jp " << 15.0 << 10.0 << QColor(0x64, 0x74, 0x8B);
        QTest::newRow("region: globe") << "jp-x" << 15.0 << 10.0 << QColor(0x64, 0x74, 0x8B);
    }
    void onePixelPerFlag() {
        QFETCH(QString, id);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QColor, color);
        const QColor got = designPixel(id, x, y);
        // Each channel may differ by 2, so 0xBC (188) accepts 186 to 190. The alpha must be
        // exactly 255, which rules out a point on a see-through edge.
        QVERIFY2(std::abs(got.red() - color.red()) <= 2 && std::abs(got.green() - color.green()) <= 2 &&
                     std::abs(got.blue() - color.blue()) <= 2 && got.alpha() == 255,
                 qPrintable(got.name() + " for " + color.name()));
        // These are the ids the table expects to draw as the globe. A new globe row needs its id
        // here too, or the isNational check fails for it.
        const QStringList globes{"xx", "", " jp ", "jp-x"};
        QCOMPARE(VarenoFlag::isNational(id), !globes.contains(id));
    }

    // The ring: one dark, mostly transparent pixel outside the box, for the globe too; the
    // corners of the box itself are rounded away.
    void ringOutsideTheBox() {
        for (const QString& id : {QStringLiteral("jp"), QStringLiteral("zz")}) {
            const QImage image = VarenoFlag::pixmap(id, 60, 1.0).toImage();
            // Half-way down the left edge, column 0 holds only the ring, away from the rounded
            // corners.
            const QColor ring = image.pixelColor(0, image.height() / 2);
            QVERIFY2(ring.alpha() > 0x20 && ring.alpha() < 0x50, qPrintable(QString::number(ring.alpha())));
            QVERIFY(ring.red() < 0x30);
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        }
    }

    // The second call differs from the first only in case and adds nothing. A new ratio and a new
    // width then add one entry each, which makes three.
    void cachedPerIdSizeAndRatio() {
        VarenoFlag::pixmap(QStringLiteral("jp"), 22, 1.0);
        VarenoFlag::pixmap(QStringLiteral("JP"), 22, 1.0);
        QCOMPARE(VarenoFlag::cachedCount(), 1);
        VarenoFlag::pixmap(QStringLiteral("jp"), 22, 2.0);
        VarenoFlag::pixmap(QStringLiteral("jp"), 26, 1.0);
        QCOMPARE(VarenoFlag::cachedCount(), 3);
    }

    // The flag still has an accessibility interface; it is kept out of the way by its invisible
    // state and its empty name.
    void hiddenFromAssistiveTechnology() {
        VarenoFlag flag(QStringLiteral("br"), 22);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&flag);
        QVERIFY(a);
        QVERIFY(a->state().invisible);
        QVERIFY(a->text(QAccessible::Name).isEmpty());
    }
};

class VarenoLangPickerTest : public QObject {
    Q_OBJECT
private slots:
    // The switch is not tied to one widget, so it is set before any picker or list is made.
    void init() { langpicker::setAnimations(false); }

    // The rows cover the sources of a name: the catalogue, the host's own name for a code, and the
    // upper-case fallback. "es" is missing from the picker's codes yet reads "Español", so the
    // codes limit the choices and not the name shown.
    void names_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("catalogue") << "en" << "English";
        QTest::newRow("renamed by the host") << "" << "My language (the app's)";
        QTest::newRow("outside the catalogue") << "system" << "SYSTEM";
        QTest::newRow("not among the codes") << "es" << "Español";
    }
    void names() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        VarenoLangPicker::Input in;
        in.value = value;
        in.codes = {"", "ja", "pt", "en"};
        in.label = "Translate to";
        // The empty code is an ordinary key here: the host gives it a name, where the lookup alone
        // would return an empty one.
        in.names = {{"", "My language (the app's)"}};
        VarenoLangPicker picker(in);
        QCOMPARE(picker.displayName(), shown);
        QCOMPARE(picker.toolTip(), "Translate to: " + shown);
        QCOMPARE(picker.accessibleName(), picker.toolTip());
    }

    // A tapped selected row of the list reports again.
    void listReportsEveryTap() {
        VarenoLangList::Input in;
        in.value = "pt";
        // The row numbers used below follow this order: 1 is "pt", 3 is "en", 4 is "tl" and 5 is
        // "fil".
        in.codes = {"", "pt", "ja", "en", "tl", "fil"};
        in.names = {{"", "Follow device"}};
        VarenoLangList list(in);
        list.resize(360, 400);
        list.show();
        QSignalSpy changed(&list, &VarenoLangList::changed);
        QList<QAbstractButton*> rows = list.rows();
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.at(0)->accessibleName(), QString("Follow device"));
        QCOMPARE(rows.at(5)->accessibleName(), QString("Tagalog"));  // "fil" and "tl" both read Tagalog
        QVERIFY(rows.at(1)->isChecked());
        QVERIFY(!rows.at(4)->isChecked() && !rows.at(5)->isChecked());
        QTest::mouseClick(rows.at(1), Qt::LeftButton);
        QTest::mouseClick(rows.at(3), Qt::LeftButton);
        // Both clicks count, the first of them on the row that was already selected.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QString("pt"));
        QCOMPARE(changed.at(1).at(0).toString(), QString("en"));
        // The list keeps no choice of its own.
        QVERIFY(rows.at(1)->isChecked());
        // The mark follows the input's value, so it moves only when the host answers the signal
        // with setInput.
        QVERIFY(!rows.at(3)->isChecked());
        // Selection compares codes exactly.
        in.value = "PT";
        // "PT" and "pt" name the same language in the lookup, but no row is marked. The rows are
        // asked for again after the new input rather than reusing the earlier pointers.
        list.setInput(in);
        for (QAbstractButton* row : list.rows()) QVERIFY(!row->isChecked());
    }

    // Choosing the selected item only closes the menu; another one reports it.
    void menuReportsOnlyAChange() {
        VarenoLangPicker::Input in;
        in.value = "ja";
        in.codes = {"", "ja", "pt", "en"};
        in.label = "Translate to";
        in.expand = true;
        VarenoLangPicker picker(in);
        picker.resize(300, 40);
        picker.show();
        QSignalSpy changed(&picker, &VarenoLangPicker::changed);

        // The menu is opened by a click the first time and by openMenu() later, so both ways in
        // are covered.
        QTest::mouseClick(&picker, Qt::LeftButton);
        QVERIFY(picker.isMenuOpen());
        QList<QAbstractButton*> items = picker.menuItems();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(1)->objectName(), QString("vareno-lang-item-ja"));
        // Once open, the keyboard is on the selected item.
        QTRY_VERIFY(items.at(1)->hasFocus());
        // Item 1 is "ja", the current value, so the menu closes and the spy stays empty.
        items.at(1)->click();
        QTRY_VERIFY(!picker.isMenuOpen());
        QCOMPARE(changed.size(), 0);

        picker.openMenu();
        // The items are fetched anew for each opening. Item 3 is "en", which differs from "ja" and
        // is reported once.
        picker.menuItems().at(3)->click();
        QTRY_VERIFY(!picker.isMenuOpen());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("en"));

        // A value outside the codes: nothing marked, the first item focused.
        in.value = "es";
        picker.setInput(in);
        picker.openMenu();
        items = picker.menuItems();
        for (QAbstractButton* item : items) QVERIFY(!item->isChecked());
        QTRY_VERIFY(items.at(0)->hasFocus());
        // Escape closes the menu without choosing, so the count below is still the 1 left by "en".
        QTest::keyClick(picker.menu(), Qt::Key_Escape);
        QTRY_VERIFY(!picker.isMenuOpen());
        QCOMPARE(changed.size(), 1);
    }

    // Japanese and Chinese share many character codes but draw them differently, so text in either
    // needs a hint for the right forms. Aliases count ("JP" gives "ja"), and "zh-Hant" gets the
    // simplified hint, in line with its catalogue entry. Other languages get an empty hint.
    void glyphFormHint_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("hint");
        QTest::newRow("ja") << "ja" << "ja";
        QTest::newRow("JP") << "JP" << "ja";
        QTest::newRow("zh") << "zh" << "zh-Hans";
        QTest::newRow("zh-Hant") << "zh-Hant" << "zh-Hans";
        QTest::newRow("en") << "en" << "";
        QTest::newRow("empty") << "" << "";
    }
    void glyphFormHint() {
        QFETCH(QString, code);
        QFETCH(QString, hint);
        QCOMPARE(langpicker::fontHintFor(code), hint);
        // The first family is the one tried first, so it decides the shapes when that font is
        // installed. Rows with an empty hint skip both font checks.
        if (hint == QLatin1String("zh-Hans")) QCOMPARE(langpicker::font(15, 600, hint).families().first(), QString("Noto Sans CJK SC"));
        if (hint == QLatin1String("ja")) QCOMPARE(langpicker::font(15, 600, hint).families().first(), QString("Noto Sans CJK JP"));
    }
};

// The classes are declared in a .cpp file with Q_OBJECT, so the moc output has to be included at
// the end, after their definitions.
QUILTA_TEST(VarenoLanguageTest)
QUILTA_TEST(VarenoFlagTest)
QUILTA_TEST(VarenoLangPickerTest)
#include "test_lang_kit.moc"
