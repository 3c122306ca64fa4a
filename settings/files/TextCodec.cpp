/*
 * Converts settings-file text between QString and bytes, and gives each password character its
 * number. A Windows-1252 table, built once from Qt's decoder, serves both directions: the decoder
 * reads it byte by byte, while the encoder, the fit test and passwordCharacterNumber look
 * characters up in it. Text with any character outside the code page is written as UTF-8 instead.
 */
#include "settings/files/TextCodec.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>

namespace settingsfiles {
namespace {

struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    QHash<char32_t, char> fromUnicode;
};

// Built from Qt's decoder, so encoding is exactly its inverse. Without that codec (a Qt built
// without ICU) the files fall back to Latin-1, which agrees with Windows-1252 outside 80..9F.
const CodePage& windows1252() {
    // The table is built once, on first use, by this function-local static.
    static const CodePage table = [] {
        CodePage page;
        QStringDecoder decoder("windows-1252");
        QByteArray allBytes(256, '\0');
        for (int byte = 0; byte < 256; ++byte)
            allBytes[byte] = char(byte);
        const QString decoded = decoder.isValid() ? decoder.decode(allBytes) : QString();
        // If the decoder is missing, fails, or gives other than one character per byte, each byte
        // maps to the same code point, as in Latin-1.
        const bool usable = decoded.size() == 256 && !decoder.hasError();
        for (int byte = 0; byte < 256; ++byte) {
            page.toUnicode[byte] = usable ? decoded[byte].unicode() : char16_t(byte);
            // If two bytes decode to the same character, insert keeps the later byte for encoding.
            page.fromUnicode.insert(page.toUnicode[byte], char(byte));
        }
        return page;
    }();
    return table;
}

std::optional<uchar> windows1252Code(char32_t codePoint) {
    const auto found = windows1252().fromUnicode.constFind(codePoint);
    if (found == windows1252().fromUnicode.constEnd())
        return std::nullopt;
    return uchar(*found);
}

bool fitsWindows1252(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.begin(), codePoints.end(),
                       [](uint codePoint) { return windows1252Code(codePoint).has_value(); });
}

} // namespace

QByteArray encodeText(const QString& text) {
    // A single character the table lacks sends the whole text to UTF-8.
    if (!fitsWindows1252(text))
        return text.toUtf8();
    QByteArray bytes;
    for (char32_t codePoint : text.toUcs4())
        bytes += char(*windows1252Code(codePoint));
    return bytes;
}

QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    // Valid UTF-8 whose text fits the code page is read byte by byte instead. For example, C3 A9
    // decodes in UTF-8 to é, which fits, so it is read as two characters. encodeText would have
    // written é as the single byte E9.
    if (!utf8.hasError() && !fitsWindows1252(asUtf8))
        return asUtf8;
    // Each table entry is one UTF-16 unit, so the text has exactly one character per byte.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(windows1252().toUnicode[uchar(bytes[i])]);
    return text;
}

std::int32_t passwordCharacterNumber(char32_t codePoint) {
    const auto code = windows1252Code(codePoint);
    // For example, 'A' (code 65) gives 77, and U+0416, which is not in the table, gives 1046 + 12
    // = 1058.
    return (code ? std::int32_t(*code) : std::int32_t(codePoint)) + 12;
}

} // namespace settingsfiles
