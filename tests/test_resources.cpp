// The pictures and sounds the game ships: every image's size, depth and background; the mask
// colour never blending into a mark's edge; the banner's three scenes; the waves' format, length
// and instant attack; and the committed files being exactly what the generator makes.

#include "resources/BannerAddress.h"
#include "support/FolderBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

// The mask colour as a QRgb: opaque, with only blue at full strength. pixelsNear counts the same
// colour as QColor(0, 0, 255). Every comparison ORs the pixel with 0xff000000 first, so stored
// alpha never matters.
constexpr QRgb kMask = 0xff0000ff;

// Every resource path is built from the DESKWRECK_SOURCE_DIR environment variable, so each test
// reads the files in the source tree rather than a copy.
QString resourcePath(const QString& name) {
    return qEnvironmentVariable("DESKWRECK_SOURCE_DIR") + QStringLiteral("/resources/") + name;
}

// There is no bounds check, so the caller must make sure that at + 4 lies within bytes. loadBmp
// ensures this by refusing files shorter than 54 bytes.
quint32 le32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 le16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Keeps the header's own width, height and bit depth apart from the decoded image. That way a test
// can check how the file is stored, for example 8 bits for image 1, even though the image is
// always converted to 32-bit.
struct Bmp {
    int width = 0, height = 0, bitsPerPixel = 0;
    QImage image;
};

// A file shorter than the 54-byte headers, or one without the "BM" signature, gives zeros and a
// null image. Otherwise the width, height and bit depth are read at offsets 18, 22 and 28 of the
// BMP header. The whole file is then decoded by Qt and converted to RGB32, so pixel() returns one
// format whatever the stored depth.
Bmp loadBmp(const QString& name) {
    const QByteArray bytes = readAll(resourcePath(name));
    Bmp bmp;
    if (bytes.size() < 54 || !bytes.startsWith("BM"))
        return bmp;
    bmp.width = int(le32(bytes, 18));
    bmp.height = int(le32(bytes, 22));
    bmp.bitsPerPixel = le16(bytes, 28);
    bmp.image = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
    return bmp;
}

// The four corner pixels, used to check the background colour. For a 79 x 46 image they are (0,0),
// (78,0), (0,45) and (78,45).
QList<QPoint> corners(const QImage& image) {
    return {{0, 0},
            {image.width() - 1, 0},
            {0, image.height() - 1},
            {image.width() - 1, image.height() - 1}};
}

// Coordinates outside the image count as not mask, so touchesMask can look past the border without
// checking first.
bool isMask(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           (image.pixel(x, y) | 0xff000000) == kMask;
}

// Only the four neighbours that share an edge count. A pixel whose only mask neighbour is diagonal
// is not on the mask's edge.
bool touchesMask(const QImage& image, int x, int y) {
    return isMask(image, x - 1, y) || isMask(image, x + 1, y) || isMask(image, x, y - 1) ||
           isMask(image, x, y + 1);
}

// How much bluer than grey a colour is.
int blueness(QRgb c) {
    // Pure mask blue scores 255, white and any grey score 0, and (100, 100, 230) scores 130.
    return qBlue(c) - (qRed(c) + qGreen(c)) / 2;
}

// Whether p is, within a few levels, q mixed with a fair share of the mask's blue.
bool isBlueMixOf(QRgb p, QRgb q) {
    // d is the step from the neighbour q to the pixel p in each channel.
    const double d[3] = {double(qRed(p) - qRed(q)), double(qGreen(p) - qGreen(q)),
                         double(qBlue(p) - qBlue(q))};
    // toBlue is the step from q all the way to the mask colour (0, 0, 255). A blend of q with the
    // mask lies somewhere along it.
    const double toBlue[3] = {double(-qRed(q)), double(-qGreen(q)), double(255 - qBlue(q))};
    // span is the squared length of that step. Colours within 60 levels of the mask are refused,
    // so t is never divided out of a tiny span.
    const double span = toBlue[0] * toBlue[0] + toBlue[1] * toBlue[1] + toBlue[2] * toBlue[2];
    if (span < 60 * 60)
        return false;
    // t is the projection of d onto toBlue. 0 means p equals q and 1 means p is pure mask.
    // Example: q = (200, 100, 0) and p = (100, 50, 128) give span 115025 and dot product 57640, so
    // t is about 0.50, a half-and-half blend.
    const double t = (d[0] * toBlue[0] + d[1] * toBlue[1] + d[2] * toBlue[2]) / span;
    double residual = 0;
    for (int i = 0; i < 3; ++i)
        residual = std::max(residual, std::abs(d[i] - t * toBlue[i]));
    // A blend needs at least a 20% pull towards blue, and every channel must stay within 16 levels
    // of that straight line. In the example above the residual is under 1 level, so it passes.
    return t >= 0.2 && residual <= 16;
}

// Each channel must be within 16 levels, the same tolerance as the residual in isBlueMixOf.
bool isNear(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16 &&
           std::abs(qBlue(a) - qBlue(b)) <= 16;
}

// Shape pixels on the mask's edge that look mixed with the mask: mostly blue outright, or an
// inner neighbour's colour pulled towards blue while no inner neighbour has their own colour.
int blueFringePixels(const QImage& image) {
    // Counts fringe pixels; 0 means no mark in the image blends into the mask.
    int fringe = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Skips mask pixels, and shape pixels with no mask pixel beside them. Only the
            // outermost ring of each mark is judged.
            if (isMask(image, x, y) || !touchesMask(image, x, y))
                continue;
            const QRgb p = image.pixel(x, y);
            bool mixed = false, shapeColour = false;
            // Compares only against inner shape pixels in the 3 x 3 block, meaning neighbours that
            // neither are mask nor touch it. The pixel itself never qualifies, because it touches
            // the mask.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height() ||
                        isMask(image, nx, ny) || touchesMask(image, nx, ny))
                        continue;
                    const QRgb q = image.pixel(nx, ny);
                    mixed = mixed || isBlueMixOf(p, q);
                    shapeColour = shapeColour || isNear(p, q);
                }
            // A ring pixel counts if it is strongly blue on its own. It also counts if it looks
            // like a blend of some inner neighbour with blue while matching none of them. A ring
            // pixel that repeats an inner colour is treated as a sharp edge.
            if (blueness(p) > 120 || (mixed && !shapeColour))
                ++fringe;
        }
    }
    return fringe;
}

// Builds the smallest rectangle holding every pure white pixel by uniting one-pixel rectangles. An
// image with no white gives a null QRect.
QRect whiteBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xff000000) == 0xffffffff)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Counts pixels whose three channels all lie within tolerance of colour; a tolerance of 0 means an
// exact match. Alpha is ignored.
int pixelsNear(const QImage& image, QColor colour, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += std::abs(qRed(c) - colour.red()) <= tolerance &&
                     std::abs(qGreen(c) - colour.green()) <= tolerance &&
                     std::abs(qBlue(c) - colour.blue()) <= tolerance;
        }
    return count;
}

// Counts exact white only. The shades between white and blue along a segment's edge are left out.
int whitePixels(const QImage& image) {
    return pixelsNear(image, Qt::white, 0);
}

// The raw file bytes, plus the 16-bit samples that follow the header.
struct Wave {
    QByteArray bytes;
    QList<qint16> samples;
};

// Assumes the canonical 44-byte header with the samples straight after it;
// waves_arePcmAndStartAtOnce checks that layout field by field. Each byte pair from offset 44 on
// is read as a signed little-endian sample, and an odd trailing byte is dropped.
Wave loadWave(const QString& name) {
    Wave wave;
    wave.bytes = readAll(resourcePath(QStringLiteral("sounds/") + name));
    for (int at = 44; at + 1 < wave.bytes.size(); at += 2)
        wave.samples.append(qint16(le16(wave.bytes, at)));
    return wave;
}

// The exact set of relative paths the generator must write and the tree must hold: 9 + 16 + 4 + 5
// + 6 = 40 files.
QStringList generatedFiles() {
    QStringList names;
    for (int i = 1; i <= 9; ++i)
        names << QStringLiteral("imagelist1/%1.bmp").arg(i);
    for (int i = 1; i <= 16; ++i)
        names << QStringLiteral("imagelist2/%1.bmp").arg(i);
    names << QStringList{"target.bmp", "start/splash.bmp", "start/dart.bmp",
                         "start/suctiondart.bmp"};
    for (const char* wave : {"shoot", "dart", "love", "succ", "guit"})
        names << QStringLiteral("sounds/%1.wav").arg(QLatin1String(wave));
    for (int size : {16, 32, 48, 64, 128, 256})
        names << QStringLiteral("icons/%1x%1/deskwreck.png").arg(size);
    return names;
}

} // namespace

class ResourcesTest : public QObject {
    Q_OBJECT

  private slots:
    // Images 1 to 4 each have their own size, and images 5 to 9 are 100 x 100. Only image 1 is
    // stored at 8 bits per pixel; the others use 24.
    void imageList1_hasItsSizesDepthsMaskAndCleanEdges_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bits");
        const QSize launcher(100, 100);
        const QList<QSize> sizes = {{79, 46}, {84, 40}, {74, 68}, {80, 80}, launcher,
                                    launcher, launcher, launcher, launcher};
        for (int i = 1; i <= 9; ++i)
            QTest::addRow("image %d", i) << i << sizes[i - 1] << (i == 1 ? 8 : 24);
    }

    // Image 7 is the blank one, the mask alone; the others' marks never blend with the mask.
    void imageList1_hasItsSizesDepthsMaskAndCleanEdges() {
        QFETCH(int, index);
        QFETCH(QSize, size);
        QFETCH(int, bits);
        const Bmp bmp = loadBmp(QStringLiteral("imagelist1/%1.bmp").arg(index));
        QVERIFY(!bmp.image.isNull());
        // Both the header's size and the decoded size are compared, so a header that disagrees
        // with its pixel data fails.
        QCOMPARE(QSize(bmp.width, bmp.height), size);
        QCOMPARE(bmp.bitsPerPixel, bits);
        QCOMPARE(bmp.image.size(), size);
        // Every corner must be mask, so each mark sits inside a mask border.
        for (QPoint corner : corners(bmp.image))
            QCOMPARE(bmp.image.pixel(corner) | 0xff000000, kMask);
        // Image 7 must be mask throughout. Any other image must leave more than a tenth of its
        // area to the mark.
        const int maskPixels = pixelsNear(bmp.image, QColor(0, 0, 255), 0);
        if (index == 7)
            QCOMPARE(maskPixels, 100 * 100);
        else
            QVERIFY(maskPixels < size.width() * size.height() * 9 / 10);
        QCOMPARE(blueFringePixels(bmp.image), 0);
    }

    // A control case: it shows that blueFringePixels does catch a blended edge, so the zero count
    // in the test above means something.
    void fringeCheck_catchesAMarkBlendedIntoTheMask() {
        // The same bullet hole, its edge mixed half and half with the mask, as a smoothing filter
        // would leave it.
        const QImage clean = loadBmp(QStringLiteral("imagelist1/3.bmp")).image;
        QImage fringed = clean;
        for (int y = 0; y < clean.height(); ++y)
            for (int x = 0; x < clean.width(); ++x)
                if (!isMask(clean, x, y) && touchesMask(clean, x, y)) {
                    const QRgb c = clean.pixel(x, y);
                    // Moves each ring pixel halfway towards (0, 0, 255): red and green are halved,
                    // and blue is averaged with 255.
                    fringed.setPixel(x, y, qRgb(qRed(c) / 2, qGreen(c) / 2, (qBlue(c) + 255) / 2));
                }
        QVERIFY(blueFringePixels(fringed) > 100);
    }

    void bannerFrames_areWhiteSegmentsOnBlue() {
        // All 16 banner frames are 468 x 60, stored at 24 bits, with mask corners and more than
        // 200 white pixels.
        for (int i = 1; i <= 16; ++i) {
            const Bmp bmp = loadBmp(QStringLiteral("imagelist2/%1.bmp").arg(i));
            QCOMPARE(QSize(bmp.width, bmp.height), QSize(468, 60));
            QCOMPARE(bmp.bitsPerPixel, 24);
            for (QPoint corner : corners(bmp.image))
                QCOMPARE(bmp.image.pixel(corner) | 0xff000000, kMask);
            QVERIFY(whitePixels(bmp.image) > 200);
            // Only white, blue and the shades between them.
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 468; ++x) {
                    const QRgb c = bmp.image.pixel(x, y);
                    // A pixel passes only with blue at 255 and red equal to green. That covers the
                    // mask, white and every even blend between them. A pixel such as (10, 20, 255)
                    // fails, and its colour and place are reported.
                    if (qRed(c) != qGreen(c) || qBlue(c) != 255)
                        QFAIL(qPrintable(QStringLiteral("frame %1 has %2 at %3, %4")
                                             .arg(QString::number(i), QColor(c).name(),
                                                  QString::number(x), QString::number(y))));
                }
        }
    }

    void bannerFrames_playTheirThreeScenes() {
        // The null image at index 0 makes frames[i] hold file i.bmp.
        QList<QImage> frames{QImage()};
        for (int i = 1; i <= 16; ++i)
            frames.append(loadBmp(QStringLiteral("imagelist2/%1.bmp").arg(i)).image);
        // The white grows with each frame through 1 to 5, 6 to 11 and 12 to 14, one build-up per
        // scene.
        for (int i = 2; i <= 5; ++i)
            QVERIFY2(whitePixels(frames[i]) > whitePixels(frames[i - 1]),
                     qPrintable(QString::number(i)));
        for (int i = 7; i <= 11; ++i)
            QVERIFY2(whitePixels(frames[i]) > whitePixels(frames[i - 1]),
                     qPrintable(QString::number(i)));
        QVERIFY(whitePixels(frames[13]) > whitePixels(frames[12]));
        QVERIFY(whitePixels(frames[14]) > whitePixels(frames[13]));
        // Frames 15 and 16 repeat frame 14, so the last phrase holds still.
        QCOMPARE(frames[15], frames[14]);
        QCOMPARE(frames[16], frames[14]);

        // Sliding in from the left, from the right, rising from the bottom.
        QVERIFY(whiteBounds(frames[1]).left() < 10 && whiteBounds(frames[1]).right() < 234);
        QVERIFY(whiteBounds(frames[6]).left() > 234 && whiteBounds(frames[6]).right() > 458);
        QVERIFY(whiteBounds(frames[12]).top() > 40 && whiteBounds(frames[12]).bottom() == 59);
        QVERIFY(whiteBounds(frames[13]).top() > 30);
        // The whole phrases stand clear of every edge.
        for (int i : {5, 11, 14})
            QVERIFY(QRect(2, 2, 464, 56).contains(whiteBounds(frames[i])));
    }

    void target_isAFigureOnBlueVioletAboveTheCaption() {
        const Bmp bmp = loadBmp(QStringLiteral("target.bmp"));
        QCOMPARE(QSize(bmp.width, bmp.height), QSize(213, 268));
        QCOMPARE(bmp.bitsPerPixel, 24);
        // The background colour, which all four corners must have exactly.
        const QColor background(78, 78, 255);
        for (QPoint corner : corners(bmp.image))
            QCOMPARE(QColor(bmp.image.pixel(corner)), background);
        // The caption covers the bottom rows: nothing of the figure is drawn there.
        QCOMPARE(pixelsNear(bmp.image.copy(0, 251, 213, 17), background, 0), 213 * 17);
        QVERIFY(pixelsNear(bmp.image, QColor(226, 204, 160), 30) > 1000); // beige shirt
        QVERIFY(pixelsNear(bmp.image, QColor(52, 74, 150), 30) > 1000);   // blue trousers
    }

    // Each row gives a picture's full size and the top-left part of it that is shown.
    void startPictures_keepTheirSubjectInTheShownPart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("splash") << "start/splash.bmp" << QSize(64, 64) << QSize(49, 57);
        QTest::newRow("dart") << "start/dart.bmp" << QSize(106, 69) << QSize(97, 57);
        QTest::newRow("suction dart") << "start/suctiondart.bmp" << QSize(62, 36) << QSize(57, 33);
    }

    void startPictures_keepTheirSubjectInTheShownPart() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QSize, shown);
        const Bmp bmp = loadBmp(name);
        QCOMPARE(QSize(bmp.width, bmp.height), size);
        QCOMPARE(bmp.bitsPerPixel, 24);
        const QColor black(0, 0, 0);
        const int all = size.width() * size.height(), visible = shown.width() * shown.height();
        // Black pixels in the whole picture minus black pixels in the shown part must equal the
        // area outside that part, so everything outside is black. For splash that is 4096 - 2793 =
        // 1303 pixels.
        QCOMPARE(pixelsNear(bmp.image, black, 0) -
                     pixelsNear(bmp.image.copy(QRect({0, 0}, shown)), black, 0),
                 all - visible);
        // The picture must not be mostly black either, so the shown part holds a subject.
        QVERIFY(pixelsNear(bmp.image, black, 0) < all * 9 / 10);
    }

    // Each icon size has a transparent corner and an opaque centre.
    void icons_comeInEverySize() {
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const QImage icon(resourcePath(QStringLiteral("icons/%1x%1/deskwreck.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        }
    }

    void waves_arePcmAndStartAtOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("shortest");
        QTest::addColumn<double>("longest");
        // The four short effects last 0.1 to 0.6 seconds; guit.wav lasts 2 to 8 seconds.
        for (const char* shot : {"shoot.wav", "dart.wav", "love.wav", "succ.wav"})
            QTest::newRow(shot) << shot << 0.1 << 0.6;
        QTest::newRow("guit.wav") << "guit.wav" << 2.0 << 8.0;
    }

    void waves_arePcmAndStartAtOnce() {
        QFETCH(QString, name);
        QFETCH(double, shortest);
        QFETCH(double, longest);
        const Wave wave = loadWave(name);
        const QByteArray& b = wave.bytes;
        QVERIFY(b.size() > 44);
        QCOMPARE(b.mid(0, 4), QByteArray("RIFF"));
        // The RIFF size is the file length minus the 8 bytes of its own tag and size field.
        QCOMPARE(le32(b, 4), quint32(b.size() - 8));
        QCOMPARE(b.mid(8, 8), QByteArray("WAVEfmt "));
        // The fmt chunk is exactly 16 bytes, which makes the data chunk start at byte 36, as
        // loadWave assumes.
        QCOMPARE(le32(b, 16), 16u);
        QCOMPARE(le16(b, 20), quint16(1)); // PCM
        QCOMPARE(le16(b, 22), quint16(1)); // mono
        // The sample rate is 44100 Hz. The byte rate is 88200, which is 44100 two-byte mono frames
        // per second, and the block size is 2.
        QCOMPARE(le32(b, 24), 44100u);
        QCOMPARE(le32(b, 28), 88200u);
        QCOMPARE(le16(b, 32), quint16(2));
        QCOMPARE(le16(b, 34), quint16(16));
        QCOMPARE(b.mid(36, 4), QByteArray("data"));
        // The data size is the whole rest of the file, so no other chunk follows the samples.
        QCOMPARE(le32(b, 40), quint32(b.size() - 44));

        // Duration comes from the sample count: 22050 samples is 0.5 seconds.
        const double seconds = double(wave.samples.size()) / 44100.0;
        QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString::number(seconds)));
        int attack = 0;
        // The first 64 samples, about 1.45 ms at 44100 Hz, must exceed 8000 in magnitude, so the
        // sound is loud from its very start.
        for (int i = 0; i < 64; ++i)
            attack = std::max(attack, std::abs(int(wave.samples[i])));
        QVERIFY2(attack > 8000, qPrintable(QString::number(attack)));
        QVERIFY(std::abs(int(wave.samples.last())) < 100); // ends without a click
    }

    void bannerAddress_isTheReservedExampleSite() {
        QCOMPARE(QByteArray(kBannerAddress), QByteArray("http://www.deskwreck.example/"));
    }

    // Runs the generator into a fresh temporary folder, with a contact-sheet path as its second
    // argument, and allows up to 120 seconds.
    void committedFiles_areWhatTheGeneratorMakes() {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess generator;
        generator.start(QStringLiteral(MAKE_RESOURCES_PATH),
                        {out.path(), out.filePath(QStringLiteral("sheet/contact-sheet.png"))});
        QVERIFY(generator.waitForFinished(120000));
        QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
        QCOMPARE(generator.exitCode(), 0);

        QStringList made;
        // Gathers every file written, relative to the output folder, and drops the contact sheet.
        // The rest must match generatedFiles exactly, so both a missing and an extra output fail.
        for (QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            made << QDir(out.path()).relativeFilePath(it.next());
        made.removeAll(QStringLiteral("sheet/contact-sheet.png"));
        made.sort();
        QStringList expected = generatedFiles();
        expected.sort();
        QCOMPARE(made, expected);
        for (const QString& name : expected) {
            const QByteArray committed = readAll(resourcePath(name));
            // An empty read or the "<missing>" text counts as an absent committed file.
            QVERIFY2(!committed.isEmpty() && committed != "<missing>", qPrintable(name));
            // The committed file must equal the generated one byte for byte.
            QVERIFY2(committed == readAll(out.filePath(name)),
                     qPrintable(name + QStringLiteral(
                                           " differs from the generator's; run make resources")));
        }
        QCOMPARE(QImage(out.filePath(QStringLiteral("sheet/contact-sheet.png"))).isNull(), false);
    }
};

// No widgets are made, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(ResourcesTest)
#include "test_resources.moc"
