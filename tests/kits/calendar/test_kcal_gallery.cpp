// Renders the toolbar over every view from one fixture, wide and narrow, in four label
// languages, into PNG sheets to look at (see tests/widgets/gallery.h for where they go).
#include "widgets/gallery.h"
#include "kcal_fixture.h"
#include "kits/calendar/kcal_body.h"
#include "kits/calendar/kcal_toolbar.h"
#include "support/test_registry.h"

#include <QtWidgets/QPushButton>

using namespace quilta;
using namespace quilta::test;

class KCalGalleryTest : public QObject {
    Q_OBJECT
private slots:
    // Four languages by two widths give 8 rows, named like "pt-1280". Each row draws five views,
    // so a full run saves 40 pictures.
    void views_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("width");
        for (const char* lang : {"pt", "en", "tl", "ja"})
            for (int w : {1280, 600}) QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(lang).arg(w))) << lang << w;
    }
    void views() {
        QFETCH(QString, lang);
        QFETCH(int, width);
        Gallery gallery;
        const KCalLabels& labels = KCalLabels::of(lang);
        // Relies on the views having the values 0 to 4; a further view needs a higher bound to be
        // drawn.
        for (int v = 0; v < 5; ++v) {
            const auto view = static_cast<KCalView>(v);
            KCalInput in = kcalFixtureInput(view, labels);
            in.yearCounts = {{"2025-03-05", 6}, {"2025-03-07", 1}, {"2025-03-10", 3}, {"2025-03-12", 2},
                             {"2025-01-15", 4}, {"2025-06-02", 1}, {"2025-11-20", 2}};
            // The callback does nothing, but being set it tells the views that creation is
            // offered.
            in.onCreateAt = [](const QDate&) {};
            QWidget page;
            // Declared inside the loop, so each view starts from an empty page, and the widgets
            // added to its layout are deleted with it.
            page.setFixedSize(width, 800);
            auto* box = new QVBoxLayout(&page);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(0);
            KCalToolbarInput tb;
            tb.view = view;
            tb.anchor = in.anchor;
            tb.labels = &labels;
            tb.workdaysOnly = false;
            tb.trailing = {new QPushButton(QStringLiteral("+"))};
            auto* toolbar = new KCalToolbar(tb);
            auto* body = new VarenoCalendarBody(in);
            box->addWidget(toolbar);
            // The stretch gives the body all the height that the toolbar leaves of the 800 px.
            box->addWidget(body, 1);
            page.show();
            // Lets the layout and first paint happen before the picture is taken.
            QCoreApplication::processEvents();
            // View, language and width are all in the name, so no picture of a run overwrites
            // another.
            const QString path = gallery.save(&page, QStringLiteral("calendar_%1_%2_%3").arg(kcalViewName(view), lang).arg(width));
            QVERIFY(QFile::exists(path));
            QVERIFY(!body->viewWidget()->grab().toImage().isNull());
        }
    }
};
QUILTA_TEST(KCalGalleryTest)

#include "test_kcal_gallery.moc"
