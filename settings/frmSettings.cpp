/*
 * Builds the settings dialog in twips and wires its controls to handlers that check input, write
 * through settingsfiles, report failures and ask the target host to read the new values back. The
 * constructor creates the widgets, sets the tab order and connects signals, then runs Form_Load,
 * which fills the caption and points the drive, folder and file lists at the current folder with
 * their change signals blocked. Both ways out, Close and the title bar's close box, turn the
 * target's timer back on.
 */
#include "settings/frmSettings.h"

#include "components/EventArgs.h"
#include "components/Placement.h"
#include "desktop/DialogTitleBar.h"

#include "settings/PasswordChange.h"
#include "settings/SettingsRules.h"
#include "settings/TypingLimit.h"
#include "settings/files/SettingsFiles.h"

#include <QDir>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// The caption box accepts at most this many characters, through limitTyping.
constexpr int kCaptionLimit = 26;
// This is the code keyAscii reports for Enter, and it makes Text3 set the caption.
constexpr std::int16_t kEnter = 13;

} // namespace

frmSettings::frmSettings(TargetHost& target, MessageBox& messages,
                         const settingsfiles::SettingsFolders& folders,
                         const units::ScreenMetrics& metrics, QWidget* parent)
    : QDialog(parent), m_target(target), m_messages(messages), m_folders(folders),
      m_metrics(metrics) {
    setWindowTitle(QStringLiteral("Deskwreck! Settings"));
    // Only the title and close box are shown, and the dialog cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog is 5490 by 6705 twips, converted to pixels at the screen's metrics.
    setFixedSize(units::toPixels(m_metrics, 0, 0, 5490, 6705).size());

    // Created bottom to top: the lines lie under the preview, the preview under "Set Image".
    createPreviewBand();
    createPasswordFrame();
    createPictureFrame();
    createCaptionFrame();
    Command5 = new QPushButton(QStringLiteral("Close"), this);
    placeInTwips(Command5, m_metrics, 120, 6240, 1455, 375);
    for (QPushButton* button : {Command1, Command2, Command4, Command5}) {
        button->setFont(gameFont(9.75, true));
        // Enter in the caption box sets the caption and nothing else.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    arrangeTabOrder();
    connectHandlers();
    if (toolkitDrawsFrames())
        DialogTitleBar::install(this);
    // Form_Load runs after connectHandlers but blocks the lists' signals itself, so its setup does
    // not run the change handlers.
    Form_Load();
    Text1->setFocus();
}

void frmSettings::createPreviewBand() {
    // Every line is parented to the dialog and positioned in twips from the same metrics.
    const auto line = [this](QPoint from, QPoint to, QColor colour, int width) {
        return new DecorativeLine(m_metrics, from, to, colour, width, this);
    };
    const QColor defaultColour = palette().color(QPalette::WindowText);
    // Line5 and Line4 are the band's bottom and top edges at 5280 and 3360 twips. The three thick
    // coloured lines cross the band vertically.
    Line5 = line({5280, 5280}, {120, 5280}, defaultColour, 1);
    Line4 = line({5280, 3360}, {120, 3360}, defaultColour, 1);
    Line3 = line({1440, 3360}, {1440, 5280}, QColor(0, 255, 0), 5);
    Line2 = line({5280, 3360}, {5280, 5280}, QColor(255, 0, 0), 5);
    Line1 = line({3360, 3360}, {3360, 5280}, QColor(255, 255, 0), 5);

    // The preview sits at the band's top-left corner, where Command2, created next, lies over it.
    Image1 = new PreviewImage(m_metrics, {120, 3360}, this);
    Label1 = new QLabel(this);
    placeInTwips(Label1, m_metrics, 120, 3120, 975, 255);
    Label2 = new QLabel(this);
    placeInTwips(Label2, m_metrics, 1080, 3120, 975, 255);
    for (QLabel* label : {Label1, Label2})
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    Command2 = new QPushButton(QStringLiteral("Set Image"), this);
    placeInTwips(Command2, m_metrics, 120, 3360, 1695, 375);
}

void frmSettings::createPasswordFrame() {
    Frame1 = new QGroupBox(QStringLiteral("Password:"), this);
    placeInTwips(Frame1, m_metrics, 120, 120, 5175, 1215);
    Text1 = new QLineEdit(Frame1);
    placeInTwips(Text1, m_metrics, 2160, 240, 2655, 285);
    Text2 = new QLineEdit(Frame1);
    placeInTwips(Text2, m_metrics, 2160, 600, 2655, 285);
    showAsterisks(Text1);
    showAsterisks(Text2);
    Command1 = new QPushButton(QStringLiteral("Change"), Frame1);
    placeInTwips(Command1, m_metrics, 240, 360, 1335, 375);
    Label3 = new QLabel(
        QStringLiteral("To change your password, you must enter it in both boxes above."), Frame1);
    placeInTwips(Label3, m_metrics, 120, 960, 4815, 255);
    shrinkToFit(Label3);
}

void frmSettings::createPictureFrame() {
    Frame2 = new QGroupBox(QStringLiteral("Picture:"), this);
    placeInTwips(Frame2, m_metrics, 120, 1320, 5175, 1695);
    Drive1 = new DriveList(Frame2);
    placeInTwips(Drive1, m_metrics, 120, 240, 975, 315);
    Dir1 = new FolderList(Frame2);
    placeInTwips(Dir1, m_metrics, 1200, 240, 1815, 1215);
    File1 = new FileList(Frame2);
    placeInTwips(File1, m_metrics, 3120, 240, 1935, 1260);
}

void frmSettings::createCaptionFrame() {
    Frame3 = new QGroupBox(QStringLiteral("Caption:"), this);
    placeInTwips(Frame3, m_metrics, 0, 5400, 5295, 750);
    Command4 = new QPushButton(QStringLiteral("Set Caption"), Frame3);
    placeInTwips(Command4, m_metrics, 120, 240, 1695, 375);
    Text3 = new QLineEdit(Frame3);
    placeInTwips(Text3, m_metrics, 1920, 240, 3255, 285);
    // The event filter lets Enter in this box set the caption.
    limitTyping(Text3, kCaptionLimit);
    Text3->installEventFilter(this);
}

void frmSettings::arrangeTabOrder() {
    const QList<QWidget*> order = {Text1, Text2,    Command1, Drive1,   Dir1,
                                   File1, Command2, Text3,    Command4, Command5};
    // Each widget is linked to the one after it, starting from the second, so Tab runs from Text1
    // to Command5.
    for (qsizetype index = 1; index < order.size(); ++index)
        QWidget::setTabOrder(order[index - 1], order[index]);
}

void frmSettings::connectHandlers() {
    connect(Drive1, &DriveList::driveChanged, this, &frmSettings::Drive1_Change);
    connect(Dir1, &FolderList::pathChanged, this, &frmSettings::Dir1_Change);
    connect(File1, &FileList::fileClicked, this, &frmSettings::File1_Click);
    connect(File1, &FileList::fileDoubleClicked, this, &frmSettings::File1_DblClick);
    connect(Command1, &QPushButton::clicked, this, &frmSettings::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmSettings::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &frmSettings::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmSettings::Command5_Click);
}

bool frmSettings::eventFilter(QObject* watched, QEvent* event) {
    // The cast matches the KeyPress type just checked. Only keys keyAscii maps to a code reach
    // Text3_KeyPress.
    if (watched == Text3 && event->type() == QEvent::KeyPress) {
        if (auto KeyAscii = keyAscii(*static_cast<QKeyEvent*>(event)))
            Text3_KeyPress(*KeyAscii);
    }
    // Returning the base result rather than true lets Text3 still receive the key.
    return QDialog::eventFilter(watched, event); // the box always gets the key too
}

void frmSettings::Form_Load() {
    // The caption box opens on the target's current caption.
    setWholeText(Text3, m_target.TargetCaption());
    // The lists open on the process's current folder, without raising their change events.
    const QString current = QDir::currentPath();
    // The blockers last until Form_Load returns, so Drive1_Change and Dir1_Change do not fire
    // during setup.
    const QSignalBlocker driveBlocker(Drive1);
    const QSignalBlocker folderBlocker(Dir1);
    Drive1->setDrive(filebrowser::driveOf(current, Drive1->drives()));
    // If the current folder cannot be shown, the folder list falls back to the fallback drive.
    if (!Dir1->setPath(current))
        Dir1->setPath(QString::fromLatin1(filebrowser::kFallbackDrive));
    // File1 is set by hand because Dir1's pathChanged is blocked here.
    File1->setPath(Dir1->path());
}

void frmSettings::Drive1_Change() {
    if (Dir1->setPath(Drive1->drive()))
        return;
    // Raises the drive change once more, which moves the folder list to the fallback.
    Drive1->setDrive(QString::fromLatin1(filebrowser::kFallbackDrive));
    m_messages.show(QStringLiteral("Error reading drive."), QStringLiteral("Error:"),
                    MessageIcon::Critical);
}

void frmSettings::Dir1_Change() {
    File1->setPath(Dir1->path()); // a folder that cannot be listed leaves the list as it was
}

void frmSettings::File1_Click() {
    // The file under the list's current folder is loaded into the preview.
    Image1->load(settingsrules::fullPathOf(File1->path(), File1->fileName()));
    // Whether or not it loaded, the labels show the preview's size: height, then width.
    Label1->setText(QString::number(Image1->heightTwips()));
    Label2->setText(QString::number(Image1->widthTwips()));
}

void frmSettings::File1_DblClick() {
    Command2_Click();
}

void frmSettings::Command1_Click() {
    // Nothing is written when passwordAccepted rejects the two boxes.
    if (!passwordAccepted(Text1->text(), Text2->text())) {
        m_messages.show(QStringLiteral("Your password was not changed!  Try Again."),
                        QStringLiteral("Error"), MessageIcon::Critical);
        return;
    }
    // Each character draws noise from clockSeededRandom.
    const auto written = settingsfiles::writePassword(m_folders, Text1->text(), clockSeededRandom);
    // On a failed write, showWriteFailure replaces the confirmation.
    if (!written)
        return showWriteFailure(written);
    m_messages.show(QStringLiteral("Your password has been changed!"), QStringLiteral("OK"),
                    MessageIcon::None);
}

void frmSettings::Command2_Click() {
    const QString path = settingsrules::fullPathOf(File1->path(), File1->fileName());
    // A path holding a double quote or a line end would read back cut short.
    if (File1->fileName().isEmpty() || !settingsfiles::fitsQuotedLine(path)) {
        m_messages.show(QStringLiteral("Unable to select picture.  Please try again."),
                        QStringLiteral("Error:"), MessageIcon::Critical);
        return;
    }
    // The size of the bitmap last previewed; the bitmap itself is not loaded again here.
    const auto written = settingsfiles::writePicture(m_folders, path, float(Image1->widthTwips()),
                                                     float(Image1->heightTwips()));
    if (!written)
        return showWriteFailure(written);
    // The target rereads the picture only after a kept write.
    m_target.GetPicture();
}

void frmSettings::Command4_Click() {
    const QString caption = Text3->text();
    // The result is scoped to the if statement, and the caption is written exactly as typed.
    if (const auto written = settingsfiles::writeCaption(m_folders, caption); !written)
        return showWriteFailure(written);
    m_messages.show(QStringLiteral("Caption Set: ") + caption, QStringLiteral("Caption Set"),
                    MessageIcon::None);
    // The target reads the caption back from the file just stored.
    m_target.GetCaption();
}

void frmSettings::Text3_KeyPress(std::int16_t& KeyAscii) {
    // Any other key only passes through to the box.
    if (KeyAscii == kEnter)
        Command4_Click();
}

void frmSettings::Command5_Click() {
    // Turns the target's timer back on before closing. reject() does the same for the close box.
    m_target.SetTimer1Enabled(true);
    QDialog::accept();
}

void frmSettings::keyPressEvent(QKeyEvent* event) {
    // The dialog has no Cancel: Esc leaves it open, with what was typed into its boxes.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

void frmSettings::reject() {
    // Matches Command5_Click, so every way out of the dialog turns the timer back on.
    m_target.SetTimer1Enabled(true);
    QDialog::reject();
}

// In place of the confirmation, which would tell the player a setting was kept when it was not.
void frmSettings::showWriteFailure(const settingsfiles::WriteResult& result) {
    // The message names the refused file and gives one "folder: reason" line per folder tried.
    m_messages.show(QStringLiteral("Unable to save %1.\n\n%2")
                        .arg(result.fileName, result.reasons.join(QLatin1Char('\n'))),
                    QStringLiteral("Error:"), MessageIcon::Critical);
}
