#pragma once

// Coordinate files (*.txt, *.coo, *.csv, *.xyz, *.geo): one named point a line.

#include "velquor/files/LineReader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velquor {

struct NamedPoint {
    std::string name;             // bytes as in the file
    std::array<double, 3> value;  // in the file's order; value[2] is 0 without a third number
    bool hasThird;
    int line;  // counted from 1
};

// What is wrong with a file, and where: line 0 stands for the file as a whole.
struct FileError {
    int line;
    std::string problem;
};

// The points of a coordinate file, one at a time, read from its source in blocks so that
// a file of any length takes the same memory. Each line holds a name and two or three
// numbers; blank lines and "#" comments are skipped, and so is a first line that is a
// header: a name and two or three fields none of which begins as a number does. The first
// faulty line is reported, and so is a file without any point.
class CoordinateReader {
public:
    explicit CoordinateReader(ByteSource source, std::size_t block = ReadBlock);

    // Reads the next point into Point(): true, or false at the end of the file, on a fault
    // (Error) or when the source fails (Unreadable).
    bool Next();
    const NamedPoint& Point() const { return point_; }
    const std::optional<FileError>& Error() const { return error_; }
    bool Unreadable() const { return lines_.Unreadable(); }
    // The bytes of the file read up to the end of the last point's line.
    std::uint64_t Consumed() const { return lines_.Consumed(); }
    TextForm Form() const { return lines_.Form(); }
    // Whether the last point's line had decimal commas.
    bool DecimalComma() const { return decimalComma_; }

private:
    LineReader lines_;
    NamedPoint point_{};
    std::optional<FileError> error_;
    bool any_ = false;
    bool headerMayCome_ = true;
    bool decimalComma_ = false;
};

}  // namespace velquor
