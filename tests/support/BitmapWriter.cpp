/*
 * Builds BMP files byte by byte from a QImage and a Layout. bitmapFile gathers a palette for
 * depths of 8 bits or fewer and encodes the rows, plain or run-length, bottom-up unless topDown.
 * It then builds the info header, which needs the pixel data's size, and last the 14-byte file
 * header, whose offsets need the sizes of all the rest. testPicture makes the patterned source
 * picture from the fixed colours above.
 */
#include "support/BitmapWriter.h"

#include <QList>
#include <QtEndian>

namespace bmptest {
namespace {

// Components of 0, 128 and 248 are exact in 5 and 6 bits as well as in 8. A green of 128 sets
// the top bit of a 6-bit green alone, so that 565 pixels read as 555 show a wrong colour.
const QList<QRgb> kColours{qRgb(248, 0, 0), qRgb(0, 248, 128), qRgb(0, 128, 248),
                           qRgb(248, 248, 128)};

// Distinct colours in the order a row-by-row scan first meets them, so a colour's index is its
// place in that order, then black entries up to the palette size; nothing is cut when the picture
// has more colours than that.
QList<QRgb> paletteOf(const QImage& picture, const Layout& layout) {
    QList<QRgb> palette;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!palette.contains(picture.pixel(x, y)))
                palette.append(picture.pixel(x, y));
    // Zero means the depth's full count: 1 << 4 gives 16 entries for 4 bits.
    const int size = layout.paletteSize ? layout.paletteSize : 1 << layout.bits;
    while (palette.size() < size)
        palette.append(qRgb(0, 0, 0));
    return palette;
}

// Keeps the top bits of each component, with blue lowest: qRgb(0, 128, 248) packs to 0x041f as 565
// and to 0x021f as 555.
quint16 packed16(QRgb colour, Encoding encoding) {
    if (encoding == Encoding::Bitfields565)
        return quint16((qRed(colour) >> 3) << 11 | (qGreen(colour) >> 2) << 5 | qBlue(colour) >> 3);
    return quint16((qRed(colour) >> 3) << 10 | (qGreen(colour) >> 3) << 5 | qBlue(colour) >> 3);
}

// One stored row, padded to four bytes.
QByteArray plainRow(const QImage& picture, int y, const Layout& layout,
                    const QList<QRgb>& palette) {
    QByteArray row;
    quint32 bitBuffer = 0;
    int bitsHeld = 0;
    for (int x = 0; x < picture.width(); ++x) {
        const QRgb colour = picture.pixel(x, y);
        if (layout.bits <= 8) {
            // Indices are packed high bits first, and a byte is emitted each time eight bits have
            // built up.
            bitBuffer = bitBuffer << layout.bits | quint32(palette.indexOf(colour));
            bitsHeld += layout.bits;
            if (bitsHeld == 8) {
                row += char(bitBuffer);
                bitBuffer = 0;
                bitsHeld = 0;
            }
        } else if (layout.bits == 16) {
            const quint16 value = packed16(colour, layout.encoding);
            row += char(value & 0xff);
            row += char(value >> 8);
        } else {
            // Stored in blue, green, red order; 32 bits adds a fourth byte of 0xff.
            row += char(qBlue(colour));
            row += char(qGreen(colour));
            row += char(qRed(colour));
            if (layout.bits == 32)
                row += char(0xff);
        }
    }
    // A partial last byte is shifted to its high end: seven 4-bit pixels give three full bytes and
    // one holding the last index in its top nibble.
    if (bitsHeld)
        row += char(bitBuffer << (8 - bitsHeld));
    // Seven 24-bit pixels take 21 bytes, padded here to 24.
    while (row.size() % 4)
        row += '\0';
    return row;
}

// Runs of one colour, then end of line; end of bitmap after the last row.
QByteArray rleRow(const QImage& picture, int y, const Layout& layout, const QList<QRgb>& palette) {
    QByteArray row;
    for (int x = 0; x < picture.width();) {
        int run = 1;
        // A run stops at the row's end, at a change of colour, or at 255, the most a count byte
        // holds.
        while (x + run < picture.width() && run < 255 &&
               picture.pixel(x + run, y) == picture.pixel(x, y))
            ++run;
        const int index = int(palette.indexOf(picture.pixel(x, y)));
        row += char(run);
        // For 4 bits the value byte holds the index in both nibbles, so every pixel of the run
        // gets it.
        row += char(layout.bits == 4 ? index << 4 | index : index);
        x += run;
    }
    // A pair of zero bytes ends the line; run-length rows get no padding.
    return row + QByteArray("\0\0", 2);
}

QByteArray pixelData(const QImage& picture, const Layout& layout, const QList<QRgb>& palette) {
    QByteArray pixels;
    for (int row = 0; row < picture.height(); ++row) {
        // Bottom-up by default: the first stored row is the picture's last.
        const int y = layout.topDown ? row : picture.height() - 1 - row;
        pixels += layout.encoding == Encoding::Rle ? rleRow(picture, y, layout, palette)
                                                   : plainRow(picture, y, layout, palette);
    }
    if (layout.encoding == Encoding::Rle)
        pixels += QByteArray("\0\1", 2);
    return pixels;
}

QByteArray infoHeader(const QImage& picture, const Layout& layout, int paletteEntries,
                      qsizetype pixelBytes) {
    // The 12-byte core header holds only 16-bit width and height, planes and depth, with no
    // compression field.
    QByteArray header(layout.os2 ? 12 : 40, '\0');
    put32(header, 0, quint32(header.size()));
    if (layout.os2) {
        put16(header, 4, quint16(picture.width()));
        put16(header, 6, quint16(picture.height()));
        put16(header, 8, 1);
        put16(header, 10, quint16(layout.bits));
        return header;
    }
    // Compression 1 for 8-bit run-length, 2 for any other run-length depth, 0 for plain, 3 for
    // bitfields.
    const int compression = layout.encoding == Encoding::Rle     ? (layout.bits == 8 ? 1 : 2)
                            : layout.encoding == Encoding::Plain ? 0
                                                                 : 3;
    put32(header, 4, quint32(picture.width()));
    // A negative height marks top-down rows; the cast keeps its two's complement bits.
    put32(header, 8, quint32(layout.topDown ? -picture.height() : picture.height()));
    put16(header, 12, 1);
    put16(header, 14, quint16(layout.bits));
    put32(header, 16, quint32(compression));
    put32(header, 20, quint32(pixelBytes));
    put32(header, 24, 3780); // 96 dots per inch
    put32(header, 28, 3780);
    put32(header, 32, quint32(paletteEntries));
    // With compression 3 the red, green and blue masks follow the 40-byte header, whose size field
    // stays 40.
    if (compression == 3) {
        const bool is565 = layout.encoding == Encoding::Bitfields565;
        QByteArray masks(12, '\0');
        put32(masks, 0, is565 ? 0xf800 : 0x7c00);
        put32(masks, 4, is565 ? 0x07e0 : 0x03e0);
        put32(masks, 8, 0x001f);
        header += masks;
    }
    return header;
}

} // namespace

// Writes into bytes already there without growing the array, so offset plus the value's size must
// fit.
void put16(QByteArray& bytes, int offset, quint16 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

void put32(QByteArray& bytes, int offset, quint32 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

// kColours has four entries, so colours runs from 1 to 4; with 2, (x + 2y) mod 2 is x mod 2, so
// columns alternate.
QImage testPicture(int colours, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, kColours[(x + 2 * y) % colours]);
    return picture;
}

QByteArray bitmapFile(const QImage& picture, const Layout& layout) {
    const QList<QRgb> palette = layout.bits <= 8 ? paletteOf(picture, layout) : QList<QRgb>{};
    QByteArray paletteBytes;
    for (QRgb colour : palette) {
        paletteBytes += char(qBlue(colour));
        paletteBytes += char(qGreen(colour));
        paletteBytes += char(qRed(colour));
        // Core palettes take three bytes an entry, the others a fourth, zero byte.
        if (!layout.os2)
            paletteBytes += '\0';
    }
    const QByteArray pixels = pixelData(picture, layout, palette);
    const QByteArray info = infoHeader(picture, layout, layout.paletteSize, pixels.size());
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    // Pixels start after both headers and the palette: 14 + 40 + 64 = 118 for a 16-entry palette
    // with the 40-byte header.
    const auto offset = quint32(14 + info.size() + paletteBytes.size());
    put32(file, 2, quint32(offset + pixels.size()));
    put32(file, kPixelOffset, offset);
    return file + info + paletteBytes + pixels;
}

} // namespace bmptest
