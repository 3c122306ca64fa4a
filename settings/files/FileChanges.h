#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace settingsfiles {

// The path of a settings file in the folder, found without regard to letter case; the name as
// given when no spelling of it exists.
QString settingsPath(const QString& folder, const QString& name);

// A settings file's new content. Given permissions are set on the file before it takes the
// name; none keeps the usual mode.
struct SettingsFile {
    QString name;
    QByteArray content;
    QFileDevice::Permissions permissions = {};
};

// What became of a write: kept, or the file that was not and why, one "folder: reason" for each
// folder tried.
struct WriteResult {
    bool kept = false;
    QString fileName;
    QStringList reasons;
    explicit operator bool() const { return kept; }
};

// Changes to settings files, in one folder or several, that are undone unless kept: a file that
// is replaced or removed is first moved aside to a free name beside it, and undoing moves it back,
// bytes, mode and spelling as they were.
class FileChanges {
  public:
    FileChanges() = default;
    ~FileChanges() { undo(); }
    FileChanges(const FileChanges&) = delete;
    FileChanges& operator=(const FileChanges&) = delete;

    // Writes each file to a temporary file in the folder; once all are written they take their
    // names, over whichever spelling exists. When one fails, the folder is as it was.
    WriteResult replace(const QString& folder, const QList<SettingsFile>& files);
    // Removes every spelling of the files' names; when one stays, the folder is as it was.
    bool remove(const QString& folder, const QList<SettingsFile>& files);
    void keep();
    void undo();

  private:
    struct Step {
        QString path;       // the file replaced, removed or made
        QString movedAside; // where the old file is kept; empty when there was none
        QString folder;     // for a replaced file: where its other spellings go at keep()
        QString name;
        QString spelling; // the spelling written
    };
    // Why the file could not be moved aside; empty when it was, or when there is none.
    QString moveAside(const QString& path, Step step);
    void undoFrom(std::size_t first);

    std::vector<Step> m_steps;
};

} // namespace settingsfiles
