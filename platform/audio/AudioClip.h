// Sound data of the game: a named PCM clip at 44100 Hz, mono or stereo, held as 16-bit samples
// (half the memory of floats; the device plays 16 bits anyway).
// The game synthesizes all its sounds in memory; a clip can be written to a WAV file so that
// a person or a tool can listen to it and measure it. Clips never change once made, so a
// backend may convert each one once and keep the result.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mb::audio {

class AudioClip;
/// How sources and callers hold a clip; comparing two handles tells whether they name the same clip.
using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    /// A clip from interleaved float samples in [-1, 1], rounded to 16 bits (louder ones clip);
    /// `channels` is 1 or 2 (anything else gives 1).
    static ClipPtr FromFloat(std::string name, const std::vector<float>& interleaved, int channels);
    /// A clip from interleaved 16-bit samples; `channels` is 1 or 2.
    static ClipPtr FromInt16(std::string name, std::span<const int16_t> interleaved, int channels);
    /// A clip that another thread is still making: a handle to give out at once, whose channels
    /// and samples are those of `made` and wait for it when first read.
    static ClipPtr Later(std::string name, std::shared_future<ClipPtr> made);

    const std::string& name() const { return name_; }
    /// Unique per process; backends key their converted copies on it.
    uint64_t id() const { return id_; }
    int channels() const { return Made().channels_; }
    int frequency() const { return kSampleRate; }
    /// Sample frames (one sample per channel each).
    size_t frames() const { return samples().size() / static_cast<size_t>(channels()); }
    /// Length in seconds.
    double length() const { return static_cast<double>(frames()) / kSampleRate; }
    /// Interleaved samples as stored.
    const std::vector<int16_t>& samples() const { return Made().samples_; }
    /// The samples as floats in [-1, 1], a fresh copy for measuring.
    std::vector<float> FloatSamples() const;
    /// The sample of one channel at one frame; a mono clip answers the same for both channels.
    float Sample(size_t frame, int channel) const;

    /// A sample as 16 bits, clipped: the exact inverse of FromInt16.
    static int16_t ToInt16(float sample);
    /// The clip as a complete 16-bit PCM WAV file in memory (clipped to [-1, 1]).
    std::vector<uint8_t> WavBytes() const;
    /// Writes the clip as a 16-bit PCM WAV file; false (and an error in the log) when it cannot.
    bool WriteWav(const std::string& path) const;

    AudioClip(std::string name, std::vector<int16_t> interleaved, int channels);
    AudioClip(std::string name, std::shared_future<ClipPtr> made);

private:
    /// The clip that holds the samples: this one, or the one made later.
    const AudioClip& Made() const { return made_.valid() ? *made_.get() : *this; }

    std::string name_;
    uint64_t id_;
    int channels_;
    std::vector<int16_t> samples_;
    std::shared_future<ClipPtr> made_;
};

} // namespace mb::audio
