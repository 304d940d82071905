// Texts about the connection to the servers.
#include "l10n/connection_strings.h"

#include "l10n/seven_texts.h"

namespace quilta {

namespace {

// Chooses the words shown about the server connection from one seven-language table and swaps the
// technical text of a failed request for one of its rows. friendlyTransportText goes by the status
// first, asks isTransportText only when the status is below 0, and reads the sentence through
// connectionText. Each row lists Portuguese, Japanese, English, Filipino, Chinese, Vietnamese and
// Spanish in that order, and position alone tells the language.
const SevenTextRow kConnectionTexts[] = {
    {"no_connection",
     {"Sem conexão com o servidor. Tentando de novo…", "サーバーに接続できません。再試行しています…",
      "No connection to the server. Trying again…", "Walang koneksyon sa server. Sinusubukang muli…",
      "无法连接到服务器。正在重试…", "Không kết nối được với máy chủ. Đang thử lại…",
      "Sin conexión con el servidor. Reintentando…"}},
    {"too_slow",
     {"O servidor demorou demais para responder. Tentando de novo…", "サーバーの応答に時間がかかりすぎています。再試行しています…",
      "The server took too long to answer. Trying again…", "Masyadong natagalan ang server bago sumagot. Sinusubukang muli…",
      "服务器响应时间过长。正在重试…", "Máy chủ phản hồi quá lâu. Đang thử lại…",
      "El servidor tardó demasiado en responder. Reintentando…"}},
    {"server_offline_title",
     {"Sem conexão com o servidor", "サーバーに接続できません", "No connection to the server",
      "Walang koneksyon sa server", "无法连接到服务器", "Không kết nối được với máy chủ",
      "Sin conexión con el servidor"}},
    {"server_offline_subtitle",
     {"Tentando de novo. O que você escrever fica salvo e é enviado quando a conexão voltar.",
      "再試行しています。入力した内容は保存され、接続が戻ると送信されます。",
      "Trying again. What you write is kept and sent once the connection is back.",
      "Sinusubukang muli. Nakatago ang isinusulat mo at ipapadala kapag bumalik ang koneksyon.",
      "正在重试。你写的内容会保存，连接恢复后发送。",
      "Đang thử lại. Nội dung bạn viết được giữ lại và gửi khi có kết nối trở lại.",
      "Reintentando. Lo que escribas se guarda y se envía cuando vuelva la conexión."}},
    {"presence_offline",
     {"Offline: sem conexão com o servidor", "オフライン：サーバーに接続できません", "Offline: no connection to the server",
      "Offline: walang koneksyon sa server", "离线：无法连接到服务器", "Ngoại tuyến: không kết nối được với máy chủ",
      "Sin conexión: no se puede llegar al servidor"}},
    {"office_offline",
     {"Não foi possível abrir o escritório agora. Tentando de novo…", "現在オフィスを開けません。再試行しています…",
      "The office could not be opened right now. Trying again…", "Hindi mabuksan ang opisina ngayon. Sinusubukang muli…",
      "现在无法打开办公室。正在重试…", "Hiện không mở được văn phòng. Đang thử lại…",
      "No se pudo abrir la oficina ahora. Reintentando…"}},
    {"office_forbidden",
     {"Você não tem acesso ao escritório.", "オフィスへのアクセス権がありません。", "You do not have access to the office.",
      "Wala kang access sa opisina.", "你没有访问办公室的权限。", "Bạn không có quyền vào văn phòng.",
      "No tienes acceso a la oficina."}},
    {"retry",
     {"Tentar de novo", "再試行", "Try again", "Subukan muli", "重试", "Thử lại", "Reintentar"}},
};

}  // namespace

QString connectionText(const QString& key) { return sevenText(kConnectionTexts, key); }

QStringList connectionTextKeys() { return sevenTextKeys(kConnectionTexts); }

// Matches by substring, so a mark counts wherever it stands in the text: "Error: Connection
// refused" hits "connection refused". An empty text hits nothing.
bool isTransportText(const QString& technical) {
    // Qt's own texts of a request that got no reply, and the client's time-out texts.
    static const char* const kMarks[] = {"connection refused", "timed out", "host not found", "connection closed",
                                         "remote host closed", "network unreachable", "network is unreachable",
                                         "unknown error", "socket", "temporary failure", "connectionerror",
                                         "net-", "proxy", "ssl handshake", "operation canceled"};
    // The marks are lower case and contains() is case-sensitive here, so a mark added with a
    // capital letter would never match.
    const QString lower = technical.toLower();
    for (const char* mark : kMarks)
        if (lower.contains(QLatin1String(mark))) return true;
    return false;
}

QString friendlyTransportText(int status, const QString& technical) {
    // A positive status means a reply came, so its text stays even if it holds a mark: 502 with
    // "proxy error" comes back as it is.
    if (status > 0) return technical;
    // Status 0 is a request without a reply, but for the session that changed meanwhile; a
    // failure of unknown status is judged by its text.
    const bool noReply = status == 0 ? technical != QLatin1String("session_changed") : isTransportText(technical);
    if (noReply) {
        // Lowered again because isTransportText keeps its copy to itself and is not called for
        // status 0.
        const QString lower = technical.toLower();
        // Both keys must stay in kConnectionTexts, or the bare key would be shown. "Operation
        // timed out" gives too_slow, "Host not found" gives no_connection, and so does an empty
        // text with status 0.
        return connectionText(lower.contains(QLatin1String("timed out")) ? QStringLiteral("too_slow")
                                                                          : QStringLiteral("no_connection"));
    }
    // Reached with status 0 only by "session_changed", and below 0 by texts without a mark.
    return technical;
}

}  // namespace quilta
