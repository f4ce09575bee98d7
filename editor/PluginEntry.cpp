// The plug-in's entry point: the processor, with this editor installed.

#include "ZoreVizuroProcessorEditor.h"

namespace voxtram
{
void installEditor() noexcept
{
    ZoreVizuroProcessor::setEditorFactory ([] (ZoreVizuroProcessor& processor) -> juce::AudioProcessorEditor*
                                           { return new ZoreVizuroProcessorEditor (processor); });
}
} // namespace voxtram

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    voxtram::installEditor();
    return new ZoreVizuroProcessor();
}
