// The desktop entry a copy of the game that is not installed writes for the desktop portal: its
// Exec value for awkward paths, its bytes, when it is written, rewritten, kept or taken away, and
// that desktop-file-validate accepts it.
#include "desktop/DesktopEntry.h"

#include <QtTest>

using namespace desktopentry;

// Checks the pure helpers execArgument, providedEntry and nextStep directly, then provide against
// temporary data folders.
class DesktopEntryTest : public QObject {
    Q_OBJECT

  private slots:
    void execArgumentQuotesWhatTheFormatReserves_data();
    void execArgumentQuotesWhatTheFormatReserves();
    void providedEntryIsTheTemplateHiddenAndMarked();
    void stepsFollowWhatIsFound();
    void provideWritesKeepsAndTakesAway();
};

// Each row pairs a path with its expected Exec argument; an empty expected string stands for no
// argument at all.
void DesktopEntryTest::execArgumentQuotesWhatTheFormatReserves_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("argument");
    QTest::newRow("plain") << "/home/ann/deskwreck/build/deskwreck"
                           << "/home/ann/deskwreck/build/deskwreck";
    QTest::newRow("space") << "/home/ann/my games/deskwreck"
                           << "\"/home/ann/my games/deskwreck\"";
    // Quote and dollar take a backslash inside the quoted argument, and the entry's string
    // escaping doubles each backslash, giving two before each.
    QTest::newRow("quote and dollar") << "/g/\"$x\"/deskwreck"
                                      << "\"/g/\\\\\"\\\\$x\\\\\"/deskwreck\"";
    // One backslash in the path becomes four: doubled by the argument quoting, then doubled again
    // by the string escaping.
    QTest::newRow("backslash") << "/g/a\\b/deskwreck"
                               << "\"/g/a\\\\\\\\b/deskwreck\"";
    // A percent is only doubled; it needs no quotes.
    QTest::newRow("percent") << "/g/100%/deskwreck"
                             << "/g/100%%/deskwreck";
    QTest::newRow("unicode") << "/home/zoë/deskwreck"
                             << "/home/zoë/deskwreck";
    // A line break cannot be written in an Exec value, so neither this path nor the empty one
    // gives an argument.
    QTest::newRow("line break") << "/g/a\nb/deskwreck" << QString();
    QTest::newRow("empty") << "" << QString();
}

void DesktopEntryTest::execArgumentQuotesWhatTheFormatReserves() {
    QFETCH(QString, path);
    QFETCH(QString, argument);
    QCOMPARE(execArgument(path).value_or(QString()), argument);
}

void DesktopEntryTest::providedEntryIsTheTemplateHiddenAndMarked() {
    // The placeholder is replaced by the argument, the line is ended, and the two marking keys are
    // appended.
    QCOMPARE(providedEntry("[Desktop Entry]\nName=Deskwreck!\nExec=@DESKWRECK_EXEC@", "\"/a b/c\""),
             QByteArray("[Desktop Entry]\nName=Deskwreck!\nExec=\"/a b/c\"\nNoDisplay=true\n"
                        "X-Deskwreck-Provided=true\n"));
}

void DesktopEntryTest::stepsFollowWhatIsFound() {
    const QString own = QStringLiteral("/home/ann/.local/share/applications/e.desktop");
    const QString installed = QStringLiteral("/usr/share/applications/e.desktop");
    QCOMPARE(nextStep({}, own, false, false), Step::Write);
    QCOMPARE(nextStep({own}, own, true, true), Step::None);
    QCOMPARE(nextStep({own}, own, true, false), Step::Write); // the game was moved
    QCOMPARE(nextStep({own}, own, false, false), Step::None); // the player's own install
    // An entry found beside the game's own is removed only when both flags are true; with both
    // false it is left.
    QCOMPARE(nextStep({own, installed}, own, true, true), Step::Remove);
    QCOMPARE(nextStep({own, installed}, own, false, false), Step::None);
    QCOMPARE(nextStep({installed}, own, false, false), Step::None);
}

void DesktopEntryTest::provideWritesKeepsAndTakesAway() {
    QTemporaryDir home, system;
    // Points the per-user and system data folders at temporary ones, so provide writes and
    // searches only there; these must be set before provide runs.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", system.path().toUtf8());
    const QString own = home.filePath(QStringLiteral("applications/") + fileName());
    QVERIFY(provide());
    QFile written(own);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    written.close();
    // The expected Exec is built from the running executable's path as /proc/self/exe gives it.
    const QString exec = *execArgument(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    QVERIFY(text.contains("\nName=Deskwreck!\n"));
    QVERIFY(text.contains("\nExec=" + exec.toUtf8() + '\n'));
    QVERIFY(text.endsWith("NoDisplay=true\nX-Deskwreck-Provided=true\n"));
    // desktop-file-validate must be on PATH; execute returns its exit status.
    QCOMPARE(QProcess::execute(QStringLiteral("desktop-file-validate"), {own}), 0);
    // Kept as it is; rewritten where it names another executable.
    const QDateTime modified = QFileInfo(own).lastModified();
    QVERIFY(provide());
    // An unchanged entry is not rewritten, as its modification time shows.
    QCOMPARE(QFileInfo(own).lastModified(), modified);
    QVERIFY(written.open(QIODevice::WriteOnly));
    // Swaps the Exec path for another; the next provide must bring back the exact bytes.
    written.write(QByteArray(text).replace(exec.toUtf8(), "/old/deskwreck"));
    written.close();
    QVERIFY(provide());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), text);
    written.close();
    // An installed entry below it: the game's own goes, and the installed one is left alone.
    const QString installed = system.filePath(QStringLiteral("applications/") + fileName());
    QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
    // A copy under the system data folder stands for an installed entry.
    QVERIFY(QFile::copy(own, installed));
    QVERIFY(provide());
    QVERIFY(!QFile::exists(own));
    QVERIFY(QFile::exists(installed));
    // A second run with only the installed entry left does not bring the game's own back.
    QVERIFY(provide());
    QVERIFY(!QFile::exists(own));
}

QTEST_MAIN(DesktopEntryTest)
#include "test_desktop_entry.moc"
