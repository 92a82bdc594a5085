#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A converter reports with WM_COPYDATA: a number in dwData and UTF-16 text in the block.
std::int32_t NoticeNumber(std::uintptr_t data);

// The block's 16-bit units up to the first NUL unit or the end of the block; a last odd
// byte is ignored, and an empty block or an absent pointer gives an empty text.
std::wstring NoticeText(const void* block, std::uint32_t size);

struct NoticeAction {
    enum Kind { SetProgress, ShowError, ShowDone, Ignore } kind;
    std::int32_t number = 0;
    std::wstring text;
};

// `keyword` is the text in the ANSI code page; the keywords are compared with it byte for byte.
NoticeAction DecodeNotice(std::int32_t number, std::wstring_view text, std::string_view keyword);

// "ERROR (" number "): " text
std::wstring ErrorMessage(std::int32_t number, std::wstring_view text);

inline constexpr const char* DoneMessage = "Velquor conversion done.";
inline constexpr const char* MissingFileMessage = "ERROR: One file missing!";
inline constexpr const char* ConverterMissingMessage = "ERROR: Velquor.exe not found!";
