/*
 * Implements the X11 picture of the desktop and two helpers for telling the session and sizing a
 * full-screen window. The base source and the X11 one differ only in how long they wait after the
 * game's window is hidden; the X11 one waits longer where a compositing manager owns the
 * selection. The X11 capture grabs one screen's pixels from the root window before it returns and
 * then calls back.
 */
#include "desktop/DesktopSource.h"

#include "components/GameScreen.h"
#include "desktop/X11Connection.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdlib>

namespace {

// Whether a compositing manager owns the screen's _NET_WM_CM selection.
bool compositorRunning() {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    // Only screen 0's selection is asked about.
    const xcb_atom_t selection = x11Atom(connection, "_NET_WM_CM_S0");
    auto ownerCookie = xcb_get_selection_owner(connection, selection);
    // A failed request gives a null reply, counted as no compositor; free accepts null.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, ownerCookie, nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return running;
}

} // namespace

void DesktopSource::whenHiddenWindowGone(std::function<void()> gone) {
    // A zero-delay timer runs `gone` on the event loop's next pass, never within this call.
    QTimer::singleShot(0, qApp, std::move(gone));
}

void X11DesktopSource::whenHiddenWindowGone(std::function<void()> gone) {
    // Once this returns, the X server has unmapped the window.
    QGuiApplication::sync();
    QTimer::singleShot(compositorRunning() ? kCompositorMs : kRepaintMs, qApp, std::move(gone));
}

void X11DesktopSource::capture(QScreen* screen, std::function<void()> ready) {
    m_picture = {};
    // Elsewhere a grab either fails or asks the user: the play field shows its background colour.
    if (screen && isX11Client()) {
        const QRect area = screen->geometry();
        m_picture = screen->grabWindow(0, 0, 0, area.width(), area.height()).toImage();
    }
    ready();
}

bool isWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QSize fullScreenSize(const QImage& snapshot, QSize screenSize) {
    if (snapshot.isNull())
        return screenSize;
    const QSize shown = snapshot.deviceIndependentSize().toSize();
    // Within one pixel of the screen in either dimension counts as the screen's size: a 1919x1080
    // snapshot on a 1920x1080 screen gives 1920x1080.
    if (shown.width() + 1 >= screenSize.width() || shown.height() + 1 >= screenSize.height())
        return screenSize;
    return shown;
}
