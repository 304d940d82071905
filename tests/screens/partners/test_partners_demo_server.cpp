// The card directory against the local demo server, as scripts/run shows it: the bootstrap,
// pages of its eighty cards, a company with its details, a drawn card photo, and a scanned photo
// that becomes a new draft.
#include "api/partners/partners_api.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

class PartnersDemoServerTest : public QObject {
    Q_OBJECT
private slots:
    void directory() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        const PartnersBootstrap boot = runTask(PartnersApi::fetchBootstrap());
        QVERIFY(boot.canEdit);
        QVERIFY(boot.counts.value("all") >= 70);
        QVERIFY(boot.counts.value("draft") > 0);
        QCOMPARE(boot.counts.value("customers"), 8);
        QCOMPARE(boot.categories.size(), 4);
        const PartnersPage first = runTask(PartnersApi::fetchPage(1, PartnersFilter::all));
        QCOMPARE(first.items.size(), 30);
        QVERIFY(first.hasMore);
        const PartnerCompany acme = runTask(PartnersApi::fetchCompany("Acme Industrial"));
        QCOMPARE(acme.shortName, QString("ACME"));
        QVERIFY(!acme.field("address").isEmpty());
        QVERIFY(!acme.cards.isEmpty());
        qint64 withPhoto = 0;
        for (const PartnerRow& r : first.items)
            if (r.hasCard) withPhoto = r.id;
        QVERIFY(withPhoto > 0);
        QImage photo;
        QVERIFY(photo.loadFromData(runTask(PartnersApi::downloadCardImage(withPhoto))));
        QCOMPARE(photo.size(), QSize(1820, 1100));  // sharp on a card's page at twice the scale
        // Any photo read by the demo's OCR becomes a new draft.
        const QString file = env.dir.filePath("scan.jpg");
        QVERIFY(photo.save(file));
        const PartnerOcrResult scanned = runTask(PartnersApi::scanCard(file, OcrEngine::cascade));
        QVERIFY(scanned.id > 0);
        const PartnersPage drafts = runTask(PartnersApi::fetchPage(1, PartnersFilter::draft, {}, {}, {}, PartnersSort::newest));
        QCOMPARE(drafts.items.first().id, scanned.id);
    }
};

QUILTA_TEST(PartnersDemoServerTest)
#include "test_partners_demo_server.moc"
