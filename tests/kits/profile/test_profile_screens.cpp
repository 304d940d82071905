// The profile kit's pages against the fake profile routes: the profile page (header and notes,
// consent and save, postal look-up, birth date, photos kept from the local copy, document tile
// lines, read-only pages), the document page (OCR merge by side, My Number masking, the submit
// rule, the busy layer that refuses closing), the capture page, the guide shapes, the picture
// cache, both safety rules (no foreign picture addresses, no private files left after closing)
// and renders of every page to look at.
#include "kits/profile/capture_screen.h"
#include "kits/profile/document_screen.h"
#include "kits/profile/guide_painter.h"
#include "kits/profile/vareno_profile_screen.h"
#include "core/base/fire_and_forget.h"
#include "profile_test_env.h"
#include "support/test_registry.h"
#include "widgets/gallery.h"
#include "widgets/ui_style.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include "widgets/refresh_area.h"
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Picks a photo on a pushed capture page and uses it (what a person does).
QCoro::Task<void> profileDriveCapture(QPointer<CaptureScreen> page) {
    // The page is held by a QPointer because it can be deleted while this coroutine is suspended,
    // hence the second look after the co_await.
    if (!page) co_return;
    co_await page->pick(true);
    // Without a picture the page is closed, so that the code waiting for the capture gets its
    // answer instead of waiting on.
    if (page && page->photo()) page->usePhoto();
    else if (page) page->close();
}

// Inner pages open over the test window; capture pages are driven at once when `autoCapture`.
struct ProfilePushRecorder {
    // Its state is static and thus shared by all cases, so install() has to reset it before each
    // one. The list holds QPointers: a page that was deleted leaves a null entry behind, which
    // means an empty list proves that nothing was pushed at all, not merely that nothing is open
    // now.
    static QList<QPointer<QWidget>>& pages() {
        static QList<QPointer<QWidget>> p;
        return p;
    }
    static bool& autoCapture() {
        static bool on = true;
        return on;
    }
    static void install() {
        pages().clear();
        autoCapture() = true;
        ProfilePages::setPusher([](QWidget* context, QWidget* page) {
            pages().append(page);
            // setParent() hides a widget, so the geometry and show() have to follow it. Without a
            // context the page becomes a window of its own with a fixed size.
            page->setParent(context ? context->window() : nullptr);
            page->setGeometry(context ? context->window()->rect() : QRect(0, 0, 800, 600));
            page->show();
            // The zero timer lets the pusher return first, so the opener is already waiting for
            // the page when the picture is taken. Naming the page as the timer's context drops the
            // call if the page is deleted before it fires.
            if (auto* capture = qobject_cast<CaptureScreen*>(page); capture && autoCapture())
                QTimer::singleShot(0, capture, [capture] { fireAndForget(profileDriveCapture(capture)); });
        });
    }
    template <class T>
    static T* last() {
        // Searched from the newest page backwards. qobject_cast gives null for a null pointer, so
        // deleted pages are passed over like pages of another type.
        for (qsizetype i = pages().size() - 1; i >= 0; --i)
            if (auto* p = qobject_cast<T*>(pages().at(i).data())) return p;
        return nullptr;
    }
};

std::unique_ptr<VarenoProfileScreen> profileOpenScreen(ProfileEnv& env, const QString& lang = QStringLiteral("en"),
                                                       QSize size = QSize(800, 600)) {
    auto screen = std::make_unique<VarenoProfileScreen>(env.client, lang, &ProfileTestPicker::pick, QStringLiteral("My profile"));
    screen->resize(size);
    screen->show();
    // Ends on a record or on an error, whichever comes first. A time-out only logs a warning and
    // hands the screen out as it stands, so the calling case is the one that fails.
    const bool loaded = waitUntil([&] { return screen->data().has_value() || screen->hasError(); }, 5000);
    if (!loaded) qWarning() << "profile did not load";
    // Runs what the load has queued, so that the caller finds the page's widgets built.
    QCoreApplication::processEvents();
    return screen;
}

DocRecord profileDoc(const QJsonObject& json) { return DocRecord::fromJson(json); }

// Every picture under `root` has come in or failed: the screen looks as it will before a shot.
bool profilePicturesIn(const QWidget* root) {
    // Only pictures that exist already are looked at, and a page without any counts as ready.
    // Callers must therefore make sure that the page's content is built before they rely on this.
    for (const PrivateImage* image : root->findChildren<PrivateImage*>())
        if (!image->hasPicture() && !image->failed()) return false;
    return true;
}

// Empty files, values and sides are left out of the object and not written as empty, so the
// reader's own defaults apply. A document built here without sides, for instance, is read with
// "front" alone.
QJsonObject profileDocJson(const QString& type, const QString& status, const QJsonArray& fields, const QJsonObject& files = {},
                           const QJsonObject& values = {}, const QJsonArray& sides = {}) {
    QJsonObject d{{QStringLiteral("type"), type}, {QStringLiteral("status"), status}, {QStringLiteral("fields"), fields}};
    if (!files.isEmpty()) d.insert(QStringLiteral("files"), files);
    if (!values.isEmpty()) d.insert(QStringLiteral("values"), values);
    if (!sides.isEmpty()) d.insert(QStringLiteral("sides"), sides);
    return d;
}

// Without a kind the key is not written, and the reader takes the field as "text".
QJsonObject profileKey(const QString& key, const QString& kind = {}, const QStringList& options = {}) {
    QJsonObject f{{QStringLiteral("key"), key}};
    if (!kind.isEmpty()) f.insert(QStringLiteral("kind"), kind);
    if (!options.isEmpty()) f.insert(QStringLiteral("options"), QJsonArray::fromStringList(options));
    return f;
}

}  // namespace

// The cases drive the real pages through their public methods and through mouse and key events,
// and find widgets by their "kp_" object names, so renaming one breaks its case here. Inner pages
// go to ProfilePushRecorder, which init() installs before each case. Pictures come from the queue
// of ProfileTestPicker, and the address and date dialogs are replaced by hooks. A coroutine is run
// to its end with runTask, or started with fireAndForget when the state in the middle of it is
// what matters.
class ProfileScreensTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Keeps a transition from still running when a case reads a widget or takes its picture.
        setAnimationsEnabled(false);
        ProfilePushRecorder::install();
    }
    // Takes the recorder out again, so that pages pushed by other test classes in the same run do
    // not end up in its list.
    void cleanup() { ProfilePages::setPusher({}); }

    void headerAndNotes_data() {
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("note");
        // One missing item has a text of its own; from two on the plural is used with the number
        // filled in.
        QTest::newRow("one missing") << 1 << "product" << false << "" << "1 item left" << "";
        QTest::newRow("three missing") << 3 << "product" << false << "" << "3 items left" << "";
        // Here the source alone decides the note, as the page is editable and has no purpose. The
        // next row has the same source but is read-only, and the text changes to say who manages
        // the details.
        QTest::newRow("complete") << 0 << "dorvex" << false << "" << "Everything is registered"
                                  << "These are the same details as your company employee record. Changes here update that record.";
        QTest::newRow("read-only dorvex") << 0 << "dorvex" << true << ""
                                          << "Everything is registered"
                                          << "Your company manages these details. Please contact the person in charge to change them.";
        // A purpose sent by the server replaces the built-in note, even on a read-only page.
        QTest::newRow("read-only dorvex with purpose") << 0 << "dorvex" << true << "For pay only" << "Everything is registered"
                                                       << "For pay only";
    }
    void headerAndNotes() {
        QFETCH(int, missing);
        QFETCH(QString, source);
        QFETCH(bool, readOnly);
        QFETCH(QString, purpose);
        ProfileEnv env;
        QJsonArray list;
        // The header only counts the entries. The names m0, m1 and so on match no field, which
        // shows that they need not.
        for (int i = 0; i < missing; ++i) list.append(QStringLiteral("m%1").arg(i));
        env.fake.profile.insert(QStringLiteral("missing"), list);
        env.fake.profile.insert(QStringLiteral("source"), source);
        env.fake.profile.insert(QStringLiteral("read_only"), readOnly);
        // Left out when empty, so that these rows test a profile without a purpose and not one
        // with an empty text.
        if (!purpose.isEmpty()) env.fake.profile.insert(QStringLiteral("purpose"), purpose);
        auto screen = profileOpenScreen(env);
        QTEST(screen->headerLine(), "line");
        QTEST(screen->noteText(), "note");
        // On a read-only page the consent box and the save button are not built at all, so looking
        // for them tells the two kinds of page apart.
        QCOMPARE(screen->findChild<QCheckBox*>(QStringLiteral("kp_consent")) != nullptr, !readOnly);
        QCOMPARE(screen->findChild<QWidget*>(QStringLiteral("kp_save")) != nullptr, !readOnly);
    }

    void readOnlyLocksEverything() {
        ProfileEnv env;
        env.fake.profile.insert(QStringLiteral("read_only"), true);
        auto screen = profileOpenScreen(env);
        // The profile's flag outranks the single fields: even one whose own "editable" is true is
        // locked, and no label keeps its star.
        for (const PersonalField& f : screen->data()->schema) {
            QVERIFY(screen->fieldLocked(f));
            QVERIFY(screen->editor(f.key)->isReadOnly());
            QVERIFY(!screen->fieldLabel(f).endsWith(QStringLiteral(" *")));
        }
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("kp_postal")));
        // The photo tile is still there on a read-only page, but a click on it must open nothing.
        // The events are processed before the list is checked, so that a push which was only
        // queued would be seen.
        QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("kp_photo_face")), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(ProfilePushRecorder::pages().isEmpty());
        // Documents still open, read-only.
        ProfilePushRecorder::autoCapture() = false;
        QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("kp_doc_drivers_license")), Qt::LeftButton);
        // The page may be opened from the event loop, so the case waits for it instead of
        // expecting it right after the click.
        QVERIFY(waitUntil([] { return ProfilePushRecorder::last<DocumentScreen>() != nullptr; }, 2000));
        DocumentScreen* doc = ProfilePushRecorder::last<DocumentScreen>();
        QVERIFY(doc->readOnly());
        QVERIFY(!doc->findChild<QWidget*>(QStringLiteral("kp_doc_submit")));
        // Nothing is being sent, so the page agrees to close; closingRefusedWhileBusy covers the
        // opposite.
        QVERIFY(doc->requestClose());
    }

    void consentMissingSendsNothing() {
        ProfileEnv env;
        auto screen = profileOpenScreen(env);
        QVERIFY(!screen->consented());
        // save() finishes without an exception here: a missing consent is answered with a hint on
        // the page, and the count below proves that no request left.
        runTask(screen->save());
        QCOMPARE(profileShownInfos(), QStringList{QStringLiteral("Please agree to the purpose before saving.")});
        QCOMPARE(env.count(QStringLiteral("POST"), QStringLiteral("free/profile/save")), 0);
    }

    void saveSendsEditableFieldsTrimmed() {
        ProfileEnv env;
        auto screen = profileOpenScreen(env);
        QCheckBox* box = screen->findChild<QCheckBox*>(QStringLiteral("kp_consent"));
        QVERIFY(box && box->isEnabled());
        // click() takes the same way as a person's click; setChecked() would not emit clicked().
        box->click();
        QVERIFY(screen->consented());
        screen->editor(QStringLiteral("phone"))->setText(QStringLiteral("  080-1111-2222 "));
        // setText() also works on a locked line edit, which lets the case plant a change that
        // save() has to leave out.
        screen->editor(QStringLiteral("name_kanji"))->setText(QStringLiteral("changed"));  // not editable
        runTask(screen->save());
        QCOMPARE(env.fake.saves.size(), 1);
        const QJsonObject personal = env.fake.saves.first().value(QStringLiteral("personal")).toObject();
        QVERIFY(!personal.contains(QStringLiteral("name_kanji")));
        QCOMPARE(personal.value(QStringLiteral("phone")).toString(), QStringLiteral("080-1111-2222"));
        // name_kanji is the one field that is not editable, so everything else in the schema goes
        // out, whether it was touched or not.
        QCOMPARE(personal.size(), screen->data()->schema.size() - 1);
        QCOMPARE(env.fake.saves.first().value(QStringLiteral("consent")), QJsonValue(true));
        QCOMPARE(profileShownInfos().last(), QStringLiteral("Saved"));
        // The reply's values are put back into every editor.
        QCOMPARE(screen->editor(QStringLiteral("name_kanji"))->text(), QString::fromUtf8("山田 太郎"));
        QCOMPARE(screen->editor(QStringLiteral("phone"))->text(), QStringLiteral("080-1111-2222"));
        QVERIFY(screen->consented());
        // Retried, because the page may be rebuilt a little later by the event loop. Once the
        // consent is stored, the box can no longer be changed.
        QTRY_VERIFY(!screen->findChild<QCheckBox*>(QStringLiteral("kp_consent"))->isEnabled());
    }

    void postalOneCandidate_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The look-up yields the label "P" + "C" + "T" = "PCT". An address that already begins
        // with it is kept, otherwise a second look-up would wipe the house number "1-2-3"; any
        // other text is replaced by the label.
        QTest::newRow("begins with the label") << QString::fromUtf8("PCT 1-2-3") << QString::fromUtf8("PCT 1-2-3");
        QTest::newRow("other address") << QString::fromUtf8("Elsewhere 9") << QString::fromUtf8("PCT");
        QTest::newRow("empty") << QString() << QString::fromUtf8("PCT");
    }
    void postalOneCandidate() {
        QFETCH(QString, before);
        ProfileEnv env;
        env.fake.postal.insert(QStringLiteral("4300933"),
                               QJsonArray{QJsonObject{{QStringLiteral("pref"), QStringLiteral("P")},
                                                      {QStringLiteral("city"), QStringLiteral("C")},
                                                      {QStringLiteral("town"), QStringLiteral("T")}}});
        auto screen = profileOpenScreen(env);
        // Typed in full width, so the case also covers the folding to "4300933" on the way from
        // the editor to the query.
        screen->editor(QStringLiteral("postal_code"))->setText(QString::fromUtf8("４３０－０９３３"));
        screen->editor(QStringLiteral("address"))->setText(before);
        runTask(screen->postal());
        QCOMPARE(env.server.lastRequest().queryValue(QStringLiteral("zip")), QStringLiteral("4300933"));
        QTEST(screen->editor(QStringLiteral("address"))->text(), "after");
    }

    void postalTwoCandidatesAndNone() {
        ProfileEnv env;
        env.fake.postal.insert(QStringLiteral("4980000"),
                               QJsonArray{QJsonObject{{QStringLiteral("pref"), QStringLiteral("A")}, {QStringLiteral("city"), QStringLiteral("B")}},
                                          QJsonObject{{QStringLiteral("pref"), QStringLiteral("C")}, {QStringLiteral("city"), QStringLiteral("D")}}});
        auto screen = profileOpenScreen(env);
        QStringList asked;
        // Unset at first, which stands for a dialog closed without a choice. The hook captures it
        // by reference, so setting it to 1 later changes the answer of the second look-up.
        std::optional<int> answer;
        setProfileChoiceHook([&](const QString& title, const QStringList& labels) {
            asked = QStringList{title} + labels;
            return answer;
        });
        screen->editor(QStringLiteral("postal_code"))->setText(QStringLiteral("498-0000"));
        screen->editor(QStringLiteral("address"))->setText(QStringLiteral("old"));
        runTask(screen->postal());
        QCOMPARE(asked, (QStringList{QStringLiteral("Choose the address"), QStringLiteral("AB"), QStringLiteral("CD")}));
        // Closing the dialog without a choice leaves the address as it was.
        QCOMPARE(screen->editor(QStringLiteral("address"))->text(), QStringLiteral("old"));
        // The answer is an index from zero into the labels, so 1 picks "CD".
        answer = 1;
        runTask(screen->postal());
        QCOMPARE(screen->editor(QStringLiteral("address"))->text(), QStringLiteral("CD"));
        // Unknown code: no address; a short one: the hint and no request.
        screen->editor(QStringLiteral("postal_code"))->setText(QStringLiteral("1111111"));
        // Seven digits are a well-formed code, so this one is really asked for and the empty
        // result comes from the server.
        runTask(screen->postal());
        QCOMPARE(profileShownInfos().last(), QStringLiteral("No address found for this postal code"));
        // Counted after the unknown code, so that its request is not mistaken for one caused by
        // the short code.
        const int before = env.server.requestCount();
        screen->editor(QStringLiteral("postal_code"))->setText(QStringLiteral("12"));
        runTask(screen->postal());
        QCOMPARE(profileShownInfos().last(), QStringLiteral("Enter the 7-digit postal code to fill in the address"));
        QCOMPARE(env.server.requestCount(), before);
    }

    void birthDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("initial");
        QTest::newRow("valid") << "1988-04-12" << QDate(1988, 4, 12);
        QTest::newRow("empty") << "" << QDate(1990, 1, 1);
        // A date that cannot be read is treated like an empty field: the dialog starts at 1
        // January 1990 and no error is shown.
        QTest::newRow("unreadable") << "12/04/88" << QDate(1990, 1, 1);
    }
    void birthDate() {
        QFETCH(QString, text);
        ProfileEnv env;
        auto screen = profileOpenScreen(env);
        QList<QDate> asked;
        // Stands in for the date dialog. It notes the three dates it was offered and answers with
        // a fixed day, so the editor's new text does not depend on the row.
        setProfileDateHook([&](const QDate& initial, const QDate& first, const QDate& last) -> std::optional<QDate> {
            asked = {initial, first, last};
            return QDate(2001, 3, 5);
        });
        screen->editor(QStringLiteral("birth_date"))->setText(text);
        runTask(screen->pickBirth());
        // Proves that the hook was called at all; at() below must not be used on an empty list.
        QCOMPARE(asked.size(), 3);
        QTEST(asked.at(0), "initial");
        QCOMPARE(asked.at(1), QDate(1920, 1, 1));
        QCOMPARE(asked.at(2), QDate::currentDate());
        // The picked date is written as year-month-day with leading zeros, the same form the field
        // reads back in the "valid" row.
        QCOMPARE(screen->editor(QStringLiteral("birth_date"))->text(), QStringLiteral("2001-03-05"));
        // The editor stays locked for typing, so the dialog is the way for a user to change the
        // date.
        QVERIFY(screen->editor(QStringLiteral("birth_date"))->isReadOnly());
    }

    void photoUploadKeepsTheLocalCopy() {
        ProfileEnv env;
        auto screen = profileOpenScreen(env);
        // The picker turns the queued colour into the picture, so its red value 0xE1, which is
        // 225, can serve below to recognise the local copy.
        ProfileTestPicker::queue().append(QColor(0xE1, 0x1D, 0x48));
        runTask(screen->takePhoto(QStringLiteral("face")));
        // The first flag asks for the camera instead of the gallery and the second for its front
        // side, so a face photo gives true, true.
        QCOMPARE(ProfileTestPicker::asked(), (QList<QPair<bool, bool>>{{true, true}}));
        QCOMPARE(env.fake.uploads.size(), 1);
        QCOMPARE(env.fake.uploads.first().first, QStringLiteral("face"));
        // Reloaded: the server now has a url, the tile still shows the local copy.
        QVERIFY(screen->data()->photos.first().url.has_value());
        QVERIFY(screen->localPhotos().contains(QStringLiteral("face")));
        // The colour may shift a little when the picture is compressed, so a red value from 220 to
        // 230 is accepted.
        QVERIFY(std::abs(screen->localPhoto(QStringLiteral("face")).pixelColor(10, 10).red() - 0xE1) < 6);
        QTRY_VERIFY(screen->findChild<QWidget*>(QStringLiteral("kp_photo_face")) != nullptr);
        // PrivateImage is the widget that fetches stored pictures. The tile having none shows that
        // it draws the local copy, although the reloaded record now has a url.
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("kp_photo_face"))->findChild<PrivateImage*>());
        QVERIFY(!screen->busy());
        // The picture left the private folder after its upload.
        QVERIFY(ProfileFiles::files().isEmpty());
        // The body photo asks for the rear camera.
        ProfileTestPicker::queue().append(QColor(0x10, 0x80, 0x40));
        runTask(screen->takePhoto(QStringLiteral("body")));
        QCOMPARE(ProfileTestPicker::asked().last(), (QPair<bool, bool>{true, false}));
    }

    void docTileLines_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<int>("days");  // -999: none
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("line");
        // This row sets a date, a day count within range and a note together, and the dated line
        // wins over the other two.
        QTest::newRow("expired") << "expired" << "2025-01-31" << 5 << "n" << true << "Expired (2025-01-31)";
        // Without a date the expired status alone gives no line of its own, and the day count is
        // used. Zero is still inside the range.
        QTest::newRow("expired without date") << "expired" << "" << 0 << "" << true << "Expires in 0 days";
        // Thirty days is the last count that is announced. With 31 in the next row the line falls
        // back to whether the document is required.
        QTest::newRow("thirty") << "approved" << "" << 30 << "" << true << "Expires in 30 days";
        QTest::newRow("thirty-one") << "approved" << "" << 31 << "" << false << "Optional";
        // A negative count is no longer announced, so the company's comment gets the line. It also
        // shows why the marker for "none" is -999: -1 is a real value.
        QTest::newRow("minus one rejected") << "rejected" << "" << -1 << "Blurred" << true << "Comment from your company: Blurred";
        // A rejection without a comment has nothing to show, so the line falls back to "Required".
        QTest::newRow("rejected no note") << "rejected" << "" << -999 << "" << true << "Required";
    }
    void docTileLines() {
        QFETCH(QString, status);
        QFETCH(QString, expires);
        QFETCH(int, days);
        QFETCH(QString, note);
        QFETCH(bool, required);
        ProfileEnv env;
        auto screen = profileOpenScreen(env);
        QJsonObject json{{QStringLiteral("type"), QStringLiteral("x")}, {QStringLiteral("status"), status}, {QStringLiteral("required"), required}};
        if (!expires.isEmpty()) json.insert(QStringLiteral("expires_on"), expires);
        // The key is left out for the marker, so the record has no day count instead of one of
        // -999.
        if (days != -999) json.insert(QStringLiteral("days_to_expire"), days);
        if (!note.isEmpty()) json.insert(QStringLiteral("review_note"), note);
        QTEST(screen->docLine(DocRecord::fromJson(json)), "line");
    }

    void ocrFrontOverwritesBackFills() {
        ProfileEnv env;
        // The number already has a stored value while the work restriction is empty, so one
        // reading of the back can show both halves of the rule.
        const DocRecord record = profileDoc(profileDocJson(
            QStringLiteral("residence_card"), QStringLiteral("missing"),
            QJsonArray{profileKey(QStringLiteral("number")), profileKey(QStringLiteral("work_restriction")),
                       profileKey(QStringLiteral("expires_on"), QStringLiteral("date"))},
            {}, QJsonObject{{QStringLiteral("number"), QStringLiteral("OLD")}},
            QJsonArray{QStringLiteral("front"), QStringLiteral("back")}));
        DocumentScreen page(env.ctx(), record, false);
        // The back only fills gaps: "OLD" stays, the empty restriction becomes "none", and
        // "unknown" has no editor and is ignored.
        page.applyRead(QStringLiteral("back"), {{QStringLiteral("number"), QStringLiteral("BACK")},
                                                {QStringLiteral("work_restriction"), QStringLiteral("none")},
                                                {QStringLiteral("unknown"), QStringLiteral("x")}});
        QCOMPARE(page.editor(QStringLiteral("number"))->text(), QStringLiteral("OLD"));
        QCOMPARE(page.editor(QStringLiteral("work_restriction"))->text(), QStringLiteral("none"));
        // The front is the leading side, so its reading replaces even a value that was already
        // there.
        page.applyRead(QStringLiteral("front"), {{QStringLiteral("number"), QStringLiteral("FRONT")}});
        QCOMPARE(page.editor(QStringLiteral("number"))->text(), QStringLiteral("FRONT"));
        // Holds just the keys whose editors a reading has really written. The number joins with
        // the front, not with the back, whose value was turned down.
        QCOMPARE(page.ocrKeys(), (QSet<QString>{QStringLiteral("number"), QStringLiteral("work_restriction")}));
        QCOMPARE(page.hintOf(QStringLiteral("number")), QStringLiteral("OCR"));
        // No reading touched this date field, so it still shows its example instead of the OCR
        // mark.
        QCOMPARE(page.hintOf(QStringLiteral("expires_on")), QStringLiteral("e.g. 2028-05-31"));
    }

    void captureReadsAndMasksMyNumber() {
        ProfileEnv env;
        // The reply carries the full number on purpose, so the masked text in the editor must be
        // the work of the page and not of the server.
        env.fake.ocr.insert(QStringLiteral("my_number_card/front"),
                            QJsonObject{{QStringLiteral("my_number_masked"), QStringLiteral("1234 5678 9012")},
                                        {QStringLiteral("name"), QStringLiteral("Ana")}});
        QJsonArray docs = env.fake.profile.value(QStringLiteral("documents")).toArray();
        const DocRecord record = DocRecord::fromJson(docs.at(1).toObject());
        // Gives the page a parent window, over which the recorder can place the capture page.
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* page = new DocumentScreen(env.ctx(), record, false, &window);
        page->resize(800, 600);
        page->show();
        QVERIFY(page->noticeTexts().last().startsWith(QStringLiteral("Take a photo of the FRONT")));
        // Neither a stored nor a sent front picture exists yet, and without one the document
        // cannot be submitted.
        QVERIFY(!page->canSubmit());
        ProfileTestPicker::queue().append(QColor(0x99, 0x66, 0x33));
        // One call covers the whole way: the capture page is pushed, the recorder takes and uses
        // the queued picture, and the page uploads it and fills in what was read.
        runTask(page->capture(QStringLiteral("front")));
        QCOMPARE(page->editor(QStringLiteral("my_number_masked"))->text(), QString(8, QChar(0x25CF)) + QStringLiteral("9012"));
        // Locked, so that no full number can be typed over the masked one.
        QVERIFY(page->editor(QStringLiteral("my_number_masked"))->isReadOnly());
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("kp_doc_date_my_number_masked")));
        QCOMPARE(page->hintOf(QStringLiteral("my_number_masked")), QStringLiteral("Your My Number is not stored (only the last 4 digits are shown)"));
        QCOMPARE(page->ocrNote().value_or(QString()), QStringLiteral("We read the document. Check it and fix anything that is different."));
        QVERIFY(page->sent().contains(QStringLiteral("front")));
        QVERIFY(page->hasLocalPhoto(QStringLiteral("front")));
        QVERIFY(page->canSubmit());
        // Once uploaded, the picture must be gone from the private folder; the page keeps its own
        // copy for display, as hasLocalPhoto showed.
        QVERIFY(ProfileFiles::files().isEmpty());
        const CaptureScreen* capture = ProfilePushRecorder::last<CaptureScreen>();
        Q_UNUSED(capture);
        // A reply that reads nothing: the side still counts as sent.
        ProfileTestPicker::queue().append(QColor(0x33, 0x66, 0x99));
        // With nothing left to read the upload still succeeds, and only the note changes to ask
        // for typing.
        env.fake.ocr.clear();
        runTask(page->capture(QStringLiteral("front")));
        QCOMPARE(page->ocrNote().value_or(QString()), QStringLiteral("We could not read it automatically. Please type it in."));
        // A child deleted by hand leaves its parent's list, so the window does not delete it a
        // second time.
        delete page;
    }

    void submitRule() {
        ProfileEnv env;
        const QJsonArray fields{profileKey(QStringLiteral("number")), profileKey(QStringLiteral("name")),
                                profileKey(QStringLiteral("license_class"), QStringLiteral("select"), {QStringLiteral("A"), QStringLiteral("B")})};
        const QJsonObject front{{QStringLiteral("front"), QStringLiteral("free/profile/file/x.jpg")}};
        const QJsonObject backOnly{{QStringLiteral("back"), QStringLiteral("free/profile/file/y.jpg")}};
        {
            // A document under review with its front picture stored can be sent again only after
            // something in it was changed.
            DocumentScreen inReview(env.ctx(), profileDoc(profileDocJson(QStringLiteral("drivers_license"), QStringLiteral("in_review"), fields, front,
                                                                          QJsonObject{{QStringLiteral("license_class"), QStringLiteral("C")}})),
                                    false);
            QVERIFY(!inReview.canSubmit());
            auto* combo = inReview.findChild<QComboBox*>(QStringLiteral("kp_doc_license_class"));
            QVERIFY(combo);
            QCOMPARE(combo->currentIndex(), -1);  // a stored value outside the options: nothing selected
            // keyClicks() goes through the editor's own input handling, which also emits
            // textEdited(); setText() would not.
            QTest::keyClicks(inReview.editor(QStringLiteral("number")), QStringLiteral("9"));
            QVERIFY(inReview.changed());
            QVERIFY(inReview.canSubmit());
        }
        {
            // A picture of the back does not stand in for the front, and a changed field does not
            // help either.
            DocumentScreen noFront(env.ctx(), profileDoc(profileDocJson(QStringLiteral("drivers_license"), QStringLiteral("missing"), fields, backOnly,
                                                                         {}, QJsonArray{QStringLiteral("front"), QStringLiteral("back")})),
                                   false);
            QVERIFY(!noFront.canSubmit());
            QTest::keyClicks(noFront.editor(QStringLiteral("number")), QStringLiteral("9"));
            QVERIFY(!noFront.canSubmit());
        }
        {
            // Read-only outranks everything else, although a front picture is stored here.
            DocumentScreen readOnly(env.ctx(), profileDoc(profileDocJson(QStringLiteral("drivers_license"), QStringLiteral("approved"), fields, front)), true);
            QVERIFY(!readOnly.canSubmit());
            QVERIFY(readOnly.editor(QStringLiteral("number"))->isReadOnly());
        }
        // Submitting sends every field trimmed, empty ones included, and closes with true.
        auto* page = new DocumentScreen(env.ctx(), profileDoc(profileDocJson(QStringLiteral("drivers_license"), QStringLiteral("missing"), fields, front)), false);
        // Fetched before submit(), because the page closes itself. The shared pointer keeps the
        // answer readable after the page is gone.
        std::shared_ptr<ProfileWait> result = page->result();
        page->editor(QStringLiteral("number"))->setText(QStringLiteral("  12 "));
        QVERIFY(page->canSubmit());
        runTask(page->submit());
        QCOMPARE(env.fake.confirms.size(), 1);
        // The number is trimmed from "  12 " to "12", and the name and the unselected class go out
        // as empty texts instead of being left out, so the server sees each field of the form.
        QCOMPARE(env.fake.confirms.first().value(QStringLiteral("values")).toObject(),
                 (QJsonObject{{QStringLiteral("number"), QStringLiteral("12")}, {QStringLiteral("name"), QString()},
                              {QStringLiteral("license_class"), QString()}}));
        QVERIFY(result->done());
        // True tells the opener that something was submitted, as opposed to a page that was just
        // closed.
        QCOMPARE(result->value().toBool(), true);
        QCOMPARE(profileShownInfos().last(), QStringLiteral("Submitted. Your company will review it."));
    }

    void closingRefusedWhileBusy() {
        ProfileEnv env;
        // The reply is held back for 600 ms, which keeps the page in its sending state long enough
        // for the checks below.
        env.fake.failures.insert(QStringLiteral("document/confirm"), Reply::json(QJsonObject{{QStringLiteral("ok"), true}}).after(600));
        // Created with new and without a parent, because the page deletes itself after closing;
        // the QPointer below watches for that.
        auto* page = new DocumentScreen(env.ctx(), profileDoc(profileDocJson(QStringLiteral("drivers_license"), QStringLiteral("missing"),
                                                                              QJsonArray{profileKey(QStringLiteral("number"))},
                                                                              QJsonObject{{QStringLiteral("front"), QStringLiteral("a.jpg")}})),
                                        false);
        page->resize(800, 600);
        page->show();
        QPointer<DocumentScreen> alive(page);
        std::shared_ptr<ProfileWait> result = page->result();
        // Not awaited, since runTask would return only after the page is done. The busy text is
        // checked right after this call with no event processed between, so submit() has to set it
        // before it first waits.
        fireAndForget(page->submit());
        QCOMPARE(page->busyText().value_or(QString()), QStringLiteral("Sending…"));
        QVERIFY(!page->requestClose());
        // The keyboard is a second way to close the page and must be refused just like
        // requestClose().
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(alive);
        QVERIFY(!result->done());
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("kp_doc_busy"))->isVisible());
        QVERIFY(waitUntil([&] { return result->done(); }, 5000));
        // The answer is given before the page is deleted, so the deletion needs a wait of its own.
        QVERIFY(waitUntil([&] { return alive.isNull(); }, 2000));
    }

    void guideShapes_data() {
        QTest::addColumn<int>("guide");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QRectF>("bounds");
        // The width decides here: 20 are left free on each side, so the card is 360 wide and 360 /
        // 1.586 = 226.99 high. Centred on y = 300, it begins at 186.51.
        QTest::newRow("card 400x600") << int(CaptureGuide::card) << QSizeF(400, 600)
                                      << QRectF(20, 300 - 360 / 1.586 / 2, 360, 360 / 1.586);
        // In a low area the height decides instead: 200 - 2 * 20 = 160, and the width follows as
        // 160 * 1.586 = 253.76, beginning at x = 73.12.
        QTest::newRow("card 400x200") << int(CaptureGuide::card) << QSizeF(400, 200) << QRectF(200 - 253.76 / 2, 20, 253.76, 160);
        // The oval is 0.56 * 400 = 224 wide and 1.32 * 224 = 295.68 high. Its centre lies above
        // the middle, at 0.44 * 600 = 264, so its top is at 116.16.
        QTest::newRow("face 400x600") << int(CaptureGuide::face) << QSizeF(400, 600) << QRectF(88, 264 - 147.84, 224, 295.68);
        // At 295.68 the oval would be higher than the area, so its height is held to 0.75 * 200 =
        // 150. The centre is 0.44 * 200 = 88, which puts the top at 13; the width stays 224.
        QTest::newRow("face short") << int(CaptureGuide::face) << QSizeF(400, 200) << QRectF(88, 88 - 75, 224, 150);
        // The figure is measured from 0.86 * 600 = 516, which leaves 42 above it. The outline is
        // 0.26 * 516 = 134.16 wide, and its three parts add up to 65.02 + 206.4 + 216.72 = 488.14
        // in height.
        QTest::newRow("body 400x600") << int(CaptureGuide::body) << QSizeF(400, 600)
                                      << QRectF(200 - 0.13 * 516, 42, 0.26 * 516, 1.05 * 0.12 * 516 + 0.4 * 516 + 0.42 * 516);
    }
    void guideShapes() {
        QFETCH(int, guide);
        QFETCH(QSizeF, area);
        QFETCH(QRectF, bounds);
        const QRectF got = GuidePainter::shape(CaptureGuide(guide), area).boundingRect();
        // Compared with a tolerance, because the expected values are rounded products and the
        // outline is computed in floating point.
        QVERIFY2(std::abs(got.x() - bounds.x()) < 0.05 && std::abs(got.y() - bounds.y()) < 0.05 &&
                     std::abs(got.width() - bounds.width()) < 0.05 && std::abs(got.height() - bounds.height()) < 0.05,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
        // Only a change of the guide or of the colour calls for a new drawing; an equal painter
        // does not.
        const GuidePainter a(CaptureGuide::card, Qt::blue);
        QVERIFY(!a.shouldRepaint(GuidePainter(CaptureGuide::card, Qt::blue)));
        QVERIFY(a.shouldRepaint(GuidePainter(CaptureGuide::face, Qt::blue)));
        QVERIFY(a.shouldRepaint(GuidePainter(CaptureGuide::card, Qt::red)));
        // Outside the outline is dimmed, inside it is not.
        QImage image(area.toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        GuidePainter(CaptureGuide(guide), Qt::blue).paint(p, area);
        // The painter has to be finished before the image's pixels are read.
        p.end();
        // The point 2,2 lies in the free margin of each row's outline. White has a red value of
        // 255, so anything below 200 means that the dimming was drawn there.
        QVERIFY(image.pixelColor(2, 2).red() < 200);
        // All outlines are centred from left to right, so the middle column at the height of the
        // outline's centre falls inside each of them and must still be pure white.
        QCOMPARE(image.pixelColor(int(area.width() / 2), int(bounds.center().y())), QColor(Qt::white));
    }

    void capturePage() {
        ProfileEnv env;
        // The case presses the buttons itself, so the recorder must not take a picture on its own.
        ProfilePushRecorder::autoCapture() = false;
        QWidget window;
        window.resize(800, 600);
        window.show();
        ProfileTestPicker::queue() = {QColor(Qt::red), QColor(Qt::green)};
        std::optional<std::optional<QString>> got;
        // The task is kept and not awaited yet, because it ends only when the page closes. The
        // page is looked up on the very next line, so open() must push it before it first waits.
        auto task = CaptureScreen::open(&window, env.ctx(), CaptureGuide::card, QStringLiteral("Card"), QStringLiteral("Hint"));
        CaptureScreen* page = ProfilePushRecorder::last<CaptureScreen>();
        QVERIFY(page);
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("kp_gallery")));
        QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("kp_gallery")), Qt::LeftButton);
        QTRY_VERIFY(page->photo().has_value());
        // The gallery button asks for neither the camera nor its front side, the opposite of a
        // face photo.
        QCOMPARE(ProfileTestPicker::asked().last(), (QPair<bool, bool>{false, false}));
        // The path is copied, because retake() throws the page's photo away and the file can only
        // be checked by name afterwards.
        const QString first = *page->photo();
        QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("kp_retake")) != nullptr);
        page->retake();
        QVERIFY(!QFile::exists(first));  // a discarded photo is deleted
        runTask(page->pick(true));
        QVERIFY(page->photo().has_value());
        const QString second = *page->photo();
        // Ends the pending task with the path of the second picture. From here on the file belongs
        // to the caller, which is why the case discards it itself.
        page->usePhoto();
        const std::optional<QString> path = runTask(std::move(task));
        QCOMPARE(path.value_or(QString()), second);
        ProfileFiles::discard(second);
        // Closed without a photo: none.
        auto closed = CaptureScreen::open(&window, env.ctx(), CaptureGuide::face, QStringLiteral("Face"), QStringLiteral("Hint"));
        // Closing must also end the task, with an empty optional, or the opener would wait
        // forever.
        ProfilePushRecorder::last<CaptureScreen>()->close();
        QVERIFY(!runTask(std::move(closed)).has_value());
    }

    void pictureCacheAndForeignAddresses() {
        ProfileEnv env;
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        env.fake.pictures.insert(QStringLiteral("a.png"), bytes);
        const QString path = QStringLiteral("free/profile/file/a.png");
        // The first widget for a path has to fetch the bytes, so its picture comes in only after
        // some turns of the event loop.
        auto first = std::make_unique<PrivateImage>(env.ctx(), path);
        QVERIFY(waitUntil([&] { return first->hasPicture(); }, 3000));
        QCOMPARE(env.transport->byteFetches(), 1);
        auto second = std::make_unique<PrivateImage>(env.ctx(), path);
        // Checked without any wait: for a path fetched before, the picture must be there as soon
        // as the widget is built, and the fetch count stays at 1.
        QVERIFY(second->hasPicture());
        QCOMPARE(env.transport->byteFetches(), 1);
        // The cache is static and shared by all these widgets. After it is emptied, the same path
        // has to be fetched again, which raises the count to 2.
        PrivateImage::clear();
        auto third = std::make_unique<PrivateImage>(env.ctx(), path);
        QVERIFY(waitUntil([&] { return third->hasPicture(); }, 3000));
        QCOMPARE(env.transport->byteFetches(), 2);
        // Another host's address is never fetched: the broken-picture icon.
        auto foreign = std::make_unique<PrivateImage>(env.ctx(), QStringLiteral("https://evil.example/x.png"));
        QVERIFY(waitUntil([&] { return foreign->failed(); }, 3000));
        // Still 2, so the foreign address failed without the transport being asked for its bytes.
        QCOMPARE(env.transport->byteFetches(), 2);
    }

    void privateFilesGoneAfterClose() {
        ProfileEnv env;
        auto screen = profileOpenScreen(env);
        // Left to itself, the recorder would use the picture at once. Here the page must stay open
        // with a picture taken but not yet used.
        ProfilePushRecorder::autoCapture() = false;
        ProfileTestPicker::queue().append(QColor(Qt::blue));
        // takePhoto() stays suspended while the capture page is open, so it is started and not
        // awaited.
        fireAndForget(screen->takePhoto(QStringLiteral("face")));
        CaptureScreen* page = ProfilePushRecorder::last<CaptureScreen>();
        QVERIFY(page);
        runTask(page->pick(true));
        QCOMPARE(ProfileFiles::files().size(), 1);
        const QFileInfo info(ProfileFiles::folder());
        // Of the folder's rights only three bits are looked at: reading by the group, and reading
        // and entering by others. All must be off, so the masked value has to equal an empty set;
        // the file is checked the same way below.
        QCOMPARE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), QFileDevice::Permissions());
        const QFileInfo file(ProfileFiles::folder() + QLatin1Char('/') + ProfileFiles::files().first());
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // The screen goes away in the middle of a capture. The capture page is a child of its
        // window and goes with it, and the picture that nobody used must be deleted as well.
        screen.reset();
        QVERIFY(ProfileFiles::files().isEmpty());
    }

    void gallery() {
        ProfileEnv env;
        env.fake = FakeProfileServer::demo();
        Gallery gallery;
        // Each page is drawn in both sizes, and the size is part of the file name, so the two
        // rounds do not overwrite each other.
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
            auto screen = profileOpenScreen(env, QStringLiteral("en"), size);
            // The header is waited for first, because profilePicturesIn() also holds for a page
            // that has no picture widgets yet.
            QTRY_VERIFY(screen->findChild<QWidget*>(QStringLiteral("kp_header")) != nullptr);
            QVERIFY(waitUntil([&] { return profilePicturesIn(screen.get()); }, 3000));
            gallery.save(screen.get(), QStringLiteral("profile_editable") + suffix);
            // Saves the content of the scroll area as well, so that the parts below the visible
            // edge can be looked at too.
            gallery.save(screen->area()->content(), QStringLiteral("profile_editable_whole") + suffix);
            ProfileData data = *screen->data();
            DocRecord myNumber = data.documents.at(1);
            DocumentScreen doc(env.ctx(), myNumber, false);
            doc.resize(size);
            doc.show();
            ProfileTestPicker::queue().append(QColor(0x88, 0x99, 0xAA));
            // Planted before the capture that needs it. The number is given in full, so the saved
            // image also shows the masking.
            env.fake.ocr.insert(QStringLiteral("my_number_card/front"),
                                QJsonObject{{QStringLiteral("my_number_masked"), QStringLiteral("1234-5678-9012")},
                                            {QStringLiteral("name"), QStringLiteral("Yamada Taro")}});
            runTask(doc.capture(QStringLiteral("front")));
            QCoreApplication::processEvents();
            gallery.save(&doc, QStringLiteral("document_my_number") + suffix);
            gallery.save(doc.findChild<QScrollArea*>()->widget(), QStringLiteral("document_my_number_whole") + suffix);
            DocumentScreen rejected(env.ctx(), data.documents.at(2), false);
            rejected.resize(size);
            rejected.show();
            QVERIFY(waitUntil([&] { return profilePicturesIn(&rejected); }, 3000));
            gallery.save(&rejected, QStringLiteral("document_rejected") + suffix);
            for (const auto& [guide, name] : {std::pair{CaptureGuide::face, "face"}, std::pair{CaptureGuide::body, "body"},
                                              std::pair{CaptureGuide::card, "card"}}) {
                // Built directly and not pushed, as only its look matters; no picture is taken, so
                // the guide is what gets drawn.
                CaptureScreen capture(env.ctx(), guide, QStringLiteral("Capture"), env.ctx().s().t(QStringLiteral("guide_card")));
                capture.resize(size);
                capture.show();
                QCoreApplication::processEvents();
                gallery.save(&capture, QStringLiteral("capture_") + QLatin1String(name) + suffix);
            }
        }
        // Changed only after the loop, because each screen loads from env.fake when it opens and
        // the editable ones had to be drawn first.
        env.fake.profile.insert(QStringLiteral("read_only"), true);
        env.fake.profile.insert(QStringLiteral("source"), QStringLiteral("dorvex"));
        auto ro = profileOpenScreen(env, QStringLiteral("ja"), QSize(800, 600));
        QVERIFY(waitUntil([&] { return profilePicturesIn(ro.get()); }, 3000));
        gallery.save(ro.get(), QStringLiteral("profile_read_only_ja_800x600"));
        gallery.save(ro->area()->content(), QStringLiteral("profile_read_only_ja_whole"));
        // The images are not compared with anything. The case fails when a page does not come up
        // or when no image was written; the look is left to the reader.
        QVERIFY(!gallery.written().isEmpty());
    }
};

QUILTA_TEST(ProfileScreensTest)
#include "test_profile_screens.moc"
