// Clip construction and the WAV writer.
#include "platform/audio/AudioClip.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

namespace mb::audio {

namespace {

// Atomic because clips may be made on several threads at once; both constructors take from it.
// Counting starts at 1, so 0 is free to mean no clip.
std::atomic<uint64_t> g_nextClipId{1};

// Writes the low byte first, as WAV requires, whatever the host's byte order. Bits above the
// lowest 16 are dropped.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Low half first: 0x00010002 goes out as 02 00 01 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> interleaved, int channels)
    : name_(std::move(name)), id_(g_nextClipId++), channels_(channels == 2 ? 2 : 1),
      samples_(std::move(interleaved)) {
    // A stereo clip with an odd count would leave half a frame; drop it rather than read past it.
    if (samples_.size() % static_cast<size_t>(channels_) != 0) samples_.pop_back();
    samples_.shrink_to_fit();
}

// The 1 and the empty samples here are read only if `made` is not a valid future; otherwise Made()
// leads to the finished clip. The handle keeps its own name and id, so reading those never waits.
AudioClip::AudioClip(std::string name, std::shared_future<ClipPtr> made)
    : name_(std::move(name)), id_(g_nextClipId++), channels_(1), made_(std::move(made)) {}

ClipPtr AudioClip::Later(std::string name, std::shared_future<ClipPtr> made) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(made));
}

ClipPtr AudioClip::FromFloat(std::string name, const std::vector<float>& interleaved, int channels) {
    std::vector<int16_t> samples(interleaved.size());
    // NaN and infinities become silence, since rounding them to an integer has no defined result.
    for (size_t i = 0; i < interleaved.size(); ++i)
        samples[i] = std::isfinite(interleaved[i]) ? ToInt16(interleaved[i]) : int16_t{0};
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels);
}

ClipPtr AudioClip::FromInt16(std::string name, std::span<const int16_t> interleaved, int channels) {
    return std::make_shared<const AudioClip>(std::move(name),
                                             std::vector<int16_t>(interleaved.begin(), interleaved.end()), channels);
}

// Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just below 1.
std::vector<float> AudioClip::FloatSamples() const {
    const std::vector<int16_t>& pcm = samples();
    std::vector<float> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) out[i] = static_cast<float>(pcm[i]) / 32768.0f;
    return out;
}

int16_t AudioClip::ToInt16(float sample) {
    // The inverse of the reading in Sample, so that 16-bit clips pass through unchanged.
    const long v = std::lround(static_cast<double>(sample) * 32768.0);
    // Full scale is uneven: 1.0 gives 32768, which must be cut to 32767 or the cast would wrap it
    // to -32768.
    return static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
}

float AudioClip::Sample(size_t frame, int channel) const {
    const std::vector<int16_t>& pcm = samples();
    const int channelCount = channels();
    // In stereo, frame 3 of channel 1 is index 3 * 2 + 1 = 7. Mono ignores the channel.
    const size_t index = frame * static_cast<size_t>(channelCount) + (channelCount == 2 ? static_cast<size_t>(channel & 1) : 0);
    // Reading past the end gives silence.
    return index < pcm.size() ? static_cast<float>(pcm[index]) / 32768.0f : 0.0f;
}

std::vector<uint8_t> AudioClip::WavBytes() const {
    const std::vector<int16_t>& pcm = samples();
    const int channelCount = channels();
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);   // PCM
    PutU16(out, static_cast<uint32_t>(channelCount));
    PutU32(out, kSampleRate);
    // Bytes per second: 44100 * 2 * 2 = 176400 for stereo.
    PutU32(out, static_cast<uint32_t>(kSampleRate * channelCount * 2));
    PutU16(out, static_cast<uint32_t>(channelCount * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    // The cast keeps the bit pattern, so -2 becomes 0xFFFE and is stored as FE FF.
    for (int16_t s : pcm) PutU16(out, static_cast<uint16_t>(s));
    return out;
}

bool AudioClip::WriteWav(const std::string& path) const {
    // Built before the file is opened, so any wait for a clip still being made comes before the
    // old file is truncated.
    const std::vector<uint8_t> bytes = WavBytes();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also lands here, with the write skipped.
    if (!file) {
        log::Error("Cannot write the sound file " + path);
        return false;
    }
    return true;
}

} // namespace mb::audio
