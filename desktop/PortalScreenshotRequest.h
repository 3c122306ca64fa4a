#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace portal {
inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kDesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
} // namespace portal

// One request to the desktop portal's Screenshot interface. It listens for its answer on the
// request path it predicts before it calls, so an answer sent at once is not missed, and waits
// with the event loop running. `done` runs once: with the picture file's path, or with none on a
// refusal, an error, or no answer within the time limit, when the request is closed. It goes on
// listening until the portal answers, however late: a picture that comes after `done` ran is
// deleted unread, so that nothing the game asked for stays among the player's files.
class PortalScreenshotRequest final : public QObject {
    Q_OBJECT
  public:
    using Done = std::function<void(std::optional<QString> path)>;

    // With a `timeoutMs` of 0 there is no time limit: the request waits for its answer.
    PortalScreenshotRequest(QDBusConnection bus, const QString& parentWindow, int timeoutMs,
                            Done done);
    ~PortalScreenshotRequest() override;

  private slots:
    void Response(uint response, const QVariantMap& results);

  private:
    void listenOn(const QString& path);
    void stopListening();
    void closeRequest();
    void finish(std::optional<QString> path);

    QDBusConnection m_bus;
    QString m_path;
    bool m_listening = false;
    QTimer m_timeout;
    Done m_done;
};

// Reads the picture file a portal wrote through the picture loader's guards, then deletes it.
std::optional<QByteArray> takePortalFile(const QString& path);
// Deletes a file a portal wrote without reading it.
void deletePortalFile(const QString& path);
