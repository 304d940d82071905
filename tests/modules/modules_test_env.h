#pragma once
// A clean world for the business record pages: the fake servers with the sample records on the
// business server, a document host, a signed-in session, English texts, no motion, the document
// cache in a temporary folder, and a window with a navigator for the pages.
#include "api/modules/document_cache.h"
#include "core/api_test_env.h"
#include "core/text/app_lang.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "support/fake_business_modules.h"
#include "support/wait_until.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct ModulesTestEnv {
    ApiTestEnv api;
    FakeBusinessModules modules = FakeBusinessModules::sample();
    FakeDocumentHost docs;
    FakeHttpServer otherHost;  // a second origin for documents
    FakeDocumentHost otherDocs;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;

    ModulesTestEnv() {
        QStandardPaths::setTestModeEnabled(true);
        setAnimationsEnabled(false);
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
        Routes::resetForTest();
        Routes::setUrlOpener([](const QUrl&) { return true; });
        DocumentCache::setRootForTest(api.dir.filePath(QStringLiteral("cache")));
        modules.install(api.servers.dorvex());
        docs.install(api.servers.dorvex());
        otherHost.listen();
        otherDocs.install(otherHost);
        api.signIn(QStringLiteral("module-token"), 7);
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        layout->addWidget(nav);
        messengerKey().attach(window.get());
    }

    ~ModulesTestEnv() {
        messengerKey().attach(nullptr);
        window.reset();
        DocumentCache::setRootForTest({});
        Routes::resetForTest();
        setAnimationsEnabled(true);
        AppLang::resetForTest();
    }

    FakeHttpServer& dorvex() { return api.servers.dorvex(); }
    QString docUrl(const QString& name) const { return api.servers.dorvexUrl().toString() + QStringLiteral("docs/") + name; }
    QString otherUrl(const QString& name) const { return otherHost.baseUrl().toString() + QStringLiteral("docs/") + name; }
};

// Deterministic bytes of a given length.
inline QByteArray patternBytes(qint64 size) {
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) out[i] = char((i * 131 + 7) & 0xFF);
    return out;
}

}  // namespace quilta::test
