#include "components/OpenAlVoices.h"

#include "components/WaveDecoder.h"

#include <AL/alc.h>

#include <vector>

namespace {

// A sound server's stream that has just started can drop what is first written to it, up to a
// period of the mixing. Plays on a device just woken therefore use a second copy of the samples
// that begins with a period and a half of silence, so they lose only silence. (Skipping the
// silence with an offset instead would have OpenAL fade the shot in.)
constexpr double kLeadInPeriods = 1.5;
constexpr double kFallbackLeadInSeconds = 0.012;

// At the listener, so mono plays centred and stereo keeps its sides. Stereo is not sent to the
// outputs directly (AL_SOFT_direct_channels): on a mono device that drops it to silence.
void setUpSource(ALuint source, ALuint buffer) {
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
}

bool fill(ALuint buffer, const DecodedWave& wave, const std::vector<std::int16_t>& samples) {
    const ALenum format = wave.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const auto bytes = static_cast<ALsizei>(samples.size() * sizeof(samples[0]));
    alBufferData(buffer, format, samples.data(), bytes, wave.sampleRate);
    return alGetError() == AL_NO_ERROR;
}

double leadInSeconds() {
    ALCint refresh = 0; // mixing periods a second
    if (ALCcontext* context = alcGetCurrentContext())
        alcGetIntegerv(alcGetContextsDevice(context), ALC_REFRESH, 1, &refresh);
    return refresh > 0 ? kLeadInPeriods / refresh : kFallbackLeadInSeconds;
}

bool uploadBuffers(const DecodedWave& wave, Voices& voices) {
    alGetError();
    std::array<ALuint, 2> buffers{};
    alGenBuffers(2, buffers.data());
    if (alGetError() != AL_NO_ERROR)
        return false;
    voices.buffer = buffers[0];
    voices.leadInBuffer = buffers[1];
    const auto leadIn = std::size_t(wave.sampleRate * leadInSeconds()) * std::size_t(wave.channels);
    std::vector<std::int16_t> ledIn(leadIn);
    ledIn.insert(ledIn.end(), wave.samples.begin(), wave.samples.end());
    if (!fill(voices.buffer, wave, wave.samples) || !fill(voices.leadInBuffer, wave, ledIn)) {
        release(voices);
        return false;
    }
    return true;
}

bool createSources(Voices& voices) {
    alGetError();
    alGenSources(Voices::kCount, voices.sources.data());
    if (alGetError() != AL_NO_ERROR) {
        voices.sources = {};
        return false;
    }
    for (ALuint source : voices.sources)
        setUpSource(source, voices.buffer);
    if (alGetError() != AL_NO_ERROR) {
        releaseSources(voices);
        return false;
    }
    return true;
}

} // namespace

bool Voices::anyPlaying() const {
    if (!valid())
        return false;
    for (ALuint source : sources) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            return true;
    }
    return false;
}

void releaseSources(Voices& voices) {
    if (voices.sources[0] != 0) {
        alSourceStopv(Voices::kCount, voices.sources.data());
        alDeleteSources(Voices::kCount, voices.sources.data());
    }
    voices.sources = {};
    voices.next = 0;
}

void release(Voices& voices) {
    releaseSources(voices);
    if (voices.buffer != 0)
        alDeleteBuffers(1, &voices.buffer);
    if (voices.leadInBuffer != 0)
        alDeleteBuffers(1, &voices.leadInBuffer);
    voices = Voices{};
}

bool upload(const DecodedWave& wave, Voices& voices) {
    if (voices.buffer == 0 && !uploadBuffers(wave, voices))
        return false;
    if (voices.sources[0] == 0 && !createSources(voices)) {
        release(voices);
        return false;
    }
    return true;
}
