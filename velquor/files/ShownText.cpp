/*
 * Builds the pieces of text with which messages quote a file's bytes. Quoted wraps what Shown
 * gives, and NameWithControl puts that into a sentence, so the cutting and escaping happen in
 * Shown alone.
 */
#include "velquor/files/ShownText.h"

#include "velquor/files/TextBytes.h"

namespace velquor {

std::string Shown(std::string_view field)
{
    constexpr std::size_t longest = 40;
    std::size_t cut = field.size();
    if (field.size() > longest) {
        // Cut before a UTF-8 continuation byte would split a character.
        cut = longest;
        // With a three-byte character at bytes 39 to 41, field[40] is a continuation byte, so cut
        // goes back to 39 and the whole character is left out.
        while (cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80)
            --cut;
    }
    std::string shown;
    for (char c : field.substr(0, cut)) {
        if (c == '\0') {
            shown += "\\0";
        } else if (IsControl(c)) {
            constexpr const char* hex = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            shown += {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
        } else {
            shown += c;
        }
    }
    if (cut < field.size())
        shown += "...";
    return shown;
}

std::string Quoted(std::string_view field)
{
    std::string quoted = "'";
    quoted += Shown(field);
    quoted += '\'';
    return quoted;
}

std::string NameWithControl(std::string_view name)
{
    return "the name " + Quoted(name) + " holds a control character";
}

}  // namespace velquor
