/*
 * Builds the bytes of the four settings files and reads the picture and caption files back. Each
 * writer returns SettingsFile entries whose content comes from the line helpers, and the caller
 * stores them. Each reader finds the file's spelling with settingsPath, reads at most the first
 * megabyte, and passes those bytes to FieldReader for the first fields.
 */
#include "settings/files/SettingsFiles.h"

#include "components/RegularFile.h"

#include <algorithm>
#include <cmath>

namespace settingsfiles {
namespace {

// The readers need only the first fields; a larger file is read no further than this.
constexpr qint64 kMaxReadBytes = 1 << 20;

// A failed read gives nullopt, which each reader passes on unchanged. Bytes past kMaxReadBytes are
// never seen.
std::optional<QByteArray> readFileStart(const QString& path) {
    RegularFile file(path);
    return file.read(kMaxReadBytes);
}

} // namespace

QList<SettingsFile> pictureFiles(const QString& picturePath, float width, float height) {
    // The picture size is written as two number lines, width first, then height. readPictureSize
    // reads them back in that same order.
    return {{kPictureNameFile, quotedLine(picturePath)},
            {kPictureSizeFile, numberLine(clampToInt32(width)) + numberLine(clampToInt32(height))}};
}

QList<SettingsFile> captionFiles(const QString& caption) {
    return {{kCaptionFile, quotedLine(caption)}};
}

QList<SettingsFile> passwordFiles(const QString& password, const std::function<double()>& random) {
    QByteArray lines;
    for (char32_t codePoint : password.toUcs4()) {
        // Each noise value is 50 to 249. For example, random() of 0.5 gives floor(100.0) = 100,
        // which becomes 150. The clamp holds a value at or above 1.0 to 199, and a negative value
        // to 0.
        const int noise = std::clamp(int(std::floor(random() * 200.0)), 0, 199) + 50;
        lines += numberLine(noise);
        lines += numberLine(passwordCharacterNumber(codePoint));
    }
    // The owner-only mode is applied before the file takes its name, so MEAS.DAT is never readable
    // by others.
    return {{kPasswordFile, lines, QFileDevice::ReadOwner | QFileDevice::WriteOwner}};
}

std::optional<QString> readPicturePath(const QString& folder) {
    const auto bytes = readFileStart(settingsPath(folder, kPictureNameFile));
    if (!bytes)
        return std::nullopt;
    return FieldReader(*bytes).nextText();
}

std::optional<PictureSize> readPictureSize(const QString& folder) {
    const auto bytes = readFileStart(settingsPath(folder, kPictureSizeFile));
    if (!bytes)
        return std::nullopt;
    FieldReader reader(*bytes);
    // The width is read before the height, matching pictureFiles. If either field is missing, the
    // whole size is nullopt.
    const auto width = reader.nextNumber();
    const auto height = reader.nextNumber();
    if (!width || !height)
        return std::nullopt;
    return PictureSize{*width, *height};
}

std::optional<QString> readCaption(const QString& folder) {
    const auto bytes = readFileStart(settingsPath(folder, kCaptionFile));
    if (!bytes)
        return std::nullopt;
    return FieldReader(*bytes).nextText();
}

} // namespace settingsfiles
