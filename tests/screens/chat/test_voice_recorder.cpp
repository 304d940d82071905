// The voice recorder against a scripted recorder and a hand-driven clock: holds that are too short
// or long enough, a click that locks, slides that cancel or lock (and both at once), a release or
// a disposal while the recorder is still starting, paused time, the preview's seek, the recording
// signal's cadence, the permission prompt, and the private files that go once sent or discarded.
#include "support/test_registry.h"

#include "screens/chat/fake_audio_player.h"
#include "screens/chat/fake_voice_backend.h"
#include "core/base/clock.h"
#include "core/text/app_lang.h"
#include "screens/chat/voice/voice_recorder_controller.h"
#include "support/run_task.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

#include <memory>

using namespace quilta;
using namespace quilta::test;

class VoiceRecorderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ManualClock> clock_;
    FakeVoiceBackend* backend_ = nullptr;
    std::unique_ptr<VoiceRecorderController> rec_;
    QList<bool> signals_;
    QList<VoiceSend> sent_;
    QStringList notices_;

    void make() {
        backend_ = new FakeVoiceBackend;
        rec_ = std::make_unique<VoiceRecorderController>(
            [this](bool on) { signals_.append(on); },
            [this](VoiceSend note) { return deliver(std::move(note)); }, backend_);
    }
    QCoro::Task<void> deliver(VoiceSend note) {
        // the file is still there while the note is handed over
        if (!QFileInfo::exists(note.path)) note.path = QString("(missing while delivered)");
        sent_.append(note);
        co_return;
    }
    VoiceRecorderController& r() { return *rec_; }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        AppLang::code().set(QStringLiteral("en"));
        clock_ = std::make_unique<ManualClock>(1'700'000'000'000LL);
        Clock::setForTest(clock_.get());
        VoiceRecorderController::notice() = [this](const QString& text) { notices_.append(text); };
        VoiceRecorderController::userIdSource() = [] { return qint64(7); };
        FakeAudioPlayer::install();
        signals_.clear();
        sent_.clear();
        notices_.clear();
        make();
    }
    void cleanup() {
        rec_.reset();
        FakeAudioPlayer::uninstall();
        Clock::setForTest(nullptr);
        clock_.reset();
    }

    // A hold released at 799 ms is discarded with a notice; one of 800 ms is sent, with the file
    // name of the moment of sending and the recording's waveform.
    void releaseHold_data() {
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("sent");
        QTest::newRow("799 ms") << 799 << false;
        QTest::newRow("800 ms") << 800 << true;
        QTest::newRow("a minute") << 60000 << true;
    }
    void releaseHold() {
        QFETCH(int, heldMs);
        QFETCH(bool, sent);
        runTask(r().start(false));
        QCOMPARE(r().stage(), VoiceStage::holding);
        const QString path = r().path();
        QVERIFY(QFileInfo::exists(path));
        backend_->feed(-10);
        clock_->advance(heldMs);
        runTask(r().releaseHold());
        QCOMPARE(r().stage(), VoiceStage::idle);
        QCOMPARE(sent_.size(), sent ? 1 : 0);
        QCOMPARE(notices_, sent ? QStringList() : QStringList{"Record a little longer."});
        QVERIFY(!QFileInfo::exists(path));  // sent (the outbox has its copy) or discarded
        QCOMPARE(signals_.last(), false);
        if (sent) {
            QCOMPARE(sent_.first().durationMs, qint64(heldMs));
            QCOMPARE(sent_.first().waveform.size(), 64);
            QCOMPARE(sent_.first().fileName,
                     VoiceSend::fileNameAt(QDateTime::fromMSecsSinceEpoch(clock_->nowMs()).toLocalTime()));
        }
    }

    void fileName() {
        QCOMPARE(VoiceSend::fileNameAt(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7))), QString("audio-20250304-050607.m4a"));
    }

    // A click records hands-free.
    void clickLocks() {
        runTask(r().start(true));
        QCOMPARE(r().stage(), VoiceStage::locked);
        QCOMPARE(signals_, QList<bool>{true});
        QVERIFY(backend_->levelsOn);
    }

    // Slides while holding: left past 110 px cancels (first, even when also up past 80 px), up
    // past 80 px locks; exactly at a threshold nothing happens yet.
    void slide_data() {
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("stage");
        QTest::newRow("a little left") << QPointF(-50, 0) << int(VoiceStage::holding);
        QTest::newRow("exactly 110 left") << QPointF(-110, 0) << int(VoiceStage::holding);
        QTest::newRow("past 110 left") << QPointF(-111, 0) << int(VoiceStage::idle);
        QTest::newRow("exactly 80 up") << QPointF(0, -80) << int(VoiceStage::holding);
        QTest::newRow("past 80 up") << QPointF(0, -81) << int(VoiceStage::locked);
        QTest::newRow("both: cancel wins") << QPointF(-111, -81) << int(VoiceStage::idle);
    }
    void slide() {
        QFETCH(QPointF, offset);
        QFETCH(int, stage);
        runTask(r().start(false));
        const QString path = r().path();
        r().moveHold(offset);
        QTRY_COMPARE(int(r().stage()), stage);
        if (stage == int(VoiceStage::idle)) QVERIFY(!QFileInfo::exists(path));
        if (stage == int(VoiceStage::locked)) QCOMPARE(r().dragOffset(), QPointF());
        if (stage == int(VoiceStage::holding)) QCOMPARE(r().dragOffset(), offset);
    }

    // A release while the recorder is still starting discards the recording as soon as it has
    // started.
    void releaseDuringStart() {
        backend_->holdStart = true;
        auto started = r().start(false);
        QVERIFY(r().starting());
        runTask(r().releaseHold());
        QVERIFY(r().cancelPending());
        backend_->letStartGo();
        runTask(std::move(started));
        QCOMPARE(r().stage(), VoiceStage::idle);
        QVERIFY(!r().starting());
        QVERIFY(backend_->calls.contains("stop"));
        QVERIFY(!QFileInfo::exists(backend_->path));
        QCOMPARE(signals_, (QList<bool>{true, false}));
        QVERIFY(sent_.isEmpty());
    }

    // Disposed while starting: what the recorder began is cancelled; nothing is signalled.
    void disposeMidStart() {
        backend_->holdStart = true;
        auto started = r().start(false);
        r().dispose();
        backend_->letStartGo();
        runTask(std::move(started));
        QCOMPARE(r().stage(), VoiceStage::idle);
        QVERIFY(backend_->calls.contains("cancel"));
        QVERIFY(signals_.isEmpty());
        QVERIFY(!QFileInfo::exists(backend_->path));
    }

    // Paused time counts neither in the timer nor in the note's length, and no levels are taken
    // while paused.
    void pausedTime() {
        runTask(r().start(true));
        clock_->advance(1000);
        backend_->feed(-20);
        runTask(r().togglePause());
        QVERIFY(r().paused());
        clock_->advance(5000);
        backend_->feed(-5);
        QCOMPARE(r().elapsedMs(), qint64(1000));
        runTask(r().togglePause());
        clock_->advance(500);
        backend_->feed(-30);
        QCOMPARE(r().elapsedMs(), qint64(1500));
        QCOMPARE(r().levels().size(), 2);
        runTask(r().send());
        QCOMPARE(sent_.size(), 1);
        QCOMPARE(sent_.first().durationMs, qint64(1500));
        QCOMPARE(backend_->calls.mid(1, 2), (QStringList{"pause", "resume"}));
    }

    // Seeking a 10 s preview to one half sets 5,000 ms; playing starts there.
    void previewSeek() {
        runTask(r().start(true));
        clock_->advance(10000);
        runTask(r().stopToPreview());
        QCOMPARE(r().stage(), VoiceStage::preview);
        r().seekPreview(0.5);
        QCOMPARE(r().previewPositionMs(), qint64(5000));
        r().togglePreview();
        QCOMPARE(FakeAudioPlayer::players().size(), 1);
        FakeAudioPlayer* player = FakeAudioPlayer::players().first();
        QCOMPARE(player->startedAt, qint64(5000));
        QVERIFY(r().previewPlaying());
        r().togglePreview();
        QVERIFY(!r().previewPlaying());
        runTask(r().send());
        QCOMPARE(sent_.size(), 1);
        QCOMPARE(sent_.first().durationMs, qint64(10000));
        QCOMPARE(r().stage(), VoiceStage::idle);
    }

    // The signal goes on at once and every 2,500 ms, off on pause, on again on resume, off at
    // the end.
    void signalCadence() {
        runTask(r().start(true));
        QCOMPARE(signals_, QList<bool>{true});
        clock_->advance(2500);
        QCOMPARE(signals_, (QList<bool>{true, true}));
        runTask(r().togglePause());
        clock_->advance(7500);
        QCOMPARE(signals_, (QList<bool>{true, true, false}));
        runTask(r().togglePause());
        clock_->advance(2500);
        QCOMPARE(signals_, (QList<bool>{true, true, false, true, true}));
        runTask(r().cancel());
        QCOMPARE(signals_.last(), false);
        const int count = int(signals_.size());
        clock_->advance(10000);
        QCOMPARE(int(signals_.size()), count);
    }

    // Without the permission the first press asks and records nothing, even when granted; a
    // refusal says where to allow it.
    void permission_data() {
        QTest::addColumn<bool>("grant");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("granted when asked") << true << QStringList();
        QTest::newRow("refused") << false << QStringList{"Allow the microphone in Settings to record audio."};
    }
    void permission() {
        QFETCH(bool, grant);
        QFETCH(QStringList, notices);
        backend_->granted = false;
        backend_->grantOnAsk = grant;
        runTask(r().start(false));
        QCOMPARE(r().stage(), VoiceStage::idle);
        QCOMPARE(backend_->asks, 1);
        QVERIFY(!backend_->calls.contains("start"));
        QCOMPARE(notices_, notices);
        runTask(r().start(false));
        QCOMPARE(r().stage(), grant ? VoiceStage::holding : VoiceStage::idle);
    }

    // A failing start says why and stays idle; its empty file goes.
    void startFailure() {
        backend_->startFailure = QStringLiteral("No microphone found.");
        runTask(r().start(true));
        QCOMPARE(r().stage(), VoiceStage::idle);
        QCOMPARE(notices_, QStringList{"No microphone found."});
        QVERIFY(!QFileInfo::exists(backend_->path));
        QVERIFY(signals_.isEmpty());
    }

    // A failed stop still sends the stored file; a note without levels has no waveform.
    void failedStopKeepsPath() {
        backend_->stopFails = true;
        runTask(r().start(true));
        clock_->advance(2000);
        runTask(r().send());
        QCOMPARE(sent_.size(), 1);
        QVERIFY(sent_.first().waveform.isEmpty());
        QCOMPARE(sent_.first().path, backend_->path);
    }

    // Recordings wait in a folder of the user's own, readable by nobody else; old leftovers go.
    void privateFiles() {
        const QString path = VoiceFiles::newRecordingPath(7, 1234);
        QVERIFY(path.endsWith("/quilta-audio-1234.m4a"));
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        QVERIFY(!VoiceFiles::remove(QDir::tempPath() + "/not-ours.m4a"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadWrite));
        old.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
        old.close();
        const QString fresh = VoiceFiles::newRecordingPath(7, 5678);
        QCOMPARE(VoiceFiles::sweep(7, QDateTime::currentMSecsSinceEpoch()), 1);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(VoiceFiles::remove(fresh));
    }

    void levels_data() {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("db");
        QTest::newRow("silence") << 0.0 << -120.0;
        QTest::newRow("full square") << 1.0 << 0.0;
        QTest::newRow("half square") << 0.5 << -6.02;
    }
    void levels() {
        QFETCH(double, amplitude);
        QFETCH(double, db);
        QList<qint16> samples;
        for (int i = 0; i < 480; ++i) samples.append(qint16((i % 2 ? 1 : -1) * std::min(32767.0, amplitude * 32768)));
        QVERIFY(std::abs(rmsToDbfs(samples.constData(), samples.size()) - db) < 0.05);
        QCOMPARE(rmsToDbfs(nullptr, 0), -120.0);
    }

    void fmt_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("5 s") << qint64(5000) << "0:05";
        QTest::newRow("60 s") << qint64(60000) << "1:00";
        QTest::newRow("83 s") << qint64(83999) << "1:23";
        QTest::newRow("723 s") << qint64(723000) << "12:03";
    }
    void fmt() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(fmtVoice(ms), text);
    }
};

QUILTA_TEST(VoiceRecorderTest)
#include "test_voice_recorder.moc"
