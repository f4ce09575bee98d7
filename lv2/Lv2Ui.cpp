/*
 * Opens the processor's editor in the host's window and keeps the host's control ports level with
 * the parameters. instantiate finds the running instance through instance-access, builds the
 * editor on the message thread and sends all values once. After that the host's idle calls poll
 * for changes, and cleanup takes the editor down on the message thread again.
 */
#include "lv2/Lv2Ui.h"

#include "lv2/Lv2Instance.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <lv2/instance-access/instance-access.h>

#include <cstring>
#include <lv2/core/lv2_util.h>

namespace voxtram::lv2
{
namespace
{
// One open editor. The host calls in on its own thread; the editor lives
// on the message thread.
struct Ui
{
    // Holds the message loop open while this editor exists; declared first, it is released last.
    juce::SharedResourcePointer<MessageThread> messages;
    Instance& instance;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::array<float, numParameters> told {};

    Ui (Instance& i, LV2UI_Write_Function w, LV2UI_Controller c) : instance (i), write (w), controller (c)
    {
        // NaN equals nothing, so the first tellHost sends every parameter.
        told.fill (std::nanf (""));
    }

    // Every parameter whose value differs from what the host was last told
    // (the editor's knobs, a slot, CALIBRATE, ANALYZE) goes to its port.
    void tellHost()
    {
        for (uint32_t row = 0; row < (uint32_t) numParameters; ++row)
        {
            auto* p = instance.parameterOfPort (firstParameter + row);

            if (p == nullptr)
                continue;

            // Ports carry the parameter's own units, not the 0..1 value; protocol 0 in the write
            // below means a plain float.
            const float value = p->convertFrom0to1 (p->getValue());

            if (value != told[row])
            {
                told[row] = value;
                write (controller, firstParameter + row, sizeof (float), 0, &value);
            }
        }
    }
};

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* handle = static_cast<LV2_Handle> (const_cast<void*> (lv2_features_data (features, LV2_INSTANCE_ACCESS_URI)));
    auto* parent = lv2_features_data (features, LV2_UI__parent);
    auto* resize = static_cast<const LV2UI_Resize*> (lv2_features_data (features, LV2_UI__resize));

    // The editor needs both the instance and a way to write ports; the parent and resize features
    // may be absent.
    if (handle == nullptr || write == nullptr)
        return nullptr;

    auto ui = std::make_unique<Ui> (*static_cast<Instance*> (handle), write, controller);
    int width = 0, height = 0;

    // Capturing locals by reference works because call returns only after the lambda has finished.
    ui->messages->call (
        [&]
        {
        auto& processor = ui->instance.getProcessor();
        ui->editor.reset (processor.createEditorIfNeeded());

        if (ui->editor == nullptr)
            return;

        ui->editor->setVisible (true);
        // This creates the native window, so the window handle can be read only afterwards.
        ui->editor->addToDesktop (0, const_cast<void*> (parent));
        width = ui->editor->getWidth();
        height = ui->editor->getHeight();
        *widget = ui->editor->getWindowHandle();
    });

    if (ui->editor == nullptr)
        return nullptr;

    if (resize != nullptr)
        resize->ui_resize (resize->handle, width, height);

    // The host's controls start where the plug-in is.
    ui->tellHost();
    // The host owns the Ui from here until cleanup takes it back.
    return ui.release();
}

void cleanup (LV2UI_Handle h)
{
    std::unique_ptr<Ui> ui (static_cast<Ui*> (h));
    ui->messages->call (
        [&]
        {
        // The processor has to forget its active editor before that editor is destroyed.
        ui->instance.getProcessor().editorBeingDeleted (ui->editor.get());
        ui->editor.reset();
    });
}

// Changes are found by polling, so they reach the host only as often as it calls this. Returning 0
// keeps the UI open.
int idle (LV2UI_Handle h)
{
    static_cast<Ui*> (h)->tellHost();
    return 0;
}

const void* extensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface { idle };
    return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}
} // namespace

// A function-local static, so the reference stays valid for the host after the call.
const LV2UI_Descriptor& uiDescriptor()
{
    static const LV2UI_Descriptor descriptor {
        VOXTRAM_LV2_URI "#ui",
        instantiate,
        cleanup,
        [] (LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {}, // the editor reads the processor itself
        extensionData,
    };
    return descriptor;
}

} // namespace voxtram::lv2
