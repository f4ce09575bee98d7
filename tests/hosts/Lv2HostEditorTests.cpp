// The editor as an LV2 host opens it (the bundle's X11 UI, on the instance
// the host runs): it opens in a window, tells the host every value once,
// then only what changes, among them what a restored state set while the
// host's controls stood elsewhere, and closes. Needs a display (under
// xvfb-run in the test suite); skipped without one.

#include "Lv2HostSupport.h"

#include <gtest/gtest.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <X11/Xlib.h>
#include <cstdlib>
#include <dlfcn.h>

using namespace voxtram::test::lv2host;

namespace
{
// What the editor wrote to the host's ports, by port index.
struct Written
{
    std::map<uint32_t, float> values;
    int writes = 0;

    static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto& self = *static_cast<Written*> (controller);

        if (protocol == 0 && size == sizeof (float))
        {
            self.values[port] = *static_cast<const float*> (buffer);
            ++self.writes;
        }
    }
};
} // namespace

TEST (Lv2HostEditor, OpensOnTheInstanceAndTellsTheHostWhatTheInstanceSets)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";

    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance lv2 (host, 48000.0);
    const std::vector<float> silence (256, 0.0f);
    lv2.run (silence.data(), silence.data(), 256);

    auto* uis = lilv_plugin_get_uis (host.plugin);
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
    char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
    void* library = dlopen (path, RTLD_NOW);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto descriptorOf = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
    ASSERT_NE (descriptorOf, nullptr);
    const auto* descriptor = descriptorOf (0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->URI, lilv_node_as_uri (lilv_ui_get_uri (ui)));

    // The host's window the editor goes into, and an X error handler of the
    // host's, as a host's toolkit installs one (the framework installs none
    // in a plug-in, and asks for a window property this display lacks).
    XSetErrorHandler (
        [] (Display*, XErrorEvent*)
        {
        return 0;
    });
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1300, 900, 0, 0, 0);
    XMapWindow (display, window);
    XFlush (display);

    LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (lv2.instance) };
    LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (window) };
    const LV2_Feature* features[] = { &host.mapFeature, &instanceAccess, &parent, nullptr };
    Written written;
    LV2UI_Widget widget = nullptr;
    auto* handle = descriptor->instantiate (descriptor, VOXTRAM_LV2_URI, bundle, &Written::write, &written, &widget, features);
    ASSERT_NE (handle, nullptr);
    EXPECT_NE (widget, nullptr) << "the editor's window";
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    // Opened: every parameter's value, once.
    EXPECT_EQ ((int) written.values.size(), voxtram::numParameters);
    EXPECT_FLOAT_EQ (written.values[9 + 0], 0.04f) << "the gate, the first parameter's port";
    written = {};
    idle->idle (handle);
    EXPECT_EQ (written.writes, 0) << "nothing changed";

    // A state restored behind the host's controls (theirs stay at the
    // defaults): the editor tells the host the restored values.
    Instance source (host, 48000.0);
    source.setParameter ("outputgain", -7.5f);
    source.setParameter ("mixmode", 2.0f);
    source.run (silence.data(), silence.data(), 256);
    auto* state = lilv_state_new_from_instance (host.plugin, source.instance, &host.map, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, 0, host.features.data());
    lilv_state_restore (state, lv2.instance, nullptr, nullptr, 0, host.features.data());
    lilv_state_free (state);
    lv2.run (silence.data(), silence.data(), 256);
    idle->idle (handle);

    const auto portOf = [&host] (const char* symbol)
    {
        auto* node = lilv_new_string (host.world, symbol);
        const auto index = lilv_port_get_index (host.plugin, lilv_plugin_get_port_by_symbol (host.plugin, node));
        lilv_node_free (node);
        return index;
    };

    EXPECT_EQ (written.writes, 2) << "the two values that moved";
    EXPECT_FLOAT_EQ (written.values[portOf ("outputgain")], -7.5f);
    EXPECT_EQ (written.values[portOf ("mixmode")], 2.0f);

    descriptor->cleanup (handle);
    XDestroyWindow (display, window);
    XCloseDisplay (display);
    lilv_uis_free (uis);
    lilv_free (path);
    lilv_free (bundle);
}
