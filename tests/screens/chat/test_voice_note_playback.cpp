// The voice-note player on real media: an Ogg note given by its network address plays from the
// attachment cache's copy (the Ogg demuxer reading a stream can freeze the thread that lets its
// player go), a copy that cannot be fetched is tried again, and a player let go while its copy
// comes leaves nothing behind.
#include "support/test_registry.h"
#include "widgets/media/media_test_env.h"

#include "screens/chat/bodies/audio_bubble.h"
#include "screens/chat/bodies/audio_player.h"
#include "widgets/media/media_parts.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtMultimedia/QMediaPlayer>
#include <QtTest/QtTest>

#ifndef QUILTA_MEDIA_FIXTURES
#error "QUILTA_MEDIA_FIXTURES must name the folder of the demo clips (see tests/screens/chat/CMakeLists.txt)"
#endif

using namespace quilta;
using namespace quilta::test;

namespace {

struct NoteEnv : MediaTestEnv {
    NoteEnv() { addNote(QStringLiteral("note.ogg")); }
    void addNote(const QString& name) {
        media.addFile(name, readAllOf(QStringLiteral(QUILTA_MEDIA_FIXTURES "/demo-tone.ogg")), "audio/ogg");
    }
    QString noteUrl(const QString& name = QStringLiteral("note.ogg")) const { return media.signedUrl(name, nowSeconds() + 600); }
};

bool playsFromCopy(const QtAudioPlayer& player) {
    return player.state() == AudioPlayer::State::Playing && player.position() > 0 &&
           player.mediaPlayer()->source().isLocalFile();
}

}  // namespace

class VoiceNotePlaybackTest : public QObject {
    Q_OBJECT
private slots:
    void playsOggFromLocalCopy() {
        NoteEnv env;
        const QUrl url(env.noteUrl());
        QtAudioPlayer player;
        QSignalSpy failed(&player, &AudioPlayer::failed);
        player.play(url, 0);
        QVERIFY(player.opening());
        QCOMPARE(player.state(), AudioPlayer::State::Stopped);
        QVERIFY(waitUntil([&player] { return playsFromCopy(player); }, 20000));
        QVERIFY(player.mediaPlayer()->source().toLocalFile().startsWith(AttachmentFiles::cacheDir()));
        player.pause();
        QVERIFY(waitUntil([&player] { return player.state() == AudioPlayer::State::Paused; }, 5000));
        // The same address again goes on from the copy, fetching nothing more.
        player.play(url, -1);
        QVERIFY(waitUntil([&player] { return player.state() == AudioPlayer::State::Playing; }, 5000));
        QCOMPARE(env.media.fileRequests("note.ogg"), 1);
        QVERIFY(failed.isEmpty());
    }

    void failedCopyIsTriedAgain() {
        NoteEnv env;
        const QUrl url(env.noteUrl(QStringLiteral("later.ogg")));
        QtAudioPlayer player;
        QSignalSpy failed(&player, &AudioPlayer::failed);
        player.play(url, 0);
        QVERIFY(waitUntil([&failed] { return failed.size() == 1; }, 10000));
        QVERIFY(!player.opening());
        QCOMPARE(player.state(), AudioPlayer::State::Stopped);
        QVERIFY(player.mediaPlayer()->source().isEmpty());
        env.addNote(QStringLiteral("later.ogg"));
        player.play(url, 0);
        QVERIFY(waitUntil([&player] { return playsFromCopy(player); }, 20000));
        QCOMPARE(env.media.fileRequests("later.ogg"), 2);
        QCOMPARE(failed.size(), 1);
    }

    void releasedWhileFetching() {
        NoteEnv env;
        const QString url = env.noteUrl();
        auto* player = new QtAudioPlayer;
        QPointer<QMediaPlayer> media = player->mediaPlayer();
        player->play(QUrl(url), 0);
        delete player;
        QVERIFY(waitUntil([&url] { return QFileInfo::exists(AttachmentFiles::cacheFile(url, QStringLiteral("note.ogg"))); }, 10000));
        QVERIFY(waitUntil([&media] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !media;
        }, 10000));
        QVERIFY(!OnePlayer::current());
    }

    // The chat's voice note, on the real player: busy while its copy comes, then it plays and
    // pauses.
    void bubblePlaysAndPauses() {
        NoteEnv env;
        AudioBubbleInputs in;
        in.url = env.noteUrl();
        in.title = QStringLiteral("note.ogg");
        AudioBubble bubble(in);
        bubble.toggle();
        QVERIFY(bubble.busy());
        QVERIFY(waitUntil([&bubble] { return bubble.playing() && bubble.position() > 0; }, 20000));
        auto* player = qobject_cast<QtAudioPlayer*>(bubble.player());
        QVERIFY(player);
        QVERIFY(player->mediaPlayer()->source().isLocalFile());
        QVERIFY(!bubble.busy());
        bubble.toggle();
        QVERIFY(waitUntil([&bubble] { return bubble.state() == AudioPlayer::State::Paused; }, 5000));
        QCOMPARE(bubble.buttonGlyph(), QStringLiteral("play_arrow"));
    }
};

QUILTA_TEST(VoiceNotePlaybackTest)
#include "test_voice_note_playback.moc"
