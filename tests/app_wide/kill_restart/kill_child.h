#pragma once
// The child of the kill-and-restart tests: the real mail module and stories store, headless,
// against the parent's fake servers (their addresses come in the environment), with all of its
// files in one folder that outlives it. The parent kills it with SIGKILL and starts it again on
// the same folder.
//
// Roles (`--child <role> --folder <dir> [--file <path>]`) and what each reports on stdout, one
// line per event:
//   mail-send      composes "Plan" to bo@x.test with the file and presses Send.
//                  "kept <n>" once Send returned (n: mails in the outbox)
//   mail-resume    opens the mailbox and takes up what the outbox holds.
//                  "outbox <states>" at the start and after each change (states: one letter a
//                  mail, w waiting, d delivering, f failed; "-" for none)
//                  "bar <text>" each time the message bar shows another text
//   story-post     queues a photo story of the file.
//                  "story <state>" after each change of the queue (sending, failed, posted, none)
//   story-start    starts the stories store, which takes up what the outbox holds.
//                  the same "story <state>" lines and "outbox <n>" (stories kept on disk)
//   every role     "ready" once signed in
#include <QtCore/QString>

namespace quilta::killtest {

inline const QString kSubject = QStringLiteral("Plan");
inline const QString kTo = QStringLiteral("bo@x.test");
inline const QString kFileName = QStringLiteral("plan.pdf");
inline const QString kStoryText = QStringLiteral("The plan");
inline const QString kStoryFileName = QStringLiteral("plan.jpg");

int runChild(const QString& role, const QString& folder, const QString& file);

}  // namespace quilta::killtest
