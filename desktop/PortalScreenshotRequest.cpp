/*
 * Makes one Screenshot call to the desktop portal and turns the answer on its Request object into
 * a single call of `done`. The constructor builds a fresh token, subscribes to Response on the
 * path it predicts from it, then calls; if the reply names a different path, the subscription
 * moves there. Response and the timeout both end in finish, which empties `done`, so whichever
 * comes second can only delete a stray picture file. deletePortalFile removes what the portal
 * wrote, and takePortalFile reads it first.
 */
#include "desktop/PortalScreenshotRequest.h"

#include "components/PictureLoader.h"
#include "desktop/DBusCalls.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

using portal::kDesktopPath;
using portal::kService;
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The portal names a request after its caller's unique bus name and the caller's token.
QString predictedRequestPath(const QDBusConnection& bus, const QString& token) {
    // A unique bus name such as ":1.42" loses its colon and has its dots turned into underscores,
    // giving "1_42" as the path element.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QString nextToken() {
    // Counts up for the life of the process, so no two requests share a token, and so no two share
    // a predicted path.
    static int count = 0;
    return QStringLiteral("deskwreck%1").arg(++count);
}

using dbus::whenAnswered;

} // namespace

PortalScreenshotRequest::PortalScreenshotRequest(QDBusConnection bus, const QString& parentWindow,
                                                 int timeoutMs, Done done)
    : m_bus(std::move(bus)), m_done(std::move(done)) {
    const QString token = nextToken();
    listenOn(predictedRequestPath(m_bus, token));
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        closeRequest();
        finish(std::nullopt);
    });
    // A zero or negative `timeoutMs` leaves the timer stopped.
    if (timeoutMs > 0)
        m_timeout.start(timeoutMs);

    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kDesktopPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), false},
                              {QStringLiteral("modal"), false}};
    call << parentWindow << options;
    whenAnswered(m_bus, call, this, [this](const QDBusMessage& reply) {
        // An error reply means no Response will follow: the subscription is dropped and `done`
        // runs with no path.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            stopListening();
            finish(std::nullopt);
            return;
        }
        // Portals before version 0.9 name a request path of their own: listen there instead.
        const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
        // `m_listening` is already false when the Response came before this reply, and then
        // nothing is moved.
        if (!path.isEmpty() && path != m_path && m_listening) {
            stopListening();
            listenOn(path);
        }
    });
}

PortalScreenshotRequest::~PortalScreenshotRequest() {
    stopListening();
}

void PortalScreenshotRequest::listenOn(const QString& path) {
    m_path = path;
    m_listening = m_bus.connect(kService, m_path, kRequestInterface, QStringLiteral("Response"),
                                this, SLOT(Response(uint, QVariantMap)));
}

void PortalScreenshotRequest::stopListening() {
    if (!m_listening)
        return;
    m_listening = false;
    m_bus.disconnect(kService, m_path, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(Response(uint, QVariantMap)));
}

void PortalScreenshotRequest::closeRequest() {
    // Sent without waiting for an answer; only the timeout closes a request.
    m_bus.call(QDBusMessage::createMethodCall(kService, m_path, kRequestInterface,
                                              QStringLiteral("Close")),
               QDBus::NoBlock);
}

void PortalScreenshotRequest::Response(uint response, const QVariantMap& results) {
    // A request is answered once.
    stopListening();
    // A missing "uri", or one that is not a local file, gives no path.
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    const std::optional<QString> path =
        uri.isLocalFile() ? std::optional(uri.toLocalFile()) : std::nullopt;
    // `done` is empty once finish has run (timeout or error), so a late picture is deleted unread.
    if (!m_done) {
        if (path)
            deletePortalFile(*path);
        return;
    }
    // A refusal stays stored and shows only as a plain field: a word for whoever started the
    // game from a terminal.
    if (response != 0)
        qInfo("Deskwreck!: the desktop portal gave no picture of the screen (response %u); the "
              "play field shows its background colour. See the README's Wayland section.",
              response);
    finish(response == 0 ? path : std::nullopt);
    // On a refusal that still names a file, `done` gets no path and the file is removed
    // afterwards.
    if (response != 0 && path)
        deletePortalFile(*path);
}

void PortalScreenshotRequest::finish(std::optional<QString> path) {
    if (!m_done)
        return;
    m_timeout.stop();
    // Cleared first: `done` may end the source that owns this request.
    Done done = std::move(m_done);
    m_done = nullptr;
    done(std::move(path));
}

void deletePortalFile(const QString& path) {
    const QFileInfo file(path);
    // A symlink is removed as a link; directories and missing paths are left alone.
    if (file.isFile() || file.isSymLink())
        QFile::remove(path);
}

std::optional<QByteArray> takePortalFile(const QString& path) {
    std::optional<QByteArray> bytes = readPictureFile(path);
    // The file is deleted whether or not the read succeeded.
    deletePortalFile(path);
    return bytes;
}
