// The code blocks of one README section, as a newcomer copies them: files to write and shell
// lines to run, in the README's order.
#include "tests/e2e/readme_blocks.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace e2e {
namespace {

constexpr std::string_view kFence = "```";

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::size_t Indentation(std::string_view line) { return std::min(line.find_first_not_of(' '), line.size()); }

// A file block's first line, "# " and the path.
std::string NamedFile(const std::string& text) {
  const std::string first = text.substr(0, text.find('\n'));
  if (first.rfind("# ", 0) != 0 || first.size() < 3) {
    throw std::runtime_error("a README block that is no shell block names no file: " + first);
  }
  return first.substr(2);
}

}  // namespace

std::vector<ReadmeBlock> ReadmeBlocks(std::string_view readme, std::string_view heading) {
  std::vector<ReadmeBlock> blocks;
  bool inSection = false;
  std::optional<ReadmeBlock> open;
  bool shell = false;
  std::size_t indentation = 0;
  for (const std::string_view line : Lines(readme)) {
    const std::string_view content = line.substr(Indentation(line));
    if (open) {
      if (content == kFence) {
        if (!shell) open->file = NamedFile(open->text);
        blocks.push_back(std::move(*open));
        open.reset();
      } else {
        open->text.append(line.substr(std::min(indentation, Indentation(line)))).append("\n");
      }
    } else if (line.rfind("## ", 0) == 0) {
      inSection = line == heading;
    } else if (inSection && content.rfind(kFence, 0) == 0) {
      open.emplace();
      shell = content.substr(kFence.size()) == "sh";
      indentation = Indentation(line);
    }
  }
  if (open) throw std::runtime_error("a README block is not closed");
  return blocks;
}

std::string ShellScriptOf(const std::vector<ReadmeBlock>& blocks) {
  std::string script;
  for (const ReadmeBlock& block : blocks) {
    if (block.file.empty()) {
      script += block.text;
      continue;
    }
    const std::string path = block.file.rfind("~/", 0) == 0 ? "$HOME/" + block.file.substr(2) : block.file;
    script += "cat > \"" + path + "\" <<'END_OF_README_FILE'\n" + block.text + "END_OF_README_FILE\n";
  }
  return script;
}

}  // namespace e2e
