/*
 * Thin look-up functions that pass each call to the one TextCatalog, plus two helpers that turn
 * values into text. Control comes back here from the catalog: its s and plural finish their text
 * with fillPrintfArgs, and its w uses textForm for named values. fillPrintfArgs copies the text
 * piece by piece and swaps each conversion for an argument.
 */
#include "core/text/i18n.h"

#include "core/text/text_catalog.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace quilta {

QString tr(const QString& pt, const QString& ja, const QString& en) { return TextCatalog::I().tr(pt, ja, en); }

QString tr(const char* pt, const char* ja, const char* en) {
    return tr(QString::fromUtf8(pt), QString::fromUtf8(ja), QString::fromUtf8(en));
}

QString s(const QString& key, const QVariantList& args) { return TextCatalog::I().s(key, args); }

QString w(const QString& key, const NamedValues& values) { return TextCatalog::I().w(key, values); }

QString plural(qint64 count) { return TextCatalog::I().plural(count); }

QString ExtraTr::lookup(const QString& english) { return TextCatalog::I().extra(english); }

int ExtraTr::memoSize(const QString& code) { return TextCatalog::I().memoSize(code); }

namespace {

// Decides which arguments "%f" formats with decimals. A QString holding "1.5" is no number here,
// so even "%.2f" puts it in unchanged through textForm.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString textForm(const QVariant& value) {
    if (!value.isValid()) return {};
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest digits that read back as the same double, so 0.1 appears as "0.1" without a
        // tail of rounding digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

QString fillPrintfArgs(const QString& text, const QVariantList& args) {
    if (!text.contains(QLatin1Char('%'))) return text;
    if (args.isEmpty()) {
        QString out = text;
        out.replace(QStringLiteral("%%"), QStringLiteral("%"));
        return out;
    }
    // Group 1 is the argument number, group 2 the flags, width and precision, group 3 the
    // conversion letter.
    static const QRegularExpression conversion(QStringLiteral("%(?:(\\d+)\\$)?([-#+ 0,(]*\\d*(?:\\.\\d+)?)([sdfx%])"));
    static const QRegularExpression precision(QStringLiteral("\\.(\\d+)"));
    QString out;
    out.reserve(text.size() + 16);
    qsizetype last = 0;
    qsizetype counter = 0;
    auto it = conversion.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QChar conversion = m.capturedView(3).at(0);
        if (conversion == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        qsizetype position;
        // Only unnumbered conversions advance the counter. With the arguments a and b, "%2$s %s"
        // gives "b a": the numbered one takes index 1 and the plain one still starts at index 0.
        if (m.capturedLength(1) > 0) {
            bool ok = false;
            const qlonglong n = m.capturedView(1).toLongLong(&ok);
            position = ok ? qsizetype(n - 1) : qsizetype(-1);
        } else {
            position = counter++;
        }
        // Index -1 stands for "%0$s" and for a number too large to parse.
        if (position < 0 || position >= args.size()) {
            out += m.capturedView(0);
            continue;
        }
        const QVariant& arg = args.at(position);
        if (conversion == QLatin1Char('f') && isNumber(arg)) {
            int decimals = 6;
            const auto p = precision.match(m.capturedView(2));
            if (p.hasMatch()) {
                bool ok = false;
                decimals = p.capturedView(1).toInt(&ok);
                // The pattern guarantees digits, so a failed toInt means overflow and takes the
                // upper bound. 2.5 gives "2.500" with "%.3f" and twenty decimals with "%.99f".
                decimals = ok ? std::clamp(decimals, 0, 20) : 20;
            }
            out += QString::number(arg.toDouble(), 'f', decimals);
            continue;
        }
        out += textForm(arg);
    }
    out += QStringView(text).mid(last);
    return out;
}

}  // namespace quilta
