// Texts of the home lists and their surroundings.
#include "l10n/list_strings.h"

#include "l10n/seven_texts.h"

namespace quilta {

namespace {

// Supplies the wording of the home lists from one constant table, which listText searches by key
// and listTextKeys walks for its keys. Each row gives Portuguese, Japanese, English, Filipino,
// Chinese, Vietnamese and Spanish in that order. Long texts are split into adjacent literals that
// the compiler joins, so a comma ends a language, not a line: a comma lost between two texts would
// merge two languages and move the later ones one place forward. The space before a split belongs
// to the sentence and has to stay inside the quotes.
const SevenTextRow kListTexts[] = {
    // Filter bar.
    {"fb_filters", {"Filtros", "フィルター", "Filters", "Mga filter", "筛选", "Bộ lọc", "Filtros"}},
    {"fb_status", {"Atendimento", "対応状況", "Status", "Katayuan", "处理状态", "Trạng thái", "Estado"}},
    {"fb_state", {"Estado", "状態", "State", "Kalagayan", "状态", "Tình trạng", "Situación"}},
    {"fb_closed", {"Encerradas", "完了済み", "Closed", "Sarado", "已关闭", "Đã đóng", "Cerradas"}},
    {"fb_origin", {"Origem", "相手", "Origin", "Pinagmulan", "来源", "Nguồn", "Origen"}},
    {"fb_scope", {"Escopo", "範囲", "Scope", "Saklaw", "范围", "Phạm vi", "Alcance"}},
    {"fb_category", {"Categoria", "カテゴリ", "Category", "Kategorya", "类别", "Danh mục", "Categoría"}},
    {"fb_show", {"Mostrar", "表示", "Show", "Ipakita", "显示", "Hiển thị", "Mostrar"}},
    {"fb_clear", {"Limpar", "クリア", "Clear", "I-clear", "清除", "Xóa lọc", "Borrar"}},
    {"fb_done", {"Pronto", "完了", "Done", "Tapos", "完成", "Xong", "Listo"}},
    // Website-chat stages.
    {"site_pending", {"Pendentes", "未対応", "Pending", "Naghihintay", "待处理", "Chờ xử lý", "Pendientes"}},
    {"site_active", {"Em andamento", "対応中", "In progress", "Inaasikaso", "处理中", "Đang xử lý", "En curso"}},
    {"site_resolved", {"Encerrados", "完了", "Closed", "Sarado", "已结束", "Đã đóng", "Cerrados"}},
    {"site_archived", {"Arquivados", "アーカイブ", "Archived", "Naka-archive", "已归档", "Đã lưu trữ", "Archivados"}},
    {"site_all", {"Todos", "すべて", "All", "Lahat", "全部", "Tất cả", "Todos"}},
    {"site_footer",
     {"Clientes que chegam pelo site e conversam pelo chat do site",
      "ウェブサイトから来て、サイトのチャットで話しているお客様",
      "Visitors who arrive through the website and talk in the website chat",
      "Mga bisitang dumarating mula sa website at nakikipag-usap sa chat ng website",
      "通过网站进来并在网站聊天中交流的访客",
      "Khách đến từ trang web và trò chuyện qua khung chat của trang web",
      "Visitantes que llegan por el sitio web y hablan en el chat del sitio"}},
    {"queue_title",
     {"AGUARDANDO A EQUIPE", "チームの対応待ち", "WAITING FOR THE TEAM", "NAGHIHINTAY SA TEAM", "等待团队处理",
      "ĐANG CHỜ NHÓM", "ESPERANDO AL EQUIPO"}},
    // People list.
    {"people_all", {"Todos", "すべて", "All", "Lahat", "全部", "Tất cả", "Todos"}},
    {"people_company", {"Empresa", "社内", "Company", "Kumpanya", "公司", "Công ty", "Empresa"}},
    {"people_personal", {"Pessoais", "個人", "Personal", "Personal", "个人", "Cá nhân", "Personales"}},
    {"add_contact", {"Adicionar contato", "友だち追加", "Add contact", "Magdagdag ng contact", "添加联系人", "Thêm liên hệ",
                     "Añadir contacto"}},
    {"no_personal_contacts",
     {"Sem contatos pessoais ainda. Toque em + para adicionar.", "個人の連絡先はまだありません。＋から追加できます。",
      "No personal contacts yet. Tap + to add.", "Wala pang personal na contact. I-tap ang + para magdagdag.",
      "还没有个人联系人。点按 + 添加。", "Chưa có liên hệ cá nhân. Nhấn + để thêm.",
      "Aún no tienes contactos personales. Toca + para añadir."}},
    // Header.
    {"new_chat", {"Nova conversa", "新しい会話", "New chat", "Bagong chat", "新聊天", "Trò chuyện mới", "Nuevo chat"}},
    // Item menus and their questions.
    {"leave_conversation",
     {"Sair do atendimento", "対応から抜ける", "Leave this conversation", "Umalis sa usapang ito", "退出此会话",
      "Rời cuộc trò chuyện này", "Salir de esta conversación"}},
    {"delete_conversation",
     {"Excluir conversa", "会話を削除", "Delete conversation", "Burahin ang usapan", "删除会话", "Xóa cuộc trò chuyện",
      "Eliminar conversación"}},
    {"delete_question",
     {"A conversa com “%1” e todas as suas mensagens serão excluídas para todos (inclusive o chat do site vinculado). "
      "Não dá para desfazer pelo aplicativo — fica registrado quem excluiu.",
      "「%1」との会話とそのすべてのメッセージが全員から削除されます（連携しているサイトのチャットも含む）。"
      "アプリから元に戻すことはできません。削除した人は記録されます。",
      "The conversation with “%1” and all its messages will be deleted for everyone (including the linked website "
      "chat). It cannot be undone from the app — who deleted it is recorded.",
      "Mabubura para sa lahat ang usapan kay “%1” at lahat ng mensahe nito (kasama ang naka-link na chat ng website). "
      "Hindi ito maibabalik mula sa app — nakatala kung sino ang nagbura.",
      "与“%1”的会话及其所有消息将对所有人删除（包括关联的网站聊天）。此操作无法在应用中撤销，删除者会被记录。",
      "Cuộc trò chuyện với “%1” cùng mọi tin nhắn sẽ bị xóa với mọi người (kể cả khung chat trang web liên kết). "
      "Không thể hoàn tác trong ứng dụng — người xóa sẽ được ghi lại.",
      "La conversación con “%1” y todos sus mensajes se eliminarán para todos (incluido el chat del sitio vinculado). "
      "No se puede deshacer desde la aplicación: queda registrado quién la eliminó."}},
    {"delete_button", {"Excluir", "削除", "Delete", "Burahin", "删除", "Xóa", "Eliminar"}},
    {"deleted_toast",
     {"Conversa excluída.", "会話を削除しました。", "Conversation deleted.", "Nabura ang usapan.", "会话已删除。",
      "Đã xóa cuộc trò chuyện.", "Conversación eliminada."}},
    {"leave_question",
     {"Você sai deste grupo de atendimento e para de receber os avisos dele. Pode voltar pela fila “%1”.",
      "この対応グループから抜け、通知も届かなくなります。「%1」キューからいつでも戻れます。",
      "You leave this service group and stop getting its alerts. You can rejoin from the “%1” queue.",
      "Aalis ka sa service group na ito at hindi na makakatanggap ng mga alerto nito. Makakabalik ka mula sa queue na "
      "“%1”.",
      "你将退出此服务群组并不再接收其提醒。可以从“%1”队列重新加入。",
      "Bạn rời nhóm hỗ trợ này và sẽ không nhận thông báo của nhóm nữa. Bạn có thể tham gia lại từ hàng chờ “%1”.",
      "Sales de este grupo de atención y dejas de recibir sus avisos. Puedes volver desde la cola “%1”."}},
    {"leave_queue_name",
     {"Aguardando a equipe", "チームの対応待ち", "Waiting for the team", "Naghihintay sa team", "等待团队处理",
      "Đang chờ nhóm", "Esperando al equipo"}},
    {"leave_button", {"Sair", "抜ける", "Leave", "Umalis", "退出", "Rời", "Salir"}},
    {"left_toast",
     {"Você saiu da conversa.", "会話から抜けました。", "You left the conversation.", "Umalis ka na sa usapan.",
      "你已退出会话。", "Bạn đã rời cuộc trò chuyện.", "Saliste de la conversación."}},
    // Banners.
    {"apk_tap_to_install",
     {"Toque para baixar e instalar a nova versão", "タップして新しいバージョンをダウンロード・インストール",
      "Tap to download and install the new version", "I-tap para i-download at i-install ang bagong bersyon",
      "点按下载并安装新版本", "Nhấn để tải và cài đặt phiên bản mới", "Toca para descargar e instalar la nueva versión"}},
};

}  // namespace

// Takes no values, so "delete_question" and "leave_question" come back with "%1" still in them and
// the caller has to fill it, for instance with QString::arg. With "Ana", the English question
// begins: The conversation with “Ana” and all its messages. Each translation of these two rows
// holds "%1" exactly once, inside its own quotation marks, so the value goes in without quotes; a
// translation that dropped the marker would lose the name. In "leave_question" the value names a
// queue, and "leave_queue_name" has the words of "queue_title" without the full capitals.
QString listText(const QString& key) { return sevenText(kListTexts, key); }

// Runs from "fb_filters" to "apk_tap_to_install", so a row added in the middle shifts the keys
// after it. Rows that look like duplicates are separate keys on purpose of wording: "fb_closed"
// and "site_resolved" both read "Closed" in English, but Portuguese has "Encerradas" and
// "Encerrados", and Japanese differs too. Merging them by their English text would put the wrong
// form in one of the places. "site_all" and "people_all" do agree in all seven languages, yet each
// is looked up by its own key, so removing either row would make its key appear as the text.
QStringList listTextKeys() { return sevenTextKeys(kListTexts); }

}  // namespace quilta
