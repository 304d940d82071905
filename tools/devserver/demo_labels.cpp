/*
 * Translates the fixed English texts of a settings document into the language asked for. The
 * English text itself is the key: `demoLabel` looks it up in a table and `column` picks the
 * language. `demoLabelledDocument` applies this to the title, the intro, the labels and the
 * categories of a copy. Whatever is not in the table passes through unchanged, so an unknown text
 * stays readable instead of failing. A document must therefore come in English each time, as one
 * already translated would not be found again.
 */
#include "demo_labels.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>

namespace quilta::devserver {

namespace {

// The rows of `kLabels` are filled by position, so the order of these fields must match the order
// of the texts in every row. A new language needs a field here, a text in each row and a case in
// `column`.
struct LabelRow {
    const char* en;
    const char* pt;
    const char* ja;
    const char* es;
    const char* zh;
    const char* vi;
    const char* tl;
};

// The notification types and the account notices of the demo workspace.
const LabelRow kLabels[] = {
    {"Every notification of QUILTA", "Todas as notificações do QUILTA", "QUILTA のすべての通知", "Todas las notificaciones de QUILTA",
     "QUILTA 的所有通知", "Mọi thông báo của QUILTA", "Lahat ng abiso ng QUILTA"},
    {"Messages", "Mensagens", "メッセージ", "Mensajes", "消息", "Tin nhắn", "Mga mensahe"},
    {"New messages in your conversations", "Novas mensagens nas suas conversas", "会話の新しいメッセージ",
     "Mensajes nuevos en tus conversaciones", "你的会话中的新消息", "Tin nhắn mới trong các cuộc trò chuyện của bạn",
     "Mga bagong mensahe sa iyong mga usapan"},
    {"Mentions", "Menções", "メンション", "Menciones", "提及", "Lượt nhắc đến", "Mga pagbanggit"},
    {"When someone mentions you", "Quando alguém menciona você", "誰かがあなたをメンションしたとき", "Cuando alguien te menciona",
     "有人提及你时", "Khi có người nhắc đến bạn", "Kapag may bumanggit sa iyo"},
    {"Group messages", "Mensagens de grupo", "グループのメッセージ", "Mensajes de grupo", "群组消息", "Tin nhắn nhóm",
     "Mga mensahe ng grupo"},
    {"Messages in groups you belong to", "Mensagens nos grupos de que você participa", "参加しているグループのメッセージ",
     "Mensajes en los grupos de los que formas parte", "你所在群组中的消息", "Tin nhắn trong các nhóm bạn tham gia",
     "Mga mensahe sa mga grupong kinabibilangan mo"},
    {"Website chat", "Chat do site", "サイトのチャット", "Chat del sitio web", "网站聊天", "Trò chuyện trên website",
     "Chat sa website"},
    {"A visitor on the website is waiting", "Um visitante do site está esperando", "サイトの訪問者が待っています",
     "Un visitante del sitio web está esperando", "网站访客正在等待", "Một khách truy cập website đang chờ",
     "May bisita sa website na naghihintay"},
    {"Calls", "Chamadas", "通話", "Llamadas", "通话", "Cuộc gọi", "Mga tawag"},
    {"Incoming voice and video calls", "Chamadas de voz e vídeo recebidas", "音声通話とビデオ通話の着信",
     "Llamadas de voz y video entrantes", "语音和视频来电", "Cuộc gọi thoại và video đến", "Mga papasok na voice at video call"},
    {"Notifications", "Notificações", "通知", "Notificaciones", "通知", "Thông báo", "Mga abiso"},
    {"Choose how the demo workspace tells you about things outside the chat.",
     "Escolha como o espaço de demonstração avisa você sobre o que acontece fora do chat.",
     "チャット以外の出来事をデモのワークスペースがどう知らせるかを選びます。",
     "Elige cómo te avisa el espacio de demostración de lo que pasa fuera del chat.", "选择演示工作区如何告知你聊天以外的事情。",
     "Chọn cách không gian làm việc demo báo cho bạn về những việc ngoài cuộc trò chuyện.",
     "Piliin kung paano ka aabisuhan ng demo workspace tungkol sa mga bagay sa labas ng chat."},
    {"Security and sign-in", "Segurança e acesso", "セキュリティとサインイン", "Seguridad e inicio de sesión", "安全与登录",
     "Bảo mật và đăng nhập", "Seguridad at pag-sign in"},
    {"New devices and password changes", "Novos dispositivos e trocas de senha", "新しい端末とパスワードの変更",
     "Dispositivos nuevos y cambios de contraseña", "新设备和密码更改", "Thiết bị mới và thay đổi mật khẩu",
     "Mga bagong device at pagpapalit ng password"},
    {"Security notices always arrive.", "Os avisos de segurança sempre chegam.", "セキュリティの通知は常に届きます。",
     "Los avisos de seguridad siempre llegan.", "安全通知总会送达。", "Thông báo bảo mật luôn được gửi đến.",
     "Laging dumarating ang mga abiso sa seguridad."},
    {"New messages while you are away", "Novas mensagens enquanto você está fora", "離れている間の新しいメッセージ",
     "Mensajes nuevos mientras no estás", "你离开期间的新消息", "Tin nhắn mới khi bạn vắng mặt",
     "Mga bagong mensahe habang wala ka"},
    {"A visitor waits for the team", "Um visitante aguarda a equipe", "訪問者がチームを待っています", "Un visitante espera al equipo",
     "有访客在等待团队", "Một khách truy cập đang chờ nhóm", "May bisitang naghihintay sa team"},
    {"Tasks", "Tarefas", "タスク", "Tareas", "任务", "Công việc", "Mga gawain"},
    {"Tasks given to you and due dates", "Tarefas atribuídas a você e prazos", "あなたへのタスクと期限",
     "Tareas asignadas a ti y fechas de entrega", "分配给你的任务和截止日期", "Công việc được giao cho bạn và hạn chót",
     "Mga gawaing ibinigay sa iyo at mga takdang petsa"},
};

// Only the first two letters count, after trimming and lowering the case, so " PT-BR" selects
// Portuguese. Both "ja" and "jp" select Japanese. An empty or unlisted language gets the English
// column.
const char* column(const LabelRow& row, const QString& lang) {
    const QString code = lang.trimmed().toLower().left(2);
    if (code == QLatin1String("pt")) return row.pt;
    if (code == QLatin1String("ja") || code == QLatin1String("jp")) return row.ja;
    if (code == QLatin1String("es")) return row.es;
    if (code == QLatin1String("zh")) return row.zh;
    if (code == QLatin1String("vi")) return row.vi;
    if (code == QLatin1String("tl")) return row.tl;
    return row.en;
}

// Replaces one field in place. A missing key or a value that is not a string is left alone, so no
// empty fields are added to the object.
void translate(QJsonObject& object, const char* key, const QString& lang) {
    const QString k = QString::fromLatin1(key);
    if (object.value(k).isString()) object.insert(k, demoLabel(object.value(k).toString(), lang));
}

}  // namespace

QString demoLabel(const QString& english, const QString& lang) {
    // Built on the first call and kept for the life of the program. The map stores pointers into
    // `kLabels`, which stay valid because that array is static and constant. If two rows had the
    // same English text, the later one would win.
    static const QHash<QString, const LabelRow*> rows = [] {
        QHash<QString, const LabelRow*> out;
        for (const LabelRow& row : kLabels) out.insert(QString::fromUtf8(row.en), &row);
        return out;
    }();
    // The match is exact, including case and the final full stop: "Messages" is found, "messages"
    // is not. A text without a row gives a null pointer, and the next line then returns the text
    // as it came.
    const LabelRow* row = rows.value(english);
    return row ? QString::fromUtf8(column(*row, lang)) : english;
}

QJsonObject demoLabelledDocument(const QJsonObject& document, const QString& lang) {
    // Works on a copy, so the caller's document keeps its English texts and can be used for the
    // next language.
    QJsonObject out = document;
    translate(out, "title", lang);
    translate(out, "intro", lang);
    QJsonObject labels = out.value(QStringLiteral("labels")).toObject();
    // Here the values are translated and the keys stay, because the client finds a label by its
    // key. Assigning through the iterator changes `labels` itself, which is still a copy and is
    // put back below.
    for (auto it = labels.begin(); it != labels.end(); ++it)
        if (it.value().isString()) it.value() = demoLabel(it.value().toString(), lang);
    // Without this test a document that has no labels would gain an empty `labels` object.
    if (!labels.isEmpty()) out.insert(QStringLiteral("labels"), labels);
    QJsonArray categories = out.value(QStringLiteral("categories")).toArray();
    for (qsizetype i = 0; i < categories.size(); ++i) {
        // Entries that are not objects keep their place in the array untouched, so the order and
        // number of categories do not change.
        if (!categories.at(i).isObject()) continue;
        QJsonObject c = categories.at(i).toObject();
        // The three fields are optional: a category without a `locked_reason`, for example, does
        // not get one. Its other fields, such as identifiers or switches, are carried over as they
        // are.
        for (const char* key : {"label", "description", "locked_reason"}) translate(c, key, lang);
        categories.replace(i, c);
    }
    // Written back only when the key was there, so the translated document has the same top-level
    // fields as the one that came in.
    if (out.contains(QStringLiteral("categories"))) out.insert(QStringLiteral("categories"), categories);
    return out;
}

}  // namespace quilta::devserver
