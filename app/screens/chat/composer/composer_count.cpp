/*
 * Turns the composer's text into a short length notice and shows it in a label. A pure function
 * picks the tone, wording and part count from MessageLimits, and the label reapplies that result
 * whenever the field's text or the app language changes. The last result stays in line_, so line()
 * answers without counting again.
 */
#include "composer_count.h"

#include "chat/engine/message_parts.h"
#include "composer_texts.h"
#include "core/text/app_lang.h"

#include <QtWidgets/QPlainTextEdit>

namespace quilta {

// Negative input is shown as 0. A separator goes in where the number of digits still to come is a
// multiple of three: 1234567 has 7 digits, so at i = 1 (6 left) and i = 4 (3 left), giving
// 1,234,567.
QString formatThousands(qint64 n) {
    const QString digits = QString::number(std::max<qint64>(n, 0));
    const QChar sep = AppLang::current() == QLatin1String("pt") ? QLatin1Char('.') : QLatin1Char(',');
    QString out;
    const int len = int(digits.size());
    for (int i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) out += sep;
        out += digits.at(i);
    }
    return out;
}

ComposerCountLine composerCountLine(const QString& raw) {
    ComposerCountLine line;
    const QString text = raw.trimmed();
    const int maxChars = MessageLimits::maxChars();
    const double threshold = 0.8 * maxChars;
    // Returning the untouched line means Hidden with 0 parts. With a limit of 1000 the notice
    // starts at exactly 800.
    if (double(text.size()) < threshold) return line;  // the cheap test first
    const int count = charCount(text);
    if (double(count) < threshold) return line;
    const int parts = count > maxChars ? messagePartCount(text) : 1;
    line.parts = parts;
    const bool tooLong = parts > MessageLimits::maxParts();
    const QString base = ComposerTexts::charCountLabel(formatThousands(count), formatThousands(maxChars));
    if (tooLong) {
        line.tone = ComposerCountLine::Tone::TooLong;
        line.text = ComposerTexts::textTooLong(MessageLimits::maxParts());
    } else if (parts > 1) {
        line.tone = ComposerCountLine::Tone::Long;
        line.text = ComposerTexts::longText(parts) + QStringLiteral(" · ") + base;
    } else {
        line.tone = ComposerCountLine::Tone::Plain;
        line.text = base;
    }
    return line;
}

QColor composerCountColor(ComposerCountLine::Tone tone) {
    switch (tone) {
    case ComposerCountLine::Tone::TooLong: return QColor(0xDC, 0x26, 0x26);
    case ComposerCountLine::Tone::Long: return QColor(0xB4, 0x53, 0x09);
    default: return QColor(0x64, 0x74, 0x8B);
    }
}

ComposerCount::ComposerCount(QPlainTextEdit* field, QWidget* parent) : QLabel(parent), field_(field) {
    setObjectName(QStringLiteral("composer-count"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setWordWrap(true);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    if (field_) connect(field_, &QPlainTextEdit::textChanged, this, &ComposerCount::refresh);
    connect(&AppLang::code(), &ObservableBase::changed, this, &ComposerCount::refresh);
    refresh();
}

void ComposerCount::refresh() {
    const ComposerCountLine next = composerCountLine(field_ ? field_->toPlainText() : QString());
    line_ = next;
    // A field that has been destroyed leaves the QPointer null, which reads as empty text and ends
    // here too.
    if (next.tone == ComposerCountLine::Tone::Hidden) {
        clear();
        setVisible(false);
        return;
    }
    QFont f = font();
    f.setWeight(next.tone == ComposerCountLine::Tone::TooLong ? QFont::DemiBold : QFont::Normal);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, composerCountColor(next.tone));
    setPalette(p);
    setText(next.text);
    setVisible(true);
}

}  // namespace quilta
