// One version everywhere: the title banner, the INFO.. box and --version all show the build's.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

TEST(Version, TheBannerTheInfoBoxAndVersionShowTheSame) {
  const Ran version = RunCommand(MAPLECARDS_BINARY " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "maplecards " MAPLECARDS_VERSION "\n");
  const std::string dir = MakeScratchDir(CurrentTestName());
  PtySession s(ProgramOptions(dir));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  EXPECT_TRUE(Shows(s, 4, 28, "Personal Address Book  -  Version " MAPLECARDS_VERSION " "));
  s.Send("i");
  ASSERT_TRUE(s.WaitUntil([&] {
    return ScreenText(s).find("MAPLECARDS Version " MAPLECARDS_VERSION " ") != std::string::npos;
  })) << s.Dump();
  s.Send(std::string(kEsc));
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);
}

}  // namespace
}  // namespace e2e
