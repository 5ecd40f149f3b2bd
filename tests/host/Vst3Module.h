#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/smartpointer.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstcomponent.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivsteditcontroller.h>
#include <juce_audio_processors/format_types/VST3_SDK/public.sdk/source/vst/hosting/hostclasses.h>

namespace brumo::host
{
// The bundle's module opened as a VST3 host opens one, with no JUCE hosting
// in between: its factory's component and edit controller, initialised,
// connected to each other and with the component's state handed to the
// controller. JUCE's hosting keeps its controller to itself; this one is the
// test's to call.
class Vst3Module
{
public:
    explicit Vst3Module (const juce::File& bundle);
    // With a host context of the test's own, which must outlive this.
    Vst3Module (const juce::File& bundle, Steinberg::FUnknown& hostContext);
    ~Vst3Module();

    // Empty when the component and the controller are ready.
    const juce::String& error() const { return failure; }

    Steinberg::Vst::IComponent& component() { return *componentPtr; }
    Steinberg::Vst::IEditController& controller() { return *controllerPtr; }
    // The component's class ID as a preset file names it: 32 hex digits.
    juce::String componentClass() const;

    // What the component writes into a project: the plug-in's own state,
    // then the wrapper's trailer.
    juce::MemoryBlock componentState();

private:
    void open (const juce::File& bundle);
    void close();

    juce::DynamicLibrary library;
    bool entered = false;
    // The SDK's host object counts no references: it lives as long as this.
    Steinberg::Vst::HostApplication ownContext;
    Steinberg::FUnknown* hostContext = &ownContext;
    Steinberg::TUID componentCid {};
    Steinberg::IPtr<Steinberg::Vst::IComponent> componentPtr;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controllerPtr;
    bool connected = false;
    juce::String failure;

    JUCE_DECLARE_NON_COPYABLE (Vst3Module)
};
} // namespace brumo::host
