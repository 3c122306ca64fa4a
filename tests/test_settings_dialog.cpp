// The settings dialog: its window and controls, the drive, folder and *.bmp lists, the preview
// and its height and width in twips, "Set Image" and "Set Caption" writing the settings files
// before the play field reads them back, and every way of leaving it restarting Timer1.
#include "settings/SettingsRules.h"
#include "settings/frmSettings.h"
#include "support/BitmapWriter.h"
#include "support/SettingsScene.h"

#include <QTimer>

namespace {

// Notes which folder the file list showed when a message came up.
struct FolderAtMessage final : MessageBox {
    // Records the file list's folder at the moment the message comes up, then passes the message
    // on to the recorder. With no dialog set, it records an empty QString.
    void show(const QString& text, const QString& title, MessageIcon icon) override {
        folderSeen = dialog ? dialog->File1->path() : QString();
        recorded.show(text, title, icon);
    }
    // Set after the dialog is built, because the dialog needs this message box in its constructor.
    const frmSettings* dialog = nullptr;
    QString folderSeen;
    RecordingMessageBox recorded;
};

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Each case starts with the dialog open on the scene; one that changes the scene first opens it
    // again.
    void init() {
        // Each case gets a fresh scene, so files written and settings changed by one case never
        // reach the next.
        m_scene = std::make_unique<SettingsScene>();
        QVERIFY(m_scene->isValid());
        m_dialog = m_scene->openDialog();
    }

    // The dialog goes first, because it is built from the scene's target, messages, folders and
    // metrics.
    void cleanup() {
        m_dialog.reset();
        m_scene.reset();
    }

    void rulesOfThePreviewAndPaths() {
        using namespace settingsrules;
        // fullPathOf joins folder and name with exactly one slash, whether or not the folder ends
        // in one, and keeps the name's case.
        QCOMPARE(fullPathOf("/", "a.bmp"), QString("/a.bmp"));
        QCOMPARE(fullPathOf("/home/me/Pictures", "a.bmp"), QString("/home/me/Pictures/a.bmp"));
        QCOMPARE(fullPathOf("/media/usb/", "B.BMP"), QString("/media/usb/B.BMP"));

        // Pixels are multiplied by twips per pixel: 15 at 96 dpi, so 200 pixels are 3000 twips.
        QCOMPARE(pixelsToTwips(200, 15.0), 3000);
        QCOMPARE(pixelsToTwips(150, 15.0), 2250);
        // 7 x 1440 / 110 = 91.64, which rounds to 92.
        QCOMPARE(pixelsToTwips(7, 1440.0 / 110.0), 92); // 91.64 at 110 dpi
        // 1 x 2.5 = 2.5 becomes 2 and 3 x 2.5 = 7.5 becomes 8: halves go to the even neighbour.
        QCOMPARE(pixelsToTwips(1, 2.5), 2);             // halves go to the even neighbour
        QCOMPARE(pixelsToTwips(3, 2.5), 8);

        // Default metrics act as 96 dpi: 5490 / 15 = 366 and 6705 / 15 = 447, the dialog's size in
        // pixels.
        const units::ScreenMetrics at96;
        QCOMPARE(units::toPixels(at96, 0, 0, 5490, 6705), QRect(0, 0, 366, 447));
        // 2160 / 15 = 144, 600 / 15 = 40, 2655 / 15 = 177 and 285 / 15 = 19, which is Text1's
        // rectangle.
        QCOMPARE(units::toPixels(at96, 2160, 600, 2655, 285), QRect(144, 40, 177, 19));
        const units::ScreenMetrics at120{120.0, 120.0};
        // At 120 dpi there are 12 twips per pixel: 2295 / 12 = 191.25 becomes 191 and 1695 / 12 =
        // 141.25 becomes 141.
        QCOMPARE(units::toPixels(at120, 120, 3360, 2295, 1695), QRect(10, 280, 191, 141));
    }

    void drivesOfferedAndTheDriveOfAFolder() {
        // Of these 13 mount points, only the six in expected survive, sorted, with the repeated
        // USB mount listed once. System mounts such as /proc, /sys, /dev/shm, /boot/efi and /snap
        // are left out.
        const QStringList mounted =
            QString("/proc / /sys /run/user/1000 /dev/shm /boot/efi /home "
                    "/media/me/USB /run/media/me/CARD /mnt/data /snap/core/1 "
                    "/media/me/USB /home/me/nas")
                .split(' ');
        const QStringList expected = {
            "/", "/home", "/home/me/nas", "/media/me/USB", "/mnt/data", "/run/media/me/CARD"};
        QCOMPARE(filebrowser::browsableDrives(mounted, "/home/me"), expected);
        // With no mounts, the root is still offered.
        QCOMPARE(filebrowser::browsableDrives({}, "/home/me"), QStringList{"/"});

        // driveOf picks the longest drive containing the path. /home/me/nas/x goes to
        // /home/me/nas, not /home. /homework falls back to the root, so the match is by whole
        // folder names, not by characters.
        QCOMPARE(filebrowser::driveOf("/home/me/Pictures", expected), QString("/home"));
        QCOMPARE(filebrowser::driveOf("/home/me/nas/x", expected), QString("/home/me/nas"));
        QCOMPARE(filebrowser::driveOf("/homework", expected), QString("/"));
        QCOMPARE(filebrowser::driveOf("/tmp", expected), QString("/"));
    }

    void windowAndControlsAtTheirPlaces() {
        frmSettings& d = *m_dialog;
        QCOMPARE(d.windowTitle(), QString("Deskwreck! Settings"));
        // 366 x 447 pixels is the 5490 x 6705 twips checked in rulesOfThePreviewAndPaths.
        QCOMPARE(d.size(), QSize(366, 447));
        // Equal minimum and maximum sizes make the dialog fixed in size.
        QCOMPARE(d.minimumSize(), d.maximumSize());
        const QPoint offCentre =
            d.frameGeometry().center() - d.screen()->availableGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 2, "the dialog stands at the centre of the screen");
        const Qt::WindowFlags flags = d.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // Only a close box is offered, with no minimise or maximise.
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint) && !(flags & Qt::WindowMaximizeButtonHint));

        QCOMPARE(d.Frame1->title(), QString("Password:"));
        QCOMPARE(d.Frame1->geometry(), QRect(8, 8, 345, 81));
        QCOMPARE(d.Text1->geometry(), QRect(144, 16, 177, 19));
        QCOMPARE(d.Command1->text(), QString("Change"));
        QCOMPARE(d.Command1->geometry(), QRect(16, 24, 89, 25));
        QCOMPARE(d.Label3->text(),
                 QString("To change your password, you must enter it in both boxes above."));
        QCOMPARE(d.Frame2->title(), QString("Picture:"));
        QCOMPARE(d.File1->geometry(), QRect(208, 16, 129, 84));
        QCOMPARE(d.Command2->text(), QString("Set Image"));
        QCOMPARE(d.Image1->geometry(), QRect(8, 224, 153, 113));
        QCOMPARE(d.Command2->pos(), d.Image1->pos()); // the button is drawn over the preview
        QCOMPARE(d.Label2->geometry(), QRect(72, 208, 65, 17));
        QCOMPARE(d.Frame3->title(), QString("Caption:"));
        QCOMPARE(d.Frame3->geometry(), QRect(0, 360, 353, 50));
        // Caps typing in the caption at 26 characters; longCaptionStaysWholeButTypingStopsAt26
        // shows the cap is on typing only.
        QCOMPARE(d.Text3->maxLength(), 26);
        QCOMPARE(d.Command5->text(), QString("Close"));
        QCOMPARE(d.Command5->geometry(), QRect(8, 416, 97, 25));

        // Both password boxes echo '*' and take no input-method composition.
        for (QLineEdit* box : {d.Text1, d.Text2}) {
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box),
                     int('*'));
            QVERIFY(!box->testAttribute(Qt::WA_InputMethodEnabled));
        }
        // No button is auto-default, so Enter in a text box presses none of them, as
        // setCaptionByButtonAndByEnter relies on.
        for (QPushButton* button : {d.Command1, d.Command2, d.Command4, d.Command5}) {
            QCOMPARE(button->font().family(), QString("MS Sans Serif"));
            QCOMPARE(button->font().pointSizeF(), 9.75);
            QVERIFY(button->font().bold());
            QCOMPARE(button->font().styleHint(), QFont::SansSerif);
            QVERIFY(!button->autoDefault() && !button->isDefault());
        }
        // However wide the stand-in font, the instruction is never cut off.
        QVERIFY(QFontMetrics(d.Label3->font()).horizontalAdvance(d.Label3->text()) <=
                d.Label3->contentsRect().width());
        // Both dimension labels start empty and the preview has no picture until a file is chosen.
        QVERIFY(d.Label1->text().isEmpty() && d.Label2->text().isEmpty());
        QVERIFY(d.Image1->pixmap().isNull());
    }

    // Each line is drawn from its first point to its second, in its colour and width.
    void linesFrameThePreviewBand() {
        // Endpoints are in twips, colours are exact, and width is the pen width in pixels.
        struct Expected {
            DecorativeLine* line;
            QPoint from, to;
            QColor colour;
            int width;
        };
        const QColor plain = m_dialog->palette().color(QPalette::WindowText);
        const QList<Expected> lines = {
            {m_dialog->Line1, {3360, 3360}, {3360, 5280}, QColor(255, 255, 0), 5},
            {m_dialog->Line2, {5280, 3360}, {5280, 5280}, QColor(255, 0, 0), 5},
            {m_dialog->Line3, {1440, 3360}, {1440, 5280}, QColor(0, 255, 0), 5},
            {m_dialog->Line4, {5280, 3360}, {120, 3360}, plain, 1},
            {m_dialog->Line5, {5280, 5280}, {120, 5280}, plain, 1},
        };
        for (const Expected& expected : lines) {
            // Renders each line widget on its own into an image of its size.
            QImage drawn(expected.line->size(), QImage::Format_RGB32);
            expected.line->render(&drawn);
            // The colour at a point of the dialog, in pixels; none outside the line's widget.
            const auto at = [&](QPoint inDialog) {
                const QPoint inLine = expected.line->mapFromParent(inDialog);
                // A point outside the widget gives an invalid QColor, which never equals an
                // expected colour.
                return drawn.valid(inLine) ? QColor(drawn.pixel(inLine)) : QColor();
            };
            // At 96 dpi, 3360 twips become 224 pixels.
            const QPoint from = units::toPixels(m_scene->metrics, QPointF(expected.from));
            const QPoint to = units::toPixels(m_scene->metrics, QPointF(expected.to));
            // across is the unit step perpendicular to the line: along x for a vertical line,
            // along y for a horizontal one.
            const QPoint across = from.x() == to.x() ? QPoint(1, 0) : QPoint(0, 1);
            const QPoint middle = (from + to) / 2;
            // For width 5, half is 2: pixels 2 either side of the middle must be coloured and
            // pixels 3 away must not, so the band is exactly five pixels across. For width 1 only
            // the middle pixel is checked.
            const int half = expected.width / 2;
            QCOMPARE(at(from), expected.colour);
            QCOMPARE(at(to), expected.colour);
            QCOMPARE(at(middle - across * half), expected.colour);
            QCOMPARE(at(middle + across * half), expected.colour);
            QVERIFY(at(middle - across * (half + 1)) != expected.colour);
            QVERIFY(at(middle + across * (half + 1)) != expected.colour);
            QCOMPARE(expected.line->focusPolicy(), Qt::NoFocus);
        }
        // The thick lines show in the dialog: sample the middle of the red one.
        const QImage shot = m_dialog->grab().toImage();
        // 4320 twips is midway between 3360 and 5280.
        const QPoint middle = units::toPixels(m_scene->metrics, QPointF(5280, 4320));
        // The grab is in device pixels, so the point is scaled by the device pixel ratio before it
        // is sampled.
        QCOMPARE(QColor(shot.pixel((QPointF(middle) * shot.devicePixelRatio()).toPoint())),
                 QColor(255, 0, 0));
    }

    void focusStartsInText1AndFollowsTheTabOrder() {
        // Focus only settles once the window is active.
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        frmSettings& d = *m_dialog;
        QCOMPARE(QApplication::focusWidget(), d.Text1);
        // Ten Tabs visit every control in this order, and the last one wraps back to Text1.
        const QList<QWidget*> order = {d.Text2,    d.Command1, d.Drive1,   d.Dir1,     d.File1,
                                       d.Command2, d.Text3,    d.Command4, d.Command5, d.Text1};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void listsStartAtTheCurrentFolder() {
        // The scene's current folder holds notes.txt, three bitmaps and a sub folder.
        const QString current = QDir::currentPath();
        QCOMPARE(m_dialog->Dir1->path(), current);
        QCOMPARE(m_dialog->File1->path(), current);
        QVERIFY2(QFile::exists(current + "/notes.txt") &&
                     m_dialog->File1->findItems("notes.txt", Qt::MatchExactly).isEmpty(),
                 "only bitmaps are listed");
        QStringList listed;
        for (int row = 0; row < m_dialog->File1->count(); ++row)
            listed.append(m_dialog->File1->item(row)->text());
        // The names are sorted ignoring case: byte order would put SMALL.BMP first. Upper-case
        // extensions are listed too.
        QCOMPARE(listed, (QStringList{"broken.bmp", "photo.bmp", "SMALL.BMP"}));
        QVERIFY(m_dialog->File1->fileName().isEmpty());
        // The drive shown is the one that holds the current folder, as driveOf chooses it.
        QCOMPARE(m_dialog->Drive1->drive(),
                 filebrowser::driveOf(current, m_dialog->Drive1->drives()));
        QCOMPARE(m_dialog->Drive1->drives().first(), QString("/"));
        QCOMPARE(m_dialog->Text3->text(), QString("Boss"));
        QVERIFY(m_scene->messages.messages.isEmpty());
    }

    void foldersOpenByDoubleClickOrEnter() {
        FolderList* folders = m_dialog->Dir1;
        const QString current = QDir::currentPath();
        QListWidgetItem* sub = nullptr;
        QListWidgetItem* own = nullptr;
        // Finds the rows for the sub folder and the current folder by their stored paths.
        for (int row = 0; row < folders->count(); ++row) {
            if (FolderList::pathOf(folders->item(row)) == current + "/sub")
                sub = folders->item(row);
            if (FolderList::pathOf(folders->item(row)) == current)
                own = folders->item(row);
        }
        QVERIFY(sub && own);
        QCOMPARE(FolderList::pathOf(folders->item(0)), QString("/"));

        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {},
                          folders->visualItemRect(sub).center());
        QCOMPARE(folders->path(), current); // a single click only selects
        // A double-click opens the folder, and the file list follows it into sub, where inner.bmp
        // is the only file.
        SettingsScene::doubleClick(folders, sub);
        QCOMPARE(folders->path(), current + "/sub");
        QCOMPARE(m_dialog->File1->path(), current + "/sub");
        QCOMPARE(m_dialog->File1->count(), 1);
        QCOMPARE(m_dialog->File1->item(0)->text(), QString("inner.bmp"));

        folders->setFocus();
        folders->setCurrentRow(folders->count() - 2); // the parent, just above the open folder
        // Enter on a row opens it the way a double-click does, and the file list is back to three
        // files.
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(folders->path(), current);
        QCOMPARE(m_dialog->File1->count(), 3);

        // setPath refuses a missing folder, returns false and keeps the current one.
        QVERIFY(!folders->setPath(current + "/missing"));
        QCOMPARE(folders->path(), current);
    }

    void unreadableDriveFallsBackThenReports() {
        // Builds its own dialog around FolderAtMessage, so it can read the lists at the moment the
        // error shows.
        FolderAtMessage messages;
        frmSettings dialog(m_scene->target, messages, m_scene->folders, m_scene->metrics);
        messages.dialog = &dialog;
        const QString vanished = QDir::currentPath() + "/unplugged";
        // One drive in the list is a folder that does not exist.
        dialog.Drive1->setDrives({"/", vanished});

        // Choosing that drive falls back to the root for drive, folders and files, and a critical
        // "Error reading drive." is reported.
        dialog.Drive1->setDrive(vanished);
        QCOMPARE(dialog.Drive1->drive(), QString("/"));
        QCOMPARE(dialog.Dir1->path(), QString("/"));
        QCOMPARE(dialog.File1->path(), QString("/"));
        QCOMPARE(
            messages.recorded.messages,
            (QList<RecordedMessage>{{"Error reading drive.", "Error:", MessageIcon::Critical}}));
        QCOMPARE(messages.folderSeen, QString("/")); // the lists had fallen back before the message
    }

    void previewReadsHeightThenWidth() {
        // photo.bmp is 200 x 150 pixels. Label1 shows the height, 150 x 15 = 2250 twips, and
        // Label2 the width, 200 x 15 = 3000.
        clickFile("photo.bmp");
        QCOMPARE(m_dialog->File1->fileName(), QString("photo.bmp"));
        QCOMPARE(m_dialog->Label1->text(), QString("2250"));
        QCOMPARE(m_dialog->Label2->text(), QString("3000"));
        QCOMPARE(m_dialog->Image1->size(), QSize(200, 150));
        QCOMPARE(m_dialog->Image1->pos(), m_dialog->Command2->pos()); // top-left corner stays

        QTest::keyClick(m_dialog->File1, Qt::Key_Down); // keys select too
        QCOMPARE(m_dialog->File1->fileName(), QString("SMALL.BMP"));
        // SMALL.BMP gives 300 and 600 twips, that is 20 pixels high and 40 wide.
        QCOMPARE(m_dialog->Label1->text(), QString("300"));
        QCOMPARE(m_dialog->Label2->text(), QString("600"));
        // Choosing a file only previews it; the target is not asked to load a picture.
        QCOMPARE(m_scene->target.getPictureCalls, 0);
    }

    void setImageWithoutSelectionWritesNothing() {
        // With nothing selected, Set Image only shows kNoPicture.
        m_dialog->Command2->click();
        QCOMPARE(m_scene->messages.messages, QList<RecordedMessage>{kNoPicture});
        // Nor straight after a change of folder, which leaves no file selected.
        clickFile("photo.bmp");
        // Changing folder clears the selection, so the second click also only reports.
        QVERIFY(m_dialog->Dir1->setPath(QDir::currentPath() + "/sub"));
        QVERIFY(m_dialog->File1->fileName().isEmpty());
        m_dialog->Command2->click();
        QCOMPARE(m_scene->messages.messages, (QList<RecordedMessage>{kNoPicture, kNoPicture}));
        // No settings file was written.
        QVERIFY(QDir(m_scene->programFolder.path()).isEmpty());
        QCOMPARE(m_scene->target.getPictureCalls, 0);
    }

    void doubleClickSetsThePictureAtOnce() {
        QListWidgetItem* photo = fileItem("photo.bmp");
        QVERIFY(photo);
        // A double-click previews the file and sets it in one step.
        SettingsScene::doubleClick(m_dialog->File1, photo);
        QCOMPARE(m_dialog->Label1->text(), QString("2250"));
        QCOMPARE(m_scene->target.getPictureCalls, 1);
        const QString path = QDir::currentPath() + "/photo.bmp";
        // The target reads the path back once.
        QCOMPARE(m_scene->target.picturePathRead, std::optional<QString>(path));
        const QString folder = m_scene->programFolder.path();
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"PICDIM.DAT", "PICNAM.DAT"}));
        // PICNAM.DAT holds the full path in quotes. PICDIM.DAT holds the width and then the
        // height, in twips, each line ending in CRLF.
        QCOMPARE(m_scene->programFile("PICNAM.DAT"), "\"" + path.toLatin1() + "\"\r\n");
        QCOMPARE(m_scene->programFile("PICDIM.DAT"), QByteArray("3000\r\n2250\r\n"));
        QVERIFY(m_scene->messages.messages.isEmpty());
        // Setting the picture does not touch the timer while the dialog stays open.
        QCOMPARE(m_scene->target.timerChanges,
                 0); // the target stays still while the dialog is open
        QVERIFY(m_dialog->isVisible());
    }

    void unloadableBitmapKeepsThePreviousPreview() {
        clickFile("broken.bmp");
        // The labels show the preview's current size, not the file's. With nothing loaded, Image1
        // keeps its laid-out 153 x 113 pixels, which are 2295 x 1695 twips.
        QCOMPARE(m_dialog->Label1->text(), QString("1695"));
        QCOMPARE(m_dialog->Label2->text(), QString("2295"));
        QVERIFY(m_dialog->Image1->pixmap().isNull());
        // Set Image still writes the broken file, with those preview dimensions.
        m_dialog->Command2->click();
        const QString path = QDir::currentPath() + "/broken.bmp";
        QCOMPARE(m_scene->programFile("PICNAM.DAT"), "\"" + path.toLatin1() + "\"\r\n");
        QCOMPARE(m_scene->programFile("PICDIM.DAT"), QByteArray("2295\r\n1695\r\n"));
        QCOMPARE(m_scene->target.getPictureCalls, 1);

        clickFile("SMALL.BMP");
        // After SMALL.BMP, choosing broken.bmp keeps its 40 x 20 preview and labels, and Set Image
        // writes 600 and 300.
        clickFile("broken.bmp");
        QCOMPARE(m_dialog->Label1->text(), QString("300"));
        QCOMPARE(m_dialog->Label2->text(), QString("600"));
        QCOMPARE(m_dialog->Image1->size(), QSize(40, 20));
        m_dialog->Command2->click();
        QCOMPARE(m_scene->programFile("PICDIM.DAT"), QByteArray("600\r\n300\r\n"));
        QVERIFY(m_scene->messages.messages.isEmpty());

        // Bad bitmaps: an enormous stated size, a negative width, a header size that is none.
        QByteArray reallyBig = bmptest::bitmapFile(bmptest::testPicture(), {});
        QByteArray badWidth = reallyBig;
        QByteArray badHeaderSize = reallyBig;
        // 3,000,000 x 3,000,000 is far beyond any reasonable picture.
        bmptest::put32(reallyBig, bmptest::kWidth, 3'000'000);
        bmptest::put32(reallyBig, bmptest::kHeight, 3'000'000);
        // The width field stored as the unsigned form of -7.
        bmptest::put32(badWidth, bmptest::kWidth, quint32(-7));
        // Offset 14 is the info header's size field, and it is set to a size no real header has.
        bmptest::put32(badHeaderSize, 14, 1000);
        const QList<std::pair<QString, QByteArray>> badBitmaps{
            {"reallybig.bmp", reallyBig},
            {"badwidth.bmp", badWidth},
            {"badheadersize.bmp", badHeaderSize}};
        for (const auto& [name, bytes] : badBitmaps) {
            writeRaw(QDir::currentPath() + "/" + name, bytes);
            // setPath on the same folder refreshes the list so the new file shows.
            QVERIFY(m_dialog->File1->setPath(QDir::currentPath()));
            clickFile(name);
            // Each bad file leaves the 40 x 20 preview and its labels untouched.
            QCOMPARE(m_dialog->Label1->text(), QString("300"));
            QCOMPARE(m_dialog->Image1->size(), QSize(40, 20));
        }
    }

    void pathsInAnyScriptAndPathsThatCannotBeReadBack() {
        const QString cyrillic = QDir::currentPath() + QString::fromUtf8("/Фото");
        QVERIFY(QDir().mkdir(cyrillic));
        SettingsScene::writeBitmap(cyrillic + QString::fromUtf8("/кот.bmp"), 4, 4);
        // A quote or a line break in the name cannot be written as one quoted line and read back.
        // Set Image therefore reports kNoPicture for each and writes nothing.
        SettingsScene::writeBitmap(QDir::currentPath() + "/say \"cheese\".bmp", 4, 4);
        SettingsScene::writeBitmap(QDir::currentPath() + "/two\nlines.bmp", 4, 4);
        // Reopens the dialog so its lists include the new files.
        m_dialog = m_scene->openDialog();
        for (const QString name : {"say \"cheese\".bmp", "two\nlines.bmp"}) {
            clickFile(name);
            m_dialog->Command2->click();
        }
        QCOMPARE(m_scene->messages.messages, (QList<RecordedMessage>{kNoPicture, kNoPicture}));
        QVERIFY(QDir(m_scene->programFolder.path()).isEmpty());
        QCOMPARE(m_scene->target.getPictureCalls, 0);

        QVERIFY(m_dialog->Dir1->setPath(cyrillic));
        clickFile(QString::fromUtf8("кот.bmp"));
        m_dialog->Command2->click();
        const QString path = cyrillic + QString::fromUtf8("/кот.bmp");
        // A path in any script is stored as UTF-8 inside the quotes, and the target reads the same
        // path back.
        QCOMPARE(m_scene->programFile("PICNAM.DAT"), "\"" + path.toUtf8() + "\"\r\n");
        QCOMPARE(m_scene->target.picturePathRead, std::optional<QString>(path));
    }

    void writesNeitherFolderTakesAreReportedAsFailed() {
        // "plain" is a file, so neither the program folder nor the player folder beneath it can be
        // made.
        writeRaw(m_scene->playerHome.filePath("plain"), "x");
        m_scene->folders.program = m_scene->playerHome.filePath("plain/program");
        m_scene->folders.player = m_scene->playerHome.filePath("plain/deskwreck");
        m_dialog = m_scene->openDialog();
        m_dialog->Text3->setText("Lost");
        // Set Caption and then Set Image each fail, giving two messages: caption.dat first, then
        // PICNAM.DAT.
        m_dialog->Command4->click();
        clickFile("photo.bmp");
        m_dialog->Command2->click();
        const QList<RecordedMessage>& shown = m_scene->messages.messages;
        QCOMPARE(shown.size(), 2);
        for (const auto& [message, file] :
             {std::pair{shown[0], "caption.dat"}, std::pair{shown[1], "PICNAM.DAT"}}) {
            QCOMPARE(message.title, QString("Error:"));
            QCOMPARE(message.icon, MessageIcon::Critical);
            // Each message has four lines: the file, a second line not checked, the program folder
            // with its reason after ": ", and the player folder that could not be made.
            const QStringList lines = message.text.split('\n');
            QCOMPARE(lines.size(), 4);
            QCOMPARE(lines[0], QString("Unable to save %1.").arg(file));
            QVERIFY2(lines[2].startsWith(m_scene->folders.program + ": "), qPrintable(lines[2]));
            QCOMPARE(lines[3], m_scene->folders.player + ": the folder cannot be made");
        }
        // Nothing was kept, so the target is not asked to read anything back.
        QCOMPARE(m_scene->target.getCaptionCalls, 0);
        QCOMPARE(m_scene->target.getPictureCalls, 0);
        // The target keeps its old caption.
        QCOMPARE(m_scene->target.caption, QString("Boss"));
    }

    void setCaptionByButtonAndByEnter() {
        m_dialog->Text3->setText("Hello, world");
        m_dialog->Command4->click();
        // The caption is stored quoted, with CRLF. It is confirmed by a message with no icon, and
        // the target reads it back once.
        QCOMPARE(m_scene->programFile("caption.dat"), QByteArray("\"Hello, world\"\r\n"));
        QCOMPARE(m_scene->messages.messages,
                 (QList<RecordedMessage>{
                     {"Caption Set: Hello, world", "Caption Set", MessageIcon::None}}));
        QCOMPARE(m_scene->target.getCaptionCalls, 1);
        QCOMPARE(m_scene->target.caption, QString("Hello, world"));

        m_scene->messages.messages.clear();
        m_dialog->Text3->setFocus();
        m_dialog->Text3->setText("Boss 2");
        // Enter in Text3 does what Command4 does, so the target reads the caption a second time.
        QTest::keyClick(m_dialog->Text3, Qt::Key_Return);
        QCOMPARE(m_scene->programFile("caption.dat"), QByteArray("\"Boss 2\"\r\n"));
        QCOMPARE(
            m_scene->messages.messages,
            (QList<RecordedMessage>{{"Caption Set: Boss 2", "Caption Set", MessageIcon::None}}));
        QCOMPARE(m_scene->target.getCaptionCalls, 2);
        QCOMPARE(m_dialog->Text3->text(), QString("Boss 2"));
        // Enter pressed no button of the dialog and left it open with the target still stopped.
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_scene->target.getPictureCalls, 0);
        QCOMPARE(m_scene->target.timerChanges, 0);
    }

    void emptyCaptionAndTheTypingLimit() {
        m_dialog->Text3->clear();
        m_dialog->Command4->click();
        // An empty caption is still written, as a pair of quotes, and the target's caption becomes
        // empty.
        QCOMPARE(m_scene->programFile("caption.dat"), QByteArray("\"\"\r\n"));
        QCOMPARE(m_scene->messages.messages,
                 (QList<RecordedMessage>{{"Caption Set: ", "Caption Set", MessageIcon::None}}));
        QCOMPARE(m_scene->target.caption, QString());

        m_dialog->Text3->setFocus();
        // 30 characters typed and 26 kept; the last four are dropped.
        QTest::keyClicks(m_dialog->Text3, "abcdefghijklmnopqrstuvwxyz0123");
        QCOMPARE(m_dialog->Text3->text(), QString("abcdefghijklmnopqrstuvwxyz"));
    }

    // The limit is on typing only: a longer caption, from a hand-edited caption.dat, shows and is
    // set whole, and typing adds nothing until the caption is back within 26 characters.
    void longCaptionStaysWholeButTypingStopsAt26() {
        // The caption is 34 characters, longer than the typing limit.
        const QString longCaption("A caption of thirty-four letters!!");
        m_scene->target.caption = longCaption;
        m_dialog = m_scene->openDialog();
        QCOMPARE(m_dialog->Text3->text(), longCaption);
        m_dialog->Command4->click();
        QCOMPARE(m_scene->programFile("caption.dat"), "\"" + longCaption.toLatin1() + "\"\r\n");
        QCOMPARE(m_scene->messages.messages.last().text, "Caption Set: " + longCaption);

        m_dialog->Text3->setFocus();
        // An insertion into text already over the limit is refused whole.
        m_dialog->Text3->setCursorPosition(2);
        QTest::keyClicks(m_dialog->Text3, "long ");
        QCOMPARE(m_dialog->Text3->text(), longCaption);
        QTest::keyClick(m_dialog->Text3, Qt::Key_Return);
        QCOMPARE(m_scene->programFile("caption.dat"), "\"" + longCaption.toLatin1() + "\"\r\n");
        QTest::keyClick(m_dialog->Text3, Qt::Key_End);
        // 34 - 10 = 24 characters remain, so only "12" of "1234" fits before 26 is reached.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(m_dialog->Text3, Qt::Key_Backspace);
        QTest::keyClicks(m_dialog->Text3, "1234");
        QCOMPARE(m_dialog->Text3->text(), QString("A caption of thirty-four12"));
    }

    void everyWayOutRestartsTimer1() {
        // exec() shows the dialog itself, so it is hidden first.
        m_dialog->hide();
        frmSettings* dialog = m_dialog.get();
        // The click is queued to run once exec() has started its own event loop.
        QTimer::singleShot(0, dialog, [dialog] { dialog->Command5->click(); });
        // Close accepts the dialog, enables Timer1 and makes exactly one timer change.
        QCOMPARE(dialog->exec(), int(QDialog::Accepted));
        QVERIFY(m_scene->target.timer1Enabled);
        QCOMPARE(m_scene->target.timerChanges, 1);
        QVERIFY(!dialog->isVisible());

        // The title bar's close box restarts it too.
        m_scene->target.timer1Enabled = false;
        auto again = m_scene->openDialog();
        QVERIFY(again->close());
        QVERIFY(m_scene->target.timer1Enabled);
        QVERIFY(!again->isVisible());

        // Esc is no way out: there is no Cancel, and what was being typed stays.
        auto third = m_scene->openDialog();
        // Escape in Text1, in Text3 and on the dialog itself leaves it open, keeps the text and
        // changes no timer.
        const int changes = m_scene->target.timerChanges;
        QTest::keyClicks(third->Text1, "half typed");
        QTest::keyClick(third->Text1, Qt::Key_Escape);
        third->Text3->setFocus();
        QTest::keyClick(third->Text3, Qt::Key_Escape);
        QTest::keyClick(third.get(), Qt::Key_Escape);
        QVERIFY(third->isVisible());
        QCOMPARE(third->Text1->text(), QString("half typed"));
        QCOMPARE(m_scene->target.timerChanges, changes);
    }

    void reopeningShowsTheTargetsCurrentCaption() {
        // Sets a caption and closes. The next dialog reads the target's new caption but starts
        // with no preview, labels or selection.
        clickFile("photo.bmp");
        m_dialog->Text3->setText("Changed");
        m_dialog->Command4->click();
        m_dialog->Command5->click();
        m_dialog.reset();

        m_dialog = m_scene->openDialog();
        QCOMPARE(m_dialog->Text3->text(), QString("Changed"));
        QVERIFY(m_dialog->Image1->pixmap().isNull());
        QVERIFY(m_dialog->Label1->text().isEmpty() && m_dialog->Label2->text().isEmpty());
        QVERIFY(m_dialog->File1->fileName().isEmpty());
    }

  private:
    // Returns the first exact match, or null if there is none.
    QListWidgetItem* fileItem(const QString& name) const {
        const QList<QListWidgetItem*> found = m_dialog->File1->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Clicks the centre of the item, so the selection goes through the list's mouse handling as a
    // user's click would.
    void clickFile(const QString& name) {
        QListWidgetItem* item = fileItem(name);
        QVERIFY2(item, qPrintable(name));
        QTest::mouseClick(m_dialog->File1->viewport(), Qt::LeftButton, {},
                          m_dialog->File1->visualItemRect(item).center());
    }

    // The scene outlives the dialog, which is built from its members; cleanup resets them in that
    // order.
    std::unique_ptr<SettingsScene> m_scene;
    std::unique_ptr<frmSettings> m_dialog;
};

// The dialog needs widgets, so a full application is created.
QTEST_MAIN(SettingsDialogTest)
#include "test_settings_dialog.moc"
