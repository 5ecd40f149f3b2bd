// Malformed atoms on the input port. The sequence buffer ends where an
// inaccessible page begins, so any read past it faults; a bad event must end
// the reading of its block, change nothing, and leave the plug-in working.
// No MIDI is taken, since the plug-in declares none.

#include "HostileHost.h"
#include "Isolated.h"

#include <gtest/gtest.h>

#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>

#include <cstring>

namespace brumo::hostile
{
namespace
{
    struct AtomCase
    {
        std::string name;
        std::function<void (SequenceWriter&, UridMap&, const Bundle&)> write;
    };

    void PrintTo (const AtomCase& c, std::ostream* os) { *os << c.name; }

    // An event of no body whose header ends exactly at the buffer's end: a
    // reader that takes an object's or a message's first bytes faults.
    const auto emptyAtTheEnd = [] (const char* type) {
        return [type] (SequenceWriter& s, UridMap& urids, const Bundle&) {
            s.fillUpTo (sizeof (LV2_Atom_Event));
            s.rawEvent (urids.map (type), 0, nullptr, 0);
        };
    };

    // A patch:Set whose value atom claims the given size; only its header is there.
    std::vector<uint8_t> patchSetWithValueSize (UridMap& urids, const Bundle& bundle, uint32_t valueSize)
    {
        struct
        {
            LV2_Atom_Object_Body object;
            LV2_Atom_Property_Body property;
            LV2_Atom_Property_Body value;
        } body {};

        body.object = { 0, urids.map (LV2_PATCH__Set) };
        body.property = { urids.map (LV2_PATCH__property), 0, { sizeof (LV2_URID), urids.map (LV2_ATOM__URID) } };
        body.value = { urids.map (LV2_PATCH__value), 0, { valueSize, urids.map (LV2_ATOM__Float) } };

        // The property's URID belongs after its header; the value's body is missing.
        std::vector<uint8_t> bytes (sizeof (body.object) + sizeof (body.property) + 8 + sizeof (body.value));
        const auto parameter = urids.map (bundle.parameterUri ("wobble").c_str());
        auto* at = bytes.data();
        std::memcpy (at, &body.object, sizeof (body.object));
        std::memcpy (at += sizeof (body.object), &body.property, sizeof (body.property));
        std::memcpy (at += sizeof (body.property), &parameter, sizeof (parameter));
        std::memcpy (at + 8, &body.value, sizeof (body.value));
        return bytes;
    }

    const std::vector<AtomCase> atomCases {
        { "zero-size Object at the end", emptyAtTheEnd (LV2_ATOM__Object) },
        { "zero-size Blank at the end", emptyAtTheEnd (LV2_ATOM__Blank) },
        { "zero-size MidiEvent at the end", emptyAtTheEnd (LV2_MIDI__MidiEvent) },
        // The rest of the buffer reads as events of no size, up to the guard page.
        { "sequence size beyond the buffer",
          [] (SequenceWriter& s, UridMap&, const Bundle&) { s.setSizeField ((uint32_t) declaredSequenceBytes + 4096); } },
        { "event body size 0xFFFFFF00",
          [] (SequenceWriter& s, UridMap& urids, const Bundle&) {
        const LV2_Atom_Object_Body object { 0, urids.map (LV2_PATCH__Set) };
        s.rawEvent (urids.map (LV2_ATOM__Object), 0xFFFFFF00u, &object, sizeof (object));
         } },
        // The property's padded size wraps a 32-bit sum to where it started.
        { "property value size 0xFFFFFFF0",
          [] (SequenceWriter& s, UridMap& urids, const Bundle& bundle) {
        const auto body = patchSetWithValueSize (urids, bundle, 0xFFFFFFF0u);
        s.rawEvent (urids.map (LV2_ATOM__Object), (uint32_t) body.size(), body.data(), body.size());
         } },
        // The value's header is the object's last bytes, its body lies beyond.
        { "property value beyond its object",
          [] (SequenceWriter& s, UridMap& urids, const Bundle& bundle) {
        const auto body = patchSetWithValueSize (urids, bundle, sizeof (float));
        s.fillUpTo (sizeof (LV2_Atom_Event) + body.size());
        s.rawEvent (urids.map (LV2_ATOM__Object), (uint32_t) body.size(), body.data(), body.size());
         } },
        { "MIDI note on and off",
          [] (SequenceWriter& s, UridMap&, const Bundle&) {
        s.midi (0, { 0x90, 60, 100 });
        s.midi (10, { 0x80, 60, 0 });
         } },
        };

    class MalformedAtoms : public ::testing::TestWithParam<AtomCase>
    {
    };

    TEST_P (MalformedAtoms, AreNotReadBeyondTheirSizeAndChangeNothing)
    {
        const auto& c = GetParam();

        expectInOwnProcess (
            c.name,
            [&c] {
            Bundle bundle;
            Instance instance (bundle);
            const auto before = instance.setAwayFromDefaults();

            {
                auto sequence = instance.writeSequence();
                c.write (sequence, instance.getUrids(), bundle);
            }

            instance.run();

            for (const auto& event : instance.outputEvents())
                EXPECT_NE (event.type, instance.getUrids().map (LV2_MIDI__MidiEvent)) << "MIDI went through the plug-in";

            instance.runUntilQuiet();
            EXPECT_EQ (instance.parameterValues(), before);
            expectWorking (instance);
            },
            20);
    }

    INSTANTIATE_TEST_SUITE_P (Lv2, MalformedAtoms, ::testing::ValuesIn (atomCases), [] (const auto& info) { return caseName (info.param.name); });
} // namespace
} // namespace brumo::hostile
