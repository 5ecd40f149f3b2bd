/*
 * Loads the built bundle through lilv, then calls the plug-in's descriptor directly. A Bundle
 * supplies the descriptor, port indices and parameter ranges, so it must outlive every Instance
 * that refers to it. An Instance builds the feature list, connects guarded buffers and then drives
 * blocks: a SequenceWriter fills the input sequence, run() hands it over, and outputEvents() and
 * patchMessages() read the answers. State goes through callbacks that keep their data in local
 * structs. All of these share one UridMap, so an id means the same URI on either side.
 */
#include "HostileHost.h"

#include "StateText.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace brumo::hostile
{
//==============================================================================
UridMap::UridMap()
{
    // The lambdas capture nothing, so they convert to the plain C function pointers LV2 expects,
    // and the object travels as the handle. That handle is this object's address, so the map must
    // stay where it was built for as long as a plug-in may call it.
    mapFeature = { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };
    unmapFeature = { this, [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<UridMap*> (h)->unmap (urid); } };
}

LV2_URID UridMap::map (const char* uri)
{
    // Lookup and insertion happen under one lock; otherwise two threads asking for the same new
    // URI could give it two ids.
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = ids.find (uri);

    if (found != ids.end())
        return found->second;

    // Appending first makes the new size the id: the first URI gets 1, the second 2. Zero is never
    // handed out, as LV2 reserves it for "no URID".
    uris.emplace_back (uri);
    return ids[uri] = (LV2_URID) uris.size();
}

const char* UridMap::unmap (LV2_URID urid) const
{
    const std::lock_guard<std::mutex> guard (lock);
    // Ids count from 1 and the vector from 0, hence the subtraction. Zero and ids not yet handed
    // out give null.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

// One map for the whole process, so ids stay the same from one Instance to the next. It is built
// on first use.
UridMap& sharedUrids()
{
    static UridMap urids;
    return urids;
}

//==============================================================================
AtomValue AtomValue::of (const char* typeUri, const void* bytes, size_t size)
{
    AtomValue v { typeUri, std::vector<uint8_t> (size) };

    // An empty value may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy (v.body.data(), bytes, size);

    return v;
}

AtomValue AtomValue::ofFloat (float x) { return of (LV2_ATOM__Float, &x, sizeof (x)); }
AtomValue AtomValue::ofDouble (double x) { return of (LV2_ATOM__Double, &x, sizeof (x)); }
AtomValue AtomValue::ofInt (int32_t x) { return of (LV2_ATOM__Int, &x, sizeof (x)); }
AtomValue AtomValue::ofLong (int64_t x) { return of (LV2_ATOM__Long, &x, sizeof (x)); }
// The closing zero counts as part of an LV2 string's body, so "ab" becomes three bytes.
AtomValue AtomValue::ofString (const std::string& s) { return of (LV2_ATOM__String, s.c_str(), s.size() + 1); }
AtomValue AtomValue::ofUrid (LV2_URID x) { return of (LV2_ATOM__URID, &x, sizeof (x)); }

//==============================================================================
Bundle::Bundle()
    : world (lilv_world_new())
{
    // The macro must expand to a string literal for this concatenation to work. The trailing slash
    // matters, as lilv takes a bundle URI to name a directory.
    const std::string folder = BRUMO_LV2_BUNDLE "/";
    auto* bundleUri = lilv_new_file_uri (world, nullptr, folder.c_str());
    lilv_world_load_bundle (world, bundleUri);

    const auto* plugins = lilv_world_get_all_plugins (world);

    // Should the bundle describe several plug-ins, the last one visited is kept.
    LILV_FOREACH (plugins, i, plugins)
    if (lilv_node_equals (lilv_plugin_get_bundle_uri (lilv_plugins_get (plugins, i)), bundleUri))
        plugin = lilv_plugins_get (plugins, i);

    lilv_node_free (bundleUri);

    if (plugin == nullptr)
        throw std::runtime_error ("no plug-in in " + folder);

    // The node belongs to lilv, so its text is copied into a string of our own.
    uri = lilv_node_as_uri (lilv_plugin_get_uri (plugin));
    path = folder;

    char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr);
    // RTLD_NOW resolves every symbol here, so a missing one fails at load and not in the middle of
    // a test. RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later.
    library = dlopen (binary, RTLD_NOW | RTLD_LOCAL);
    lilv_free (binary);

    if (library == nullptr)
        throw std::runtime_error (dlerror());

    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    // Only the descriptor at index 0 is used. It lives inside the library and is valid only until
    // dlclose.
    descriptor = entry != nullptr ? entry (0) : nullptr;

    if (descriptor == nullptr)
        throw std::runtime_error ("the binary has no plug-in descriptor");
}

Bundle::~Bundle()
{
    if (library != nullptr)
        dlclose (library);

    lilv_world_free (world);
}

// Asks lilv on each call and throws on an unknown symbol, so a misspelt port name can't turn into
// a wrong index.
uint32_t Bundle::portIndex (const char* symbol) const
{
    auto* node = lilv_new_string (world, symbol);
    const auto* port = lilv_plugin_get_port_by_symbol (plugin, node);
    lilv_node_free (node);

    if (port == nullptr)
        throw std::runtime_error (std::string ("no port ") + symbol);

    return lilv_port_get_index (plugin, port);
}

uint32_t Bundle::getNumPorts() const { return lilv_plugin_get_num_ports (plugin); }

std::vector<std::string> Bundle::describedParameterIds() const
{
    std::vector<std::string> ids;
    auto* writable = lilv_new_uri (world, LV2_PATCH__writable);
    auto* parameters = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);

    LILV_FOREACH (nodes, i, parameters)
    {
        const std::string parameter = lilv_node_as_uri (lilv_nodes_get (parameters, i));

        // Keeps only URIs that begin with the plug-in's own URI and a colon, and strips that
        // prefix: with plug-in URI P, "P:gain" yields "gain".
        if (parameter.rfind (uri + ":", 0) == 0)
            ids.push_back (parameter.substr (uri.size() + 1));
    }

    lilv_nodes_free (parameters);
    lilv_node_free (writable);
    // lilv promises no useful order, so sorting makes the result comparable with parameterIds(),
    // whose list is in the same order.
    std::sort (ids.begin(), ids.end());
    return ids;
}

Bundle::Range Bundle::range (const std::string& id) const
{
    auto* parameter = lilv_new_uri (world, parameterUri (id).c_str());

    const auto number = [&] (const char* property) {
        auto* predicate = lilv_new_uri (world, property);
        auto* value = lilv_world_get (world, parameter, predicate, nullptr);
        // A limit written as an integer is accepted too, since lilv converts it to float. Any
        // other node type counts as missing.
        const auto found = value != nullptr && (lilv_node_is_float (value) || lilv_node_is_int (value));
        const auto result = found ? (double) lilv_node_as_float (value) : 0.0;
        lilv_node_free (value);
        lilv_node_free (predicate);

        // Throws instead of passing on the 0.0 above, which would look like a genuine limit. The
        // two nodes made in this lambda are already freed here.
        if (! found)
            throw std::runtime_error ("the description gives no " + std::string (property) + " for " + id);

        return result;
    };

    const Range r { number (LV2_CORE__minimum), number (LV2_CORE__maximum), number (LV2_CORE__default) };
    lilv_node_free (parameter);
    return r;
}

const std::vector<std::string>& parameterIds()
{
    // Keep this list sorted as std::sort would leave it, and complete: its length is also what
    // parameterValues() expects the saved state to hold.
    static const std::vector<std::string> ids { "bounce", "freeRate", "gain", "mix", "rate", "squish", "wobble" };
    return ids;
}

//==============================================================================
SequenceWriter::SequenceWriter (UridMap& u, GuardedBuffer& b)
    : urids (u)
    , buffer (b)
{
    // Initialising the forge maps the atom types it needs, so the map must be usable by now. The
    // sequence head then takes 16 bytes and opens a frame that stays open until finish().
    lv2_atom_forge_init (&forge, &urids.mapFeature);
    lv2_atom_forge_set_buffer (&forge, buffer.data(), buffer.size());
    lv2_atom_forge_sequence_head (&forge, &frame, 0);
}

SequenceWriter::~SequenceWriter() { finish(); }

// Closes the sequence once; later calls, including the destructor's, do nothing. It has to happen
// before the plug-in runs, or a size given to setSizeField() won't be in the buffer yet.
void SequenceWriter::finish()
{
    if (std::exchange (finished, true))
        return;

    lv2_atom_forge_pop (&forge, &frame);

    // Applied last because the forge adds to this field with each write, which would alter a value
    // set earlier.
    if (sizeField.has_value())
        buffer.as<LV2_Atom>()->size = *sizeField;
}

void SequenceWriter::setSizeField (uint32_t size) { sizeField = size; }

// Counts from the forge's write position, padding included. A fresh writer on the default 8696
// bytes has 8680 left after the sequence head.
size_t SequenceWriter::roomLeft() const { return forge.size - forge.offset; }

void SequenceWriter::patchSet (LV2_URID property, const AtomValue& value, std::optional<LV2_URID> subject)
{
    patchMessage (LV2_PATCH__Set, subject, { { LV2_PATCH__property, AtomValue::ofUrid (property) }, { LV2_PATCH__value, value } });
}

// Without a property the message is an object that names none, which differs from naming property
// 0.
void SequenceWriter::patchGet (std::optional<AtomValue> property, std::optional<LV2_URID> subject)
{
    std::vector<std::pair<const char*, AtomValue>> properties;

    if (property.has_value())
        properties.emplace_back (LV2_PATCH__property, *property);

    patchMessage (LV2_PATCH__Get, subject, properties);
}

// Writes one event at frame 0, with the subject first when there is one. A Set of a float without
// a subject takes 72 bytes: 24 for time, object header and object body, then 24 each for property
// and value (key 8, atom header 8, body 4 padded to 8).
void SequenceWriter::patchMessage (const char* kind, std::optional<LV2_URID> subject, std::vector<std::pair<const char*, AtomValue>> properties)
{
    if (subject.has_value())
        properties.insert (properties.begin(), { LV2_PATCH__subject, AtomValue::ofUrid (*subject) });

    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &object, 0, urids.map (kind));

    for (const auto& [key, value] : properties)
    {
        lv2_atom_forge_key (&forge, urids.map (key));
        lv2_atom_forge_atom (&forge, (uint32_t) value.body.size(), urids.map (value.type.c_str()));
        lv2_atom_forge_write (&forge, value.body.data(), (uint32_t) value.body.size());
    }

    // Closes the object so that the next event is counted in the sequence alone and not as part of
    // this object.
    lv2_atom_forge_pop (&forge, &object);
}

void SequenceWriter::midi (int64_t frames, const std::vector<uint8_t>& bytes)
{
    // Events are stored in the order of the calls; nothing sorts them by time, so callers must
    // pass frames in rising order if they want a well-formed sequence.
    lv2_atom_forge_frame_time (&forge, frames);
    lv2_atom_forge_atom (&forge, (uint32_t) bytes.size(), urids.map (LV2_MIDI__MidiEvent));
    lv2_atom_forge_write (&forge, bytes.data(), (uint32_t) bytes.size());
}

void SequenceWriter::rawEvent (LV2_URID type, uint32_t bodySize, const void* body, size_t numBodyBytes)
{
    // The claimed size goes into the header unchecked. With bodySize 1000 and four bytes given,
    // the sequence's own size grows only by what is really written.
    const LV2_Atom_Event header { { 0 }, { bodySize, type } };
    raw (&header, sizeof (header));
    raw (body, numBodyBytes);
}

void SequenceWriter::raw (const void* bytes, size_t size)
{
    if (size == 0)
        return;

    // The forge returns 0 when the bytes don't fit, and throwing then keeps a test from running on
    // input it never wrote. On success the forge also pads to the next multiple of 8.
    if (! lv2_atom_forge_write (&forge, bytes, (uint32_t) size))
        throw std::runtime_error ("the input sequence is full");
}

void SequenceWriter::fillUpTo (size_t eventBytes)
{
    const auto room = roomLeft();

    // The filler must end on an 8-byte boundary, since the forge pads there and would otherwise
    // eat into the room being kept.
    if (room < eventBytes + sizeof (LV2_Atom_Event) || (room - eventBytes) % 8 != 0)
        throw std::runtime_error ("no room to fill");

    // With 8680 bytes left and eventBytes 24, the filler's body is 8640. With its 16-byte header
    // it takes 8656, which leaves exactly 24.
    const auto fill = room - eventBytes - sizeof (LV2_Atom_Event);
    const std::vector<uint8_t> zeros (fill);
    rawEvent (urids.map (LV2_ATOM__Chunk), (uint32_t) fill, zeros.data(), zeros.size());
}

//==============================================================================
Instance::Instance (const Bundle& b, HostOffer o)
    : bundle (b)
    , offer (std::move (o))
    , urids (sharedUrids())
    , atomIn (offer.sequenceBytes)
    , atomOut (offer.sequenceBytes)
{
    // The option stores a pointer to its value, so the bytes are copied into a member that
    // outlives the constructor. Call this only when the value is present.
    const auto optionFor = [this] (const char* key, const std::optional<AtomValue>& value, std::vector<uint8_t>& storage) {
        storage = value->body;
        return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, urids.map (key), (uint32_t) storage.size(), urids.map (value->type.c_str()), storage.data() };
    };

    if (offer.maxBlockLength.has_value())
        options.push_back (optionFor (LV2_BUF_SIZE__maxBlockLength, offer.maxBlockLength, optionValues[0]));

    if (offer.sequenceSize.has_value())
        options.push_back (optionFor (LV2_BUF_SIZE__sequenceSize, offer.sequenceSize, optionValues[1]));

    // An option with key 0 and a null value ends the array, which carries no count.
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    const LV2_Feature map { LV2_URID__map, &urids.mapFeature };
    const LV2_Feature unmap { LV2_URID__unmap, &urids.unmapFeature };
    // The address is taken only once the array is complete, because a further push_back could move
    // it.
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };

    const LV2_Feature nullUri { nullptr, nullptr };
    std::vector<const LV2_Feature*> features;

    // Goes ahead of the others, so a plug-in that searches the list by URI has to step over it to
    // find any real feature.
    if (offer.withNullUriFeature)
        features.push_back (&nullUri);

    features.push_back (&unmap);

    if (offer.withMap)
        features.push_back (&map);

    if (offer.withOptions)
        features.push_back (&optionsFeature);

    if (offer.withBoundedBlockLength)
        features.push_back (&bounded);

    features.push_back (nullptr);
    instantiate (features.data());
}

// Passes the caller's list on untouched, even a null one; everything but the sample rate keeps
// HostOffer's defaults.
Instance::Instance (const Bundle& b, const LV2_Feature* const* features, double sampleRate)
    : bundle (b)
    , urids (sharedUrids())
    , atomIn (declaredSequenceBytes)
    , atomOut (declaredSequenceBytes)
{
    offer.sampleRate = sampleRate;
    instantiate (features);
}

void Instance::instantiate (const LV2_Feature* const* features)
{
    const auto& d = bundle.getDescriptor();
    handle = d.instantiate (&d, offer.sampleRate, bundle.getPath().c_str(), features);

    // After a refusal there are no audio buffers and no connected ports, so callers must check
    // exists() before using the instance further.
    if (handle == nullptr)
        return;

    // Ports are connected before activation, so the plug-in has its buffers by then.
    makeAndConnectBuffers();

    if (offer.activate)
        activate();
}

void Instance::activate()
{
    const auto& d = bundle.getDescriptor();

    // The flag is set only when the descriptor has an activate function, and a second call does
    // nothing. The destructor relies on it to pair deactivate with activate.
    if (d.activate != nullptr && ! std::exchange (active, true))
        d.activate (handle);
}

Instance::~Instance()
{
    if (handle == nullptr)
        return;

    const auto& d = bundle.getDescriptor();

    // LV2 wants deactivate before cleanup. The buffers are members, so they are still mapped
    // during both calls.
    if (d.deactivate != nullptr && active)
        d.deactivate (handle);

    d.cleanup (handle);
}

void Instance::makeAndConnectBuffers()
{
    // Both channels must exist before any port is connected, as connectToItsBuffer() takes the
    // addresses of all four audio buffers at each call.
    for (int ch = 0; ch < 2; ++ch)
    {
        audioIn.emplace_back (offer.blockFrames * sizeof (float));
        audioOut.emplace_back (offer.blockFrames * sizeof (float));
    }

    for (const auto* symbol : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "in", "out", "latency", "freeWheeling", "enabled" })
        connectToItsBuffer (symbol);

    emptySequence();
}

void Instance::connect (const char* symbol, void* data)
{
    bundle.getDescriptor().connect_port (handle, bundle.portIndex (symbol), data);
}

// Can also undo a connect() that pointed a port elsewhere. A symbol outside this table throws from
// at().
void Instance::connectToItsBuffer (const char* symbol)
{
    const std::map<std::string, void*> buffers {
        { "audio_in_1", audioIn[0].data() },
        { "audio_in_2", audioIn[1].data() },
        { "audio_out_1", audioOut[0].data() },
        { "audio_out_2", audioOut[1].data() },
        { "in", atomIn.data() },
        { "out", atomOut.data() },
        { "latency", &latency },
        { "freeWheeling", &freeWheeling },
        { "enabled", &enabled },
    };

    connect (symbol, buffers.at (symbol));
}

float* Instance::input (int channel) const { return audioIn[(size_t) channel].as<float>(); }
const float* Instance::output (int channel) const { return audioOut[(size_t) channel].as<float>(); }

SequenceWriter Instance::writeSequence()
{
    // Tells run() to leave the sequence alone. A new writer starts at the head of the buffer, so a
    // second call before run() discards what the first wrote.
    sequenceWritten = true;
    return SequenceWriter (urids, atomIn);
}

void Instance::emptySequence()
{
    SequenceWriter (urids, atomIn).finish();
}

// A block may be shorter than blockFrames but not longer, since filling the input would then hit
// the inaccessible page.
void Instance::run (uint32_t frames)
{
    if (frames == 0)
        frames = offer.blockFrames;

    // Clears the flag as it reads it, so each written sequence reaches the plug-in in one block
    // only and isn't repeated in the next.
    if (! std::exchange (sequenceWritten, false))
        emptySequence();

    // The channels carry 220 Hz and 440 Hz at half of full scale. Counting from position keeps the
    // sine free of jumps between blocks, whatever their lengths.
    for (int ch = 0; ch < 2; ++ch)
        for (uint32_t i = 0; i < frames; ++i)
            input (ch)[i] = 0.5f * (float) std::sin (2.0 * M_PI * 220.0 * (ch + 1) * (double) (position + i) / offer.sampleRate);

    // As lilv hosts do: the output's size says how much room the plug-in has.
    auto* out = atomOut.as<LV2_Atom>();
    // Set anew before each run because the plug-in overwrites it. The size leaves out the 8-byte
    // atom header: 8696 bytes give 8688.
    out->size = (uint32_t) (atomOut.size() - sizeof (LV2_Atom));
    // The Chunk type also marks the output as unanswered: outputEvents() reports no events unless
    // the plug-in has put a Sequence here.
    out->type = urids.map (LV2_ATOM__Chunk);

    bundle.getDescriptor().run (handle, frames);
    position += frames;
}

void Instance::runBlocks (int count)
{
    for (int i = 0; i < count; ++i)
        run();
}

std::vector<OutputEvent> Instance::outputEvents() const
{
    std::vector<OutputEvent> events;
    const auto* sequence = atomOut.as<LV2_Atom_Sequence>();

    if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
        return events;

    // Read no further than the buffer, whatever the plug-in wrote.
    const auto size = std::min ((size_t) sequence->atom.size, atomOut.size() - sizeof (LV2_Atom));

    // Offsets count from the end of the sequence's atom header, so the first event sits at 8, past
    // the sequence body. The condition makes sure that a whole event header can be read.
    for (size_t offset = sizeof (LV2_Atom_Sequence_Body); offset + sizeof (LV2_Atom_Event) <= size;)
    {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*> (atomOut.data() + sizeof (LV2_Atom) + offset);
        const auto atomBytes = sizeof (LV2_Atom) + (size_t) event->body.size;

        // Checks the size the event claims before its bytes are copied. Padding is left out, so a
        // last event without it still passes.
        if (offset + sizeof (event->time) + atomBytes > size)
        {
            ADD_FAILURE() << "the plug-in wrote an event beyond its output sequence";
            break;
        }

        OutputEvent e;
        e.frames = event->time.frames;
        e.type = event->body.type;
        // Rounds up to whole 64-bit words, which keeps the copy aligned for the atom structs it is
        // read through.
        e.atom.resize ((atomBytes + 7) / 8);
        std::memcpy (e.atom.data(), &event->body, atomBytes);
        events.push_back (std::move (e));
        // Events start at multiples of 8: a float event has 12 atom bytes, padded to 16, so with
        // the 8-byte time the next one is 24 further on.
        offset += sizeof (event->time) + (atomBytes + 7) / 8 * 8;
    }

    return events;
}

std::vector<PatchMessage> Instance::patchMessages() const
{
    std::vector<PatchMessage> messages;

    for (const auto& e : outputEvents())
    {
        if (e.type != urids.map (LV2_ATOM__Object))
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (e.get());
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        // Leaves a pointer null when the object lacks that key; the final 0 ends the list of
        // queries.
        lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);

        PatchMessage m;
        m.kind = object->body.otype;

        // A property of another type leaves 0 in the message, and a value that isn't a proper
        // float leaves it empty. The message itself is still reported.
        if (property != nullptr && property->type == urids.map (LV2_ATOM__URID))
            m.property = reinterpret_cast<const LV2_Atom_URID*> (property)->body;

        if (value != nullptr && value->type == urids.map (LV2_ATOM__Float) && value->size == sizeof (float))
            m.value = reinterpret_cast<const LV2_Atom_Float*> (value)->body;

        messages.push_back (m);
    }

    return messages;
}

void Instance::setParameter (const std::string& id, const AtomValue& value)
{
    // The temporary writer is destroyed at the end of this statement, which finishes the sequence
    // before run() hands it over.
    writeSequence().patchSet (urids.map (bundle.parameterUri (id).c_str()), value);
    run();
}

std::map<std::string, double> Instance::setAwayFromDefaults()
{
    {
        // The inner scope ends the writer, and so finishes the sequence, before the first block
        // runs. All parameters travel in that one block.
        auto sequence = writeSequence();

        for (const auto& id : parameterIds())
        {
            const auto r = bundle.range (id);
            // A third of the way from the default towards the farther limit.
            const auto farther = std::abs (r.maximum - r.defaultValue) > std::abs (r.minimum - r.defaultValue) ? r.maximum : r.minimum;
            // With range 0 to 1 and default 0.25, the farther limit is 1 and the value 0.5. When
            // both limits are equally far, the minimum is taken: default 0.5 gives about 0.33.
            sequence.patchSet (urids.map (bundle.parameterUri (id).c_str()), AtomValue::ofFloat ((float) (r.defaultValue + (farther - r.defaultValue) / 3.0)));
        }
    }

    runUntilQuiet();
    return parameterValues();
}

// The first block still carries any sequence just written. One block without output events counts
// as quiet; after 64 noisy ones the test is marked failed, but the call returns normally.
void Instance::runUntilQuiet()
{
    for (int block = 0; block < 64; ++block)
    {
        run();

        if (outputEvents().empty())
            return;
    }

    ADD_FAILURE() << "the plug-in keeps sending messages";
}

const LV2_State_Interface* Instance::stateInterface() const
{
    return static_cast<const LV2_State_Interface*> (bundle.getDescriptor().extension_data (LV2_STATE__interface));
}

std::optional<std::string> Instance::savedState()
{
    struct Saved
    {
        UridMap& urids;
        std::string key;
        std::optional<std::string> text;
    } saved { urids, bundle.stateKey(), {} };

    // A plain C callback that reaches the local struct through the handle. It copies the text at
    // once, because the value need not outlive the call.
    const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) -> LV2_State_Status {
        auto& s = *static_cast<Saved*> (h);

        // Other keys and types are accepted but ignored. The size check comes first in effect, as
        // size - 1 would wrap round for an empty value.
        if (key == s.urids.map (s.key.c_str()) && type == s.urids.map (LV2_ATOM__String) && size > 0)
            s.text = std::string (static_cast<const char*> (value), size - 1);

        return LV2_STATE_SUCCESS;
    };

    const LV2_Feature* none[] = { nullptr };
    EXPECT_EQ (stateInterface()->save (handle, store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, none), LV2_STATE_SUCCESS);
    return saved.text;
}

std::string Instance::savedXml()
{
    // Each step runs only if the one before gave something. A failure anywhere is recorded once
    // here, and the caller gets an empty string.
    const auto text = savedState();
    const auto block = text.has_value() ? fromJuceBase64 (*text) : std::nullopt;
    const auto xml = block.has_value() ? xmlOf (*block) : std::nullopt;
    EXPECT_TRUE (xml.has_value()) << "the plug-in saved no state of its own";
    return xml.value_or (std::string());
}

std::map<std::string, double> Instance::parameterValues()
{
    // The qualified name is needed: inside this member a bare parameterValues would find the
    // member itself and not the free function.
    const auto values = brumo::hostile::parameterValues (savedXml());
    EXPECT_EQ (values.size(), parameterIds().size()) << "the saved state lacks parameters";
    return values;
}

LV2_State_Status Instance::restore (const std::vector<StoredValue>& values)
{
    struct Stored
    {
        LV2_URID key, type;
        GuardedBuffer bytes;
        size_t size;
    };

    struct Store
    {
        std::vector<Stored> values;
    } store;

    for (const auto& v : values)
    {
        // The reported size may differ from the bytes held. With 5 bytes stored and size 100, the
        // plug-in is told 100 and faults on reading the sixth byte.
        Stored s { urids.map (v.key.c_str()), urids.map (v.type.c_str()), GuardedBuffer (v.bytes.size()), v.size.value_or (v.bytes.size()) };

        if (! v.bytes.empty())
            std::memcpy (s.bytes.data(), v.bytes.data(), v.bytes.size());

        store.values.push_back (std::move (s));
    }

    const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        for (const auto& v : static_cast<Store*> (h)->values)
        {
            if (v.key == key)
            {
                *size = v.size;
                *type = v.type;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                // Points into the local store, so it is valid only while restore() runs. With
                // duplicate keys the first one wins.
                return v.bytes.data();
            }
        }

        // Null tells the plug-in that nothing is stored under this key.
        return nullptr;
    };

    const LV2_Feature* none[] = { nullptr };
    return stateInterface()->restore (handle, retrieve, &store, 0, none);
}

LV2_State_Status Instance::restoreStateString (const std::string& text)
{
    std::vector<uint8_t> bytes (text.begin(), text.end());
    bytes.push_back (0);
    return restore ({ { bundle.stateKey(), LV2_ATOM__String, bytes } });
}

//==============================================================================
void expectWorking (Instance& instance)
{
    // On failure this returns from the function at once, so a refused instance is never run.
    ASSERT_TRUE (instance.exists());
    float loudest = 0.0f;
    bool finite = true;
    // Rounded up to whole blocks: 0.2 s at 48000 Hz is 9600 frames, or 37.5 blocks of 256, so 38
    // are run.
    const auto blocks = (int) std::ceil (0.2 * instance.getOffer().sampleRate / instance.getOffer().blockFrames);

    for (int block = 0; block < blocks; ++block)
    {
        instance.run();

        for (int ch = 0; ch < 2; ++ch)
        {
            for (uint32_t i = 0; i < instance.getOffer().blockFrames; ++i)
            {
                finite = finite && std::isfinite (instance.output (ch)[i]);
                // The peak is taken over both channels together, so sound on one of them is
                // enough. A NaN leaves the peak as it was and is caught by the flag above.
                loudest = std::max (loudest, std::abs (instance.output (ch)[i]));
            }
        }
    }

    EXPECT_TRUE (finite) << "the output holds samples that are not finite";
    EXPECT_GT (loudest, 0.01f) << "the output is silent";
}
} // namespace brumo::hostile
