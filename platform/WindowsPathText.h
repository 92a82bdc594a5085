#pragma once

// Windows' rules for a path's absolute and extended-length forms, written as text so that they
// are tested natively; the calls that give the absolute form are the caller's.

#include <functional>
#include <optional>
#include <string>

// The absolute form of a path, or nothing when it does not fit the platform's buffer.
using PathExpander = std::function<std::optional<std::wstring>(const std::wstring&)>;

// Reads what the full-path call reported into a buffer of `capacity` characters: the
// buffer's text when the reported length fits, empty when the call failed (0), and
// nothing when the path and its terminating zero would not fit.
std::optional<std::wstring> ExpandedFromBuffer(unsigned long reported, const wchar_t* buffer, unsigned long capacity);

// The extended-length form of a path, which Windows opens whatever its length: the absolute
// form that `absolute` gives, its "/" turned to "\", with "\\?\" in front of a drive's path and
// "\\?\UNC\" in place of the "\\" of a share's. A path that is already in that form or names a
// device ("\\?\", "\\.\", "\??\") is kept as it is, and so is one that has no absolute form.
std::wstring ExtendedLengthPath(const std::wstring& path, const PathExpander& absolute);
