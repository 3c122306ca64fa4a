#include "app/Program.h"
#include "components/GameScreen.h"
#include "desktop/Desktop.h"
#include "desktop/WindowRole.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt 6.4's Wayland client can hang as the application is destroyed (its display waits for an
// event thread stuck in a read the main thread never made). The game's own objects are gone by
// then and the compositor closes the connection with the process, so a Wayland client ends here.
void endWithoutWaylandTeardown(int status) {
    if (!isWaylandClient())
        return;
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

int main(int argc, char* argv[]) {
    // The desktop entry's id is the game's name to the window system (the Wayland app id, the
    // desktop file its X11 windows name, the id Qt 6.10 and later register with the desktop
    // portal as the application starts), so task bars show the entry's name and icon.
    provideDesktopEntry();
    QGuiApplication::setDesktopFileName(QLatin1String(kAppId));
    QApplication application(argc, argv);
    // The game ends itself, through its own windows; hidden windows do not end it.
    application.setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(windowrole::gameIcon());
    int status = 0;
    {
        Program program;
        program.start();
        status = application.exec();
    }
    endWithoutWaylandTeardown(status);
    return status;
}
