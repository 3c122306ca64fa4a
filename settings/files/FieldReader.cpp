/*
 * Reads and writes the comma- and line-separated fields of the settings files. FieldReader walks
 * one byte buffer with a single cursor. nextText and nextNumber each skip leading spaces, read one
 * field and leave the cursor past its separator, so fields must be read in file order. Number text
 * goes through parseNumber and clampToInt32, and the line writers end each line with CR LF.
 */
#include "settings/files/FieldReader.h"

#include "settings/files/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace settingsfiles {
namespace {

constexpr char kLineEnd[] = "\r\n";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal value at the start of a token: an optional sign, digits, an optional fraction.
// Anything else ends it; a token without a digit is 0.
std::int32_t parseNumber(QByteArrayView token) {
    qsizetype pos = 0;
    const bool negative = pos < token.size() && token[pos] == '-';
    if (pos < token.size() && (token[pos] == '-' || token[pos] == '+'))
        ++pos;
    // from_chars wants a digit before the point: "0" leads, and leading zeros are dropped.
    std::string digits = "0";
    qsizetype wholeDigits = 0;
    for (; pos < token.size() && isDigit(token[pos]); ++pos, ++wholeDigits) {
        // Leading zeros are dropped so that the digit count measures size: "007.5" becomes "07.5",
        // with wholeDigits 3 and significantWholeDigits 1.
        if (digits.size() > 1 || token[pos] != '0')
            digits += token[pos];
    }
    const qsizetype significantWholeDigits = qsizetype(digits.size()) - 1;
    qsizetype fractionDigits = 0;
    if (pos < token.size() && token[pos] == '.') {
        digits += '.';
        for (++pos; pos < token.size() && isDigit(token[pos]); ++pos, ++fractionDigits)
            digits += token[pos];
    }
    // A bare sign or a lone point holds no digit, so "-" and "." both read as 0.
    if (wholeDigits + fractionDigits == 0)
        return 0;
    const double sign = negative ? -1.0 : 1.0;
    if (significantWholeDigits > 10) // far beyond 32 bits whatever the fraction
        return clampToInt32(sign * std::numeric_limits<double>::infinity());
    double magnitude = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (result.ec != std::errc{})
        return 0; // only an underflow of a long fraction gets here
    return clampToInt32(sign * magnitude);
}

} // namespace

std::int32_t clampToInt32(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    // nearbyint under the default rounding mode rounds half to even, so 2.5 gives 2 and 3.5 gives
    // 4. The clamp then turns 3e9 into 2147483647.
    return std::int32_t(std::clamp(std::nearbyint(value), kMin, kMax));
}

bool fitsQuotedLine(const QString& text) {
    return !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QLatin1Char('\n'));
}

QByteArray quotedLine(const QString& text) {
    // Text holding a double quote or a line end would not read back whole; fitsQuotedLine tells
    // which text does.
    return '"' + encodeText(text) + '"' + kLineEnd;
}

QByteArray numberLine(std::int32_t value) {
    return QByteArray::number(value) + kLineEnd;
}

bool FieldReader::atSeparator() const {
    // Every caller checks atEnd first, so m_pos always indexes a byte here.
    const char c = m_bytes[m_pos];
    return c == ',' || c == '\r' || c == '\n';
}

void FieldReader::skipSpaces() {
    while (!atEnd() && m_bytes[m_pos] == ' ')
        ++m_pos;
}

void FieldReader::finishField() {
    while (!atEnd() && !atSeparator())
        ++m_pos;
    if (atEnd())
        return;
    const bool carriageReturn = m_bytes[m_pos] == '\r';
    // CR LF counts as one line end, so the LF after a CR does not end an empty next field.
    ++m_pos;
    if (carriageReturn && !atEnd() && m_bytes[m_pos] == '\n')
        ++m_pos;
}

std::optional<QString> FieldReader::nextText() {
    if (atEnd())
        return std::nullopt;
    skipSpaces();
    qsizetype start = m_pos;
    qsizetype end = m_pos;
    if (!atEnd() && m_bytes[m_pos] == '"') {
        start = m_pos + 1;
        // An unclosed quote takes the rest of the file. Otherwise the cursor passes the closing
        // quote, and finishField skips whatever precedes the separator, so "a"b, reads as a.
        end = m_bytes.indexOf('"', start);
        if (end < 0)
            end = m_bytes.size();
        m_pos = std::min(end + 1, m_bytes.size());
    } else {
        while (!atEnd() && !atSeparator())
            ++m_pos;
        end = m_pos;
        // Only trailing spaces are trimmed here, because skipSpaces already passed the leading
        // ones.
        while (end > start && m_bytes[end - 1] == ' ')
            --end;
    }
    finishField();
    return decodeText(m_bytes.sliced(start, end - start));
}

std::optional<std::int32_t> FieldReader::nextNumber() {
    if (atEnd())
        return std::nullopt;
    skipSpaces();
    const qsizetype start = m_pos;
    while (!atEnd() && !atSeparator() && m_bytes[m_pos] != ' ')
        ++m_pos;
    const std::int32_t value = parseNumber(QByteArrayView(m_bytes).sliced(start, m_pos - start));
    // A space ends the number; what follows it on the line is the next field.
    skipSpaces();
    // With "12 34\r\n" the cursor stops at the 3, so this call returns 12 and the next call reads
    // 34 and consumes the line end.
    if (!atEnd() && atSeparator())
        finishField();
    return value;
}

} // namespace settingsfiles
