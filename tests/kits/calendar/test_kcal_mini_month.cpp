// The mini month: navigation across years, taps, the Japanese two-line title, and today never
// drawn as selected.
#include "widgets/gallery.h"
#include "kits/calendar/kcal_mini_month.h"
#include "kits/calendar/kcal_picker.h"
#include "support/wait_until.h"
#include "widgets/controls.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTimeEdit>

#include <algorithm>
#include <memory>

using namespace quilta;
using namespace quilta::test;

class KCalMiniMonthTest : public QObject {
    Q_OBJECT
private slots:
    void neighbours_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("prev");
        QTest::addColumn<QDate>("next");
        QTest::newRow("january") << QDate(2026, 1, 20) << QDate(2025, 12, 1) << QDate(2026, 2, 1);
        QTest::newRow("december") << QDate(2025, 12, 31) << QDate(2025, 11, 1) << QDate(2026, 1, 1);
    }
    void neighbours() {
        QFETCH(QDate, month);
        QFETCH(QDate, prev);
        QFETCH(QDate, next);
        QList<QDate> asked;
        int years = 0;
        KCalMiniMonthInput in;
        in.month = month;
        in.today = QDate(2025, 12, 10);
        in.labels = &KCalLabels::en();
        in.onMonth = [&](const QDate& d) { asked << d; };
        in.onYear = [&] { ++years; };
        KCalMiniMonth m(in);
        m.resize(260, 240);
        QTest::mouseClick(&m, Qt::LeftButton, {}, m.prevRect().center().toPoint());
        QTest::mouseClick(&m, Qt::LeftButton, {}, m.nextRect().center().toPoint());
        QTest::mouseClick(&m, Qt::LeftButton, {}, m.yearRect().center().toPoint());
        QCOMPARE(asked, (QList<QDate>{prev, next}));
        QCOMPARE(years, 1);
    }

    void titles() {
        QCOMPARE(kcalMiniMonthTitle(QDate(2025, 3, 5), KCalLabels::jaSet()),
                 (std::pair<QString, QString>{QStringLiteral("2025 3月"), QStringLiteral("March 2025")}));
        QCOMPARE(kcalMiniMonthTitle(QDate(2025, 3, 5), KCalLabels::pt()),
                 (std::pair<QString, QString>{QStringLiteral("Março 2025"), QString()}));
    }

    // In a narrow column (a sidebar showing its scroll bar) the whole title still shows: a
    // smaller size first, "…" only when nothing else fits; it never spills out of its place.
    void titleFitsANarrowColumn_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("260") << 260 << true;
        QTest::newRow("236 with a scroll bar") << 236 << true;
        QTest::newRow("200") << 200 << true;
        QTest::newRow("150") << 150 << false;
    }
    void titleFitsANarrowColumn() {
        QFETCH(int, width);
        QFETCH(bool, whole);
        KCalMiniMonthInput in;
        in.month = QDate(2026, 12, 1);
        in.today = QDate(2026, 12, 10);
        in.labels = &KCalLabels::en();
        KCalMiniMonth m(in);
        m.resize(width, m.sizeHint().height());
        const KCalMiniMonth::ShownTitle shown = m.shownTitle();
        QCOMPARE(shown.text == QStringLiteral("December 2026"), whole);
        if (!whole) QVERIFY(shown.text.endsWith(QChar(0x2026)));
        QVERIFY(shown.px >= 10 && shown.px <= 14);
        QVERIFY(m.titleRect().right() < m.yearRect().left());
        QVERIFY(m.titleRect().left() > m.prevRect().right());
    }

    // The forms' date picker: a titled dialog with the mini month; a tap chooses a day within
    // the range (days outside it are not taken), the arrows change the month, OK accepts.
    void datePickerDialog() {
        Gallery gallery;
        std::unique_ptr<KCalPickerDialog> d(KCalPickerDialog::forDate(nullptr, QStringLiteral("Requested delivery"), KCalLabels::en(),
                                                                      QDate(2026, 12, 17), QDate(2026, 12, 10), QDate(2027, 6, 30),
                                                                      QStringLiteral("OK"), QStringLiteral("Cancel")));
        d->show();
        QCOMPARE(d->chosenDate(), QDate(2026, 12, 17));
        d->tapDay(QDate(2026, 12, 3));  // before the range
        QCOMPARE(d->chosenDate(), QDate(2026, 12, 17));
        d->tapDay(QDate(2026, 12, 24));
        QCOMPARE(d->chosenDate(), QDate(2026, 12, 24));
        d->showMonth(QDate(2027, 1, 1));
        QCOMPARE(d->shownMonth(), QDate(2027, 1, 1));
        QCOMPARE(d->chosenDate(), QDate(2026, 12, 24));  // the choice stays until another tap
        QCoreApplication::processEvents();
        QVERIFY(d->miniMonth());
        QTest::mouseClick(d->miniMonth(), Qt::LeftButton, {}, d->miniMonth()->dayRect(QDate(2027, 1, 12)).center().toPoint());
        QVERIFY(waitUntil([&] { return d->chosenDate() == QDate(2027, 1, 12); }, 2000));
        gallery.save(d.get(), QStringLiteral("kcal-date-picker"));
        d->okButton()->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));

        std::unique_ptr<KCalPickerDialog> t(KCalPickerDialog::forTime(nullptr, QStringLiteral("Start"), QTime(9, 30)));
        t->show();
        QCOMPARE(t->chosenTime(), QTime(9, 30));
        QCOMPARE(t->timeField()->displayFormat(), QStringLiteral("HH:mm"));
        gallery.save(t.get(), QStringLiteral("kcal-time-picker"));
    }

    // The time picker's arrows are the app's icon buttons: the left pair steps the hour, the
    // right pair five minutes, both round the clock; the field draws no step buttons of its own.
    void timePickerSteppers() {
        Gallery gallery;
        std::unique_ptr<KCalPickerDialog> t(KCalPickerDialog::forTime(nullptr, QStringLiteral("Start"), QTime(23, 30)));
        t->show();
        QCOMPARE(t->timeField()->buttonSymbols(), QAbstractSpinBox::NoButtons);
        const auto press = [&](const char* name) {
            auto* button = t->findChild<IconBtn*>(QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        press("pickHourUp");
        QCOMPARE(t->chosenTime(), QTime(0, 30));
        press("pickMinuteDown");
        QCOMPARE(t->chosenTime(), QTime(0, 25));
        press("pickHourDown");
        QCOMPARE(t->chosenTime(), QTime(23, 25));
        press("pickMinuteUp");
        press("pickMinuteUp");
        QCOMPARE(t->chosenTime(), QTime(23, 35));
        gallery.save(t.get(), QStringLiteral("kcal-time-picker-steppers"));
    }

    // A styled choice box draws its drop-down arrow as an arrow: the dark pixels at its right
    // end narrow from row to row (a style-sheet arrow of zero size came out as a flat bar).
    void styledChoiceBoxArrowIsAnArrow() {
        QComboBox box;
        box.addItems({QStringLiteral("All"), QStringLiteral("Requested (3)")});
        styleInputField(&box);
        box.resize(220, box.sizeHint().height());
        box.show();
        QCoreApplication::processEvents();
        const QImage img = box.grab().toImage();
        Gallery().save(&box, QStringLiteral("styled-choice-box"));
        QList<int> widths;
        for (int y = 4; y < img.height() - 4; ++y) {  // inside the border
            int dark = 0;
            for (int x = img.width() - 30; x < img.width() - 6; ++x)
                if (qGray(img.pixel(x, y)) < 170) ++dark;
            if (dark > 0) widths << dark;
        }
        QVERIFY2(widths.size() >= 3, qPrintable(QStringLiteral("%1 rows").arg(widths.size())));
        QVERIFY2(*std::max_element(widths.begin(), widths.end()) - *std::min_element(widths.begin(), widths.end()) >= 2,
                 qPrintable(QStringLiteral("row widths %1").arg(QString::number(widths.first()))));
    }

    void daysAndSelection() {
        QList<QDate> tapped;
        KCalMiniMonthInput in;
        in.month = QDate(2025, 3, 1);
        in.today = QDate(2025, 3, 12);
        in.selectedDay = QDate(2025, 3, 12);
        in.weekStart = QDate(2025, 3, 30);
        in.labels = &KCalLabels::jaSet();
        in.onDay = [&](const QDate& d) { tapped << d; };
        KCalMiniMonth m(in);
        m.resize(260, m.sizeHint().height());
        // A day of the next month in the last row is tappable too.
        QTest::mouseClick(&m, Qt::LeftButton, {}, m.dayRect(QDate(2025, 4, 2)).center().toPoint());
        QCOMPARE(tapped, QList<QDate>{QDate(2025, 4, 2)});
        const QImage img = m.grab().toImage();
        const QRectF today = m.dayRect(QDate(2025, 3, 12));
        QCOMPARE(img.pixelColor((today.topLeft() + QPointF(13, 4)).toPoint()).name(), QStringLiteral("#1a73e8"));
        // The selected week row is tinted, its days of April included.
        const QRectF april = m.dayRect(QDate(2025, 4, 5));
        QCOMPARE(img.pixelColor((april.topLeft() + QPointF(2, 2)).toPoint()).name(), QStringLiteral("#e8f0fe"));
        Gallery gallery;
        QVERIFY(QFile::exists(gallery.save(&m, QStringLiteral("calendar_mini_month_ja"))));
    }
};
QUILTA_TEST(KCalMiniMonthTest)

#include "test_kcal_mini_month.moc"
