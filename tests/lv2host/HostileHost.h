#pragma once

// A small LV2 host on Debian's lilv, with no JUCE in it, that hands the built
// Brumo.lv2 what a careless or hostile host might: every buffer it gives the
// plug-in ends where an inaccessible page begins (GuardedBuffer), so that a
// read or write past it faults at once. lilv finds the bundle, the plug-in,
// its ports and its binary; the plug-in's entry points are then called
// directly, so that nothing lilv would tidy up (a NULL feature list, say)
// stands between the test and the plug-in.

#include "GuardedBuffer.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brumo::hostile
{
constexpr double defaultSampleRate = 48000.0;
constexpr uint32_t defaultBlockFrames = 256;

// The size of the plug-in's atom ports as its description declares it
// (rsz:minimumSize: 72 bytes for each of the 7 parameters and 8192 more).
constexpr size_t declaredSequenceBytes = 7 * 72 + 8192;

// URIDs handed out from 1 in the order they are asked for; safe to use from
// several threads, as LV2 asks of a host's map.
class UridMap
{
public:
    UridMap();

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};

private:
    mutable std::mutex lock;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

UridMap& sharedUrids();

// An atom's type and body, as a host sends one.
struct AtomValue
{
    std::string type; // URI
    std::vector<uint8_t> body;

    static AtomValue ofFloat (float);
    static AtomValue ofDouble (double);
    static AtomValue ofInt (int32_t);
    static AtomValue ofLong (int64_t);
    static AtomValue ofString (const std::string&);
    static AtomValue ofUrid (LV2_URID);
    static AtomValue of (const char* typeUri, const void* bytes, size_t size);
};

// The plug-in as lilv finds it in the bundle the build made.
class Bundle
{
public:
    Bundle();
    ~Bundle();
    Bundle (const Bundle&) = delete;
    Bundle& operator= (const Bundle&) = delete;

    LilvWorld* getWorld() const noexcept { return world; }
    const LilvPlugin* getPlugin() const noexcept { return plugin; }
    const LV2_Descriptor& getDescriptor() const noexcept { return *descriptor; }
    const std::string& getUri() const noexcept { return uri; }
    const std::string& getPath() const noexcept { return path; }

    uint32_t portIndex (const char* symbol) const;
    uint32_t getNumPorts() const;

    // A parameter's URI (the plug-in's URI, a colon and the parameter's ID).
    std::string parameterUri (const std::string& id) const { return uri + ":" + id; }

    // The key under which the LV2 wrapper stores the plug-in's state.
    std::string stateKey() const { return uri + ":StateString"; }

    // The IDs of the parameters the description declares writable.
    std::vector<std::string> describedParameterIds() const;

    struct Range
    {
        double minimum = 0, maximum = 0, defaultValue = 0;
    };

    // A parameter's range and default as the description gives them.
    Range range (const std::string& id) const;

private:
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    std::string uri, path;
};

// The plug-in's parameters, as its description must list them.
const std::vector<std::string>& parameterIds();

// What the host offers when it instantiates the plug-in.
struct HostOffer
{
    double sampleRate = defaultSampleRate;
    std::optional<AtomValue> maxBlockLength = AtomValue::ofInt ((int32_t) defaultBlockFrames);
    std::optional<AtomValue> sequenceSize = AtomValue::ofInt ((int32_t) declaredSequenceBytes);
    bool withMap = true, withBoundedBlockLength = true, withOptions = true;
    bool withNullUriFeature = false; // a feature whose URI is NULL, first in the list
    bool activate = true;            // activate() once instantiated

    uint32_t blockFrames = defaultBlockFrames; // the audio buffers' length
    size_t sequenceBytes = declaredSequenceBytes;
};

// An event of the plug-in's output sequence.
struct OutputEvent
{
    int64_t frames = 0;
    LV2_URID type = 0;
    std::vector<uint64_t> atom; // the event's atom, header and body, 8-byte aligned

    const LV2_Atom* get() const { return reinterpret_cast<const LV2_Atom*> (atom.data()); }
};

// A patch:Set or patch:Get, as the plug-in's output carries it.
struct PatchMessage
{
    LV2_URID kind = 0, property = 0;
    std::optional<float> value;
};

// Writes events into the plug-in's input sequence with LV2's forge; raw()
// appends bytes that no forge would write.
class SequenceWriter
{
public:
    SequenceWriter (UridMap&, GuardedBuffer&);
    ~SequenceWriter();

    // The forge points into the writer itself.
    SequenceWriter (const SequenceWriter&) = delete;
    SequenceWriter& operator= (const SequenceWriter&) = delete;

    void patchSet (LV2_URID property, const AtomValue& value, std::optional<LV2_URID> subject = {});
    void patchGet (std::optional<AtomValue> property = {}, std::optional<LV2_URID> subject = {});
    void midi (int64_t frames, const std::vector<uint8_t>& bytes);

    // An event whose header claims bodySize bytes of the given type; only
    // the bytes given follow it.
    void rawEvent (LV2_URID type, uint32_t bodySize, const void* body, size_t numBodyBytes);
    void raw (const void* bytes, size_t size);

    // Fills the room left with one event, so that an event of eventBytes
    // (header and body) written next ends exactly at the buffer's end.
    void fillUpTo (size_t eventBytes);

    size_t roomLeft() const;

    // The sequence's own size field, as the host sets it.
    void setSizeField (uint32_t size);
    void finish();

private:
    void patchMessage (const char* kind, std::optional<LV2_URID> subject, std::vector<std::pair<const char*, AtomValue>> properties);

    UridMap& urids;
    GuardedBuffer& buffer;
    LV2_Atom_Forge forge {};
    LV2_Atom_Forge_Frame frame {};
    bool finished = false;
    std::optional<uint32_t> sizeField;
};

// One instance of the plug-in with every port connected to a guarded buffer
// of the host's, as instantiate() left it (exists() is false when the
// plug-in refused).
class Instance
{
public:
    explicit Instance (const Bundle&, HostOffer = {});
    Instance (const Bundle&, const LV2_Feature* const* features, double sampleRate);
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool exists() const noexcept { return handle != nullptr; }
    void activate();
    LV2_Handle getHandle() const noexcept { return handle; }
    UridMap& getUrids() const noexcept { return urids; }
    const Bundle& getBundle() const noexcept { return bundle; }
    const HostOffer& getOffer() const noexcept { return offer; }

    void connect (const char* symbol, void* data);
    void connectToItsBuffer (const char* symbol);

    float* input (int channel) const;
    const float* output (int channel) const;
    void setEnabled (float value) { enabled = value; }

    // The input sequence of the next run; empty unless written.
    SequenceWriter writeSequence();
    GuardedBuffer& outputSequence() { return atomOut; }

    // One block: the test signal in (a sine on each channel), the input
    // sequence as last written (an empty one unless writeSequence was
    // called since the last run), and room for the plug-in's answers.
    void run (uint32_t frames = 0);
    void runBlocks (int count);

    // Runs empty blocks until the plug-in's output sequence stays empty.
    void runUntilQuiet();

    std::vector<OutputEvent> outputEvents() const;
    std::vector<PatchMessage> patchMessages() const;

    // A parameter set as a host's generic controls do, and a block to carry it.
    void setParameter (const std::string& id, const AtomValue&);

    // Sets every parameter to a value away from its default and its limits,
    // and runs until the plug-in has no more to say of it; returns the
    // values the plug-in then saves.
    std::map<std::string, double> setAwayFromDefaults();

    // The plug-in's state, saved through its state interface: the saved
    // string, or nothing when the plug-in stored none.
    std::optional<std::string> savedState();
    std::string savedXml();
    std::map<std::string, double> parameterValues();

    // One stored property for restore(): its bytes are placed at the end of
    // a guarded buffer; size says what the host reports (the bytes' own size
    // when not given). A string's bytes include its closing zero byte.
    struct StoredValue
    {
        std::string key, type;
        std::vector<uint8_t> bytes;
        std::optional<size_t> size;
    };

    LV2_State_Status restore (const std::vector<StoredValue>&);
    LV2_State_Status restoreStateString (const std::string& text);

    const LV2_State_Interface* stateInterface() const;

private:
    void instantiate (const LV2_Feature* const* features);
    void makeAndConnectBuffers();
    void emptySequence();

    const Bundle& bundle;
    HostOffer offer;
    UridMap& urids;
    LV2_Handle handle = nullptr;

    std::vector<GuardedBuffer> audioIn, audioOut;
    GuardedBuffer atomIn, atomOut;
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    bool sequenceWritten = false;
    int64_t position = 0;

    bool active = false;

    std::vector<uint8_t> optionValues[2];
    std::vector<LV2_Options_Option> options;
};

// A fifth of a second of the test signal: the output must be finite and not
// silent, the plug-in still working after whatever came before.
void expectWorking (Instance&);
} // namespace brumo::hostile
