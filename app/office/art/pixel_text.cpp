/*
 * Draws text as small pixel glyphs by turning strings of ones and zeros into 15-bit masks. The
 * masks are packed into a lookup table on the first request and read from there afterwards.
 * pixelText looks up one mask per unit of the upper-cased text and paints its set bits with
 * Px::rect, which does the clipping and blending.
 */
#include "office/art/pixel_text.h"

namespace quilta::office {
namespace {

struct PixelGlyphRow {
    char16_t unit;
    const char* bits;  // 15 characters, top row first, left to right
};

const PixelGlyphRow kPixelGlyphs[] = {
    {u'0', "111101101101111"}, {u'1', "010110010010111"}, {u'2', "111001111100111"},
    {u'3', "111001111001111"}, {u'4', "101101111001001"}, {u'5', "111100111001111"},
    {u'6', "111100111101111"}, {u'7', "111001010010010"}, {u'8', "111101111101111"},
    {u'9', "111101111001111"}, {u'A', "010101111101101"}, {u'B', "110101110101110"},
    {u'C', "011100100100011"}, {u'D', "110101101101110"}, {u'E', "111100110100111"},
    {u'F', "111100110100100"}, {u'G', "011100101101011"}, {u'H', "101101111101101"},
    {u'I', "111010010010111"}, {u'J', "001001001101010"}, {u'K', "101101110101101"},
    {u'L', "100100100100111"}, {u'M', "101111111101101"}, {u'N', "110101101101101"},
    {u'O', "010101101101010"}, {u'P', "110101110100100"}, {u'Q', "010101101110011"},
    {u'R', "110101110101101"}, {u'S', "011100010001110"}, {u'T', "111010010010010"},
    {u'U', "101101101101111"}, {u'V', "101101101101010"}, {u'W', "101101111111101"},
    {u'X', "101101010101101"}, {u'Y', "101101010010010"}, {u'Z', "111001010100111"},
    {u':', "000010000010000"}, {u'.', "000000000000010"}, {u'-', "000000111000000"},
    {u'%', "101001010100101"}, {u'/', "001001010100100"}, {u'#', "101111101111101"},
    {u'+', "000010111010000"}, {u'>', "100010001010100"}, {u'!', "010010010000010"},
    {u'?', "110001010000010"}, {u' ', "000000000000000"}, {u'\u00B7', "000000010000000"},
};

// The first character becomes the lowest bit: "-" has ones at characters 6, 7 and 8, so its mask
// is 64 + 128 + 256 = 448.
quint16 glyphBits(const char* bits) {
    quint16 v = 0;
    for (int j = 0; j < 15; ++j)
        if (bits[j] == '1') v |= quint16(1u << j);
    return v;
}

// Indexed by unit for the Latin-1 range (every glyph lies there); -1 where there is none.
struct PixelGlyphTable {
    // Wider than the mask and signed, so that a space (mask 0) stays distinct from a unit with no
    // glyph.
    qint32 bits[256];
    PixelGlyphTable() {
        for (qint32& b : bits) b = -1;
        // The unit is the index with no range check, so a new row must stay below 256.
        for (const PixelGlyphRow& g : kPixelGlyphs) bits[g.unit] = glyphBits(g.bits);
    }
};

const PixelGlyphTable& pixelGlyphTable() {
    static const PixelGlyphTable table;
    return table;
}

}  // namespace

bool hasPixelGlyph(char16_t unit) { return unit < 256 && pixelGlyphTable().bits[unit] >= 0; }

quint16 pixelGlyph(char16_t unit) {
    const PixelGlyphTable& t = pixelGlyphTable();
    if (unit < 256 && t.bits[unit] >= 0) return quint16(t.bits[unit]);
    // The "?" row must stay in the table: without it the -1 here would turn into a mask with all
    // bits set, a solid block.
    return quint16(t.bits[u'?']);
}

int pixelText(Px& px, const QString& text, double x, double y, PxInk colour) {
    // Upper-casing can lengthen a text ("ß" becomes "SS"), so positions and the returned advance
    // count the units of the result.
    const QString upper = text.toUpper();
    for (qsizetype k = 0; k < upper.size(); ++k) {
        const quint16 g = pixelGlyph(upper[k].unicode());
        for (int j = 0; j < 15; ++j)
            if (g & (1u << j)) px.rect(x + 4 * double(k) + j % 3, y + j / 3, 1, 1, colour);
    }
    // Includes the blank column after the last glyph: two units advance 8 px but ink at most 7.
    return int(4 * upper.size());
}

}  // namespace quilta::office
