/*
 * Replaces or removes sets of settings files in one folder, so that a failure partway through
 * leaves the earlier files as they were. Each existing file is renamed aside before the new
 * content takes its name, and every change is recorded as a Step in m_steps. undo renames the old
 * files back and deletes new ones in reverse order, while keep deletes the set-aside copies and
 * the other letter-case spellings. Names match case-insensitively, so a file spelled differently
 * on disk is replaced under its existing spelling.
 */
#include "settings/files/FileChanges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>

namespace settingsfiles {
namespace {

// Writes the temporary file; the name is taken only at commit.
bool writeTemporary(QSaveFile& file, const SettingsFile& content) {
    // Unbuffered, so that a short write is seen here: a buffered one failing only at commit
    // still lets the half-written file take the name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Zero permissions leave the temporary file with its defaults.
    if (content.permissions && !file.setPermissions(content.permissions))
        return false;
    return file.write(content.content) == content.content.size();
}

WriteResult refused(const QString& folder, const QString& name, const QString& reason) {
    return {false, name, {QDir::toNativeSeparators(folder) + QStringLiteral(": ") + reason}};
}

QStringList spellingsOf(const QString& folder, const QString& name) {
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    entries.removeIf(
        [&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) != 0; });
    // Sorting fixes which of several case variants, such as "A.DAT" and "a.dat", settingsPath
    // picks, since it takes the first.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Where a link leads, followed as QSaveFile follows it; the path itself when it is no link.
QString linkTarget(const QString& path) {
    QFileInfo info(path);
    // The loop stops after 128 hops. A chain that is still a link by then, such as a loop, falls
    // back to the path itself.
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

void removeOtherSpellings(const QString& folder, const QString& name, const QString& kept) {
    for (const QString& entry : spellingsOf(folder, name)) {
        const QString path = folder + '/' + entry;
        if (path != kept)
            QFile::remove(path);
    }
}

} // namespace

QString settingsPath(const QString& folder, const QString& name) {
    const QStringList spellings = spellingsOf(folder, name);
    return folder + '/' + (spellings.isEmpty() ? name : spellings.first());
}

WriteResult FileChanges::replace(const QString& folder, const QList<SettingsFile>& files) {
    // All temporaries are written before any name changes, so a failed write returns with nothing
    // on disk replaced. Destroying an uncommitted QSaveFile discards its temporary.
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const SettingsFile& file : files) {
        // Written through a link, as QSaveFile does: the link stays and its target is replaced.
        written.push_back(std::make_unique<QSaveFile>(linkTarget(settingsPath(folder, file.name))));
        if (!writeTemporary(*written.back(), file))
            return refused(folder, file.name, written.back()->errorString());
    }
    // Steps before first belong to earlier calls, so a failure here undoes only this call's steps.
    const std::size_t first = m_steps.size();
    for (std::size_t index = 0; index < written.size(); ++index) {
        QSaveFile& file = *written[index];
        const QString& name = files[qsizetype(index)].name;
        // The spelling is the existing one, or the plain name when none exists. keep later deletes
        // every other spelling.
        const Step step{file.fileName(), {}, folder, name, settingsPath(folder, name)};
        // The old file is moved aside before commit, so that commit renames into a free name and
        // undo can rename the old file back.
        if (const QString why = moveAside(file.fileName(), step); !why.isEmpty()) {
            undoFrom(first);
            return refused(folder, name, why);
        }
        if (!file.commit()) {
            undoFrom(first);
            return refused(folder, name, file.errorString());
        }
    }
    return {true, {}, {}};
}

bool FileChanges::remove(const QString& folder, const QList<SettingsFile>& files) {
    const std::size_t first = m_steps.size();
    for (const SettingsFile& file : files) {
        for (const QString& entry : spellingsOf(folder, file.name)) {
            const QString path = folder + '/' + entry;
            // A folder with a matching name stops the removal and undoes it. Matching files are
            // only moved aside, and keep deletes them later.
            if (QFileInfo(path).isDir() || !moveAside(path, {path, {}, {}, {}, {}}).isEmpty()) {
                undoFrom(first);
                return false;
            }
        }
    }
    return true;
}

void FileChanges::keep() {
    for (const Step& step : m_steps) {
        if (!step.movedAside.isEmpty())
            QFile::remove(step.movedAside);
        if (!step.name.isEmpty())
            removeOtherSpellings(step.folder, step.name, step.spelling);
    }
    m_steps.clear();
}

void FileChanges::undo() {
    undoFrom(0);
}

QString FileChanges::moveAside(const QString& path, Step step) {
    if (QFileInfo::exists(path)) {
        // A name of its own is taken first, so the rename replaces nothing else.
        QTemporaryFile aside(path + QStringLiteral(".old-XXXXXX"));
        if (!aside.open())
            return aside.errorString();
        if (::rename(QFile::encodeName(path).constData(),
                     QFile::encodeName(aside.fileName()).constData()) != 0)
            return qt_error_string(errno);
        // Without this, the aside object would delete the moved file when it goes out of scope.
        aside.setAutoRemove(false);
        step.movedAside = aside.fileName();
    }
    // A Step with no moved-aside copy marks a file that did not exist before, and undo deletes it.
    m_steps.push_back(std::move(step));
    return {};
}

void FileChanges::undoFrom(std::size_t first) {
    while (m_steps.size() > first) {
        // The Step is copied because pop_back would leave a reference dangling.
        const Step step = m_steps.back();
        m_steps.pop_back();
        if (step.movedAside.isEmpty())
            QFile::remove(step.path);
        else
            ::rename(QFile::encodeName(step.movedAside).constData(),
                     QFile::encodeName(step.path).constData());
    }
}

} // namespace settingsfiles
