// voxtram-lv2-bundle BUNDLE BINARY: writes the LV2 bundle's descriptions
// (manifest.ttl and dsp.ttl in the folder BUNDLE, naming the plug-in's
// binary BINARY) from the parameter table and the entry's ports.

#include "Lv2Bundle.h"

#include <fstream>
#include <iostream>

#ifndef VOXTRAM_LV2_URI
 #error "VOXTRAM_LV2_URI must name the plug-in"
#endif

namespace
{
// Written beside the file and renamed over it, so that a build stopped
// half-way never leaves half a description; a file that already says the
// same is left alone (its time too).
bool writeText (const std::string& path, const std::string& text)
{
    {
        std::ifstream old (path, std::ios::binary);
        const std::string was ((std::istreambuf_iterator<char> (old)), std::istreambuf_iterator<char>());

        if (old.good() && was == text)
            return true;
    }

    const auto temporary = path + ".part";

    {
        std::ofstream file (temporary, std::ios::binary | std::ios::trunc);
        file << text;

        if (! file.flush())
            return false;
    }

    return std::rename (temporary.c_str(), path.c_str()) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace voxtram::lv2bundle;

    if (argc != 3)
    {
        std::cerr << "usage: voxtram-lv2-bundle BUNDLE BINARY\n";
        return 2;
    }

    const std::string bundle = argv[1], binary = argv[2];

    if (! writeText (bundle + "/dsp.ttl", pluginDescription (VOXTRAM_LV2_URI, binary))
        || ! writeText (bundle + "/manifest.ttl", manifest (VOXTRAM_LV2_URI, binary, namedPresets())))
    {
        std::cerr << "voxtram-lv2-bundle: cannot write into " << bundle << "\n";
        return 1;
    }

    return 0;
}
