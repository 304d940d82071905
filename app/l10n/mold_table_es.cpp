// Templates for English texts built from run-time values, in language "es": "{0}", "{1}", …
// stand for the values in the order they appear in the English text and may move.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(moldTableEs,
    // Location sharing
    {"approximate position unavailable · IP · {0}",
     "posición aproximada no disponible · IP · {0}"},
    {"near {0}",
     "cerca de {0}"},
    {"When: at sign-in and every {0} min while the app is open. Not real-time tracking.",
     "Cuándo: al iniciar sesión y cada {0} min con la app abierta. No es seguimiento en tiempo real."},
    {"What: device position ({0} — accuracy in metres and city), time and device. Without location permission, only the connection IP.",
     "Qué: posición del dispositivo ({0}: precisión en metros y ciudad), hora y dispositivo. Sin permiso de ubicación, solo la IP de la conexión."},
    {"How long: deleted automatically after {0} days.",
     "Cuánto tiempo: se borra automáticamente después de {0} días."},
    {"Delete {0} messages?",
     "¿Eliminar {0} mensajes?"},
    {"{0} of {1} ({2}%)",
     "{0} de {1} ({2}%)"},
    {"File too large. {0} can be up to {1} MB.",
     "Archivo demasiado grande. {0} puede ocupar hasta {1} MB."},
    // The update checker
    {"New version {0} available — download",
     "Nueva versión {0} disponible — descargar"},
    {"QUILTA {0} is ready — restart to update",
     "QUILTA {0} está lista — reinicia para actualizar"},
    // Composer counter, attachment preview and delivery
    {"Could not open: {0}",
     "No se pudo abrir: {0}"},
    {"{0} / {1} characters",
     "{0} / {1} caracteres"},
    {"Text too long (more than {0} messages). Split it before sending.",
     "Texto demasiado largo (más de {0} mensajes). Divídelo antes de enviarlo."},
    {"Long text: it will go as {0} messages in a row, in order",
     "Texto largo: se enviará en {0} mensajes seguidos, en orden"},
    {"Compressing {0}/{1}",
     "Comprimiendo {0}/{1}"},
    {"Uploading {0}/{1}",
     "Subiendo {0}/{1}"},
    {"Send {0} items",
     "Enviar {0} elementos"},
    // Texts with run-time values of the engine, error states and attachments
    {"{0} of {1} event(s) scheduled",
     "{0} de {1} evento(s) programado(s)"},
    {"We'll try again automatically in {0} s.",
     "Volveremos a intentarlo automáticamente en {0} s."},
    {"in {0}",
     "en {0}"},
    // The company page
    {"{0} people active (no limit)",
     "{0} personas activas (sin límite)"},
    {"{0} of {1} people active",
     "{0} de {1} personas activas"},
    {" · {0} invite(s)",
     " · {0} invitación(es)"},
    {"{0} used · no limit",
     "{0} en uso · sin límite"},
    // Message bodies, albums and their viewer
    {"{0} files",
     "{0} archivos"},
    {"{0} media",
     "{0} archivos multimedia"},
    {"{0} photos",
     "{0} fotos"},
    {"{0} of {1}",
     "{0} de {1}"},
    // Reply modes and translate-before-send
    {"Reply mode: {0}",
     "Modo de respuesta: {0}"},
    {"Settings: {0}",
     "Ajustes: {0}"},
    {"Set by {0}",
     "Elegido por {0}"},
    {"Sending in {0}",
     "Se enviará en {0}"},
    // Business records and the document viewer
    {"Page {0} of {1}",
     "Página {0} de {1}"},
    {"CAD files ({0}) are not rendered in the app. Open them in a CAD app on your device — or use the drawing PDF, which opens here.",
     "Los archivos CAD ({0}) no se muestran en la app. Ábrelos en una app de CAD de tu dispositivo, o usa el PDF del plano, que se abre aquí."},
)

}  // namespace quilta::l10n
