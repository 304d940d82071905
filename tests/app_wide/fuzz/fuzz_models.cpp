// libFuzzer target over the record readers: the input is decoded as JSON and fed to every
// reader; each record is written back and read again, and the second reading must equal the
// first (the cache form is stable). Any crash, sanitizer report or abort is a finding.
#include "core/models/engine_records.h"
#include "core/models/media_records.h"
#include "core/models/message.h"
#include "core/models/task_records.h"
#include "core/models/tool_activity.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quilta;

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_models: %s\n", what);
    std::abort();
}

void exercise(const Message& m) {
    // Touch every derived value.
    volatile bool sink = m.isImage() || m.isVideo() || m.isAudio() || m.isGif() || m.isSticker() || m.isLocation() ||
                         m.isPackMedia() || m.isCallLog() || m.isNotification() || m.isSystemLine() || m.isExternalSender() ||
                         m.isLegacyMissing() || m.inOutbox();
    (void)sink;
    (void)m.key().size();
    (void)m.attachmentPreviewUrl().size();
    (void)m.aiRuntimeDuration().size();
    (void)m.aiRuntimeLabel().size();
    (void)(m.toolActivity() ? m.toolActivity()->count : 0);
}

// What the cache form keeps of a message: everything but a negative deletion limit (read back
// as 0) and a legacy attachment map whose own status is not "missing_legacy".
Message cacheForm(const Message& m) {
    MessageFields f = m.fields();
    if (f.deleteAllUntil < 0) f.deleteAllUntil = 0;
    if (f.legacyAttachment.value(QLatin1String("status")) != QJsonValue(QStringLiteral("missing_legacy"))) f.legacyAttachment = {};
    return Message(f);
}

void fuzzMessage(const QJsonValue& value) {
    for (const Message& m : {Message::fromJson(value, 7), Message::fromStoredJson(value, 7)}) {
        exercise(m);
        const Message back = Message::fromStoredJson(m.toJsonObject());
        const Message expected = cacheForm(m);
        if (!(back == expected))
            std::fprintf(stderr, "before: %s\nafter:  %s\n", m.encode().constData(), back.encode().constData());
        check(back == expected, "message changed through the cache form");
        check(Message::decode(back.encode()) == back, "message changed through its text form");
        check(m.encode() == m.toJson().toJsonText(), "encode differs from the ordered JSON text");
        const Message copy = back.copyWith({.sendState = QStringLiteral("failed"), .sendAttempts = 2});
        check(copy.sendState() == QLatin1String("failed") && copy.conversationId() == back.conversationId(), "copyWith lost a field");
    }
    // The server reader never takes device-local fields.
    const Message server = Message::fromJson(value);
    check(server.localPath().isEmpty() && !server.localId() && server.sendState() == QLatin1String("sent") &&
              server.sendAttempts() == 0 && server.lastSendError().isEmpty(),
          "server reader took a local field");
}

void fuzzOthers(const QJsonValue& value) {
    const TaskItem task = TaskItem::fromJson(value, 3);
    check(TaskItem::fromJson(task.toJsonObject()) == task, "task changed through its cache form");
    const CalendarEvent event = CalendarEvent::fromJson(value, 3);
    CalendarEvent expected = event;
    if (expected.description.isEmpty()) expected.description = expected.location;  // the location stands in
    check(CalendarEvent::fromJson(event.toJsonObject()) == expected, "event changed through its cache form");
    (void)ToolActivity::fromJson(value);
    if (const auto media = AttachmentMedia::fromJson(value))
        for (int level : media->waveform) check(level >= 0 && level <= 100, "waveform level out of range");
    (void)LinkPreview::fromJson(value, QStringLiteral("https://example.test/"));
    (void)MediaItem::fromJson(value, QStringLiteral("gif"));
    (void)MediaCategory::fromJson(value);
    if (const auto config = RealtimeConfig::fromJson(value)) check(!config->url.isEmpty() && !config->token.isEmpty(), "empty realtime config");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    QJsonValue root;
    if (doc.isObject()) root = doc.object();
    else if (doc.isArray()) root = doc.array();
    else return 0;

    fuzzMessage(root);
    fuzzOthers(root);
    // A list of messages, as a conversation reply brings them.
    if (root.isArray()) {
        for (const QJsonValue& element : root.toArray()) {
            fuzzMessage(element);
            fuzzOthers(element);
        }
    }
    // Nested maps stand in for the message itself too ("message", "attachment", "media" …).
    if (root.isObject()) {
        const QJsonObject o = root.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.value().isObject()) {
                fuzzMessage(it.value());
                fuzzOthers(it.value());
            }
    }
    return 0;
}
