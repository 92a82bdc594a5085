/*
 * Turns a received notice, a number and a block of bytes, into an action for the caller:
 * NoticeNumber and NoticeText unpack the raw parts, DecodeNotice picks the action, and
 * ErrorMessage words an error for display.
 */
#include "ConverterNotice.h"

#include "platform/DecimalText.h"

#include <cstring>

std::int32_t NoticeNumber(std::uintptr_t data)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(data));
}

std::wstring NoticeText(const void* block, std::uint32_t size)
{
    std::wstring text;
    if (block == nullptr)
        return text;
    const auto* bytes = static_cast<const unsigned char*>(block);
    // An odd last byte is left out: 5 bytes give at most two units.
    for (std::uint32_t at = 0; at + 2 <= size; at += 2) {
        std::uint16_t unit;
        std::memcpy(&unit, bytes + at, sizeof unit);
        if (unit == 0)
            break;
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

NoticeAction DecodeNotice(std::int32_t number, std::wstring_view text, std::string_view keyword)
{
    if (keyword == "PROG_BAR_POS")
        return {NoticeAction::SetProgress, number, {}};
    // Tested after the progress keyword, so that position 5 is not taken for error 5.
    if (number != 0)
        return {NoticeAction::ShowError, number, std::wstring(text)};
    if (keyword == "CONV_DONE")
        return {NoticeAction::ShowDone, 0, {}};
    return {NoticeAction::Ignore, 0, {}};
}

std::wstring ErrorMessage(std::int32_t number, std::wstring_view text)
{
    // Appended in turn: a text put before another would bring in the string's general replace.
    std::wstring message = L"ERROR (";
    message += DecimalText(number);
    message += L"): ";
    message += text;
    return message;
}
