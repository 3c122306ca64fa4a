#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace settingsfiles {

// A text is written in Windows-1252 when every character fits it, else in UTF-8. Bytes read
// as UTF-8 only when they are valid UTF-8 and their text does not fit Windows-1252: no text the
// first case writes is misread unless its bytes happen to form such UTF-8 (e.g. "Ð¶").
QByteArray encodeText(const QString& text);
QString decodeText(const QByteArray& bytes);

// A character's number in MEAS.DAT: its Windows-1252 code plus 12 (12 to 267), or for any
// other character its code point plus 12.
std::int32_t passwordCharacterNumber(char32_t codePoint);

} // namespace settingsfiles
