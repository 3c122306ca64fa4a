#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The settings files' lines: quoted lines hold text, number lines whole numbers, every line
// ending in CR LF.
namespace settingsfiles {

// Whether a picture path can be read back whole from its quoted line: no double quote, no line
// end.
bool fitsQuotedLine(const QString& text);

// A value as a number field holds it: rounded half to even and held to 32 bits; not a number
// is 0.
std::int32_t clampToInt32(double value);

// Line forms.
QByteArray quotedLine(const QString& text);
QByteArray numberLine(std::int32_t value);

// Reads fields, separated by commas and line ends, from the start of a file's bytes.
class FieldReader {
  public:
    explicit FieldReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // nullopt when the file ends before the field. An unquoted text loses its trailing spaces;
    // a quoted one ends at the next double quote, and the rest of its field is skipped.
    std::optional<QString> nextText();
    // A number ends at a space, comma or line end; it is rounded half to even and held to 32
    // bits (larger values are clamped). A field without a number reads as 0.
    std::optional<std::int32_t> nextNumber();

  private:
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    bool atSeparator() const;
    void skipSpaces();
    // Moves past the rest of the field and the comma or line end (CR LF, CR or LF) after it.
    void finishField();

    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

} // namespace settingsfiles
