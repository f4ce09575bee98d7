// voxtram-render: VOXTRAM over audio files, from the command line.

#include "RenderFiles.h"
#include "Renderer.h"

#include <csignal>
#include <iostream>

int main (int argc, char** argv)
{
    // An interrupted render leaves none of its unfinished files behind.
    voxtram::render::removeTemporariesOnSignals();

    // A reader that goes away before the summary (voxtram-render ... | head)
    // costs the summary, not the run: the files are in place by then.
    std::signal (SIGPIPE, SIG_IGN);
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    return voxtram::render::runRenderer (arguments, std::cout, std::cerr);
}
