#pragma once

#include "desktop/DesktopSource.h"

#include <functional>
#include <memory>

// What the rest of the game asks of the window system's layer, beside the desktop's picture.

// The game's id to the window system: its desktop entry's name, the Wayland app id, the id the
// desktop portal stores the player's answers under.
inline constexpr char kAppId[] = "org.example.Deskwreck";

// The game in a scope of its own where a desktop portal reads its id from one.
class GameScope {
  public:
    virtual ~GameScope() = default;
    // Moves the game into its scope; the move is done, refused, or given up after a wait.
    virtual void join() = 0;
    // Runs `then` once the move is settled: at once if it is.
    virtual void whenSettled(std::function<void()> then) = 0;
};

// Before the application starts, in a Wayland session: the game's desktop entry where the
// desktop portal looks for it, by which the portal names the game (DesktopEntry.h).
void provideDesktopEntry();

// The desktop's picture as this session offers it: the X root window's pixels, or in a Wayland
// session (where the root window holds none, even for an X11 client) the desktop portal's.
std::unique_ptr<DesktopSource> makeDesktopSource();
// The game's scope in a Wayland session, whose portal learns the game's id from it; none
// elsewhere.
std::unique_ptr<GameScope> makeGameScope();
