// Debian's abook reads the telephone numbers of the cards export writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "filetool/export_command.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

using ::testing::HasSubstr;

// The path is absolute, so the test's access check and the shell command name the same program
// whatever PATH holds.
constexpr const char* kAbook = "/usr/bin/abook";

// What abook makes of the file in the output format; its home is the scratch directory.
std::string AbookConvert(const testing::TestDirectory& directory, const std::string& file,
                         const std::string& format) {
  // The single quotes keep a path with spaces as one shell word. The trailing 2>&1 mixes abook's
  // error messages into the returned text, so a failed expectation prints them.
  const std::string command = "HOME='" + directory.path().string() + "' " + kAbook +
                              " --convert --informat vcard --infile '" + file + "' --outformat " + format +
                              " 2>&1";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  // When no pipe opens the result is empty, and the caller's HasSubstr expectations then fail.
  if (pipe == nullptr) return out;
  char buffer[4096];
  // A read may end anywhere in the output and adds no terminating null, so exactly the `n` bytes
  // read are appended; a count of 0 ends the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

TEST(Abook, ReadsTheExportedTelephoneNumbers) {
  // A machine without an executable abook skips the test instead of failing it.
  if (::access(kAbook, X_OK) != 0) GTEST_SKIP() << "abook is not installed (apt-get install abook)";
  for (const CardFormat format : {CardFormat::kVcard, CardFormat::kVcard3}) {
    SCOPED_TRACE(format == CardFormat::kVcard ? "vCard 4.0" : "vCard 3.0");
    testing::TestDirectory directory;
    records::AddressRecord local = testing::Record("LOCAL FRIEND");
    // The area XXX stands for no area code: this number is expected below as 555-0134, without the
    // +1-217- of the others.
    local.area = "XXX";
    testing::WriteBytes(
        directory.File("address.dat"),
        testing::Encoded({testing::Record("ANN LEE"), local,
                          testing::Record("ACME PLUMBING", "PEORIA", "61602", records::kBusiness)}));
    std::ostringstream cards;
    std::ostringstream err;
    ExportRecords({format, std::nullopt, directory.File("address.dat")}, cards, err);
    const std::string file = directory.File("cards.vcf");
    testing::WriteBytes(file, cards.str());

    const std::string csv = AbookConvert(directory, file, "csv");
    EXPECT_THAT(csv, HasSubstr("\"ANN LEE\",\"\",\""));
    EXPECT_THAT(csv, HasSubstr("+1-217-555-0134\""));
    // The quote directly before 555 matters: it proves the whole field is the short number, with
    // no country or area code in front.
    EXPECT_THAT(csv, HasSubstr("\"LOCAL FRIEND\",\"\",\"555-0134\""));
    // abook's csv has no work phone column; its own format names it.
    const std::string own = AbookConvert(directory, file, "abook");
    // Matching the zip and the next line together ties the work phone to the business card's
    // entry, not to that of a friend.
    EXPECT_THAT(own, HasSubstr("zip=61602\nworkphone=")) << "the business card's number is a work one";
    // Either spelling passes: the number as a tel: URI or the bare number.
    EXPECT_THAT(own, ::testing::AnyOf(HasSubstr("workphone=tel:+1-217-555-0134"),
                                      HasSubstr("workphone=+1-217-555-0134")));
  }
}

}  // namespace
}  // namespace filetool
