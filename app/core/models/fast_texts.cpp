#include "core/models/fast_texts.h"

#include <QtCore/QStringDecoder>

#include <cstring>

namespace quilta::detail {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

bool FastTexts::read(QString& out, const FastValue& v, const QString& fallback) {
    std::string_view text;
    // Kept for make(): a text that converts to a text of its own size or less and is never empty
    // (QString::fromUtf8 drops a leading byte-order mark: such a text is set at once).
    if (count_ == pending_.size() || v.isNone() || v.element().get_string().get(text) != simdjson::SUCCESS
        || text.empty() || text == "null" || text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        out = asStr(v, fallback);
        return !out.isEmpty();
    }
    pending_[count_++] = {&out, text};
    units_ += qsizetype(text.size()) + 1;
    return true;
}

char16_t* FastTexts::convert(std::string_view text, char16_t* out) {
    // The ASCII lead, found a word at a time, then widened in one loop.
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (quint64 word = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ull) break;
    }
    while (i < n && quint8(text[i]) < 0x80) ++i;
    for (std::size_t k = 0; k < i; ++k) out[k] = char16_t(quint8(text[k]));
    out += i;
    if (i == n) return out;
    // QString::fromUtf8 drops a byte-order mark that leads the text and keeps every other one.
    if (i == 0 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) i = kByteOrderMark.size();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return reinterpret_cast<char16_t*>(
        decoder.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(text.data() + i, qsizetype(text.size() - i))));
}

void FastTexts::make() {
    if (count_ == 0) return;
    if (count_ == 1) {
        *pending_[0].out = fastText(pending_[0].text);
    } else {
        // One block holds every text, each followed by a terminating zero (as every QString's text
        // is). The block starts with one reference, which the first text takes.
        auto [header, data] = QTypedArrayData<char16_t>::allocate(units_);
        Q_CHECK_PTR(header);
        char16_t* at = data;
        for (std::size_t i = 0; i < count_; ++i) {
            char16_t* begin = at;
            at = convert(pending_[i].text, at);
            const qsizetype size = at - begin;
            *at++ = u'\0';
            if (i > 0) header->ref();
            *pending_[i].out = QString(QStringPrivate(header, begin, size));
        }
    }
    count_ = 0;
    units_ = 0;
}

}  // namespace quilta::detail
