// Opening a conversation of 10,000 messages: building the list model and the view's first layout
// and paint (offscreen), and appending one message to an open list; the same with one message in
// five carrying a video or a file, and with one in five a photo, most of them in albums (appending
// a text, and a photo that joins the newest album).
#include "core/models/message.h"
#include "core/text/app_lang.h"
#include "chat/engine/translation_prefs.h"
#include "screens/chat/actions/chat_search.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/chat_media_embeds.h"
#include "screens/chat/message_list_view.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

using namespace quilta;

namespace {

QList<Message> conversation(int count) {
    QList<Message> out;
    out.reserve(count);
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        MessageFields f;
        f.id = i + 1;
        f.conversationId = 1;
        const bool mine = (i / 3) % 2 == 0;
        f.isMine = mine;
        f.senderId = mine ? 1 : 2;
        f.senderName = mine ? QStringLiteral("Me") : QStringLiteral("Ana Lima");
        f.createdAt = start.addSecs(qint64(i / 40) * 86400 + (i % 40) * 60).toString(Qt::ISODate);
        f.body = QStringLiteral("Message number %1").arg(i);
        if (i % 7 == 0) f.body += QStringLiteral(" with a longer text that wraps over more than one line, **bold** too");
        if (i % 11 == 0) f.body += QStringLiteral(" see https://example.com/page.");
        if (i % 13 == 0) f.reactions = {Reaction{QStringLiteral("👍"), 2, false, {}}};
        out.append(Message(f));
    }
    return out;
}

// One message in five carries a file: videos (landscape and portrait, some still being prepared)
// and documents of several kinds, all already on this device so nothing goes to the network.
QList<Message> conversationWithMedia(int count) {
    QList<Message> out = conversation(count);
    static const char* const kFiles[][2] = {{"plan.pdf", "application/pdf"},
                                            {"budget.xlsx", "application/vnd.ms-excel"},
                                            {"notes.txt", "text/plain"},
                                            {"assets.zip", "application/zip"}};
    for (int i = 0; i < count; i += 5) {
        MessageFields f = out[i].fields();
        if ((i / 5) % 2 == 0) {
            f.attachmentName = QStringLiteral("clip-%1.webm").arg(i);
            f.attachmentMime = QStringLiteral("video/webm");
            f.attachmentKind = QStringLiteral("video");
            f.attachmentSizeBytes = 2'500'000;
            const bool portrait = (i / 10) % 3 == 0;
            f.attachmentMedia = QJsonObject{{QStringLiteral("status"), (i / 10) % 4 == 0 ? QStringLiteral("processing") : QStringLiteral("ready")},
                                            {QStringLiteral("width"), portrait ? 1080 : 1920},
                                            {QStringLiteral("height"), portrait ? 1920 : 1080},
                                            {QStringLiteral("duration_ms"), 65000}};
        } else {
            const auto& file = kFiles[(i / 10) % 4];
            f.attachmentName = QString::fromLatin1(file[0]);
            f.attachmentMime = QString::fromLatin1(file[1]);
            f.attachmentSizeBytes = 48'213 + i;
        }
        f.localPath = QStringLiteral("/nonexistent/bench/") + f.attachmentName;
        out[i] = Message(f);
    }
    return out;
}

// One message in five is a photo: two photos sent together in every ten messages (an album of
// two), and every fiftieth block holds a burst of five; the conversation ends on an album.
QList<Message> conversationWithAlbums(int count) {
    QList<Message> out = conversation(count);
    auto photo = [&](int i) {
        MessageFields f = out[i].fields();
        f.body.clear();
        f.reactions.clear();
        f.attachmentUrl = QStringLiteral("/nonexistent/bench/photo-%1.jpg").arg(i);
        f.attachmentName = QStringLiteral("photo-%1.jpg").arg(i);
        f.attachmentMime = QStringLiteral("image/jpeg");
        f.attachmentKind = QStringLiteral("image");
        f.attachmentSizeBytes = 180'000;
        out[i] = Message(f);
    };
    for (int i = 0; i + 10 <= count; i += 10) {
        // (i / 3) % 2 picks the sender: 3, 4 and 5 share one
        photo(i + 3);
        photo(i + 4);
        if ((i / 10) % 50 == 0) photo(i + 5);
    }
    // the newest two form an album
    for (int i = count - 2; i < count; ++i) {
        MessageFields f = out[i].fields();
        f.senderId = 2;
        f.isMine = false;
        out[i] = Message(f);
        photo(i);
    }
    return out;
}

void paintOnce(MessageListView& view) {
    QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&img);
    benchmark::DoNotOptimize(img.constBits());
}

void BM_OpenTenThousand(benchmark::State& state) {
    const QList<Message> messages = conversation(10000);
    for (auto _ : state) {
        MessageListModel model;
        model.setMessages(messages);
        MessageListView view;
        view.resize(1000, 800);
        view.setModel(&model);
        paintOnce(view);
        benchmark::DoNotOptimize(view.measuredRows());
    }
}
BENCHMARK(BM_OpenTenThousand)->Unit(benchmark::kMillisecond);

void BM_AppendOne(benchmark::State& state) {
    QList<Message> messages = conversation(10000);
    MessageListModel model;
    model.setMessages(messages);
    MessageListView view;
    view.resize(1000, 800);
    view.setModel(&model);
    view.measureAll();
    paintOnce(view);
    qint64 next = 20000;
    for (auto _ : state) {
        MessageFields f;
        f.id = ++next;
        f.senderId = 2;
        f.createdAt = QStringLiteral("2025-12-01T10:00:00Z");
        f.body = QStringLiteral("Another one");
        messages.append(Message(f));
        model.setMessages(messages);
        paintOnce(view);
    }
}
BENCHMARK(BM_AppendOne)->Unit(benchmark::kMicrosecond);

// Counts a widget's paints and the area they cover.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    qint64 area = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// Delivers the pending update request: the window paints what changed into its stored pixels, as
// it does on screen.
void flushPaints() { QCoreApplication::sendPostedEvents(); }

// Appending one message to the open list of 10,000 while it is on screen at the newest: the list
// in a window (the offscreen platform keeps its pixels), painted through the window's own
// updates, the way the conversation page shows it. `painted_px` is the viewport area painted per
// append (the whole view is 800,000 px²).
void BM_AppendOneShown(benchmark::State& state) {
    QList<Message> messages = conversation(10000);
    MessageListModel model;
    model.setMessages(messages);
    MessageListView view;
    view.resize(1000, 800);
    view.setModel(&model);
    view.measureAll();
    PaintCount count(view.viewport());
    view.show();
    for (int i = 0; i < 20 && count.paints == 0; ++i) QCoreApplication::processEvents();
    flushPaints();
    count.area = 0;
    qint64 next = 20000;
    for (auto _ : state) {
        MessageFields f;
        f.id = ++next;
        f.senderId = 2;
        f.createdAt = QStringLiteral("2025-12-01T10:00:00Z");
        f.body = QStringLiteral("Another one");
        messages.append(Message(f));
        model.setMessages(messages);
        flushPaints();
    }
    state.counters["painted_px"] = benchmark::Counter(double(count.area), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AppendOneShown)->Unit(benchmark::kMicrosecond);

// A reaction on a message in the middle of an open list of 10,000.
void BM_ChangeOne(benchmark::State& state) {
    QList<Message> messages = conversation(10000);
    MessageListModel model;
    model.setMessages(messages);
    MessageListView view;
    view.resize(1000, 800);
    view.setModel(&model);
    view.measureAll();
    paintOnce(view);
    int count = 0;
    for (auto _ : state) {
        messages[5000] = messages[5000].copyWith({.reactions = QList<Reaction>{Reaction{QStringLiteral("🎉"), ++count, false, {}}}});
        model.setMessages(messages);
        paintOnce(view);
    }
}
BENCHMARK(BM_ChangeOne)->Unit(benchmark::kMicrosecond);

// A conversation page's list with the media cards of the conversation screen, 1000 × 800.
struct CardsList {
    MessageListModel model;
    MessageListView view;
    ChatMediaEmbeds embeds{nullptr};
    explicit CardsList(const QList<Message>& messages) {
        model.setMessages(messages);
        view.resize(1000, 800);
        view.setEmbeds(&embeds);
        view.setModel(&model);
    }
};

// Opening 10,000 messages of which one in five has a video or file card.
void BM_OpenTenThousandWithCards(benchmark::State& state) {
    const QList<Message> messages = conversationWithMedia(10000);
    for (auto _ : state) {
        CardsList list(messages);
        paintOnce(list.view);
        QCoreApplication::sendPostedEvents();
        benchmark::DoNotOptimize(list.view.liveEmbedCount());
    }
}
BENCHMARK(BM_OpenTenThousandWithCards)->Unit(benchmark::kMillisecond);

// Scrolling from the newest to the oldest of those 10,000, a screen at a time, painting each
// step; "live_max" is the most card widgets alive at once.
void BM_ScrollThroughWithCards(benchmark::State& state) {
    const QList<Message> messages = conversationWithMedia(10000);
    int peak = 0;
    int steps = 0;
    for (auto _ : state) {
        CardsList list(messages);
        list.view.show();
        QScrollBar* bar = list.view.verticalScrollBar();
        steps = 0;
        while (bar->value() > 0) {
            bar->setValue(bar->value() - 700);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            paintOnce(list.view);
            ++steps;
        }
        peak = qMax(peak, list.view.peakLiveEmbeds());
    }
    state.counters["live_max"] = peak;
    state.counters["steps"] = steps;
}
BENCHMARK(BM_ScrollThroughWithCards)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening 10,000 messages of which a fifth are photos, most of them in albums.
void BM_OpenTenThousandWithAlbums(benchmark::State& state) {
    const QList<Message> messages = conversationWithAlbums(10000);
    int albums = 0;
    for (auto _ : state) {
        MessageListModel model;
        model.setMessages(messages);
        MessageListView view;
        view.resize(1000, 800);
        view.setModel(&model);
        paintOnce(view);
        albums = 0;
        for (const MessageListRow& r : model.rows()) albums += r.album.isEmpty() ? 0 : 1;
    }
    state.counters["albums"] = albums;
}
BENCHMARK(BM_OpenTenThousandWithAlbums)->Unit(benchmark::kMillisecond);

// Appending a text to that open list.
void BM_AppendTextWithAlbums(benchmark::State& state) {
    QList<Message> messages = conversationWithAlbums(10000);
    MessageListModel model;
    model.setMessages(messages);
    MessageListView view;
    view.resize(1000, 800);
    view.setModel(&model);
    view.measureAll();
    paintOnce(view);
    qint64 next = 20000;
    for (auto _ : state) {
        MessageFields f;
        f.id = ++next;
        f.senderId = 3;
        f.createdAt = QStringLiteral("2025-12-01T10:00:00Z");
        f.body = QStringLiteral("Another one");
        messages.append(Message(f));
        model.setMessages(messages);
        paintOnce(view);
    }
}
BENCHMARK(BM_AppendTextWithAlbums)->Unit(benchmark::kMicrosecond);

// Appending a photo that joins the newest album: a patch of that one row, no full assembly.
void BM_AppendPhotoJoiningAlbum(benchmark::State& state) {
    QList<Message> messages = conversationWithAlbums(10000);
    MessageListModel model;
    model.setMessages(messages);
    MessageListView view;
    view.resize(1000, 800);
    view.setModel(&model);
    view.measureAll();
    paintOnce(view);
    const MessageFields last = messages.last().fields();
    QDateTime at = QDateTime::fromString(last.createdAt, Qt::ISODate);
    qint64 next = 30000;
    int patches = 0, runs = 0;
    for (auto _ : state) {
        MessageFields f = last;
        f.id = ++next;
        at = at.addSecs(1);
        f.createdAt = at.toString(Qt::ISODate);
        f.attachmentUrl = QStringLiteral("/nonexistent/bench/joined-%1.jpg").arg(next);
        messages.append(Message(f));
        model.setMessages(messages);
        paintOnce(view);
        patches += model.lastUpdate() == MessageListModel::Update::Patch ? 1 : 0;
        ++runs;
        // keep the album at its size: the next photo joins the same two
        state.PauseTiming();
        messages.removeLast();
        model.setMessages(messages);
        state.ResumeTiming();
    }
    state.counters["patched"] = runs ? double(patches) / runs : 0;
}
BENCHMARK(BM_AppendPhotoJoiningAlbum)->Unit(benchmark::kMicrosecond);

// The model alone: appending one message to 10,000.
void BM_ModelAppendOne(benchmark::State& state) {
    QList<Message> messages = conversation(10000);
    MessageListModel model;
    model.setMessages(messages);
    qint64 next = 20000;
    for (auto _ : state) {
        MessageFields f;
        f.id = ++next;
        f.senderId = 2;
        f.createdAt = QStringLiteral("2025-12-01T10:00:00Z");
        f.body = QStringLiteral("Another one");
        messages.append(Message(f));
        model.setMessages(messages);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelAppendOne)->Unit(benchmark::kMicrosecond);

// One keystroke of the search in a conversation of 10,000: the matches for the new text.
void BM_SearchKeystroke(benchmark::State& state) {
    const QList<Message> messages = conversation(10000);
    const QStringList typed{QStringLiteral("n"), QStringLiteral("nu"), QStringLiteral("num"), QStringLiteral("numb"),
                            QStringLiteral("number 9")};
    qsizetype i = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<qint64> matches = chatSearchMatches(messages, typed.at(i++ % typed.size()));
        found = matches.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches_last"] = double(found);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

// Opening 10,000 messages with translation strips (automatic translation on, nothing translated
// yet): each measured row decides its strip, with the language judgement cached.
void BM_OpenTenThousandWithStrips(benchmark::State& state) {
    const QList<Message> messages = conversation(10000);
    TranslationPrefs::I().apply(QJsonObject{{"global", QJsonObject{{"auto", false}, {"target_lang", "ja"}}}});
    for (auto _ : state) {
        MessageListModel model;
        model.setMessages(messages);
        MessageListView view;
        view.resize(1000, 800);
        view.setTranslationConversation(1);
        view.setModel(&model);
        paintOnce(view);
        benchmark::DoNotOptimize(view.measuredRows());
    }
}
BENCHMARK(BM_OpenTenThousandWithStrips)->Unit(benchmark::kMillisecond);

void BM_AppendOneWithStrips(benchmark::State& state) {
    QList<Message> messages = conversation(10000);
    TranslationPrefs::I().apply(QJsonObject{{"global", QJsonObject{{"auto", false}, {"target_lang", "ja"}}}});
    MessageListModel model;
    model.setMessages(messages);
    MessageListView view;
    view.resize(1000, 800);
    view.setTranslationConversation(1);
    view.setModel(&model);
    view.measureAll();
    paintOnce(view);
    qint64 next = 20000;
    for (auto _ : state) {
        MessageFields f;
        f.id = ++next;
        f.conversationId = 1;
        f.senderId = 2;
        f.createdAt = QStringLiteral("2025-12-01T10:00:00Z");
        f.body = QStringLiteral("Another one");
        messages.append(Message(f));
        model.setMessages(messages);
        paintOnce(view);
    }
}
BENCHMARK(BM_AppendOneWithStrips)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppLang::code().set(QStringLiteral("en"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
