// Reading the demo mailbox's long mails as a person would in scripts/run: the 5 MB newsletter
// archive shows whole in the reader, and the invitation written as lines keeps its lines.
#include "demo_mail.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/mail_home_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineWidgets/QWebEngineView>

using namespace lettra;
using namespace quilta::test;

namespace {

// Turns the page's asynchronous script call into a plain return value by waiting up to 20 seconds
// for the callback. With no answer in that time the result is an invalid QVariant, which reads as
// false or as an empty string, so the calling check fails.
QVariant demoEval(MailBodyView& view, const QString& js) {
    QVariant out;
    bool done = false;
    view.webView()->page()->runJavaScript(js, QWebEngineScript::ApplicationWorld, [&out, &done](const QVariant& v) {
        out = v;
        done = true;
    });
    waitUntil([&done] { return done; }, 20000);
    return out;
}

// Looks through the first account's messages only. A uid that matches nothing leaves the row at
// its default instead of failing here.
ReaderScreen::Params demoParams(const QJsonObject& doc, qint64 uid) {
    ReaderScreen::Params p;
    p.folder = QStringLiteral("INBOX");
    for (const QJsonValue& v : doc.value(QStringLiteral("accounts")).toArray().first().toObject().value(QStringLiteral("messages")).toArray())
        if (v.toObject().value(QStringLiteral("uid")).toInteger() == uid) p.row = MailRow::fromJson(v.toObject());
    return p;
}

}  // namespace

class MailReadingDemoTest : public QObject {
    Q_OBJECT
private slots:
    void longMailsRead() {
        MailHomeEnv env;
        QFile file(QStringLiteral(QUILTA_DEMO_MAIL_JSON));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
        // The long mails go into the document before it is loaded, because both the fake server
        // and demoParams read from this same object.
        quilta::devserver::addDemoReadingMails(doc);
        env.backend.load(doc);
        env.start();

        ReaderScreen archive(demoParams(doc, 1211));
        archive.resize(900, 700);
        archive.show();
        QVERIFY(waitUntil([&archive] { return archive.bodyView() && archive.bodyView()->isReady(); }, 120000));
        MailBodyView* body = archive.bodyView();
        // Strictly more than 5,242,880, so a body cut at exactly 5 MB would fail.
        QVERIFY(body->html().size() > 5 * 1024 * 1024);
        QVERIFY(!body->sanitized().truncated);
        // Its first screen shows first; the rest follows in slices.
        QVERIFY(waitUntil([body] { return body->isWhole(); }, 120000));
        QVERIFY(demoEval(*body, QStringLiteral("document.body.innerText.indexOf('End of the archive.') >= 0")).toBool());
        // The line break after the number matters: without it "Issue 10" would also match, and the
        // check could pass with the first issue gone.
        QVERIFY(demoEval(*body, QStringLiteral("document.body.innerText.indexOf('Issue 1\\n') >= 0")).toBool());

        ReaderScreen invitation(demoParams(doc, 1212));
        invitation.resize(900, 700);
        invitation.show();
        QVERIFY(waitUntil([&invitation] { return invitation.bodyView() && invitation.bodyView()->isReady(); }, 20000));
        // Polls because the text may settle after the view reports ready. Trimming touches the two
        // ends only, so each line break inside the invitation has to match exactly.
        QVERIFY(waitUntil([&invitation] {
            return demoEval(*invitation.bodyView(), QStringLiteral("document.getElementById('mgw').innerText")).toString().trimmed() ==
                   QString::fromUtf8("Hello!\n\nInvitation: Quay 4 walkthrough\nWhen: Thursday 18 December, 10:00–11:00\nWhere: Quay 4 office\n\nLena");
        }, 10000));
    }
};

QUILTA_TEST(MailReadingDemoTest)
#include "test_mail_reading_demo.moc"
