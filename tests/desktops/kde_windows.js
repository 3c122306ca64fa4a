// A KWin script for the runs under KWin: writes a line into KWin's log whenever a window comes,
// gets the focus or goes, with the wall clock in milliseconds and what the window says it is.
function describe(window) {
    var g = window.frameGeometry;
    return JSON.stringify({
        caption: window.caption,
        resourceClass: String(window.resourceClass),
        desktopFileName: window.desktopFileName,
        normal: window.normalWindow,
        dialog: window.dialog,
        utility: window.utility,
        skipTaskbar: window.skipTaskbar,
        skipPager: window.skipPager,
        fullScreen: window.fullScreen,
        geometry: [g.x, g.y, g.width, g.height]
    });
}

function report(event, window) {
    var description = window ? describe(window) : "{}";
    print("deskwreck-window " + event + " " + Date.now() + " " + description);
}

// KWin 6 names the signals after windows, KWin 5 after clients.
function signal(name) { return workspace["window" + name] || workspace["client" + name]; }

signal("Added").connect(function (window) { report("added", window); });
signal("Activated").connect(function (window) { report("active", window); });
signal("Removed").connect(function (window) { report("removed", window); });
report("ready", null);
