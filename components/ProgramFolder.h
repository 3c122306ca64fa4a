#pragma once

#include <QString>

// The program's folder: the executable's, reached through its real path, where the wave files lie
// and, where the player may write, the settings files.
QString programFolder();

// A file of a program folder, by name.
QString programFile(const QString& folder, const QString& name);
