// The wrapping layout of chip rows: items run left to right and wrap where the width ends, and
// each option (the size hint as the largest item, hidden items staying in the row, a too wide
// item keeping its width) changes only what it names.
#include "support/test_registry.h"
#include "widgets/wrap_layout.h"

#include <QtTest/QtTest>
#include <QtWidgets/QWidget>

using namespace quilta;

namespace {

// A box of a given size hint that could be made narrower.
class Box : public QWidget {
public:
    Box(QSize hint, QWidget* parent) : QWidget(parent), hint_(hint) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

// A shown window with a row of boxes in a wrapping layout (8 px across, 6 px down).
struct Row {
    explicit Row(const QList<QSize>& sizes, WrapLayout::Options options = WrapLayout::NoOptions) {
        layout = new WrapLayout(&window, 8, 6, options);
        for (const QSize& size : sizes) {
            auto* box = new Box(size, &window);
            layout->addWidget(box);
            boxes.append(box);
        }
        window.resize(400, 300);
        window.show();
    }
    // Lays the row out in a band `width` wide at the top left.
    void place(int width) { layout->setGeometry(QRect(0, 0, width, 200)); }
    QWidget window;
    WrapLayout* layout = nullptr;
    QList<QWidget*> boxes;
};

using Options = WrapLayout::Options;

}  // namespace

Q_DECLARE_METATYPE(WrapLayout::Options)

class WrapLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void wrapsWhereTheWidthEnds() {
        Row row({QSize(60, 20), QSize(60, 24), QSize(60, 20)});
        row.place(140);
        QCOMPARE(row.boxes[0]->geometry(), QRect(0, 0, 60, 20));
        QCOMPARE(row.boxes[1]->geometry(), QRect(68, 0, 60, 24));
        QCOMPARE(row.boxes[2]->geometry(), QRect(0, 30, 60, 20));
        QCOMPARE(row.layout->heightForWidth(140), 50);
        QCOMPARE(row.layout->heightForWidth(196), 24);
    }

    void options_data() {
        QTest::addColumn<Options>("options");
        QTest::addColumn<QSize>("hint");
        QTest::addColumn<QRect>("afterHidden");
        QTest::addColumn<int>("wideWidth");
        QTest::newRow("plain") << Options(WrapLayout::NoOptions) << QSize(336, 20) << QRect(68, 0, 60, 20) << 140;
        QTest::newRow("hint is minimum") << Options(WrapLayout::HintIsMinimum) << QSize(200, 20) << QRect(68, 0, 60, 20)
                                         << 140;
        QTest::newRow("keep hidden") << Options(WrapLayout::KeepHidden) << QSize(344, 20) << QRect(76, 0, 60, 20) << 140;
        QTest::newRow("no clamp") << Options(WrapLayout::NoClamp) << QSize(336, 20) << QRect(68, 0, 60, 20) << 200;
    }
    // Boxes 60, 60 (hidden), 60 and 200 wide in a band of 140.
    void options() {
        QFETCH(Options, options);
        QFETCH(QSize, hint);
        QFETCH(QRect, afterHidden);
        QFETCH(int, wideWidth);
        Row row({QSize(60, 20), QSize(60, 20), QSize(60, 20), QSize(200, 20)}, options);
        row.boxes[1]->hide();
        row.place(140);
        QCOMPARE(row.layout->sizeHint(), hint);
        QCOMPARE(row.boxes[2]->geometry(), afterHidden);
        QCOMPARE(row.boxes[3]->geometry().topLeft(), QPoint(0, afterHidden.bottom() + 1 + 6));
        QCOMPARE(row.boxes[3]->width(), wideWidth);
    }
};
QUILTA_TEST(WrapLayoutTest)

#include "test_wrap_layout.moc"
