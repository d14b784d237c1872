// The comma-list form of one line of a two-dimensional array: cells separated
// by ","; a cell that is empty and alone, or that holds a blank, a control
// character, a "," or a double quote, is written in double quotes with inner
// quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velloc {

void ParseCommaList(std::string_view line, std::vector<std::string>& cells);
std::string ComposeCommaList(const std::vector<std::string>& cells);

} // namespace velloc
