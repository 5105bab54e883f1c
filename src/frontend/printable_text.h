// Text from outside (file names, arguments) made safe to write to a
// terminal: control characters would move the cursor, set the title or clear
// the screen there.
#pragma once

#include <string>
#include <string_view>

namespace frontend {

// `text` with every control character written as an escape (\t, \n, \r, \e,
// else \xHH), C1 controls and bytes that are not UTF-8 too; everything else,
// the backslash included, stays as it is, so printable text is unchanged.
std::string printable(std::string_view text);

// The program's own output escaped in the same way, but for the bell, tab
// and line feed its messages are made of: a name from outside that it
// repeats cannot work the terminal, and printable text is unchanged.
std::string printable_output(std::string_view text);

// A field of a tab-separated line (batch.tsv, index.tsv): escaped as
// printable() does, and the backslash written \\ too, so that a line stays
// one line, the escapes read back to the bytes, and reading it replays nothing
// on a terminal.
std::string escaped_field(std::string_view field);

}  // namespace frontend
