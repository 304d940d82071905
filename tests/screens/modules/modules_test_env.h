#pragma once
// A clean world for the business record pages: the fake servers with the sample records on the
// business server, a document host, a signed-in session, English texts, no motion, the document
// cache in a temporary folder, and a window with a navigator for the pages.
#include "api/modules/document_cache.h"
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "support/fake_business_modules.h"
#include "support/page_test_env.h"
#include "support/wait_until.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct ModulesTestEnv : PageTestBasics, TestWindow {
    ApiTestEnv api;
    FakeBusinessModules modules = FakeBusinessModules::sample();
    FakeDocumentHost docs;
    FakeHttpServer otherHost;  // a second origin for documents
    FakeDocumentHost otherDocs;

    ModulesTestEnv() : TestWindow({.dialogHost = false, .barMs = 0}) {
        DocumentCache::setRootForTest(api.dir.filePath(QStringLiteral("cache")));
        modules.install(api.servers.dorvex());
        docs.install(api.servers.dorvex());
        otherHost.listen();
        otherDocs.install(otherHost);
        api.signIn(QStringLiteral("module-token"), 7);
        window->resize(900, 700);
    }

    ~ModulesTestEnv() {
        closeWindow();
        DocumentCache::setRootForTest({});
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
