// The search of a list page's state: typing waits for a pause, the search key does not, and
// closing the search row with text in it empties it and searches again.
#include "support/test_registry.h"

#include "widgets/list_search.h"

#include <QtTest/QtTest>

using namespace quilta;

class TestListSearch : public QObject {
    Q_OBJECT
private slots:
    void typingSearchesOnceAfterThePause() {
        QObject owner;
        int reloads = 0, changes = 0;
        ListSearch search(&owner, 60, [&] { ++reloads; }, [&] { ++changes; });
        for (const char* t : {"G", "Ge", "Gea", "Gear"}) search.type(QString::fromLatin1(t));
        QCOMPARE(search.text(), QStringLiteral("Gear"));
        QCOMPARE(changes, 4);
        QCOMPARE(reloads, 0);
        QTRY_COMPARE(reloads, 1);
        QVERIFY(!search.waiting());  // nothing more is waiting to search
    }

    void theSearchKeyAndOtherLoadsDropTheWaitingSearch() {
        QObject owner;
        int reloads = 0;
        ListSearch* self = nullptr;
        // As the pages' states do: their reload stops the search waiting for its pause.
        ListSearch search(&owner, 60, [&] {
            ++reloads;
            self->stop();
        }, [] {});
        self = &search;
        search.type(QStringLiteral("Sha"));
        search.submit(QStringLiteral("Shaft"));
        QCOMPARE(reloads, 1);
        QCOMPARE(search.text(), QStringLiteral("Shaft"));
        search.type(QStringLiteral("x"));
        QVERIFY(search.waiting());
        search.stop();  // a load started another way
        QVERIFY(!search.waiting());
        QCOMPARE(reloads, 1);
    }

    void closingTheRowWithTextEmptiesIt() {
        QObject owner;
        int reloads = 0, changes = 0;
        ListSearch search(&owner, 60, [&] { ++reloads; }, [&] { ++changes; });
        search.toggle();
        QVERIFY(search.isOpen());
        QCOMPARE(changes, 1);
        // Closed while empty: nothing to search again.
        search.toggle();
        QVERIFY(!search.isOpen());
        QCOMPARE(reloads, 0);
        QCOMPARE(changes, 2);
        search.toggle();
        search.submit(QStringLiteral("old"));
        search.toggle();
        QVERIFY(!search.isOpen());
        QVERIFY(search.text().isEmpty());
        QCOMPARE(reloads, 2);
    }
};

QUILTA_TEST(TestListSearch)
#include "test_list_search.moc"
