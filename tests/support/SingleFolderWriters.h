#pragma once

#include "settings/files/SettingsFiles.h"

// Writers into one folder, as the tests of the files' bytes use them; the game itself writes
// through SettingsFolders.h, which chooses the folder.
namespace settingsfiles {

// Replaces the files whole and together (FileChanges::replace, kept when all are written). A
// failed write leaves the old files intact.
inline WriteResult replaceFiles(const QString& folder, const QList<SettingsFile>& files) {
    FileChanges changes;
    WriteResult result = changes.replace(folder, files);
    if (result)
        changes.keep();
    return result;
}
inline WriteResult replaceFile(const QString& folder, const QString& name,
                               const QByteArray& content,
                               QFileDevice::Permissions permissions = {}) {
    return replaceFiles(folder, {{name, content, permissions}});
}

inline WriteResult writePicture(const QString& folder, const QString& picturePath, float width,
                                float height) {
    return replaceFiles(folder, pictureFiles(picturePath, width, height));
}
inline WriteResult writeCaption(const QString& folder, const QString& caption) {
    return replaceFiles(folder, captionFiles(caption));
}
inline WriteResult writePassword(const QString& folder, const QString& password,
                                 const std::function<double()>& random) {
    return replaceFiles(folder, passwordFiles(password, random));
}

} // namespace settingsfiles
