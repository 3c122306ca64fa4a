/*
 * Draws a title bar of its own across the top of a frameless dialog, moves the window when it is
 * pressed, and tells whether one is needed. install shifts the dialog's direct children down and
 * grows its fixed height by the bar's height before the bar is made, so the bar takes the dialog's
 * width and sits above every control.
 */
#include "desktop/DialogTitleBar.h"

#include "components/GameScreen.h"
#include "desktop/OwnWaylandConnection.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

DialogTitleBar* DialogTitleBar::install(QDialog* dialog) {
    // Qt drops the frameless hint beside title and close hints.
    dialog->setWindowFlags(dialog->windowType() | Qt::FramelessWindowHint);
    // Only direct children are moved; their own children move with them.
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->x(), child->y() + kHeight);
    // The size is fixed, so the bar's width set at construction stays right.
    dialog->setFixedSize(dialog->width(), dialog->height() + kHeight);
    return new DialogTitleBar(dialog);
}

DialogTitleBar::DialogTitleBar(QDialog* dialog) : QWidget(dialog), m_dialog(dialog) {
    setGeometry(0, 0, dialog->width(), kHeight);
    setAutoFillBackground(false);
    m_closeBox = new QToolButton(this);
    m_closeBox->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeBox->setAutoRaise(true);
    m_closeBox->setFocusPolicy(Qt::NoFocus);
    // A square box inset by 3 pixels at the right end: 24 pixels wide at x = width - 27.
    m_closeBox->setGeometry(width() - kHeight + 3, 3, kHeight - 6, kHeight - 6);
    connect(m_closeBox, &QToolButton::clicked, dialog, &QWidget::close);
}

void DialogTitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(115));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    painter.setPen(palette().color(QPalette::WindowText));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // The title leaves a bar's height free at each end, so it never runs under the close box.
    painter.drawText(rect().adjusted(kHeight, 0, -kHeight, 0), Qt::AlignCenter,
                     m_dialog->windowTitle());
}

void DialogTitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

bool toolkitDrawsFrames() {
    // Computed once per run. Where no compositor answers, the interface counts as offered, so the
    // toolkit is then taken not to draw frames.
    static const bool draws = isWaylandClient() &&
                              // xdg-decoration is how Qt leaves the frame to the compositor.
                              !waylandCompositorOffers("zxdg_decoration_manager_v1").value_or(true);
    return draws;
}
