#pragma once

// How a message shows the text of a file.

#include "velquor/files/TextBytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace velquor {

// `field` as a message shows it: cut after 40 bytes, with "...", and each control character
// written as an escape ("\0", "\x1B"), so that no text outgrows its notice and none ends early.
std::string Shown(std::string_view field);

// The same in single quotes.
std::string Quoted(std::string_view field);

// The problem with a name that holds a control character (below 0x20, or 0x7F) other than a
// tab.
std::string NameWithControl(std::string_view name);

// That problem, if the name holds one. Inline: every point's name is looked at, and most
// hold none, which then costs no call.
inline std::optional<std::string> ControlInName(std::string_view name)
{
    // A tab, which only an entity's name can hold, is kept: the KML writes it as a reference.
    for (char c : name)
        if (IsControl(c) && c != '\t')
            return NameWithControl(name);
    return std::nullopt;
}

}  // namespace velquor
