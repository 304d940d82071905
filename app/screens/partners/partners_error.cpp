/*
 * Turns the failure of a card operation into a sentence in the user's language. partnersError has
 * apiErrorText reduce the exception to a text, and partnersErrorText swaps that text for a
 * sentence when it is one of the known codes.
 */
#include "screens/partners/partners_error.h"

#include "core/text/i18n.h"
#include "widgets/toast.h"

namespace quilta {

// The whole text has to equal a code, in the same case: "not_found" is replaced, "Not_found" or
// "not_found: 12" is not.
QString partnersErrorText(const QString& commonText) {
    if (commonText == QLatin1String("name_or_company_required"))
        return tr("Preencha ao menos o nome ou a empresa. O resto pode vir depois.",
                  "氏名または会社名のどちらかは必須です。他は後からでも入力できます。",
                  "Fill in at least the name or the company. The rest can come later.");
    if (commonText == QLatin1String("invalid_image"))
        return tr("Imagem inválida (JPG/PNG/WebP até 8 MB).", "画像が無効です（JPG/PNG/WebP、8MBまで）。",
                  "Invalid image (JPG/PNG/WebP up to 8 MB).");
    if (commonText == QLatin1String("synced_visibility"))
        return tr("Cartão sincronizado com o DORVEX: a visibilidade fica \"Equipe\".",
                  "DORVEXと同期中の名刺は公開範囲「チーム」のままです。",
                  "Card synced with DORVEX: visibility stays \"Team\".");
    if (commonText == QLatin1String("not_found")) return tr("Não encontrado.", "見つかりません。", "Not found.");
    if (commonText == QLatin1String("forbidden"))
        return tr("Seu acesso no DORVEX não inclui este módulo. Fale com a diretoria se precisar dele.",
                  "DORVEXのアクセス権にこのモジュールは含まれていません。必要な場合は上長にご相談ください。",
                  "Your DORVEX access does not include this module. Talk to management if you need it.");
    // Reached by texts that are already readable, by codes without a sentence here and by an empty
    // text.
    return commonText;
}

QString partnersError(std::exception_ptr error) { return partnersErrorText(apiErrorText(error)); }

}  // namespace quilta
