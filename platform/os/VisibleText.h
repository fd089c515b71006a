// Text from outside (the update list, a server, a zip package) shown to the player: control
// characters would break a message box's lines, end a terminal line early or hide in a message.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` with every control character written as an escape: CR as \r, LF as \n, tab as \t, NUL as
// \0, the other ones below 0x20 and DEL as \xNN. Everything else, UTF-8 included, is kept.
std::string VisibleText(std::string_view text);

}  // namespace platform
