// Texts of the navigation rail, the drawer and the built-in entry labels.
#include "l10n/home_strings.h"

#include "l10n/seven_texts.h"

namespace quilta {

namespace {

// Holds the navigation and menu wording as one constant table, with one row per key and seven
// texts per row; homeText looks a single key up and homeTextKeys lists the keys. The texts stand
// as Portuguese, Japanese, English, Filipino, Chinese, Vietnamese, Spanish, with nothing but their
// position to mark the language, so two swapped texts would still compile and show the wrong
// language.
const SevenTextRow kHomeTexts[] = {
    {"tasks", {"Tarefas", "タスク", "Tasks", "Mga gawain", "任务", "Công việc", "Tareas"}},
    {"my_company",
     {"Minha empresa", "自社ワークスペース", "My company", "Aking kumpanya", "我的公司", "Công ty của tôi",
      "Mi empresa"}},
    {"ai_assistant",
     {"Assistente de IA", "AIアシスタント", "AI assistant", "AI assistant", "AI 助手", "Trợ lý AI",
      "Asistente de IA"}},
    {"stories", {"Stories", "ストーリー", "Stories", "Stories", "动态", "Tin", "Historias"}},
    {"collapse_menu",
     {"Recolher menu", "メニューを閉じる", "Collapse menu", "Itiklop ang menu", "收起菜单", "Thu gọn menu",
      "Contraer menú"}},
    {"expand_menu",
     {"Expandir menu", "メニューを開く", "Expand menu", "Palawakin ang menu", "展开菜单", "Mở rộng menu",
      "Expandir menú"}},
    {"try_again", {"Tentar de novo", "再試行", "Try again", "Subukan muli", "重试", "Thử lại", "Reintentar"}},
    {"sign_out_question",
     {"Sair do QUILTA neste aparelho?", "この端末でQUILTAからログアウトしますか？", "Sign out of QUILTA on this device?",
      "Mag-sign out sa QUILTA sa device na ito?", "要在此设备上退出 QUILTA 吗？",
      "Đăng xuất khỏi QUILTA trên thiết bị này?", "¿Cerrar sesión de QUILTA en este dispositivo?"}},
    {"unavailable_title",
     {"Ainda não disponível", "まだ利用できません", "Not available yet", "Hindi pa available", "暂不可用",
      "Chưa khả dụng", "Aún no disponible"}},
    {"unavailable_body",
     {"Esta página ainda não está disponível nesta versão do aplicativo para computador.",
      "このページはデスクトップ版ではまだ利用できません。",
      "This page is not available in the desktop app yet.",
      "Hindi pa available ang pahinang ito sa desktop app.",
      "此页面在桌面版中暂不可用。",
      "Trang này chưa có trong ứng dụng máy tính.",
      "Esta página aún no está disponible en la aplicación de escritorio."}},
    {"open_menu", {"Abrir menu", "メニューを表示", "Open menu", "Buksan ang menu", "打开菜单", "Mở menu", "Abrir menú"}},
    {"new_chat", {"Nova conversa", "新しいトーク", "New chat", "Bagong chat", "新聊天", "Cuộc trò chuyện mới", "Nuevo chat"}},
    {"search", {"Buscar", "検索", "Search", "Maghanap", "搜索", "Tìm kiếm", "Buscar"}},
    {"list_empty",
     {"Nada por aqui ainda.", "まだ何もありません。", "Nothing here yet.", "Wala pang laman dito.", "这里还没有内容。",
      "Chưa có gì ở đây.", "Aún no hay nada aquí."}},
    {"stories_pane",
     {"Os stories da sua equipe aparecem aqui.", "チームのストーリーがここに表示されます。",
      "Your team's stories appear here.", "Dito lalabas ang mga story ng iyong team.", "团队的动态会显示在这里。",
      "Tin của nhóm bạn sẽ hiển thị ở đây.", "Las historias de tu equipo aparecen aquí."}},
    {"opens_outside",
     {"Abre fora do aplicativo", "アプリの外で開きます", "Opens outside the app", "Bubukas sa labas ng app",
      "在应用外打开", "Mở bên ngoài ứng dụng", "Se abre fuera de la aplicación"}},
};

}  // namespace

// Searches this table only. "new_chat" is also a key of the home lists' table, where the Japanese
// and Vietnamese wording differs, so calling the other lookup changes what is shown. A mistyped
// key raises no error: "serch" would appear on screen as "serch", while "search" reads "Buscar" in
// Spanish.
QString homeText(const QString& key) { return sevenText(kHomeTexts, key); }

// Starts with "tasks" and ends with "opens_outside"; moving a row in kHomeTexts moves its key here
// too.
QStringList homeTextKeys() { return sevenTextKeys(kHomeTexts); }

}  // namespace quilta
