/*
 * Reads a safety verdict out of JSON and puts it into words in Portuguese, Japanese or English.
 * fromJson refuses the whole value when it is not an object or its status is unknown, but merely
 * skips list items that are not objects. For a safe verdict tooltip gives a fixed sentence;
 * otherwise it sends the findings one by one through scanReasonText, which looks their codes up in
 * kReasons. ackUrl leaves the verdict as it is and derives a new address from it.
 */
#include "core/media/attachment_scan.h"

#include "core/base/json.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

namespace quilta {

namespace {

// One table row: a finding's code and its wording, split where the detail is inserted. The second
// halves must be null in all three languages or in none, because scanReasonText tests only the
// English one before it hands all three to tr.
struct ReasonText {
    const char* code;
    const char* pt[2];
    const char* ja[2];
    const char* en[2];  // before and after the detail; null after: no detail
};

// "av_found" is handled apart: its detail ends the sentence.
constexpr ReasonText kReasons[] = {
    {"eicar", {"Arquivo de teste de antivírus (EICAR) detectado", nullptr}, {"ウイルス対策テストファイル（EICAR）を検出", nullptr},
     {"Antivirus test file (EICAR) detected", nullptr}},
    {"exec_type", {"O conteúdo é um programa executável", nullptr}, {"中身は実行可能なプログラムです", nullptr},
     {"The content is an executable program", nullptr}},
    {"exec_ext", {"Programa ou script (", ") — executa código ao abrir"}, {"プログラムまたはスクリプト（", "）— 開くとコードが実行されます"},
     {"Program or script (", ") — runs code when opened"}},
    {"double_ext", {"Nome disfarçado com extensão dupla (", ")"}, {"二重拡張子で偽装された名前（", "）"},
     {"Name disguised with a double extension (", ")"}},
    {"rtlo", {"O nome usa um caractere invisível que inverte o texto (", ")"}, {"文字の向きを反転する見えない文字を含む名前（", "）"},
     {"Name uses an invisible character that reverses text (", ")"}},
    {"type_mismatch", {"O nome indica um tipo, mas o conteúdo é um programa (", ")"}, {"名前と異なり中身はプログラムです（", "）"},
     {"The name says one type but the content is a program (", ")"}},
    {"macro", {"Documento do Office com macros (", ")"}, {"マクロ付きのOffice文書（", "）"}, {"Office document with macros (", ")"}},
    {"pdf_js", {"PDF com JavaScript", nullptr}, {"JavaScriptを含むPDF", nullptr}, {"PDF with JavaScript", nullptr}},
    {"pdf_launch", {"O PDF tenta abrir outro programa", nullptr}, {"他のプログラムを起動しようとするPDF", nullptr},
     {"PDF tries to launch another program", nullptr}},
    {"pdf_embedded", {"O PDF contém um arquivo embutido", nullptr}, {"ファイルが埋め込まれたPDF", nullptr},
     {"PDF contains an embedded file", nullptr}},
    {"archive_exec", {"O arquivo compactado contém um programa ou script", nullptr}, {"圧縮ファイルにプログラムまたはスクリプトが含まれています", nullptr},
     {"Archive contains a program or script", nullptr}},
    {"archive_encrypted", {"Arquivo compactado com senha — não dá para verificar o conteúdo", nullptr},
     {"パスワード付きの圧縮ファイル — 中身を確認できません", nullptr},
     {"Password-protected archive — contents can’t be checked", nullptr}},
    {"archive_unreadable", {"Arquivo compactado danificado ou ilegível", nullptr}, {"破損しているか読み取れない圧縮ファイル", nullptr},
     {"Damaged or unreadable archive", nullptr}},
    {"archive_uninspected", {"Formato que só o antivírus abre (antivírus indisponível)", nullptr},
     {"ウイルス対策でしか開けない形式（ウイルス対策は利用不可）", nullptr},
     {"Format only the antivirus can open (antivirus unavailable)", nullptr}},
    {"archive_too_large", {"Arquivo interno grande demais para verificar", nullptr}, {"中のファイルが大きすぎて確認できません", nullptr},
     {"Inner file too large to check", nullptr}},
    {"archive_nested", {"Arquivo compactado dentro de outro", nullptr}, {"圧縮ファイルの中に圧縮ファイル", nullptr},
     {"Archive inside an archive", nullptr}},
    {"too_large", {"Arquivo grande demais para verificar", nullptr}, {"ファイルが大きすぎて確認できません", nullptr},
     {"File too large to check", nullptr}},
    {"disk_image", {"Imagem de disco (ISO/IMG) — pode esconder programas", nullptr}, {"ディスクイメージ（ISO/IMG）— プログラムを隠せます", nullptr},
     {"Disk image (ISO/IMG) — can hide programs", nullptr}},
    {"office_encrypted", {"Documento do Office protegido por senha", nullptr}, {"パスワード付きのOffice文書", nullptr},
     {"Password-protected Office document", nullptr}},
    {"office_embedded", {"Documento do Office com objeto embutido", nullptr}, {"オブジェクトが埋め込まれたOffice文書", nullptr},
     {"Office document with embedded object", nullptr}},
};

}  // namespace

std::optional<AttachmentScan> AttachmentScan::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject map = value.toObject();
    AttachmentScan scan;
    scan.status_ = asStr(map.value(QStringLiteral("status")));
    // The comparison is exact, so "Safe" is refused as well. After this check status_ holds one of
    // three words, and that is why needsConfirmation can treat whatever is not "safe" as a case
    // for asking.
    if (scan.status_ != QLatin1String("safe") && scan.status_ != QLatin1String("warn")
        && scan.status_ != QLatin1String("danger"))
        return std::nullopt;
    scan.engine_ = asStr(map.value(QStringLiteral("engine")));
    const QJsonValue reasons = map.value(QStringLiteral("reasons"));
    if (reasons.isArray()) {
        for (const QJsonValue& r : reasons.toArray()) {
            // One malformed item does not cost the rest of the verdict. An object with an unknown
            // code is kept, and scanReasonText gives it a general text.
            if (!r.isObject()) continue;
            const QJsonObject o = r.toObject();
            scan.reasons_.append({asStr(o.value(QStringLiteral("code"))), asStr(o.value(QStringLiteral("detail"))),
                                  asStr(o.value(QStringLiteral("where")))});
        }
    }
    const QJsonValue entries = map.value(QStringLiteral("entries"));
    if (entries.isArray()) {
        for (const QJsonValue& e : entries.toArray()) {
            if (!e.isObject()) continue;
            const QJsonObject o = e.toObject();
            const QJsonValue enc = o.value(QStringLiteral("encrypted"));
            // Only a JSON true counts as encrypted; a number 1 or the string "true" gives false.
            scan.entries_.append({enc.isBool() && enc.toBool(), asStr(o.value(QStringLiteral("name")))});
        }
    }
    return scan;
}

QString AttachmentScan::ackUrl(const QString& url) const {
    // The prefix test covers both http and https and lets local paths through untouched. The
    // result should not be passed in again: a second call would append the parameter once more, so
    // "?id=3" would end as "?id=3&ack=1&ack=1".
    if (!isDanger() || url.isEmpty() || !url.startsWith(QLatin1String("http"))) return url;
    return url + (url.contains(QLatin1Char('?')) ? QStringLiteral("&ack=1") : QStringLiteral("?ack=1"));
}

QString AttachmentScan::tooltip() const {
    // A safe verdict shows which checks were made and leaves out its reasons, even if it carries
    // some. The antivirus is mentioned only when the engine string matches exactly.
    if (isSafe()) {
        if (engine_ == QLatin1String("clamav+rules"))
            return quilta::tr("Verificado pelo antivírus (ClamAV) e pelas regras de segurança.",
                     "ウイルス対策（ClamAV）と安全ルールで確認済みです。",
                     "Checked by the antivirus (ClamAV) and safety rules.");
        return quilta::tr("Verificado pelas regras de segurança (tipo real, extensão, macros, scripts, conteúdo de arquivos compactados).",
                 "安全ルール（実際の種類、拡張子、マクロ、スクリプト、圧縮ファイルの中身）で確認済みです。",
                 "Checked by safety rules (real file type, extension, macros, scripts, archive contents).");
    }
    // Two findings read like "PDF with JavaScript / PDF contains an embedded file". A verdict
    // without reasons gives an empty tooltip.
    QStringList parts;
    for (const ScanReason& r : reasons_) parts.append(scanReasonText(r));
    return parts.join(QStringLiteral(" / "));
}

QString scanLabel(const QString& status) {
    if (status == QLatin1String("safe")) return quilta::tr("Verificado", "安全確認済み", "Verified");
    if (status == QLatin1String("danger")) return quilta::tr("Possível perigo", "危険の可能性", "Possibly dangerous");
    // "warn" ends here, and so does a status outside the three known words, since this function
    // takes a plain string that fromJson need not have checked.
    return quilta::tr("Não verificável", "確認できません", "Can’t verify");
}

QString scanReasonText(const ScanReason& reason) {
    QString text;
    if (reason.code == QLatin1String("av_found")) {
        text = quilta::tr("Antivírus detectou: ", "ウイルス対策が検出: ", "Antivirus detected: ") + reason.detail;
    } else {
        // The pointer stays valid after the loop because the table is constant and lives as long
        // as the program.
        const ReasonText* found = nullptr;
        for (const ReasonText& r : kReasons) {
            if (reason.code == QLatin1String(r.code)) {
                found = &r;
                break;
            }
        }
        // An unknown code still produces a line, so a finding this table does not list is shown in
        // general terms and not dropped.
        if (!found) {
            text = quilta::tr("Falha na verificação", "確認に失敗しました", "Check failed");
        } else {
            text = tr(found->pt[0], found->ja[0], found->en[0]);
            // For "exec_ext" with the detail ".exe" the parts join to "Program or script (.exe) —
            // runs code when opened". Rows without a second half ignore the detail.
            if (found->en[1]) text += reason.detail + tr(found->pt[1], found->ja[1], found->en[1]);
        }
    }
    // An empty detail leaves brackets with nothing inside: "Office document with macros ()"
    // becomes "Office document with macros". The pattern takes ASCII and full-width brackets, as
    // the Japanese texts use the latter. It must run before the location is added, or a file name
    // containing "()" would lose it.
    static const QRegularExpression emptyBrackets(QStringLiteral("\\s*[（(]\\s*[）)]"));
    text.remove(emptyBrackets);
    // The location comes last, as in "PDF with JavaScript — in: a.zip".
    if (!reason.where.isEmpty()) text += QStringLiteral(" — ") + quilta::tr("em", "場所", "in") + QStringLiteral(": ") + reason.where;
    return text;
}

}  // namespace quilta
