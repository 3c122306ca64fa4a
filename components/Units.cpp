/*
 * Reads a screen's logical dots per inch; a null screen gives the 96 dpi defaults.
 */
#include "components/Units.h"

#include <QGuiApplication>
#include <QScreen>

namespace units {

ScreenMetrics screenMetrics(const QScreen* screen) {
    if (!screen)
        return {};
    return {screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()};
}

} // namespace units
