/*
 * Builds a release notes document in Japanese, Portuguese and English and hands it, with the
 * picture files, to a feed on the given server. demoWhatsNew() joins releases from three sources:
 * some written out in place, those read from the app's resource file, and a run generated from a
 * table of short notes. Nothing sorts them afterwards, so the order of the append calls is the
 * order in the document. installDemoWhatsNew() then loads the picture bytes, and the two halves
 * meet only by file name: a name used in a note needs a PNG of that name in one of the two
 * resource folders.
 */
#include "demo_whats_new.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <iterator>

namespace quilta::devserver {

namespace {

using quilta::test::FakeHttpServer;
using quilta::test::FakeWhatsNewFeed;

// The order is ja, pt, en, the same as in the arrays of DemoNote. All three are plain `const
// char*`, so swapped languages would compile without complaint. fromUtf8() is needed because the
// texts are not ASCII.
QJsonObject demoText(const char* ja, const char* pt, const char* en) {
    return QJsonObject{{QStringLiteral("ja"), QString::fromUtf8(ja)},
                       {QStringLiteral("pt"), QString::fromUtf8(pt)},
                       {QStringLiteral("en"), QString::fromUtf8(en)}};
}

// Title and image are left out when empty instead of being written as empty values, so passing
// `{}` for the title gives an item with no "title" key at all. The type is read as Latin-1 and
// should stay plain ASCII.
QJsonObject whatsNewItem(const char* type, const QJsonObject& title, const QJsonObject& text, const QString& image = {}) {
    QJsonObject item{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("text"), text}};
    if (!title.isEmpty()) item.insert(QStringLiteral("title"), title);
    if (!image.isEmpty()) item.insert(QStringLiteral("image"), image);
    return item;
}

// The date is taken as ready text in year-month-day form, such as "2026-12-02"; nothing here
// parses or checks it.
QJsonObject demoRelease(const QString& version, const QString& date, const QJsonArray& items) {
    return QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("date"), date}, {QStringLiteral("items"), items}};
}

// The app's built-in notes of the installed version, pictures pointing at this server.
QJsonArray builtInReleases(const FakeHttpServer& server) {
    // The notes are a Qt resource and have to be built into this program as well. If the file
    // can't be opened, the result is empty and the document simply goes without these releases.
    QFile file(QStringLiteral(":/app/assets/whats_new/whats_new.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QJsonArray out;
    // Malformed JSON or a missing "releases" key ends up as an empty array, so the loop runs zero
    // times and no error is reported.
    for (const QJsonValue& r : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("releases")).toArray()) {
        // toObject() returns a copy. Each changed item therefore has to be appended to a new
        // array, and that array put back into the release, or the edits would be lost.
        QJsonObject release = r.toObject();
        QJsonArray items;
        for (const QJsonValue& i : release.value(QStringLiteral("items")).toArray()) {
            QJsonObject item = i.toObject();
            const QString image = item.value(QStringLiteral("image")).toString();
            // The file holds bare picture names, which are turned into addresses on this server.
            // Items without a picture stay without the key.
            if (!image.isEmpty()) item.insert(QStringLiteral("image"), FakeWhatsNewFeed::pictureUrl(server, image));
            items.append(item);
        }
        release.insert(QStringLiteral("items"), items);
        out.append(release);
    }
    return out;
}

// Notes of the preview versions, oldest first: (ja, pt, en) of the title and the text.
struct DemoNote {
    // Copied unchanged into the item's "type"; the table uses "new", "improved" and "fixed".
    const char* type;
    const char* title[3];
    const char* text[3];
};

const DemoNote kPreviewNotes[] = {
    {"new", {"グループトーク", "Conversas em grupo", "Group chats"},
     {"メンバーを選んでグループを作れます。", "Crie grupos escolhendo os participantes.", "Create a group by picking its members."}},
    {"new", {"既読表示", "Confirmação de leitura", "Read receipts"},
     {"相手が読んだメッセージに既読が付きます。", "As mensagens mostram quando foram lidas.", "Messages show when they have been read."}},
    {"fixed", {"未読数のずれ", "Contagem de não lidas", "Unread counts"},
     {"再接続のあと未読数が正しく表示されるようになりました。", "A contagem de não lidas fica certa depois de reconectar.",
      "Unread counts stay right after reconnecting."}},
    {"improved", {"長い履歴", "Históricos longos", "Long histories"},
     {"数千件のメッセージがあるトークもなめらかにスクロールします。", "Conversas com milhares de mensagens rolam sem travar.",
      "Chats with thousands of messages scroll smoothly."}},
    {"new", {"ピン留め", "Mensagens fixadas", "Pinned messages"},
     {"大事なメッセージをトークの上部に固定できます。", "Fixe mensagens importantes no topo da conversa.", "Pin important messages to the top of a chat."}},
    {"fixed", {"通知からトークを開く", "Abrir pelo aviso", "Opening from a notification"},
     {"通知をクリックすると、正しいトークが開くようになりました。", "Clicar num aviso abre a conversa certa.",
      "Clicking a notification opens the right chat."}},
    {"improved", {"写真の送信", "Envio de fotos", "Sending photos"},
     {"写真は送信前に小さくなり、速く届きます。", "As fotos ficam menores antes do envio e chegam mais rápido.",
      "Photos are made smaller before sending, so they arrive sooner."}},
    {"new", {"リアクション", "Reações", "Reactions"},
     {"メッセージに絵文字でリアクションできます。", "Reaja às mensagens com um emoji.", "React to a message with an emoji."}},
    {"fixed", {"下書き", "Rascunhos", "Drafts"},
     {"トークごとの下書きが消えなくなりました。", "O rascunho de cada conversa não se perde mais.", "Each chat keeps its draft."}},
    {"new", {"サイト訪問者", "Visitantes do site", "Website visitors"},
     {"サイトからのチャットを待ち時間つきの一覧で受けられます。", "Atenda os chats do site numa fila com o tempo de espera.",
      "Answer website chats from a queue that shows how long each visitor has waited."}},
    {"improved", {"検索", "Busca", "Search"},
     {"連絡先をメールアドレスでも検索できます。", "Encontre contatos também pelo e-mail.", "Find contacts by their e-mail address too."}},
    {"new", {"AIエージェント", "Agentes de IA", "AI agents"},
     {"AIエージェントとトークでき、作業の様子が表示されます。", "Converse com agentes de IA e veja o que estão fazendo.",
      "Chat with AI agents and see what they are working on."}},
    {"fixed", {"絵文字のグループ名", "Nomes com emoji", "Names with emoji"},
     {"絵文字を含むグループ名が正しく表示されます。", "Nomes de grupo com emoji aparecem corretamente.", "Group names with emoji show correctly."}},
};

// Passes no image, so the generated releases have titles and texts but no pictures.
QJsonObject noteItem(const DemoNote& n) {
    return whatsNewItem(n.type, demoText(n.title[0], n.title[1], n.title[2]), demoText(n.text[0], n.text[1], n.text[2]));
}

}  // namespace

QJsonObject demoWhatsNew(const FakeHttpServer& server) {
    // Holds the server by reference, which is fine for a helper used only while this function
    // runs.
    auto picture = [&server](const char* name) { return FakeWhatsNewFeed::pictureUrl(server, QString::fromLatin1(name)); };
    QJsonArray releases;
    // Newer than the app: never listed by it.
    releases.append(demoRelease(QStringLiteral("0.2.0"), QStringLiteral("2027-02-09"),
                                QJsonArray{whatsNewItem("new", demoText("ブラウザ通話", "Chamadas no navegador", "Calls in the browser"),
                                                    demoText("まだ公開前の機能です。", "Ainda não lançado.", "Not released yet."))}));
    // Placed between the future release and the written-out older ones to keep the newest first.
    // Adds nothing when the resource could not be read.
    for (const QJsonValue& r : builtInReleases(server)) releases.append(r);
    releases.append(demoRelease(
        QStringLiteral("0.0.16"), QStringLiteral("2026-12-02"),
        QJsonArray{whatsNewItem("improved", demoText("ボイスメッセージ", "Mensagens de voz", "Voice notes"),
                            demoText("波形をタップして好きな位置から再生できます。", "Toque na onda para ouvir a partir de qualquer ponto.",
                                     "Tap the waveform to play from any point."),
                            picture("voice.png")),
                   // Text alone: no title, no picture.
                   whatsNewItem("fixed", {},
                            demoText("スクロール中にメッセージが届いても一覧が跳ねなくなりました。",
                                     "A lista não pula mais quando chega uma mensagem enquanto você rola.",
                                     "The chat list no longer jumps when a message arrives while you scroll."))}));
    releases.append(demoRelease(
        QStringLiteral("0.0.15"), QStringLiteral("2026-11-18"),
        QJsonArray{whatsNewItem("new", demoText("タスクボード", "Quadro de tarefas", "Task board"),
                            demoText("DORVEX のタスクを状態ごとの列で確認し、動かせます。", "Veja e mova as tarefas do DORVEX em colunas por situação.",
                                     "See and move your DORVEX tasks in columns by status."),
                            picture("tasks.png")),
                   whatsNewItem("new", demoText("カレンダー", "Calendário", "Calendar"),
                            demoText("会社のカレンダーで予定を月ごとに表示します。", "O calendário da empresa mostra os eventos do mês.",
                                     "The company calendar shows the month's events."),
                            picture("calendar.png"))}));
    releases.append(demoRelease(
        QStringLiteral("0.0.14"), QStringLiteral("2026-11-04"),
        QJsonArray{whatsNewItem("improved", demoText("文字の大きさ", "Tamanho do texto", "Text size"),
                            demoText("4段階から選べ、ユーザーごとに記憶されます。", "Escolha entre quatro tamanhos; cada usuário tem o seu.",
                                     "Pick one of four sizes; each user keeps their own."),
                            picture("text_size.png"))}));
    // Earlier previews, one or two notes each, every two weeks or so back to spring.
    const int notes = int(std::size(kPreviewNotes));
    // The date of 0.0.13; each older version is dated 15 days earlier.
    QDate date(2026, 10, 21);
    int n = notes - 1;
    // Stops at version 1 or when the notes run out, whichever comes first. With the 13 notes
    // above, the run is ten releases: 0.0.13 takes the last note, 0.0.12 the next two, and so on
    // until 0.0.4 takes the first two, dated 2026-06-08.
    for (int v = 13; v >= 1 && n >= 0; --v) {
        QJsonArray items{noteItem(kPreviewNotes[n--])};
        // Every fourth version gets a second note. `n` has to be checked again because the line
        // above may just have used the last one: with 12 notes, 0.0.4 would take note 0 and this
        // line would read index -1.
        if (v % 4 == 0 && n >= 0) items.append(noteItem(kPreviewNotes[n--]));
        releases.append(demoRelease(QStringLiteral("0.0.%1").arg(v), date.toString(Qt::ISODate), items));
        date = date.addDays(-15);
    }
    return QJsonObject{{QStringLiteral("format"), QStringLiteral("vareno-whats-new/1")},
                       {QStringLiteral("app"), QStringLiteral("quilta")},
                       {QStringLiteral("releases"), releases}};
}

std::unique_ptr<FakeWhatsNewFeed> installDemoWhatsNew(FakeHttpServer& dorvex) {
    auto feed = std::make_unique<FakeWhatsNewFeed>();
    // The picture addresses are made for this server, so the feed has to be installed on the same
    // one.
    feed->setDocument(demoWhatsNew(dorvex));
    // The app's own pictures come first, then those for the demo's notes. Both go into one
    // collection keyed by bare file name, so a name should occur in only one of the folders.
    for (const QString& folder : {QStringLiteral(":/app/assets/whats_new"), QStringLiteral(":/demo/whats_new")}) {
        const QDir dir(folder);
        // A folder that is not there gives an empty list, not an error; its pictures would then be
        // missing from the feed while the document still refers to them.
        for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly)) feed->pictures.insert(name, file.readAll());
        }
    }
    feed->install(dorvex);
    return feed;
}

}  // namespace quilta::devserver
