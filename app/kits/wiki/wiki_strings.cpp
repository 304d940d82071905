/*
 * Holds the wiki's interface texts in seven languages and looks them up by key. The rows are
 * written once per key and turned, on first use, into one hash per language that all WikiStrings
 * objects share. The constructor settles on a language the tables know, and t() then finds the
 * text, falls back to Japanese and at last to the key itself, and fills in the placeholders.
 * Looking up changes nothing in the tables.
 */
#include "kits/wiki/wiki_strings.h"

#include "kits/wiki/wiki_model.h"

#include <QtCore/QHash>

namespace quilta {

namespace {

// One key with its text in each language. Rows are filled by position, so the order of these
// fields must match the order of the texts in every row; two swapped columns would still compile
// and show the wrong language. A new language needs a field here, a text in each row, an insert in
// wikiTables() and its code in languages().
struct WikiTextRow {
    const char* key;
    const char* en;
    const char* pt;
    const char* ja;
    const char* tl;
    const char* zh;
    const char* vi;
    const char* es;
};

// Every key in every language.
const WikiTextRow kWikiTextRows[] = {
    {"screen", "Wiki / Guide", "Wiki / Guia", "ガイド・Wiki", "Wiki / Gabay", "Wiki / 指南", "Wiki / Hướng dẫn", "Wiki / Guía"},
    {"tile_sub", "How to use, FAQ and fixes", "Como usar, perguntas e soluções", "使い方・よくある質問・トラブル解決", "Paano gamitin, mga tanong at solusyon", "使用方法、常见问题与解决办法", "Cách dùng, câu hỏi và cách khắc phục", "Cómo usar, preguntas y soluciones"},
    {"tab_start", "Getting started", "Primeiros passos", "はじめに", "Pagsisimula", "入门", "Bắt đầu", "Primeros pasos"},
    {"tab_screens", "Screens & features", "Telas e funções", "画面と機能", "Mga screen at feature", "界面与功能", "Màn hình & chức năng", "Pantallas y funciones"},
    {"tab_faq", "FAQ", "Perguntas frequentes", "よくある質問", "Mga madalas itanong", "常见问题", "Câu hỏi thường gặp", "Preguntas frecuentes"},
    {"tab_problems", "Problems & fixes", "Problemas e soluções", "トラブルと解決", "Problema at solusyon", "问题与解决", "Sự cố & cách khắc phục", "Problemas y soluciones"},
    {"tab_news", "What's new", "Novidades", "アップデート情報", "Mga bago", "新功能", "Có gì mới", "Novedades"},
    {"search", "Search the guide", "Pesquisar no guia", "ガイドを検索", "Maghanap sa gabay", "搜索指南", "Tìm trong hướng dẫn", "Buscar en la guía"},
    {"filter_screen", "Screen", "Tela", "画面", "Screen", "界面", "Màn hình", "Pantalla"},
    {"filter_role", "Role", "Papel", "役割", "Tungkulin", "角色", "Vai trò", "Rol"},
    {"filter_platform", "Platform", "Plataforma", "プラットフォーム", "Platform", "平台", "Nền tảng", "Plataforma"},
    {"all", "All", "Todos", "すべて", "Lahat", "全部", "Tất cả", "Todos"},
    {"clear", "Clear filters", "Limpar filtros", "フィルターを解除", "I-clear ang filter", "清除筛选", "Bỏ bộ lọc", "Quitar filtros"},
    {"role_operator", "Operator", "Operador", "オペレーター", "Operator", "操作员", "Nhân viên", "Operador"},
    {"role_manager", "Manager", "Gestor", "管理者", "Manager", "主管", "Quản lý", "Responsable"},
    {"role_admin", "Admin", "Administrador", "システム管理者", "Admin", "系统管理员", "Quản trị viên", "Administrador"},
    {"platform_android", "Android", "Android", "Android", "Android", "Android", "Android", "Android"},
    {"platform_ios", "iOS", "iOS", "iOS", "iOS", "iOS", "iOS", "iOS"},
    {"platform_desktop", "Desktop", "Computador", "デスクトップ", "Desktop", "电脑", "Máy tính", "Ordenador"},
    {"platform_web", "Web", "Web", "Web", "Web", "Web", "Web", "Web"},
    {"empty", "No topics here yet.", "Ainda não há tópicos aqui.", "ここにはまだ項目がありません。", "Wala pang paksa dito.", "这里还没有内容。", "Chưa có mục nào ở đây.", "Todavía no hay temas aquí."},
    {"no_results", "Nothing found for \"{q}\".", "Nada encontrado para \"{q}\".", "「{q}」に一致する項目はありません。", "Walang nahanap para sa \"{q}\".", "没有找到\"{q}\"的相关内容。", "Không tìm thấy \"{q}\".", "No se encontró nada para \"{q}\"."},
    {"results", "{n} result(s)", "{n} resultado(s)", "{n} 件", "{n} resulta", "{n} 条结果", "{n} kết quả", "{n} resultado(s)"},
    {"offline", "Offline — showing the saved copy.", "Sem internet — mostrando a cópia salva.", "オフラインです。保存済みの内容を表示しています。", "Offline — ipinapakita ang naka-save na kopya.", "离线 — 显示已保存的内容。", "Ngoại tuyến — đang hiển thị bản đã lưu.", "Sin conexión: mostrando la copia guardada."},
    {"error", "Could not load the guide.", "Não foi possível carregar o guia.", "ガイドを読み込めませんでした。", "Hindi ma-load ang gabay.", "无法加载指南。", "Không tải được hướng dẫn.", "No se pudo cargar la guía."},
    {"retry", "Try again", "Tentar de novo", "再試行", "Subukan ulit", "重试", "Thử lại", "Reintentar"},
    {"updated", "Updated {d}", "Atualizado em {d}", "更新日：{d}", "Na-update noong {d}", "更新于 {d}", "Cập nhật {d}", "Actualizado el {d}"},
    {"help_screen", "Help for this screen", "Ajuda desta tela", "この画面のヘルプ", "Tulong sa screen na ito", "本界面帮助", "Trợ giúp cho màn hình này", "Ayuda de esta pantalla"},
    {"no_screen_help", "There is no guide for this screen yet. See the index.", "Ainda não há guia para esta tela. Veja o índice.", "この画面のガイドはまだありません。目次をご覧ください。", "Wala pang gabay para sa screen na ito. Tingnan ang index.", "本界面还没有指南，请查看目录。", "Màn hình này chưa có hướng dẫn. Xem mục lục.", "Aún no hay guía para esta pantalla. Mira el índice."},
    {"open_index", "See all topics", "Ver todos os tópicos", "すべての項目を見る", "Tingnan lahat ng paksa", "查看全部", "Xem tất cả", "Ver todos los temas"},
    {"lang_fallback", "This guide is not in your language yet; showing it in Japanese.", "Este guia ainda não está no seu idioma; mostrando em japonês.", "このガイドはまだお使いの言語に翻訳されていないため、日本語で表示しています。", "Wala pa sa iyong wika ang gabay na ito; ipinapakita sa Japanese.", "本指南还没有您的语言版本，以日语显示。", "Hướng dẫn này chưa có ngôn ngữ của bạn; đang hiển thị bằng tiếng Nhật.", "Esta guía aún no está en tu idioma; se muestra en japonés."},
    {"close", "Close", "Fechar", "閉じる", "Isara", "关闭", "Đóng", "Cerrar"},
    {"news_new", "New", "Novo", "新機能", "Bago", "新增", "Mới", "Nuevo"},
    {"news_improved", "Improved", "Melhorado", "改善", "Pinahusay", "改进", "Cải thiện", "Mejorado"},
    {"news_fixed", "Fixed", "Corrigido", "修正", "Naayos", "修复", "Đã sửa", "Corregido"},
    {"version", "Version {v}", "Versão {v}", "バージョン {v}", "Bersyon {v}", "版本 {v}", "Phiên bản {v}", "Versión {v}"},
};

// Language code first, then key, then text. The reference stays valid for the rest of the program,
// as the tables are a function-local static that is never changed after it is built.
const QHash<QString, QHash<QString, QString>>& wikiTables() {
    // The lambda runs on the first call only, and C++ makes other threads wait until that is done.
    static const QHash<QString, QHash<QString, QString>> tables = [] {
        QHash<QString, QHash<QString, QString>> t;
        for (const WikiTextRow& row : kWikiTextRows) {
            // Keys are plain ASCII, while the texts need UTF-8 decoding. If a key stood in two
            // rows, the later row would replace the earlier one.
            const QString key = QString::fromLatin1(row.key);
            t[QStringLiteral("en")].insert(key, QString::fromUtf8(row.en));
            t[QStringLiteral("pt")].insert(key, QString::fromUtf8(row.pt));
            t[QStringLiteral("ja")].insert(key, QString::fromUtf8(row.ja));
            t[QStringLiteral("tl")].insert(key, QString::fromUtf8(row.tl));
            t[QStringLiteral("zh")].insert(key, QString::fromUtf8(row.zh));
            t[QStringLiteral("vi")].insert(key, QString::fromUtf8(row.vi));
            t[QStringLiteral("es")].insert(key, QString::fromUtf8(row.es));
        }
        return t;
    }();
    return tables;
}

}  // namespace

WikiStrings::WikiStrings(const QString& language) {
    const QString code = normalizeLang(language);
    // Keeps language_ a code that the tables hold: "pt_BR" is normalized to "pt" and found, while
    // "fr" or an empty text ends as "ja".
    language_ = wikiTables().contains(code) ? code : QStringLiteral("ja");
}

QString WikiStrings::t(const QString& key, const QList<QPair<QString, QString>>& values) const {
    const auto& tables = wikiTables();
    // value() gives an empty text for a missing entry instead of failing, which is what the two
    // fallbacks below test for. An entry that is present but empty is treated as missing too.
    QString text = tables.value(language_).value(key);
    if (text.isEmpty()) text = tables.value(QStringLiteral("ja")).value(key);
    // An unknown key comes back as its own name, so a mistyped one shows up on the screen instead
    // of leaving a blank.
    if (text.isEmpty()) text = key;
    // The names are passed without braces: with key "results" and the pair "n", "3", English gives
    // "3 result(s)". Every occurrence is replaced, a placeholder with no pair stays as written,
    // and a pair whose name the text lacks has no effect. Pairs are applied in the order given,
    // each on the result of the one before.
    for (const auto& v : values) text.replace(QLatin1Char('{') + v.first + QLatin1Char('}'), v.second);
    return text;
}

// The codes in a fixed order, Japanese first, which the hash could not give. The list is written
// by hand apart from the tables, so the two must be kept in agreement.
const QStringList& WikiStrings::languages() {
    static const QStringList codes{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("tl"),
                                   QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
    return codes;
}

// Takes the code exactly as the tables spell it, without normalizeLang(): "pt" lists the keys,
// "pt_BR" gives an empty list. There is no fallback to Japanese here, and the keys come in no
// particular order, so sort them before comparing two languages.
QStringList WikiStrings::keys(const QString& language) { return wikiTables().value(language).keys(); }

}  // namespace quilta
