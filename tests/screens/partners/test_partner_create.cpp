// The new-card form: the name-or-company rule, what a save sends (trimmed values, renamed keys,
// status, always private), a refused save, and the form giving way to the new card's page.
#include "screens/partners/partners_test_env.h"
#include "screens/partners/partner_create_screen.h"
#include "shell/navigator.h"
#include "support/test_registry.h"
#include "widgets/controls.h"

#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

// Drives the new-card form in a test window and compares its state with what the fake server
// received. A test fills a PartnerCreateScreen by key clicks or setFieldText, saves through the
// button or save(), and then waits for the request, for saving() to fall or for the next page. The
// card's page is recognised by a positive partnerId property on the navigator's top page. After a
// refusal the form stays usable, and the error text depends on the status.
class PartnerCreateTest : public QObject {
    Q_OBJECT
private slots:
    void identityRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << "" << "" << false;
        // Blanks alone do not count as a name, so both buttons stay disabled.
        QTest::newRow("spaces only in the name") << "   " << "" << false;
        QTest::newRow("a company only") << "" << "Acme" << true;
        QTest::newRow("a name only") << "Ana" << "" << true;
    }
    void identityRule() {
        QFETCH(QString, name);
        QFETCH(QString, company);
        QFETCH(bool, enabled);
        PartnersTestEnv env;
        auto* form = env.show(new PartnerCreateScreen());
        // Typing an empty text sends no keys, so the first row checks the untouched form. The cast
        // is unchecked and holds only while these fields are edited in a QLineEdit.
        QTest::keyClicks(static_cast<QLineEdit*>(form->editorFor("name")), name);
        QTest::keyClicks(static_cast<QLineEdit*>(form->editorFor("company_name")), company);
        QCOMPARE(form->hasIdentity(), enabled);
        QCOMPARE(form->wideButton()->isEnabled(), enabled);
        QCOMPARE(form->checkButton()->isEnabled(), enabled);
    }

    void whatASaveSends_data() {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::newRow("publish by default") << false << "published" << "Save";
        QTest::newRow("save draft") << true << "draft" << "Save draft";
    }
    void whatASaveSends() {
        QFETCH(bool, draft);
        QFETCH(QString, status);
        QFETCH(QString, button);
        PartnersTestEnv env;
        auto* form = env.show(new PartnerCreateScreen());
        form->setFieldText("company_name", "  Orbit Labs  ");
        form->setFieldText("job_title", "CEO");
        form->setFieldText("phone", "+1 555 0100");
        form->setFieldText("address", "Lisbon");
        form->setFieldText("observations", "line one\nline two");
        form->setFieldText("email", "x@orbit.example");
        form->setFieldText("email", "   ");  // cleared after typing: not sent
        if (draft) form->setSaveAsDraft(true);
        QCOMPARE(form->wideButton()->text(), button);
        QTest::mouseClick(form->wideButton(), Qt::LeftButton);
        // Already up before the event loop runs again, right after the click.
        QVERIFY(form->saving());
        QVERIFY(env.vesto().waitForRequests(PartnersTestEnv::cardsRoute("save", "POST"), 1));
        const RecordedRequest r = env.vesto().lastRequest();
        // The list proves the renaming and the gaps together: company_name goes out as company,
        // phone as tel, and the blank email has no key at all.
        QCOMPARE(jsonKeysInOrder(r.body), (QStringList{"action", "company", "title", "tel", "address", "note", "status", "visibility"}));
        const QJsonObject body = r.json.toObject();
        QCOMPARE(body.value("company").toString(), QString("Orbit Labs"));
        // Trimming touches only the ends of a text; the line break inside stays.
        QCOMPARE(body.value("note").toString(), QString("line one\nline two"));
        QCOMPARE(body.value("status").toString(), status);
        QCOMPARE(body.value("visibility").toString(), QString("private"));
        QVERIFY(!body.contains("name"));
        QVERIFY(!body.contains("id"));
        // The form gives way to the new card's page.
        QVERIFY(waitUntil([&] { return env.nav->top() && env.nav->top()->property("partnerId").toLongLong() > 0; }, 5000));
        // The fake server puts a new card at the front of its list, so the opened page must carry
        // that card's id.
        QCOMPARE(env.nav->top()->property("partnerId").toLongLong(), env.cards.cards.first().value("id").toInteger());
    }

    // Saved from a form pushed inside a page's own navigator (a desktop page beside the rail):
    // the card opens there, in the form's place, not over the whole window.
    void theSavedCardOpensWhereTheFormWas() {
        PartnersTestEnv env;
        auto* inner = new Navigator();
        auto* list = new QWidget();
        inner->setFirst(list, QStringLiteral("partners"));
        env.show(inner);
        auto* form = new PartnerCreateScreen();
        // The push starts from the list widget, which sits in the inner navigator, so the form
        // lands there and not in the window's navigator.
        push(list, form, QStringLiteral("partner_new"));
        QCOMPARE(inner->top(), form);
        form->setFieldText("company_name", "Orbit Labs");
        QTest::mouseClick(form->wideButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return inner->top() && inner->top()->property("partnerId").toLongLong() > 0; }, 5000));
        QCOMPARE(env.nav->top(), inner);
        // Two pages are left, the list and the card. A card pushed on top of the form would make
        // three.
        QCOMPARE(inner->depth(), 2);
    }

    void refusedSaveKeepsTheForm() {
        PartnersTestEnv env;
        env.vesto().once(PartnersTestEnv::cardsRoute("save", "POST"), Reply::error(422, "name_or_company_required"));
        auto* form = env.show(new PartnerCreateScreen());
        form->setFieldText("name", "Ana");
        form->save();
        QVERIFY(waitUntil([&] { return !form->saving(); }, 5000));
        QCOMPARE(form->error().value_or(QString()), QString("Fill in at least the name or the company. The rest can come later."));
        QVERIFY(form->wideButton()->isEnabled());
        // Only the typed name is in this list, so action, status and visibility are not part of
        // it.
        QCOMPARE(form->valuesToSend().size(), 1);
    }

    void expiredSessionShowsNothing() {
        PartnersTestEnv env;
        env.vesto().once(PartnersTestEnv::cardsRoute("save", "POST"), Reply::error(401, "unauthorized"));
        auto* form = env.show(new PartnerCreateScreen());
        form->setFieldText("name", "Ana");
        form->save();
        QVERIFY(waitUntil([&] { return !form->saving(); }, 5000));
        // A 401 ends the saving state like another refusal, but leaves no text in the form.
        QVERIFY(!form->error());
    }
};

QUILTA_TEST(PartnerCreateTest)
#include "test_partner_create.moc"
