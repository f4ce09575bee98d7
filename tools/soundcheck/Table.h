#pragma once

// A Markdown table: a title with the conditions, a header and rows of text.

#include <ostream>
#include <string>
#include <vector>

namespace voxtram::soundcheck
{
struct Table
{
    std::string title;
    std::vector<std::string> notes; // conditions, one a line under the title
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    void print (std::ostream& out) const;
};

// A figure in dB to one decimal ("-inf" below -200).
std::string db (double value);
std::string hz (double value); // "160", "3.15k"

} // namespace voxtram::soundcheck
