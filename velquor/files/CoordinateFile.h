#pragma once

// Coordinate files (*.txt, *.coo, *.csv, *.xyz, *.geo): one named point a line.

#include "velquor/files/LineReader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

struct NamedPoint {
    std::string name;             // bytes as in the file
    std::array<double, 3> value;  // in the file's order; value[2] is 0 without a third number
    bool hasThird;
    int line;  // counted from 1
    // The line's columns after its numbers, in their order, as their bytes read.
    std::vector<std::string> extra{};
};

// What is wrong with a file, and where: line 0 stands for the file as a whole.
struct FileError {
    int line;
    std::string problem;
};

// What a file's first lines decide for every line after them: known before its first point
// is read, and then only read.
struct PointLayout {
    char separator = '\0';  // named by a first line "sep=": then it alone separates
    bool header = false;    // a header line came before the first point
    // The first point's line was split at ";": each line is tried so first, as the rule
    // does, before it is split the other way, which a spreadsheet's lines do not need.
    bool semicolons = false;
    // A list with columns after its numbers: the numbers each line has room for, 2 or 3,
    // and those columns' names in the header, "" without one. Without such columns 0 and
    // none: each line holds two or three numbers and nothing after them.
    int numbers = 0;
    std::vector<std::string> extraNames;
};

// What one line of a coordinate file holds.
enum class LineKind { Point, Skipped, Faulty };
struct LineRead {
    LineKind kind;
    FileError error{};  // of a faulty line
};

// Reads the line numbered `number` of a file laid out as `layout`: a point, put into `point`
// with as many extra columns as the layout has, a line to skip, or its fault. It depends on
// nothing else, so that lines may be read apart.
//
// A line that holds a ";", a tab or a "," is split at one of them alone, the first of these
// three whose split makes its second and third fields numbers (a "," never in a line of
// decimal commas, as SplitFields finds them); then the blanks around a
// field are dropped, the blanks inside it belong to it, a field may be quoted, empty fields
// at the end are ignored, and an empty third number is no number. A line that no such split
// reads, or that holds none of them, is split at every run of blanks and at every "," and
// ";", as SplitFields says. A layout's separator is the only one tried, and splits the line
// whatever its fields.
LineRead ReadPointLine(std::string_view line, int number, const PointLayout& layout, NamedPoint& point);

// The points of a coordinate file, one at a time, read from its source in blocks so that
// a file of any length takes the same memory. Each line holds a name and two or three
// numbers; blank lines and "#" comments are skipped, and so is a first line that is a
// header: a name and two or three fields none of which begins as a number does. The first
// faulty line is reported, and so is a file without any point.
//
// Before the first point, a first line "sep=;" (or "sep=," or "sep=" and a tab) names the
// separator, and a header may come; a header of more than four columns is one only when the
// line after it fills columns after its numbers (a fault further on in that line is then
// that line's). The first point line then tells how many
// numbers the lines have room for and how many columns follow them: see PointLayout.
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
    // What the first lines decided; known once the first point was read.
    const PointLayout& Layout() const { return layout_; }
    // The file's lines, to be read on in blocks after a point, each line with Layout() and
    // ReadPointLine.
    LineReader& Lines() { return lines_; }

private:
    LineReader lines_;
    NamedPoint point_{};
    std::optional<FileError> error_;
    PointLayout layout_;
    std::vector<std::string> headerNames_;
    // A header of more than four columns, until the line after it tells whether it is one.
    std::optional<std::string> pending_;
    int pendingLine_ = 0;
    bool any_ = false;
    bool headerChecked_ = false;
    bool layoutKnown_ = false;
};

}  // namespace velquor
