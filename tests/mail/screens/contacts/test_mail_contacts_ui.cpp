// The address book against the fake mail server: the list (chips, search, rail, empty states),
// import (zeros, the size refusal), export (only the chosen file is left), the contact page's
// paths (phone-only, read-only, call, delete, edit), the editor (bodies, validation, photos and
// the 260,000 boundary), the CardDAV part of the sync page, and pictures of each page.
#include "core/text/app_lang.h"
#include "mail/screens/contacts/contact_detail_page.h"
#include "mail/screens/contacts/contact_edit_page.h"
#include "mail/screens/contacts/contact_list_view.h"
#include "mail/screens/contacts/contact_transfer.h"
#include "mail/screens/contacts/contacts_screen.h"
#include "mail/screens/contacts/sync_page.h"
#include "mail/screens/home_screen.h"
#include "mail/screens/settings/settings_ctl.h"
#include "mail/widgets/common.h"
#include "mail/widgets/contact_photo.h"
#include "mail/widgets/mail_files.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/mail_home_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace lettra;
using namespace quilta::test;

namespace {

// Runs the contact pages as real widgets against a fake mail server and checks three things: what
// the page shows, which toast appears and which requests arrived. A test creates ContactsEnv,
// adjusts the backend's contacts or replies, and only then opens the screen, because opening waits
// for the first load. Dialogs, the dialer and the image picker are replaced through static hooks
// that outlive a single test, so the environment's destructor resets them. Actions returning a
// task go through runTask, and whatever follows later is awaited with waitUntil.
QJsonObject person(const QString& name, const QString& email, const QString& phone = {}, bool dorvex = false) {
    QJsonObject o{{"name", name}, {"email", email}, {"sourceGroup", dorvex ? "dorvex" : "personal"}, {"readonly", dorvex}};
    if (!phone.isEmpty()) o.insert("phone", phone);
    return o;
}

// Tests rely on this order: index 0 is Ana and index 1 is Bruno. The phone-only entry stands
// before Dora, so the list shows T ahead of D. Carla is the one read-only contact.
QList<QJsonObject> smallBook() {
    return {person("Ana Lima", "ana@x.test", "+55 11 5555-0101"), person("Bruno", "bruno@x.test"), person("Carla", "carla@x.test", {}, true),
            person("", "tel:+551133332222", "+55 11 3333-2222"), person("Dora", "dora@x.test")};
}

QByteArray uiPortrait() {
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(QColor(0x15, 0x65, 0xc0));
    QPainter p(&img);
    p.fillRect(40, 10, 40, 60, QColor(0xff, 0xcc, 0x80));
    // Painting has to end before the image is saved below.
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

// Gives the message on the bar at this moment, or an empty string if there is none; it is not a
// history of messages.
QString lastToast() {
    const auto& c = MailMessageBar::I().current();
    return c ? c->text : QString();
}

// Holds the fake server, the window and the answers of the replaced dialogs. What the hooks
// receive is recorded here for the tests to compare.
struct ContactsEnv : MailHomeEnv {
    std::unique_ptr<QWidget> window;
    // Owned by the window through its Qt parent and null until open() is called.
    ContactsScreen* screen = nullptr;
    QStringList noticed;
    // What the save dialog answers; left empty, it stands for a cancelled dialog.
    std::optional<QString> saveTarget;
    QStringList suggested;
    QList<QUrl> dialled;
    // False by default, so a call is recorded but reported as impossible.
    bool dialerWorks = false;

    ContactsEnv() {
        quilta::AppLang::set(QStringLiteral("en"));
        loadMailbox(inboxRows(1));
        start();
        backend.contacts = smallBook();
        // This hook and the two below capture the environment itself, which is why they must not
        // stay installed after it is gone.
        ContactTransfer::savedNotice() = [this](const QString& path) { noticed.append(path); };
        // Answers at once instead of opening a dialog that would wait for a user, and keeps the
        // suggested file name.
        MailDesktop::saveDialog() = [this](QWidget*, const QString& name) {
            suggested.append(name);
            return saveTarget;
        };
        ContactDetailPage::dialer() = [this](const QUrl& u) {
            dialled.append(u);
            return dialerWorks;
        };
    }
    ~ContactsEnv() {
        // The widgets go first, while the hooks and the fake server they may still use exist.
        window.reset();
        ContactTransfer::resetForTest();
        ContactDetailPage::resetForTest();
        ContactEditPage::resetForTest();
        MailDesktop::resetForTest();
    }
    void open(QSize size = {1280, 800}) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* lay = new QVBoxLayout(window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        screen = new ContactsScreen(window.get());
        lay->addWidget(screen);
        window->show();
        // A list, an empty book and an error all end the loading state, so this also works for
        // tests that do not expect contacts.
        QVERIFY(waitUntil([this] { return screen->bodyCase() != QLatin1String("loading"); }, 5000));
        QCoreApplication::processEvents();
    }
    // Null when the page on top is of another type, so the result also tells which page is open.
    template <class T>
    T* top() const { return qobject_cast<T*>(screen->stack()->top()); }
    QStringList listShape() const {
        QStringList out;
        ContactListModel* m = screen->listModel();
        for (int i = 0; i < m->rowCount(); ++i) {
            const Contact* c = m->contactAt(i);
            // A row without a contact is a header and is written in brackets, the same notation as
            // in the section tests.
            out << (c ? c->shown() : QLatin1Char('[') + m->headerAt(i) + QLatin1Char(']'));
        }
        return out;
    }
    void picture(QWidget* w, const QString& name) {
        QCoreApplication::processEvents();
        // The pictures are for looking at; the result of saving is not checked, so a missing /tmp
        // does not fail a test.
        w->grab().save(QStringLiteral("/tmp/quilta-contacts-") + name + QStringLiteral(".png"));
    }
    // Counts the list requests so far. Tests take the number before an action and expect exactly
    // one more, which catches both a missing and a doubled reload.
    int allLoads() const { return int(mailCalls("contacts/all").size()); }
};

}  // namespace

class MailContactsUiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listChipsAndSearch() {
        ContactsEnv env;
        // Only personal gets a count from the server, so its chip shows 40 while DORVEX keeps the
        // 1 counted from the list.
        env.backend.contactCounts = QJsonObject{{"personal", 40}};
        env.backend.contacts[0].insert("photo", QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(uiPortrait().toBase64())));
        // A photo that cannot be decoded must not keep its row or the others from being listed.
        env.backend.contacts[1].insert("photo", "data:image/png;base64,broken");
        env.open();
        env.picture(env.screen, "list-photos");
        QCOMPARE(env.screen->bodyCase(), QStringLiteral("list"));
        QStringList chipTexts;
        for (KChip* c : env.screen->chips()) chipTexts << c->text();
        // Five contacts, one of them phone-only, give 4 with and 1 without an email.
        QCOMPARE(chipTexts, (QStringList{"All (5)", "With email (4)", "No email (1)", "Personal (40)", "DORVEX (1)"}));
        QCOMPARE(env.listShape(), (QStringList{"[A]", "Ana Lima", "[B]", "Bruno", "[C]", "Carla", "[T]", "tel:+551133332222", "[D]", "Dora"}));
        QVERIFY(env.screen->rail()->isVisible());
        // The chip narrows the list; the counts stay.
        QTest::mouseClick(env.screen->chips().at(2), Qt::LeftButton);
        QCOMPARE(env.screen->state()->filter(), QStringLiteral("noemail"));
        QCOMPARE(env.listShape(), (QStringList{"[T]", "tel:+551133332222"}));
        // With one section left there is nothing to jump between, and the rail is hidden.
        QVERIFY(!env.screen->rail()->isVisible());
        // The counts come from the whole book, not from the rows the filter left over.
        QCOMPARE(env.screen->chips().at(0)->text(), QStringLiteral("All (5)"));
        QTest::mouseClick(env.screen->chips().at(0), Qt::LeftButton);
        // Search by a phone's digits and by name; nothing found shows ct_notfound.
        QTest::keyClicks(env.screen->searchField(), " +55 ");
        // The typed blanks are trimmed from the query; with them the phone numbers would not be
        // found as expected below.
        QCOMPARE(env.screen->state()->query(), QStringLiteral("+55"));
        // Ana is found by her phone number, and sections are rebuilt from the hits alone.
        QCOMPARE(env.listShape(), (QStringList{"[A]", "Ana Lima", "[T]", "tel:+551133332222"}));
        env.screen->searchField()->setText("zzz");
        QCOMPARE(env.screen->bodyCase(), QStringLiteral("empty"));
        QCOMPARE(env.screen->emptyText(), QStringLiteral("No contact found."));
        env.screen->searchField()->clear();
        QCOMPARE(env.screen->bodyCase(), QStringLiteral("list"));
    }

    void openedFromTheDrawer() {
        ContactsEnv env;
        // Declared after the environment, so it is destroyed before the fake server it talks to.
        HomeScreen home;
        home.resize(1100, 760);
        home.show();
        // The drawer row is used only once the mailbox has finished loading.
        QVERIFY(waitUntil([&] { return !home.state().loading(); }, 10000));
        auto* row = home.findChild<QAbstractButton*>(QStringLiteral("lettra-nav-contacts"));
        QVERIFY(row);
        row->click();
        auto* screen = qobject_cast<ContactsScreen*>(home.topPage());
        QVERIFY(screen);
        QVERIFY(waitUntil([screen] { return screen->bodyCase() == QLatin1String("list"); }, 5000));
        screen->findChild<QAbstractButton*>(QStringLiteral("lettra-contacts-back"))->click();
        // Depth 1 means that the home page alone is left on the stack.
        QVERIFY(waitUntil([&] { return home.pageDepth() == 1; }, 3000));
    }

    void emptyBookAndFailure() {
        ContactsEnv env;
        env.backend.contacts.clear();
        env.open();
        QCOMPARE(env.screen->bodyCase(), QStringLiteral("empty"));
        // An empty book has its own text, different from the one for a search without hits.
        QCOMPARE(env.screen->emptyText(), QStringLiteral("No contacts yet."));
        // Makes one request fail. The later reload succeeds without this being reset.
        env.backend.failContacts = 1;
        runTask(env.screen->reload());
        // A failed reload after a success still shows the error with its retry.
        QCOMPARE(env.screen->bodyCase(), QStringLiteral("error"));
        env.backend.contacts = smallBook();
        runTask(env.screen->reload());
        QCOMPARE(env.screen->bodyCase(), QStringLiteral("list"));
    }

    void railJumpsAndClamps() {
        ContactsEnv env;
        QList<QJsonObject> book;
        // Seven runs of six contacts, with A returning at the end, so the rail has six letters
        // while the list has seven headers.
        for (const char* l : {"A", "B", "C", "D", "E", "F", "A"})
            for (int i = 0; i < 6; ++i) book.append(person(QStringLiteral("%1 person %2").arg(QLatin1String(l)).arg(i), QStringLiteral("%1%2@x.test").arg(QLatin1String(l)).arg(i)));
        env.backend.contacts = book;
        env.open({1280, 800});
        LetterRail* rail = env.screen->rail();
        QVERIFY(rail->isVisible());
        QCOMPARE(rail->letters(), (QStringList{"A", "B", "C", "D", "E", "F"}));
        // Two pixels into the third of six cells, which is C.
        QTest::mousePress(rail, Qt::LeftButton, {}, QPoint(12, rail->height() * 2 / 6 + 2));
        // A section is 34 + 6 * 64 = 418 high and two of them precede C, so the list scrolls to
        // 836.
        QCOMPARE(env.screen->listView()->verticalScrollBar()->value(), 2 * (34 + 6 * 64));
        // "A" jumps to its later header, clamped to the list's end.
        QTest::mousePress(rail, Qt::LeftButton, {}, QPoint(12, 1));
        // Six sections come before the second A: 6 * 418 = 2508. The whole list is 2926 high, so a
        // viewport taller than 418 cannot bring that header to its top, and the scroll maximum is
        // expected instead.
        const int laterA = 6 * (34 + 6 * 64);
        QCOMPARE(env.screen->listView()->verticalScrollBar()->value(), std::min(laterA, env.screen->listView()->maxScroll()));
        env.picture(env.screen, "list-wide");
        env.window->resize(420, 800);
        env.picture(env.screen, "list-narrow");
    }

    void importPaths() {
        ContactsEnv env;
        env.open();
        QTemporaryDir dir;
        const QString file = dir.filePath("people.vcf");
        {
            // The braces close the file before the import reads it, so its content is fully
            // written by then.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The last byte is not valid UTF-8. It is there to show that such a file is still
            // sent, with a replacement character in its place.
            f.write("BEGIN:VCARD\r\nFN:Eva\r\nEMAIL:eva@x.test\r\nEND:VCARD\r\n\xff");
        }
        std::optional<QString> pick = file;
        // The hook reads pick by reference, so assigning to pick later changes the next dialog's
        // answer.
        ContactTransfer::openDialog() = [&](QWidget*, const QString&) { return pick; };
        // A successful reply without counts has to give zeros in the toast.
        env.backend.importReplyOverride = QJsonObject{{"ok", true}};
        const int loads = env.allLoads();
        runTask(env.screen->importContacts());
        QCOMPARE(lastToast(), QStringLiteral("Imported: 0 new, 0 updated"));
        // The list is reloaded even when the reply reports no changes.
        QCOMPARE(env.allLoads(), loads + 1);
        QVERIFY(env.backend.importedContents.last().startsWith("BEGIN:VCARD"));
        QVERIFY(env.backend.importedContents.last().endsWith(QChar(0xFFFD)));
        QVERIFY(!env.screen->state()->busy());
        // From 10 MiB the file is refused before anything is sent.
        const QString big = dir.filePath("big.csv");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Exactly 10,485,760 bytes: the limit itself is already too large. Resizing gives the
            // file its length without writing the content.
            QVERIFY(f.resize(10 * 1024 * 1024));
        }
        pick = big;
        const int imports = int(env.backend.importedContents.size());
        runTask(env.screen->importContacts());
        // This screen puts the general failure prefix before the reason, whereas the sync page
        // shows the reason alone.
        QCOMPARE(lastToast(), QStringLiteral("Failed: ") + L::t("app_ct_import_too_big"));
        // The refusal happens on the client, so the server's record of imports has not grown.
        QCOMPARE(int(env.backend.importedContents.size()), imports);
        // Cancelled: nothing.
        pick.reset();
        runTask(env.screen->importContacts());
        QCOMPARE(int(env.backend.importedContents.size()), imports);
    }

    // The server answers once with a content length and once in chunks, where the size is unknown
    // until the end; the saved file has to be the same.
    void exportLeavesOnlyTheChosenFile_data() {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("with length") << false;
        QTest::newRow("chunked") << true;
    }
    void exportLeavesOnlyTheChosenFile() {
        QFETCH(bool, chunked);
        ContactsEnv env;
        env.backend.exportChunked = chunked;
        env.open();
        QTemporaryDir dir;
        env.saveTarget = dir.filePath("mine.vcf");
        runTask(env.screen->exportContacts("vcf"));
        // Hidden files are listed as well, so a leftover temporary file would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mine.vcf"});
        QFile f(dir.filePath("mine.vcf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must match the server's text byte for byte, with no conversion on the way.
        QCOMPARE(f.readAll(), FakeMailBackend::contactsVcf(env.backend.contacts));
        QCOMPARE(env.noticed, QStringList{dir.filePath("mine.vcf")});
        // From the list screen the suggested name carries today's date; the chosen path may still
        // be named otherwise.
        QCOMPARE(env.suggested, QStringList{QStringLiteral("contatos-") + QDate::currentDate().toString("yyyy-MM-dd") + ".vcf"});
        QCOMPARE(env.mailCalls("contacts/export").last().queryValue("format"), QStringLiteral("vcf"));
        // A failed download leaves nothing behind and says so.
        env.backend.failContacts = 1;
        env.saveTarget = dir.filePath("other.csv");
        runTask(env.screen->exportContacts("csv"));
        // Neither the chosen file nor a partial one may appear, and the earlier export is
        // untouched.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mine.vcf"});
        QVERIFY(lastToast().startsWith("Failed: "));
        // The busy flag has to clear after a failure as well as after a success.
        QVERIFY(!env.screen->state()->busy());
    }

    // The actions follow from the record: send needs a mail address, call needs a phone number,
    // and edit and delete need a contact that is not read-only.
    void detailPaths_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("note");
        // Three Email rows come from the main address and the two non-blank entries of the emails
        // list; the empty entry gives no row.
        QTest::newRow("personal") << "ana@x.test" << "Ana Lima" << QStringList{"Email", "Email", "Email", "Phone", "Company", "Job title"}
                                  << QStringList{"send", "call", "edit", "delete"} << false;
        // Without a name the heading is the phone number as written, not the tel: key.
        QTest::newRow("phone only") << "tel:+551133332222" << "+55 11 3333-2222" << QStringList{"Phone"} << QStringList{"call", "edit", "delete"} << false;
        // Carla has no phone, so call is missing for that reason, while edit and delete are
        // missing because she is read-only.
        QTest::newRow("read-only") << "carla@x.test" << "Carla" << QStringList{"Email"} << QStringList{"send"} << true;
    }
    void detailPaths() {
        QFETCH(QString, key);
        QFETCH(QString, heading);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, actions);
        QFETCH(bool, note);
        ContactsEnv env;
        QJsonObject ana = env.backend.contacts[0];
        ana.insert("emails", QJsonArray{"", "ana@x.test", "lima@y.test"});
        ana.insert("company", "Harbourline");
        // A blank jobTitle must not hide the job_title set on the next line.
        ana.insert("jobTitle", "  ");
        ana.insert("job_title", "Buyer");
        env.backend.contacts[0] = ana;
        env.open();
        // Only the key is passed in, so the name, rows and actions checked below have to come from
        // the record the page loads itself.
        env.screen->openDetail(Contact::fromJson(QJsonObject{{"email", key}}));
        auto* page = env.top<ContactDetailPage>();
        QVERIFY(page);
        QVERIFY(waitUntil([page] { return page->bodyCase() == QLatin1String("loaded"); }, 5000));
        QCOMPARE(page->heading(), heading);
        QStringList got;
        for (const auto& [caption, value] : page->rows()) got << caption;
        QCOMPARE(got, captions);
        QCOMPARE(page->actions(), actions);
        QCOMPARE(page->readOnlyNoteShown(), note);
        if (key == QLatin1String("ana@x.test")) {
            QCOMPARE(page->rows().at(1).second, QStringLiteral("ana@x.test"));  // repeated by the server: shown twice
            QCOMPARE(page->rows().last().second, QStringLiteral("Buyer"));
            env.picture(env.screen, "detail");
        }
        if (note) env.picture(env.screen, "detail-readonly");
    }

    void callAndDelete() {
        ContactsEnv env;
        env.open();
        env.screen->openDetail(Contact::fromJson(QJsonObject{{"email", "ana@x.test"}}));
        auto* page = env.top<ContactDetailPage>();
        QVERIFY(waitUntil([page] { return page->bodyCase() == QLatin1String("loaded"); }, 5000));
        // The number is passed as displayed; the punctuation is removed on the way to the tel:
        // address.
        page->call("+55 (11) 5555-0101");
        QCOMPARE(env.dialled, (QList<QUrl>{QUrl("tel:+551155550101")}));
        // The replaced dialer returned false, and the page has to tell the user instead of doing
        // nothing.
        QCOMPARE(lastToast(), L::t("app_ct_no_dialer"));
        // Cancelled confirmation: nothing sent.
        runTask(page->remove(page->heading()));
        // The task ends with the confirmation still open, so the question is answered by clicking
        // its buttons afterwards.
        QVERIFY(MailConfirm::current());
        MailConfirm::current()->cancelButton()->click();
        QCoreApplication::processEvents();
        QCOMPARE(env.mailCalls("contacts/delete").size(), 0);
        // Confirmed: deleted, the page closes with true and the list reloads.
        const int loads = env.allLoads();
        runTask(page->remove(page->heading()));
        MailConfirm::current()->confirmButton()->click();
        // The deletion goes on after the click, so the return to the list is awaited rather than
        // checked at once.
        QVERIFY(waitUntil([&] { return env.screen->stack()->depth() == 1; }, 5000));
        QCOMPARE(lastToast(), QStringLiteral("Contact deleted"));
        // The request count alone is not enough: it can rise before the reply has changed the
        // rows, so the missing name is awaited too.
        QVERIFY(waitUntil([&] { return env.allLoads() == loads + 1 && !env.listShape().contains("Ana Lima"); }, 5000));
        QCOMPARE(env.mailCalls("contacts/delete").last().body, QByteArray("{\"email\":\"ana@x.test\"}"));
    }

    void editFromTheDetailPage() {
        ContactsEnv env;
        env.open();
        env.screen->openDetail(Contact::fromJson(QJsonObject{{"email", "bruno@x.test"}}));
        auto* page = env.top<ContactDetailPage>();
        QVERIFY(waitUntil([page] { return page->bodyCase() == QLatin1String("loaded"); }, 5000));
        page->edit();
        auto* editor = env.top<ContactEditPage>();
        QVERIFY(editor);
        QCOMPARE(editor->title(), QStringLiteral("Edit contact"));
        // The blanks and capitals show that the address is normalised before it is sent.
        editor->emailField()->setText("  Bruno.New@X.test ");
        editor->addExtra("extra@x.test");
        env.picture(env.screen, "editor");
        runTask(editor->save());
        // The old field carries the previous address, which is how the server can tell a changed
        // address from a new contact.
        QCOMPARE(env.mailCalls("contacts/save").last().body,
                 QByteArray("{\"email\":\"bruno.new@x.test\",\"name\":\"Bruno\",\"old\":\"bruno@x.test\",\"emails\":[\"extra@x.test\"],\"phone\":\"\",\"company\":\"\"}"));
        // Back on the page: it resolves the new address, and tells the list to reload.
        QVERIFY(waitUntil([&] { return env.top<ContactDetailPage>() == page && page->email() == QLatin1String("bruno.new@x.test"); }, 5000));
        QVERIFY(page->changed());
        QVERIFY(waitUntil([&] { return env.mailCalls("contacts/resolve").last().queryValue("email") == QLatin1String("bruno.new@x.test"); }, 5000));
        // The record is replaced once the reply to the new lookup is in, so this waits for more
        // than the request itself.
        QVERIFY(waitUntil([page] { return page->record().value("email").toString() == QLatin1String("bruno.new@x.test"); }, 5000));
        QCOMPARE(page->heading(), QStringLiteral("Bruno"));
        // Counted after the save, so the reload expected below is the one caused by leaving the
        // changed page.
        const int loads = env.allLoads();
        page->back();
        QVERIFY(waitUntil([&] { return env.allLoads() == loads + 1; }, 5000));
    }

    void newContactAndValidation() {
        ContactsEnv env;
        env.open();
        env.screen->newContact();
        auto* editor = env.top<ContactEditPage>();
        QCOMPARE(editor->title(), QStringLiteral("New contact"));
        // With no photo there is nothing to remove, and the avatar is shown in its place.
        QVERIFY(!editor->removePhotoChip()->isVisible());
        QCOMPARE(editor->photoView()->shown(), QStringLiteral("avatar"));
        editor->emailField()->setText("not an address");
        runTask(editor->save());
        QCOMPARE(lastToast(), QStringLiteral("Enter a valid email"));
        // An invalid address stops the save before any request, and the editor stays ready for a
        // correction.
        QCOMPARE(env.mailCalls("contacts/save").size(), 0);
        QVERIFY(!editor->saving());
        editor->nameField()->setText("Eva");
        editor->emailField()->setText("eva@x.test");
        // One request fails; the same input is then saved a second time without any change to the
        // form.
        env.backend.failContacts = 1;
        runTask(editor->save());
        QVERIFY(lastToast().startsWith("Failed: "));
        QVERIFY(!editor->saving());
        // The buttons must be usable again after the failure, or the user could not retry.
        for (QPushButton* b : editor->saveButtons()) QVERIFY(b->isEnabled());
        const int loads = env.allLoads();
        runTask(editor->save());
        // No old field is sent for a new contact, and the fields left empty are still present as
        // empty strings.
        QCOMPARE(env.mailCalls("contacts/save").last().body, QByteArray("{\"email\":\"eva@x.test\",\"name\":\"Eva\",\"emails\":[],\"phone\":\"\",\"company\":\"\"}"));
        QCOMPARE(lastToast(), QStringLiteral("Contact saved ✓"));
        // A successful save closes the editor and reloads the list once.
        QVERIFY(waitUntil([&] { return env.allLoads() == loads + 1 && env.screen->stack()->depth() == 1; }, 5000));
    }

    void photos() {
        ContactsEnv env;
        env.open();
        env.screen->newContact();
        auto* editor = env.top<ContactEditPage>();
        QTemporaryDir dir;
        const QString wide = dir.filePath("wide.png");
        QImage img(1200, 800, QImage::Format_RGB32);
        img.fill(QColor(20, 120, 200));
        QVERIFY(img.save(wide));
        std::optional<QString> pick = wide;
        // The hook refers to the local pick, so the test can switch from a good file to a bad one
        // by assigning to it.
        ContactEditPage::imagePicker() = [&](QWidget*) { return pick; };
        runTask(editor->pickPhoto());
        QVERIFY(editor->photo() && editor->photo()->startsWith("data:image/png;base64,"));
        const QImage back = QImage::fromData(*KContactPhoto::decodeDataUrl(*editor->photo()));
        // The picture is reduced to 512 on its longer side: 800 * 512 / 1200 = 341.3, which
        // becomes 341.
        QCOMPARE(back.size(), QSize(512, 341));
        QCOMPARE(editor->photoView()->shown(), QStringLiteral("data"));
        // Asks whether the chip would be visible with its editor, so the answer does not depend on
        // the window being shown.
        QVERIFY(editor->removePhotoChip()->isVisibleTo(editor));
        // Not a picture: the error toast, the photo stays.
        const QString junk = dir.filePath("junk.png");
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        // Kept for comparison: a failed pick must leave the earlier photo exactly as it was.
        const std::optional<QString> before = editor->photo();
        pick = junk;
        runTask(editor->pickPhoto());
        QCOMPARE(lastToast(), QStringLiteral("Image failed: decode"));
        QCOMPARE(editor->photo(), before);
        // The 260,000 boundary.
        const QString prefix = QStringLiteral("data:image/png;base64,");
        // The limit applies to the whole data URL. The prefix has 22 characters, so 259,977
        // letters bring the text to 259,999, the longest accepted.
        editor->applyPickedPhoto(prefix + QString(259999 - prefix.size(), QLatin1Char('A')));
        QCOMPARE(editor->photo()->size(), 259999);
        // One character more is refused, and the photo accepted before stays in place.
        editor->applyPickedPhoto(prefix + QString(260000 - prefix.size(), QLatin1Char('A')));
        QCOMPARE(editor->photo()->size(), 259999);
        QVERIFY(lastToast().startsWith("Image failed: "));
        editor->removePhoto();
        // Removal leaves an empty string, not an unset optional. The difference decides whether
        // the save sends an empty photo or leaves the field out.
        QCOMPARE(editor->photo(), std::optional<QString>(QString()));
        QVERIFY(!editor->removePhotoChip()->isVisibleTo(editor));
    }

    void syncTransfers() {
        ContactsEnv env;
        // Importing and exporting have to work on this page even when CardDAV is not available.
        env.backend.cardDavAvailable = false;
        auto page = std::make_unique<SyncPage>(nullptr);
        QVERIFY(waitUntil([&] { return page->cardDav() == SyncPage::CardDav::unavailable; }, 5000));
        // A cancelled dialog starts nothing.
        std::optional<QString> pick;
        ContactTransfer::openDialog() = [&](QWidget*, const QString& filter) {
            // A failing QCOMPARE executes a plain return, which does not fit in a lambda that
            // returns a value; the inner lambda, returning nothing, makes it compile. The empty
            // filter lets the dialog offer any file.
            [&] { QCOMPARE(filter, QString()); }();
            return pick;
        };
        runTask(page->importContacts());
        QVERIFY(env.backend.importedContents.isEmpty());
        QVERIFY(!page->transferring());
        // The page is never shown in this test, so visibility would be false in any case; isHidden
        // tells whether the bar itself was hidden.
        QVERIFY(page->transferBar()->isHidden());
        // Any file goes to the server as text; the counts come back in the toast.
        QTemporaryDir dir;
        const QString file = dir.filePath("people.txt");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Eva is not in the book and Bruno's address is, which gives 1 new and 1 updated.
            f.write("name,email\nEva,eva@x.test\nBruno B,bruno@x.test\n");
        }
        pick = file;
        runTask(page->importContacts());
        QCOMPARE(lastToast(), QStringLiteral("Imported: 1 new, 1 updated"));
        // Too large: refused with the text alone.
        const QString big = dir.filePath("big.vcf");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over the 10 MiB limit.
            QVERIFY(f.resize(10 * 1024 * 1024 + 1));
        }
        pick = big;
        runTask(page->importContacts());
        QCOMPARE(lastToast(), L::t("app_ct_import_too_big"));
        // The single entry is the earlier text file; the large one was not sent.
        QCOMPARE(env.backend.importedContents.size(), 1);
        // A cancelled save dialog exports nothing and says nothing.
        MailMessageBar::I().resetForTest();
        env.saveTarget.reset();
        runTask(page->exportContacts("vcf"));
        QCOMPARE(env.mailCalls("contacts/export").size(), 0);
        // The bar was emptied just before the export, so a message here could only come from the
        // cancelled export.
        QVERIFY(!MailMessageBar::I().current());
        QVERIFY(!page->transferring());
    }

    void cardDav() {
        ContactsEnv env;
        env.backend.cardDavUrl = "https://dav.x.test/book/";
        env.backend.cardDavUser = "ana";
        auto window = std::make_unique<QWidget>();
        window->resize(720, 900);
        auto* lay = new QVBoxLayout(window.get());
        auto* stack = new PageStack(window.get());
        lay->addWidget(stack);
        // A blank page lies underneath, so the sync page is not the bottom of the stack.
        stack->push(new QWidget);
        auto* page = new SyncPage(nullptr);
        stack->push(page);
        window->show();
        QVERIFY(waitUntil([page] { return page->cardDav() != SyncPage::CardDav::loading; }, 5000));
        QCOMPARE(page->cardDav(), SyncPage::CardDav::available);
        QCOMPARE(page->urlField()->text(), QStringLiteral("https://dav.x.test/book/"));
        // An address and a user name filled in from the server do not count as a configured
        // account, so syncing stays disabled until a save.
        QVERIFY(!page->configured());
        QVERIFY(!page->syncButton()->isEnabled());
        QVERIFY(!page->lastSyncLabel()->isVisible());
        QCOMPARE(page->passwordField()->echoMode(), QLineEdit::Password);
        page->urlField()->setText("  https://dav.x.test/new/ ");
        page->userField()->setText(" ana ");
        // The blanks belong to the password: the address and the user name are trimmed in the
        // request, but this value is sent as typed.
        page->passwordField()->setText(" s3cret ");
        runTask(page->saveCardDav());
        QCOMPARE(env.mailCalls("carddav/save").last().body, QByteArray("{\"url\":\"https://dav.x.test/new/\",\"user\":\"ana\",\"password\":\" s3cret \"}"));
        // The field is emptied after saving, and its placeholder then tells that a password is
        // kept.
        QCOMPARE(page->passwordField()->text(), QString());
        QCOMPARE(lastToast(), L::t("set_carddav_saved"));
        QVERIFY(page->configured());
        QVERIFY(page->syncButton()->isEnabled());
        QCOMPARE(page->passwordField()->placeholderText(), L::t("app_carddav_keep"));
        // Eva is unknown and Bruno's address is already in the book, hence 1 new and 1 updated.
        env.backend.cardDavIncoming = {person("Eva", "eva@x.test"), person("Bruno B.", "bruno@x.test")};
        runTask(page->syncCardDav());
        // The sync started here only fetches, and the request says so explicitly.
        QCOMPARE(env.mailCalls("carddav/sync").last().body, QByteArray("{\"push\":false}"));
        QCOMPARE(lastToast(), QStringLiteral("CardDAV: 1 new, 1 updated"));
        QVERIFY(page->lastSyncLabel()->isVisible());
        // A reply without counts gives zeros, as it does for the import.
        env.backend.cardDavSyncReply = QJsonObject{{"ok", true}};
        runTask(page->syncCardDav());
        QCOMPARE(lastToast(), QStringLiteral("CardDAV: 0 new, 0 updated"));
        QCoreApplication::processEvents();
        window->grab().save("/tmp/quilta-contacts-sync.png");
        // Exports are offered under their own name; a cancelled dialog exports nothing and says nothing.
        QTemporaryDir dir;
        env.saveTarget = dir.filePath("book.csv");
        runTask(page->exportContacts("csv"));
        // This page suggests a fixed name, unlike the dated one offered by the contact list.
        QCOMPARE(env.suggested.last(), QStringLiteral("lettra-contatos.csv"));
        QCOMPARE(lastToast(), L::t("app_sync_exported"));
        QVERIFY(QFile::exists(dir.filePath("book.csv")));
        QVERIFY(!page->transferring());
        // A failed read shows the web card.
        env.backend.failCardDav = 1;
        runTask(page->loadCardDav());
        // The page was available before, so a later failed read has to replace that state and not
        // leave the old form standing.
        QCOMPARE(page->cardDav(), SyncPage::CardDav::unavailable);
    }
};

// The moc file included below defines the meta-object of the class. As the class is declared in a
// .cpp file, that include must stay after it.
QUILTA_TEST(MailContactsUiTest)
#include "test_mail_contacts_ui.moc"
