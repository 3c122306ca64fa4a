/*
 * Decides and carries out what becomes of the player's own copy of the game's desktop entry.
 * provide() reads the running executable's path, turns it into an Exec argument, fills the bundled
 * template with it and adds the hidden-entry and mark lines. It then compares that text and the
 * mark with what the player's applications folder holds. nextStep picks writing, removing or
 * nothing from that and from every entry of the same name in the data folders. Writing goes
 * through a save file, so an existing entry is replaced whole or left as it was.
 */
#include "desktop/DesktopEntry.h"

#include "desktop/Desktop.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace desktopentry {

namespace {

// The characters an Exec argument may hold only within double quotes, and those that must then
// be escaped with a backslash inside them.
const QString kReserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
const QString kEscapedInQuotes = QStringLiteral("\"`$\\");

// Line breaks count too, being below 0x20, and so does DEL at 0x7f.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Wraps the text in double quotes with a backslash before each character of kEscapedInQuotes: a$b
// becomes "a\$b".
QString quoted(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (kEscapedInQuotes.contains(c))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QByteArray contents(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as empty, which callers take as no entry or no template.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray entryTemplate() {
    return contents(QStringLiteral(":/desktop/%1.in").arg(fileName()));
}

bool write(const QString& path, const QByteArray& text) {
    // The applications folder is created first, since it need not exist yet.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    // False where any step fails; an uncommitted QSaveFile leaves the file already there
    // untouched.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

} // namespace

QString fileName() {
    return QStringLiteral("%1.desktop").arg(QLatin1String(kAppId));
}

std::optional<QString> execArgument(const QString& executable) {
    if (executable.isEmpty() || hasControlCharacter(executable))
        return std::nullopt;
    QString argument = executable;
    // A % starts a field code in an Exec value, so a literal one is doubled before anything else.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool reserved = std::any_of(argument.begin(), argument.end(),
                                      [](QChar c) { return kReserved.contains(c); });
    if (reserved)
        argument = quoted(argument);
    // The doubling covers the escapes quoted added too: /opt/my game/a\b is quoted to "/opt/my
    // game/a\\b", then becomes "/opt/my game/a\\\\b".
    return argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QByteArray providedEntry(const QByteArray& entryTemplate, const QString& quotedExecutable) {
    QByteArray entry = entryTemplate;
    entry.replace("@DESKWRECK_EXEC@", quotedExecutable.toUtf8());
    // The appended lines must each start a line of their own.
    if (!entry.endsWith('\n'))
        entry += '\n';
    // A copy that is not installed has no place in the menu; the desktop still names the game by
    // it.
    return entry + "NoDisplay=true\n" + kProvidedMark + '\n';
}

Step nextStep(const QStringList& found, const QString& playersOwn, bool playersOwnIsProvided,
              bool playersOwnIsCurrent) {
    if (found.isEmpty())
        return Step::Write;
    if (!found.contains(playersOwn) || !playersOwnIsProvided)
        return Step::None; // an entry the player or a package installed
    if (found.size() > 1)
        return Step::Remove; // the installed one below it then serves, and shows in the menu
    // Only the player's own provided entry stands: it is rewritten where its text differs from
    // what this executable would get, for example for another executable path.
    return playersOwnIsCurrent ? Step::None : Step::Write;
}

bool provide() {
    const QString own =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + u'/' + fileName();
    const QStringList found =
        QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, fileName());
    const std::optional<QString> argument =
        execArgument(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    const QByteArray wanted = argument ? providedEntry(entryTemplate(), *argument) : QByteArray();
    const QByteArray present = contents(own);
    // Both flags come from the player's own file alone; where it is absent its empty text neither
    // holds the mark nor equals the wanted text.
    switch (nextStep(found, own, present.contains(kProvidedMark), present == wanted)) {
    case Step::None:
        return true;
    case Step::Remove:
        return QFile::remove(own);
    case Step::Write:
        return argument && write(own, wanted);
    }
    // Reached only by a value outside the three steps.
    return false;
}

} // namespace desktopentry
