/*
 * Loads a VST3 bundle directly through its entry points and brings its component and controller up
 * as a connected pair that starts from the same state. The constructor runs open(), which stops at
 * the first step that fails and leaves the reason in failure; close() then undoes what was
 * reached, and the destructor calls it too. The two pointers and the flags entered and connected
 * tell close() how far open() came. The order matters: objects live between ModuleEntry and
 * ModuleExit, and the library is unloaded last.
 */
#include "Vst3Module.h"

#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ipluginbase.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstaudioprocessor.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstmessage.h>
#include <juce_audio_processors/format_types/VST3_SDK/public.sdk/source/common/memorystream.h>

#include <cstring>
#include <utility>

namespace brumo::host
{
namespace
{
    using namespace Steinberg;

    // The module's only file, where a Linux host looks for it.
    juce::File moduleFile (const juce::File& bundle)
    {
        // For Foo.vst3 this is Foo.vst3/Contents/x86_64-linux/Foo.so.
        return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    }

    // The first class of this category the factory offers.
    bool findClass (IPluginFactory& factory, const char* category, TUID cid)
    {
        for (int32 i = 0; i < factory.countClasses(); ++i)
        {
            PClassInfo info;

            if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0)
            {
                // The caller's id is written only on a match.
                std::memcpy (cid, info.cid, sizeof (TUID));
                return true;
            }
        }

        return false;
    }

    template <typename Interface>
    IPtr<Interface> create (IPluginFactory& factory, const TUID cid)
    {
        void* object = nullptr;

        if (factory.createInstance (cid, Interface::iid, &object) != kResultOk || object == nullptr)
            return {};

        // createInstance already counted a reference for the caller; owned takes that one over
        // without adding another, so the object goes when the last IPtr does.
        return owned (static_cast<Interface*> (object));
    }

    IPtr<Vst::IConnectionPoint> connectionPoint (FUnknown* object)
    {
        // Asks the object through queryInterface; the result is null when it has no connection
        // point.
        return FUnknownPtr<Vst::IConnectionPoint> (object);
    }
} // namespace

Vst3Module::Vst3Module (const juce::File& bundle)
    : Vst3Module (bundle, ownContext)
{
}

Vst3Module::Vst3Module (const juce::File& bundle, Steinberg::FUnknown& context)
    : hostContext (&context)
{
    open (bundle);

    // After a failure both pointers are null again, while the reason stays in failure.
    if (failure.isNotEmpty())
        close();
}

Vst3Module::~Vst3Module() { close(); }

void Vst3Module::open (const juce::File& bundle)
{
    const auto file = moduleFile (bundle);

    if (! library.open (file.getFullPathName()))
    {
        failure = "cannot open " + file.getFullPathName();
        return;
    }

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = IPluginFactory* (*) ();
    const auto entry = reinterpret_cast<EntryFunction> (library.getFunction ("ModuleEntry"));
    const auto getFactory = reinterpret_cast<FactoryFunction> (library.getFunction ("GetPluginFactory"));

    if (entry == nullptr || getFactory == nullptr)
    {
        failure = "the module lacks ModuleEntry or GetPluginFactory";
        return;
    }

    // Remembered so that close() calls ModuleExit only after a ModuleEntry that succeeded.
    if (! (entered = entry (library.getNativeHandle())))
    {
        failure = "ModuleEntry failed";
        return;
    }

    // Held by this local alone, so the reference is given back when open() returns, before any
    // ModuleExit.
    const auto factory = owned (getFactory());

    if (factory == nullptr || ! findClass (*factory, kVstAudioEffectClass, componentCid))
    {
        failure = "the factory offers no audio effect class";
        return;
    }

    // Only factories with this later interface accept a context. It is handed over before the
    // first object is created, so the classes can already rely on it.
    if (FUnknownPtr<IPluginFactory3> factory3 (factory); factory3 != nullptr)
        factory3->setHostContext (hostContext);

    componentPtr = create<Vst::IComponent> (*factory, componentCid);

    if (componentPtr == nullptr || componentPtr->initialize (hostContext) != kResultOk)
    {
        failure = "the component cannot be created and initialised";
        return;
    }

    TUID controllerCid {};

    // The controller is a class of its own, created from the same factory by the id that the
    // component gives.
    if (componentPtr->getControllerClassId (controllerCid) != kResultOk)
    {
        failure = "the component names no controller class";
        return;
    }

    controllerPtr = create<Vst::IEditController> (*factory, controllerCid);

    if (controllerPtr == nullptr || controllerPtr->initialize (hostContext) != kResultOk)
    {
        failure = "the controller cannot be created and initialised";
        return;
    }

    // Each side is given the other's connection point, so messages can pass both ways.
    const auto componentPoint = connectionPoint (componentPtr);
    const auto controllerPoint = connectionPoint (controllerPtr);

    if (componentPoint == nullptr || controllerPoint == nullptr
        || componentPoint->connect (controllerPoint) != kResultOk
        || controllerPoint->connect (componentPoint) != kResultOk)
    {
        failure = "the component and the controller cannot be connected";
        return;
    }

    // Set once both directions stand, as close() undoes both together.
    connected = true;

    // The controller has not seen the component's values yet, so it is given them here. The stream
    // reads the block's memory in place, so state has to outlive it.
    const auto state = componentState();
    MemoryStream stream (const_cast<void*> (state.getData()), (TSize) state.getSize());

    if (controllerPtr->setComponentState (&stream) != kResultOk)
        failure = "the controller refuses the component's state";
}

void Vst3Module::close()
{
    // Disconnected while both objects are still initialised, before either is terminated.
    if (connected)
    {
        connectionPoint (componentPtr)->disconnect (connectionPoint (controllerPtr));
        connectionPoint (controllerPtr)->disconnect (connectionPoint (componentPtr));
        connected = false;
    }

    if (controllerPtr != nullptr)
        controllerPtr->terminate();

    if (componentPtr != nullptr)
        componentPtr->terminate();

    // Releasing may run the objects' destructors, whose code lies in the module, so it comes
    // before ModuleExit and the unloading.
    controllerPtr = nullptr;
    componentPtr = nullptr;

    // The exchange resets the flag, so a second close() does not call ModuleExit again. A module
    // without that function is simply unloaded.
    if (std::exchange (entered, false))
        if (const auto exit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
            exit();

    library.close();
}

juce::String Vst3Module::componentClass() const
{
    // Group size 0 puts no spaces between the bytes, so the 16 bytes of the id give 32 digits, in
    // memory order.
    return juce::String::toHexString (componentCid, (int) sizeof (componentCid), 0).toUpperCase();
}

juce::MemoryBlock Vst3Module::componentState()
{
    MemoryStream stream;

    // Needs a component, so it may be called only after open() has succeeded or, as there, once
    // the component is initialised. A component that refuses gives an empty block.
    if (componentPtr->getState (&stream) != kResultOk)
        return {};

    // Copied, because the stream's memory goes with it on return.
    return { stream.getData(), (size_t) stream.getSize() };
}
} // namespace brumo::host
