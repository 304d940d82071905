/*
 * Turns an attachment into a preview kind and a safety verdict, and builds the texts and file name
 * that go with them. Verdicts sit in one process-wide cache as shared flights: the first caller
 * for a key sends the request, and callers that come meanwhile wait for the flight's signal, then
 * copy its result. A change of owner or mailbox empties the cache before the next lookup. Errors
 * never reach the caller, who gets the "warn" verdict instead. The remaining functions keep no
 * state beyond constant tables and patterns.
 */
#include "mail/widgets/attachment_scan.h"

#include "mail/core/api.h"
#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_file_dirs.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <memory>

namespace lettra {

namespace {

// One verdict being asked (or asked): later callers wait for its end.
class AsScanFlight : public QObject {
    Q_OBJECT
public:
    // Set after `result` and before `finished` is emitted, so a caller that finds it true can read
    // `result` without waiting.
    bool done = false;
    AttachmentScan result;
signals:
    void finished();
};

// The flights belong to the one owner and mailbox named by `scope`; scanAttachment() compares it
// before each lookup.
struct AsScanCache {
    QString scope;
    QHash<QString, std::shared_ptr<AsScanFlight>> flights;
};

// There is no lock around the cache, so calls must come from one thread.
AsScanCache& asCache() {
    static AsScanCache cache;
    return cache;
}

// The signed-in owner and the mailbox: verdicts of one are never shown to another.
QString asScope() {
    AppState& s = AppState::instance();
    // Without a host the owner part is empty and the scope starts with "|".
    const QString owner = s.host() ? s.host()->owner() : QString();
    return owner + QStringLiteral("|") + s.cacheScope();
}

// Null, objects and arrays read as an empty text, so a malformed field cannot break the parsing of
// the rest.
QString asText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// The bounds stay below 2^53, where a double still holds whole numbers exactly, and make the cast
// to qint64 defined; NaN fails the comparison too. 1.9 gives 1, the string "12" gives 0.
qint64 asInt(const QJsonValue& v) {
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    if (!(d > -9e15 && d < 9e15)) return 0;
    return qint64(d);
}

}  // namespace

AttachmentScan AttachmentScan::fromJson(const QJsonObject& j) {
    AttachmentScan s;
    // A missing status becomes "warn". One that is present but null becomes an empty text, which
    // is not "safe" and so still asks the user.
    s.status = j.contains(QStringLiteral("status")) ? asText(j.value(QStringLiteral("status"))) : QStringLiteral("warn");
    s.engine = asText(j.value(QStringLiteral("engine")));
    for (const QJsonValue& v : j.value(QStringLiteral("reasons")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        s.reasons.append({asText(o.value(QStringLiteral("code"))), asText(o.value(QStringLiteral("detail"))),
                          asText(o.value(QStringLiteral("where")))});
    }
    for (const QJsonValue& v : j.value(QStringLiteral("entries")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        // Nothing but a JSON `true` counts as encrypted; 1 or "true" does not.
        s.entries.append({o.value(QStringLiteral("encrypted")) == QJsonValue(true), asText(o.value(QStringLiteral("name"))),
                          asInt(o.value(QStringLiteral("size")))});
    }
    // Clamped to 0..2^30 before narrowing, so the int cannot overflow. The count is the server's
    // own figure and may differ from the length of `entries`.
    s.entryCount = int(std::clamp<qint64>(asInt(j.value(QStringLiteral("entryCount"))), 0, qint64(1) << 30));
    return s;
}

AttachmentScan AttachmentScan::unknown() {
    AttachmentScan s;
    s.status = QStringLiteral("warn");
    s.reasons = {{QStringLiteral("scan_error"), {}, {}}};
    return s;
}

QString attachmentPreviewKind(const MailAttachment& a) {
    const QString hint = a.previewKind.toLower();
    if (hint == QLatin1String("image") || hint == QLatin1String("pdf") || hint == QLatin1String("office")) return hint;
    // Parameters are cut off first: "image/PNG; name=x" compares as "image/png".
    const QString m = a.mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    static const QRegularExpression extRe(QStringLiteral("\\.([a-z0-9]{1,8})$"));
    const QRegularExpressionMatch em = extRe.match(a.filename.toLower());
    const QString e = em.hasMatch() ? em.captured(1) : QString();
    // PDF is tested before pictures, and either the type or the extension is enough: "image/png"
    // with the name "a.pdf" gives "pdf".
    if (m == QLatin1String("application/pdf") || e == QLatin1String("pdf")) return QStringLiteral("pdf");
    static const QSet<QString> imageTypes{QStringLiteral("image/bmp"), QStringLiteral("image/gif"), QStringLiteral("image/jpeg"),
                                          QStringLiteral("image/png"), QStringLiteral("image/webp")};
    // The list is closed, so "image/svg+xml" with the name "logo.svg" falls through to no preview.
    if (imageTypes.contains(m)) return QStringLiteral("image");
    static const QSet<QString> imageExt{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")};
    if (imageExt.contains(e)) return QStringLiteral("image");
    static const QSet<QString> officeExt{QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx"),
                                         QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("odt"), QStringLiteral("ods"),
                                         QStringLiteral("odp"), QStringLiteral("rtf")};
    // Office documents are recognised by extension alone; their MIME type is not looked at.
    if (officeExt.contains(e)) return QStringLiteral("office");
    return {};
}

QString scanReasonText(const AttachmentScanReason& reason) {
    QString text = L::t(QStringLiteral("scanr_") + reason.code);
    text.replace(QStringLiteral("{d}"), reason.detail);
    // An empty detail leaves brackets with nothing in them, plain or full-width: "Macro ({d})"
    // becomes "Macro ()" and then "Macro".
    static const QRegularExpression emptyBrackets(QStringLiteral("\\s*[（(]\\s*[）)]"));
    text.remove(emptyBrackets);
    if (!reason.where.isEmpty()) text += QStringLiteral(" — ") + L::t(QStringLiteral("scan_in")) + QStringLiteral(": ") + reason.where;
    return text;
}

// The file name is left out, so two parts of one message with the same name keep separate
// verdicts.
QString attachmentScanKey(qint64 uid, const QString& folder, const MailAttachment& a) {
    return folder + QLatin1Char('|') + QString::number(uid) + QLatin1Char('|') + a.part;
}

void clearAttachmentScans() {
    // Requests under way are not cancelled. Each coroutine holds its own reference to its flight,
    // so those already waiting still get their answer.
    asCache().flights.clear();
    asCache().scope.clear();
}

// The arguments are taken by value because the coroutine outlives the caller's expression.
QCoro::Task<AttachmentScan> scanAttachment(qint64 uid, QString folder, MailAttachment attachment) {
    AsScanCache& cache = asCache();
    const QString scope = asScope();
    if (cache.scope != scope) {
        cache.flights.clear();
        cache.scope = scope;
    }
    const QString key = attachmentScanKey(uid, folder, attachment);
    if (std::shared_ptr<AsScanFlight> flight = cache.flights.value(key)) {
        // The local shared pointer keeps the flight alive during the wait, even if the cache is
        // cleared meanwhile.
        if (!flight->done) co_await qCoro(flight.get(), &AsScanFlight::finished);
        AttachmentScan copy = flight->result;
        co_return copy;
    }
    auto flight = std::make_shared<AsScanFlight>();
    // Inserted before the request is awaited; otherwise a second caller arriving during the wait
    // would send its own.
    cache.flights.insert(key, flight);
    bool failed = false;
    AttachmentScan result;
    try {
        GetOptions options;
        options.query = {{QStringLiteral("folder"), folder},
                         {QStringLiteral("part"), attachment.part},
                         {QStringLiteral("filename"), attachment.filename}};
        const QString path = QStringLiteral("attachment/") + QString::number(uid) + QStringLiteral("/scan");
        const QJsonObject reply = co_await AppState::instance().api().get(path, options);
        const QJsonValue scan = reply.value(QStringLiteral("scan"));
        result = scan.isObject() ? AttachmentScan::fromJson(scan.toObject()) : AttachmentScan::unknown();
    } catch (...) {
        failed = true;
        result = AttachmentScan::unknown();
    }
    // A failed request is asked again next time (unless the cache was cleared meanwhile).
    if (failed && asCache().flights.value(key) == flight) asCache().flights.remove(key);
    // The order matters: result, then `done`, then the signal, so whoever wakes up or arrives now
    // reads the final verdict.
    flight->result = result;
    flight->done = true;
    emit flight->finished();
    co_return result;
}

QString previewErrorText(const ApiError* error) {
    const QString general = htmlToText(L::t(QStringLiteral("att_preview_error")));
    if (!error) return general;
    switch (error->code()) {
    // Code 0 gives the offline text. 502 and 504 share the converter text, and an unlisted code
    // shows the server's message if it has one.
    case 0: return L::t(QStringLiteral("app_offline"));
    case 404: return general;
    case 413: return L::t(QStringLiteral("app_att_too_large"));
    case 415: return htmlToText(L::t(QStringLiteral("att_preview_none")));
    case 502:
    case 504: return L::t(QStringLiteral("app_att_converter_down"));
    default: return error->message().isEmpty() ? general : error->message();
    }
}

QString previewFileName(qint64 uid, const QString& filename) {
    // Both slashes separate, so no directory part survives. With uid 7, "a/b/report:1.docx"
    // becomes "report:1.docx", then "report_1.docx", and ends as the prefix plus
    // "7_report_1.docx.pdf".
    QString name = filename.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    QString out;
    for (const QChar c : name) {
        // Direction controls would make "exe.pdf" read as "fdp.exe": they go first.
        if (c.category() == QChar::Other_Format) continue;
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(' ') || c == QLatin1Char('.') ||
                        c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('[') ||
                        c == QLatin1Char(']');
        out += ok ? c : QLatin1Char('_');
    }
    out = out.trimmed();
    // Dots are allowed characters, so "." and ".." would pass the filter; they are replaced here
    // like an empty name.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) out = QStringLiteral("anexo_") + QString::number(uid);
    if (!out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) out += QStringLiteral(".pdf");
    return QLatin1String(MailFileDirs::kPreviewPrefix) + QString::number(uid) + QLatin1Char('_') + out;
}

}  // namespace lettra

#include "attachment_scan.moc"
