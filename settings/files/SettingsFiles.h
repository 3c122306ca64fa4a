#pragma once

#include "settings/files/FieldReader.h"
#include "settings/files/FileChanges.h"
#include "settings/files/TextCodec.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The only code that knows the settings files' bytes: Windows-1252 text (UTF-8 for a text it
// cannot hold), one value a line, every line ending in CR LF. Quoted lines hold text, number
// lines hold whole numbers. These functions work in one folder; SettingsFolders.h chooses it.
namespace settingsfiles {

inline constexpr const char* kPictureNameFile = "PICNAM.DAT";
inline constexpr const char* kPictureSizeFile = "PICDIM.DAT";
inline constexpr const char* kCaptionFile = "caption.dat";
inline constexpr const char* kPasswordFile = "MEAS.DAT";

// The four settings' contents.
QList<SettingsFile> pictureFiles(const QString& picturePath, float width, float height);
QList<SettingsFile> captionFiles(const QString& caption);
// One noise line and one character line per character. random() is called once per character
// and must give numbers in [0, 1); the caller's random function reseeds itself from the clock
// before each draw. The file is readable by its owner only.
QList<SettingsFile> passwordFiles(const QString& password, const std::function<double()>& random);

// Readers: nullopt when the file cannot be opened or ends before a value asked for.
std::optional<QString> readPicturePath(const QString& folder);
struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
std::optional<PictureSize> readPictureSize(const QString& folder);
std::optional<QString> readCaption(const QString& folder);

} // namespace settingsfiles
