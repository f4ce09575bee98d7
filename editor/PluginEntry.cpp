// The plug-in's entry point: the processor, with this editor installed.

#include "ZoreVizuroProcessorEditor.h"

namespace voxtram
{
namespace
{
juce::AudioProcessorEditor* makeEditor (ZoreVizuroProcessor& processor)
{
    return new ZoreVizuroProcessorEditor (processor);
}
} // namespace

void installEditor() noexcept
{
    ZoreVizuroProcessor::setEditorFactory (&makeEditor);
}
} // namespace voxtram

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    voxtram::installEditor();
    return new ZoreVizuroProcessor();
}
