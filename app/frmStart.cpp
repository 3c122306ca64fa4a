/*
 * Builds the start dialog, a fixed-size black window with Start and Exit buttons, pale yellow
 * instruction labels and four pictures, all placed in twips through the services' metrics. The
 * constructor only builds widgets. Form_Load, called separately, opens and plays the start music
 * and builds and loads the play field. Start shows that field full screen and closes the music, so
 * Form_Load must have run before Start is clicked, because the field does not exist until then.
 * Exit and the close box both end the program through the services' ProgramEnd, and Esc is
 * swallowed.
 */
#include "app/frmStart.h"

#include "components/MemoryPolicy.h"
#include "components/Placement.h"
#include "components/ProgramEnd.h"
#include "components/ProgramFolder.h"
#include "desktop/WindowRole.h"
#include "playfield/frmRange.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Background of every instruction label except the title, which sets its own yellow.
const QColor kPaleYellow(255, 255, 192);

} // namespace

frmStart::frmStart(const PlayFieldServices& services)
    : QDialog(nullptr, windowrole::fixedDialog()), MMControl1(services.sound),
      m_services(services) {
    const auto& metrics = services.metrics;
    setWindowTitle(QStringLiteral("Deskwreck!"));
    // Sizes are in twips and the metrics turn them into pixels: at 15 twips a pixel, 5940 by 6495
    // becomes 396 by 433.
    setFixedSize(metrics.toPixelsX(5940), metrics.toPixelsY(6495));
    setColours(this, Qt::black, Qt::white);

    OKButton = new QPushButton(QStringLiteral("Start"), this);
    OKButton->setFont(gameFont(9.75, true));
    OKButton->setDefault(true);
    placeInTwips(OKButton, metrics, 4680, 120, 1215, 375);
    Command1 = new QPushButton(QStringLiteral("Exit"), this);
    Command1->setFont(gameFont(9.75, true));
    placeInTwips(Command1, metrics, 4680, 600, 1215, 375);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    createInstructions();
    // Runs before createPictures, because the picture boxes are QLabels too and would otherwise be
    // shrunk along with the text labels.
    for (QLabel* label : findChildren<QLabel*>())
        shrinkToFit(label);
    createPictures(); // after the labels, so the pictures lie in front of them
    // Widgets created later stack above earlier ones, so the buttons are raised back over the
    // labels and pictures.
    OKButton->raise();
    Command1->raise();
    OKButton->setFocus();
    windowrole::frameFixedDialog(this);
}

frmStart::~frmStart() = default;

// Gives each instruction label the same bold font, colours and twip placement, and returns the
// label so a caller can restyle it.
QLabel* frmStart::addLabel(const QString& text, double left, double top, double width,
                           double height) {
    auto* label = new QLabel(text, this);
    label->setFont(gameFont(9.75, true));
    setColours(label, Qt::black, kPaleYellow);
    placeInTwips(label, m_services.metrics, left, top, width, height);
    return label;
}

void frmStart::createInstructions() {
    Label4 = addLabel(QStringLiteral("DESKWRECK!"), 120, 480, 4410, 405);
    // The title overrides the shared font and background with a larger size and pure yellow.
    Label4->setFont(gameFont(18, true));
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setColours(Label4, Qt::black, QColor(255, 255, 0));
    Label5 = addLabel(QStringLiteral("Deskwreck! can work with ANY .BMP photograph and caption "
                                     "that YOU supply!!"),
                      120, 1080, 4410, 525);
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label5->setWordWrap(true);

    // The unnamed labels are kept only as children of the dialog, which deletes them with itself.
    addLabel(QStringLiteral("- Left-Click to Fire."), 240, 3600, 2010, 285);
    addLabel(QStringLiteral("- 1=Darts"), 240, 3840, 1170, 285);
    addLabel(QStringLiteral("- 2=Kisses"), 240, 4080, 1170, 285);
    addLabel(QStringLiteral("- 3=Shotgun"), 240, 4320, 1290, 285);
    addLabel(QStringLiteral("- 4=Suction Cups"), 240, 4560, 1890, 285);
    addLabel(QStringLiteral("- Right-Click to Exit (QUICKLY)"), 2520, 3600, 3330, 285);
    addLabel(QStringLiteral("- Plus+/Minus-= Adjust Speed"), 2520, 3840, 3210, 285);
    addLabel(QStringLiteral("- <Spacebar>= Restart"), 2520, 4080, 2370, 285);
    addLabel(QStringLiteral("- Backspace = Options"), 2520, 4320, 2370, 285);
}

// Each picture is drawn unscaled from its top-left corner inside a box of the given twip size, on
// white.
void frmStart::createPictures() {
    auto addPicture = [this](const QString& resource, double left, double top, double width,
                             double height) {
        auto* box = new QLabel(this);
        box->setPixmap(QPixmap(resource));
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setColours(box, Qt::black, Qt::white);
        placeInTwips(box, m_services.metrics, left, top, width, height);
        return box;
    };
    // The same splash image appears twice, in opposite corners of the dialog.
    Picture2 = addPicture(QStringLiteral(":/start/splash.bmp"), 0, 0, 735, 855);
    Picture3 = addPicture(QStringLiteral(":/start/dart.bmp"), 4440, 1200, 1455, 855);
    Picture1 = addPicture(QStringLiteral(":/start/splash.bmp"), 5040, 2640, 735, 855);
    Picture4 = addPicture(QStringLiteral(":/start/suctiondart.bmp"), 1560, 3960, 855, 495);
}

// The sound file is opened before it is played. The play field is built here rather than in the
// constructor, so it loads after the start screen exists.
void frmStart::Form_Load() {
    MMControl1.setFileName(programFile(m_services.programFolder, QStringLiteral("guit.wav")));
    MMControl1.setCommand(QStringLiteral("open"));
    MMControl1.setCommand(QStringLiteral("play"));
    m_range = std::make_unique<frmRange>(m_services);
    m_range->Form_Load();
}

// The field is raised and activated so it takes the keyboard from the start dialog, and the focus
// goes to its Picture1.
void frmStart::OKButton_Click() {
    m_range->showFullScreen();
    m_range->raise();
    m_range->activateWindow();
    m_range->Picture1->setFocus();
    MMControl1.setCommand(QStringLiteral("close"));
    // The music is closed and the play field's load is done: what both freed goes back.
    memory::returnFreedPages();
}

void frmStart::Command1_Click() {
    m_services.programEnd.End();
}

void frmStart::keyPressEvent(QKeyEvent* event) {
    // Esc does nothing here; Enter still reaches the default button.
    if (event->key() == Qt::Key_Escape)
        return;
    // QDialog's own handling of Esc would reject and hide the dialog. Every other key is passed
    // on, so Enter still presses Start.
    QDialog::keyPressEvent(event);
}

// Accepting lets the window close, and the program then ends.
void frmStart::closeEvent(QCloseEvent* event) {
    event->accept();
    m_services.programEnd.End();
}
