/*
 * Turns Qt mouse and key events into the numbers the game's handlers take: bit masks for buttons
 * and modifiers, positions in twips, and a character code for a typed key.
 */
#include "components/EventArgs.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Bits combine, so left and right held together give 3.
std::int16_t buttonCode(Qt::MouseButtons buttons) {
    std::int16_t code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

std::int16_t shiftCode(Qt::KeyboardModifiers modifiers) {
    std::int16_t code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

} // namespace

MouseArgs mouseArgs(const QMouseEvent& event, const units::ScreenMetrics& metrics) {
    // A move reports every button held. A press or release reports only the button that changed,
    // so pressing right while left is held gives 2, not 3.
    const bool isMove = event.type() == QEvent::MouseMove;
    const QPointF position = event.position();
    return {buttonCode(isMove ? event.buttons() : Qt::MouseButtons(event.button())),
            shiftCode(event.modifiers()), float(metrics.toTwipsX(position.x())),
            float(metrics.toTwipsY(position.y()))};
}

// Backspace, Enter and Esc get fixed codes. Any other key uses the first character it typed, if it
// lies within 0 to 255: é gives 233, and empty text or a wider character gives nullopt.
std::optional<std::int16_t> keyAscii(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    const QString text = event.text();
    if (text.isEmpty() || text.at(0).unicode() > 0xFF)
        return std::nullopt;
    return std::int16_t(text.at(0).unicode());
}
