// The VST3 bundle's entry: the framework's VST3 plug-in (loaded from the
// bundle's Resources), with two changes a host sees. Given a state
// (setComponentState), the framework's controller asks the host, from
// inside that call, to re-read every parameter (restartComponent); a host
// that holds its own lock around the load and takes it again to answer
// (Ardour 7.3 loading a user preset) never returns. The request is held back
// while the controller takes a state and sent once that call has returned.
// And a choice is described as the list it is. Every other call passes
// through.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>

using namespace Steinberg;

namespace Steinberg::Vst
{
DEF_CLASS_IID (IEditController)
DEF_CLASS_IID (IComponentHandler)
} // namespace Steinberg::Vst

namespace voxtram::vst3
{
namespace
{
template <typename Interface>
bool is (const TUID iid)
{
    return FUnknownPrivate::iidEqual (iid, Interface::iid);
}

// Reference counting shared by the three wrappers below.
struct Counted
{
    std::atomic<uint32> references { 1 };

    uint32 addReference() { return ++references; }
    uint32 releaseReference (Counted* self)
    {
        const auto left = --references;

        if (left == 0)
            delete self;

        return left;
    }
    virtual ~Counted() = default;
};

// The host's component handler as the controller sees it. A restart
// request made while `holding` (inside the host's call that hands the
// controller a state) reaches the host from a thread of its own once that
// call has returned, as the framework's own requests from off the message
// thread reach it; the thread waits for the host's lock if it must.
class Handler final
    : public Vst::IComponentHandler
    , private Counted
{
public:
    explicit Handler (Vst::IComponentHandler* h) : host (h) { host->addRef(); }
    ~Handler() override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }

        wake.notify_one();

        if (worker.joinable())
            worker.join();

        host->release();
    }

    bool holding = false;

    // The requests held back, sent now from the worker.
    void sendHeld()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (held == 0)
            return;

        pending |= held;
        held = 0;

        if (! worker.joinable())
            worker = std::thread (
                [this]
                {
                deliver();
            });

        wake.notify_one();
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (is<FUnknown> (iid) || is<Vst::IComponentHandler> (iid))
        {
            addRef();
            *obj = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }

        return host->queryInterface (iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override { return releaseReference (this); }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return host->beginEdit (id); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue v) override { return host->performEdit (id, v); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return host->endEdit (id); }
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (! holding)
            return host->restartComponent (flags);

        const std::lock_guard<std::mutex> lock (mutex);
        held |= flags;
        return kResultOk;
    }

private:
    void deliver()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock,
                       [this]
                       {
                return stopping || pending != 0;
            });

            if (pending == 0)
                return;

            const auto flags = pending;
            pending = 0;
            lock.unlock();
            host->restartComponent (flags);
            lock.lock();
        }
    }

    Vst::IComponentHandler* host;
    std::mutex mutex;
    std::condition_variable wake;
    std::thread worker;
    int32 held = 0, pending = 0;
    bool stopping = false;
};

// The framework's controller, its handler given as the one above.
class Controller final
    : public Vst::IEditController
    , private Counted
{
public:
    explicit Controller (Vst::IEditController* c) : inner (c) { }
    ~Controller() override
    {
        if (handler != nullptr)
            handler->release();

        inner->release();
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (is<FUnknown> (iid) || is<IPluginBase> (iid) || is<Vst::IEditController> (iid))
        {
            addRef();
            *obj = static_cast<Vst::IEditController*> (this);
            return kResultOk;
        }

        return inner->queryInterface (iid, obj);
    }
    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override { return releaseReference (this); }

    tresult PLUGIN_API initialize (FUnknown* context) override { return inner->initialize (context); }
    tresult PLUGIN_API terminate() override { return inner->terminate(); }

    tresult PLUGIN_API setComponentState (IBStream* state) override
    {
        if (handler != nullptr)
            handler->holding = true;

        const auto result = inner->setComponentState (state);

        if (handler != nullptr)
        {
            handler->holding = false;
            handler->sendHeld();
        }

        return result;
    }
    tresult PLUGIN_API setState (IBStream* state) override { return inner->setState (state); }
    tresult PLUGIN_API getState (IBStream* state) override { return inner->getState (state); }
    int32 PLUGIN_API getParameterCount() override { return inner->getParameterCount(); }
    // A choice of three or more entries is a list, which a host may show as
    // a menu of its entries' texts (the framework marks none so).
    tresult PLUGIN_API getParameterInfo (int32 index, Vst::ParameterInfo& info) override
    {
        const auto result = inner->getParameterInfo (index, info);

        if (result == kResultOk && info.stepCount >= 2 && (info.flags & Vst::ParameterInfo::kIsProgramChange) == 0)
            info.flags |= Vst::ParameterInfo::kIsList;

        return result;
    }
    tresult PLUGIN_API getParamStringByValue (Vst::ParamID id, Vst::ParamValue v, Vst::String128 text) override
    {
        return inner->getParamStringByValue (id, v, text);
    }
    tresult PLUGIN_API getParamValueByString (Vst::ParamID id, Vst::TChar* text, Vst::ParamValue& v) override
    {
        return inner->getParamValueByString (id, text, v);
    }
    Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue v) override
    {
        return inner->normalizedParamToPlain (id, v);
    }
    Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID id, Vst::ParamValue v) override
    {
        return inner->plainParamToNormalized (id, v);
    }
    Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID id) override { return inner->getParamNormalized (id); }
    tresult PLUGIN_API setParamNormalized (Vst::ParamID id, Vst::ParamValue v) override
    {
        return inner->setParamNormalized (id, v);
    }
    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* host) override
    {
        auto* previous = handler;
        handler = host != nullptr ? new Handler (host) : nullptr;
        const auto result = inner->setComponentHandler (handler);

        if (previous != nullptr)
            previous->release();

        return result;
    }
    IPlugView* PLUGIN_API createView (FIDString name) override { return inner->createView (name); }

private:
    Vst::IEditController* inner;
    Handler* handler = nullptr;
};

// The framework's factory: its controller class made as the one above.
class Factory final
    : public IPluginFactory3
    , private Counted
{
public:
    explicit Factory (IPluginFactory* f) : inner (f)
    {
        inner->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&inner2));
        inner->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&inner3));
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (is<FUnknown> (iid) || is<IPluginFactory> (iid) || (is<IPluginFactory2> (iid) && inner2 != nullptr)
            || (is<IPluginFactory3> (iid) && inner3 != nullptr))
        {
            addRef();
            *obj = static_cast<IPluginFactory3*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override
    {
        return references.load() > 1 ? --references : references.load();
    } // lives with the module

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return inner->getFactoryInfo (info); }
    int32 PLUGIN_API countClasses() override { return inner->countClasses(); }
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override { return inner->getClassInfo (index, info); }
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        return inner2 != nullptr ? inner2->getClassInfo2 (index, info) : kNotImplemented;
    }
    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        return inner3 != nullptr ? inner3->getClassInfoUnicode (index, info) : kNotImplemented;
    }
    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) override
    {
        if (! isControllerClass (cid))
            return inner->createInstance (cid, iid, obj);

        Vst::IEditController* controller = nullptr;

        if (inner->createInstance (cid, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller == nullptr)
        {
            *obj = nullptr;
            return kResultFalse;
        }

        auto* wrapped = new Controller (controller);
        const auto result = wrapped->queryInterface (iid, obj);
        wrapped->release();
        return result;
    }

private:
    bool isControllerClass (FIDString cid)
    {
        for (int32 i = 0; i < inner->countClasses(); ++i)
        {
            PClassInfo info {};

            if (inner->getClassInfo (i, &info) == kResultOk && std::memcmp (info.cid, cid, sizeof (TUID)) == 0)
                return std::strcmp (info.category, kVstComponentControllerClass) == 0;
        }

        return false;
    }

    IPluginFactory* inner;
    IPluginFactory2* inner2 = nullptr;
    IPluginFactory3* inner3 = nullptr;
};

// The framework's binary: Contents/Resources/ beside this one's folder.
void* framework()
{
    static void* const library = []
    {
        Dl_info self {};
        dladdr (reinterpret_cast<void*> (&framework), &self);
        std::string path = self.dli_fname != nullptr ? self.dli_fname : "";
        path = path.substr (0, path.rfind ('/'));                // Contents/x86_64-linux
        path = path.substr (0, path.rfind ('/')) + "/Resources"; // Contents/Resources
        return dlopen ((path + "/VOXTRAM-framework.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    return library;
}

template <typename Function>
Function entry (const char* name)
{
    return framework() != nullptr ? reinterpret_cast<Function> (dlsym (framework(), name)) : nullptr;
}
} // namespace
} // namespace voxtram::vst3

extern "C"
{
    // The framework's binary is given its own handle.
    SMTG_EXPORT_SYMBOL bool ModuleEntry (void*)
    {
        const auto moduleEntry = voxtram::vst3::entry<bool (*) (void*)> ("ModuleEntry");
        return moduleEntry != nullptr && moduleEntry (voxtram::vst3::framework());
    }

    SMTG_EXPORT_SYMBOL bool ModuleExit()
    {
        const auto moduleExit = voxtram::vst3::entry<bool (*)()> ("ModuleExit");
        return moduleExit == nullptr || moduleExit();
    }

    SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
    {
        static voxtram::vst3::Factory* factory = []() -> voxtram::vst3::Factory*
        {
            const auto inner = voxtram::vst3::entry<IPluginFactory*(PLUGIN_API*) ()> ("GetPluginFactory");
            auto* made = inner != nullptr ? inner() : nullptr;
            return made != nullptr ? new voxtram::vst3::Factory (made) : nullptr;
        }();

        if (factory != nullptr)
            factory->addRef();

        return factory;
    }
}
