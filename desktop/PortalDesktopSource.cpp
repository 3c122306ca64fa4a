#include "desktop/PortalDesktopSource.h"

#include "components/GameScreen.h"
#include "components/PictureLoader.h"
#include "desktop/OutputCut.h"
#include "desktop/OwnWaylandConnection.h"
#include "desktop/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// Whether the X11 window manager still manages one of the game's windows; not where it keeps
// no list.
bool windowManagerListsOwnWindow() {
    const std::vector<xcb_window_t> managed = x11ManagedWindows();
    const QList<QWindow*> own = QGuiApplication::allWindows();
    return std::any_of(own.begin(), own.end(), [&managed](const QWindow* window) {
        return window->handle() && std::find(managed.begin(), managed.end(),
                                             xcb_window_t(window->winId())) != managed.end();
    });
}

} // namespace

PortalDesktopSource::PortalDesktopSource(QDBusConnection bus, int timeoutMs)
    : m_bus(std::move(bus)), m_timeoutMs(timeoutMs) {
    m_pictureWait.setSingleShot(true);
    QObject::connect(&m_pictureWait, &QTimer::timeout, &m_context, [this] { requestPicture(); });
    closeanimation::askDesktopAnimations(
        m_bus, &m_context,
        [this](const closeanimation::DesktopAnimations& desktop) { m_animations = desktop; });
}

PortalDesktopSource::~PortalDesktopSource() = default;

int PortalDesktopSource::timeoutFromEnvironment() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("DESKWRECK_PORTAL_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : kDefaultTimeoutMs;
}

void PortalDesktopSource::whenHiddenWindowGone(std::function<void()> gone) {
    QElapsedTimer waiting;
    waiting.start();
    if (!isX11Client()) {
        emit QAbstractEventDispatcher::instance()->awake(); // Qt sends what it holds on waking
        afterCompositorLetGo(false, waiting, std::move(gone));
        return;
    }
    QGuiApplication::sync(); // XWayland has taken the window away and told the compositor
    afterWindowManagerLetGo(waiting, [this, waiting, gone = std::move(gone)]() mutable {
        afterCompositorLetGo(true, waiting, std::move(gone));
    });
}

// The compositor draws an X11 window for as long as its window manager, which reads the X
// server's news on a connection of its own, manages it: a round trip to the compositor does not
// wait for that. Its list of managed windows tells, where it keeps one.
void PortalDesktopSource::afterWindowManagerLetGo(QElapsedTimer waiting,
                                                  std::function<void()> then) {
    if (!windowManagerListsOwnWindow() || waiting.elapsed() >= closeanimation::kUnknownMs) {
        then();
        return;
    }
    QTimer::singleShot(kListLookMs, &m_context, [this, waiting, then = std::move(then)]() mutable {
        afterWindowManagerLetGo(waiting, std::move(then));
    });
}

void PortalDesktopSource::afterCompositorLetGo(bool x11, QElapsedTimer waiting,
                                               std::function<void()> then) {
    const int waitMs = waylandRoundTrip() && m_animations
                           ? closeanimation::closeAnimationMs(*m_animations, x11) +
                                 closeanimation::busyCompositorMs(waiting.elapsed())
                           : closeanimation::kUnknownMs;
    QTimer::singleShot(waitMs, &m_context, std::move(then));
}

void PortalDesktopSource::capture(QScreen* screen, std::function<void()> ready) {
    m_picture = {}; // an earlier picture is let go, once decoded
    m_screen = screen;
    m_ready = std::move(ready);
    m_pictureAsked = false;
    // The first-run checks and the question are waited for within the time limit, after which
    // the picture is asked for all the same.
    if (m_preparing || m_questionOpen)
        m_pictureWait.start(m_timeoutMs);
    else
        questionSettled();
}

void PortalDesktopSource::requestPicture() {
    if (m_pictureAsked)
        return;
    m_pictureAsked = true;
    std::vector<QRect> outputs;
    for (const QScreen* output : QGuiApplication::screens())
        outputs.push_back(output->geometry());
    const QRect chosen = m_screen ? m_screen->geometry() : QRect();
    const double scale = m_screen ? m_screen->devicePixelRatio() : 1.0;
    m_requests.push_back(std::make_unique<PortalScreenshotRequest>(
        m_bus, QString(), m_timeoutMs, [this, outputs, chosen, scale](std::optional<QString> path) {
            std::optional<QByteArray> file = path ? takePortalFile(*path) : std::nullopt;
            // Where no thread can be had, the decoding waits for the grab (deferred).
            if (file)
                m_picture = std::async(
                    std::launch::async | std::launch::deferred,
                    [outputs, chosen, scale, bytes = std::move(*file)] {
                        const std::optional<QImage> picture = decodePicture(bytes);
                        return picture ? cutOutOutput(*picture, outputs, chosen, scale) : QImage();
                    });
            if (auto ready = std::exchange(m_ready, {}))
                ready();
        }));
}

QImage PortalDesktopSource::grab() {
    return m_picture.valid() ? m_picture.get() : QImage();
}
