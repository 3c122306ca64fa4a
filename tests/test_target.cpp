// The target: its picture, size and caption from the settings files, the failures that leave
// it as it was, every real-world bitmap as its picture, and its jumps at each tick of Timer1.
#include "support/PlayFieldFixture.h"

#include "support/BitmapWriter.h"
#include "support/FolderBytes.h"
#include "support/SingleFolderWriters.h"

#include <QDirIterator>
#include <QLabel>
#include <QtTest>

// Each slot runs against the frmRange held by a PlayFieldFixture, which is rebuilt for every test,
// so settings files and recorded messages never carry over from one test to the next.
class TargetTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest calls init before each test function and cleanup after it, so every test starts with
    // an empty settings folder and an empty message list.
    void init() { f = std::make_unique<PlayFieldFixture>(); }
    void cleanup() { f.reset(); }

    void withoutSettingsTheBuiltInTargetStays() {
        range().Form_Load();
        // With no settings files, Form_Load leaves the built-in size in twips and the 213 by 268
        // pixel picture, at 15 twips to the pixel: 3195 / 15 = 213.
        QCOMPARE(range().Picture1->Width(), 3195.0f);
        QCOMPARE(range().Picture1->Height(), 3975.0f);
        QCOMPARE(range().Label2->text(), QStringLiteral("Welcome"));
        // The caption spans the picture's width and sits on its bottom edge: (3975 - 17 * 15) / 15
        // = 248 pixels from the top.
        QCOMPARE(range().Label2->geometry(), QRect(0, 248, 217, 17));
        QCOMPARE(range().Picture1->picture().size(), QSize(213, 268));
        QVERIFY(f->messages.messages.isEmpty());
    }

    void pictureFilesSizeTheTargetAndItsCaption() {
        settingsfiles::writePicture(f->folder.path(), bitmap({200, 150}, Qt::red), 4000, 3000);
        settingsfiles::writeCaption(f->folder.path(), QStringLiteral("Hello, world"));
        range().Form_Load();
        QCOMPARE(range().Picture1->Width(), 4000.0f);
        QCOMPARE(range().Picture1->Height(), 3000.0f);
        // 3000 - 17 * 15 = 2745 twips, and 2745 / 15 = 183 pixels; the width 4000 / 15 = 266.7
        // rounds to 267.
        QCOMPARE(range().Label2->geometry(), QRect(0, 183, 267, 17)); // top 2745 twips
        QCOMPARE(range().Label2->text(), QStringLiteral("Hello, world"));
        QCOMPARE(range().Picture1->picture().size(), QSize(200, 150));
        QCOMPARE(range().Picture1->picture().pixelColor(10, 10), QColor(Qt::red));
        QVERIFY(f->messages.messages.isEmpty());
    }

    void missingBitmapKeepsTheNewSizeAndTheOldPicture() {
        settingsfiles::writePicture(f->folder.path(), f->filePath(QStringLiteral("gone.bmp")), 3000,
                                    2250);
        range().Form_Load();
        // The size from the file is applied even though loading the bitmap fails, and exactly one
        // kNoPicture message is recorded.
        QCOMPARE(f->messages.messages, QList<RecordedMessage>{kNoPicture});
        QCOMPARE(range().Picture1->Width(), 3000.0f);
        QCOMPARE(range().Picture1->Height(), 2250.0f);
        QCOMPARE(range().Picture1->picture().size(), QSize(213, 268));
    }

    // A size file of one line changes nothing, a negative width is refused, a size that holds no
    // number reads as 0, and a huge one is held to what a widget can take.
    void brokenPictureSizesAreRefusedOrLimited() {
        // writeRaw puts bytes on disk exactly as given, so malformed size files can be written
        // that the settingsfiles helpers would not produce.
        writeRaw(f->filePath("picnam.dat"),
                 "\"" + bitmap({20, 20}, Qt::blue).toLatin1() + "\"\r\n");
        writeRaw(f->filePath("picdim.dat"), "4000\r\n");
        range().Form_Load();
        QCOMPARE(range().Picture1->Width(), 3195.0f);
        QCOMPARE(range().Picture1->picture().size(), QSize(213, 268));
        writeRaw(f->filePath("picdim.dat"), "-100\r\n2000\r\n");
        // GetPicture reads the picture files again without going through Form_Load, so each new
        // size file is tested against the state the previous step left.
        range().GetPicture();
        QCOMPARE(range().Picture1->Height(), 2000.0f);
        QCOMPARE(range().Picture1->Width(), 3195.0f);
        writeRaw(f->filePath("picdim.dat"), "abc\r\n1500\r\n");
        range().GetPicture();
        QCOMPARE(range().Picture1->Width(), 0.0f);
        QCOMPARE(range().Picture1->Height(), 1500.0f);
        writeRaw(f->filePath("picdim.dat"), "2147483647\r\n2147483647\r\n");
        range().GetPicture();
        // width() and height() here are the widget's size in pixels, held at 32767 even though the
        // twip values ask for far more.
        QCOMPARE(range().Picture1->width(), 32767);
        QCOMPARE(range().Picture1->height(), 32767);
        // Even at the largest widget size, marks() stays no wider than 1024 pixels.
        QVERIFY(range().Picture1->marks().width() <= 1024);
    }

    void captionIsPlainText() {
        // Markup and an ampersand must reach the label unchanged, so the caption is shown as plain
        // text and never rendered as rich text.
        settingsfiles::writeCaption(f->folder.path(), QStringLiteral("<b>bold</b> & <i>x</i>"));
        range().GetCaption();
        QCOMPARE(range().Label2->text(), QStringLiteral("<b>bold</b> & <i>x</i>"));
        QCOMPARE(range().Label2->textFormat(), Qt::PlainText);
    }

    void everyRealWorldBitmap() {
        if (!QDir(bmptest::suiteFolder("g")).exists())
            QSKIP(bmptest::kNoSuite);
        int good = 0;
        int bad = 0;
        QDirIterator files(bmptest::suiteFolder(), {QStringLiteral("*.bmp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            f->messages.messages.clear();
            settingsfiles::writePicture(f->folder.path(), path, 1500, 1500);
            range().GetPicture();
            const bool failed = !f->messages.messages.isEmpty();
            // Files under /g/ must all load; a file under /b/ counts only when it is refused,
            // because some of them may still load.
            if (path.contains(QStringLiteral("/g/"))) {
                QVERIFY2(!failed, qPrintable(path));
                QVERIFY(!range().Picture1->picture().isNull());
                ++good;
            } else if (path.contains(QStringLiteral("/b/")) && failed) {
                ++bad;
            }
        }
        // The thresholds make sure the suite was actually walked and that the refusal path was
        // taken more than a few times.
        QVERIFY(good > 10);
        QVERIFY(bad > 5);
    }

    void ticksKeepTheTargetInTheRoom() {
        range().Form_Load();
        // With the timer stopped, only the explicit Timer1_Timer calls below move the target.
        range().Timer1.stop();
        QSet<int> lefts;
        for (int tick = 0; tick < 50; ++tick) {
            range().Timer1_Timer();
            const float left = range().Picture1->Left();
            const float top = range().Picture1->Top();
            // Left stays between 0 and the room width minus the built-in picture width, so the
            // whole target stays inside the room.
            QVERIFY(left >= 0 && left <= 15360 - 3195);
            QVERIFY(top >= 1815 && top <= 6884);
            lefts.insert(int(left));
            QTest::qWait(3); // the generator is reseeded from the clock
        }
        // More than 5 distinct left positions in 50 ticks shows that the jumps vary and do not
        // repeat one spot.
        QVERIFY(lefts.size() > 5);
    }

  private:
    frmRange& range() const { return *f->range; }
    // Every call writes to the same pic.bmp, replacing the bitmap from any earlier call in the
    // test.
    QString bitmap(QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = f->filePath(QStringLiteral("pic.bmp"));
        image.save(path, "BMP");
        return path;
    }
    std::unique_ptr<PlayFieldFixture> f;
};

QTEST_MAIN(TargetTest)
#include "test_target.moc"
