// The code blocks of one README section, as a newcomer copies them: files to write and shell
// lines to run, in the README's order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// A fenced block: ```sh holds shell lines; any other holds a file whose first line names it
// as a comment ("# ~/.config/khard/khard.conf").
struct ReadmeBlock {
  std::string file;  // the path the first line names; empty for shell lines
  std::string text;  // the lines, without the indentation of the block's fence
};

// The blocks of the section under the heading line (such as "## Cards on a phone"); throws
// std::runtime_error for a block left open or a file block that names no file.
std::vector<ReadmeBlock> ReadmeBlocks(std::string_view readme, std::string_view heading);

// One shell script that does what the blocks say in their order: each file written where it
// names (a path from ~ taken from $HOME), each shell block run.
std::string ShellScriptOf(const std::vector<ReadmeBlock>& blocks);

}  // namespace e2e
