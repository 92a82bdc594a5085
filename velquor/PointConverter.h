#pragma once

// The work on one point of a coordinate file: converted with the model and written as its
// CSV line.

#include "velquor/files/CoordinateFile.h"
#include "velquor/files/CsvFile.h"
#include "velquor/geodesy/Proj.h"

#include <optional>
#include <string>
#include <vector>

namespace velquor {

// Built once for a file, for one thread at a time; Copy gives another thread its own.
class PointConverter {
public:
    // `reversed` converts from the model's second system to its first; `layout` is the
    // coordinate file's, `dialect` the CSV's.
    PointConverter(Conversion conversion, const Model& model, bool reversed, CsvDialect dialect, PointLayout layout);

    PointConverter Copy() const;

    // The CSV's first line (and byte order mark).
    void AppendHeader(std::string& csv) const;
    // Appends the point's CSV line, or returns why it cannot be converted, at its line: also
    // when it lies outside the model's area of use or range of heights.
    std::optional<FileError> Append(const NamedPoint& point, std::string& csv);

private:
    PointConverter(Conversion conversion, bool reversed, CsvDialect dialect, PointLayout layout,
                   std::vector<Column> columns);

    Conversion conversion_;
    bool reversed_;
    CsvDialect dialect_;
    PointLayout layout_;
    std::vector<Column> columns_;
};

}  // namespace velquor
