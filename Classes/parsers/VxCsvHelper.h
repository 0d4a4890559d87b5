#pragma once

#include <string>
#include <vector>

// Reads a ";"-separated table file whole into rows of fields. Row 0 is
// the header; readers start at row 1. Out-of-range cells read as empty.
class VxCsvHelper {
public:
    VxCsvHelper() = default;

    // Reads a file through the search paths and appends its rows; a
    // missing file adds nothing. Always true.
    bool parse(std::string fileName);
    // The same for text already in memory.
    void parseText(const std::string& text);

    const char* getData(unsigned row, unsigned col) const;
    unsigned getRowLength() const { return static_cast<unsigned>(rows_.size()); }
    unsigned getColLength() const { return static_cast<unsigned>(colLength_); }

    static void rowSplit(std::vector<std::string>& rows, const std::string& text, char separator);
    void fieldSplit(std::vector<std::string>& fields, std::string row) const;
    size_t getFieldWithQuoted(const std::string& row, std::string& field, size_t start) const;
    size_t getFieldNoQuoted(const std::string& row, std::string& field, size_t start) const;

private:
    std::string separator_ = ";";
    std::vector<std::vector<std::string>> rows_;
    size_t colLength_ = 0;
};
