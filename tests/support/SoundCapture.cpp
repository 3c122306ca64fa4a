/*
 * Builds the wave files the sound tests play and reads back the mix that the wave driver captures.
 * noise makes a seeded signal that has no zero samples. waveHeader lays out the 44-byte RIFF
 * header, and writePcm16 and writeFloat follow it with little-endian sample data before writeFile
 * puts the bytes on disk. readCapture returns the data chunk under the last valid header as 16-bit
 * samples. find, subtract and endOf locate each known sound in that mix and take it out, and
 * silent then checks that what remains is inaudible, allowing for each sound's tail.
 */
#include "support/SoundCapture.h"

#include "support/FolderBytes.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace soundtest {
namespace {

// Appends the word least significant byte first, as wave files hold it.
template <typename Word> void append(QByteArray& bytes, Word value) {
    char raw[sizeof(Word)];
    // qToLittleEndian fills the buffer in wave byte order whatever the host's order is.
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(Word));
}

} // namespace

std::vector<std::int16_t> noise(int samples, unsigned seed, int amplitude) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    unsigned state = seed;
    for (auto& sample : out) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32. The low bits of such
        // a generator repeat quickly, so the next line uses the bits above the lowest eight.
        state = state * 1103515245u + 12345u;
        // Maps into [-amplitude, amplitude]: with amplitude 6000 the modulus is 12001, so
        // remainders 0..12000 become -6000..6000.
        const int value = static_cast<int>((state >> 8) % (2u * amplitude + 1)) - amplitude;
        sample = static_cast<std::int16_t>(value == 0 ? 1 : value); // never a silent sample
    }
    return out;
}

QByteArray waveHeader(int formatTag, int channels, int rate, int bits, quint32 dataBytes) {
    QByteArray bytes("RIFF");
    // The RIFF size counts everything after its first 8 bytes: 4 for "WAVE", 24 for the fmt chunk
    // and 8 for the data chunk's header make 36, plus the data.
    append<quint32>(bytes, 36 + dataBytes);
    bytes.append("WAVEfmt ");
    append<quint32>(bytes, 16);
    append<quint16>(bytes, formatTag);
    append<quint16>(bytes, channels);
    append<quint32>(bytes, rate);
    // Byte rate, computed in 64 bits so the product cannot overflow int; 44100 Hz stereo 16-bit
    // gives 176400.
    append<quint32>(bytes, qint64{rate} * channels * bits / 8);
    // Block align, the bytes in one frame: 2 for mono 16-bit.
    append<quint16>(bytes, channels * bits / 8);
    append<quint16>(bytes, bits);
    bytes.append("data");
    append<quint32>(bytes, dataBytes);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure; opening for writing truncates any earlier file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writePcm16(const QString& path, const std::vector<std::int16_t>& samples, int channels,
                int rate) {
    QByteArray bytes = waveHeader(1, channels, rate, 16, static_cast<quint32>(samples.size() * 2));
    for (std::int16_t sample : samples)
        append<quint16>(bytes, sample);
    return writeFile(path, bytes);
}

bool writeFloat(const QString& path, const std::vector<std::int16_t>& samples) {
    // Float data is always mono at kRate, 4 bytes a sample.
    QByteArray bytes = waveHeader(3, 1, kRate, 32, static_cast<quint32>(samples.size() * 4));
    for (std::int16_t sample : samples) {
        // Scales to [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5.
        const float value = static_cast<float>(sample) / 32768.0f;
        quint32 raw;
        // The float's bit pattern is copied into a word so that append can store it little-endian.
        std::memcpy(&raw, &value, sizeof raw);
        append<quint32>(bytes, raw);
    }
    return writeFile(path, bytes);
}

// OpenAL Soft 1.24's wave driver writes its header again when the device starts anew after a
// rest, and keeps what it wrote before: the last header is the one whose sizes hold.
std::vector<std::int16_t> readCapture(const QString& path) {
    // A missing file reads as empty and yields no samples.
    const QByteArray bytes = fileBytes(path).value_or(QByteArray());
    qsizetype header = bytes.lastIndexOf("RIFF");
    // Walks back to a "RIFF" followed 8 bytes later by "WAVE". A match at offset 0 is taken
    // without that check, and with no "RIFF" at all, reading starts at byte 12.
    while (header > 0 && bytes.mid(header + 8, 4) != "WAVE")
        header = bytes.lastIndexOf("RIFF", header - 1);
    qsizetype at = std::max<qsizetype>(header, 0) + 12; // past "RIFF", the size and "WAVE"
    while (at + 8 <= bytes.size()) {
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data") {
            // Clamped to the bytes actually present, since a capture may stop short of its
            // header's size: size 1000 with 600 bytes left gives 300 samples.
            const qsizetype count = std::min<qsizetype>(size, bytes.size() - at - 8) / 2;
            std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
            for (qsizetype i = 0; i < count; ++i)
                samples[i] = qFromLittleEndian<qint16>(bytes.constData() + at + 8 + 2 * i);
            return samples;
        }
        // Skips the chunk's 8-byte header, its body and a pad byte after an odd size, because RIFF
        // chunks start on even offsets.
        at += 8 + size + (size & 1);
    }
    return {};
}

std::optional<std::size_t> find(const std::vector<std::int16_t>& mix,
                                const std::vector<std::int16_t>& sound, std::size_t from,
                                std::size_t probe) {
    // A sound shorter than the probe is compared whole.
    probe = std::min(probe, sound.size());
    if (from > mix.size())
        return std::nullopt;
    const auto it = std::search(mix.begin() + static_cast<std::ptrdiff_t>(from), mix.end(),
                                sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(probe));
    if (it == mix.end())
        return std::nullopt;
    // The index counts from the start of the mix, not from `from`.
    return static_cast<std::size_t>(it - mix.begin());
}

bool subtract(std::vector<std::int16_t>& mix, const std::vector<std::int16_t>& sound,
              std::size_t at) {
    // Leaves the mix untouched unless the whole sound fits.
    if (at + sound.size() > mix.size())
        return false;
    for (std::size_t i = 0; i < sound.size(); ++i)
        mix[at + i] = static_cast<std::int16_t>(mix[at + i] - sound[i]);
    return true;
}

Ending endOf(const std::vector<std::int16_t>& sound, std::size_t at) {
    // at + size is the index one past the sound's last sample; an empty sound ends at level 0.
    return {at + sound.size(), sound.empty() ? std::int16_t(0) : sound.back()};
}

bool silent(const std::vector<std::int16_t>& mix, std::size_t from,
            const std::vector<Ending>& endings) {
    // 44 samples a window at 44100 Hz (integer division), and a 441-sample fade allowance.
    constexpr std::size_t kWindow = kRate / 1000;
    constexpr std::size_t kFade = kRate / 100;
    constexpr double kInaudible = 32768 * 0.001; // -60 dB
    // The window slides one sample at a time, so a mix with less than one window left after `from`
    // counts as silent.
    for (std::size_t start = from; start + kWindow <= mix.size(); ++start) {
        double energy = 0;
        for (std::size_t i = start; i < start + kWindow; ++i)
            energy += double(mix[i]) * mix[i];
        double allowed = kInaudible;
        for (const Ending& ending : endings)
            if (start + kWindow > ending.at && start < ending.at + kFade)
                allowed += std::abs(ending.level);
        // The window's RMS level is compared against the limit.
        if (std::sqrt(energy / kWindow) > allowed)
            return false;
    }
    return true;
}

} // namespace soundtest
