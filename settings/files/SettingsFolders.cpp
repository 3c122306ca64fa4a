/*
 * Decides which folder the settings files are read from and written to. A file is read from the
 * player's configuration folder when that folder holds any spelling of it, and otherwise from the
 * program folder. storeFiles runs one FileChanges across both folders, so a write that is not kept
 * is undone when that object goes out of scope.
 */
#include "settings/files/SettingsFolders.h"

#include "components/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace settingsfiles {

namespace {

// The execute bit lets the owner enter the folders that makePrivateFolder creates. Other users get
// no access.
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

QString InstalledSettingsFolders::programFolder() const {
    return ::programFolder();
}

QString InstalledSettingsFolders::playerFolder() const {
    return playerFolderFor(qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("HOME"));
}

// XDG_CONFIG_HOME is used only when it is absolute, so an empty or relative value falls through to
// HOME. If neither is absolute, the result is empty, and callers treat that as having no player
// folder.
QString playerFolderFor(const QString& xdgConfigHome, const QString& home) {
    if (QDir::isAbsolutePath(xdgConfigHome))
        return QDir::cleanPath(xdgConfigHome) + QStringLiteral("/deskwreck");
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home) + QStringLiteral("/.config/deskwreck");
    return {};
}

bool makePrivateFolder(const QString& folder) {
    // Walks up from the folder to the first ancestor that exists. prepend puts parents before
    // children, so if /a exists and /a/b/c is asked for, mkdir runs on /a/b and then on /a/b/c.
    QStringList missing;
    for (QString path = QDir::cleanPath(folder); !QFileInfo::exists(path);
         path = QFileInfo(path).path())
        missing.prepend(path);
    for (const QString& path : missing) {
        if (!QDir().mkdir(path, kOwnerOnly))
            return false;
    }
    // If the path already existed as a plain file, nothing is made, and this check returns false.
    return QFileInfo(folder).isDir();
}

QString folderHolding(const SettingsFolders& folders, const QString& name) {
    const QString player = folders.playerFolder();
    // The player folder wins only when the file exists there. Otherwise the program folder is
    // returned, whether or not it holds the file.
    if (!player.isEmpty() && QFileInfo(settingsPath(player, name)).isFile())
        return player;
    return folders.programFolder();
}

std::optional<QString> readPicturePath(const SettingsFolders& folders) {
    return readPicturePath(folderHolding(folders, kPictureNameFile));
}

std::optional<PictureSize> readPictureSize(const SettingsFolders& folders) {
    return readPictureSize(folderHolding(folders, kPictureSizeFile));
}

std::optional<QString> readCaption(const SettingsFolders& folders) {
    return readCaption(folderHolding(folders, kCaptionFile));
}

WriteResult storeFiles(const SettingsFolders& folders, const QList<SettingsFile>& files) {
    // Undone unless kept: a write that is not kept leaves both folders as they were, so the
    // files never come to be read half new, half old.
    FileChanges changes;
    const WriteResult inProgramFolder = changes.replace(folders.programFolder(), files);
    const QString player = folders.playerFolder();
    // With no player folder, the program-folder write alone decides the result. Once the program
    // folder is written, stale player-folder copies are removed so that folderHolding falls back
    // to the new files.
    if (player.isEmpty() || (inProgramFolder && changes.remove(player, files))) {
        changes.keep();
        return inProgramFolder;
    }
    // This path runs when the program folder refused the files or the player copies could not be
    // removed. It assumes files is not empty, because the failure result names files.first().
    WriteResult inPlayerFolder = makePrivateFolder(player)
                                     ? changes.replace(player, files)
                                     : WriteResult{false,
                                                   files.first().name,
                                                   {QDir::toNativeSeparators(player) +
                                                    QStringLiteral(": the folder cannot be made")}};
    if (inPlayerFolder) {
        changes.keep();
        return inPlayerFolder;
    }
    // Here the program write succeeded but the player folder could neither be cleared nor written.
    // Returning without keep() lets ~FileChanges undo both folders.
    if (inProgramFolder)
        return inPlayerFolder;
    // The file the program folder refused, and why each folder did.
    return {false, inProgramFolder.fileName, inProgramFolder.reasons + inPlayerFolder.reasons};
}

} // namespace settingsfiles
