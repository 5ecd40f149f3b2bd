// A small LV2 host on lilv, with no JUCE in it: a second view of Brumo.lv2
// beside JUCE's own LV2 hosting. It offers what JUCE's LV2 plug-ins require
// (URID map and unmap, options with the sample rate and block lengths,
// bounded block length, both atom ports connected), which Debian's lv2apply
// and lv2file do not.
//
// BUNDLE is a bundle's folder, or uri:URI for the plug-in of that URI wherever
// lilv's default search path (LV2_PATH, else ~/.lv2 and the system folders)
// holds it, as a user's host finds an installed plug-in; its bundle is then
// named on standard error.
//
//   BrumoLilvHost ports BUNDLE
//       one line per port: index, symbol, type, direction, name; then one
//       line per parameter: URI, label, minimum, maximum, default and its
//       scale points as value=label
//   BrumoLilvHost render BUNDLE IN OUT SAMPLE_RATE BLOCK [PARAMETER=VALUE ...]
//       runs IN (interleaved stereo 32-bit floats) through the plug-in in
//       blocks of BLOCK samples and writes OUT the same way; each PARAMETER
//       (the last part of its URI) is set to VALUE by a patch:Set message in
//       the first block, as a host's generic controls do.
//   BrumoLilvHost realtime BUNDLE SAMPLE_RATE MAX_BLOCK SCENARIO [PARAMETER ...]
//       300 blocks on a thread of their own while this one saves and
//       restores the state (see realtime() below); with the real-time
//       interposer preloaded, what run() does is counted.

#include <lilv/lilv.h>
#include <lv2/state/state.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// URIDs handed out in the order the plug-in asks for them, from 1.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);

        if (found != ids.end())
            return found->second;

        uris.emplace_back (uri);
        return ids[uri] = (LV2_URID) uris.size();
    }

    const char* unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<UridMap*> (h)->unmap (urid); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

struct World
{
    LilvWorld* world = lilv_world_new();
    ~World() { lilv_world_free (world); }

    LilvNode* uri (const char* text) const { return lilv_new_uri (world, text); }
};

// lilv nodes are owned by the caller unless lilv says otherwise.
struct Node
{
    LilvNode* node;
    explicit Node (LilvNode* n)
        : node (n)
    {
    }
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
};

const LilvPlugin* loadBundle (const World& w, const std::string& bundlePath)
{
    const auto path = bundlePath.back() == '/' ? bundlePath : bundlePath + "/";
    Node bundleUri { lilv_new_file_uri (w.world, nullptr, path.c_str()) };
    lilv_world_load_bundle (w.world, bundleUri.node);

    const auto* plugins = lilv_world_get_all_plugins (w.world);

    LILV_FOREACH (plugins, i, plugins)
    {
        const auto* plugin = lilv_plugins_get (plugins, i);
        Node pluginBundle { lilv_node_duplicate (lilv_plugin_get_bundle_uri (plugin)) };

        if (lilv_node_equals (pluginBundle.node, bundleUri.node))
            return plugin;
    }

    return nullptr;
}

std::string text (const LilvNode* node) { return node != nullptr ? lilv_node_as_string (node) : ""; }

const LilvPlugin* findInstalled (const World& w, const std::string& uri)
{
    lilv_world_load_all (w.world);
    Node pluginUri { w.uri (uri.c_str()) };
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (w.world), pluginUri.node);

    if (plugin != nullptr)
        std::cerr << "bundle " << text (lilv_plugin_get_bundle_uri (plugin)) << '\n';

    return plugin;
}

int listPorts (const World& w, const LilvPlugin* plugin)
{
    Node audio { w.uri (LV2_CORE__AudioPort) }, control { w.uri (LV2_CORE__ControlPort) }, atom { w.uri (LV2_ATOM__AtomPort) };
    Node input { w.uri (LV2_CORE__InputPort) };

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        const auto* type = lilv_port_is_a (plugin, port, audio.node) ? "audio" : lilv_port_is_a (plugin, port, control.node) ? "control"
                                                                             : lilv_port_is_a (plugin, port, atom.node)      ? "atom"
                                                                                                                             : "other";
        Node name { lilv_port_get_name (plugin, port) };
        std::cout << "port " << i << ' ' << text (lilv_port_get_symbol (plugin, port)) << ' ' << type << ' '
                  << (lilv_port_is_a (plugin, port, input.node) ? "in" : "out") << ' ' << text (name.node) << '\n';
    }

    Node writable { w.uri (LV2_PATCH__writable) }, label { w.uri (LILV_NS_RDFS "label") };
    Node minimum { w.uri (LV2_CORE__minimum) }, maximum { w.uri (LV2_CORE__maximum) }, defaultValue { w.uri (LV2_CORE__default) };
    Node scalePoint { w.uri (LV2_CORE__scalePoint) }, value { w.uri (LILV_NS_RDF "value") };
    auto* parameters = lilv_world_find_nodes (w.world, lilv_plugin_get_uri (plugin), writable.node, nullptr);

    LILV_FOREACH (nodes, i, parameters)
    {
        const auto* p = lilv_nodes_get (parameters, i);
        const auto get = [&] (const Node& property) { return Node { lilv_world_get (w.world, p, property.node, nullptr) }; };
        Node l = get (label), lo = get (minimum), hi = get (maximum), def = get (defaultValue);
        std::cout << "parameter " << text (p) << " \"" << text (l.node) << "\" " << text (lo.node) << ' ' << text (hi.node) << ' ' << text (def.node);

        // The values a discrete parameter takes, as value=label in the order of the values.
        std::vector<std::pair<float, std::string>> points;
        auto* scalePoints = lilv_world_find_nodes (w.world, p, scalePoint.node, nullptr);

        LILV_FOREACH (nodes, j, scalePoints)
        {
            const auto* point = lilv_nodes_get (scalePoints, j);
            Node pointLabel { lilv_world_get (w.world, point, label.node, nullptr) }, pointValue { lilv_world_get (w.world, point, value.node, nullptr) };
            points.emplace_back (lilv_node_as_float (pointValue.node), text (pointLabel.node));
        }

        lilv_nodes_free (scalePoints);
        std::sort (points.begin(), points.end());

        for (const auto& [v, pointText] : points)
            std::cout << ' ' << v << '=' << pointText;

        std::cout << '\n';
    }

    lilv_nodes_free (parameters);
    return 0;
}

std::vector<float> readFloats (const char* path)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::vector<float> samples (bytes.size() / sizeof (float));
    std::memcpy (samples.data(), bytes.data(), samples.size() * sizeof (float));
    return samples;
}

// An instance with every port connected, as a host sets one up: the
// features JUCE's LV2 plug-ins require, and buffers for blocks of up to
// maxBlock samples.
class Session
{
public:
    Session (const World& w, const LilvPlugin* p, double sampleRate, int32_t maxBlockIn)
        : plugin (p)
        , maxBlock (maxBlockIn)
        , sampleRateOption ((float) sampleRate)
        , pluginUri (text (lilv_plugin_get_uri (p)))
    {
        const auto floatType = urids.map (LV2_ATOM__Float), intType = urids.map (LV2_ATOM__Int);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &sampleRateOption },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minimumBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        optionsFeature.data = options.data();
        instance = lilv_plugin_instantiate (plugin, sampleRate, features);

        if (instance == nullptr)
            return;

        // Buffers for every port, connected by the port's type and direction.
        Node audio { w.uri (LV2_CORE__AudioPort) }, control { w.uri (LV2_CORE__ControlPort) }, atom { w.uri (LV2_ATOM__AtomPort) };
        Node inputClass { w.uri (LV2_CORE__InputPort) };
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controls.assign (numPorts, 0.0f);

        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            const auto isInput = lilv_port_is_a (plugin, port, inputClass.node);

            if (lilv_port_is_a (plugin, port, audio.node))
            {
                auto& buffers = isInput ? audioIn : audioOut;
                buffers.emplace_back ((size_t) maxBlock);
                lilv_instance_connect_port (instance, i, buffers.back().data());
            }
            else if (lilv_port_is_a (plugin, port, control.node))
            {
                LilvNode* def = nullptr;
                lilv_port_get_range (plugin, port, &def, nullptr, nullptr);
                controls[i] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
                lilv_node_free (def);
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else if (lilv_port_is_a (plugin, port, atom.node))
            {
                lilv_instance_connect_port (instance, i, isInput ? atomIn.data() : atomOut.data());
            }
            else
            {
                lilv_instance_connect_port (instance, i, nullptr);
            }
        }

        lv2_atom_forge_init (&forge, &urids.mapFeature);
    }

    ~Session()
    {
        if (instance != nullptr)
            lilv_instance_free (instance);
    }

    Session (const Session&) = delete;
    Session& operator= (const Session&) = delete;

    // Why the session cannot run, or empty.
    std::string problem() const
    {
        if (instance == nullptr)
            return "the plug-in could not be instantiated";

        return audioIn.size() == 2 && audioOut.size() == 2 ? "" : "expected a stereo plug-in";
    }

    // The next block's input sequence, with a patch:Set for each setting
    // (the last part of a parameter's URI, and its value).
    void startSequence (const std::vector<std::pair<std::string, float>>& settings)
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomIn.size() * 8);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (const auto& [name, value] : settings)
        {
            const auto property = pluginUri + ":" + name;

            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (property.c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }

        lv2_atom_forge_pop (&forge, &sequence);

        // The plug-in writes its messages into the output sequence, whose
        // size tells it the room it has.
        auto* out = reinterpret_cast<LV2_Atom*> (atomOut.data());
        out->size = (uint32_t) (atomOut.size() * 8 - sizeof (LV2_Atom));
        out->type = chunkType;
    }

    const LilvPlugin* plugin;
    UridMap urids;
    int32_t maxBlock;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audioIn, audioOut; // the inner buffers never move
    std::vector<float> controls;

private:
    static constexpr int32_t sequenceSize = 65536, minimumBlock = 1;
    float sampleRateOption;
    std::string pluginUri;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapFeature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[5] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    std::vector<uint64_t> atomIn = std::vector<uint64_t> (sequenceSize / 8), atomOut = std::vector<uint64_t> (sequenceSize / 8);
    LV2_Atom_Forge forge {};
    LV2_URID chunkType = urids.map (LV2_ATOM__Chunk);
};

int render (const World& w, const LilvPlugin* plugin, int argc, char** argv)
{
    const auto input = readFloats (argv[3]);
    const auto sampleRate = std::atof (argv[5]);
    const auto block = (int32_t) std::atoi (argv[6]);
    const auto frames = (int) (input.size() / 2);

    Session session (w, plugin, sampleRate, block);

    if (const auto problem = session.problem(); ! problem.empty())
    {
        std::cerr << problem << '\n';
        return 1;
    }

    std::vector<std::pair<std::string, float>> settings;

    for (int a = 7; a < argc; ++a)
    {
        const std::string setting (argv[a]);
        const auto equals = setting.find ('=');
        settings.emplace_back (setting.substr (0, equals), std::strtof (setting.c_str() + equals + 1, nullptr));
    }

    std::vector<float> output ((size_t) frames * 2);
    lilv_instance_activate (session.instance);

    for (int start = 0; start < frames; start += block)
    {
        const auto count = std::min (block, frames - start);

        for (int j = 0; j < count; ++j)
            for (int ch = 0; ch < 2; ++ch)
                session.audioIn[(size_t) ch][(size_t) j] = input[(size_t) (start + j) * 2 + (size_t) ch];

        session.startSequence (start == 0 ? settings : std::vector<std::pair<std::string, float>> {});
        lilv_instance_run (session.instance, (uint32_t) count);

        for (int j = 0; j < count; ++j)
            for (int ch = 0; ch < 2; ++ch)
                output[(size_t) (start + j) * 2 + (size_t) ch] = session.audioOut[(size_t) ch][(size_t) j];
    }

    lilv_instance_deactivate (session.instance);

    std::ofstream out (argv[4], std::ios::binary);
    out.write (reinterpret_cast<const char*> (output.data()), (std::streamsize) (output.size() * sizeof (float)));
    return out.good() ? 0 : 1;
}

// Counting marks of the real-time interposer (tests/realtime), when it is
// preloaded; nothing otherwise.
struct CountingMarks
{
    // As RealtimeInterposer.h declares it.
    struct Record
    {
        int kind;
        const char* module;
        std::uintptr_t offset;
        int count;
    };

    void (*enter)() = reinterpret_cast<void (*)()> (dlsym (RTLD_DEFAULT, "brumoRtEnter"));
    void (*leave)() = reinterpret_cast<void (*)()> (dlsym (RTLD_DEFAULT, "brumoRtLeave"));
    int (*records) (Record*, int) = reinterpret_cast<int (*) (Record*, int)> (dlsym (RTLD_DEFAULT, "brumoRtRecords"));
    const char* (*kindName) (int) = reinterpret_cast<const char* (*) (int)> (dlsym (RTLD_DEFAULT, "brumoRtKindName"));

    // One line per kind of event and place: "event KIND COUNT MODULE +OFFSET".
    void print() const
    {
        if (records == nullptr || kindName == nullptr)
            return;

        std::vector<Record> found (512);
        const auto n = std::min (records (found.data(), (int) found.size()), (int) found.size());

        for (int i = 0; i < n; ++i)
            std::cout << "event " << kindName (found[(size_t) i].kind) << ' ' << found[(size_t) i].count << ' ' << found[(size_t) i].module
                      << " +0x" << std::hex << found[(size_t) i].offset << std::dec << '\n';
    }
};

// 300 run() calls on a thread of their own, as a host's audio thread makes
// them, while this thread saves and restores the plug-in's state. automated:
// a patch:Set of every parameter before each block; varied: blocks of 1 to
// MAX_BLOCK samples. With the interposer preloaded, only the run() calls are
// counted.
int realtime (const World& w, const LilvPlugin* plugin, int argc, char** argv)
{
    const auto sampleRate = std::atof (argv[3]);
    const auto maxBlock = (int32_t) std::atoi (argv[4]);
    const std::string scenario (argv[5]);
    std::vector<std::string> parameterNames (argv + 6, argv + argc);

    Session session (w, plugin, sampleRate, maxBlock);

    if (const auto problem = session.problem(); ! problem.empty())
    {
        std::cerr << problem << '\n';
        return 1;
    }

    const CountingMarks marks;
    std::atomic<bool> running { true };
    lilv_instance_activate (session.instance);

    std::thread audio ([&] {
        std::vector<std::pair<std::string, float>> settings;
        settings.reserve (parameterNames.size());
        uint32_t random = 21;

        for (int block = 0; block < 300; ++block)
        {
            random = random * 1664525u + 1013904223u;
            const auto length = scenario == "varied" ? (int32_t) (1 + (random >> 8) % (uint32_t) maxBlock) : maxBlock;
            settings.clear();

            if (scenario == "automated")
                for (size_t i = 0; i < parameterNames.size(); ++i)
                    settings.emplace_back (parameterNames[i], (float) ((block * 7 + (int) i * 3) % 100) / 100.0f);

            for (auto& channel : session.audioIn)
                for (int32_t j = 0; j < length; ++j)
                    channel[(size_t) j] = 0.25f * std::sin (0.05f * (float) (j + block * maxBlock));

            session.startSequence (settings);

            if (marks.enter != nullptr)
                marks.enter();

            lilv_instance_run (session.instance, (uint32_t) length);

            if (marks.leave != nullptr)
                marks.leave();

            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        running = false;
    });

    // Meanwhile the host saves and restores the state, as it does when a
    // session is saved or a snapshot recalled.
    int roundTrips = 0;

    while (running.load())
    {
        if (auto* state = lilv_state_new_from_instance (plugin, session.instance, &session.urids.mapFeature, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr))
        {
            lilv_state_restore (state, session.instance, nullptr, nullptr, 0, nullptr);
            lilv_state_free (state);
            ++roundTrips;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    audio.join();
    lilv_instance_deactivate (session.instance);
    std::cout << "state round trips " << roundTrips << '\n';
    marks.print();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string command = argc > 2 ? argv[1] : "";

    if (! ((command == "ports" && argc == 3) || (command == "render" && argc >= 7) || (command == "realtime" && argc >= 6)))
    {
        std::cerr << "usage: BrumoLilvHost ports BUNDLE\n"
                     "       BrumoLilvHost render BUNDLE IN OUT SAMPLE_RATE BLOCK [PARAMETER=VALUE ...]\n"
                     "       BrumoLilvHost realtime BUNDLE SAMPLE_RATE MAX_BLOCK steady|automated|varied [PARAMETER ...]\n"
                     "BUNDLE: a bundle's folder, or uri:URI to find the plug-in on lilv's search path\n";
        return 2;
    }

    World w;
    const std::string where (argv[2]);
    const std::string uriPrefix ("uri:");
    const auto* plugin = where.rfind (uriPrefix, 0) == 0 ? findInstalled (w, where.substr (uriPrefix.size())) : loadBundle (w, where);

    if (plugin == nullptr)
    {
        std::cerr << "no plug-in in " << argv[2] << '\n';
        return 1;
    }

    if (command == "ports")
        return listPorts (w, plugin);

    return command == "render" ? render (w, plugin, argc, argv) : realtime (w, plugin, argc, argv);
}
