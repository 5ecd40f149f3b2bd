/*
 * Loads the LV2 library with dlopen, instantiates its first descriptor and drives it through the
 * plain C entry points. The constructor goes from library to descriptor to handle, then connects
 * the ports and activates. After that a caller may choose a wiring, and fills the input before
 * each run. The plug-in holds raw pointers into this object's members, so they have to stay where
 * they are while the handle lives.
 */
#include "DirectLv2Instance.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <dlfcn.h>

#include <cmath>

namespace brumo::host
{
// Each early return leaves handle null, which is what exists() reports. The other methods that
// reach the plug-in use descriptor and handle unchecked, so a caller asks exists() first.
DirectLv2Instance::DirectLv2Instance (double sampleRate, int announcedBlockLength, int longestBlock, const char* bundleDir)
    : blockLength (announcedBlockLength)
{
    library = dlopen ((std::string (bundleDir) + "/libBrumo.so").c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return;

    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    descriptor = entry != nullptr ? entry (0) : nullptr;

    if (descriptor == nullptr)
        return;

    sequenceType = map (LV2_ATOM__Sequence);
    chunkType = map (LV2_ATOM__Chunk);
    const auto intType = map (LV2_ATOM__Int);
    // The options point at the members blockLength and sequenceBytes rather than hold their
    // values. The entry of zeros ends the list, as the null pointer ends the features.
    options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
                { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceBytes },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

    const LV2_Feature mapFeature { LV2_URID__map, &uridMap }, bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        optionsFeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature* features[] { &mapFeature, &bounded, &optionsFeature, nullptr };

    handle = descriptor->instantiate (descriptor, sampleRate, bundleDir, features);

    if (handle == nullptr)
        return;

    // Sized once, before the ports are connected: a later resize could move the samples away from
    // the pointers the plug-in was given.
    for (auto& channel : audio)
        channel.assign ((size_t) longestBlock, 0.0f);

    for (uint32_t port = 0; port < 4; ++port)
        descriptor->connect_port (handle, port, audio[port].data());

    // Elements of uint64_t give the 8-byte alignment that atoms need; 16384 bytes make 2048 of
    // them.
    atomIn.assign ((size_t) sequenceBytes / sizeof (uint64_t), 0);
    atomOut.assign ((size_t) sequenceBytes / sizeof (uint64_t), 0);
    descriptor->connect_port (handle, 4, atomIn.data());
    descriptor->connect_port (handle, 5, atomOut.data());
    descriptor->connect_port (handle, 6, &latency);
    descriptor->connect_port (handle, 7, &freeWheeling);
    descriptor->connect_port (handle, 8, &enabled);
    descriptor->activate (handle);
}

DirectLv2Instance::~DirectLv2Instance()
{
    if (handle != nullptr)
    {
        // The library is closed last, because the descriptor and the functions called here live in
        // it.
        descriptor->deactivate (handle);
        descriptor->cleanup (handle);
    }

    if (library != nullptr)
        dlclose (library);
}

void DirectLv2Instance::fillInput (int numSamples, int64_t position)
{
    // The phase follows the absolute position, so consecutive blocks join without a step. The
    // right channel runs one sample ahead of the left: at position 64 they start at sin (0.64) and
    // sin (0.65).
    for (size_t ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            audio[ch][(size_t) i] = 0.5f * std::sin (0.01f * (float) (position + i + (int64_t) ch));

    resetSequences();
}

void DirectLv2Instance::resetSequences()
{
    auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
    // An empty sequence still counts its body header in its size; only the atom header is left
    // out.
    in->atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
    in->body = { 0, 0 };

    // The output's header states the room on offer, 16384 - 8 = 16376 bytes. The plug-in writes
    // its own header over it, so it is set again before each run.
    auto* out = reinterpret_cast<LV2_Atom*> (atomOut.data());
    *out = { (uint32_t) ((size_t) sequenceBytes - sizeof (LV2_Atom)), chunkType };
}

void DirectLv2Instance::wire (Wiring wiring)
{
    // As pairs of left and right buffer: separate gives 2 and 3, inPlace 0 and 1, crossed 1 and 0.
    // Buffers 0 and 1 are the inputs.
    const auto left = wiring == Wiring::separate ? 2u : (wiring == Wiring::inPlace ? 0u : 1u);
    outputBuffer[0] = left;
    outputBuffer[1] = wiring == Wiring::separate ? 3u : 1u - left;

    for (uint32_t ch = 0; ch < 2; ++ch)
        descriptor->connect_port (handle, 2 + ch, audio[outputBuffer[ch]].data());
}

void DirectLv2Instance::run (int numSamples)
{
    descriptor->run (handle, (uint32_t) numSamples);
}

LV2_URID DirectLv2Instance::mapUri (LV2_URID_Map_Handle self, const char* uri)
{
    auto& ids = static_cast<DirectLv2Instance*> (self)->ids;
    // emplace leaves an existing entry alone, so a URI keeps its first number. Numbers start at 1
    // because 0 is not a valid URID.
    return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
}
} // namespace brumo::host
