// voxtram-render: VOXTRAM over audio files, from the command line.

#include "RenderFiles.h"
#include "Renderer.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
// VOXTRAM_RENDER_INTERRUPT_AT=step: the run sends itself SIGINT as it passes
// that step (staged, rendered, written, placing, committed), as a user pressing
// Ctrl-C at that moment would; for testing what an interrupted run leaves.
const char* interruptAt = nullptr;

void interruptIfThere (const char* step)
{
    if (interruptAt != nullptr && std::strcmp (step, interruptAt) == 0)
        std::raise (SIGINT);
}
} // namespace

int main (int argc, char** argv)
{
    // An interrupted render leaves none of its unfinished files behind.
    voxtram::render::removeTemporariesOnSignals();

    // A reader that goes away before the summary (voxtram-render ... | head)
    // costs the summary, not the run: the files are in place by then.
    std::signal (SIGPIPE, SIG_IGN);

    if ((interruptAt = std::getenv ("VOXTRAM_RENDER_INTERRUPT_AT")) != nullptr)
        voxtram::render::setStageHook (interruptIfThere);

    const std::vector<std::string> arguments (argv + 1, argv + argc);
    return voxtram::render::runRenderer (arguments, std::cout, std::cerr);
}
