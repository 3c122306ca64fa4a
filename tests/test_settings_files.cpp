// The settings files' bytes: quoted and number lines ending in CR LF in Windows-1252 (UTF-8 for
// a text it cannot hold), the readers' field rules, names found without regard to case,
// MEAS.DAT's scrambled lines, and writes that never lose the previous file when the folder or
// the disk refuses them.
#include "support/FileAttribute.h"
#include "support/FolderBytes.h"
#include "support/SingleFolderWriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <deque>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace settingsfiles;

namespace {

// Writes beyond a few bytes fail with EFBIG, for root too, as on a full disk.
class FileSizeLimit {
  public:
    // Lowers only the soft file-size limit and keeps the hard limit as saved. SIGXFSZ is set to
    // ignored first, so an oversized write returns EFBIG instead of killing the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limits and then the earlier SIGXFSZ handler, so later tests and the test
    // runner write without the limit.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

  private:
    // Value-initialised so that the destructor restores zeros rather than garbage if getrlimit
    // fails.
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// Each slot writes through the settingsfiles writers or raw bytes into a fresh temporary folder,
// then checks the exact bytes, the folder listing and what the readers return.
class TestSettingsFiles : public QObject {
    Q_OBJECT

  private slots:
    // QtTest runs this before every test slot. Replacing the pointer deletes the previous
    // QTemporaryDir and its contents, so no test sees another's files.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void pictureFilesHoldTheExampleBytes() {
        // With no file of either name present, the writer creates the upper-case spellings, and
        // the float sizes are written as whole numbers.
        writePicture(folder(), "C:\\Pics\\dog.bmp", 3000.0f, 2250.0f);
        QCOMPARE(entriesOf(folder()), QStringList({"PICDIM.DAT", "PICNAM.DAT"}));
        const QByteArray name = bytesOf("PICNAM.DAT");
        // A quoted path followed by CR LF. This backslash path needs no UTF-8 because every
        // character is in Windows-1252.
        QCOMPARE(name.toHex(' '),
                 QByteArray("22 43 3a 5c 50 69 63 73 5c 64 6f 67 2e 62 6d 70 22 0d 0a"));
        QCOMPARE(bytesOf("PICDIM.DAT").toHex(' '),
                 QByteArray("33 30 30 30 0d 0a 32 32 35 30 0d 0a"));
        QCOMPARE(readPicturePath(folder()), QString("C:\\Pics\\dog.bmp"));
        const auto size = readPictureSize(folder());
        QVERIFY(size);
        QCOMPARE(size->width, 3000);
        QCOMPARE(size->height, 2250);
    }

    void captionsRoundTripThroughWindows1252() {
        writeCaption(folder(), "Hello, world");
        QCOMPARE(bytesOf("caption.dat").toHex(' '),
                 QByteArray("22 48 65 6c 6c 6f 2c 20 77 6f 72 6c 64 22 0d 0a"));
        QCOMPARE(readCaption(folder()), QString("Hello, world"));
        // An empty caption still writes the two quotes and CR LF, and it reads back as an empty
        // string rather than as a failure.
        writeCaption(folder(), "");
        QCOMPARE(bytesOf("caption.dat"), QByteArray("\"\"\r\n"));
        QCOMPARE(readCaption(folder()), QString(""));
        // A quote inside is written as it is, and ends the caption read back.
        writeCaption(folder(), "say \"hi\", now");
        QCOMPARE(bytesOf("caption.dat"), QByteArray("\"say \"hi\", now\"\r\n"));
        QCOMPARE(readCaption(folder()), QString("say "));

        // Every character here is in Windows-1252, so each is written as one code-page byte, and
        // the euro sign takes its code-page position rather than its Unicode value.
        writeCaption(folder(), QString::fromUtf8("é € ü"));
        QCOMPARE(bytesOf("caption.dat"), QByteArray("\"\xE9 \x80 \xFC\"\r\n"));
        QCOMPARE(readCaption(folder()), QString::fromUtf8("é € ü"));
        // Windows-1252 text that also reads as UTF-8 of Windows-1252 text stays as written.
        writeCaption(folder(), QString::fromUtf8("Ã©"));
        QCOMPARE(bytesOf("caption.dat"), QByteArray("\"\xC3\xA9\"\r\n"));
        QCOMPARE(readCaption(folder()), QString::fromUtf8("Ã©"));
        // The rare text that does not: its bytes are the UTF-8 of a Cyrillic letter.
        writeCaption(folder(), QString::fromUtf8("Ð¶"));
        QCOMPARE(bytesOf("caption.dat"), QByteArray("\"\xD0\xB6\"\r\n"));
        // Read back as UTF-8 because the decoded letter is outside Windows-1252, so the writer
        // could only have produced these bytes as UTF-8. With the previous text, the UTF-8 reading
        // gives é, which Windows-1252 holds, so the bytes are taken as Windows-1252.
        QCOMPARE(readCaption(folder()), QString::fromUtf8("ж"));
    }

    void textsBeyondWindows1252AreUtf8_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Cyrillic") << QString::fromUtf8("Привет, мир");
        QTest::newRow("Greek") << QString::fromUtf8("/home/me/Εικόνες/σκύλος.bmp");
        QTest::newRow("CJK") << QString::fromUtf8("/home/me/图片/写真.bmp");
        // The é would fit in Windows-1252, but the emoji forces the whole text into UTF-8, so é
        // takes two bytes here.
        QTest::newRow("emoji and Latin-1") << QString::fromUtf8("é 😀 x");
    }

    void textsBeyondWindows1252AreUtf8() {
        QFETCH(QString, text);
        QVERIFY(writeCaption(folder(), text));
        // One character outside the code page makes the writer emit the entire text as UTF-8
        // between the quotes, with no mix of encodings.
        QCOMPARE(bytesOf("caption.dat"), '"' + text.toUtf8() + "\"\r\n");
        QCOMPARE(readCaption(folder()), text);
        // The picture path takes the same encoding rule as the caption. The size values are
        // arbitrary.
        QVERIFY(writePicture(folder(), text, 30.0f, 45.0f));
        QCOMPARE(readPicturePath(folder()), text);
    }

    void numberFields_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("ties go to even")
            << QByteArray("3000.5\r\n3001.5\r\n") << QList<int>{3000, 3002};
        QTest::newRow("negative tie") << QByteArray("-2.5\r\n-3.5\r\n") << QList<int>{-2, -4};
        QTest::newRow("leading spaces, comma") << QByteArray("  12,  -7\r\n") << QList<int>{12, -7};
        QTest::newRow("space ends a number")
            << QByteArray("4000 3000\r\n") << QList<int>{4000, 3000};
        QTest::newRow("lone LF and CR") << QByteArray("1\n2\r3") << QList<int>{1, 2, 3};
        // Each of the three lines yields 0 because it holds no digits. An empty line still counts
        // as a field, so three numbers come back before the end.
        QTest::newRow("no number is 0") << QByteArray("abc\r\n\r\n.\r\n") << QList<int>{0, 0, 0};
        QTest::newRow("digits then text") << QByteArray("12px\r\n") << QList<int>{12};
        QTest::newRow("32-bit limits") << QByteArray("2147483647\r\n-2147483648\r\n")
                                       << QList<int>{2147483647, -2147483647 - 1};
        // Values past the int32 range saturate: 2147483647.5 rounds up past the maximum and is
        // held at it, and -3000000000 is held at the minimum.
        QTest::newRow("beyond 32 bits is clamped")
            << QByteArray("2147483647.5\r\n99999999999999999999\r\n-3000000000\r\n")
            << QList<int>{2147483647, 2147483647, -2147483647 - 1};
        QTest::newRow("long fraction")
            << QByteArray("0." + QByteArray(400, '0') + "1\r\n") << QList<int>{0};
    }

    void numberFields() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, numbers);
        FieldReader reader(bytes);
        for (int expected : numbers)
            QCOMPARE(reader.nextNumber(), std::optional<std::int32_t>(expected));
        // After the last field the reader reports end of input as nullopt, which is distinct from
        // a parsed 0.
        QCOMPARE(reader.nextNumber(), std::nullopt);
    }

    void textFields_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("quoted keeps commas and spaces")
            << QByteArray("  \" a, b \"\r\n") << QStringList{" a, b "};
        // Text after the closing quote is dropped up to the next comma, so "tail" never appears as
        // a field.
        QTest::newRow("rest of a quoted field is skipped")
            << QByteArray("\"one\"tail,two\r\n") << QStringList{"one", "two"};
        QTest::newRow("unquoted ends at comma, trailing spaces trimmed")
            << QByteArray("  one  ,two\r\nthree") << QStringList{"one", "two", "three"};
        QTest::newRow("empty line is empty text")
            << QByteArray("\r\nx\r\n") << QStringList{"", "x"};
        QTest::newRow("unclosed quote runs to the end")
            << QByteArray("\"abc") << QStringList{"abc"};
    }

    void textFields() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, texts);
        FieldReader reader(bytes);
        for (const QString& expected : texts)
            QCOMPARE(reader.nextText(), std::optional<QString>(expected));
        // As with numbers, running out of input gives nullopt. Empty input therefore has no field
        // at all, while CR LF has one empty field.
        QCOMPARE(reader.nextText(), std::nullopt);
    }

    void pictureSizeNeedsTwoLinesAndReadsTextAsZero() {
        writeRaw(path("picnam.dat"), "\"/pics/dog.bmp\"\r\n");
        // With only one line, the size read fails as a whole instead of returning a width with a
        // default height.
        writeRaw(path("picdim.dat"), "3000\r\n");
        QCOMPARE(readPicturePath(folder()), QString("/pics/dog.bmp"));
        QVERIFY(!readPictureSize(folder()));
        writeRaw(path("picdim.dat"), "wide\r\n2250\r\n");
        const auto size = readPictureSize(folder());
        QVERIFY(size);
        // A non-numeric width reads as 0, following the field rule, and does not make the size
        // read fail.
        QCOMPARE(size->width, 0);
        QCOMPARE(size->height, 2250);
    }

    void missingFilesFailToRead() {
        QVERIFY(!readPicturePath(folder()));
        QVERIFY(!readPictureSize(folder()));
        QVERIFY(!readCaption(folder()));
        // An existing but empty caption file still fails to read, because the reader finds no
        // field in it.
        writeRaw(path("caption.dat"), "");
        QVERIFY(!readCaption(folder()));
    }

    void namesAreFoundWithoutRegardToCase() {
        writeRaw(path("PicNam.Dat"), "\"/a.bmp\"\r\n");
        writeRaw(path("PICDIM.DAT"), "10\r\n20\r\n");
        writeRaw(path("CAPTION.DAT"), "\"Hi\"\r\n");
        // The lookup returns the spelling on disk. When no file matches, as for MEAS.DAT here, it
        // returns the name exactly as asked.
        QCOMPARE(settingsPath(folder(), "picnam.dat"), folder() + "/PicNam.Dat");
        QCOMPARE(settingsPath(folder(), "MEAS.DAT"), folder() + "/MEAS.DAT");
        QCOMPARE(readPicturePath(folder()), QString("/a.bmp"));
        QCOMPARE(readPictureSize(folder())->height, 20);
        QCOMPARE(readCaption(folder()), QString("Hi"));
    }

    void writerReplacesTheExistingSpelling() {
        writeRaw(path("picnam.dat"), "\"/old.bmp\"\r\n");
        writeRaw(path("picdim.dat"), "1\r\n2\r\n");
        writePicture(folder(), "/new.bmp", 30.0f, 45.0f);
        // The lower-case files already present are overwritten under their own names, and no
        // upper-case twins are added.
        QCOMPARE(entriesOf(folder()), QStringList({"picdim.dat", "picnam.dat"}));
        QCOMPARE(bytesOf("picnam.dat"), QByteArray("\"/new.bmp\"\r\n"));
        QCOMPARE(bytesOf("picdim.dat"), QByteArray("30\r\n45\r\n"));
    }

    void writerLeavesOneSpelling() {
        writeRaw(path("caption.dat"), "\"lower\"\r\n");
        writeRaw(path("Caption.dat"), "\"mixed\"\r\n");
        writeCaption(folder(), "new");
        // Both differently cased copies collapse into a single file, so a later case-blind lookup
        // cannot pick up the stale one.
        QCOMPARE(entriesOf(folder()).size(), 1);
        QCOMPARE(readCaption(folder()), QString("new"));
    }

    void folderThatCannotBeWrittenLosesNothing() {
        // A folder path under a regular file: nothing can be created there, even by root.
        writeRaw(path("plain"), "x");
        const QString blocked = path("plain");
        // Creating the temporary file fails because the parent path is a regular file. The
        // writeCaption call next ignores its result and only checks that the plain file's bytes
        // are untouched.
        QVERIFY(!replaceFile(blocked, kCaptionFile, quotedLine("lost")));
        writeCaption(blocked, "lost");
        QCOMPARE(readAll(blocked), QByteArray("x"));

        // A setting whose name is taken by a folder: the folder and its content stay.
        QVERIFY(QDir(folder()).mkdir("caption.dat"));
        writeRaw(path("caption.dat/keep"), "k");
        // Replacing a name held by a directory is refused rather than removing the directory, and
        // the listing shows no temporary file left behind.
        QVERIFY(!replaceFile(folder(), kCaptionFile, quotedLine("lost")));
        QVERIFY(QFileInfo(path("caption.dat")).isDir());
        QCOMPARE(bytesOf("caption.dat/keep"), QByteArray("k"));
        QCOMPARE(entriesOf(folder()), QStringList({"caption.dat", "plain"}));
    }

    void failedWriteKeepsThePreviousFile() {
        writeCaption(folder(), "The old caption");
        const QByteArray before = bytesOf("caption.dat");
        {
            // Eight bytes are fewer than the new quoted line needs, so the temporary write fails
            // with EFBIG. The inner block lifts the limit before the file is read back.
            FileSizeLimit limit(8);
            QVERIFY(!replaceFile(folder(), kCaptionFile, quotedLine("A caption too long to fit")));
        }
        QCOMPARE(bytesOf("caption.dat"), before);
        // The partly written temporary file must be removed as well, so only the original entry
        // remains.
        QCOMPARE(entriesOf(folder()), QStringList({"caption.dat"}));
    }

    void refusedRenameKeepsTheOldFile() {
        writeCaption(folder(), "old");
        const FileAttribute immutable(folder(), "i");
        if (!immutable.done())
            QSKIP("chattr +i is not available here");
        // Appended lines would never be read: the write fails, and says why.
        const WriteResult written = replaceFile(folder(), kCaptionFile, quotedLine("new"));
        QVERIFY(!written);
        // The failure names the settings file and gives one reason, prefixed by the folder path,
        // since the folder itself refused the change.
        QCOMPARE(written.fileName, QString("caption.dat"));
        QCOMPARE(written.reasons.size(), 1);
        QVERIFY2(written.reasons[0].startsWith(folder() + ": "), qPrintable(written.reasons[0]));
        QCOMPARE(bytesOf("caption.dat"), QByteArray("\"old\"\r\n"));
        // The picture-name writer hits the same immutable folder and must fail in the same way.
        QVERIFY(!replaceFile(folder(), kPictureNameFile, quotedLine("/a.bmp")));
    }

    void pictureFilesTakeTheirNamesTogether() {
        writePicture(folder(), "/old.bmp", 15.0f, 30.0f);
        // Both new files are written; the size then cannot take its name after the path has.
        const FileAttribute appendOnly(path("PICDIM.DAT"), "a");
        if (!appendOnly.done())
            QSKIP("chattr +a is not available here");
        // PICNAM.DAT is replaced first, but the append-only PICDIM.DAT cannot be replaced. The
        // test expects the path back at its old bytes, so the writer has to undo the first rename.
        const WriteResult written = writePicture(folder(), "/new.bmp", 45.0f, 60.0f);
        QVERIFY(!written);
        // The reported file is the one that refused, not the one that was rolled back.
        QCOMPARE(written.fileName, QString("PICDIM.DAT"));
        QCOMPARE(bytesOf("PICNAM.DAT"), QByteArray("\"/old.bmp\"\r\n"));
        QCOMPARE(bytesOf("PICDIM.DAT"), QByteArray("15\r\n30\r\n"));
        QCOMPARE(entriesOf(folder()), (QStringList{"PICDIM.DAT", "PICNAM.DAT"}));
    }

    void settingsFileThatIsAFifoIsNeverOpened() {
        QCOMPARE(mkfifo(QFile::encodeName(path("caption.dat")).constData(), 0600), 0);
        // Reading must fail rather than open the FIFO, which would block with no writer. The write
        // then replaces the FIFO with a regular file.
        QVERIFY(!readCaption(folder()));
        writeCaption(folder(), "new");
        QCOMPARE(readCaption(folder()), QString("new"));
    }

    void passwordFileHoldsTheExampleBytes() {
        // Three draws for the three characters. Each character line is preceded by a line taken
        // from one draw, which accounts for the 29 bytes checked below.
        std::deque<double> draws{87.0 / 200.0 + 0.001, 0.0, 0.99999};
        int calls = 0;
        writePassword(folder(), "abc", [&] {
            ++calls;
            const double r = draws.front();
            draws.pop_front();
            return r;
        });
        // Exactly one draw per character, with no draws left over or extra.
        QCOMPARE(calls, 3);
        const QByteArray bytes = bytesOf("MEAS.DAT");
        QCOMPARE(bytes.size(), 29);
        QCOMPARE(bytes.toHex(' '),
                 QByteArray("31 33 37 0d 0a 31 30 39 0d 0a 35 30 0d 0a 31 31 30 0d 0a "
                            "32 34 39 0d 0a 31 31 31 0d 0a"));
    }

    void passwordStoresSpaceAndCommaAndUnencodable() {
        // A character Windows-1252 cannot hold keeps its code point: U+1F600 plus 12.
        writePassword(folder(), QString::fromUtf8("a b,é😀"), [] { return 0.5; });
        QCOMPARE(bytesOf("MEAS.DAT"),
                 QByteArray("150\r\n109\r\n150\r\n44\r\n150\r\n110\r\n150\r\n56\r\n150\r\n245\r\n"
                            "150\r\n128524\r\n"));
        QCOMPARE(passwordCharacterNumber(U'€'), 0x80 + 12);
        QCOMPARE(passwordCharacterNumber(U'ж'), 0x436 + 12);
        QCOMPARE(passwordCharacterNumber(U'Ω'), 0x3A9 + 12);
        QCOMPARE(passwordCharacterNumber(U'字'), 0x5B57 + 12);
        QCOMPARE(passwordCharacterNumber(U'\u02C6'), 0x88 + 12); // ˆ, in the code page at 88
        // U+0088 has no place in Windows-1252, so it keeps its code point, 0x88, and scrambles the
        // same as ˆ, whose code-page byte is also 0x88.
        QCOMPARE(passwordCharacterNumber(U'\u0088'), 0x88 + 12); // a C1 control it leaves out
        // A shorter password leaves no trace of the longer one.
        writePassword(folder(), "xy", [] { return 0.0; });
        // A draw of 0 gives 50, and x and y become 120 + 12 and 121 + 12. Nothing of the
        // six-character password is left in the file.
        QCOMPARE(bytesOf("MEAS.DAT"), QByteArray("50\r\n132\r\n50\r\n133\r\n"));
    }

    void passwordFileIsPrivate() {
        writeRaw(path("meas.dat"), "old\r\n");
        // The old file is world-readable on purpose, so the check below shows the replacement does
        // not inherit its mode.
        QFile::setPermissions(path("meas.dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadOther);
        writePassword(folder(), "pw", [] { return 0.1; });
        QCOMPARE(entriesOf(folder()), QStringList({"meas.dat"}));
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(path("meas.dat")).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(bytesOf("meas.dat"), QByteArray("70\r\n124\r\n70\r\n131\r\n"));
    }

  private:
    QString folder() const { return m_dir->path(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Reads by path inside the test folder. The name must be the exact spelling on disk, because
    // no case-blind lookup is done here.
    QByteArray bytesOf(const QString& name) const { return readAll(path(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "test_settings_files.moc"
