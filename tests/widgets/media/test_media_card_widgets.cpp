// The file card, the placeholder of media not downloaded yet and the waveform views, driven
// offscreen against the fake media host over loopback.
#include "media_card_env.h"
#include "support/test_registry.h"

#include "core/media/file_card_facts.h"
#include "widgets/media/attachment_card.h"
#include "widgets/media/blurred_media_placeholder.h"
#include "widgets/media/scan_view.h"
#include "widgets/media/waveform_bars.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>

using namespace quilta;
using namespace quilta::test;

namespace {

// A "danger" verdict gets one reason, so the card and its question are also exercised with a
// reasons list that is not empty.
std::optional<AttachmentScan> cardVerdict(const QString& status) {
    QJsonObject json{{"status", status}};
    if (status == QLatin1String("danger")) json.insert("reasons", QJsonArray{QJsonObject{{"code", "macro"}}});
    return AttachmentScan::fromJson(json);
}

// Delivers the event directly and returns when the widget has handled it, so the result can be
// checked on the next line. The position may lie outside the widget, as in a drag past its edge.
// Pass in buttons what is held after the event: the left button for press and move, none for
// release.
void sendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

}  // namespace

// Each test builds its own MediaCardEnv, which supplies the fake host, the window and the folder
// of saved files. Request and job counts are compared as absolute numbers, so counts carried over
// from an earlier test would break them.
class AttachmentCardTest : public QObject {
    Q_OBJECT
private slots:
    void pdfGetsItsThumbnailAndRebuiltCardShowsItAtOnce();
    void noThumbnailFetched_data();
    void noThumbnailFetched();
    void heightIsKnownBeforeTheCard_data();
    void heightIsKnownBeforeTheCard();
    void newParametersRestartOnlyForAnotherFile();
    void downloadButtonNeedsAnAddress();
    void secondPressWhileBusyStartsNothing();
    void warnCancelOpensAndSavesNothing();
    void warnConfirmedAsksOnceAndSaves();
    void dangerSavesFromAcknowledgedAddress();
    void removedDuringDownloadIsLeftAlone();
};

void AttachmentCardTest::pdfGetsItsThumbnailAndRebuiltCardShowsItAtOnce() {
    MediaCardEnv f;
    const QByteArray pdf = makeCardPdf();
    f.media.addFile("r.pdf", pdf, "application/pdf");
    AttachmentCardParams params{f.media.plainUrl("r.pdf"), "Quarterly report.pdf", "application/pdf", pdf.size()};
    auto* card = f.add(new AttachmentCard(params));
    QCOMPARE(card->previewHeight(), AttachmentCard::kPreviewTall);
    const int height = card->sizeHint().height();
    // A list can reserve space from estimatedHeight(params) without building the card. The
    // estimate must equal the real size hint, or rows would jump when the card appears.
    QCOMPARE(height, AttachmentCard::estimatedHeight(params));
    // The event loop has not run since the constructor, so the fetch cannot have finished. This
    // proves that the height above was measured without the thumbnail.
    QVERIFY(!card->thumbnailShown());
    QTRY_VERIFY_WITH_TIMEOUT(card->thumbnailShown(), 10000);
    QVERIFY(card->thumbnailFile().has_value());
    // The row reserved the right height from the start: the thumbnail changes nothing.
    QCOMPARE(card->sizeHint().height(), height);
    QCOMPARE(card->height(), height);
    QCOMPARE(f.media.fileRequests("r.pdf"), 1);

    // A card built again for the same file (the row came back into view) shows it at once.
    delete card;
    // No events are processed between this constructor and the checks below. The thumbnail must
    // therefore come from the file that is already there, and the job and request counts must both
    // stay at 1.
    AttachmentCard again(params);
    QCOMPARE(again.thumbnailFile(), AttachmentFiles::thumbIfReady(params.url));
    QVERIFY(again.thumbnailShown());
    QCOMPARE(AttachmentFiles::thumbJobsStarted(), 1);
    QCOMPARE(f.media.fileRequests("r.pdf"), 1);
}

// Each row breaks one condition for a preview. The file on the host is a real PDF in all of them,
// so a fetch that should not happen would succeed and be counted.
void AttachmentCardTest::noThumbnailFetched_data() {
    QTest::addColumn<bool>("previews");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<qint64>("size");
    QTest::newRow("previews off") << false << "" << qint64(1000);
    QTest::newRow("danger") << true << "danger" << qint64(1000);
    // The decision uses the size stated in the parameters, one byte over 20 * 1024 * 1024, and not
    // the size of the small file on the host.
    QTest::newRow("over 20 MiB") << true << "" << qint64(20971521);
}

void AttachmentCardTest::noThumbnailFetched() {
    QFETCH(bool, previews);
    QFETCH(QString, verdict);
    QFETCH(qint64, size);
    MediaCardEnv f;
    f.media.addFile("r.pdf", makeCardPdf(), "application/pdf");
    AttachmentCardParams params{f.media.plainUrl("r.pdf"), "r.pdf", "application/pdf", size};
    if (!verdict.isEmpty()) params.scan = cardVerdict(verdict);
    params.previews = previews;
    auto* card = f.add(new AttachmentCard(params));
    // A card that will not get a thumbnail takes the short box from the start, so it never has to
    // shrink later.
    QCOMPARE(card->previewHeight(), AttachmentCard::kPreviewShort);
    QCOMPARE(AttachmentFiles::thumbJobsStarted(), 0);
    // Gives a request that was merely queued the chance to go out before the requests are counted.
    QCoreApplication::processEvents();
    QCOMPARE(f.media.fileRequests("r.pdf"), 0);
    QVERIFY(!card->thumbnailShown());
}

// The rows vary what can change the height: the number of name lines, whether there is a meta
// line, whether there is a scan chip, and the text scale.
void AttachmentCardTest::heightIsKnownBeforeTheCard_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<double>("scale");
    QTest::newRow("short name") << "a.pdf" << qint64(1000) << "" << 1.0;
    QTest::newRow("no meta line") << "README" << qint64(0) << "" << 1.0;
    QTest::newRow("long name, chip") << "Quarterly financial statement of the northern region 2024 final.xlsx"
                                     << qint64(123456) << "warn" << 1.0;
    // The empty name is replaced by the fallback word, so the estimate has to measure that word
    // and not an empty string.
    QTest::newRow("no name, danger, large text") << "" << qint64(99) << "danger" << 1.3;
    QTest::newRow("small text") << "minutes.docx" << qint64(5000) << "safe" << 0.9;
}

void AttachmentCardTest::heightIsKnownBeforeTheCard() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, verdict);
    QFETCH(double, scale);
    MediaCardEnv f;
    // The estimate and the card both read this global scale, so it has to be set before either is
    // made.
    TextScale::value().set(scale);
    AttachmentCardParams params{"https://h.test/f/x", name, QString(), size};
    // Previews are off so that a.pdf uses the short box and starts no fetch.
    params.previews = false;
    if (!verdict.isEmpty()) params.scan = cardVerdict(verdict);
    const int estimate = AttachmentCard::estimatedHeight(params);
    auto* card = f.add(new AttachmentCard(params));
    QCoreApplication::processEvents();
    QCOMPARE(card->sizeHint(), QSize(AttachmentCard::kWidth, estimate));
    // The offered width makes no difference: the card has the fixed width kWidth, so its height
    // depends on the content alone.
    QCOMPARE(card->heightForWidth(500), estimate);
    QCOMPARE(card->height(), estimate);
    QVERIFY(card->nameLines().size() <= 2);
    // The chip exists only with a verdict. QRect::bottom() is top + height - 1, so being less than
    // the estimate means that the chip ends inside the card.
    if (card->scanChip()) QVERIFY(card->scanChip()->geometry().bottom() < estimate);
    QVERIFY(card->downloadButton()->geometry().bottom() < estimate);
    // Another text size: the card tells its row and answers the new height.
    TextScale::value().set(scale * 1.3);
    const int larger = AttachmentCard::estimatedHeight(params);
    QVERIFY(larger >= estimate);  // a one-line name stays within the button's 30 px
    // The size hint answers at once, while the actual height follows when the layout has run. That
    // is why the next line waits and this one does not.
    QCOMPARE(card->sizeHint().height(), larger);
    QTRY_COMPARE(card->height(), larger);
    // The text scale is global and would otherwise stay enlarged for later tests.
    TextScale::resetForTest();
}

// setParams has to tell a changed address from a changed file. A job and its thumbnail survive the
// first and are replaced on the second.
void AttachmentCardTest::newParametersRestartOnlyForAnotherFile() {
    MediaCardEnv f;
    const QByteArray pdf = makeCardPdf();
    f.media.addFile("a.pdf", pdf, "application/pdf");
    f.media.addFile("b.pdf", pdf, "application/pdf");
    const qint64 expires = f.nowSeconds() + 600;
    AttachmentCardParams params{f.media.signedUrl("a.pdf", expires), "a.pdf", "application/pdf", pdf.size()};
    auto* card = f.add(new AttachmentCard(params));
    QTRY_VERIFY_WITH_TIMEOUT(card->thumbnailShown(), 10000);

    // Re-signed address of the same file, and the sender's size confirmed: the job continues.
    params.url = f.media.signedUrl("a.pdf", expires + 300);
    params.mine = true;
    card->setParams(params);
    // No events have run since setParams, so the thumbnail must have been kept and not quickly
    // loaded again. The later expiry makes the address a different string, which means that
    // comparing whole addresses would not recognise the file.
    QVERIFY(card->thumbnailShown());
    QCOMPARE(AttachmentFiles::thumbJobsStarted(), 1);

    // Previews turned off: back to the 92-px icon box, and the row is told.
    params.previews = false;
    // The short box applies during this call: the size hint is right immediately, and the real
    // height follows once the layout has run.
    card->setParams(params);
    QVERIFY(!card->thumbnailShown());
    QCOMPARE(card->previewHeight(), AttachmentCard::kPreviewShort);
    QCOMPARE(card->sizeHint().height(), AttachmentCard::estimatedHeight(params));
    QTRY_COMPARE(card->height(), AttachmentCard::estimatedHeight(params));

    // Another file: a new job.
    params.previews = true;
    params.url = f.media.plainUrl("b.pdf");
    card->setParams(params);
    QTRY_VERIFY_WITH_TIMEOUT(card->thumbnailShown(), 10000);
    // One job for each file. Re-signing the address and switching previews off added none, and the
    // request counts below confirm it for the host.
    QCOMPARE(AttachmentFiles::thumbJobsStarted(), 2);
    QCOMPARE(f.media.fileRequests("a.pdf"), 1);
    QCOMPARE(f.media.fileRequests("b.pdf"), 1);
}

// An empty address is the state of a file still being sent. The card shows its name but has
// nothing to download.
void AttachmentCardTest::downloadButtonNeedsAnAddress() {
    MediaCardEnv f;
    bool opened = false;
    AttachmentCardParams params{QString(), "sending.zip", "application/zip", 4000};
    auto* card = f.add(new AttachmentCard(params));
    QVERIFY(!card->downloadButton()->isEnabled());
    QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
    // Calling save() directly goes past the disabled button, so the card itself has to refuse an
    // empty address.
    card->save();
    QVERIFY(!card->busy());
    // Without onOpen the card is no tap target.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(120, 40));
    QVERIFY(!opened);
    // Without an action for opening, the card must not be a stop for the Tab key either.
    QCOMPARE(card->focusPolicy(), Qt::NoFocus);
    QCOMPARE(card->accessibleName(), QString("sending.zip"));
    QCOMPARE(card->downloadButton()->toolTip(), QString("Download"));
}

void AttachmentCardTest::secondPressWhileBusyStartsNothing() {
    MediaCardEnv f;
    f.media.addFile("big.zip", QByteArray(200000, 'z'), "application/zip");
    AttachmentCardParams params{f.media.plainUrl("big.zip"), "big.zip", "application/zip", 200000};
    auto* card = f.add(new AttachmentCard(params));
    // The spy has to be connected before the click, because busy is set during the click and the
    // first signal would be missed.
    QSignalSpy busy(card, &AttachmentCard::busyChanged);
    QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
    QVERIFY(card->busy());
    QVERIFY(!card->downloadButton()->isEnabled());
    QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
    // Two guards are tested: the disabled button swallows the second click, and save() must check
    // the busy state itself.
    card->save();
    QTRY_VERIFY_WITH_TIMEOUT(!card->busy(), 10000);
    // One signal for the start and one for the end. The refused presses in between must not emit
    // any.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(f.media.fileRequests("big.zip"), 1);
    QCOMPARE(f.savedFiles(), QStringList{"big.zip"});
    QVERIFY(card->downloadButton()->isEnabled());
}

// A "warn" verdict puts a question before opening and before saving. Cancelling has to leave no
// trace in either case: no call of onOpen, no request and no saved file.
void AttachmentCardTest::warnCancelOpensAndSavesNothing() {
    MediaCardEnv f;
    f.media.addFile("w.zip", "zip");
    int opened = 0;
    AttachmentCardParams params{f.media.plainUrl("w.zip"), "w.zip", "application/zip", 3, cardVerdict("warn")};
    params.onOpen = [&opened] { ++opened; };
    auto* card = f.add(new AttachmentCard(params));

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(120, 40));
    QWidget* dialog = nullptr;
    // The dialog appears through the event loop, so the assignment is repeated inside the wait
    // until a dialog is found.
    QTRY_VERIFY((dialog = f.openDialog()) != nullptr);
    QVERIFY(card->asking());
    dialog->findChild<QAbstractButton*>("scan-cancel")->click();
    QTRY_VERIFY(!f.openDialog());
    // Waits for the card to finish with the first question. While asking() is true a new press is
    // ignored, and the click below would open nothing.
    QTRY_VERIFY(!card->asking());

    QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
    QTRY_VERIFY((dialog = f.openDialog()) != nullptr);
    // Busy means that a download runs. It must not be set while the question is still unanswered.
    QVERIFY(!card->busy());
    // The count is compared with itself and not with 1, because the dialog closed earlier may
    // still be a child of the window.
    const int questions = f.window.findChildren<QWidget*>("scan-dialog").size();
    card->save();  // a press while the question is open asks nothing more
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(120, 40));
    // Gives a wrongly started second question time to appear before the dialogs are counted.
    QCoreApplication::processEvents();
    QCOMPARE(f.window.findChildren<QWidget*>("scan-dialog").size(), questions);
    dialog->findChild<QAbstractButton*>("scan-cancel")->click();
    QTRY_VERIFY(!card->asking());

    QCOMPARE(opened, 0);
    QVERIFY(!card->busy());
    QCOMPARE(f.media.fileRequests("w.zip"), 0);
    QVERIFY(f.savedFiles().isEmpty());
}

// The verdict is answered once per action. Saving passes the answered ref on to the download, and
// opening later asks again because it is a new action.
void AttachmentCardTest::warnConfirmedAsksOnceAndSaves() {
    MediaCardEnv f;
    f.media.addFile("w.zip", "zip bytes");
    int dialogs = 0;
    AttachmentCardParams params{f.media.plainUrl("w.zip"), "w.zip", "application/zip", 9, cardVerdict("warn")};
    int opened = 0;
    params.onOpen = [&opened] { ++opened; };
    auto* card = f.add(new AttachmentCard(params));

    QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
    QWidget* dialog = nullptr;
    QTRY_VERIFY((dialog = f.openDialog()) != nullptr);
    ++dialogs;
    dialog->findChild<QAbstractButton*>("scan-confirm")->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.savedFiles() == QStringList{"w.zip"}, 10000);
    // The file can exist shortly before the card hears that the download ended, so this needs its
    // own wait.
    QTRY_VERIFY(!card->busy());
    // AttachmentDownload got the answered ref: no second question.
    QVERIFY(!f.openDialog());
    QCOMPARE(dialogs, 1);
    QCOMPARE(f.media.fileRequests("w.zip"), 1);

    // Opening asks, then calls the caller's action once.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(120, 40));
    QTRY_VERIFY((dialog = f.openDialog()) != nullptr);
    dialog->findChild<QAbstractButton*>("scan-confirm")->click();
    // The action runs after the answer has been processed, not inside the click, hence the wait.
    QTRY_COMPARE(opened, 1);
    QVERIFY(card->ref().scan.isEmpty());
    QCOMPARE(card->ref().url, params.url);  // "warn" keeps the address
}

// The acknowledgement travels in the address: the host is set to require it for this file, and the
// card has to send ack=1 after the user agreed.
void AttachmentCardTest::dangerSavesFromAcknowledgedAddress() {
    MediaCardEnv f;
    f.media.addFile("x.docm", "macro doc");
    f.media.requireAck("x.docm");
    AttachmentCardParams params{f.media.plainUrl("x.docm"), "x.docm", QString(), 9, cardVerdict("danger")};
    auto* card = f.add(new AttachmentCard(params));
    // The acknowledged address is already in the ref before anyone was asked. What protects the
    // user is the question, which is why the request count is checked to be 0 while the dialog is
    // open.
    QCOMPARE(card->ref().url, params.url + "?ack=1");

    QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
    QWidget* dialog = nullptr;
    QTRY_VERIFY((dialog = f.openDialog()) != nullptr);
    QCOMPARE(f.media.fileRequests("x.docm"), 0);
    // The box is ticked before confirming, a step that the "warn" question in the tests above does
    // not have.
    dialog->findChild<QCheckBox*>("scan-ack")->click();
    dialog->findChild<QAbstractButton*>("scan-confirm")->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.savedFiles() == QStringList{"x.docm"}, 10000);
    QCOMPARE(f.media.fileRequests("x.docm"), 1);
    // The parameter is read from the recorded request, which shows that it reached the host and
    // was not merely present in the ref.
    QCOMPARE(f.servers.chat().requests(f.media.route()).last().queryValue("ack"), QString("1"));
    QVERIFY(!f.openDialog());
}

// The download belongs to no card: once started it must finish, save the file and show its notice
// after the card is gone. Its completion must not touch the deleted widget.
void AttachmentCardTest::removedDuringDownloadIsLeftAlone() {
    MediaCardEnv f;
    f.media.addFile("slow.bin", QByteArray(100000, 's'));
    AttachmentCardParams params{f.media.plainUrl("slow.bin"), "slow.bin", QString(), 100000};
    auto* card = f.add(new AttachmentCard(params));
    QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
    // No events run between the click and the delete, so the reply cannot have arrived yet and the
    // card really goes away in mid-download.
    QVERIFY(card->busy());
    delete card;  // the row left the screen while the download runs
    QTRY_VERIFY_WITH_TIMEOUT(f.savedFiles() == QStringList{"slow.bin"}, 10000);
    QVERIFY(AttachmentDownload::savedNotice());
}

// The placeholder stands for media that the user has not chosen to download. It may load a tiny
// preview, but never the file, and a click is passed to the caller's callback.
class MediaPlaceholderTest : public QObject {
    Q_OBJECT
private slots:
    void fetchesOnlyTheTinyPreview();
    void withoutPreviewShowsTheGlyph();
    void labels_data();
    void labels();
};

void MediaPlaceholderTest::fetchesOnlyTheTinyPreview() {
    MediaCardEnv f;
    f.media.addFile("clip.mp4", QByteArray(300000, 'v'), "video/mp4");
    f.media.addPreview("clip.mp4", makeCardPng(160, 90));
    // The address asks for a 640 preview; tinyPreviewUrl lowers it to 160, which is the value
    // checked in the recorded request below.
    const QString media = f.media.signedUrl("clip.mp4", f.nowSeconds() + 600, "preview=640");
    int downloads = 0;
    auto* box = new BlurredMediaPlaceholder(tinyPreviewUrl(media), [&downloads] { ++downloads; }, 250.0, 160, 2500000,
                                            "videocam", "1:05");
    f.add(box);
    QTRY_VERIFY_WITH_TIMEOUT(box->previewShown(), 10000);
    // This also guards the line with last(), which needs at least one recorded request.
    QCOMPARE(f.media.previewRequests("clip.mp4"), 1);
    QCOMPARE(f.media.fileRequests("clip.mp4"), 0);
    const RecordedRequest sent = f.servers.chat().requests(f.media.route()).last();
    QCOMPARE(sent.queryValue("preview"), QString("160"));
    QVERIFY(sent.bearerToken().isEmpty());  // previews load without credentials
    QCOMPARE(box->objectName(), QString("media-not-downloaded"));
    QCOMPARE(box->accessibleName(), QString("Download"));
    QCOMPARE(box->size(), QSize(250, 160));

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 20));
    // The click calls the callback once and does nothing else. The file count is checked again
    // below to show that the widget starts no download of its own.
    QCOMPARE(downloads, 1);
    box->grab();  // painting the blurred preview fetches nothing more
    QCOMPARE(f.media.fileRequests("clip.mp4"), 0);
    QCOMPARE(f.media.previewRequests("clip.mp4"), 1);
}

void MediaPlaceholderTest::withoutPreviewShowsTheGlyph() {
    MediaCardEnv f;
    // The image cache is shared by the whole program and keeps counting, so the test compares with
    // the value before and not with zero.
    const int before = ImageCache::I().downloadCount();
    // The address has no preview parameter and is not chat media, so tinyPreviewUrl returns an
    // empty string and the widget has nothing to load.
    auto* box = new BlurredMediaPlaceholder(tinyPreviewUrl("https://cdn.test/photo.jpg"), [] {}, std::nullopt, 200, 0,
                                            "image", QString());
    f.add(box);
    QCoreApplication::processEvents();
    QVERIFY(box->previewUrl().isEmpty());
    QVERIFY(!box->previewShown());
    QCOMPARE(ImageCache::I().downloadCount(), before);
    QCOMPARE(box->label(), QString());
    QCOMPARE(box->height(), 200);
    QVERIFY(box->pillRect().width() < 60);  // the glyph alone
}

// The label follows the same pattern as the card's meta line: parts that are missing drop out with
// their separator, and a size of zero or less counts as missing. 2500000 / 1048576 = 2.38 becomes
// "2.4 MB".
void MediaPlaceholderTest::labels_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("label");
    QTest::newRow("size and length") << qint64(2500000) << "1:05" << QString::fromUtf8("2.4 MB · 1:05");
    QTest::newRow("size only") << qint64(2048) << "" << "2 KB";
    QTest::newRow("length only") << qint64(0) << "0:07" << "0:07";
    QTest::newRow("neither") << qint64(-1) << "" << "";
}

void MediaPlaceholderTest::labels() {
    QFETCH(qint64, size);
    QFETCH(QString, extra);
    QFETCH(QString, label);
    BlurredMediaPlaceholder box(QString(), {}, 220.0, 200, size, "image", extra);
    QCOMPARE(box.label(), label);
}

// These widgets need no host and stand alone without a MediaCardEnv. The arithmetic is covered by
// the waveform functions' own tests; here it matters that the widgets apply it to their current
// width and input.
class WaveformViewsTest : public QObject {
    Q_OBJECT
private slots:
    void barsFollowTheWidth();
    void playedColours();
    void tapAndDragSeek();
    void noSeekNoInput();
    void liveWaveformNewestAtTheRight();
};

void WaveformViewsTest::barsFollowTheWidth() {
    QList<int> wave;
    // 37 and 100 have no common factor, so the 64 values all differ and a bar taken from the wrong
    // index would be noticed.
    for (int i = 0; i < 64; ++i) wave << (i * 37) % 100;
    WaveformBars bars(wave, 0, Qt::blue, Qt::gray, {}, 26);
    // Qt holds back the resize event of a hidden widget, but width() changes at once. The bars
    // must therefore be worked out from the current width.
    bars.resize(300, 26);
    QCOMPARE(bars.barCount(), 60);
    QCOMPARE(bars.bars(), resampleWave(wave, 60));
    bars.resize(30, 26);
    QCOMPARE(bars.barCount(), 8);
    QCOMPARE(bars.bars().size(), 8);
    // Empty levels still give as many bars as the width allows, all at 0.18, so the row keeps a
    // visible line.
    bars.setLevels({});
    QCOMPARE(bars.bars(), QList<double>(8, 0.18));
    QCOMPARE(bars.objectName(), QString("audio-wave"));
    QCOMPARE(bars.height(), 26);
}

// 50 px gives (50 + 2) / 5 = 10 bars. At 0.5 the first five have the played colour, the same split
// that waveBarPlayed gives.
void WaveformViewsTest::playedColours() {
    WaveformBars bars(QList<int>(64, 50), 0.5, Qt::blue, Qt::gray, {}, 26);
    bars.resize(50, 26);
    QCOMPARE(bars.barCount(), 10);
    for (int i = 0; i < 10; ++i) QCOMPARE(bars.barColor(i), i <= 4 ? QColor(Qt::blue) : QColor(Qt::gray));
    bars.setPlayed(1.0);
    QCOMPARE(bars.barColor(9), QColor(Qt::blue));
}

// A position becomes x / width, limited to 0..1: 225 / 300 = 0.75, and 420 lies beyond the edge
// and gives 1.0. During a drag the widget shows the drag position and reports to the callback
// once, on release.
void WaveformViewsTest::tapAndDragSeek() {
    QList<double> seeks;
    WaveformBars bars(QList<int>(64, 60), 0.2, Qt::blue, Qt::gray, [&seeks](double v) { seeks << v; }, 26);
    bars.resize(300, 26);
    bars.show();

    QTest::mouseClick(&bars, Qt::LeftButton, {}, QPoint(0, 13));
    QCOMPARE(seeks, QList<double>{0.0});

    sendMouse(&bars, QEvent::MouseButtonPress, QPointF(150, 13), Qt::LeftButton);
    sendMouse(&bars, QEvent::MouseMove, QPointF(225, 14), Qt::LeftButton);
    QCOMPARE(bars.dragPosition(), std::optional<double>(0.75));
    // While dragging, fraction() follows the pointer and hides the played value of 0.2 that was
    // set at construction.
    QCOMPARE(bars.fraction(), 0.75);
    sendMouse(&bars, QEvent::MouseMove, QPointF(420, 15), Qt::LeftButton);
    QCOMPARE(bars.dragPosition(), std::optional<double>(1.0));
    QCOMPARE(seeks.size(), 1);  // nothing until the drag ends
    sendMouse(&bars, QEvent::MouseButtonRelease, QPointF(420, 15), Qt::NoButton);
    QCOMPARE(seeks, (QList<double>{0.0, 1.0}));
    QVERIFY(!bars.dragPosition());
    // Releasing drops the drag position and the widget returns to 0.2. It does not adopt the new
    // position itself: the owner has to call setPlayed after the seek.
    QCOMPARE(bars.fraction(), 0.2);
}

// Without a callback the widget lets mouse events through to what lies beneath it. Setting one
// later has to switch input on again, because the attribute is not fixed at construction.
void WaveformViewsTest::noSeekNoInput() {
    WaveformBars bars(QList<int>(64, 60), 0.2, Qt::blue, Qt::gray, {}, 28);
    QVERIFY(bars.testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(bars.height(), 28);
    bars.setOnSeek([](double) {});
    QVERIFY(!bars.testAttribute(Qt::WA_TransparentForMouseEvents));
}

void WaveformViewsTest::liveWaveformNewestAtTheRight() {
    LiveWaveform live({0.7, 0.2, 0.9}, QColor(0xEF, 0x44, 0x44));
    live.resize(160, LiveWaveform::kHeight);
    QList<double> expected(29, 0.04);
    expected << 0.7 << 0.2 << 0.9;
    QCOMPARE(live.bars(), expected);
    // A new level moves the others one place to the left and removes one padded bar: 0.7 goes from
    // index 29 to 28, and 0.5 takes the last place.
    live.appendLevel(0.5);
    QCOMPARE(live.bars().last(), 0.5);
    QCOMPARE(live.bars().at(28), 0.7);
    QCOMPARE(live.objectName(), QString("live-wave"));
    QCOMPARE(live.height(), 26);
}

// The .moc include has to stay below the classes, since the generated code needs their complete
// definitions.
QUILTA_TEST(AttachmentCardTest)
QUILTA_TEST(MediaPlaceholderTest)
QUILTA_TEST(WaveformViewsTest)
#include "test_media_card_widgets.moc"
