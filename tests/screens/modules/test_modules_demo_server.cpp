// The business records against the local demo server, as scripts/run shows them: a quote made
// with the quote form is listed both in the quotes page and among the Budgets records, and the
// product badges the office shows are served.
#include "api/modules/module_api.h"
#include "api/reports/reports_api.h"
#include "api/vudizu/vudizu_api.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"
#include "support_selftest/client_helpers.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

class ModulesDemoServerTest : public QObject {
    Q_OBJECT
private slots:
    void createdQuoteIsListedOnBothPages() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        const QJsonArray before = runTask(VudizuApi::quotesPage(QString())).value("items").toArray();
        QuoteCreateFields fields;
        fields.title = QStringLiteral("Guard rails for line 3");
        fields.clientName = QStringLiteral("Kanda Optics");
        fields.hourRate = QStringLiteral("4200");
        fields.margin = QStringLiteral("25");
        QuoteDraftItem item;
        item.name = QStringLiteral("Guard rail");
        item.quantity = QStringLiteral("4");
        item.unitPrice = QStringLiteral("12000");
        fields.items = {item};
        const QuoteCreated created = runTask(ModuleApi::createQuote(fields));
        QVERIFY(created.id > 0);

        // The quotes page: one more quote, the new one first, as a draft.
        const QJsonArray after = runTask(VudizuApi::quotesPage(QString())).value("items").toArray();
        QCOMPARE(after.size(), before.size() + 1);
        const QJsonObject top = after.first().toObject();
        QCOMPARE(top.value("id").toInteger(), created.id);
        QCOMPARE(top.value("title").toString(), fields.title);
        QCOMPARE(top.value("status").toString(), QStringLiteral("draft"));
        QCOMPARE(top.value("client").toString(), fields.clientName);
        // Found by its title as well.
        QCOMPARE(runTask(VudizuApi::quotesPage(QStringLiteral("guard rails"))).value("items").toArray().size(), 1);

        // The Budgets records (all and "not ordered"), and its detail with the priced line.
        for (const QString scope : {QStringLiteral("all"), QStringLiteral("not_ordered")}) {
            const ModuleListPage page = runTask(ModuleApi::fetchList(ModuleKind::quotes, 1, QString(), scope));
            QVERIFY(!page.items.isEmpty());
            QCOMPARE(page.items.first().id, created.id);
            QCOMPARE(page.items.first().title, fields.title);
        }
        const ModuleDetail detail = runTask(ModuleApi::fetchDetail(ModuleKind::quotes, created.id));
        QCOMPARE(detail.title, fields.title);
    }

    // A comment on a report is signed by the signed-in user (it read "Test User").
    void reportCommentIsSignedByTheUser() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        runTask(ReportsApi::comment(2, QStringLiteral("Checked on the new build"), {}));
        const QJsonObject view = runTask(ReportsApi::view(2));
        const QJsonObject newest = view.value("timeline").toArray().first().toObject();
        QCOMPARE(newest.value("text").toString(), QStringLiteral("Checked on the new build"));
        QCOMPARE(newest.value("user_name").toString(), QStringLiteral("Demo User"));
    }

    // A report set to Resolved no longer offers to confirm the resolution, and moves from the
    // "working" folder to "done" (the folder counts stayed as they were).
    void resolvedReportLeavesItsFolders() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        const auto count = [](const QJsonObject& list, const QString& key) {
            for (const QJsonValue& f : list.value("folders").toArray())
                if (f.toObject().value("key").toString() == key) return f.toObject().value("count").toInt();
            return -1;
        };
        const QJsonObject before = runTask(ReportsApi::list(QStringLiteral("done"), {}, {}, {}, 1));
        // Report 3 awaits the user's confirmation.
        QVERIFY(runTask(ReportsApi::view(3)).value("can").toObject().value("confirm").toBool());
        runTask(ReportsApi::act(3, QStringLiteral("status"), ApiParams{{"status", "resolved"}, {"resolution_minutes", "30"}}));
        const QJsonObject view = runTask(ReportsApi::view(3));
        QVERIFY(!view.value("can").toObject().value("confirm").toBool());
        QVERIFY(view.value("report").toObject().value("is_completed").toBool());
        const QJsonObject after = runTask(ReportsApi::list(QStringLiteral("done"), {}, {}, {}, 1));
        QCOMPARE(count(after, "done"), count(before, "done") + 1);
        QCOMPARE(count(after, "pending"), count(before, "pending") - 1);
        QCOMPARE(view.value("timeline").toArray().first().toObject().value("actor").toString(), QStringLiteral("Demo User"));
    }

    void productBadgesAreServed_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"dorvex", "telmo", "quilta", "dorvex-home"}) QTest::newRow(name) << QString::fromLatin1(name);
    }
    void productBadgesAreServed() {
        QFETCH(QString, name);
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(env.server->servers().dorvex().url("assets/vareno-app-badges/icons/" + name + ".png")));
        reply->setParent(&nam);
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
        const QImage image = QImage::fromData(reply->readAll(), "PNG");
        QCOMPARE(image.size(), QSize(64, 64));
        // Not a blank tile: the middle carries the white mark, the corner is see-through.
        QCOMPARE(image.pixelColor(32, 20), QColor(Qt::white));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }
};

QUILTA_TEST(ModulesDemoServerTest)
#include "test_modules_demo_server.moc"
