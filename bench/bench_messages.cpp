// Decoding and deriving messages as a workspace load does it: 20 conversations of 250 messages
// each (5,000 messages) with the mix of fields real conversations carry (attachments, voice
// notes with waveforms, reactions, read receipts, replies, AI runs).
//
//   bench_messages --benchmark_counter_tabular=true
//
// bytes_per_second is measured over the JSON text; items_per_second counts messages.
#include "core/models/fast_json.h"
#include "core/models/message.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <random>

using namespace quilta;

namespace {

// Times how chat messages are read from JSON, derived, encoded and copied, over synthetic data
// that is the same in each run. makeMessage() builds one message object from a seeded generator;
// serverReplies() turns these into reply texts, and storedRows() decodes those texts and encodes
// each message again as a row. Both keep their result in a function static, so the first benchmark
// that needs the data pays for building it, before its timed loop. The decoding benchmarks split
// the path into stages (text parse, object to Message, stored row to Message), and the page pair
// compares Qt's JSON tree with simdjson's.
constexpr int kConversations = 20;
// Keep this at 372 or below: makeMessage() puts 12 messages on each day of May, so index 371 falls
// on day 31 and index 372 would give day 32.
constexpr int kPerConversation = 250;

// makeMessage() picks from this list with a literal 8, so that number has to change with the list;
// a larger one would read past the end. The texts are UTF-8 of mixed length and script, so parsing
// meets both ASCII and multi-byte characters.
const char* const kBodies[] = {
    "ok",
    "Bom dia! Alguém viu o relatório de ontem?",
    "了解しました。明日の会議で確認します。",
    "Can you send me the updated spreadsheet before 3pm? The numbers in column F don't match the invoice.",
    "Segue o orçamento revisado com os valores da transportadora e o prazo de entrega de 12 dias úteis.",
    "👍",
    "見積書を添付します。ご確認のほどよろしくお願いいたします。修正があればご連絡ください。",
    "Meeting moved to 14:30 — room 2 is booked, we'll use the small room on the 3rd floor instead.",
};

// Draws everything random from the caller's generator, so a message depends on the seed and on
// every draw before it. The number of draws differs by kind of message: adding, removing or
// reordering a pick() changes all later messages and makes timings incomparable with earlier runs.
QJsonObject makeMessage(std::mt19937& rng, int conversation, int index) {
    // Gives 0 to n - 1; n must be above zero. The plain remainder keeps the data equal across
    // standard libraries, since the output of std::mt19937 is fixed by the standard while that of
    // std::uniform_int_distribution is not.
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    // Ids rise with the index and stay unique across conversations while a conversation has fewer
    // than 100,000 messages: conversation 3, index 0 gives 300001.
    const qint64 id = qint64(conversation) * 100000 + index + 1;
    const int sender = 1 + pick(6);
    // created_at rises with the index, since day and hour come from it and only minutes and
    // seconds are random: index 249 gives day 1 + 20 = 21 and hour 8 + 9 = 17. Sender 1 stands for
    // the local user; only those messages get a client id, the message id in hex padded to 32
    // digits (300001 ends in 493e1).
    QJsonObject m{
        {"id", id},
        {"conversation_id", conversation + 1},
        {"sender_id", sender},
        {"sender_name", QStringLiteral("Member %1").arg(sender)},
        {"sender_avatar_url", QStringLiteral("/media/avatars/%1.jpg?sig=ab12cd34&expires=1714550000").arg(sender)},
        {"body", QString::fromUtf8(kBodies[pick(8)])},
        {"source", "app"},
        {"created_at", QStringLiteral("2024-05-%1 %2:%3:%4").arg(1 + index / 12, 2, 10, QLatin1Char('0'))
                           .arg(8 + index % 12, 2, 10, QLatin1Char('0')).arg(pick(60), 2, 10, QLatin1Char('0'))
                           .arg(pick(60), 2, 10, QLatin1Char('0'))},
        {"is_mine", sender == 1},
        {"client_msg_id", sender == 1 ? QStringLiteral("flt-%1").arg(id, 32, 16, QLatin1Char('0')) : QString()},
        {"read_count", 0},
    };
    // One roll decides the kind, so a message has at most one of these extras. The limits are
    // cumulative: 14% photos, 5% videos, 5% voice notes, 3% documents, 2% stickers, 2% AI replies,
    // and the remaining 69% stay plain text.
    const int kind = pick(100);
    if (kind < 14) {  // photo
        m["attachment_url"] = QStringLiteral("/media/chat/%1/photo_%2.jpg?sig=9f8e7d&expires=1714550000").arg(conversation).arg(id);
        m["attachment_thumbnail_url"] = QStringLiteral("/media/chat/%1/photo_%2_t.jpg").arg(conversation).arg(id);
        m["attachment_name"] = QStringLiteral("IMG_%1.JPG").arg(id);
        m["attachment_kind"] = "image";
        m["attachment_mime"] = "image/jpeg";
        m["attachment_size_bytes"] = 180000 + pick(2000000);
        m["attachment"] = QJsonObject{{"scan", QJsonObject{{"status", "clean"}, {"engine", "clamav"}}}};
    } else if (kind < 19) {  // video
        m["attachment_url"] = QStringLiteral("/media/chat/%1/clip_%2.mp4").arg(conversation).arg(id);
        m["attachment_name"] = QStringLiteral("clip_%1.mp4").arg(id);
        m["attachment_kind"] = "video";
        m["attachment_mime"] = "video/mp4";
        m["attachment_size_bytes"] = 4000000 + pick(20000000);
        m["attachment_media"] = QJsonObject{{"status", "ready"}, {"poster_url", "/media/p.jpg"}, {"play_url", "/media/v.m3u8"},
                                            {"duration_ms", 34000}, {"width", 1280}, {"height", 720}};
    } else if (kind < 24) {  // voice note
        QJsonArray wave;
        // 48 levels from 0 to 100; derive() later reads the length of the decoded waveform.
        for (int i = 0; i < 48; ++i) wave.append(pick(101));
        m["attachment_url"] = QStringLiteral("/media/chat/%1/voice_%2.m4a").arg(conversation).arg(id);
        m["attachment_name"] = QStringLiteral("voice_%1.m4a").arg(id);
        m["attachment_kind"] = "audio";
        m["attachment_mime"] = "audio/mp4";
        m["attachment_media"] = QJsonObject{{"status", "ready"}, {"duration_ms", 5000 + pick(60000)}, {"waveform", wave}};
    } else if (kind < 27) {  // document
        m["attachment_url"] = QStringLiteral("/media/chat/%1/orcamento_%2.pdf").arg(conversation).arg(id);
        m["attachment_name"] = QStringLiteral("orçamento revisado %1.pdf").arg(id);
        // Unlike photos, videos and voice notes, a document carries no attachment_kind, only its
        // name and MIME type.
        m["attachment_mime"] = "application/pdf";
        m["attachment_size_bytes"] = 90000;
    } else if (kind < 29) {  // sticker
        m["media"] = QJsonObject{{"type", "sticker"}, {"id", "cat-12"}, {"alt", "cat waving"}, {"url", "/assets/chat-media/stickers/cat-12.webp"}};
    } else if (kind < 31) {  // AI reply
        m["ai_runtime"] = QJsonObject{{"model", "claude-sonnet-4-5"}, {"provider", "anthropic"}, {"route", "fast"}, {"duration_ms", 3400 + pick(90000)}};
        m["tool_activity"] = QJsonObject{{"count", 2}, {"items", QJsonArray{QJsonObject{{"kind", "tool"}, {"name", "search"}, {"summary", "3 results"}},
                                                                              QJsonObject{{"name", "calendar"}, {"status", "completed"}}}}};
    }
    // Reactions, reads, replies and mentions are rolled separately from the kind and from each
    // other, so a photo can also be a reply with reactions.
    if (pick(100) < 25) {
        QJsonArray reactions;
        const char* emojis[] = {"👍", "❤️", "😂", "🎉"};
        // One to three entries, with n drawn once before the loop. Each emoji is drawn on its own,
        // so the same one can appear twice in a message.
        for (int i = 0, n = 1 + pick(3); i < n; ++i)
            reactions.append(QJsonObject{{"emoji", emojis[pick(4)]}, {"count", 1 + pick(3)}, {"mine", pick(4) == 0}, {"user_ids", QJsonArray{2, 3, 5}}});
        m["reactions"] = reactions;
    }
    if (pick(100) < 60) {
        QJsonArray reads;
        for (int i = 0, n = 1 + pick(4); i < n; ++i)
            reads.append(QJsonObject{{"user_id", 2 + i}, {"name", QStringLiteral("Member %1").arg(2 + i)},
                                     {"avatar_url", QStringLiteral("/media/avatars/%1.jpg").arg(2 + i)}, {"read_at", "2024-05-01 10:00:00"}});
        m["reads"] = reads;
        // Replaces the 0 set above, so read_count agrees with the length of the list; messages
        // without reads keep 0.
        m["read_count"] = reads.size();
    }
    if (pick(100) < 12) {
        m["reply_to_message_id"] = id - 1;
        // The quoted text and name are fixed and are not taken from the preceding message.
        m["reply_to"] = QJsonObject{{"id", id - 1}, {"body", "Segue o orçamento revisado"}, {"sender_name", "Member 2"}};
    }
    if (pick(100) < 5) m["mentions"] = QJsonArray{2, 3};
    return m;
}

// The conversations as the server sends them: one {"messages": [...]} reply text each.
const QList<QByteArray>& serverReplies() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later benchmarks read the same texts.
    static const QList<QByteArray> replies = [] {
        // One generator runs through all conversations. Seeding it again for each would repeat the
        // same picks in all 20.
        std::mt19937 rng(42);
        QList<QByteArray> out;
        for (int c = 0; c < kConversations; ++c) {
            QJsonArray messages;
            for (int i = 0; i < kPerConversation; ++i) messages.append(makeMessage(rng, c, i));
            out << QJsonDocument(QJsonObject{{"ok", true}, {"messages", messages}}).toJson(QJsonDocument::Compact);
        }
        return out;
    }();
    return replies;
}

// What the local message table holds: one encoded row per message.
const QList<QList<QByteArray>>& storedRows() {
    static const QList<QList<QByteArray>> rows = [] {
        QList<QList<QByteArray>> out;
        for (const QByteArray& reply : serverReplies()) {
            QList<QByteArray> conversation;
            // toArray() returns by value and the loop keeps that array alive, so the temporary
            // document and object may go before the first pass.
            for (const QJsonValue& v : QJsonDocument::fromJson(reply).object().value("messages").toArray())
                conversation << Message::fromJson(v).encode();
            out << conversation;
        }
        return out;
    }();
    return rows;
}

// Reads what a message list reads per row while painting.
qint64 derive(const Message& m) {
    // The sum has no meaning of its own; it makes the result depend on each accessor, so the calls
    // can't be dropped as unused. Booleans add 0 or 1.
    qint64 acc = m.key().size() + m.attachmentPreviewUrl().size() + m.aiRuntimeLabel().size() + m.aiRuntimeDuration().size();
    acc += m.isImage() + m.isVideo() + m.isAudio() + m.isPackMedia() + m.inOutbox() + m.isSystemLine() + m.hasAttachment();
    acc += m.reactions().size() + m.readCount();
    // Tool activity and media info exist only for some messages, so each is tested before it is
    // read.
    if (m.toolActivity()) acc += m.toolActivity()->count;
    if (m.attachmentMediaInfo()) acc += m.attachmentMediaInfo()->waveform.size();
    return acc;
}

// Counts bytes of UTF-8, not characters: a 👍 body adds 4.
qint64 totalBytes(const QList<QByteArray>& texts) {
    qint64 n = 0;
    for (const QByteArray& t : texts) n += t.size();
    return n;
}

// Server reply text -> JSON -> Message -> derived values, for all 5,000 messages.
void BM_DecodeServerReplies(benchmark::State& state) {
    // Fetched before the loop, because code ahead of the state loop is not timed; otherwise the
    // first pass would include building the data.
    const QList<QByteArray>& replies = serverReplies();
    for (auto _ : state) {
        qint64 acc = 0;
        for (const QByteArray& reply : replies) {
            const QJsonArray messages = QJsonDocument::fromJson(reply).object().value(QLatin1String("messages")).toArray();
            QList<Message> list;
            list.reserve(messages.size());
            // The whole conversation is decoded before anything is derived, so its messages are in
            // memory together, as in a list.
            for (const QJsonValue& v : messages) list.append(Message::fromJson(v));
            for (const Message& m : list) acc += derive(m);
        }
        // Makes the compiler treat the sum as used; without it the work could be optimized away.
        benchmark::DoNotOptimize(acc);
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(replies));
    // iterations() comes first and is 64-bit, so the product is not computed in int.
    state.SetItemsProcessed(state.iterations() * kConversations * kPerConversation);
}
BENCHMARK(BM_DecodeServerReplies)->Unit(benchmark::kMillisecond);

// The JSON text parse alone (Qt), to see how much of the above is ours.
void BM_ParseJsonOnly(benchmark::State& state) {
    const QList<QByteArray>& replies = serverReplies();
    for (auto _ : state) {
        qint64 acc = 0;
        // Taking the array's size uses the parse result without converting any message. Bytes and
        // items are counted as in BM_DecodeServerReplies, so the two rates compare directly.
        for (const QByteArray& reply : replies) acc += QJsonDocument::fromJson(reply).object().value(QLatin1String("messages")).toArray().size();
        benchmark::DoNotOptimize(acc);
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(replies));
    state.SetItemsProcessed(state.iterations() * kConversations * kPerConversation);
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);

// Message::fromJson and the derived values from already parsed maps.
void BM_FromJsonOnly(benchmark::State& state) {
    // Parsed ahead of the timed loop. No text is read inside it, so only items are reported, not
    // bytes.
    QList<QJsonObject> maps;
    for (const QByteArray& reply : serverReplies())
        for (const QJsonValue& v : QJsonDocument::fromJson(reply).object().value(QLatin1String("messages")).toArray()) maps << v.toObject();
    for (auto _ : state) {
        qint64 acc = 0;
        for (const QJsonObject& map : maps) acc += derive(Message::fromJson(map));
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * maps.size());
}
BENCHMARK(BM_FromJsonOnly)->Unit(benchmark::kMillisecond);

// The cache load: one stored row text per message, read with fromStoredJson.
void BM_DecodeStoredRows(benchmark::State& state) {
    const QList<QList<QByteArray>>& rows = storedRows();
    qint64 bytes = 0;
    // Row bytes, not reply bytes: against BM_DecodeServerReplies, compare items per second rather
    // than bytes per second.
    for (const auto& conversation : rows) bytes += totalBytes(conversation);
    for (auto _ : state) {
        qint64 acc = 0;
        for (const auto& conversation : rows)
            for (const QByteArray& row : conversation) acc += derive(Message::decode(row));
        benchmark::DoNotOptimize(acc);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * kConversations * kPerConversation);
}
BENCHMARK(BM_DecodeStoredRows)->Unit(benchmark::kMillisecond);

// The cache write: every message encoded to its row text.
void BM_EncodeRows(benchmark::State& state) {
    QList<Message> messages;
    for (const QByteArray& reply : serverReplies())
        for (const QJsonValue& v : QJsonDocument::fromJson(reply).object().value(QLatin1String("messages")).toArray()) messages << Message::fromJson(v);
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const Message& m : messages) bytes += m.encode().size();
        benchmark::DoNotOptimize(bytes);
        // The total for all messages in one pass, not a sum over passes; divide by 5,000 for the
        // average row.
        state.counters["row_bytes"] = double(bytes);
    }
    state.SetItemsProcessed(state.iterations() * messages.size());
}
BENCHMARK(BM_EncodeRows)->Unit(benchmark::kMillisecond);

// A message page as the server sends it (a conversation's newest 40, an older page, a long
// conversation's 250): {"ok", "conversation", "has_more_history", "messages"}.
QByteArray pageReply(int size) {
    // A fresh generator with a fixed seed on each call gives both page benchmarks identical text
    // for a given size, and the 250-message page starts with the messages of the 40-message one.
    std::mt19937 rng(7);
    QJsonArray messages;
    // Conversation index 3 makes conversation_id 4, which matches the id in the conversation
    // object and the 4 the page benchmarks pass when decoding.
    for (int i = 0; i < size; ++i) messages.append(makeMessage(rng, 3, i));
    const QJsonObject conversation{{"id", 4}, {"type", "group"}, {"name", "Compras"}, {"unread_count", 0}};
    return QJsonDocument(QJsonObject{{"ok", true}, {"conversation", conversation}, {"has_more_history", true}, {"messages", messages}})
        .toJson(QJsonDocument::Compact);
}

// A page's text to its records on Qt's tree: the parse, then Message::fromJson per map.
void BM_MessagePageQt(benchmark::State& state) {
    const QByteArray reply = pageReply(int(state.range(0)));
    for (auto _ : state) {
        const QJsonObject map = QJsonDocument::fromJson(reply).object();
        // Left without reserve() here and in BM_MessagePageFast, so both include the cost of the
        // list growing.
        QList<Message> list;
        for (const QJsonValue& v : map.value(QLatin1String("messages")).toArray())
            if (v.isObject()) list.append(Message::fromJson(v.toObject(), 4));
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MessagePageQt)->Arg(40)->Arg(250)->Unit(benchmark::kMicrosecond);

// The same page read straight from simdjson's DOM with Message::fromFast.
void BM_MessagePageFast(benchmark::State& state) {
    const QByteArray reply = pageReply(int(state.range(0)));
    for (auto _ : state) {
        // A simdjson element is only a view into its parsed document, so the document is held by a
        // shared pointer and handed to Message::fromFast together with each element.
        const std::shared_ptr<const FastJsonDoc> doc = FastJsonDoc::parse(reply);
        QList<Message> list;
        simdjson::dom::array messages;
        // An error from the key lookup carries through get_array() to get(), so a missing or
        // non-array "messages" skips the loop and leaves the list empty.
        if (doc->root()["messages"].get_array().get(messages) == simdjson::SUCCESS)
            for (const simdjson::dom::element e : messages)
                if (e.is_object()) list.append(Message::fromFast({doc, e}, 4));
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MessagePageFast)->Arg(40)->Arg(250)->Unit(benchmark::kMicrosecond);

// Copying a conversation's list (what publishing a changed list does) and reading it.
void BM_CopyList(benchmark::State& state) {
    QList<Message> messages;
    for (const QJsonValue& v : QJsonDocument::fromJson(serverReplies().first()).object().value(QLatin1String("messages")).toArray())
        messages << Message::fromJson(v);
    for (auto _ : state) {
        QList<Message> copy;
        copy.reserve(messages.size());
        // Copied one by one on purpose: assigning the QList would only share its data and copy no
        // message. The copy is destroyed within each pass, so that cost is measured too.
        for (const Message& m : messages) copy.append(m);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * messages.size());
}
BENCHMARK(BM_CopyList);

}  // namespace

// Defines main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
