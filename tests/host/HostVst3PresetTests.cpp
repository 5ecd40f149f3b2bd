// The factory .vstpreset files as a VST3 host hands them to the built bundle
// through JUCE's hosting (the VST3 client extension's preset calls, which
// read and write the VST3 SDK's preset file): each applies its preset, one
// written by the hosting equals the file, and a damaged or foreign one is
// refused with nothing changed.

#include "ComponentState.h"
#include "FactoryPresetCases.h"
#include "HostedPlugin.h"
#include "StateFormat.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brumo::host;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Where the set-up installs the files beside an installed bundle (~/.vst3
// for ~/.vst3/Brumo.vst3, /usr/share/vst3 for /usr/lib/vst3/Brumo.vst3), else
// where the build wrote them.
juce::File presetsFolder()
{
    if (std::getenv ("BRUMO_VST3_INSTALLED") == nullptr)
        return juce::File (BRUMO_VST3_PRESETS_DIR);

    const auto bundleFolder = bundle().getParentDirectory();
    const auto root = bundleFolder.getFullPathName() == "/usr/lib/vst3" ? juce::File ("/usr/share/vst3") : bundleFolder;
    return root.getChildFile ("presets/Kestrand/Brumo");
}

juce::MemoryBlock presetFile (const std::string& name)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (presetsFolder().getChildFile (juce::String (name) + ".vstpreset").loadFileAsData (bytes)) << name;
    return bytes;
}

// The client extension's preset calls, as a host reaches them.
struct PresetCalls : public juce::ExtensionsVisitor
{
    std::function<void (const VST3Client&)> use;
    void visitVST3Client (const VST3Client& client) override { use (client); }
};

bool setPreset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    bool taken = false, reached = false;
    PresetCalls calls;
    calls.use = [&] (const auto& client) {
        reached = true;
        taken = client.setPreset (file);
    };
    plugin.getExtensions (calls);
    EXPECT_TRUE (reached) << "no VST3 client extension";
    return taken;
}

juce::MemoryBlock getPreset (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock file;
    PresetCalls calls;
    calls.use = [&] (const auto& client) { file = client.getPreset(); };
    plugin.getExtensions (calls);
    return file;
}

std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::String error;
    auto plugin = loadPlugin (sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// The plug-in's own document in what the component saves now.
std::unique_ptr<juce::XmlElement> savedDocument (juce::AudioPluginInstance& plugin)
{
    return juce::parseXML (brumo::test::stateText (withoutTrailer (componentState (plugin))));
}

void expectPreset (juce::AudioPluginInstance& plugin, const brumo::test::FactoryPresetCase& expected)
{
    const auto document = savedDocument (plugin);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("presetName"), juce::String (expected.name));
    EXPECT_EQ (document->getStringAttribute ("presetIsFactory"), "1");

    for (const auto& [id, value] : expected.values)
    {
        const auto* param = document->getChildByAttribute ("id", juce::String (id));
        ASSERT_NE (param, nullptr) << id;
        EXPECT_NEAR (param->getDoubleAttribute ("value"), value, brumo::test::factoryValueTolerance) << id;
    }
}

class HostVst3FactoryPreset : public ::testing::TestWithParam<size_t>
{
protected:
    const brumo::test::FactoryPresetCase& preset() const { return brumo::test::factoryPresetCases()[GetParam()]; }
};
} // namespace

TEST (HostVst3Presets, OneFilePerFactoryPresetNamedAfterIt)
{
    juce::StringArray expected, found;

    for (const auto& c : brumo::test::factoryPresetCases())
        expected.add (juce::String (c.name) + ".vstpreset");

    for (const auto& file : presetsFolder().findChildFiles (juce::File::findFiles, false, "*"))
        found.add (file.getFileName());

    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected) << presetsFolder().getFullPathName();
}

TEST_P (HostVst3FactoryPreset, AppliedThroughTheHostsPresetCallItGivesTheValuesAndName)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // Away from every preset first, under a user preset's name.
    restoreComponentState (*plugin, withTrailer (brumo::test::stateBlock (R"(<BrumoState presetName="Elsewhere" presetIsFactory="0">)"
                                                                          R"(<PARAM id="wobble" value="0.01"/><PARAM id="rate" value="0"/>)"
                                                                          R"(<PARAM id="freeRate" value="11"/><PARAM id="bounce" value="0.5"/>)"
                                                                          R"(<PARAM id="squish" value="0.05"/><PARAM id="mix" value="0.2"/>)"
                                                                          R"(<PARAM id="gain" value="-12"/></BrumoState>)"),
                                                 privateData (false)));
    pumpMessages (20);
    ASSERT_EQ (savedDocument (*plugin)->getStringAttribute ("presetName"), "Elsewhere");

    // The plug-in's one program gives the wrapper no program list to
    // publish, and a preset adds none.
    EXPECT_EQ (plugin->getNumPrograms(), 0);

    ASSERT_TRUE (setPreset (*plugin, presetFile (preset().name)));
    pumpMessages (20);
    expectPreset (*plugin, preset());
    EXPECT_EQ (plugin->getNumPrograms(), 0);
}

// The file the hosting writes from an instance that took the preset holds
// the same bytes: the same class ID, the component state as the built module
// writes it (the wrapper's trailer included), the controller's empty chunk
// and the same chunk list. No field differs, not even an offset.
TEST_P (HostVst3FactoryPreset, TheHostingWritesTheSameFileBack)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto file = presetFile (preset().name);
    ASSERT_TRUE (setPreset (*plugin, file));
    pumpMessages (20);

    const auto written = getPreset (*plugin);
    ASSERT_GT (written.getSize(), 0u);
    EXPECT_EQ (written.getSize(), file.getSize());
    EXPECT_TRUE (written == file) << "written:\n"
                                  << juce::String::toHexString (written.getData(), (int) written.getSize()) << "\nfile:\n"
                                  << juce::String::toHexString (file.getData(), (int) file.getSize());

    // And the component chunk is what IComponent::getState gives now.
    const auto state = componentState (*plugin);
    ASSERT_GT (file.getSize(), 48 + state.getSize());
    EXPECT_EQ (juce::MemoryBlock (juce::addBytesToPointer (file.getData(), 48), state.getSize()), state);
}

INSTANTIATE_TEST_SUITE_P (EachFactoryPreset, HostVst3FactoryPreset, ::testing::Range<size_t> (0, 6), [] (const auto& info) { return brumo::test::factoryPresetCases()[info.param].name; });

namespace
{
// Fields of the file, little-endian, as the VST3 SDK lays it out.
constexpr size_t classIdOffset = 8, listOffsetField = 40, headerSize = 48;

juce::int64 readInt64 (const juce::MemoryBlock& file, size_t at) { return (juce::int64) juce::ByteOrder::littleEndianInt64 (juce::addBytesToPointer (file.getData(), at)); }

void writeInt64 (juce::MemoryBlock& file, size_t at, juce::int64 value)
{
    const auto little = juce::ByteOrder::swapIfBigEndian ((juce::uint64) value);
    file.copyFrom (&little, (int) at, sizeof (little));
}

juce::MemoryBlock truncated (juce::MemoryBlock file, size_t size)
{
    file.setSize (size);
    return file;
}

struct DamagedPresetCase
{
    const char* name;
    std::function<juce::MemoryBlock (juce::MemoryBlock)> damage;
};

void PrintTo (const DamagedPresetCase& c, std::ostream* os) { *os << c.name; }

// Each made from a whole file (Wiggle's) that the plug-in takes.
const DamagedPresetCase damagedPresets[] = {
    { "empty", [] (auto) { return juce::MemoryBlock(); } },
    { "truncated inside the header", [] (auto f) { return truncated (f, 30); } },
    { "truncated after the header", [] (auto f) { return truncated (f, headerSize); } },
    { "truncated inside the component state", [] (auto f) { return truncated (f, headerSize + 100); } },
    { "truncated inside the chunk list's first entry", [] (auto f) { return truncated (f, (size_t) readInt64 (f, listOffsetField) + 8 + 10); } },
    { "class ID of another plug-in", [] (auto f) {
         f[classIdOffset + 10] = f[classIdOffset + 10] == 'A' ? 'B' : 'A';
         return f;
     } },
    { "class ID of Brumo's own controller", [] (auto f) {
         const char* controller = "ABCDEF011234ABCD4B78747242726D6F";
         f.copyFrom (controller, (int) classIdOffset, 32);
         return f;
     } },
    { "not a VST3 preset file", [] (auto f) {
         f[0] = 'X';
         return f;
     } },
    { "chunk list past the end", [] (auto f) {
         writeInt64 (f, listOffsetField, (juce::int64) f.getSize() + 64);
         return f;
     } },
    { "chunk list at the very end", [] (auto f) {
         writeInt64 (f, listOffsetField, (juce::int64) f.getSize());
         return f;
     } },
    { "chunk list far past the end", [] (auto f) {
         writeInt64 (f, listOffsetField, std::numeric_limits<juce::int64>::max());
         return f;
     } },
    { "chunk list at offset zero", [] (auto f) {
         writeInt64 (f, listOffsetField, 0);
         return f;
     } },
    { "component chunk past the end", [] (auto f) {
         // the first entry: "List", the count, then the ID, offset and size
         writeInt64 (f, (size_t) readInt64 (f, listOffsetField) + 12, (juce::int64) f.getSize() + 64);
         return f;
     } },
    { "no component chunk", [] (auto f) {
         f.copyFrom ("Xomp", (int) readInt64 (f, listOffsetField) + 8, 4);
         return f;
     } },
};

class HostVst3DamagedPreset : public ::testing::TestWithParam<DamagedPresetCase>
{
};
} // namespace

TEST_P (HostVst3DamagedPreset, IsRefusedAndNothingChanges)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // A preset of another name first, so that a damaged Wiggle that got
    // through would show.
    const auto& jiggle = brumo::test::factoryPresetCases()[2];
    ASSERT_TRUE (setPreset (*plugin, presetFile (jiggle.name)));
    pumpMessages (20);

    const auto whole = presetFile ("Wiggle");
    ASSERT_GT (whole.getSize(), headerSize);
    const auto before = componentState (*plugin);

    EXPECT_FALSE (setPreset (*plugin, GetParam().damage (whole)));
    pumpMessages (20);

    EXPECT_TRUE (componentState (*plugin) == before);
    expectPreset (*plugin, jiggle);

    // And the plug-in still takes a whole file.
    ASSERT_TRUE (setPreset (*plugin, whole));
    pumpMessages (20);
    expectPreset (*plugin, brumo::test::factoryPresetCases()[5]);
}

INSTANTIATE_TEST_SUITE_P (Cases, HostVst3DamagedPreset, ::testing::ValuesIn (damagedPresets), [] (const auto& info) {
    auto name = juce::String (info.param.name).replaceCharacters (" '", "__").retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    return name.toStdString();
});
