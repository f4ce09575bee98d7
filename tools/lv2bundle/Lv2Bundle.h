#pragma once

#include <string>
#include <vector>

namespace voxtram::lv2bundle
{

// The LV2 bundle's descriptions as the framework's helper writes them,
// finished from the parameter table: what a host reads must be what the
// plug-in does.

// A choice's scale points carry the values the plug-in reads (its index,
// 0 to N-1), not the framework's 0..1 positions; a switch's stay 0 and 1.
// Every problem found (a choice whose labels, range or points are not the
// table's, an enumeration the table does not know) is added to `problems`.
std::string withChoicesAsRead (const std::string& dspTtl, std::vector<std::string>& problems);

// The maintainer without an empty mailbox (one the framework writes when
// the plug-in names none, which tools read as the file's own address).
std::string withoutEmptyMailbox (const std::string& dspTtl);

struct Preset
{
    std::string name;  // the end of its URI, after the plug-in's and ':'
    std::string label; // what hosts list
    std::string state; // its state block as the framework stores a state string
};

// The presets a performer picks from, made by the channel strip itself:
// its factory preset and its defaults.
std::vector<Preset> namedPresets();

// The manifest with every preset it held (the framework's one unnamed
// program) replaced by `presets`.
std::string withPresets (const std::string& manifest, const std::string& pluginUri, const std::vector<Preset>& presets);

} // namespace voxtram::lv2bundle
