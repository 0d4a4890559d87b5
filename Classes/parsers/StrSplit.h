#pragma once

#include <string>
#include <vector>

// Splits by one separator: empty when the text lacks it; runs of the
// separator count as one; a leading separator gives an empty first piece;
// trailing ones give nothing.
std::vector<std::string> StrSplit(const std::string& text, const std::string& separator);

// Splits by the first separator (the whole text when absent), then splits
// every piece holding a later separator into its non-empty pieces.
std::vector<std::string> StrSplit(const std::string& text, const std::vector<std::string>& separators);
