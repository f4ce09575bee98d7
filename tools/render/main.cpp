// voxtram-render: VOXTRAM over audio files, from the command line.

#include "RenderFiles.h"
#include "Renderer.h"

#include <iostream>

int main (int argc, char** argv)
{
    // An interrupted render leaves none of its unfinished files behind.
    voxtram::render::removeTemporariesOnSignals();
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    return voxtram::render::runRenderer (arguments, std::cout, std::cerr);
}
