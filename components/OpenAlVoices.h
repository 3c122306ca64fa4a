#pragma once

#include <AL/al.h>

#include <array>
#include <cstddef>

struct DecodedWave;

// The AL objects of one open sound: its samples, which belong to the device, and a ring of
// voices playing them, which belong to the context and go with it when the device rests.
struct Voices {
    // This many shots in quick succession overlap before the oldest is cut.
    static constexpr int kCount = 8;

    ALuint buffer = 0;
    ALuint leadInBuffer = 0; // the same samples after some silence
    std::array<ALuint, kCount> sources{};
    std::size_t next = 0;

    bool valid() const { return buffer != 0 && sources[0] != 0; }
    bool anyPlaying() const;
};

// Makes what is missing of the sound's buffers and voices in the current context; reports
// failure rather than leaving half-made objects behind.
bool upload(const DecodedWave& wave, Voices& voices);
// Deletes the voices (the context's) and keeps the buffers (the device's).
void releaseSources(Voices& voices);
// Deletes all of them.
void release(Voices& voices);
