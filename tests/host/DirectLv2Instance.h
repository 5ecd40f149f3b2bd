#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

namespace brumo::host
{
// Brumo.lv2 instantiated through its descriptor and run as a host runs it,
// with nothing between the test and the entry points: the features and
// options JUCE's wrapper needs, and every port connected (indices as its
// description numbers them: audio in, audio out, atom in and out, latency,
// free-wheeling, enabled).
class DirectLv2Instance
{
public:
    DirectLv2Instance (double sampleRate, int announcedBlockLength, int longestBlock, const char* bundleDir = BRUMO_LV2_MODULE_DIR);
    ~DirectLv2Instance();

    DirectLv2Instance (const DirectLv2Instance&) = delete;
    DirectLv2Instance& operator= (const DirectLv2Instance&) = delete;

    bool exists() const noexcept { return handle != nullptr; }

    // How the audio outputs are connected: to buffers of their own, onto their
    // inputs' buffers (a host that runs in place), or each onto the other
    // channel's input.
    enum class Wiring
    {
        separate,
        inPlace,
        crossed
    };

    void wire (Wiring wiring);
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled ? 1.0f : 0.0f; }

    // The test signal for the samples from `position` on, in each channel,
    // and the sequences as a host leaves them before a run: an empty input,
    // the output's whole room offered.
    void fillInput (int numSamples, int64_t position);

    // The sequences alone, as fillInput leaves them.
    void resetSequences();

    // Runs a block; nothing in it allocates.
    void run (int numSamples);

    float* input (size_t channel) { return audio[channel].data(); }
    const std::vector<float>& output (size_t channel) const { return audio[outputBuffer[channel]]; }

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri);
    LV2_URID map (const char* uri) { return mapUri (this, uri); }

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map uridMap { this, mapUri };
    LV2_URID sequenceType = 0, chunkType = 0;
    std::vector<LV2_Options_Option> options;
    int32_t blockLength = 0, sequenceBytes = 16384;
    std::vector<float> audio[4];
    size_t outputBuffer[2] { 2, 3 };
    std::vector<uint64_t> atomIn, atomOut;
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};
} // namespace brumo::host
