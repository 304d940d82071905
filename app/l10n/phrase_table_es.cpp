// Translations of the English texts of inline triples into language "es". A text without a
// row is shown in English.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

// Supplies Spanish texts for short phrases through phraseTableEs(), with the English text as the
// key of each row. Letter case is part of a key: "Yesterday" gives "Ayer" as a day label, while
// "yesterday" gives "ayer" as a relative age. The units " min" and " h" start with a space on both
// sides, and that space belongs to the key as well as to the shown text, so trimming it would
// change both. The macro receives the rows as variadic arguments and puts them back into one array
// initializer, which is why the commas between and inside rows are accepted.
QUILTA_TEXT_TABLE(phraseTableEs,
    // Conversation list and screens
    {"Group",
     "Grupo"},
    {"Conversation",
     "Conversación"},
    // Day labels and relative ages
    {"Today",
     "Hoy"},
    {"Yesterday",
     "Ayer"},
    {"now",
     "ahora"},
    {" min",
     " min"},
    {" h",
     " h"},
    {"yesterday",
     "ayer"},
    // Text size
    {"Small",
     "Pequeño"},
    {"Default",
     "Predeterminado"},
    {"Large",
     "Grande"},
    {"Extra large",
     "Muy grande"},
    // Social sign-in errors
    {"The server could not find this sign-in code. Open Google again from QUILTA.",
     "El servidor no encontró este código de inicio de sesión. Abre Google de nuevo desde QUILTA."},
    {"This sign-in code has already been used. Start sign-in again in QUILTA.",
     "Este código de inicio de sesión ya se usó. Vuelve a iniciar sesión en QUILTA."},
    {"The sign-in code expired. Start sign-in again in QUILTA.",
     "El código de inicio de sesión caducó. Vuelve a iniciar sesión en QUILTA."},
    {"The response belongs to another sign-in attempt. Close the sign-in tabs and try again from QUILTA.",
     "La respuesta pertenece a otro intento de inicio de sesión. Cierra las pestañas de inicio de sesión y vuelve a intentarlo desde QUILTA."},
    {"The server could not save your access. Try again; if it continues, report the problem.",
     "El servidor no pudo guardar tu acceso. Inténtalo de nuevo; si continúa, informa del problema."},
    {"This account is inactive. Contact your administrator.",
     "Esta cuenta está inactiva. Contacta con tu administrador."},
    {"Could not contact the server. Check your connection and try again.",
     "No se pudo contactar con el servidor. Comprueba tu conexión e inténtalo de nuevo."},
    {"Sign-in was authorized, but QUILTA could not save access on this device.",
     "El inicio de sesión se autorizó, pero QUILTA no pudo guardar el acceso en este dispositivo."},
    {"This Google account has a different link. Contact your administrator.",
     "Esta cuenta de Google tiene otra vinculación. Contacta con tu administrador."},
    // Message bodies without a preview
    {"File no longer available",
     "El archivo ya no está disponible"},
    {"Location",
     "Ubicación"},
    {"Sticker",
     "Sticker"},
    {"Photo",
     "Foto"},
    {"Video",
     "Vídeo"},
    {"Voice message",
     "Mensaje de voz"},
    {"File",
     "Archivo"},
)

}  // namespace quilta::l10n
