#pragma once
// The sending side of the chat server, with state: "send_message", "send_media" and
// "send_attachment" store a message and answer with its copy; "upload_begin", "upload_chunk" and
// "upload_finish" keep resumable upload sessions; "media_policy" names the video limit.
//
// Like the real server it stores one message per client message id: a request that repeats an
// id it already holds answers with the stored copy and stores nothing. It can be scripted to be
// down, to refuse the next requests with a status, to lose the reply of a request it accepted,
// to stall without answering, and to answer chunks in odd ways.
//
//   FakeChatSend send(servers.chat());
//   send.failNext(503);                  // the next send request
//   send.loseReplies(1);                 // store, then never answer
//   QCOMPARE(send.stored().size(), 1);
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <optional>

namespace quilta::test {

class FakeChatSend : public QObject {
    Q_OBJECT
public:
    struct Stored {
        qint64 id = 0;
        qint64 conversationId = 0;
        QString clientMsgId;
        QString body;
        QString action;  // the request that stored it ("send_message", "upload_finish" …)
        QString mediaId;
        QString fileName;
        QByteArray mime;
        QByteArray data;
        QString mentions;  // as sent
        qint64 replyTo = 0;
        QList<int> waveform;  // a voice note's levels ("audio_waveform")
    };
    // How a stored message comes back.
    enum class ReplyShape { MessageMap, MessagesList, NoCopy };

    explicit FakeChatSend(FakeHttpServer& server, QObject* parent = nullptr);

    // Messages stored, in order.
    const QList<Stored>& stored() const { return stored_; }
    QStringList storedClientIds() const;
    // The JSON copy the server sends for a stored message.
    QJsonObject copyOf(const Stored& m) const;

    // Down: every action's connection is closed without an answer.
    void setDown(bool down) { down_ = down; }
    // The next `count` send or upload requests fail with `status` (nothing stored).
    void failNext(int status, int count = 1, const QString& message = QStringLiteral("refused"));
    // The next `count` requests that store a message store it and then never answer.
    void loseReplies(int count) { loseReplies_ = count; }
    // The next `count` send or upload requests are never answered and store nothing (a stall
    // past the client's time-out).
    void stallNext(int count) { stalls_ = count; }
    void setReplyShape(ReplyShape shape) { shape_ = shape; }
    // Adds a "conversation" record to send replies.
    void setConversation(const QJsonObject& conversation) { conversation_ = conversation; }

    // "upload_begin" answers: the chunk size (any JSON; undefined: left out) and, when set, the
    // "received" value instead of the session's count.
    void setChunkSize(const QJsonValue& size) { chunkSize_ = size; }
    void setBeginReceived(const std::optional<QJsonValue>& received) { beginReceived_ = received; }
    // The next `count` chunks get 409 with this "received" value (undefined: no "received").
    void conflictChunks(int count, const QJsonValue& received);
    // Chunks are answered "ok" with this "received" value and not kept (undefined: kept, true count).
    void setChunkReceived(const QJsonValue& received) { chunkReceived_ = received; }
    // Offsets of the chunks received, in order, and the bytes each carried.
    const QList<qint64>& chunkOffsets() const { return chunkOffsets_; }
    const QList<qint64>& chunkSizes() const { return chunkSizes_; }
    // Bytes of the session of this client id received so far.
    QByteArray uploadedBytes(const QString& clientMsgId) const;
    // Pretends the session of the client id already holds `bytes` (for resume).
    void seedUpload(const QString& clientMsgId, qint64 conversationId, const QByteArray& bytes, qint64 size);

    // "media_policy": {"video_original_limit_bytes": value}; undefined: the action fails with 500.
    void setMediaPolicy(const QJsonValue& videoLimit) { videoLimit_ = videoLimit; }

    qint64 senderId = 7;

private:
    struct Upload {
        QString id;
        qint64 conversationId = 0;
        QString clientMsgId;
        QString name;
        QByteArray mime;
        qint64 size = 0;
        QByteArray data;
    };
    std::optional<Reply> scripted();
    Reply stored(const RecordedRequest& r, Stored m);
    Reply answer(const Stored& m);
    const Stored* find(const QString& clientMsgId) const;
    Reply sendMessage(const RecordedRequest& r);
    Reply sendMedia(const RecordedRequest& r);
    Reply sendAttachment(const RecordedRequest& r);
    Reply uploadBegin(const RecordedRequest& r);
    Reply uploadChunk(const RecordedRequest& r);
    Reply uploadFinish(const RecordedRequest& r);
    Reply mediaPolicy(const RecordedRequest& r);

    QList<Stored> stored_;
    QHash<QString, Upload> uploads_;  // by client id
    qint64 nextId_ = 1000;
    int nextUpload_ = 0;
    bool down_ = false;
    int failCount_ = 0;
    int failStatus_ = 0;
    QString failMessage_;
    int loseReplies_ = 0;
    int stalls_ = 0;
    ReplyShape shape_ = ReplyShape::MessageMap;
    QJsonObject conversation_;
    QJsonValue chunkSize_ = QJsonValue(QJsonValue::Undefined);
    std::optional<QJsonValue> beginReceived_;
    int conflicts_ = 0;
    QJsonValue conflictReceived_;
    QJsonValue chunkReceived_ = QJsonValue(QJsonValue::Undefined);
    QList<qint64> chunkOffsets_;
    QList<qint64> chunkSizes_;
    QJsonValue videoLimit_ = QJsonValue(QJsonValue::Undefined);
};

}  // namespace quilta::test
