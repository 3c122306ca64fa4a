/*
 * Chooses the desktop services by session type: Wayland gets the portal desktop source, a game
 * scope and the written desktop entry, while other sessions get the X11 source and no scope.
 */
#include "desktop/Desktop.h"

#include "desktop/AppScope.h"
#include "desktop/DesktopEntry.h"
#include "desktop/PortalDesktopSource.h"

#include <QDBusConnection>

void provideDesktopEntry() {
    if (isWaylandSession() && !desktopentry::provide())
        qWarning("Deskwreck!: the desktop entry could not be written; the desktop portal may not "
                 "know the game by name");
}

std::unique_ptr<DesktopSource> makeDesktopSource() {
    if (isWaylandSession())
        return std::make_unique<PortalDesktopSource>(QDBusConnection::sessionBus());
    return std::make_unique<X11DesktopSource>();
}

std::unique_ptr<GameScope> makeGameScope() {
    // Callers get null outside Wayland and must check for it.
    if (!isWaylandSession())
        return nullptr;
    return std::make_unique<AppScope>(QDBusConnection::sessionBus());
}
