/*
 * Holds the strings of the media widgets in one table, a row per key with its text in seven
 * languages, and offers two thin lookups over it. Both functions hand the table to the shared
 * helpers from seven_texts.h, so the choice of language is made there and not here. The texts of a
 * row are tied to their languages by position alone, so a new row must keep the order pt, ja, en,
 * tl, zh, vi, es.
 */
#include "widgets/media/video_texts.h"

#include "l10n/seven_texts.h"

namespace quilta {

namespace {

// "pt", "ja", "en", "tl", "zh", "vi", "es"
const SevenTextRow kVideoTexts[] = {
    {"cannot_play",
     {"Não foi possível tocar este vídeo aqui.", "この動画はここでは再生できません。",
      "This video cannot be played here.", "Hindi ma-play dito ang video na ito.", "此视频无法在这里播放。",
      "Không thể phát video này ở đây.", "Este video no se puede reproducir aquí."}},
    {"still_preparing",
     {"O vídeo ainda está sendo preparado para tocar aqui. Tente de novo em instantes.",
      "この動画はまだ再生の準備中です。少し待ってからもう一度お試しください。",
      "This video is still being prepared to play here. Try again in a moment.",
      "Inihahanda pa ang video na ito para ma-play dito. Subukan ulit maya-maya.",
      "此视频仍在准备中，暂时无法在这里播放。请稍后再试。",
      "Video này vẫn đang được chuẩn bị để phát ở đây. Hãy thử lại sau giây lát.",
      "Este video todavía se está preparando para reproducirse aquí. Inténtalo de nuevo en un momento."}},
    {"preparing", {"Preparando", "準備中", "Preparing", "Inihahanda", "准备中", "Đang chuẩn bị", "Preparando"}},
    {"compressing",
     {"Comprimindo…", "圧縮中…", "Compressing…", "Kino-compress…", "正在压缩…", "Đang nén…", "Comprimiendo…"}},
    {"uploading",
     {"Enviando…", "送信中…", "Uploading…", "Ina-upload…", "正在上传…", "Đang tải lên…", "Enviando…"}},
    {"full_screen",
     {"Tela cheia", "全画面", "Full screen", "Buong screen", "全屏", "Toàn màn hình", "Pantalla completa"}},
    {"play", {"Tocar", "再生", "Play", "I-play", "播放", "Phát", "Reproducir"}},
    {"pause", {"Pausar", "一時停止", "Pause", "I-pause", "暂停", "Tạm dừng", "Pausar"}},
    {"close", {"Fechar", "閉じる", "Close", "Isara", "关闭", "Đóng", "Cerrar"}},
    {"cancel", {"Cancelar", "キャンセル", "Cancel", "Kanselahin", "取消", "Hủy", "Cancelar"}},
    {"download", {"Baixar", "ダウンロード", "Download", "I-download", "下载", "Tải xuống", "Descargar"}},
};

}  // namespace

// The key is matched at run time, so a misspelt key is no compile error; the header's key list has
// to follow the table by hand.
QString videoText(const QString& key) { return sevenText(kVideoTexts, key); }

QStringList videoTextKeys() { return sevenTextKeys(kVideoTexts); }

}  // namespace quilta
