// The platform recorder. Without any input device a start fails with "No microphone found." and
// leaves nothing behind. With the private PulseAudio server of scripts/test (a silent null
// source), a short recording gives an MPEG-4 audio file and a stream of levels at the floor.
#include "support/test_registry.h"

#include "core/text/app_lang.h"
#include "screens/chat/voice/qt_voice_backend.h"
#include "support/run_task.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QMediaDevices>
#include <QtTest/QtTest>

#include <qcoro/qcorotimer.h>

using namespace quilta;
using namespace quilta::test;

namespace {

// The path is taken by value so that the coroutine holds its own copy across the waits. The
// backend and the list are only pointed to and must outlive the task; the caller waits for it in
// runTask.
QCoro::Task<std::optional<QString>> recordForAWhile(QtVoiceRecorderBackend* backend, QString path, QList<double>* levels) {
    QObject::connect(backend, &VoiceRecorderBackend::level, backend, [levels](double db) { levels->append(db); });
    co_await backend->start(path);
    // Levels are asked for only once the start has finished; a failed start throws before this
    // line.
    backend->startLevels(kVoiceLevelIntervalMs);
    const std::chrono::milliseconds recordFor(1500);
    const std::chrono::milliseconds pauseFor(300);
    co_await QCoro::sleepFor(recordFor);
    // The pause and resume in the middle check that one file still comes out at the end. About 1.8
    // of the 2.1 seconds are recorded.
    co_await backend->pause();
    co_await QCoro::sleepFor(pauseFor);
    co_await backend->resume();
    co_await QCoro::sleepFor(pauseFor);
    const std::optional<QString> out = co_await backend->stop();
    co_return out;
}

}  // namespace

// Each recording test skips itself where its surroundings do not fit, so a given machine usually
// runs one of the two.
class VoiceBackendTest : public QObject {
    Q_OBJECT

private slots:
    // The failure text is translated, and the test compares the English wording.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    void noDeviceFailsToStart() {
        if (!QMediaDevices::audioInputs().isEmpty()) QSKIP("an input device exists here; the no-device path cannot be shown");
        QTemporaryDir dir;
        const QString path = dir.filePath("a.m4a");
        QtVoiceRecorderBackend backend;
        // Permission is granted even without a device, so the failure has to come from start
        // itself.
        QVERIFY(runTask(backend.hasPermission(false)));
        QString failure;
        // The failure leaves the task as an exception. If nothing is thrown, the text stays empty
        // and the comparison fails.
        try {
            runTask(backend.start(path));
        } catch (const VoiceRecorderFailure& f) {
            failure = f.text();
        }
        QCOMPARE(failure, QString("No microphone found."));
        // After a failed start there is no recording to finish, so stop gives no path.
        QVERIFY(!runTask(backend.stop()).has_value());
    }

    void recordsFromTheSilentMicrophone() {
        // The variable keeps the test away from a real microphone, whose sound would also break
        // the check on the levels.
        if (qEnvironmentVariable("QUILTA_PULSE_MIC") != "1")
            QSKIP("no private PulseAudio server (scripts/test starts one when pulseaudio is installed)");
        if (QMediaDevices::audioInputs().isEmpty()) QSKIP("the PulseAudio server offers no input device to Qt");
        QTemporaryDir dir;
        const QString path = dir.filePath("audio-test.m4a");
        QtVoiceRecorderBackend backend;
        QList<double> levels;
        const std::optional<QString> written = runTask(recordForAWhile(&backend, path, &levels));
        QVERIFY(written.has_value());
        QFile file(*written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An MPEG-4 file starts with a four-byte box size, then "ftyp", then a four-byte brand, so
        // 12 bytes are enough.
        const QByteArray head = file.read(12);
        QVERIFY2(file.size() > 0, "the recording has content");
        QCOMPARE(head.mid(4, 4), QByteArray("ftyp"));  // an MPEG-4 container
        // The loop below would pass on an empty list, so the presence of levels is checked first.
        QVERIFY(!levels.isEmpty());
        for (double db : levels) QVERIFY(db <= -60);  // a silent source reads near the floor
        qInfo() << "recorded" << file.size() << "bytes, brand" << head.mid(8, 4);
    }
};

QUILTA_TEST(VoiceBackendTest)
#include "test_voice_backend.moc"
