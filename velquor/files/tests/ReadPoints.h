#pragma once

// Every point of a coordinate file, read as the converter reads it, in blocks.

#include "velquor/files/CoordinateFile.h"

#include <variant>
#include <vector>

namespace velquor {

// The source gives `block` bytes at a time into a reader whose buffer starts at that size
// too, so a small block puts block ends inside names, numbers and line endings and makes
// the buffer grow for a long line.
inline std::variant<std::vector<NamedPoint>, FileError> ParseCoordinates(std::string_view text,
                                                                         std::size_t block = std::size_t{1} << 20)
{
    CoordinateReader reader(TextSource(text, block), block);
    std::vector<NamedPoint> points;
    while (reader.Next())
        points.push_back(reader.Point());
    if (reader.Error())
        return *reader.Error();
    return points;
}

}  // namespace velquor
