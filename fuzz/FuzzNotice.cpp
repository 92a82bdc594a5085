// Property: reading a notice never reads past its block, the text stops at the first NUL
// unit, and every number and text decodes to exactly one action by the first matching row.
#include "converter/ConverterNotice.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size < 4)
        return 0;
    std::uint32_t raw;
    std::memcpy(&raw, data, 4);
    data += 4;
    size -= 4;
    // A block of exactly the given size, so that a read beyond it is caught.
    std::unique_ptr<unsigned char[]> block(size ? new unsigned char[size] : nullptr);
    if (size)
        std::memcpy(block.get(), data, size);

    std::wstring text = NoticeText(block.get(), static_cast<std::uint32_t>(size));
    if (text.size() > size / 2 || text.find(L'\0') != std::wstring::npos)
        std::abort();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (static_cast<wchar_t>(data[2 * i] | data[2 * i + 1] << 8) != text[i])
            std::abort();

    std::int32_t number = NoticeNumber(raw);
    // Stand-in for the code page: the low byte of each unit.
    std::string keyword;
    for (wchar_t unit : text)
        keyword += static_cast<char>(unit);
    NoticeAction action = DecodeNotice(number, text, keyword);
    NoticeAction::Kind expected = keyword == "PROG_BAR_POS" ? NoticeAction::SetProgress
                                  : number != 0             ? NoticeAction::ShowError
                                  : keyword == "CONV_DONE"  ? NoticeAction::ShowDone
                                                            : NoticeAction::Ignore;
    if (action.kind != expected)
        std::abort();
    if (expected == NoticeAction::ShowError && ErrorMessage(number, action.text).find(text) == std::wstring::npos)
        std::abort();
    return 0;
}
