// The real sound output over OpenAL Soft, heard through its wave driver: a played file reaches
// the mix whole, from its first sample, soon after "play", and is over when it ends; shots fired
// 50 ms apart overlap, the first one not cut short; "close" and stopAll silence within a few
// milliseconds; the start screen's music and the play field's shot sound play at once; an idle
// device rests, but not under a playing sound; float and stereo waves play; missing and broken
// files only mean silence and the next good file plays; with no device every call is a quiet
// no-op, and the sound stays open for a device found later. What is heard is measured, not bit
// patterns: a mixer may end a sound by holding its last level and fading it out.
#include "components/MMControl.h"
#include "components/OpenAlSoundOutput.h"
#include "support/SoundCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace soundtest;

namespace {

// How long after "play" the sound may start in the mix: a few mixer periods, with room for a
// busy machine.
constexpr int kLatencyMs = 150;

// How long a stopped sound may take to fall silent.
constexpr int kStopFadeMs = 5;

std::size_t samplesIn(qint64 ms) {
    return static_cast<std::size_t>(ms * kRate / 1000);
}

void openSound(MMControl& control, const QString& path) {
    control.setFileName(path);
    control.setCommand("open");
}

} // namespace

class TestSoundOutput : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (qEnvironmentVariableIsSet("DESKWRECK_SOUND_CHILD"))
            return; // the parent chose this run's device
        // Mono 16-bit at the waves' own rate, undithered: the mix holds the waves' samples exactly.
        m_mixPath = path("mix.wav");
        const QString config = QStringLiteral("drivers = wave\nfrequency = 44100\nchannels = mono\n"
                                              "sample-type = int16\ndither = false\n"
                                              "output-limiter = false\nperiod_size = 256\n"
                                              "periods = 3\n[wave]\nfile = %1\n")
                                   .arg(m_mixPath);
        QVERIFY(writeFile(path("alsoft.conf"), config.toUtf8()));
        qputenv("ALSOFT_CONF", QFile::encodeName(path("alsoft.conf")));
    }

    void playReachesTheMixFromTheFirstSample() {
        const auto shot = noise(kRate * 3 / 10, 1);
        QVERIFY(writePcm16(path("shoot.wav"), shot));
        auto output = std::make_unique<OpenAlSoundOutput>();
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        const SoundOutput::Handle handle = output->open(path("shoot.wav"));
        QVERIFY(handle != 0);
        QVERIFY(output->hasDevice());
        const qint64 playedAt = sinceOpen.elapsed();
        output->play(handle);
        QTest::qWait(500);

        auto mix = mixOf(output);
        const auto at = find(mix, shot);
        QVERIFY(at.has_value());
        QVERIFY2(*at <= samplesIn(playedAt + kLatencyMs), qPrintable(QString::number(*at)));
        QVERIFY(subtract(mix, shot, *at));
        QVERIFY(silent(mix, 0, {endOf(shot, *at)}));
    }

    void shotsInQuickSuccessionOverlap() {
        const auto shot = noise(kRate * 3 / 10, 2);
        QVERIFY(writePcm16(path("dart.wav"), shot));
        auto output = std::make_unique<OpenAlSoundOutput>();
        {
            MMControl control(*output);
            openSound(control, path("dart.wav"));
            QVERIFY(control.isOpen());
            for (int shotNumber = 0; shotNumber < 3; ++shotNumber) {
                control.setCommand("play");
                control.setCommand("prev");
                QTest::qWait(50);
            }
            QTest::qWait(500);
        }

        // Three whole copies, each a little after the one before, and nothing else.
        auto mix = mixOf(output);
        std::size_t previous = 0;
        std::vector<Ending> endings;
        for (int shotNumber = 0; shotNumber < 3; ++shotNumber) {
            const auto at = find(mix, shot, previous);
            QVERIFY2(at.has_value(), qPrintable(QString("shot %1").arg(shotNumber)));
            if (shotNumber > 0) {
                QVERIFY(*at > previous);
                QVERIFY(*at - previous <= samplesIn(50 + kLatencyMs));
            }
            QVERIFY(subtract(mix, shot, *at));
            endings.push_back(endOf(shot, *at));
            previous = *at;
        }
        QVERIFY(silent(mix, 0, endings));
    }

    void closeStopsTheSound() {
        const auto music = noise(kRate, 3);
        QVERIFY(writePcm16(path("guit.wav"), music));
        auto output = std::make_unique<OpenAlSoundOutput>();
        {
            MMControl control(*output);
            openSound(control, path("guit.wav"));
            control.setCommand("play");
            QTest::qWait(150);
            control.setCommand("close");
            QVERIFY(!control.isOpen());
            QTest::qWait(400);
        }

        const auto mix = mixOf(output);
        const auto at = find(mix, music);
        QVERIFY(at.has_value());
        const std::size_t heard = samplesIn(100);
        QVERIFY(std::equal(music.begin(), music.begin() + heard, mix.begin() + *at));
        const std::size_t stoppedBy = *at + samplesIn(150 + kLatencyMs);
        QVERIFY(mix.size() > stoppedBy + samplesIn(100));
        QVERIFY(silent(mix, stoppedBy));
    }

    void stopAllSilencesEveryControl() {
        const auto music = noise(kRate, 4);
        const auto shot = noise(kRate, 5);
        QVERIFY(writePcm16(path("guit.wav"), music));
        QVERIFY(writePcm16(path("love.wav"), shot));
        auto output = std::make_unique<OpenAlSoundOutput>();
        {
            MMControl startScreen(*output);
            MMControl playField(*output);
            openSound(startScreen, path("guit.wav"));
            openSound(playField, path("love.wav"));
            startScreen.setCommand("play");
            QTest::qWait(50);
            playField.setCommand("play");
            QTest::qWait(100);
            output->stopAll();
            QTest::qWait(400);
        }

        // Both began and played sample for sample until the stop, which silenced both together
        // within a few milliseconds (OpenAL Soft 1.24 fades a stopped sound over 64 samples).
        const auto mix = mixOf(output);
        const auto musicAt = find(mix, music);
        QVERIFY(musicAt.has_value());
        const std::size_t stoppedBy = *musicAt + samplesIn(150 + kLatencyMs);
        QVERIFY(mix.size() > stoppedBy + samplesIn(100));
        const auto upToMixEnd = [&](const std::vector<std::int16_t>& sound, std::size_t at) {
            return std::vector<std::int16_t>(
                sound.begin(), sound.begin() + std::min(sound.size(), mix.size() - at));
        };
        auto unstopped = mix; // less both sounds as they would have gone on
        QVERIFY(subtract(unstopped, upToMixEnd(music, *musicAt), *musicAt));
        const auto shotAt = find(unstopped, shot);
        QVERIFY(shotAt.has_value());
        QVERIFY(*shotAt > *musicAt);
        QVERIFY(subtract(unstopped, upToMixEnd(shot, *shotAt), *shotAt));
        const auto stop =
            static_cast<std::size_t>(std::find_if(unstopped.begin() + *musicAt, unstopped.end(),
                                                  [](auto s) { return s != 0; }) -
                                     unstopped.begin());
        QVERIFY(stop > *shotAt);
        QVERIFY2(stop <= stoppedBy, qPrintable(QString::number(stop)));
        QVERIFY(silent(mix, stop + samplesIn(kStopFadeMs)));
    }

    void musicAndShotSoundPlayTogether() {
        const auto music = noise(kRate * 8 / 10, 6);
        const auto shot = noise(kRate / 5, 7);
        QVERIFY(writePcm16(path("guit.wav"), music));
        QVERIFY(writePcm16(path("shoot.wav"), shot));
        auto output = std::make_unique<OpenAlSoundOutput>();
        {
            MMControl startScreen(*output);
            openSound(startScreen, path("guit.wav"));
            startScreen.setCommand("play");
            QTest::qWait(100);
            MMControl playField(*output);
            openSound(playField, path("shoot.wav"));
            QTest::qWait(100);
            playField.setCommand("play");
            playField.setCommand("prev");
            QTest::qWait(900);
        }

        auto mix = mixOf(output);
        const auto musicAt = find(mix, music);
        QVERIFY(musicAt.has_value());
        QVERIFY(subtract(mix, music, *musicAt));
        const auto shotAt = find(mix, shot);
        QVERIFY(shotAt.has_value());
        QVERIFY(*shotAt > *musicAt);
        QVERIFY(subtract(mix, shot, *shotAt));
        QVERIFY(silent(mix, 0, {endOf(music, *musicAt), endOf(shot, *shotAt)}));
    }

    // An idle device rests, but never under a sound still playing, and the next shot wakes it.
    void idleDeviceRestsOnlyWhenNothingPlays() {
        const auto longSound = noise(kRate * 2, 12);
        QVERIFY(writePcm16(path("long.wav"), longSound));
        const auto shot = noise(kRate / 5, 13);
        QVERIFY(writePcm16(path("succ.wav"), shot));
        auto output = std::make_unique<OpenAlSoundOutput>();
        const SoundOutput::Handle music = output->open(path("long.wav"));
        const SoundOutput::Handle succ = output->open(path("succ.wav"));
        QVERIFY(music != 0 && succ != 0);
        output->play(music);
        QTest::qWait(1800);
        QVERIFY(!output->isResting());
        QTRY_VERIFY_WITH_TIMEOUT(output->isResting(), 5000);
        QVERIFY(output->hasDevice());
        output->play(succ);
        QVERIFY(!output->isResting());
        QTest::qWait(500);

        // Waking starts the wave driver's file afresh (OpenAL Soft 1.24's keeps what it wrote
        // before the rest: the long sound, whole). The shot comes whole, after the silence that a
        // sound server just started may drop, and nothing else is heard.
        auto mix = mixOf(output);
        std::vector<Ending> endings;
        if (const auto longAt = find(mix, longSound)) {
            QVERIFY(subtract(mix, longSound, *longAt));
            endings.push_back(endOf(longSound, *longAt));
        }
        const auto at = find(mix, shot);
        QVERIFY(at.has_value());
        QVERIFY2(*at >= 256, qPrintable(QString::number(*at))); // more than a period of silence
        QVERIFY(subtract(mix, shot, *at));
        endings.push_back(endOf(shot, *at));
        QVERIFY(silent(mix, 0, endings));
    }

    void floatAndStereoWavesPlay() {
        const auto shot = noise(kRate / 5, 8);
        QVERIFY(writeFloat(path("float.wav"), shot));
        // The same signal on both sides: the mono mix holds the sum of the two.
        const auto side = noise(kRate / 5, 9);
        std::vector<std::int16_t> stereo;
        std::vector<std::int16_t> sum;
        for (std::int16_t sample : side) {
            stereo.insert(stereo.end(), {sample, sample});
            sum.push_back(static_cast<std::int16_t>(2 * sample));
        }
        QVERIFY(writePcm16(path("stereo.wav"), stereo, 2));
        auto output = std::make_unique<OpenAlSoundOutput>();
        const SoundOutput::Handle floatWave = output->open(path("float.wav"));
        const SoundOutput::Handle stereoWave = output->open(path("stereo.wav"));
        QVERIFY(floatWave != 0);
        QVERIFY(stereoWave != 0);
        output->play(floatWave);
        QTest::qWait(300);
        output->play(stereoWave);
        QTest::qWait(400);

        auto mix = mixOf(output);
        const auto floatAt = find(mix, shot);
        QVERIFY(floatAt.has_value());
        QVERIFY(subtract(mix, shot, *floatAt));
        const auto stereoAt = find(mix, sum);
        QVERIFY(stereoAt.has_value());
        QVERIFY(subtract(mix, sum, *stereoAt));
        QVERIFY(silent(mix, 0, {endOf(shot, *floatAt), endOf(sum, *stereoAt)}));
    }

    void badFilesAreSilentAndTheNextGoodOpenWorks() {
        const auto shot = noise(kRate / 5, 10);
        QVERIFY(writePcm16(path("succ.wav"), shot));
        QVERIFY(writeFile(path("text.wav"), "This is not a sound.\r\n"));
        const QByteArray good = waveHeader(1, 1, kRate, 16, 200) + QByteArray(200, '\x10');
        QVERIFY(writeFile(path("truncated.wav"), good.left(20)));
        QVERIFY(writeFile(path("rate.wav"), waveHeader(1, 1, 2000000000, 16, 200) + good.mid(44)));
        QVERIFY(writeFile(path("channels.wav"), waveHeader(1, 200, kRate, 16, 200) + good.mid(44)));
        QVERIFY(writeFile(path("empty.wav"), waveHeader(1, 1, kRate, 16, 0)));
        QVERIFY(QDir(m_dir.path()).mkdir("folder.wav"));
        const QStringList bad{"missing.wav",  "text.wav",  "truncated.wav", "rate.wav",
                              "channels.wav", "empty.wav", "folder.wav"};

        auto output = std::make_unique<OpenAlSoundOutput>();
        {
            MMControl control(*output);
            for (const QString& name : bad) {
                openSound(control, path(name));
                QVERIFY2(!control.isOpen(), qPrintable(name));
                control.setCommand("play");
                control.setCommand("prev");
            }
            openSound(control, path("succ.wav"));
            QVERIFY(control.isOpen());
            control.setCommand("play");
            control.setCommand("prev");
            QTest::qWait(400);
            control.setCommand("close");
            control.setCommand("play");
            control.setCommand("close");
        }
        output->play(12345);
        output->rewind(12345);
        output->close(12345);

        auto mix = mixOf(output);
        const auto at = find(mix, shot);
        QVERIFY(at.has_value());
        QVERIFY(subtract(mix, shot, *at));
        QVERIFY(silent(mix, 0, {endOf(shot, *at)}));
    }

    void noDeviceIsSilentAndQuiet_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("pulseServer");
        QTest::newRow("no usable driver") << QByteArray("drivers = nosuchdriver\n") << QByteArray();
        // The sound server alone, so that no sound card of the machine's is found instead.
        QTest::newRow("sound server unreachable")
            << QByteArray("drivers = pulse\n") << QByteArray("unix:/nonexistent");
    }

    // OpenAL reads its settings once per process, so each case runs in a process of its own.
    void noDeviceIsSilentAndQuiet() {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, pulseServer);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DESKWRECK_SOUND_CHILD", "1");
        environment.remove("ALSOFT_CONF");
        environment.remove("ALSOFT_LOGLEVEL");
        if (!config.isEmpty()) {
            QVERIFY(writeFile(path("nodevice.conf"), config));
            environment.insert("ALSOFT_CONF", path("nodevice.conf"));
        }
        if (!pulseServer.isEmpty())
            environment.insert("PULSE_SERVER", QString::fromLatin1(pulseServer));

        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"withoutDevice"});
        QVERIFY(child.waitForFinished(15000));
        const QByteArray report = child.readAllStandardOutput();
        QVERIFY2(child.exitCode() == 0, report.constData());
        QCOMPARE(child.readAllStandardError(), QByteArray());
        QVERIFY2(report.contains("PASS   : SoundChild::withoutDevice"), report.constData());
    }

  public:
    // noDeviceIsSilentAndQuiet's check, run by SoundChild in a process of its own.
    void withoutDevice() {
        QVERIFY(writePcm16(path("shoot.wav"), noise(kRate / 10, 11)));
        OpenAlSoundOutput output;
        const SoundOutput::Handle handle = output.open(path("shoot.wav"));
        if (output.hasDevice())
            QSKIP("a sound device is present");
        // Kept open for a device found later; until then every call is a quiet no-op.
        QVERIFY(handle != 0);
        output.play(handle);
        output.rewind(handle);
        output.close(handle);
        output.stopAll();
        MMControl control(output);
        control.setFileName(path("shoot.wav"));
        for (const char* command : {"open", "play", "prev", "close", "open", "play"})
            control.setCommand(command);
        QVERIFY(control.isOpen());
        QVERIFY(!output.hasDevice());
    }

  private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The wave driver writes from its own thread until the device closes.
    std::vector<std::int16_t> mixOf(std::unique_ptr<OpenAlSoundOutput>& output) {
        output.reset();
        return readCapture(m_mixPath);
    }

    QTemporaryDir m_dir;
    QString m_mixPath;
};

// OpenAL reads its settings once per process: the child that noDeviceIsSilentAndQuiet starts runs
// withoutDevice alone.
class SoundChild : public QObject {
    Q_OBJECT

  private slots:
    void withoutDevice() {
        TestSoundOutput test;
        test.withoutDevice();
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("DESKWRECK_SOUND_CHILD")) {
        SoundChild child;
        return QTest::qExec(&child, argc, argv);
    }
    TestSoundOutput test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_sound_output.moc"
