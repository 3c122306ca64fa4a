#include "components/OpenAlSoundOutput.h"

#include "components/OpenAlVoices.h"
#include "components/SoundLibraries.h"
#include "components/WaveDecoder.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h> // ALC_CONNECTED

#include <QElapsedTimer>
#include <QTimer>

#include <map>

namespace {

constexpr int kVoices = Voices::kCount;

// How often a device with nothing to play is checked, so it can rest: an open device keeps
// mixing silence, which costs a play field that idles a few percent of a core.
constexpr int kIdleCheckMs = 1500;

// How long a device counts as just woken: plays then use the samples led in by silence, as a
// sound server's stream that has just started can drop what is first written to it.
constexpr int kSettleMs = 20;

// While no device can be had, a play or an open tries again at most this often: a machine
// without sound pays nothing for the shots.
constexpr int kReopenIntervalMs = 1000;

// The context each output last made current: asking OpenAL would cost a call on every play.
ALCcontext* currentContext = nullptr;

} // namespace

// The device stays open while the game runs. Its context, which holds the voices, exists only
// while something may play: destroying it stops the mixing (an open context mixes silence, a
// few percent of a core) and frees the context's voice table, 8 MB in OpenAL Soft 1.19.
struct OpenAlSoundOutput::Device {
    struct Sound {
        DecodedWave wave; // kept to rebuild the voices on a device opened anew
        Voices voices;
    };

    ALCdevice* device = nullptr;
    bool reportsDisconnection = false; // ALC_EXT_disconnect, asked once at the open
    ALCcontext* context = nullptr;
    QElapsedTimer contextAge;
    QElapsedTimer failedOpen; // the last open that found no device
    std::map<Handle, Sound> sounds;
    Handle lastHandle = 0;
    QTimer idleCheck;

    Device() {
        idleCheck.setInterval(kIdleCheckMs);
        QObject::connect(&idleCheck, &QTimer::timeout, [this] { restIfIdle(); });
    }

    ~Device() { disconnect(); }

    Sound* find(Handle handle) {
        auto it = sounds.find(handle);
        return it == sounds.end() ? nullptr : &it->second;
    }

    // Several outputs may live at once (tests); each call speaks to its own context.
    bool makeCurrent() const {
        if (!context)
            return false;
        if (currentContext != context && !alcMakeContextCurrent(context))
            return false;
        currentContext = context;
        return true;
    }

    // One cheap query: OpenAL marks the device when the sound server goes away or restarts.
    bool connected() const {
        if (!device)
            return false;
        ALCint connected = ALC_TRUE;
        if (reportsDisconnection)
            alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
        return connected == ALC_TRUE;
    }

    // Before an open or a play: a lost device is closed and opened again, with the sounds still
    // open, and the device wakes. A device that cannot make a context is lost too, though it has
    // not said so yet.
    bool ready() {
        if (device && !connected())
            disconnect();
        const bool hadDevice = device != nullptr;
        if (!device && !openDevice())
            return false;
        if (wake())
            return true;
        if (!hadDevice)
            return false;
        disconnect();
        return openDevice() && wake();
    }

    bool openDevice() {
        if (failedOpen.isValid() && failedOpen.elapsed() < kReopenIntervalMs)
            return false;
        device = soundlibraries::mayStartOpenAl() ? alcOpenDevice(nullptr) : nullptr;
        if (!device) {
            failedOpen.start();
            return false;
        }
        failedOpen.invalidate();
        reportsDisconnection = alcIsExtensionPresent(device, "ALC_EXT_disconnect");
        return true;
    }

    // A resting device gets its context back, and the sounds their voices.
    bool wake() {
        if (!device || (!context && !createContext()))
            return false;
        if (!makeCurrent())
            return false;
        if (!idleCheck.isActive())
            idleCheck.start();
        return true;
    }

    bool createContext() {
        // No effects are used: without their sends each voice is smaller, 0.8 MB in all.
        const std::array<ALCint, 3> attributes{ALC_MAX_AUXILIARY_SENDS, 0, 0};
        context = alcCreateContext(device, attributes.data());
        contextAge.start();
        if (!context || !makeCurrent()) {
            destroyContext();
            return false;
        }
        for (auto& [handle, sound] : sounds)
            upload(sound.wave, sound.voices);
        return true;
    }

    void restIfIdle() {
        if (!makeCurrent()) {
            idleCheck.stop();
            return;
        }
        for (const auto& [handle, sound] : sounds) {
            if (sound.voices.anyPlaying())
                return;
        }
        rest();
    }

    // The samples stay on the device, so waking needs no decoding.
    void rest() {
        for (auto& [handle, sound] : sounds)
            releaseSources(sound.voices);
        destroyContext();
        idleCheck.stop();
    }

    void destroyContext() {
        if (!context)
            return;
        if (currentContext == context) {
            alcMakeContextCurrent(nullptr);
            currentContext = nullptr;
        }
        alcDestroyContext(context);
        context = nullptr;
    }

    // Closing the device frees whatever samples it still holds; the decoded sounds stay.
    void disconnect() {
        if (makeCurrent()) {
            for (auto& [handle, sound] : sounds)
                release(sound.voices);
        }
        for (auto& [handle, sound] : sounds)
            sound.voices = Voices{};
        destroyContext();
        if (device)
            alcCloseDevice(device);
        device = nullptr;
        idleCheck.stop();
    }
};

OpenAlSoundOutput::OpenAlSoundOutput() : m_device(std::make_unique<Device>()) {
    soundlibraries::quietOnce();
}

OpenAlSoundOutput::~OpenAlSoundOutput() = default;

// A readable file is kept open with or without a device, so a device found later plays it.
SoundOutput::Handle OpenAlSoundOutput::open(const QString& path) {
    const bool device = m_device->ready();
    std::optional<DecodedWave> wave = wave::decode(path);
    if (!wave)
        return 0;
    const Handle handle = ++m_device->lastHandle;
    Device::Sound& sound =
        m_device->sounds.emplace(handle, Device::Sound{std::move(*wave), {}}).first->second;
    if (device)
        upload(sound.wave, sound.voices);
    return handle;
}

void OpenAlSoundOutput::play(Handle handle) {
    Device::Sound* sound = m_device->find(handle);
    if (!sound || !m_device->ready())
        return;
    Voices& voices = sound->voices;
    if (!voices.valid() && !upload(sound->wave, voices))
        return;
    // The oldest voice takes the shot, so earlier shots ring on instead of being cut.
    const ALuint source = voices.sources[voices.next];
    voices.next = (voices.next + 1) % kVoices;
    const bool justWoken = m_device->contextAge.elapsed() < kSettleMs;
    alSourceRewind(source);
    const ALuint buffer = justWoken ? voices.leadInBuffer : voices.buffer;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(source);
}

void OpenAlSoundOutput::prepare() {
    m_device->ready();
}

// Every play already starts from the first sample, so there is nothing to set back.
void OpenAlSoundOutput::rewind(Handle) {}

void OpenAlSoundOutput::close(Handle handle) {
    Device::Sound* sound = m_device->find(handle);
    if (!sound)
        return;
    // A resting device wakes for it: deleting the samples needs a context.
    if (sound->voices.buffer != 0 && m_device->wake())
        release(sound->voices);
    m_device->sounds.erase(handle);
}

void OpenAlSoundOutput::stopAll() {
    if (!m_device->makeCurrent())
        return;
    for (auto& [handle, sound] : m_device->sounds) {
        if (sound.voices.valid())
            alSourceStopv(kVoices, sound.voices.sources.data());
    }
}

bool OpenAlSoundOutput::hasDevice() const {
    return m_device->connected();
}

bool OpenAlSoundOutput::isResting() const {
    return m_device->connected() && !m_device->context;
}
