#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The game's desktop entry where the desktop portal looks for it. The portal (1.19 and later)
// names a program by its entry alone: without one, its question names no program and the
// player's answer is stored for every program the portal cannot name. An installed game has its
// entry; a game started from its build folder or any copy writes one of its own into the player's
// applications folder, hidden from the menu and marked as the game's, and takes it away again
// once an installed entry stands beside it.
namespace desktopentry {

// "org.example.Deskwreck.desktop"
QString fileName();
// The line that marks an entry the game wrote itself.
inline constexpr char kProvidedMark[] = "X-Deskwreck-Provided=true";

// An executable's path as one argument of an entry's Exec value: quoted where it holds a
// character the format reserves, each backslash then doubled again for the value's own escapes.
// None for a path with a line break or a control character, which no Exec value can hold.
std::optional<QString> execArgument(const QString& executable);
// The entry the game writes for an executable, from the installed entry's template.
QByteArray providedEntry(const QByteArray& entryTemplate, const QString& quotedExecutable);

// What to do about the entry, given the entries of that name found in the data folders (the
// player's own first) and whether the player's own is one the game wrote, for that executable.
enum class Step { None, Write, Remove };
Step nextStep(const QStringList& found, const QString& playersOwn, bool playersOwnIsProvided,
              bool playersOwnIsCurrent);

// Writes, rewrites or removes the player's own entry as nextStep says, for the running
// executable; false where it could not.
bool provide();

} // namespace desktopentry
