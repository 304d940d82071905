// Company announcements for the demo: twenty of them, general and individual, read and unread,
// some translated into Japanese and Portuguese, some with picture blocks or a PDF from the demo
// media, with viewers; opening one marks it read. The page's title, labels, filters and pills
// come in the request's "ui_lang", and a card in the reader's language when it has a translation.
#include "demo_server.h"
#include "demo_text.h"
#include "support/fake_business_announcements.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>

namespace quilta::devserver {

using quilta::test::FakeBusinessAnnouncements;

namespace {

QJsonObject demoAnnViewer(const QString& name) { return {{QStringLiteral("name"), name}, {QStringLiteral("photo"), QString()}}; }

// Wraps the plain text in a single block of type "text". demoAnnLocalize takes its body from the
// first block alone and escapes it as HTML, so `text` must be plain, with newlines as the line
// breaks.
QJsonObject demoAnnTranslation(const QString& lang, const QString& label, const QString& title, const QString& text) {
    return {{QStringLiteral("lang"), lang},
            {QStringLiteral("label"), label},
            {QStringLiteral("title"), title},
            {QStringLiteral("blocks"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}}};
}

// The page's own texts in the seven UI languages (pt, ja, en, tl, zh, vi, es), keyed by their
// English wording as the items and options carry it.
struct AnnText {
    // One text in seven languages, in the order of kLangs in demoAnnLocalize, as the same column
    // number indexes both. Position 2, English, is also the lookup key.
    const char* texts[7];
};

// The English entry must match the wording used by the items, filters and labels character for
// character, or the text stays in English. The placeholders are numbered so that a language may
// turn them round: Japanese and Chinese name the total, %2$d, before the readers, %1$d.
const AnnText kAnnTexts[] = {
    {{"Comunicados", "お知らせ", "Announcements", "Mga anunsyo", "公告", "Thông báo", "Comunicados"}},
    {{"Todos", "すべて", "All", "Lahat", "全部", "Tất cả", "Todos"}},
    {{"Não lidos", "未読", "Unread", "Hindi pa nababasa", "未读", "Chưa đọc", "No leídos"}},
    {{"Lidos", "既読", "Read", "Nabasa na", "已读", "Đã đọc", "Leídos"}},
    {{"Para todos", "全員", "Everyone", "Para sa lahat", "所有人", "Mọi người", "Para todos"}},
    {{"Só para você", "あなた宛て", "Just for you", "Para sa iyo lamang", "仅限你", "Dành riêng cho bạn", "Solo para ti"}},
    {{"Buscar comunicados", "お知らせを検索", "Search announcements", "Maghanap ng anunsyo", "搜索公告", "Tìm thông báo",
      "Buscar comunicados"}},
    {{"Nenhum comunicado.", "お知らせはありません。", "No announcements.", "Walang anunsyo.", "没有公告。", "Không có thông báo.",
      "No hay comunicados."}},
    {{"%1$d de %2$d leram", "%2$d人中%1$d人が既読", "%1$d of %2$d read", "%1$d sa %2$d ang nakabasa", "%2$d 人中 %1$d 人已读",
      "%1$d/%2$d người đã đọc", "%1$d de %2$d lo leyeron"}},
    {{"Publicado", "公開中", "Published", "Nailathala", "已发布", "Đã đăng", "Publicado"}},
    {{"Ação necessária", "要対応", "Action needed", "Kailangang kumilos", "需要处理", "Cần xử lý", "Requiere acción"}},
    {{"Confirmado", "確認済み", "Confirmed", "Kumpirmado", "已确认", "Đã xác nhận", "Confirmado"}},
    {{"Lembrete", "リマインダー", "Reminder", "Paalala", "提醒", "Nhắc nhở", "Recordatorio"}},
    {{"Entregue", "配布済み", "Delivered", "Naihatid na", "已送达", "Đã gửi", "Entregado"}},
};

// `english` in the language of `column`; a text the table does not hold stays as it is.
QString annText(const QString& english, int column) {
    // The first row whose English text is equal wins, and case counts: "Read" with column 1 gives
    // "既読", while "read" finds nothing. The key is compared as Latin-1 but the result is decoded
    // as UTF-8, so the English column should keep to ASCII.
    for (const AnnText& t : kAnnTexts)
        if (english == QLatin1String(t.texts[2])) return QString::fromUtf8(t.texts[column]);
    return english;
}

// A missing key is left out instead of being added as an empty string. A value that is not a
// string would read as empty and be overwritten with that, so use this for text keys only.
void annTranslateKey(QJsonObject& o, const QString& key, int column) {
    if (o.contains(key)) o.insert(key, annText(o.value(key).toString(), column));
}

// Builds a new list in the same order in which just the labels change. The "value" beside a label,
// such as "general", is an identifier and must stay the same in each language.
QJsonArray annTranslateOptions(const QJsonArray& options, int column) {
    QJsonArray out;
    for (const QJsonValue& v : options) {
        QJsonObject o = v.toObject();
        annTranslateKey(o, QStringLiteral("label"), column);
        out.append(o);
    }
    return out;
}

// The page in the language of `uiLang`: its title, filters, labels and pills, and each card's
// title and text from its translation into that language when it has one.
void demoAnnLocalize(QJsonObject& page, const QString& uiLang) {
    // Indexes the rows of kAnnTexts as well as kLangs below, so it has to be 0 to 6 for whatever
    // language the request names.
    const int column = demoLangColumn(uiLang);
    annTranslateKey(page, QStringLiteral("title"), column);
    // Qt's JSON getters return copies, so the filters, labels and items are each changed in a copy
    // and must be inserted into the page again. Without the insert the page would keep its English
    // texts.
    QJsonObject filters = page.value(QStringLiteral("filters")).toObject();
    // A filter list the page does not have reads as an empty array, and is then added as one.
    filters.insert(QStringLiteral("read"), annTranslateOptions(filters.value(QStringLiteral("read")).toArray(), column));
    filters.insert(QStringLiteral("scope"), annTranslateOptions(filters.value(QStringLiteral("scope")).toArray(), column));
    QJsonObject search = filters.value(QStringLiteral("labels")).toObject();
    annTranslateKey(search, QStringLiteral("search"), column);
    filters.insert(QStringLiteral("labels"), search);
    page.insert(QStringLiteral("filters"), filters);
    QJsonObject labels = page.value(QStringLiteral("labels")).toObject();
    // keys() returns a separate list, so replacing values in `labels` during the loop does not
    // disturb it. A label added later needs no change here, just a row in kAnnTexts.
    for (const QString& key : labels.keys()) annTranslateKey(labels, key, column);
    page.insert(QStringLiteral("labels"), labels);
    // The same order as the columns of kAnnTexts; a language added to one has to be added to the
    // other at the same position.
    static const char* const kLangs[] = {"pt", "ja", "en", "tl", "zh", "vi", "es"};
    const QString lang = QString::fromLatin1(kLangs[column]);
    QJsonArray items;
    for (const QJsonValue& v : page.value(QStringLiteral("items")).toArray()) {
        QJsonObject it = v.toObject();
        annTranslateKey(it, QStringLiteral("scope_label"), column);
        annTranslateKey(it, QStringLiteral("status_label"), column);
        // With English as the page's language every translation is skipped, because the title and
        // body from the seed already are the English version, often with more markup than the
        // translation has.
        const bool written = lang == QLatin1String("en");  // the cards are written in English
        for (const QJsonValue& t : it.value(QStringLiteral("translations")).toArray()) {
            const QJsonObject tr = t.toObject();
            // The loop does not stop at a match, so with two translations into the same language
            // the later one wins.
            if (written || tr.value(QStringLiteral("lang")).toString() != lang) continue;
            // The title is replaced before the blocks are looked at: a translation without blocks
            // changes the title and leaves the body as it was.
            it.insert(QStringLiteral("title"), tr.value(QStringLiteral("title")));
            const QJsonArray blocks = tr.value(QStringLiteral("blocks")).toArray();
            if (blocks.isEmpty()) continue;
            // The card's body is HTML and the translation is plain text, so it is escaped first
            // and its newlines become tags afterwards; the other way round the tags themselves
            // would be escaped. A "&" turns into "&amp;" and the "\n\n" of the Portuguese
            // all-hands text into "<br><br>".
            QString body = blocks.first().toObject().value(QStringLiteral("text")).toString().toHtmlEscaped();
            it.insert(QStringLiteral("body"), body.replace(QLatin1Char('\n'), QStringLiteral("<br>")));
        }
        items.append(it);
    }
    page.insert(QStringLiteral("items"), items);
}

}  // namespace

// Fills the fake with the page texts, hooks and cards, then installs it on the DORVEX server.
// media_ must exist by now, since the picture and PDF links are signed here.
void DemoServer::installAnnouncements() {
    announcements_ = std::make_shared<FakeBusinessAnnouncements>();
    FakeBusinessAnnouncements& a = *announcements_;
    // Page texts are set in English, as that wording is what demoAnnLocalize looks up.
    a.title = QStringLiteral("Announcements");
    a.subtitle = QStringLiteral("Quilta Demo");
    a.webUrl = QStringLiteral("https://dorvex.example/announcements");
    a.readerName = QStringLiteral("Demo User");
    // Starts from the standard filters and replaces the scope list only; the read filter and the
    // search label keep their standard wording, which is translated if kAnnTexts has it.
    a.filters = FakeBusinessAnnouncements::standardFilters();
    // the scope chips name the scopes as the cards' pills do
    a.filters.insert(QStringLiteral("scope"),
                     QJsonArray{QJsonObject{{QStringLiteral("value"), QStringLiteral("general")}, {QStringLiteral("label"), QStringLiteral("Everyone")}},
                                QJsonObject{{QStringLiteral("value"), QStringLiteral("individual")}, {QStringLiteral("label"), QStringLiteral("Just for you")}}});
    a.labels = QJsonObject{{QStringLiteral("seen_by_summary"), QStringLiteral("%1$d of %2$d read")},
                           {QStringLiteral("empty"), QStringLiteral("No announcements.")}};
    // The hook works on the page's JSON, so the seeds below can stay in English for all readers.
    a.localize = demoAnnLocalize;
    // In seconds: 30 * 86400 = 2,592,000, thirty days from the moment of installation. The links
    // are signed once and shared by the cards that use them.
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + 30 * 86400;
    const QString picture = media_->signedUrl(QStringLiteral("photo-harbour.png"), expires);
    const QString poster = media_->signedUrl(QStringLiteral("rehearsal-poster.png"), expires);
    const QString pdf = media_->signedUrl(QStringLiteral("quarterly-plan.pdf"), expires);
    const QStringList names{QStringLiteral("Aiko Tanaka"), QStringLiteral("Bruno Costa"), QStringLiteral("Chen Wei"),
                            QStringLiteral("Dana Okafor"), QStringLiteral("Emil Sato")};
    // What differs from card to card; everything else is worked out from the card's position.
    // `title` is plain text, `body` is HTML.
    struct Seed {
        const char* title;
        const char* body;
        bool individual;
        bool read;
        const char* status;
    };
    // The position of a row matters: it sets the card's id, age and people, and the items[n] lines
    // after the loop pick their cards by it. A row put in the middle would move translations and
    // attachments to the wrong cards, so add new ones at the end.
    const Seed seeds[] = {
        {"Quarterly all-hands on Friday", "<p>Join us at 16:00 in the main hall.</p><p>Snacks &amp; drinks afterwards.</p>", false, false, "Published"},
        {"New expense policy", "From next month receipts go through the app.<br>Paper receipts are no longer accepted.", false, false, "Published"},
        {"Your laptop replacement", "Your new laptop is ready. Pick it up at the IT desk.", true, false, "Action needed"},
        {"Office closed on the 23rd", "The office is closed for maintenance.", false, true, "Published"},
        {"Fire drill at 10:00", "Please follow the wardens to the meeting point.", false, true, "Published"},
        {"Welcome our new colleagues", "Three new people join the sales team this week.", false, false, "Published"},
        {"Parking spaces", "The lot behind the building is reserved for visitors on Mondays.", false, true, "published_v2"},
        {"Your training schedule", "Your safety training is on Tuesday at 14:00.", true, true, "Confirmed"},
        {"Network upgrade tonight", "Short outages between 22:00 and 23:00.", false, false, "Published"},
        {"Summer party photos", "Thanks for a great evening!", false, true, "Published"},
        {"Health check appointments", "Book your yearly check-up before the end of the month.", false, false, "Published"},
        {"Updated holiday calendar", "The calendar for next year is attached.", false, true, "Published"},
        {"Your badge expires soon", "Please renew your badge at reception.", true, false, "Reminder"},
        {"Kitchen cleaning rota", "See the board in the kitchen.", false, true, "Published"},
        {"Customer visit on Thursday", "Please keep the meeting rooms on floor 2 tidy.", false, false, "Published"},
        {"Printer moved", "The colour printer is now next to the lift.", false, true, "Published"},
        {"Your bonus letter", "Your letter is ready in the HR portal.", true, true, "Delivered"},
        {"Charity run", "Sign up with Dana by Friday.", false, false, "Published"},
        {"Security reminder", "Never share your password, not even with IT.", false, true, "Published"},
        {"Quarterly plan", "The plan for the coming quarter is attached as a PDF.", false, false, "Published"},
    };
    QList<QJsonObject> items;
    qint64 id = 100;
    int index = 0;
    for (const Seed& s : seeds) {
        // The id is raised after use, so from here on this card's own id is id - 1, as its web_url
        // has it. The first card is 100 and the last of the twenty is 119.
        QJsonObject it = FakeBusinessAnnouncements::item(id++, QString::fromUtf8(s.title), QString::fromUtf8(s.body), s.individual, s.read);
        it.insert(QStringLiteral("scope_label"), s.individual ? QStringLiteral("Just for you") : QStringLiteral("Everyone"));
        it.insert(QStringLiteral("status_label"), QString::fromLatin1(s.status));
        // Each card is one day older than the one before: the first is from today, the last from
        // nineteen days ago.
        it.insert(QStringLiteral("created_at"), QDateTime::currentDateTime().addDays(-index).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        // The people go round the five names. Card 4 has Emil Sato as creator, and as responsible
        // (4 + 1) % 5 = 0, Aiko Tanaka.
        it.insert(QStringLiteral("creator"), names.at(index % names.size()));
        it.insert(QStringLiteral("responsible"), names.at((index + 1) % names.size()));
        // Cards 0, 3, 6 and so on get two more people. The offsets 2 and 3 keep them apart from
        // the creator and the responsible: card 3 has Dana and Emil there, and Aiko and Bruno
        // here.
        if (index % 3 == 0) it.insert(QStringLiteral("secondary"), QJsonArray{names.at((index + 2) % names.size()), names.at((index + 3) % names.size())});
        // Cards 1, 5, 9, 13 and 17 expire in two weeks; the others carry no such key.
        if (index % 4 == 1) it.insert(QStringLiteral("expires_at"), QDateTime::currentDateTime().addDays(14).toString(QStringLiteral("yyyy-MM-dd")));
        QJsonArray viewers;
        // Viewers start with the creator and run on through the names, four on a read card and
        // three on an unread one. More than five would repeat a name.
        for (int v = 0; v < (s.read ? 4 : 3); ++v) viewers.append(demoAnnViewer(names.at((index + v) % names.size())));
        it.insert(QStringLiteral("viewers"), viewers);
        it.insert(QStringLiteral("readers"), viewers.size());
        // Must not be below "readers", or the summary would read like "4 of 3 read". An individual
        // card counts one more than its viewers, so a read one gives 4 of 5; a general card has
        // 24.
        it.insert(QStringLiteral("audience"), s.individual ? 1 + viewers.size() : 24);
        it.insert(QStringLiteral("web_url"), QStringLiteral("https://dorvex.example/announcements/%1").arg(id - 1));
        it.insert(QStringLiteral("content_language"), QStringLiteral("en"));
        items.append(it);
        ++index;
    }
    // Translations, picture blocks and attachments on a few of them.
    items[0].insert(QStringLiteral("translations"),
                    QJsonArray{demoAnnTranslation(QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("Quarterly all-hands on Friday"),
                                                  QStringLiteral("Join us at 16:00 in the main hall.\n\nSnacks & drinks afterwards.")),
                               demoAnnTranslation(QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral("金曜日の全体会議"),
                                                  QStringLiteral("16時にメインホールにお集まりください。\n\n終了後に軽食と飲み物があります。")),
                               demoAnnTranslation(QStringLiteral("pt"), QStringLiteral("Português"), QStringLiteral("Reunião geral na sexta"),
                                                  QStringLiteral("Encontro às 16h no salão principal.\n\nLanches e bebidas depois."))});
    // Overrides the "en" that the loop gave each card.
    items[1].insert(QStringLiteral("content_language"), QStringLiteral("ja"));
    items[1].insert(QStringLiteral("translations"),
                    QJsonArray{demoAnnTranslation(QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("New expense policy"),
                                                  QStringLiteral("From next month receipts go through the app.")),
                               demoAnnTranslation(QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral("新しい経費ルール"),
                                                  QStringLiteral("来月から領収書はアプリで提出してください。"))});
    // The text block repeats the card's body as plain text, followed by the two signed pictures in
    // the order they are listed.
    items[9].insert(QStringLiteral("blocks"),
                    QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), QStringLiteral("Thanks for a great evening!")}},
                               QJsonObject{{QStringLiteral("type"), QStringLiteral("image")}, {QStringLiteral("url"), picture}},
                               QJsonObject{{QStringLiteral("type"), QStringLiteral("image")}, {QStringLiteral("url"), poster}}});
    // The same PDF serves cards 11 and 19; just the name given with it differs.
    items[11].insert(QStringLiteral("attachment_url"), pdf);
    items[11].insert(QStringLiteral("attachment_name"), QStringLiteral("holiday-calendar.pdf"));
    items[19].insert(QStringLiteral("attachment_url"), pdf);
    items[19].insert(QStringLiteral("attachment_name"), QStringLiteral("quarterly-plan.pdf"));
    items[5].insert(QStringLiteral("attachment_url"), picture);
    items[5].insert(QStringLiteral("attachment_name"), QStringLiteral("team.png"));
    // Tells this picture apart from the PDF attachments, which do not carry the key.
    items[5].insert(QStringLiteral("attachment_is_image"), true);
    // Copies the list, so changes to individual cards have to be made above this line to reach the
    // page.
    a.items = items;
    a.forRequest = [this](const Request& r) { return accountAnnouncements(r); };  // a signed-up account's own
    // Comes last, so that no request can meet a page that is half filled.
    a.install(servers_.dorvex());
}

}  // namespace quilta::devserver
