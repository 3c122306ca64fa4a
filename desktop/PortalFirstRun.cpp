// The desktop source's first-run checks: whether the desktop will ask the player before the first
// picture, and the question put on behalf of the focused login.
#include "desktop/PortalDesktopSource.h"

#include "components/GameScreen.h"
#include "desktop/DBusCalls.h"
#include "desktop/Desktop.h"
#include "desktop/PortalAppId.h"
#include "desktop/X11Connection.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>

namespace {

using portal::kDesktopPath;
using portal::kService;
const QString kPermissionStore = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString kPermissionStorePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
const QString kBackendPrefix = QStringLiteral("org.freedesktop.impl.portal.desktop.");

using dbus::whenAnswered;

} // namespace

QString PortalDesktopSource::parentWindowHandle(const QWidget& window) {
    if (!isX11Client())
        return {};
    return QStringLiteral("x11:%1").arg(window.winId(), 0, 16);
}

void PortalDesktopSource::prepare(const QWidget& focused) {
    prepare(parentWindowHandle(focused));
}

void PortalDesktopSource::getReady() {
    if (m_checks != Checks::NotStarted)
        return;
    m_checks = Checks::Running;
    // Qt 6.10 and later register the desktop file's name as the application starts; a second
    // registration would be refused, with a warning from Qt.
    if (QLibraryInfo::version() >= QVersionNumber(6, 10))
        checkForQuestion(QString::fromLatin1(kAppId));
    else
        registerAppId(kRegisterAttempts);
}

// The game's id is registered before any other call of the portal; older portals refuse the call
// and take the id from the systemd unit the game runs in. A portal that has not yet seen the
// desktop entry the game has just written finds it a moment later.
void PortalDesktopSource::registerAppId(int attemptsLeft) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kDesktopPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
        QStringLiteral("Register"));
    call << QString::fromLatin1(kAppId) << QVariantMap();
    whenAnswered(m_bus, call, &m_context, [this, attemptsLeft](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage) {
            checkForQuestion(QString::fromLatin1(kAppId));
        } else if (attemptsLeft > 1 &&
                   reply.errorMessage().contains(QLatin1String("App info not found"))) {
            QTimer::singleShot(kRegisterRetryMs, &m_context,
                               [this, attemptsLeft] { registerAppId(attemptsLeft - 1); });
        } else {
            checkForQuestion(ownPortalAppId());
        }
    });
}

void PortalDesktopSource::checkForQuestion(const QString& appId) {
    m_appId = appId;
    askBackendsWhetherTheyAsk([this](bool asks) {
        if (asks)
            lookUpAnswer([this](bool answered) { checksDone(!answered); });
        else
            checksDone(false);
    });
}

void PortalDesktopSource::prepare(const QString& focusedWindow) {
    m_preparing = true;
    m_focusedWindow = focusedWindow;
    if (m_checks == Checks::Done)
        askIfNeeded();
    else
        getReady();
}

void PortalDesktopSource::checksDone(bool questionNeeded) {
    m_checks = Checks::Done;
    m_questionNeeded = questionNeeded;
    if (m_focusedWindow)
        askIfNeeded();
}

void PortalDesktopSource::askIfNeeded() {
    if (m_questionNeeded)
        askOnBehalfOf(*m_focusedWindow);
    else
        questionSettled();
}

// The portal consults its permission store and puts a question only where its back end's
// Screenshot is version 2 or later (GNOME's); the others (Plasma's, wlroots') take the picture
// at once. The portal started its back ends before it answered the game's first call, so the
// running ones are asked. A back end without the version reads as 0, as the portal reads it.
void PortalDesktopSource::askBackendsWhetherTheyAsk(std::function<void(bool)> then) {
    const QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    whenAnswered(m_bus, list, &m_context, [this, then](const QDBusMessage& reply) {
        QStringList backends;
        for (const QString& name : reply.arguments().value(0).toStringList())
            if (name.startsWith(kBackendPrefix))
                backends << name;
        if (backends.isEmpty()) {
            then(false);
            return;
        }
        struct Tally {
            qsizetype unanswered;
            bool asks = false;
        };
        auto tally = std::make_shared<Tally>(Tally{backends.size()});
        for (const QString& backend : backends) {
            const QDBusMessage get = dbus::propertyGet(
                backend, kDesktopPath, QStringLiteral("org.freedesktop.impl.portal.Screenshot"),
                QStringLiteral("version"));
            whenAnswered(m_bus, get, &m_context, [tally, then](const QDBusMessage& version) {
                tally->asks = tally->asks || dbus::propertyValue(version).toUInt() >= 2;
                if (--tally->unanswered == 0)
                    then(tally->asks);
            });
        }
    });
}

// Whether the player's answer is stored, "yes" or "no": a stored "no" is a refusal the portal
// gives at once, without a question.
void PortalDesktopSource::lookUpAnswer(std::function<void(bool)> then) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPermissionStore, kPermissionStorePath,
                                                       kPermissionStore, QStringLiteral("Lookup"));
    call << QStringLiteral("screenshot") << QStringLiteral("screenshot");
    whenAnswered(m_bus, call, &m_context, [this, then](const QDBusMessage& reply) {
        QMap<QString, QStringList> permissions;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            qvariant_cast<QDBusArgument>(reply.arguments().at(0)) >> permissions;
        const QStringList stored = permissions.value(m_appId);
        then(stored.contains(QStringLiteral("yes")) || stored.contains(QStringLiteral("no")));
    });
}

void PortalDesktopSource::askOnBehalfOf(const QString& focusedWindow) {
    // Once the picture is asked for, a question would be a second dialog.
    if (m_pictureAsked) {
        questionSettled();
        return;
    }
    m_questionOpen = true;
    QElapsedTimer asked;
    asked.start();
    // No time limit, no Close: a closed request may still come back with a picture that could
    // then not be deleted, and the question stays on the screen whatever the game does.
    m_requests.push_back(std::make_unique<PortalScreenshotRequest>(
        m_bus, focusedWindow, 0, [this, focusedWindow, asked](std::optional<QString> path) {
            if (path)
                deletePortalFile(*path);
            m_questionOpen = false;
            m_questionDone.start();
            if (path || asked.elapsed() >= kUnaskedMs) {
                questionSettled();
                return;
            }
            lookUpAnswer([this, focusedWindow](bool answered) {
                askAgainIfUnasked(answered, focusedWindow);
            });
        }));
}

// GNOME Shell puts the question only for the application of the focused window, and ties a
// window to a desktop entry written a moment before (the game's own, on its first start from a
// copy that is not installed) only seconds later; until then the portal refuses at once and
// stores nothing. The question is put again while the login keeps the focus.
void PortalDesktopSource::askAgainIfUnasked(bool answered, const QString& focusedWindow) {
    if (answered || m_ready || m_questionsLeft <= 0) {
        questionSettled();
        return;
    }
    --m_questionsLeft;
    QTimer::singleShot(kAskAgainMs, &m_context, [this, focusedWindow] {
        if (m_ready)
            questionSettled();
        else
            askOnBehalfOf(focusedWindow);
    });
}

void PortalDesktopSource::questionSettled() {
    m_preparing = false;
    if (!m_ready || m_pictureAsked)
        return;
    const qint64 left = m_questionDone.isValid() ? kQuestionSettleMs - m_questionDone.elapsed() : 0;
    m_pictureWait.start(int(std::max<qint64>(left, 0)));
}
