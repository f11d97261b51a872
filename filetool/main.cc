// Entry of maplecards-file: hands the command line and the standard streams to the tool.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "filetool/command_line.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  if (!platform::OpenMissingStandardStreams()) return 1;
  // Past a file size limit a write then fails and is undone, instead of killing the tool midway.
  std::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return filetool::RunFileTool(args, std::cin, std::cout, std::cerr);
}
