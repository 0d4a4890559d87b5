/*
 * Turns delimited text into rows of string cells that getData looks up by position. parseText cuts
 * the text into lines with rowSplit, cuts each line into fields with fieldSplit and appends the
 * result to rows_, so several parses add up in one table. Lines are cut before quotes are looked
 * at, so a quoted field cannot span lines.
 */
#include "parsers/VxCsvHelper.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

bool VxCsvHelper::parse(std::string fileName)
{
    parseText(engine::FileUtils::getInstance().getStringFromFile(fileName));
    return true;
}

void VxCsvHelper::parseText(const std::string& text)
{
    std::vector<std::string> lines;
    rowSplit(lines, text, '\r');
    // Fewer than two pieces means that CR does not divide the text, so it is split again at LF.
    if (lines.size() < 2) {
        lines.clear();
        rowSplit(lines, text, '\n');
    }
    for (std::string& line : lines) {
        // CR LF files split at CR leave each line's LF in front; drop it so
        // such tables read as LF ones do (a row of just LF goes entirely).
        if (!line.empty() && line.front() == '\n') {
            line.erase(0, 1);
            if (line.empty()) {
                continue;
            }
        }
        std::vector<std::string> fields;
        fieldSplit(fields, line);
        if (fields.size() > colLength_) {
            colLength_ = fields.size();
        }
        rows_.push_back(std::move(fields));
    }
}

const char* VxCsvHelper::getData(unsigned row, unsigned col) const
{
    // Rows may differ in length and colLength_ is that of the widest, so the row's own size is
    // checked too. The pointer returned below leads into the table and must not outlive it.
    if (row >= rows_.size() || col >= colLength_ || col >= rows_[row].size()) {
        return "";
    }
    return rows_[row][col].c_str();
}

void VxCsvHelper::rowSplit(std::vector<std::string>& rows, const std::string& text, char separator)
{
    size_t position = 0;
    while (position < text.size()) {
        // Runs of the separator are skipped, so blank lines give no rows.
        while (position < text.size() && text[position] == separator) {
            ++position;
        }
        if (position >= text.size()) {
            break;
        }
        const size_t end = text.find(separator, position);
        rows.push_back(text.substr(position, end == std::string::npos ? std::string::npos : end - position));
        position = end == std::string::npos ? text.size() : end;
    }
}

void VxCsvHelper::fieldSplit(std::vector<std::string>& fields, std::string row) const
{
    if (!row.empty() && row.back() == '\r') {
        row.pop_back();
    }
    size_t start = 0;
    size_t end = 0;
    // Both field readers return the index of the separator that ends the field, or row.size(),
    // which ends the loop. The row a;"b;c"; gives a, then b;c, then an empty last field. Stepping
    // on by one relies on a separator of one character.
    while (end < row.size()) {
        std::string field;
        end = row[start] == '"' ? getFieldWithQuoted(row, field, start) : getFieldNoQuoted(row, field, start);
        fields.push_back(std::move(field));
        start = end + 1;
        if (end < row.size() && start == row.size()) {
            fields.emplace_back(); // a row ending with the separator has an empty last field
            break;
        }
    }
}

size_t VxCsvHelper::getFieldWithQuoted(const std::string& row, std::string& field, size_t start) const
{
    const size_t close = row.find('"', start + 1);
    // An unclosed quote takes the rest of the row, separators included, and returning row.size()
    // ends the row.
    if (close == std::string::npos) {
        field = row.substr(start + 1);
        engine::log("resoleve the line error: no pair quote, line:%s, field:%s, start index:%d", row.c_str(),
                    field.c_str(), static_cast<int>(start));
        return row.size();
    }
    field = row.substr(start + 1, close - start - 1);
    // Anything between the closing quote and the next separator is dropped.
    const size_t separator = row.find(separator_, close + 1);
    return separator == std::string::npos ? row.size() : separator;
}

size_t VxCsvHelper::getFieldNoQuoted(const std::string& row, std::string& field, size_t start) const
{
    const size_t separator = row.find(separator_, start);
    const size_t end = separator == std::string::npos ? row.size() : separator;
    field = row.substr(start, end - start);
    return end;
}
