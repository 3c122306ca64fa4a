#include "components/SoundLibraries.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace soundlibraries {
namespace {

// libasound reports a missing card on stderr through its own handler, whatever OpenAL's log
// level; the game prints nothing, so the handler is replaced before OpenAL first loads it.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    // Kept loaded on purpose: unloading would bring back the default handler.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa)
        return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaError);
}

// OpenAL Soft 1.19 chooses its backend once, at its first call, and keeps it: a sound server
// that does not answer then is never used, even once it is up. So while the session's server is
// expected but does not answer, OpenAL is not called at all. The server's socket is found as
// libpulse finds it; PipeWire's PulseAudio service listens on the same one.
QString pulseSocket() {
    QString server =
        qEnvironmentVariable("PULSE_SERVER").section(' ', 0, 0, QString::SectionSkipEmpty);
    if (!server.isEmpty()) {
        if (server.startsWith('{')) // {machine id}address
            server = server.section('}', 1);
        if (server.startsWith(QLatin1String("unix:")))
            return server.mid(5);
        return server.startsWith('/') ? server : QString(); // over the network: not looked for
    }
    const QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/native");
    const QString userRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return userRuntime.isEmpty() ? QString() : userRuntime + QStringLiteral("/pulse/native");
}

bool answers(const QString& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return true; // cannot be asked here: OpenAL may try
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;
    // A full backlog (EAGAIN) is a server all the same.
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EAGAIN;
    ::close(fd);
    return answered;
}

} // namespace

// OpenAL reads its settings once, at its first call, so this must come before any.
void quietOnce() {
    static std::once_flag done;
    std::call_once(done, [] {
        if (qEnvironmentVariableIsEmpty("ALSOFT_LOGLEVEL"))
            qputenv("ALSOFT_LOGLEVEL", "0");
        silenceAlsa();
    });
}

// Whether OpenAL may start now. A configuration of OpenAL's own (ALSOFT_CONF, ALSOFT_DRIVERS)
// chooses its backend itself; otherwise a server is expected when PULSE_SERVER names one or
// its socket's folder is there, as once a server has run in the session.
bool mayStartOpenAl() {
    static bool started = false;
    if (started || qEnvironmentVariableIsSet("ALSOFT_CONF") ||
        qEnvironmentVariableIsSet("ALSOFT_DRIVERS"))
        return started = true;
    const QString socket = pulseSocket();
    const bool expected = !socket.isEmpty() && (qEnvironmentVariableIsSet("PULSE_SERVER") ||
                                                QFileInfo(QFileInfo(socket).path()).isDir());
    return started = !expected || answers(socket);
}

} // namespace soundlibraries
