/*
 * Runs a private dbus-daemon and serves, as a virtual object below /org/freedesktop, the portal
 * calls a screenshot client makes: Register, the permission store's Lookup, the back end's version
 * Get, Screenshot and Close. Each handled call is recorded in calls. Screenshot replies with a
 * request path and, through answerPicture and respond, emits a Response signal on it carrying a
 * file URI or a failure code, as the public fields choose. Held questions and Lookup calls wait
 * for answerQuestion or answerLookups.
 */
#include "support/FakePortal.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

const QString kDesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kStorePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");

// Listens on a socket in the temporary folder, whose path replaces %1, and lets any connection own
// any name and send anywhere.
const char* kConfig = R"(<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::PrivateBus() {
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QString::fromLatin1(kConfig).arg(m_folder.path()).toUtf8());
    file.close();
    // --print-address writes the bus address as the first output line; --nofork keeps the daemon a
    // child of this process, so the destructor's kill ends it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                    QStringLiteral("--nofork")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Waits until a whole line is ready or five seconds pass with no new output; without a line,
    // m_address stays empty and isRunning reports false.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(m_address, name);
}

// Marks the named connection as its own, so the destructor disconnects it.
FakePortal::FakePortal(const PrivateBus& bus, QImage picture)
    : FakePortal(bus.connect(QStringLiteral("fake-portal")), std::move(picture)) {
    m_ownsConnection = true;
}

FakePortal::FakePortal(QDBusConnection bus, QImage picture)
    : m_bus(std::move(bus)), m_picture(std::move(picture)) {
    // Lets the a{sas} map in the Lookup reply be marshalled.
    qDBusRegisterMetaType<QMap<QString, QStringList>>();
    m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    m_bus.registerService(QStringLiteral("org.freedesktop.impl.portal.PermissionStore"));
    m_bus.registerService(QString::fromLatin1(kBackend));
    // SubPath routes every path below /org/freedesktop, request paths included, to handleMessage.
    m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop"), this, QDBusConnection::SubPath);
}

FakePortal::~FakePortal() {
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop"));
    m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    m_bus.unregisterService(QStringLiteral("org.freedesktop.impl.portal.PermissionStore"));
    m_bus.unregisterService(QString::fromLatin1(kBackend));
    if (m_ownsConnection)
        QDBusConnection::disconnectFromBus(m_bus.name());
}

QString FakePortal::introspect(const QString&) const {
    return {};
}

// Register and Close are answered on any path; Lookup, Get and Screenshot only on their own paths;
// returning false leaves any other message unhandled.
bool FakePortal::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    const QString member = message.member();
    if (member == QLatin1String("Register")) {
        const QString id = message.arguments().value(0).toString();
        record(QStringLiteral("Register ") + id);
        // Counts down only while the registry is offered: with 2, the first two Register calls get
        // Failed and the third a plain reply; without the registry each gets UnknownMethod.
        if (offersRegistry && registerRefusals > 0 && registerRefusals--)
            m_bus.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.Failed"),
                QStringLiteral("Could not register app ID: App info not found for '%1'").arg(id)));
        else
            m_bus.send(offersRegistry ? message.createReply()
                                      : message.createErrorReply(QDBusError::UnknownMethod, {}));
    } else if (member == QLatin1String("Lookup") && message.path() == kStorePath) {
        lookUp(message);
    } else if (member == QLatin1String("Get") && message.path() == kDesktopPath) {
        version(message);
    } else if (member == QLatin1String("Screenshot") && message.path() == kDesktopPath) {
        screenshot(message);
    } else if (member == QLatin1String("Close")) {
        record(QStringLiteral("Close"));
        m_bus.send(message.createReply());
    } else {
        return false;
    }
    return true;
}

void FakePortal::lookUp(const QDBusMessage& message) {
    record(QStringLiteral("Lookup"));
    if (holdsLookups)
        m_lookups << message;
    else
        answerLookup(message);
}

void FakePortal::answerLookups() {
    holdsLookups = false;
    // Clearing the flag first means later Lookups are answered at once; the held list is emptied
    // before it is answered.
    for (const QDBusMessage& message : std::exchange(m_lookups, {}))
        answerLookup(message);
}

void FakePortal::answerLookup(const QDBusMessage& message) {
    // With no permission stored, a NotFound error; otherwise the app's entry mapped to that one
    // value, with a zero variant as data.
    if (permission.isEmpty()) {
        m_bus.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), {}));
        return;
    }
    const QMap<QString, QStringList> permissions{
        {QStringLiteral("org.example.Deskwreck"), {permission}}};
    m_bus.send(message.createReply(
        {QVariant::fromValue(permissions), QVariant::fromValue(QDBusVariant(0))}));
}

void FakePortal::version(const QDBusMessage& message) {
    const QStringList asked{message.arguments().value(0).toString(),
                            message.arguments().value(1).toString()};
    // Only a Get of the Screenshot interface's version, with a version set, gets a reply; anything
    // else gets InvalidArgs, as from a back end without the property.
    if (!backendVersion ||
        asked != QStringList{QStringLiteral("org.freedesktop.impl.portal.Screenshot"),
                             QStringLiteral("version")}) {
        m_bus.send(message.createErrorReply(QDBusError::InvalidArgs, {}));
        return;
    }
    m_bus.send(message.createReply(QVariant::fromValue(QDBusVariant(*backendVersion))));
}

void FakePortal::screenshot(const QDBusMessage& message) {
    const QString parent = message.arguments().value(0).toString();
    record(QStringLiteral("Screenshot ") + parent);
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
    // The caller's unique name without its colon, dots made underscores, then its handle_token:
    // ":1.42" with token "t" gives ".../request/1_42/t".
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                             .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    if (options.value(QStringLiteral("interactive")).toBool())
        record(QStringLiteral("interactive"));
    Answer answer = this->answer;
    if (answer == Answer::OnlyWithParent && backendVersion.value_or(0) < 2) {
        answer = Answer::Picture;
    } else if (answer == Answer::OnlyWithParent) {
        // A question needs nothing stored, a parent given and no question showing; while one is
        // held, later requests fail this, keep the empty permission and get Nothing.
        const bool asks = permission.isEmpty() && !parent.isEmpty() && m_question.isEmpty();
        // Each asking request while the count is above zero is refused, storing nothing, and
        // lowers the count.
        const bool unasked = asks && unaskedQuestions > 0 && unaskedQuestions--;
        if (asks && !unasked && !holdsQuestion)
            permission = QStringLiteral("yes");
        // The held path waits for answerQuestion; with permission still empty, this request gets
        // Nothing for now.
        if (asks && !unasked && holdsQuestion)
            m_question = path;
        answer = unasked                              ? Answer::Refused
                 : permission == QLatin1String("yes") ? Answer::Picture
                 : permission == QLatin1String("no")  ? Answer::Refused
                                                      : Answer::Nothing;
    }
    // With a delay the Response follows the reply, and the timer is dropped with this object;
    // otherwise the Response goes out before the reply.
    if (answerDelayMs > 0)
        QTimer::singleShot(answerDelayMs, this,
                           [this, path, answer] { answerPicture(path, answer); });
    else
        answerPicture(path, answer);
    m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
}

void FakePortal::answerQuestion(bool allow) {
    permission = allow ? QStringLiteral("yes") : QStringLiteral("no");
    // Stores the choice, so later requests get the same result, and answers the held request path,
    // leaving none held.
    answerPicture(std::exchange(m_question, {}), allow ? Answer::Picture : Answer::Refused);
}

void FakePortal::answerPicture(const QString& requestPath, Answer answer) {
    // Response codes: 0 with a file, 1 cancelled, 2 refused; Nothing and OnlyWithParent send no
    // signal.
    switch (answer) {
    case Answer::Picture:
        respond(requestPath, 0, writeFile(true));
        break;
    case Answer::NotAPicture:
        respond(requestPath, 0, writeFile(false));
        break;
    case Answer::Cancelled:
        respond(requestPath, 1, {});
        break;
    case Answer::Refused:
        respond(requestPath, 2, {});
        break;
    case Answer::Nothing:
    case Answer::OnlyWithParent:
        break;
    }
}

void FakePortal::record(const QString& call) {
    calls << call;
    if (!echo)
        return;
    // Flushed at once so each line reaches the output as the call happens.
    std::printf("%s\n", qPrintable(call));
    std::fflush(stdout);
}

void FakePortal::respond(const QString& requestPath, uint response, const QString& file) {
    QDBusMessage signal = QDBusMessage::createSignal(
        requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    QVariantMap results;
    // The uri result is present only when a file is given, as a file URL.
    if (!file.isEmpty())
        results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(file).toString());
    signal << response << results;
    m_bus.send(signal);
}

QString FakePortal::writeFile(bool picture) {
    // Names number the files handed out so far, Screenshot-0.png then Screenshot-1.png; the text
    // file keeps the .png name.
    const QString path = m_folder.filePath(QStringLiteral("Screenshot-%1.png").arg(files.size()));
    if (picture) {
        m_picture.save(path, "PNG");
    } else {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("not a picture at all\n") < 0)
            qFatal("cannot write %s", qPrintable(path));
    }
    files << path;
    if (echo) {
        std::printf("File %s\n", qPrintable(path));
        std::fflush(stdout);
    }
    return path;
}
