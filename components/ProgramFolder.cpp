/*
 * Finds the executable's folder through Qt and joins a file name onto a folder.
 */
#include "components/ProgramFolder.h"

#include <QCoreApplication>

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}
