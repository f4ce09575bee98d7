/*
 * Prints a table as aligned Markdown and formats the figures that go into it. print() first finds
 * the widest cell of each column, then pads header and rows to that width through one lambda.
 */
#include "Table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace voxtram::soundcheck
{
void Table::print (std::ostream& out) const
{
    out << "### " << title << "\n\n";

    for (const auto& n : notes)
        out << n << "\n\n";

    // The header sets the number of columns: a shorter row is filled up with blanks, and cells
    // beyond the header are not printed.
    std::vector<size_t> width (header.size());

    for (size_t c = 0; c < header.size(); ++c)
    {
        width[c] = header[c].size();

        for (const auto& r : rows)
            if (c < r.size())
                width[c] = std::max (width[c], r[c].size());
    }

    const auto line = [&] (const std::vector<std::string>& cells)
    {
        out << "|";

        for (size_t c = 0; c < width.size(); ++c)
        {
            const auto text = c < cells.size() ? cells[c] : std::string();
            out << " " << text << std::string (width[c] - text.size(), ' ') << " |";
        }

        out << "\n";
    };

    line (header);
    out << "|";

    for (auto w : width)
        out << std::string (w + 2, '-') << "|";

    out << "\n";

    for (const auto& r : rows)
        line (r);

    out << "\n" << std::flush;
}

std::string db (double value)
{
    // The -300 dB floor of toDb() ends here as well.
    if (! std::isfinite (value) || value < -200.0)
        return "-inf";

    char text[32];
    std::snprintf (text, sizeof text, "%.1f", value);
    return text;
}

std::string hz (double value)
{
    char text[32];

    // Three significant digits: 12500 gives "12.5k", 44100 gives "44.1k".
    if (value >= 1000.0)
        std::snprintf (text, sizeof text, "%.3gk", value / 1000.0);
    else
        std::snprintf (text, sizeof text, "%.0f", value);

    return text;
}

} // namespace voxtram::soundcheck
