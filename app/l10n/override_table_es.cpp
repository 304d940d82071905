// Translations of English texts in language "es" that win over the phrase table.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

// Supplies the Spanish rows of the override table through overrideTableEs(), which returns the
// same static table on each call. The English text is the key, so its spelling counts down to the
// one-character "…" in "Compressing…". The macro works out the row count with sizeof, so adding a
// row needs no other edit.
QUILTA_TEXT_TABLE(overrideTableEs,
    {"Me (notes)",
     "Yo (notas)"},
    {"notes",
     "notas"},
    {"Only you can see this chat",
     "Solo tú ves esta conversación"},
    {"Jot down ideas, keep photos, files, voice notes and links, or forward messages here. Only you can see it, on all your devices.",
     "Anota ideas, guarda fotos, archivos, audios y enlaces o reenvía mensajes aquí. Solo tú lo ves, en todos tus dispositivos."},
    {"Compressing…",
     "Comprimiendo…"},
    {"Uploading…",
     "Enviando…"},
    {"Could not switch audio output.",
     "No se pudo cambiar la salida de audio."},
    {"Could not compress the video. Tap to retry.",
     "No se pudo comprimir el vídeo. Toca para reintentar."},
    {"Could not save your status.",
     "No se pudo guardar tu estado."},
    {"The server refused the change.",
     "El servidor rechazó el cambio."},
)

}  // namespace quilta::l10n
