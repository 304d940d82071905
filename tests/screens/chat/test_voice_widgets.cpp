// The microphone button's pointer sequences (hold, click, slide, a cancelled pointer, a button
// taken away mid-hold), the recording bar's numbers and bars, the composer's layout by recording
// stage, and a voice note recorded with the scripted recorder and sent end to end.
#include "support/test_registry.h"

#include "screens/chat/fake_voice_backend.h"
#include "screens/chat/composer/composer_env.h"
#include "core/text/app_lang.h"
#include "screens/chat/composer/composer.h"
#include "screens/chat/composer/composer_count.h"
#include "screens/chat/composer/composer_field.h"
#include "screens/chat/voice/composer_voice.h"
#include "screens/chat/voice/voice_widgets.h"
#include "support/run_task.h"
#include "widgets/gallery.h"
#include "widgets/ui_style.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

#include <memory>

using namespace quilta;
using namespace quilta::test;

class VoiceWidgetsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ManualClock> clock_;
    FakeVoiceBackend* backend_ = nullptr;
    std::unique_ptr<VoiceRecorderController> rec_;
    std::unique_ptr<QWidget> host_;
    MicHoldButton* mic_ = nullptr;
    QList<VoiceSend> sent_;
    QStringList notices_;

    void makeMic() {
        backend_ = new FakeVoiceBackend;
        rec_ = std::make_unique<VoiceRecorderController>([](bool) {}, [this](VoiceSend note) { return keep(std::move(note)); },
                                                         backend_);
        host_ = std::make_unique<QWidget>();
        host_->resize(200, 100);
        mic_ = new MicHoldButton(rec_.get(), host_.get());
        mic_->move(100, 20);
        host_->show();
        QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
    }
    QCoro::Task<void> keep(VoiceSend note) {
        sent_.append(note);
        co_return;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        setAnimationsEnabled(false);
    }
    void init() {
        AppLang::code().set(QStringLiteral("en"));
        clock_ = std::make_unique<ManualClock>(1'700'000'000'000LL);
        Clock::setForTest(clock_.get());
        VoiceRecorderController::notice() = [this](const QString& text) { notices_.append(text); };
        VoiceRecorderController::userIdSource() = [] { return qint64(7); };
        sent_.clear();
        notices_.clear();
    }
    void cleanup() {
        host_.reset();
        rec_.reset();
        VoiceRecorderController::backendFactory() = {};
        Clock::setForTest(nullptr);
        clock_.reset();
    }

    // A press held 280 ms starts a holding recording and turns the button red; a click before
    // that starts a hands-free one; a cancelled pointer only disarms the timer before 280 ms and
    // discards after; a disabled button ignores presses and is grey.
    void pointerSequences_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("sent");
        QTest::newRow("hold and release after 1 s") << "down wait280 wait1000 up" << int(VoiceStage::idle) << 1;
        QTest::newRow("hold, short") << "down wait280 wait100 up" << int(VoiceStage::idle) << 0;
        QTest::newRow("click") << "down wait100 up" << int(VoiceStage::locked) << 0;
        QTest::newRow("hold, slide up") << "down wait280 move0,-90 up" << int(VoiceStage::locked) << 0;
        QTest::newRow("hold, slide left") << "down wait280 move-120,0 up" << int(VoiceStage::idle) << 0;
        QTest::newRow("cancel before the delay") << "down wait100 cancel wait500" << int(VoiceStage::idle) << 0;
        QTest::newRow("cancel during the hold") << "down wait280 cancel" << int(VoiceStage::idle) << 0;
        QTest::newRow("disabled") << "disable down wait500 up" << int(VoiceStage::idle) << 0;
        QTest::newRow("disabled mid-hold, then released") << "down wait280 disable up" << int(VoiceStage::idle) << 0;
        QTest::newRow("hidden mid-hold") << "down wait280 hide up" << int(VoiceStage::idle) << 0;
    }
    void pointerSequences() {
        QFETCH(QString, script);
        QFETCH(int, stage);
        QFETCH(int, sent);
        makeMic();
        const QPointF at(25, 25);
        for (const QString& step : script.split(' ')) {
            if (step == "down") mic_->pointerDown(at);
            else if (step == "up") mic_->pointerUp(at);
            else if (step == "cancel") mic_->pointerCancel();
            else if (step == "disable") mic_->setMicEnabled(false);
            else if (step == "hide") mic_->hide();
            else if (step.startsWith("wait")) clock_->advance(step.mid(4).toInt());
            else if (step.startsWith("move")) {
                const QStringList xy = step.mid(4).split(',');
                mic_->pointerMove(at + QPointF(xy[0].toDouble(), xy[1].toDouble()));
            }
            if (step == "wait280" && script.startsWith("down")) {
                QCOMPARE(rec_->stage(), VoiceStage::holding);
                QCOMPARE(mic_->fillColor(), QColor(0xEF, 0x44, 0x44));
            }
        }
        QCOMPARE(int(rec_->stage()), stage);
        QCOMPARE(int(sent_.size()), sent);
        QVERIFY(!mic_->holdBegun());
        if (script.startsWith("disable")) QCOMPARE(mic_->fillColor(), QColor(0xE2, 0xE8, 0xF0));
        if (stage == int(VoiceStage::idle) && script.contains("wait280")) {
            QVERIFY(backend_->calls.contains("start"));
            QVERIFY(!QFileInfo::exists(backend_->path));
        }
    }

    // The hint follows a left drag at half speed and fades; the lock hint lights up on the way
    // up; the preview time shows the length until playback has begun.
    void barNumbers() {
        QCOMPARE(voiceHintShift(-50), -25.0);
        QVERIFY(std::abs(voiceHintOpacity(-50) - 0.682) < 0.001);
        QCOMPARE(voiceHintOpacity(0), 1.0);
        QVERIFY(std::abs(voiceHintOpacity(-200) - 0.3) < 1e-9);
        QCOMPARE(voiceLockBlend(-40), 0.5);
        QCOMPARE(voiceLockBlend(-200), 1.0);
        QCOMPARE(voiceLockBlend(30), 0.0);
        QCOMPARE(voiceBlinkOpacity(599), 1.0);
        QCOMPARE(voiceBlinkOpacity(600), 0.25);
        QCOMPARE(voicePreviewTime(false, 0, 7000), QString("0:07"));
        QCOMPARE(voicePreviewTime(true, 0, 7000), QString("0:00"));
        QCOMPARE(voicePreviewTime(false, 3000, 7000), QString("0:03"));
        QCOMPARE(voicePlayedFraction(5000, 10000), 0.5);
        QCOMPARE(voicePlayedFraction(5000, 0), 0.0);
        QCOMPARE(voicePlayedFraction(20000, 10000), 1.0);
    }

    // The bar by stage, with its keys; pause and resume swap the button's look; the four bars as
    // pictures.
    void barsByStage() {
        makeMic();
        VoiceRecordingBar bar(rec_.get());
        bar.resize(560, 48);
        bar.show();
        Gallery g;
        QCOMPARE(bar.shownKey(), QString());
        runTask(rec_->start(false));
        QCOMPARE(bar.shownKey(), QString("voice-holding"));
        for (int i = 0; i < 30; ++i) backend_->feed(-40 + (i % 7) * 5);
        clock_->advance(1300);
        rec_->moveHold(QPointF(-50, -40));
        QVERIFY(bar.findChild<QWidget*>("voice-lock-hint"));
        g.save(&bar, "voice-holding");
        rec_->moveHold(QPointF(0, -90));
        QCOMPARE(bar.shownKey(), QString("voice-locked"));
        g.save(&bar, "voice-locked");
        auto* pause = bar.findChild<VoiceRoundButton*>("rec-pause");
        QVERIFY(pause);
        QTest::mouseClick(pause, Qt::LeftButton);
        QTRY_VERIFY(rec_->paused());
        QCOMPARE(pause->toolTip(), QString("Resume recording"));
        g.save(&bar, "voice-locked-paused");
        QTest::mouseClick(bar.findChild<VoiceRoundButton*>("rec-stop"), Qt::LeftButton);
        QTRY_COMPARE(bar.shownKey(), QString("voice-preview"));
        QVERIFY(bar.findChild<VoiceRoundButton*>("preview-play"));
        g.save(&bar, "voice-preview");
        QTest::mouseClick(bar.findChild<VoiceRoundButton*>("preview-send"), Qt::LeftButton);
        QTRY_COMPARE(sent_.size(), 1);
        QCOMPARE(bar.shownKey(), QString());
    }

    // In the composer: the microphone instead of send while there is no text or a recording is
    // under way; holding lays the bar over the kept row; locked and preview replace the row; the
    // counter only while idle. Then a note recorded and sent reaches the server with its
    // waveform, after "recording" was announced.
    void composerLayoutAndSending() {
        ComposerEnv env;
        VoiceRecorderController::backendFactory() = [this] {
            backend_ = new FakeVoiceBackend;
            return static_cast<VoiceRecorderBackend*>(backend_);
        };
        QVERIFY(env.start());
        auto* composer = new Composer(env.e(), &env.window);
        composer->setConversation(kConv);
        composer->resize(700, 120);
        env.window.show();
        composer->show();
        QVERIFY(QTest::qWaitForWindowExposed(&env.window));
        ComposerVoice* voice = composer->voice();
        QVERIFY(voice);
        QWidget* row = composer->findChild<QWidget*>("composer-input-row");
        QWidget* send = composer->findChild<QWidget*>("send-button");
        QVERIFY(voice->micShown());
        QVERIFY(!send->isVisible());
        QTest::keyClicks(composer->field(), "hi");
        QVERIFY(!voice->micShown());
        QVERIFY(send->isVisible());
        composer->field()->clear();
        QVERIFY(voice->micShown());

        VoiceRecorderController* rec = voice->recorder();
        runTask(rec->start(false));
        QVERIFY(row->isVisible());
        QVERIFY(composer->findChild<QWidget*>("voice-recording-overlay")->isVisible());
        QVERIFY(!composer->counter()->isVisible());
        rec->moveHold(QPointF(0, -90));
        QVERIFY(!row->isVisible());
        QVERIFY(voice->bar()->isVisible());
        QCOMPARE(voice->bar()->shownKey(), QString("voice-locked"));
        Gallery g;
        g.save(composer, "composer-voice-locked");

        for (int i = 0; i < 20; ++i) backend_->feed(-30 + (i % 5) * 4);
        env.clock->advance(2600);
        runTask(rec->send());
        QVERIFY(row->isVisible());
        QVERIFY(!voice->bar()->isVisible());

        // the pending note carries its waveform and length at once
        std::optional<Message> pending;
        for (const Message& m : env.e().messagesFor(kConv).value())
            if (!m.attachmentName().isEmpty()) pending = m;
        QVERIFY(pending);
        QVERIFY(pending->attachmentName().startsWith("audio-"));
        QVERIFY(pending->attachmentName().endsWith(".m4a"));
        QCOMPARE(pending->attachmentMedia().value("waveform").toArray().size(), 64);
        // the server stores it with the waveform; the recording was announced
        QVERIFY(env.settle([&] { return !env.send.stored().isEmpty(); }));
        QCOMPARE(env.send.stored().first().waveform.size(), 64);
        QCOMPARE(env.send.copyOf(env.send.stored().first()).value("attachment_media").toObject().value("kind").toString(),
                 QString("audio"));
        bool announced = false;
        for (const RecordedRequest& r : env.engine.api.servers.chat().requests())
            if (r.action() == "typing" && r.value("phase") == "recording") announced = true;
        QVERIFY(announced);
        QVERIFY(!QFileInfo::exists(backend_->path));  // our copy went once the outbox had its own
    }
};

QUILTA_TEST(VoiceWidgetsTest)
#include "test_voice_widgets.moc"
