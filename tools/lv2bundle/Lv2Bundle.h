#pragma once

#include <string>
#include <vector>

namespace voxtram::lv2bundle
{

// The LV2 bundle's descriptions, written from the parameter table and the
// entry's port layout (lv2/Lv2Ports.h): what a host reads is what the
// plug-in does.

struct Preset
{
    std::string name;                                  // the end of its URI, after the plug-in's and ':'
    std::string label;                                 // what hosts list
    std::vector<std::pair<std::string, float>> values; // parameter ID, value in its own units
};

// The presets a performer picks from, made by the channel strip itself:
// its factory preset and its defaults.
std::vector<Preset> namedPresets();

// A number as turtle reads it back exactly (the shortest that round-trips).
std::string number (float value);

// The same, always as a decimal (a port value hosts read as a float).
std::string decimal (float value);

// dsp.ttl: the plug-in (its ports, one a parameter, with ranges, defaults,
// units, toggles and the scale points of every choice) and its editor.
std::string pluginDescription (const std::string& pluginUri, const std::string& binary);

// manifest.ttl: the plug-in, its editor and the presets (each a value for
// every parameter port).
std::string manifest (const std::string& pluginUri, const std::string& binary, const std::vector<Preset>& presets);

} // namespace voxtram::lv2bundle
