#pragma once

// The texts the application object forms; no platform calls, so they are tested natively.

#include <string>
#include <string_view>

// The executable's file name after the last "\", cut at its first ".".
std::string TitleStem(std::string_view modulePath);

// The exception box's text: the message, with a full stop appended when its last character
// sorts after "." in character code order.
std::string ExceptionBoxText(std::string message);
