// The password change: only two characters or more typed identically in both boxes are taken;
// MEAS.DAT then holds, for each character, a noise number from 50 to 249 and the character's
// code plus 12, nothing of an older password, and is readable by its owner alone.
#include "settings/PasswordChange.h"
#include "settings/frmSettings.h"
#include "support/FolderBytes.h"
#include "support/SettingsScene.h"

namespace {

// Shown, with a critical icon, whenever the two boxes fail the rule; the tests expect it as the
// only message, so a rejection must show nothing else.
const RecordedMessage kRejected{"Your password was not changed!  Try Again.", "Error",
                                MessageIcon::Critical};
// Shown on success with no icon; one is recorded for each accepted change, so two changes leave
// two in the list.
const RecordedMessage kChanged{"Your password has been changed!", "OK", MessageIcon::None};

// The lines of MEAS.DAT, each of which must end in CR LF.
QStringList passwordLines(const QString& folder) {
    const QByteArray bytes = readAll(folder + "/MEAS.DAT");
    // The "<missing>" answer from readAll is passed on as the single line, so any count or content
    // check fails visibly instead of reading an absent file as empty.
    if (bytes == "<missing>")
        return {"<missing>"};
    // A file whose last line lacks CR LF yields one marker line, which fails every comparison
    // below.
    if (!bytes.endsWith("\r\n"))
        return {"<no line end>"};
    // Dropping the final CR LF before splitting avoids a trailing empty entry: "1\r\n2\r\n"
    // becomes "1\r\n2", then ["1", "2"].
    return QString::fromLatin1(bytes.chopped(2)).split("\r\n");
}

} // namespace

class PasswordTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // QTest calls init before each test function, so every test starts with an empty program
        // folder and no recorded messages.
        m_scene = std::make_unique<SettingsScene>();
        QVERIFY(m_scene->isValid());
    }

    void theRule_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("both empty") << QString("") << "" << false;
        QTest::newRow("one character") << QString("a") << "a" << false;
        // The emoji is two UTF-16 units, so QString::size() is 2, yet it is one character and must
        // be rejected.
        QTest::newRow("one character outside the BMP")
            << QString("\U0001F600") << "\U0001F600" << false;
        QTest::newRow("two characters") << QString("ab") << "ab" << true;
        // The comparison is case-sensitive.
        QTest::newRow("letter case differs") << QString("Secret") << "secret" << false;
        QTest::newRow("trailing space in the second") << QString("secret") << "secret " << false;
        QTest::newRow("trailing space in the first") << QString("secret ") << "secret" << false;
        QTest::newRow("second empty") << QString("secret") << "" << false;
        // Spaces are neither trimmed nor collapsed: leading, inner and trailing ones count as
        // characters.
        QTest::newRow("spaces kept alike") << QString(" a b ") << " a b " << true;
    }

    void theRule() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        QCOMPARE(passwordAccepted(first, second), accepted);
    }

    void randomStaysBelowOne() {
        for (int draw = 0; draw < 1000; ++draw) {
            const double r = clockSeededRandom();
            // Seventeen significant digits tell a draw just below 1 apart from 1 itself in the
            // failure message.
            QVERIFY2(r >= 0.0 && r < 1.0, qPrintable(QString::number(r, 'g', 17)));
        }
    }

    void rejectedPasswordsWriteNothing_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("both empty") << QString("") << "";
        QTest::newRow("one character") << QString("x") << "x";
        QTest::newRow("letter case differs") << QString("Pass") << "pass";
        QTest::newRow("trailing space") << QString("pass") << "pass ";
    }

    void rejectedPasswordsWriteNothing() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        change(first, second);
        QCOMPARE(m_scene->messages.messages, QList<RecordedMessage>{kRejected});
        // A rejection must not even create MEAS.DAT.
        QVERIFY(QDir(m_scene->programFolder.path()).isEmpty());
    }

    void twoCharactersGiveFourLines() {
        change("ab", "ab");
        QCOMPARE(m_scene->messages.messages, QList<RecordedMessage>{kChanged});
        const QStringList lines = passwordLines(m_scene->programFolder.path());
        QCOMPARE(lines.size(), 4);
        for (int noiseLine : {0, 2}) {
            bool isNumber = false;
            const int noise = lines[noiseLine].toInt(&isNumber);
            QVERIFY2(isNumber && noise >= 50 && noise <= 249, qPrintable(lines[noiseLine]));
        }
        // Odd lines hold each code plus 12: 'a' is 97 + 12 = 109 and 'b' is 98 + 12 = 110.
        QCOMPARE(lines[1], QString("109"));
        QCOMPARE(lines[3], QString("110"));
    }

    void spaceAndCommaAreStored() {
        change("a ,", "a ,");
        const QStringList lines = passwordLines(m_scene->programFolder.path());
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[1], QString("109"));
        // A space is 32 + 12 = 44, and a comma 44 + 12 = 56.
        QCOMPARE(lines[3], QString("44"));
        QCOMPARE(lines[5], QString("56"));
    }

    void shorterPasswordLeavesNoTraceOfTheOld() {
        change("abcdef", "abcdef");
        // Six characters give 12 lines, a noise line and a code line each.
        QCOMPARE(passwordLines(m_scene->programFolder.path()).size(), 12);
        change("xy", "xy");
        const QStringList lines = passwordLines(m_scene->programFolder.path());
        QCOMPARE(lines.size(), 4);
        // 'x' is 120 + 12 = 132 and 'y' 121 + 12 = 133; only four lines remain, so the file is
        // replaced as a whole.
        QCOMPARE(lines[1], QString("132"));
        QCOMPARE(lines[3], QString("133"));
        // No second file is left beside MEAS.DAT after the rewrite.
        QCOMPARE(QDir(m_scene->programFolder.path()).entryList(QDir::Files),
                 QStringList{"MEAS.DAT"});
        QCOMPARE(m_scene->messages.messages, (QList<RecordedMessage>{kChanged, kChanged}));
    }

    void fileIsForItsOwnerOnly() {
        change("owner", "owner");
        const QFileDevice::Permissions permissions =
            QFile::permissions(m_scene->programFolder.path() + "/MEAS.DAT");
        QVERIFY(permissions & QFileDevice::ReadOwner);
        QVERIFY(permissions & QFileDevice::WriteOwner);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(permissions & others, QFileDevice::Permissions());
    }

    void passwordNeitherFolderTakesIsReported() {
        // A regular file named "plain" makes every path beneath it impossible to create, so the
        // save fails in both folders.
        writeRaw(m_scene->playerHome.filePath("plain"), "x");
        m_scene->folders.program = m_scene->playerHome.filePath("plain/program");
        m_scene->folders.player = m_scene->playerHome.filePath("plain/deskwreck");
        change("secret", "secret");
        QCOMPARE(m_scene->messages.messages.size(), 1);
        const RecordedMessage& shown = m_scene->messages.messages.first();
        QVERIFY2(shown.text.startsWith("Unable to save MEAS.DAT.\n\n"), qPrintable(shown.text));
        // The save error's title ends in a colon, unlike the rejection's "Error".
        QCOMPARE(shown.title, QString("Error:"));
        QCOMPARE(shown.icon, MessageIcon::Critical);
    }

    void charactersOfAnyScriptAreKept() {
        change(QString::fromUtf8("aж字😀"), QString::fromUtf8("aж字😀"));
        const QStringList lines = passwordLines(m_scene->programFolder.path());
        QCOMPARE(lines.size(), 8);
        // Codes are Unicode code points plus 12: U+0436 is 1078, U+5B57 is 23383 and U+1F600 is
        // 128512; the emoji takes one pair of lines, not one per UTF-16 unit.
        QCOMPARE((QStringList{lines[1], lines[3], lines[5], lines[7]}),
                 (QStringList{"109", "1090", "23395", "128524"}));
        QCOMPARE(m_scene->messages.messages, QList<RecordedMessage>{kChanged});
    }

  private:
    void change(const QString& first, const QString& second) {
        // Each call builds its own dialog, so one change reaches the next only through the scene's
        // folders and message list.
        frmSettings dialog(m_scene->target, m_scene->messages, m_scene->folders, m_scene->metrics);
        dialog.Text1->setText(first);
        dialog.Text2->setText(second);
        dialog.Command1->click();
        // The boxes keep what was typed, whatever the outcome.
        QCOMPARE(dialog.Text1->text(), first);
        QCOMPARE(dialog.Text2->text(), second);
    }

    std::unique_ptr<SettingsScene> m_scene;
};

// Runs each private slot in declaration order, with init before each one.
QTEST_MAIN(PasswordTest)
#include "test_password.moc"
