#pragma once

#include "desktop/CloseAnimation.h"
#include "desktop/DesktopSource.h"
#include "desktop/PortalScreenshotRequest.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <future>
#include <memory>
#include <optional>
#include <vector>

// The desktop through org.freedesktop.portal.Screenshot, for Wayland sessions. The portal's
// picture covers every output; the chosen monitor is cut out of it. The file the portal wrote is
// deleted once read: it is a copy made for this request, and some desktops save it among the
// player's pictures.
class PortalDesktopSource final : public DesktopSource {
  public:
    static constexpr int kDefaultTimeoutMs = 60000;
    // After the desktop's question is answered, how long its dialog and the dimming around it
    // may take to leave the screen: GNOME fades both out in 100 ms, and a software-rendered
    // session can take a few frames more to draw the result.
    static constexpr int kQuestionSettleMs = 500;
    // How often the window manager's list is looked at while it still holds the hidden window.
    static constexpr int kListLookMs = 4;
    // How long a portal that has not found the game's desktop entry is given to find it.
    static constexpr int kRegisterAttempts = 20;
    static constexpr int kRegisterRetryMs = 100;
    // A refusal within this time, with no answer stored, was given without the player; the
    // question is then put again after kAskAgainMs, at most kAskAgainTimes times.
    static constexpr int kUnaskedMs = 1500;
    static constexpr int kAskAgainMs = 1000;
    static constexpr int kAskAgainTimes = 15;

    explicit PortalDesktopSource(QDBusConnection bus, int timeoutMs = timeoutFromEnvironment());
    ~PortalDesktopSource() override;

    // Registers the game's id where the portal offers it, and learns whether the desktop asks
    // the player before a first picture: where a back end of the portal has a Screenshot of
    // version 2 or later (as GNOME's) and the permission store holds no answer yet.
    // Where it does, `prepare` asks once naming the focused window as parent, so the desktop
    // can put its question to the player. That picture is deleted unread.
    void getReady() override;
    void prepare(const QWidget& focused) override;
    // The same with the parent named as the portal names windows: "x11:<XID>", or empty.
    void prepare(const QString& parentWindow);
    // Once the compositor has handled the window's going (a round trip), played its closing
    // animation, as long as the desktop said it lasts, and drawn a frame without it; through
    // XWayland, first once the window manager has let the window go.
    void whenHiddenWindowGone(std::function<void()> gone) override;
    // Waits, within the time limit, until the question is settled and its dialog has left the
    // screen, then asks for the picture: never two requests of the portal at once. `ready` runs
    // once the portal has answered and its file is read and deleted; the pixels are decoded on
    // a thread of their own meanwhile, as the caller goes on with what needs no picture.
    void capture(QScreen* screen, std::function<void()> ready) override;
    // Waits for the decoding if it still runs.
    QImage grab() override;

    // The wait for an answer, DESKWRECK_PORTAL_TIMEOUT_MS when set (for tests), else 60 s.
    static int timeoutFromEnvironment();

  private:
    // "x11:<XID>" for an X11 window; empty where the window system gives no handle for another
    // process (a Wayland client would need xdg-foreign, which Qt does not offer).
    static QString parentWindowHandle(const QWidget& window);
    void registerAppId(int attemptsLeft);
    void checkForQuestion(const QString& appId);
    void askBackendsWhetherTheyAsk(std::function<void(bool)> then);
    void lookUpAnswer(std::function<void(bool)> then);
    void checksDone(bool questionNeeded);
    void askIfNeeded();
    void askOnBehalfOf(const QString& focusedWindow);
    void askAgainIfUnasked(bool answered, const QString& focusedWindow);
    void questionSettled();
    void requestPicture();
    void afterWindowManagerLetGo(QElapsedTimer waiting, std::function<void()> then);
    void afterCompositorLetGo(bool x11, QElapsedTimer waiting, std::function<void()> then);

    QDBusConnection m_bus;
    int m_timeoutMs;
    QObject m_context; // ends the replies' handlers with the source
    // Every request made, each listening for its answer for as long as the game runs.
    std::vector<std::unique_ptr<PortalScreenshotRequest>> m_requests;
    enum class Checks { NotStarted, Running, Done };
    Checks m_checks = Checks::NotStarted;
    bool m_questionNeeded = false;
    QString m_appId; // as the portal knows the game
    int m_questionsLeft = kAskAgainTimes;
    std::optional<QString> m_focusedWindow; // once the login has the focus
    bool m_preparing = false;     // the login has the focus, and its question is not settled
    bool m_questionOpen = false;  // the question's request has had no answer
    QElapsedTimer m_questionDone; // since the question was answered
    QTimer m_pictureWait;         // until the picture is asked for
    bool m_pictureAsked = false;
    QPointer<QScreen> m_screen;
    std::function<void()> m_ready; // set while a capture waits or runs
    std::future<QImage> m_picture; // the chosen output, decoded and cut out
    std::optional<closeanimation::DesktopAnimations> m_animations; // once the desktop answered
};
