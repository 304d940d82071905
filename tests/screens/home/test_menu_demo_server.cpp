// The demo server's menu as the app asks for it: its own labels come in the UI language of the
// request, for each of the seven languages; a language it does not know gets English. Its
// announcements badge follows what the user has read.
#include "core/net/api.h"
#include "core/text/app_lang.h"
#include "api/announcements/announcements_api.h"
#include "api/menu/menu_api.h"
#include "screens/home/menu/menu_store.h"
#include "support/demo_engine_env.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// The label of the menu entry `key`, and of the section `id`.
QString entryLabel(const QJsonObject& menu, const QString& key) {
    for (const QJsonValue& section : menu.value(QStringLiteral("sections")).toArray())
        for (const QJsonValue& item : section.toObject().value(QStringLiteral("items")).toArray())
            if (item.toObject().value(QStringLiteral("key")).toString() == key) return item.toObject().value(QStringLiteral("label")).toString();
    return QStringLiteral("<missing>");
}

QString sectionLabel(const QJsonObject& menu, const QString& id) {
    for (const QJsonValue& section : menu.value(QStringLiteral("sections")).toArray())
        if (section.toObject().value(QStringLiteral("id")).toString() == id) return section.toObject().value(QStringLiteral("label")).toString();
    return QStringLiteral("<missing>");
}

}  // namespace

class MenuDemoServerTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { AppLang::resetForTest(); }

    void labelsInTheAskedLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("purchases");
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("help");
        QTest::newRow("pt") << "pt" << QString::fromUtf8("Minhas compras") << "Trabalho" << "Central de ajuda";
        QTest::newRow("ja") << "ja" << QString::fromUtf8("購入依頼") << QString::fromUtf8("業務") << QString::fromUtf8("ヘルプセンター");
        QTest::newRow("en") << "en" << "My purchases" << "Work" << "Help centre";
        QTest::newRow("tl") << "tl" << "Aking mga binili" << "Trabaho" << "Help center";
        QTest::newRow("zh") << "zh" << QString::fromUtf8("我的采购") << QString::fromUtf8("工作") << QString::fromUtf8("帮助中心");
        QTest::newRow("vi") << "vi" << QString::fromUtf8("Yêu cầu mua hàng của tôi") << QString::fromUtf8("Công việc")
                            << QString::fromUtf8("Trung tâm trợ giúp");
        QTest::newRow("es") << "es" << "Mis compras" << "Trabajo" << "Centro de ayuda";
    }
    void labelsInTheAskedLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, purchases);
        QFETCH(QString, work);
        QFETCH(QString, help);
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        AppLang::code().set(lang);
        // The query the menu store sends (Japanese goes out as "jp").
        ApiParams query = Api::langQuery();
        query.set(QStringLiteral("caps"), QString::fromLatin1(MenuStore::kCaps));
        for (const char* path : {MenuApi::kRailPath, MenuApi::kFallbackPath}) {
            const QJsonObject menu = runTask(Api::I().dorvexGet(QString::fromLatin1(path), query));
            QCOMPARE(entryLabel(menu, QStringLiteral("purchases")), purchases);
            QCOMPARE(entryLabel(menu, QStringLiteral("help")), help);
            QCOMPARE(sectionLabel(menu, QStringLiteral("work")), work);
            // Every entry the server names itself has its label in that language; keyed ones stay empty.
            QCOMPARE(entryLabel(menu, QStringLiteral("chats")), QString());
            if (lang != QLatin1String("en")) QVERIFY(entryLabel(menu, QStringLiteral("office")) != QLatin1String("Office"));
        }
    }

    void unknownLanguageGetsEnglish() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        const QJsonObject menu =
            runTask(Api::I().dorvexGet(QString::fromLatin1(MenuApi::kRailPath), ApiParams{{QStringLiteral("ui_lang"), QStringLiteral("ko")}}));
        QCOMPARE(entryLabel(menu, QStringLiteral("purchases")), QStringLiteral("My purchases"));
        QCOMPARE(sectionLabel(menu, QStringLiteral("platform")), QStringLiteral("Platform"));
        // Without a language at all, and with "lang" instead of "ui_lang".
        QCOMPARE(entryLabel(runTask(Api::I().dorvexGet(QString::fromLatin1(MenuApi::kRailPath), ApiParams{})), QStringLiteral("reports")),
                 QStringLiteral("Reports"));
        QCOMPARE(entryLabel(runTask(Api::I().dorvexGet(QString::fromLatin1(MenuApi::kRailPath),
                                                       ApiParams{{QStringLiteral("lang"), QStringLiteral("es")}})),
                            QStringLiteral("reports")),
                 QStringLiteral("Informes"));
    }

    // The announcements badge counts the announcements still unread, and goes down by one as
    // one is read.
    void announcementsBadgeFollowsReading() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        const QJsonObject page = runTask(AnnouncementsApi::page(QStringLiteral("unread"), QString(), QString()));
        const QJsonArray unread = page.value(QStringLiteral("items")).toArray();
        QVERIFY(!unread.isEmpty());
        QCOMPARE(runTask(MenuApi::badges(5000)).value(QStringLiteral("announcements_unread")), qint64(unread.size()));
        runTask(AnnouncementsApi::markRead(unread.first().toObject().value(QStringLiteral("id")).toInteger()));
        QCOMPARE(runTask(MenuApi::badges(5000)).value(QStringLiteral("announcements_unread")), qint64(unread.size() - 1));
    }
};

QUILTA_TEST(MenuDemoServerTest)
#include "test_menu_demo_server.moc"
