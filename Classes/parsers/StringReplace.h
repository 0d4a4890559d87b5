#pragma once

#include <string>

// Replaces every occurrence of `from` in `text`, in place, left to right;
// the search goes on after each inserted `to`, so a `to` that contains
// `from` never loops. An empty `from` changes nothing.
void myStringReplace(std::string& text, std::string from, std::string to);
