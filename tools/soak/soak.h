#pragma once
// The kill-and-restart and drop-and-return soak of the chat engine.
//
// One executable, two roles. The parent runs the servers on 127.0.0.1 (the fake chat server with
// its sending, sync and bootstrap sides), injects faults, starts the child, kills it with SIGKILL
// at chosen moments, restarts it on the same data folder and finally checks what the server holds
// against what the child reported. The child (`--child`) runs the real engine headless and sends.
//
// Child to parent, one line per event on stdout:
//   ready                         the engine started
//   sent <conv> <cid> <seq>       a text "soak message <seq>" is queued (its row committed)
//   file <conv> <cid> <seq> <size> <sha1>
//                                 a file "soak-<seq>.bin" with the caption "soak file <seq>" is queued
//   rt <state>                    the realtime channel's state changed
//   peer <conv> <id>              a colleague's message with this server id is in the list
//   drained                       (drain mode) nothing is left in the outbox
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta::soak {

inline constexpr qint64 kMeId = 7;
// The conversations the child writes to; the first one is also open on its screen.
inline constexpr qint64 kConversations[] = {1, 2, 3};
// A colleague per conversation: conversation id + kPeerBase.
inline constexpr qint64 kPeerUserBase = 20;
// Colleagues' messages get ids from here on, far above the ids of the child's messages.
inline constexpr qint64 kPeerMessageBase = 5'000'000;

inline QString textBody(qint64 seq) { return QStringLiteral("soak message %1").arg(seq); }
inline QString fileCaption(qint64 seq) { return QStringLiteral("soak file %1").arg(seq); }
inline QString fileName(qint64 seq) { return QStringLiteral("soak-%1.bin").arg(seq); }

struct ChildOptions {
    quint32 seed = 1;
    qint64 firstSeq = 1;     // sequence numbers of this run start here
    bool drain = false;      // send nothing; report "drained" once the outbox is empty
    bool bigFileFirst = false;  // begin with a file large enough to go in chunks
    qint64 reconnectDelayMs = 0;  // the realtime channel's wait before reopening (0: the product's)
};

int runChild(const ChildOptions& options);

struct ParentOptions {
    int kills = 30;
    int drops = 20;
    quint32 seed = 1;
    QString folder;          // empty: a temporary folder, removed after a good run
    // A reconnect p95 at or above this fails the run; 0 only reports it (the short soak of CI
    // shares the machine with other tests, so its timings are reported, not judged).
    qint64 reconnectLimitMs = 0;
    // Quick mode of the short soak: the children reopen a dropped channel after this many ms
    // instead of the product's 3 s, so the drop cycles check for losses in less time (their
    // timings then say nothing about the product). 0: the product's delay.
    qint64 reconnectDelayMs = 0;
    bool quiet = false;
};

int runParent(const ParentOptions& options, const QString& executable);

}  // namespace quilta::soak
