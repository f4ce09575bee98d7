// voxtram-lv2-bundle BUNDLE: finishes the LV2 bundle the build has just
// written (dsp.ttl and manifest.ttl in the folder BUNDLE): choices described
// with the values the plug-in reads, no empty mailbox, and the named presets
// in place of the framework's unnamed program. Exits 1, naming each problem,
// when the descriptions and the parameter table disagree.

#include "Lv2Bundle.h"

#include <fstream>
#include <iostream>
#include <sstream>

#ifndef VOXTRAM_LV2_URI
 #error "VOXTRAM_LV2_URI must name the plug-in"
#endif

namespace
{
bool readText (const std::string& path, std::string& text)
{
    std::ifstream file (path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    text = content.str();
    return file.good() || file.eof();
}

// Written beside the file and renamed over it, so that a build stopped
// half-way never leaves half a description.
bool writeText (const std::string& path, const std::string& text)
{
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

    if (argc != 2)
    {
        std::cerr << "usage: voxtram-lv2-bundle BUNDLE\n";
        return 2;
    }

    const std::string bundle = argv[1];
    const auto dspPath = bundle + "/dsp.ttl", manifestPath = bundle + "/manifest.ttl";
    std::string dsp, manifest;

    if (! readText (dspPath, dsp) || ! readText (manifestPath, manifest) || dsp.empty() || manifest.empty())
    {
        std::cerr << "voxtram-lv2-bundle: cannot read " << dspPath << " and " << manifestPath << "\n";
        return 1;
    }

    std::vector<std::string> problems;
    const auto finishedDsp = withoutEmptyMailbox (withChoicesAsRead (dsp, problems));

    if (! problems.empty())
    {
        for (const auto& problem : problems)
            std::cerr << dspPath << ": " << problem << "\n";

        std::cerr << "voxtram-lv2-bundle: the LV2 description and the parameter table disagree\n";
        return 1;
    }

    const auto finishedManifest = withPresets (manifest, VOXTRAM_LV2_URI, namedPresets());

    if ((finishedDsp != dsp && ! writeText (dspPath, finishedDsp))
        || (finishedManifest != manifest && ! writeText (manifestPath, finishedManifest)))
    {
        std::cerr << "voxtram-lv2-bundle: cannot write into " << bundle << "\n";
        return 1;
    }

    return 0;
}
