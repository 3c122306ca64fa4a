/*
 * Keeps the monitor the game uses, falling back to the primary one, and centres windows on it. The
 * choice is held in a QPointer, so a monitor that goes away returns screen() to the primary.
 * centre places the window's frame by subtracting an estimated frame offset taken from the visible
 * windows.
 */
#include "components/GameScreen.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace gamescreen {

namespace {

QPointer<QScreen> g_chosen;

// Qt's own guess at a window frame when no shown window tells its size.
QPoint frameOffset() {
    // The offset is the largest gap between frame and client origin among visible top-level
    // windows. If either gap is zero, or they reach 10 or 40, it falls back to 10 by 40.
    int width = 0;
    int height = 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        width = std::max(width, window->geometry().x() - window->x());
        height = std::max(height, window->geometry().y() - window->y());
    }
    if (width == 0 || height == 0 || width >= 10 || height >= 40)
        return {10, 40};
    return {width, height};
}

} // namespace

QScreen* screen() {
    return g_chosen ? g_chosen.data() : QGuiApplication::primaryScreen();
}

void choose(QScreen* screen) {
    g_chosen = screen;
}

// A Wayland client gets no global pointer position, so it takes the primary monitor.
QScreen* underPointer() {
    if (isWaylandClient())
        return QGuiApplication::primaryScreen();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

units::ScreenMetrics metrics() {
    return units::screenMetrics(screen());
}

// With no monitor at all the window is left where it is.
void centre(QWidget* window) {
    QScreen* target = screen();
    if (!target)
        return;
    window->setScreen(target);
    // On a 1920 by 1040 desk at the origin, a 400 by 300 window with offset 10 by 40 is moved to
    // 750, 330.
    const QRect desk = target->availableGeometry();
    const QPoint middle(desk.x() + desk.width() / 2, desk.y() + desk.height() / 2);
    window->move(middle - QPoint(window->width() / 2, window->height() / 2) - frameOffset());
}

} // namespace gamescreen

bool isWaylandClient() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool isX11Client() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
