// voxtram-soundcheck: the strip's own sound measured as an analyser would,
// printed as tables.

#include "Measures.h"
#include "Setups.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
using namespace voxtram::soundcheck;

// The table names stand here, in `tables` and in the wants() calls below; a new one needs all
// three.
const char* const usage = "usage: voxtram-soundcheck [--table aliasing|split|thd|clicks|lineq|checks|all] "
                          "[--rate 44100|48000|96000] [--quick] [--controls id,id,...]\n"
                          "                         [--alone | --factory] [--set id=value]...\n";

bool wants (const std::string& table, const char* name)
{
    return table == "all" || table == name;
}
} // namespace

// Reads the options, then prints the chosen tables to stdout in a fixed order, checks first. The
// exit status is 0 when done, 1 when a check missed and 2 for arguments it rejects with the usage.
int main (int argc, char** argv)
{
    std::string table = "all";
    double rate = 0.0; // 0: each table at its own rates
    bool quick = false;
    std::vector<std::string> controls; // the clicks table's alone
    bool alone = false;                // --set's set-up from every switch off
    bool factory = false;              // --set's set-up from the factory preset
    std::vector<Setting> settings;     // one set-up of the caller's for the aliasing table

    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];

        // An option whose value is missing fails the argc test, falls through to the last branch
        // and prints the usage.
        if (a == "--table" && i + 1 < argc)
            table = argv[++i];
        else if (a == "--rate" && i + 1 < argc)
            rate = std::stod (argv[++i]);
        else if (a == "--quick")
            quick = true;
        else if (a == "--controls" && i + 1 < argc)
        {
            std::string list = argv[++i];

            for (size_t from = 0; from <= list.size();)
            {
                // min() turns "not found" into the end of the list, so the last item ends there
                // and the loop then stops. Empty items are skipped: "a,,b" gives a and b.
                const size_t comma = std::min (list.find (',', from), list.size());

                if (comma > from)
                    controls.push_back (list.substr (from, comma - from));

                from = comma + 1;
            }
        }
        else if (a == "--alone")
            alone = true;
        else if (a == "--factory")
            factory = true;
        else if (a == "--set" && i + 1 < argc && std::string (argv[i + 1]).find ('=') != std::string::npos)
        {
            const std::string s = argv[++i];
            // Split at the first "="; the branch condition has made sure there is one.
            const auto equals = s.find ('=');
            settings.push_back ({ s.substr (0, equals), std::stof (s.substr (equals + 1)) });
        }
        else
        {
            std::cerr << usage;
            // Asking for help is no error, so it ends with 0.
            return a == "--help" ? 0 : 2;
        }
    }

    const std::string tables[] = { "aliasing", "split", "thd", "clicks", "lineq", "checks", "all" };

    // Whole numbers of this size are exact in a double, so comparing with != works.
    if (std::find (std::begin (tables), std::end (tables), table) == std::end (tables)
        || (rate != 0.0 && rate != 44100.0 && rate != 48000.0 && rate != 96000.0))
    {
        std::cerr << usage;
        return 2;
    }

    // --rate replaces a table's own list of rates with the one given.
    const auto rates = [&] (std::vector<double> own)
    {
        return rate != 0.0 ? std::vector<double> { rate } : own;
    };
    const auto started = std::chrono::steady_clock::now();
    bool passed = true;

    // Only this call can clear `passed`; without the checks table the exit status stays 0.
    if (wants (table, "checks"))
        for (double fs : rates ({ 48000.0 }))
            checksTable ({ fs, quick }, passed).print (std::cout);

    std::vector<Setup> own;

    if (alone || factory || ! settings.empty())
    {
        // --alone wins over --factory when both are given, here and in the set-up below. The name
        // lists the settings too, as in "factory x=0.5".
        std::string name = alone ? "alone" : factory ? "factory" : "defaults";

        for (const auto& s : settings)
        {
            std::ostringstream text;
            text << " " << s.id << "=" << s.value;
            name += text.str();
        }

        // Qualified, because the local bool `alone` hides the function of that name.
        own.push_back (alone ? voxtram::soundcheck::alone (name, settings) : Setup { name, factory && ! alone, settings });
    }

    // The empty braces fill the place of `controls`, which only the clicks table is given.
    if (wants (table, "aliasing"))
        for (double fs : rates ({ 44100.0, 48000.0 }))
            for (const auto& t : aliasingTables ({ fs, quick, {}, own }))
                t.print (std::cout);

    if (wants (table, "split"))
        for (double fs : rates ({ 44100.0, 48000.0 }))
            splitTable ({ fs, quick }).print (std::cout);

    if (wants (table, "thd"))
        for (double fs : rates ({ 44100.0, 48000.0 }))
            thdTable ({ fs, quick }).print (std::cout);

    if (wants (table, "clicks"))
        for (double fs : rates ({ 48000.0 }))
            clicksTable ({ fs, quick, controls }).print (std::cout);

    if (wants (table, "lineq"))
        for (double fs : rates ({ 44100.0, 48000.0, 96000.0 }))
            linearEqTable ({ fs, quick }).print (std::cout);

    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    // Timing and messages go to stderr, so that stdout holds just the tables.
    std::cerr << "voxtram-soundcheck: " << seconds << " s\n";

    if (! passed)
        std::cerr << "voxtram-soundcheck: a check of the measures missed (see the checks table)\n";

    return passed ? 0 : 1;
}
