/*
 * Cuts the title from a module path and completes a message with a full stop where one is due.
 */
#include "ApplicationText.h"

std::string TitleStem(std::string_view modulePath)
{
    // Without a backslash, npos + 1 wraps to 0 and the whole path is the name.
    std::string_view name = modulePath.substr(modulePath.find_last_of('\\') + 1);
    return std::string(name.substr(0, name.find('.')));
}

std::string ExceptionBoxText(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}
