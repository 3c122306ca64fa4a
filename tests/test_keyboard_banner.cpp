// Keys typed on the target and the banner strip: weapons with their sounds, marks and
// launchers, the speed keys and their clamps, Space clearing the target and the score,
// Backspace holding the target still while the settings dialog is open, the banner's frames,
// and the banner's click opening the browser.
#include "support/PlayFieldFixture.h"

#include "settings/frmSettings.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

class KeyboardBannerTest : public QObject {
    Q_OBJECT

  private slots:
    // Each test gets a fresh fixture whose play field is loaded and shown.
    void init() {
        f = std::make_unique<PlayFieldFixture>();
        range().Form_Load();
        range().show();
        QVERIFY(QTest::qWaitForWindowExposed(&range()));
        // Keys act only when the target has focus, as keysNeedTheTargetsFocus shows.
        range().Picture1->setFocus();
        // Drops the sound calls made while loading, so each test sees only its own.
        f->sound.calls.clear();
    }

    // Destroys the fixture and its play field before the next init.
    void cleanup() { f.reset(); }

    void weaponKeysChangeSoundMarkAndLauncher() {
        const char* sounds[] = {"dart.wav", "love.wav", "shoot.wav", "succ.wav"};
        // Both tables are indexed by weapon minus one: key '1' gives dart.wav and launcher 9, key
        // '4' gives succ.wav and launcher 6.
        const std::int16_t launchers[] = {9, 8, 5, 6};
        for (int weapon = 1; weapon <= 4; ++weapon) {
            f->sound.calls.clear();
            type(char('0' + weapon));
            const QString sound = QString::fromLatin1(sounds[weapon - 1]);
            // Each weapon key closes the current sound before opening its own, so it makes two
            // calls.
            QCOMPARE(f->sound.calls.size(), 2);
            QVERIFY(f->sound.calls[0].startsWith(QStringLiteral("close ")));
            QCOMPARE(f->sound.calls[1], "open " + sound);
            QCOMPARE(range().state().weaponType, std::int16_t(weapon));
            QCOMPARE(range().state().gunImage, launchers[weapon - 1]);
            // The half-width is left for the next pointer move to correct.
            QCOMPARE(range().state().gunHalfWidth, std::int16_t(588));
            f->sound.calls.clear();
            // A left click on the desktop at twips 9000, 6000 plays the open sound and then
            // records a prev call on it.
            range().Form_MouseDown(1, 0, 9000, 6000);
            QCOMPARE(f->sound.calls, (QStringList{"play " + sound, "prev " + sound}));
        }
    }

    void kissesTwiceReopensTheSoundTwice() {
        type('2');
        type('2');
        // Choosing the same weapon again still closes and reopens its sound. The first close is of
        // shoot.wav, weapon 3's sound, which the load left open.
        QCOMPARE(f->sound.calls, (QStringList{"close shoot.wav", "open love.wav", "close love.wav",
                                              "open love.wav"}));
        QCOMPARE(range().state().weaponType, std::int16_t(2));
        // Darts hang from the shot point with no offset; kisses are pulled up and left.
        type('1');
        const QImage before = range().backing().copy();
        range().Form_MouseDown(1, 0, 9000, 6000);
        const QRect changed = changedPixels(before, range().backing());
        QVERIFY(!changed.isEmpty());
        // The dart's mark must lie within the 79-by-46 box starting at the shot point, so nothing
        // is drawn above or left of it.
        QVERIFY(QRect(600, 400, 79, 46).contains(changed));
    }

    void deadAndPlainKeys() {
        range().Label3->setText(QStringLiteral("untouched"));
        // Keys 5 and 6 change no label, weapon or sound.
        type('5');
        type('6');
        QCOMPARE(range().Label3->text(), QStringLiteral("untouched"));
        QCOMPARE(range().state().weaponType, std::int16_t(3));
        QVERIFY(f->sound.calls.isEmpty());
        type('a');
        // 'a' and Return rewrite the speed label with the current speed.
        QCOMPARE(range().Label3->text(), QStringLiteral("Speed: 20"));
        range().Label3->setText(QStringLiteral("untouched"));
        QTest::keyClick(range().Picture1, Qt::Key_Return);
        QCOMPARE(range().Label3->text(), QStringLiteral("Speed: 20"));
        // '+' is not a speed key: interval and score stay as they were.
        type('+');
        QCOMPARE(range().Timer1.interval(), 1000);
        QCOMPARE(range().state().score, std::int16_t(0));
    }

    void speedKeysThroughRealEvents() {
        // '=' takes 50 ms off the interval; the first press leaves the label at 20, and the second
        // shows 21.
        type('=');
        QCOMPARE(range().Timer1.interval(), 950);
        QCOMPARE(range().Label3->text(), QStringLiteral("Speed: 20"));
        type('=');
        QCOMPARE(range().Label3->text(), QStringLiteral("Speed: 21"));
        for (int i = 0; i < 30; ++i)
            type('=');
        // Thirty more presses clamp the interval at 1 ms and the label at 30.
        QCOMPARE(range().Timer1.interval(), 1);
        QCOMPARE(range().Label3->text(), QStringLiteral("Speed: 30"));
        type('-');
        // '-' adds 50 ms: 1 becomes 51.
        QCOMPARE(range().Timer1.interval(), 51);
        QCOMPARE(range().Label3->text(), QStringLiteral("Speed: 29"));
        for (int i = 0; i < 80; ++i)
            type('-');
        // Eighty presses clamp at 3000 ms and speed 0, and the timer keeps running.
        QCOMPARE(range().Timer1.interval(), 3000);
        QCOMPARE(range().Label3->text(), QStringLiteral("Speed: 0"));
        QVERIFY(range().Timer1.isActive());
    }

    void spaceClearsTheTargetAndTheScore() {
        // Stopping Timer1 keeps the target still between clicks; 23 hits at 100 each make 2,300,
        // shown with a thousands separator.
        range().Timer1.stop();
        for (int i = 0; i < 23; ++i)
            range().Picture1_MouseDown(1, 0, 1500, 1500);
        QCOMPARE(range().Label1->text(), QStringLiteral("Score: 2,300"));
        const QImage desktopWithMark = [&] {
            range().Form_MouseDown(1, 0, 9000, 6000);
            return range().backing().copy();
        }();
        QVERIFY(!range().Picture1->grab().toImage().isNull());
        // Space resets score and interval but keeps weapon 3.
        type(' ');
        QCOMPARE(range().Label1->text(), QStringLiteral("Score: 0"));
        QCOMPARE(range().Timer1.interval(), 1000);
        QCOMPARE(range().state().weaponType, std::int16_t(3));
        // The target shows its photograph again; the desktop keeps its mark.
        const QImage shown =
            range().Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage photo = range().Picture1->picture().convertToFormat(QImage::Format_RGB32);
        // Compares every seventh pixel over the first 200 by 200.
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 200; x += 7)
                QCOMPARE(shown.pixel(x, y), photo.pixel(x, y));
        QCOMPARE(range().backing(), desktopWithMark);
    }

    void keysNeedTheTargetsFocus() {
        range().Picture1->clearFocus();
        // Keys sent to the form rather than the target change nothing.
        QTest::keyClick(&range(), '=');
        QTest::keyClick(&range(), '1');
        QCOMPARE(range().Timer1.interval(), 1000);
        QCOMPARE(range().state().weaponType, std::int16_t(3));
    }

    void backspaceStopsTheTargetUntilClose() {
        range().Label2->setText(QStringLiteral("Bob"));
        bool wasStopped = false;
        QString captionInDialog;
        // The dialog is modal, so keyClick returns only once it closes; this callback runs inside
        // its event loop and closes it through Command5.
        QTimer::singleShot(50, this, [&] {
            auto* dialog = qobject_cast<frmSettings*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            wasStopped = !range().Timer1.isActive();
            captionInDialog = dialog->Text3->text();
            QTest::mouseClick(dialog->Command5, Qt::LeftButton);
        });
        range().Label3->setText(QStringLiteral("untouched"));
        QTest::keyClick(range().Picture1, Qt::Key_Backspace);
        QVERIFY(wasStopped);
        QCOMPARE(captionInDialog, QStringLiteral("Bob"));
        // Closing the dialog restarts the timer and rewrites the speed label.
        QVERIFY(range().Timer1.isActive());
        QCOMPARE(range().Label3->text(), QStringLiteral("Speed: 20"));
    }

    void bannerTurnsWithPauses() {
        // With Timer2 stopped, only the explicit Timer2_Timer calls below turn the banner.
        range().Timer2.stop();
        const QImage& shown = range().Picture4->surface();
        // Frame 1, drawn by the load while the play field was hidden, left nothing when it showed.
        QImage blank(shown.size(), shown.format());
        blank.fill(range().Picture4->palette().color(QPalette::Window));
        QCOMPARE(shown, blank);
        // Each frame shows its bitmap exactly (as much as the box holds), whatever form the list
        // keeps it in.
        const auto bitmap = [&](int frame) {
            return QImage(QStringLiteral(":/imagelist2/%1.bmp").arg(frame))
                .copy(shown.rect())
                .convertToFormat(QImage::Format_RGB32);
        };
        // One tick moves frame 1 to 2 at 100 ms; three more reach frame 5 with a 2000 ms pause,
        // and twelve more wrap back to frame 1 at 100 ms.
        range().Timer2_Timer();
        QCOMPARE(range().state().bannerFrame, std::int16_t(2));
        QCOMPARE(range().Timer2.interval(), 100);
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), bitmap(2));
        for (int i = 0; i < 3; ++i)
            range().Timer2_Timer();
        QCOMPARE(range().state().bannerFrame, std::int16_t(5));
        QCOMPARE(range().Timer2.interval(), 2000);
        for (int i = 0; i < 12; ++i)
            range().Timer2_Timer();
        QCOMPARE(range().state().bannerFrame, std::int16_t(1));
        QCOMPARE(range().Timer2.interval(), 100);
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), bitmap(1));
    }

    void bannerClickOpensTheBrowser() {
        BannerBox* banner = range().Picture4;
        const QString address = QStringLiteral("http://www.deskwreck.example/");
        QStringList& started = f->browser.addresses;
        // A right click opens the browser too: the first address comes from it.
        QTest::mouseClick(banner, Qt::RightButton);
        QTest::mousePress(banner, Qt::LeftButton);
        QCOMPARE(started, QStringList{address}); // a press alone is no click
        QTest::mouseRelease(banner, Qt::LeftButton);
        QCOMPARE(started, (QStringList{address, address}));
        // A press dragged off the box and released there is no click.
        QTest::mousePress(banner, Qt::LeftButton);
        // The release lands 5 pixels beyond the box's right edge.
        QTest::mouseRelease(banner, Qt::LeftButton, {}, QPoint(banner->width() + 5, 5));
        QCOMPARE(started.size(), 2);
        // A double click is one click and a double click: press, release, double click, release.
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            started.clear();
            QTest::mouseClick(banner, button);
            QTest::mouseDClick(banner, button);
            QTest::mouseRelease(banner, button);
            QCOMPARE(started, QStringList{address});
        }
        // Clicks never end the program or raise a message.
        QCOMPARE(f->programEnd.ends, 0);
        QVERIFY(f->messages.messages.isEmpty());
    }

    void bannerClickWithoutBrowserShowsTheMessage() {
        // A browser that fails to start gives one critical message and leaves the score alone.
        f->browser.succeeds = false;
        QTest::mouseClick(range().Picture4, Qt::LeftButton);
        QCOMPARE(
            f->messages.messages,
            (QList<RecordedMessage>{
                {QStringLiteral(
                     "An error was encountered while attempting to execute Internet Explorer."),
                 QStringLiteral("Error:"), MessageIcon::Critical}}));
        QCOMPARE(range().state().score, std::int16_t(0));
    }

  private:
    // Keys go to Picture1, the widget that must hold focus.
    void type(char key) { QTest::keyClick(f->range->Picture1, key); }
    // Valid only between init and cleanup, while the fixture exists.
    frmRange& range() const { return *f->range; }
    std::unique_ptr<PlayFieldFixture> f;
};

QTEST_MAIN(KeyboardBannerTest)
#include "test_keyboard_banner.moc"
