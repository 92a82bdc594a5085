#pragma once

// Coordinate files (*.txt, *.coo, *.csv, *.xyz, *.geo): one named point a line.

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// Each line holds a name and two or three numbers; blank lines and "#" comments are
// skipped. The first faulty line is reported, and so is a file without any point.
std::variant<std::vector<NamedPoint>, FileError> ParseCoordinates(std::string_view text);

}  // namespace velquor
