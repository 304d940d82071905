// The composer's widgets offscreen: the recipient field's chips and keys, the suggestions, the
// small controls, the body drawn from the model, the whole page and the schedule dialog as PNGs
// (under $QUILTA_GALLERY_DIR when set).
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/widgets/common.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/screens/compose/schedule_dialog.h"
#include "mail/widgets/compose_controls.h"
#include "mail/widgets/recipient_field.h"
#include "mail/widgets/rich_body_edit.h"
#include "mail/mail_home_env.h"
#include "support/test_registry.h"
#include "support/replies_taken.h"
#include "support/wait_until.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace lettra;
using quilta::test::MailHomeEnv;
using quilta::test::RepliesTaken;
using quilta::test::waitUntil;

namespace {

struct ComposeUiEnv : MailHomeEnv {
    explicit ComposeUiEnv(const QJsonObject& me = {}) {
        loadMailbox(inboxRows(1), me);
        start();
        backend.contacts.clear();
        // The count matters to the suggestion test: "ana" matches all eleven, more than the menu
        // offers, "ana1" matches two (ana1 and ana10) and "ana10" just one.
        for (int i = 0; i < 11; ++i)
            backend.contacts.append(QJsonObject{{QStringLiteral("email"), QStringLiteral("ana%1@x.test").arg(i)},
                                                {QStringLiteral("name"), QStringLiteral("Ana %1").arg(i)}});
    }
    // The message bar is reached through a static accessor and outlives this environment, so a
    // notice left on it would show up in the next test.
    ~ComposeUiEnv() { MailMessageBar::I().resetForTest(); }
};

// Pictures for people to look at: under $QUILTA_GALLERY_DIR when set, else a temporary directory.
struct ComposeGallery {
    // Removed together with the gallery, so without the variable the pictures last only as long as
    // the test.
    QTemporaryDir temp;
    QString dir = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    void save(QWidget* w, const QString& name) {
        // Lets pending layout and show events run first, so the grab has the widgets at their
        // final places.
        QCoreApplication::processEvents();
        const QString base = dir.isEmpty() ? temp.path() : dir;
        QDir().mkpath(base);
        // QVERIFY returns from this helper only: a picture that can't be written marks the test
        // failed, but the calling test goes on.
        QVERIFY(w->grab().save(base + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

// Sends a press and a release straight to the widget, because QTest::keyClick has no way to set
// the auto-repeat flag. sendEvent delivers before it returns, so the effect can be checked on the
// next line.
void composeKey(QWidget* w, Qt::Key key, bool repeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(w, &release);
}

}  // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data supplies the rows
// for the slot of the same name.
class MailComposeUiTest : public QObject {
    Q_OBJECT
private slots:
    // Walks one field through its ways to end an address (semicolon, Return, comma), then through
    // a refused entry and the Backspace rules. The steps build on each other: the chips made at
    // the top are the ones removed at the end.
    void fieldChipsAndKeys() {
        ComposeUiEnv env;
        RecipientController c;
        int changes = 0;
        // Declared after the controller and the counter, so it is destroyed before them and takes
        // the field, its child, along while both still exist.
        QWidget host;
        host.resize(600, 200);
        auto* field = new RecipientField(c, {QStringLiteral("To"), false, {}, [&changes] { ++changes; }}, env.state(), &host);
        field->setGeometry(0, 0, 600, 120);
        host.show();
        // The semicolon ends the address and is swallowed: the chip appears and the input is empty
        // again.
        QTest::keyClicks(field->input(), QStringLiteral("a@x.test;"));
        QCOMPARE(field->chipTexts(), QStringList{QStringLiteral("a@x.test")});
        QCOMPARE(field->input()->text(), QString());
        QTest::keyClicks(field->input(), QStringLiteral("Dud <b@x.test>"));
        composeKey(field->input(), Qt::Key_Return);
        // A chip shows the display name when the entry has one, and the address otherwise.
        QCOMPARE(field->chipTexts(), (QStringList{QStringLiteral("a@x.test"), QStringLiteral("Dud")}));
        // "nope" is no address, so the comma makes no chip. The text stays for correction, without
        // the comma, and a note names it.
        QTest::keyClicks(field->input(), QStringLiteral("nope,"));
        QCOMPARE(field->invalidText(), L::t(QStringLiteral("app_cp_invalid_addr"), {{QStringLiteral("a"), QStringLiteral("nope")}}));
        QCOMPARE(field->input()->text(), QStringLiteral("nope"));
        QTest::keyClick(field->input(), Qt::Key_X);
        QCOMPARE(field->invalidText(), QString());  // the next edit clears the note
        // Backspace with text only deletes text; on an empty input a key-down removes one chip,
        // auto-repeats none.
        composeKey(field->input(), Qt::Key_Backspace);
        // The input held "nopex" after the X above, so one Backspace takes off only that letter.
        QCOMPARE(field->input()->text(), QStringLiteral("nope"));
        // QLineEdit::clear() does not emit textEdited, the signal for typing, so the controller's
        // own input is emptied as well.
        field->input()->clear();
        c.setInput({});
        // An auto-repeated press stands for a held key: someone deleting text with it must not go
        // on to lose recipients, so both chips stay.
        composeKey(field->input(), Qt::Key_Backspace, true);
        QCOMPARE(c.recipients().size(), 2);
        composeKey(field->input(), Qt::Key_Backspace);
        // The last chip, "Dud", goes first.
        QCOMPARE(field->chipTexts(), QStringList{QStringLiteral("a@x.test")});
        QVERIFY(changes > 0);
        field->setFieldEnabled(false);
        QVERIFY(!field->input()->isEnabled());
    }

    // Drives the search delay by hand: a search starts 180 ms after the last key, and searchSeq
    // counts the searches started.
    void suggestionsNewestOnly() {
        ComposeUiEnv env;
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        RecipientController c;
        QWidget host;
        host.resize(600, 500);
        auto* field = new RecipientField(c, {QStringLiteral("To"), false, {}, [] {}}, env.state(), &host);
        field->setGeometry(0, 0, 600, 60);
        host.show();
        // Created before the first key is typed, so it is already there when the first search goes
        // out.
        RepliesTaken replies(env.servers.mail());
        QTest::keyClicks(field->input(), QStringLiteral("ana"));
        clock.advance(179);
        // One millisecond short of the delay nothing has started; the next one starts search 1.
        QCOMPARE(field->searchSeq(), 0);
        clock.advance(1);
        QCOMPARE(field->searchSeq(), 1);
        QVERIFY(waitUntil([field] { return field->menuShown(); }, 5000));
        // All eleven contacts match, but the list stops at eight.
        QCOMPARE(field->suggestions().size(), 8);
        QCOMPARE(env.mailCalls(QStringLiteral("contacts")).last().queryValue(QStringLiteral("q")), QStringLiteral("ana"));
        // Index 2 is "Ana 2", as the matches keep the order of the contacts. Picking makes the
        // chip, closes the menu and empties the input in one go.
        field->pick(field->suggestions().at(2));
        QCOMPARE(field->chipTexts(), QStringList{QStringLiteral("Ana 2")});
        QVERIFY(!field->menuShown());
        QCOMPARE(field->input()->text(), QString());
        // A search that a newer one overtook never shows.
        QTest::keyClicks(field->input(), QStringLiteral("ana1"));
        clock.advance(180);
        QTest::keyClicks(field->input(), QStringLiteral("0"));
        // Search 2 asked for "ana1", which two contacts match, and search 3 asks for "ana10",
        // which one matches. The number of suggestions therefore tells whose answer is on show.
        clock.advance(180);
        QCOMPARE(field->searchSeq(), 3);
        QVERIFY(waitUntil([field] { return field->menuShown(); }, 5000));
        QVERIFY(replies.waitAll());  // the overtaken search's answer too
        QCOMPARE(field->suggestions().size(), 1);
        QCOMPARE(field->suggestions().first().email, QStringLiteral("ana10@x.test"));
        // Picking one already present adds nothing.
        field->pick(Contact::fromJson(QJsonObject{{QStringLiteral("email"), QStringLiteral("ANA2@x.test")}}));
        QCOMPARE(c.recipients().size(), 1);
        quilta::Clock::setForTest(nullptr);
    }

    // Enter ends the typing: neither a waiting search nor one on its way opens the menu later,
    // where the next click would land on it.
    void noLateMenuAfterEnter() {
        ComposeUiEnv env;
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        RecipientController c;
        QWidget host;
        host.resize(600, 500);
        auto* field = new RecipientField(c, {QStringLiteral("To"), false, {}, [] {}}, env.state(), &host);
        field->setGeometry(0, 0, 600, 60);
        host.show();
        RepliesTaken replies(env.servers.mail());
        // Before the search starts.
        QTest::keyClicks(field->input(), QStringLiteral("ana1@x.test"));
        QTest::keyClick(field->input(), Qt::Key_Return);
        // Well past the 180 ms delay, so a search still waiting would have started by now.
        clock.advance(400);
        QCOMPARE(env.mailCalls(QStringLiteral("contacts")).size(), 0);
        // With the search on its way.
        QTest::keyClicks(field->input(), QStringLiteral("ana2@x.test"));
        // Compared with its value just before, so this half does not depend on what the first half
        // did to the counter.
        const int before = field->searchSeq();
        clock.advance(180);
        QCOMPARE(field->searchSeq(), before + 1);
        QTest::keyClick(field->input(), Qt::Key_Return);
        // The request must have reached the server and its answer must be back before the menu is
        // checked; otherwise the check would pass merely because nothing had arrived yet.
        QVERIFY(waitUntil([&] { return env.mailCalls(QStringLiteral("contacts")).size() == 1; }, 5000));
        QVERIFY(replies.waitAll());
        QVERIFY(!field->menuShown());
        // Looks at the menu widgets themselves too, by object name, besides the field's own word
        // that none is shown.
        for (QWidget* menu : host.findChildren<QWidget*>(QStringLiteral("lettra-recipient-menu"))) QVERIFY(!menu->isVisible());
        QCOMPARE(field->chipTexts().size(), 2);
        quilta::Clock::setForTest(nullptr);
    }

    // The small drawn parts by their numbers, with no mail home behind them.
    void smallControls() {
        CcToggle t(QStringLiteral("Cc"), false);
        QCOMPARE(t.labelColor(), mailColor(lettraTheme().tokens.muted));
        t.setOn(true);
        QCOMPARE(t.labelColor(), mailColor(lettraTheme().tokens.accent));
        // Dashes are 3 long with gaps of 3, given as start and end. At width 10 the next dash
        // would start at 12, beyond the end; at width 14 it starts there and is cut to 12..14.
        QCOMPARE(DashedLine::dashes(10), (QList<std::pair<int, int>>{{0, 3}, {6, 9}}));
        QCOMPARE(DashedLine::dashes(14), (QList<std::pair<int, int>>{{0, 3}, {6, 9}, {12, 14}}));
        FmtButton b({QStringLiteral("B"), {}, true}, QStringLiteral("Bold (Ctrl+B)"));
        QCOMPARE(b.size(), QSize(34, 30));
    }

    // Checks both directions between model and editor: typing and Ctrl+B reach the model, and the
    // model's changes come back into the editor's text.
    void bodyDrawnFromTheModel() {
        RichBodyController model;
        RichBodyEdit edit(model);
        edit.resize(400, 200);
        edit.show();
        QTest::keyClicks(&edit, QStringLiteral("plain "));
        QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(&edit, QStringLiteral("bold"));
        QCOMPARE(model.text(), QStringLiteral("plain bold"));
        QCOMPARE(model.toHtml(), QStringLiteral("plain <b>bold</b>"));
        // The bold is looked for in the block layout's format ranges, not in the document's own
        // character formats. "plain " is six characters, so the one range starts at 6.
        const QList<QTextLayout::FormatRange> f = edit.document()->firstBlock().layout()->formats();
        QCOMPARE(f.size(), 1);
        QCOMPARE(f.first().start, 6);
        QCOMPARE(f.first().format.fontWeight(), int(QFont::Bold));
        // The model's own rewrites reach the editor.
        model.setSelection(0, 10);
        model.toggleList(true);
        QCOMPARE(edit.toPlainText(), QStringLiteral("1. plain bold"));
        // The caret is put at the end of the line first, so the "!" lands after "bold" wherever
        // the rewrite left it.
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClicks(&edit, QStringLiteral("!"));
        QCOMPARE(model.text(), QStringLiteral("1. plain bold!"));
        QCOMPARE(model.flags().last(), 1);
    }

    // An empty `url` means the answer gives no link.
    void linkCompletion_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("url");
        QTest::newRow("bare") << "docs/page" << "https://docs/page";
        // A known scheme is recognised in any case and kept as typed.
        QTest::newRow("http in capitals") << "HTTP://docs/page" << "HTTP://docs/page";
        // The dialog's prefill with nothing after it counts as no answer, once the spaces are
        // trimmed.
        QTest::newRow("prefill alone") << " https:// " << "";
        QTest::newRow("empty") << "" << "";
        // Schemes the reader refuses are refused here too.
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("script in capitals") << " JavaScript:void(0)" << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("mail address") << "mailto:bo@x.test" << "mailto:bo@x.test";
        QTest::newRow("host and port") << "intranet:8080/plan" << "https://intranet:8080/plan";
    }
    void linkCompletion() {
        QFETCH(QString, answer);
        QFETCH(QString, url);
        const std::optional<QString> got = ComposeScreen::completeLink(answer);
        // No value and an empty string count alike, which lets the rows use "" for a refusal.
        QCOMPARE(got.value_or(QString()), url);
    }

    // Builds a reply to all with everything the page can show at once (quote, formatting, files,
    // signature, a refused address), checks how it was filled in and saves the picture.
    void composerPage() {
        ComposeUiEnv env(QJsonObject{{QStringLiteral("signature"), QStringLiteral("<p>Ana Silva<br>Harbourline</p>")}});
        ComposeGallery gallery;
        ComposeParams p;
        MailMessage m;
        m.subject = QStringLiteral("Quarterly plan");
        m.fromName = QStringLiteral("Bea Lima");
        m.fromAddr = QStringLiteral("bea@x.test");
        // The sender goes to To and this other recipient makes the Cc row visible; Bcc has nobody
        // and stays hidden.
        m.allRecipients = {QStringLiteral("caio@x.test")};
        p.message = m;
        p.mode = ComposeMode::replyAll;
        p.quotedHtml = QStringLiteral("<p>On Monday Bea wrote:</p><p>line one</p><p>line two</p><p>line three</p><p>line four</p>");
        p.html = QStringLiteral("Thanks, <b>agreed</b>. See <a href=\"https://x.test/plan\">the plan</a>.");
        p.attachments = {{QStringLiteral("plan-q1.pdf"), 1234567, QStringLiteral("/tmp/plan-q1.pdf")},
                         {QStringLiteral("a very long spreadsheet name for the budget.xlsx"), 20480, QStringLiteral("/tmp/b.xlsx")}};
        ComposeScreen page(env.state(), p);
        page.resize(1280, 800);
        page.show();
        QVERIFY(!page.isReadOnlyPage());
        QCOMPARE(page.toField()->chipTexts(), QStringList{QStringLiteral("Bea Lima")});
        QVERIFY(page.ccField()->isVisible());
        QVERIFY(!page.bccField()->isVisible());
        // Also leaves the refused entry and its note on the page for the picture.
        QTest::keyClicks(page.toField()->input(), QStringLiteral("nope,"));
        QVERIFY(!page.toField()->invalidText().isEmpty());
        // "Thanks, " is eight characters, so "agreed" covers 8 to 14 and the selection 10 to 12
        // lies inside the bold. Button 0 lights up and button 1 does not.
        page.state()->body().setSelection(10, 12);
        QVERIFY(page.fmtButton(0)->active());
        QVERIFY(!page.fmtButton(1)->active());
        // Folded, the quote shows three of its five paragraphs, hence two line breaks, and ends in
        // an ellipsis.
        QCOMPARE(page.quoteShown().count(QLatin1Char('\n')), 2);
        QVERIFY(page.quoteShown().endsWith(QStringLiteral("\u2026")));
        page.state()->flipQuote();
        QVERIFY(!page.quoteShown().endsWith(QStringLiteral("\u2026")));
        // Folds the quote again, so the picture shows the page as it opens.
        page.state()->flipQuote();
        auto* sig = page.findChild<QLabel*>(QStringLiteral("lettra-compose-signature"));
        QVERIFY(sig);
        // Dash, dash, space and line break is the customary mark before a mail signature; the
        // space belongs to it.
        QVERIFY(sig->text().startsWith(QStringLiteral("-- \n")));
        // The signature is shown in a label of its own and must not be part of the body the user
        // edits.
        QVERIFY(!page.state()->bodyText().contains(QStringLiteral("Harbourline")));
        gallery.save(&page, QStringLiteral("compose_reply_all"));
        QSignalSpy closed(&page, &ComposeScreen::closed);
        page.requestClose();  // not empty: asks first
        QVERIFY(waitUntil([] { return MailConfirm::current() != nullptr; }, 2000));
        // Cancel keeps the page: the question goes and `closed` is not emitted.
        MailConfirm::current()->cancelButton()->click();
        QCOMPARE(closed.size(), 0);
    }

    // The page's parts whole and in order: the Subject line with its bottom rule and its text
    // off the edge, the attached files above the signature, a recipient's address uncut where
    // the row has room, and the Close question saying before the choice that a draft keeps no
    // attached files.
    void composerPartsWholeAndInOrder() {
        ComposeUiEnv env(QJsonObject{{QStringLiteral("signature"), QStringLiteral("<p>Ana Silva<br>Harbourline</p>")}});
        ComposeParams p;
        p.to = QStringLiteral("newperson@example.com");
        p.subject = QStringLiteral("Wharf");
        p.attachments = {{QStringLiteral("plan-q1.pdf"), 1234567, QStringLiteral("/tmp/plan-q1.pdf")}};
        ComposeScreen page(env.state(), p);
        page.resize(1280, 800);
        page.show();
        QCoreApplication::processEvents();

        // Compares the text as drawn, since an address cut to fit would show only there.
        QCOMPARE(page.toField()->drawnChipTexts(), QStringList{QStringLiteral("newperson@example.com")});

        auto* subject = page.findChild<QLineEdit*>(QStringLiteral("lettra-compose-subject"));
        QVERIFY(subject);
        const QImage shot = subject->grab().toImage();
        const QColor rule = mailColor(lettraTheme().tokens.divider);
        // The grabbed image is measured in device pixels, so logical distances below are
        // multiplied by this ratio.
        const int dpr = int(subject->devicePixelRatioF());
        const QColor bottom = shot.pixelColor(shot.width() / 2, shot.height() - 1);
        // Allows a small difference per colour channel instead of asking for the exact divider
        // colour.
        QVERIFY2(qAbs(bottom.red() - rule.red()) < 8 && qAbs(bottom.green() - rule.green()) < 8 && qAbs(bottom.blue() - rule.blue()) < 8,
                 qPrintable(bottom.name()));
        // The first inked column of the text stands off the left edge.
        const QColor ink = mailColor(lettraTheme().tokens.text);
        // Stays -1 when no ink is found, which fails the check below as surely as ink too near the
        // edge.
        int firstInk = -1;
        // Goes column by column from the left; the break leaves only the inner loop, and the
        // `firstInk < 0` condition ends the outer one. The rows stop one logical pixel short of
        // the bottom, so the rule is not taken for text.
        for (int x = 0; x < shot.width() && firstInk < 0; ++x)
            for (int y = 0; y < shot.height() - dpr; ++y) {
                const QColor c = shot.pixelColor(x, y);
                // Near the text colour's lightness and almost opaque: close enough to count
                // softened letter edges.
                if (qAbs(c.lightness() - ink.lightness()) < 60 && c.alpha() > 200) {
                    firstInk = x;
                    break;
                }
            }
        QVERIFY(firstInk >= 4 * dpr);

        auto* sig = page.findChild<QLabel*>(QStringLiteral("lettra-compose-signature"));
        auto* chip = page.findChild<QFrame*>(QStringLiteral("lettra-compose-att"));
        QVERIFY(sig && chip);
        // Both positions are mapped to the page, since y values relative to different parents
        // could not be compared.
        QVERIFY(chip->mapTo(&page, QPoint(0, 0)).y() < sig->mapTo(&page, QPoint(0, 0)).y());

        page.requestClose();
        QVERIFY(waitUntil([] { return MailConfirm::current() != nullptr; }, 2000));
        QStringList texts;
        for (QLabel* l : MailConfirm::current()->findChildren<QLabel*>()) texts.append(l->text());
        // On failure the message lists every label of the question, joined by bars, to show what
        // it said instead.
        QVERIFY2(texts.contains(L::t(QStringLiteral("cp_close_m_files"))), qPrintable(texts.join(QLatin1Char('|'))));
        MailConfirm::current()->cancelButton()->click();
    }

    // With nothing entered there is nothing to lose: the page closes with no question answered,
    // and no draft request goes out.
    void emptyComposerClosesWithoutAsking() {
        ComposeUiEnv env;
        ComposeScreen page(env.state(), {});
        page.resize(900, 700);
        page.show();
        QSignalSpy closed(&page, &ComposeScreen::closed);
        page.requestClose();
        QVERIFY(waitUntil([&] { return closed.size() == 1; }, 5000));
        QCOMPARE(closed.first().first().toBool(), false);
        QCOMPARE(env.mailRequests(QStringLiteral("draft")), 0);
    }

    void readOnlyPage() {
        ComposeUiEnv env(QJsonObject{{QStringLiteral("readOnlyAccounts"), QJsonArray{QStringLiteral("ana@x.test")}}});
        ComposeParams p;
        p.mode = ComposeMode::forward;
        ComposeScreen page(env.state(), p);
        QVERIFY(page.isReadOnlyPage());
        // A read-only page has no To field at all, so toField() is null there and callers must
        // check before using it.
        QVERIFY(!page.toField());
    }

    // The quick chips show the chosen moment, one at a time: a click does not flip a chip by
    // itself (several stayed highlighted at once), and a chip that is only an action (no
    // choice behind it) never stays highlighted.
    // On a Sunday "tomorrow 08:00" and "Monday 08:00" are one moment: only the chip taken shows.
    void chipsShowWhatTheScreenChose_data() {
        QTest::addColumn<QDate>("today");
        QTest::newRow("wednesday") << QDate(2026, 12, 16);
        QTest::newRow("saturday") << QDate(2026, 12, 19);
        QTest::newRow("sunday") << QDate(2026, 12, 20);
    }
    void chipsShowWhatTheScreenChose() {
        QFETCH(QDate, today);
        ComposeUiEnv env;
        // Ten in the morning, so today's 08:00 is past and the 08:00 chips lie on later days.
        const QDateTime now(today, QTime(10, 0));
        env.useManualClock(now.toMSecsSinceEpoch());
        // Declared after the environment, so it runs first and takes the manual clock out of use
        // before the environment goes, also when a failed check returns early.
        const auto realClock = qScopeGuard([] { quilta::Clock::setForTest(nullptr); });
        // Opens with a moment a week ahead at 10:00, which no quick chip stands for, so none
        // starts highlighted.
        ScheduleDialog dlg(nullptr, now.addSecs(7 * 24 * 3600), L::t(QStringLiteral("sch_btn")), L::t(QStringLiteral("sch_title")));
        dlg.show();
        QList<KChip*> chips;
        for (int i = 0; i < 3; ++i) chips.append(dlg.findChild<KChip*>(QStringLiteral("lettra-schedule-quick-%1").arg(i)));
        // Gives the indexes of all highlighted chips, so a second one left on shows up as well as
        // a missing one.
        const auto checkedOnes = [&chips] {
            QList<int> on;
            for (int i = 0; i < chips.size(); ++i)
                if (chips.at(i)->isChecked()) on.append(i);
            return on;
        };
        QCOMPARE(checkedOnes(), QList<int>{});
        // The repeated 1 checks that clicking a highlighted chip leaves it on. The steps from 2 to
        // 1 and back matter on the Sunday row, where both are the same moment and only the click
        // tells them apart.
        for (const int i : {0, 2, 1, 1, 2}) {
            QTest::mouseClick(chips.at(i), Qt::LeftButton);
            QCOMPARE(checkedOnes(), QList<int>{i});
        }
        dlg.setChosen(dlg.moments().tomorrow8);  // a moment given: the first chip that is it
        // On the Sunday row chip 2 was highlighted and stands for this same moment, yet the
        // highlight moves to chip 1: a moment set from code does not remember the click.
        QCOMPARE(checkedOnes(), QList<int>{1});
        dlg.setChosen(now.addSecs(2 * 3600));
        QCOMPARE(checkedOnes(), QList<int>{});
        // A chip on its own, with no dialog to set its state: the click must leave it unchecked.
        KChip action(QStringLiteral("Copy"));
        action.show();
        QTest::mouseClick(&action, Qt::LeftButton);
        QVERIFY(!action.isChecked());
    }

    void scheduleDialogPicture() {
        ComposeUiEnv env;
        ComposeGallery gallery;
        const QDateTime now = QDateTime::currentDateTime();
        ScheduleDialog dlg(nullptr, now.addSecs(3600), L::t(QStringLiteral("sch_btn")), L::t(QStringLiteral("sch_title")),
                           L::t(QStringLiteral("app_sch_no_att")));
        dlg.show();
        dlg.takeQuick(1);
        // Compared with the dialog's own moments instead of a fixed date, because this test runs
        // on the real clock.
        QCOMPARE(dlg.chosen(), dlg.moments().tomorrow8);
        gallery.save(&dlg, QStringLiteral("compose_schedule_dialog"));
    }
};

// Registers the class with the test runner. The .moc include after it is needed because a Q_OBJECT
// class is defined in this .cpp.
QUILTA_TEST(MailComposeUiTest)
#include "test_mail_compose_ui.moc"
