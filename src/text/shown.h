#pragma once
// Text from outside (a file's name, an option's value) as a message on a terminal
// shows it: printable UTF-8 as it is; control characters, the C1 controls that some
// terminals take for escape sequences, and bytes that are no UTF-8 written as C
// escapes (\n, \t, \x1b, \xff), a backslash doubled. A message so made is one line,
// carries no escape sequence, and never cuts a character in half.
#include <cstddef>
#include <string>
#include <string_view>

namespace zenvor::text {

std::string ShownOnTerminal(std::string_view text);

// The character that starts at byte `at` of `text`: which one it is (counted in
// characters from 1) and how a message shows it, in quotes ('Ä', '\n'); a byte that
// starts no UTF-8 character is shown as such (byte 0xff).
struct ShownCharacter {
    std::size_t number = 0;
    std::string shown;
};
ShownCharacter CharacterAt(std::string_view text, std::size_t at);

}  // namespace zenvor::text
