// The factory presets of the built Brumo.lv2 as a host on lilv finds and
// applies them: listed as lilv lists a plug-in's presets (the order of jalv's
// and Ardour's menus), each applied with lilv's state API and read back
// through a fresh save, and a preset a host saves of its own reloading with
// the preset name its state held.

#include "HostileHost.h"
#include "FactoryPresetCases.h"
#include "StateText.h"

#include <lilv/lilv.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include <unistd.h>

namespace brumo::hostile
{
namespace
{
    const auto& factoryCases = brumo::test::factoryPresetCases();
    constexpr auto valueTolerance = brumo::test::factoryValueTolerance;

    std::string attribute (const std::string& xml, const std::string& name)
    {
        std::smatch match;
        return std::regex_search (xml, match, std::regex ("<BrumoState\\b[^>]*\\b" + name + "=\"([^\"]*)\"")) ? match[1].str() : std::string ("(none)");
    }

    void expectValues (const std::map<std::string, double>& actual, const std::map<std::string, double>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (const auto& [id, value] : expected)
        {
            ASSERT_EQ (actual.count (id), 1u) << id;
            EXPECT_NEAR (actual.at (id), value, valueTolerance) << id;
        }
    }

    struct LilvText
    {
        char* text;
        ~LilvText() { lilv_free (text); }
    };

    class Lv2Presets : public ::testing::Test
    {
    protected:
        // lilv's view of an instance this host made without it.
        LilvInstance lilvInstance (Instance& instance) const { return { &bundle.getDescriptor(), instance.getHandle(), nullptr }; }

        LV2_URID_Map* map() const { return &sharedUrids().mapFeature; }
        LV2_URID_Unmap* unmap() const { return &sharedUrids().unmapFeature; }

        // The presets lilv relates to the plug-in, each with its label once
        // its resource is loaded, sorted by URI. lilv's own collection is in
        // the order of its nodes' addresses (lilv_ptr_cmp), which differs from
        // run to run; a host that keys its presets by URI, as Ardour does,
        // lists them in this order.
        std::vector<std::pair<std::string, std::string>> listedPresets() const
        {
            auto* world = bundle.getWorld();
            auto* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
            auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
            auto* presets = lilv_plugin_get_related (bundle.getPlugin(), presetClass);
            std::vector<std::pair<std::string, std::string>> listed;

            LILV_FOREACH (nodes, i, presets)
            {
                const auto* preset = lilv_nodes_get (presets, i);
                lilv_world_load_resource (world, preset);
                auto* name = lilv_world_get (world, preset, label, nullptr);
                listed.emplace_back (lilv_node_as_uri (preset), name != nullptr ? lilv_node_as_string (name) : "(no label)");
                lilv_node_free (name);
            }

            lilv_nodes_free (presets);
            lilv_node_free (label);
            lilv_node_free (presetClass);
            std::sort (listed.begin(), listed.end());
            return listed;
        }

        // Applies a preset as a host applies one chosen in its menu.
        void applyPreset (Instance& instance, const std::string& uri) const
        {
            auto* world = bundle.getWorld();
            auto* node = lilv_new_uri (world, uri.c_str());
            lilv_world_load_resource (world, node);
            auto* state = lilv_state_new_from_world (world, map(), node);
            lilv_node_free (node);
            ASSERT_NE (state, nullptr) << uri;

            auto target = lilvInstance (instance);
            lilv_state_restore (state, &target, nullptr, nullptr, 0, nullptr);
            lilv_state_free (state);
        }

        // The plug-in's state document, through a save of lilv's own and its
        // Turtle text, as a host writes it into a project.
        std::string savedThroughLilv (Instance& instance) const
        {
            auto source = lilvInstance (instance);
            auto* state = lilv_state_new_from_instance (bundle.getPlugin(), &source, map(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
            EXPECT_NE (state, nullptr);

            if (state == nullptr)
                return {};

            const LilvText turtle { lilv_state_to_string (bundle.getWorld(), map(), unmap(), state, "urn:brumo:saved", nullptr) };
            lilv_state_free (state);

            std::smatch match;
            const std::string text (turtle.text != nullptr ? turtle.text : "");
            const auto found = std::regex_search (text, match, std::regex ("StateString>\\s+\"([0-9]+\\.[^\"]*)\""));
            EXPECT_TRUE (found) << text;

            const auto block = found ? fromJuceBase64 (match[1].str()) : std::nullopt;
            const auto xml = block.has_value() ? xmlOf (*block) : std::nullopt;
            EXPECT_TRUE (xml.has_value()) << text;
            return xml.value_or (std::string());
        }

        Bundle bundle;
    };

    class Lv2FactoryPreset : public Lv2Presets, public ::testing::WithParamInterface<size_t>
    {
    };

    std::string presetUriAt (const std::vector<std::pair<std::string, std::string>>& listed, size_t index)
    {
        return index < listed.size() ? listed[index].first : std::string();
    }
} // namespace

TEST_F (Lv2Presets, TheSixFactoryPresetsAreListedWithTheirNamesInFactoryOrder)
{
    const auto listed = listedPresets();
    ASSERT_EQ (listed.size(), factoryCases.size());

    for (size_t i = 0; i < listed.size(); ++i)
    {
        SCOPED_TRACE (listed[i].first);
        EXPECT_EQ (listed[i].second, factoryCases[i].name);
        // A URI of the plug-in's own, which projects may keep.
        EXPECT_EQ (listed[i].first.rfind (bundle.getUri() + "/presets/", 0), 0u);
    }
}

TEST_P (Lv2FactoryPreset, AppliedThroughLilvItGivesTheFactoryValuesAndName)
{
    const auto& expected = factoryCases[GetParam()];
    const auto uri = presetUriAt (listedPresets(), GetParam());
    ASSERT_FALSE (uri.empty());

    Instance instance (bundle);
    ASSERT_TRUE (instance.exists());

    // Away from every preset first, and under another name, so that nothing
    // read back is left over from before.
    instance.setAwayFromDefaults();
    ASSERT_EQ (instance.restoreStateString (toJuceBase64 (stateBlock (R"(<BrumoState presetName="Elsewhere" presetIsFactory="0"/>)"))), LV2_STATE_SUCCESS);
    instance.setAwayFromDefaults();
    ASSERT_EQ (attribute (savedThroughLilv (instance), "presetName"), "Elsewhere");

    applyPreset (instance, uri);

    // The host's controls follow through the patch:Set messages on the
    // output port: every parameter is announced after the restore, changed
    // by the preset or not, and the last message for each carries the
    // preset's value.
    std::map<std::string, float> announced;
    const auto setKind = sharedUrids().map (LV2_PATCH__Set);

    for (int block = 0; block < 64; ++block)
    {
        instance.run();
        const auto messages = instance.patchMessages();

        for (const auto& m : messages)
            for (const auto& id : parameterIds())
                if (m.kind == setKind && m.property == sharedUrids().map (bundle.parameterUri (id).c_str()) && m.value.has_value())
                    announced[id] = *m.value;

        if (messages.empty())
            break;
    }

    EXPECT_EQ (announced.size(), parameterIds().size());

    for (const auto& [id, value] : expected.values)
    {
        SCOPED_TRACE (id);
        ASSERT_EQ (announced.count (id), 1u);
        EXPECT_NEAR (announced[id], value, valueTolerance);
    }

    const auto xml = savedThroughLilv (instance);
    EXPECT_EQ (attribute (xml, "presetName"), expected.name);
    EXPECT_EQ (attribute (xml, "presetIsFactory"), "1");
    expectValues (parameterValues (xml), expected.values);
    expectWorking (instance);
}

INSTANTIATE_TEST_SUITE_P (EachFactoryPreset, Lv2FactoryPreset, ::testing::Range<size_t> (0, 6), [] (const auto& info) { return factoryCases[info.param].name; });

// What a host saves as a preset of its own is the plug-in's state, whatever
// the host calls it: reloaded into a fresh instance it brings back the name
// and kind of the preset the state held, and the values as they were saved.
TEST_F (Lv2Presets, APresetSavedByTheHostReloadsWithTheNameItHeld)
{
    struct Case
    {
        const char* what;
        std::function<void (Instance&)> prepare;
        std::string presetName, isFactory;
    };

    const auto stepperUri = presetUriAt (listedPresets(), 4);
    ASSERT_EQ (factoryCases[4].name, "Stepper");

    const std::vector<Case> cases {
        { "factory preset, then a value changed",
          [&] (Instance& i) {
        applyPreset (i, stepperUri);
        i.setParameter ("squish", AtomValue::ofFloat (0.125f));
        i.runUntilQuiet();
         },
          "Stepper",
          "1" },
        { "user preset",
          [] (Instance& i) {
        ASSERT_EQ (i.restoreStateString (toJuceBase64 (stateBlock (R"(<BrumoState presetName="Cafe" presetIsFactory="0">)"
                                                                   R"(<PARAM id="squish" value="0.125"/></BrumoState>)"))),
                   LV2_STATE_SUCCESS);
         },
          "Cafe",
          "0" },
        };

    const auto folder = std::filesystem::temp_directory_path() / ("brumo-lv2-presets-" + std::to_string (::getpid()));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::filesystem::remove_all (folder);
        std::filesystem::create_directories (folder);

        {
            Instance saving (bundle);
            ASSERT_TRUE (saving.exists());
            c.prepare (saving);

            auto source = lilvInstance (saving);
            auto* state = lilv_state_new_from_instance (bundle.getPlugin(), &source, map(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
            ASSERT_NE (state, nullptr);
            lilv_state_set_label (state, "The host's own name");
            const auto saved = lilv_state_save (bundle.getWorld(), map(), unmap(), state, "urn:brumo:host-preset", folder.c_str(), "host-preset.ttl");
            lilv_state_free (state);
            ASSERT_EQ (saved, 0);
        }

        // Found again as a host finds its saved presets: their bundle loaded
        // into a world that has not seen them.
        auto* world = lilv_world_new();
        auto* presetBundle = lilv_new_file_uri (world, nullptr, (folder.string() + "/").c_str());
        lilv_world_load_bundle (world, presetBundle);
        auto* presetUri = lilv_new_uri (world, "urn:brumo:host-preset");
        lilv_world_load_resource (world, presetUri);
        auto* reloaded = lilv_state_new_from_world (world, map(), presetUri);
        lilv_node_free (presetUri);
        lilv_node_free (presetBundle);
        ASSERT_NE (reloaded, nullptr);
        EXPECT_STREQ (lilv_state_get_label (reloaded), "The host's own name");

        Instance loading (bundle);
        ASSERT_TRUE (loading.exists());
        auto target = lilvInstance (loading);
        lilv_state_restore (reloaded, &target, nullptr, nullptr, 0, nullptr);
        lilv_state_free (reloaded);
        lilv_world_free (world);

        const auto xml = savedThroughLilv (loading);
        EXPECT_EQ (attribute (xml, "presetName"), c.presetName);
        EXPECT_EQ (attribute (xml, "presetIsFactory"), c.isFactory);
        EXPECT_NEAR (parameterValues (xml)["squish"], 0.125, valueTolerance);
    }

    std::filesystem::remove_all (folder);
}
} // namespace brumo::hostile
