// maplecards-file sync with the real engines around it: the README's phone set-up, run from the
// README's own lines against a Radicale CardDAV server that asks for a password, takes cards typed
// into the program to the server; they come back changed, and khard reads the vdir.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/fault_support.h"
#include "tests/e2e/readme_blocks.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr std::string_view kPhoneSetUp = "## Cards on a phone";
constexpr std::string_view kSyncCommand = "maplecards-file sync ";
// The account's password, and its line in Radicale's users file as `htpasswd -m` writes it
// (Apache's MD5, the encryption Radicale reads by default).
constexpr std::string_view kPassword = "correct horse";
constexpr std::string_view kPasswordHash = "$apr1$mcSalt01$0tnHt00N9DWE4/.HmhY550";

// A port on 127.0.0.1 that nothing listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(fd);
  return bound ? ntohs(address.sin_port) : -1;
}

bool Listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// A card as a phone puts it on the server: more than a record holds.
std::string ServerCard(const std::string& uid, const std::string& name) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name +
         ";;;;\r\nEMAIL;TYPE=INTERNET:walker@example.org\r\nTEL;TYPE=CELL:(860) 555-0142\r\n"
         "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=\r\nEND:VCARD\r\n";
}

// The README's vdirsyncer configuration, or none.
ReadmeBlock* VdirsyncerConfig(std::vector<ReadmeBlock>& blocks) {
  const auto config = std::find_if(blocks.begin(), blocks.end(), [](const ReadmeBlock& block) {
    return block.file == "~/.config/vdirsyncer/config";
  });
  return config == blocks.end() ? nullptr : &*config;
}

// Where the setting `key` of a configuration's text ("key = value") has its value: the offset
// and the length, to the end of its line; npos when there is none.
std::pair<std::size_t, std::size_t> SettingAt(const std::string& text, const std::string& key) {
  std::size_t at = text.find("\n" + key + " = ");
  if (at == std::string::npos) return {at, 0};
  at += key.size() + 4;
  return {at, text.find('\n', at) - at};
}

// The setting's value, without the quotes and brackets of a text or a list of one.
std::string Setting(const std::string& text, const std::string& key) {
  const auto [at, length] = SettingAt(text, key);
  if (at == std::string::npos) return "";
  std::string value = text.substr(at, length);
  std::erase_if(value, [](char c) { return c == '"' || c == '[' || c == ']'; });
  return value;
}

// Radicale on a free port with its storage in the test's folder and htpasswd authentication;
// the README's phone set-up, with this server's address for the example's, in a home of its own
// in that folder, where the program keeps address.dat too.
class SyncWithEngines : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"radicale", "vdirsyncer", "khard", "curl"}) {
      if (!OnPath(program)) GTEST_SKIP() << program << " is not installed (make deps installs it)";
    }
    dir = MakeScratchDir(CurrentTestName());
    port = FreePort();
    ASSERT_GT(port, 0);
    const std::string server = "http://127.0.0.1:" + std::to_string(port) + "/";

    blocks = ReadmeBlocks(ReadFile(MAPLECARDS_README), kPhoneSetUp);
    ReadmeBlock* config = VdirsyncerConfig(blocks);
    ASSERT_NE(config, nullptr) << "the README's phone set-up writes no vdirsyncer configuration";
    const auto [url, length] = SettingAt(config->text, "url");
    ASSERT_NE(url, std::string::npos) << config->text;
    config->text.replace(url, length, "\"" + server + "\"");
    user = Setting(config->text, "username");
    book = server + user + "/" + Setting(config->text, "collections") + "/";
    for (const ReadmeBlock& block : blocks) {
      const std::size_t at = block.text.find(kSyncCommand);
      if (block.file.empty() && at != std::string::npos) {
        const std::size_t from = at + kSyncCommand.size();
        vdir = block.text.substr(from, block.text.find('\n', from) - from);
      }
    }
    ASSERT_EQ(vdir.rfind("~/", 0), 0u) << "the README syncs no folder in the home folder";

    WriteFile(dir + "/users", user + ":" + std::string(kPasswordHash) + "\n");
    WriteFile(dir + "/radicale.conf",
              "[server]\nhosts = 127.0.0.1:" + std::to_string(port) +
                  "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + dir +
                  "/users\nhtpasswd_encryption = md5\n[storage]\nfilesystem_folder = " + dir +
                  "/server\n[logging]\nlevel = warning\n");
    StartRadicale();
  }

  void TearDown() override {
    if (radicale <= 0) return;
    kill(radicale, SIGTERM);
    for (int wait = 0; wait < 100; ++wait) {
      if (waitpid(radicale, nullptr, WNOHANG) == radicale) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(radicale, SIGKILL);
    waitpid(radicale, nullptr, 0);
  }

  void StartRadicale() {
    radicale = fork();
    ASSERT_GE(radicale, 0);
    if (radicale == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // gone with the test, however it ends
      if (std::freopen((dir + "/radicale.log").c_str(), "w", stdout) == nullptr) _exit(126);
      dup2(fileno(stdout), STDERR_FILENO);
      execlp("radicale", "radicale", "--config", (dir + "/radicale.conf").c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int attempt = 0; attempt < 200 && !Listening(port); ++attempt) {
      ASSERT_EQ(waitpid(radicale, nullptr, WNOHANG), 0)
          << "radicale ended: " << ReadFile(dir + "/radicale.log");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(Listening(port)) << ReadFile(dir + "/radicale.log");
  }

  // A shell command in the test's folder, which is its home, with maplecards-file on PATH as
  // `make install` puts it there, and no other place for the engines' files.
  Ran Shell(const std::string& command) const {
    const std::string programs = fs::path(MAPLECARDS_FILE_BINARY).parent_path().string();
    return RunCommand("cd '" + dir +
                      "' && unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME && export HOME='" + dir +
                      "' PATH='" + programs + "':\"$PATH\" && " + command);
  }

  // The README's set-up, all of it, in one shell; the newcomer types the password when the
  // README says, and y to each of vdirsyncer's questions.
  void RunPhoneSetUp() {
    WriteFile(dir + "/phone-set-up.sh", ShellScriptOf(blocks));
    WriteFile(dir + "/typed", std::string(kPassword) + "\ny\ny\n");
    const Ran ran = Shell("sh -ex phone-set-up.sh < typed");
    ASSERT_EQ(ran.status, 0) << ran.output << ReadFile(dir + "/radicale.log");
    setUpOutput = ran.output;
  }

  // curl as the account's user; what it prints with -w.
  std::string Curl(const std::string& arguments, const std::string& shown = "%{http_code}") const {
    return Shell("curl -s -o /dev/null -w '" + shown + "' -u '" + user + ":" + std::string(kPassword) + "' " +
                 arguments)
        .output;
  }
  std::string Get(const std::string& uid) const {
    return Shell("curl -s -u '" + user + ":" + std::string(kPassword) + "' " + book + uid + ".vcf").output;
  }
  void Put(const std::string& uid, const std::string& card) const {
    WriteFile(dir + "/put.vcf", card);
    ASSERT_THAT(Curl("-X PUT -H 'Content-Type: text/vcard' --data-binary @put.vcf " + book + uid + ".vcf"),
                ::testing::AnyOf("201", "204"))
        << ReadFile(dir + "/radicale.log");
  }

  // The README's commands one at a time.
  Ran Sync(const std::string& options = "") const {
    return Shell(std::string(kSyncCommand) + options + " " + vdir);
  }
  void VdirSync() const {
    const Ran ran = Shell("vdirsyncer sync");
    ASSERT_EQ(ran.status, 0) << ran.output;
  }
  // The program's side of a sync, then vdirsyncer's.
  void SyncAll() const {
    const Ran first = Sync();
    ASSERT_EQ(first.status, 0) << first.output;
    VdirSync();
  }

  std::string Record(int n) const {
    return ReadFile(dir + "/address.dat").substr((n - 1) * kRecordBytes, kRecordBytes);
  }

  // The UID the sync gave record n, from its card in the vdir.
  std::string UidOf(int n) const {
    for (const auto& entry : fs::directory_iterator(dir + vdir.substr(1))) {
      const std::string card = ReadFile(entry.path());
      if (card.find("X-MAPLECARDS-RECORD:" + std::to_string(n) + "\r\n") != std::string::npos) {
        const std::size_t at = card.find("UID:") + 4;
        return card.substr(at, card.find('\r', at) - at);
      }
    }
    return "";
  }

  // Types the cards into the real program and quits it.
  void AddInTheProgram(const std::vector<std::string>& names) const {
    PtySession s(ProgramOptions(dir));
    ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
    ASSERT_TRUE(OpenAddCard(s));
    for (const std::string& name : names) {
      ASSERT_TRUE(TypeCard(s, name));
      s.Send("y");
      ASSERT_TRUE(Shows(s, 22, 35, " SAVED! "));
      // The add card comes back empty for the next one.
      ASSERT_TRUE(s.WaitUntil([&] { return s.Row(22, 35, 8) != " SAVED! "; })) << s.Dump();
      ASSERT_TRUE(Shows(s, 8, 30, "   ADD NEW ADDRESS   "));
    }
    s.Send(kEsc);
    ASSERT_TRUE(AtTop(s));
    QuitAndExpectRestored(s, dir);
  }

  // Edits record n in the real program: `keys` walk the edit card up to the relationship question,
  // `relation` answers it, and the card is saved.
  void EditInTheProgram(int n, const std::string& keys, const std::string& relation) const {
    PtySession s(ProgramOptions(dir));
    ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
    ASSERT_TRUE(OpenEditCard(s, n));
    s.Send(keys);
    ASSERT_TRUE(Shows(s, 22, 35, "F or B?"));
    s.Send(relation);
    ASSERT_TRUE(Shows(s, 22, 35, "OK? Y/N"));
    s.Send("y");
    ASSERT_TRUE(Shows(s, 22, 35, " SAVED! "));
    ASSERT_TRUE(AtTop(s));
    QuitAndExpectRestored(s, dir);
  }

  std::string dir;
  int port = -1;
  pid_t radicale = -1;
  std::vector<ReadmeBlock> blocks;
  std::string user;  // the README's user name, the account on the server
  std::string book;  // the address book's URL
  std::string vdir;  // the folder the README syncs, from ~
  std::string setUpOutput;
};

TEST_F(SyncWithEngines, CardsGoToTheServerAndComeBackChanged) {
  // Typed in the program, on the server after the README's set-up, and listed by its khard.
  AddInTheProgram({"alice walker", "bob stone"});
  ASSERT_NO_FATAL_FAILURE(RunPhoneSetUp());
  const std::string alice = UidOf(1);
  const std::string bob = UidOf(2);
  ASSERT_FALSE(alice.empty());
  EXPECT_THAT(Get(alice), AllOf(HasSubstr("FN:ALICE WALKER"), HasSubstr("UID:" + alice)));
  EXPECT_THAT(Get(bob), HasSubstr("FN:BOB STONE"));
  EXPECT_THAT(setUpOutput, AllOf(HasSubstr("ALICE WALKER"), HasSubstr("BOB STONE")));

  // The server asks for the password; the one file that holds it is the user's alone.
  EXPECT_EQ(Shell("curl -s -o /dev/null -w '%{http_code}' " + book).output, "401");
  EXPECT_EQ(fs::status(dir + "/.config/vdirsyncer/password").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THAT(ReadFile(dir + "/.config/vdirsyncer/config"), Not(HasSubstr(kPassword)));

  // Changed on the phone, with an e-mail address and a photo: back in record 1, in place.
  Put(alice, ServerCard(alice, "Alice Walker-Ray"));
  VdirSync();
  ASSERT_EQ(Sync().status, 0);
  EXPECT_EQ(Record(1).substr(0, 35), "ALICE WALKER-RAY                   ");
  EXPECT_EQ(Record(1).substr(84, 7), "5550142");
  EXPECT_EQ(Record(1).substr(164, 10), TodayText());
  EXPECT_EQ(Record(2), TypedRecord("bob stone"));

  // Edited in the program: the new city reaches the server, the phone's e-mail and photo stay.
  EditInTheProgram(1, "\r\r\r\r\rnewington\r\r\r\r", "b");
  SyncAll();
  EXPECT_THAT(Get(alice), AllOf(HasSubstr("NEWINGTON"), HasSubstr("EMAIL;TYPE=INTERNET:walker@example.org"),
                                HasSubstr("PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo="),
                                HasSubstr("FN:Alice Walker-Ray"), HasSubstr("CATEGORIES:business")));

  // Deleted on the phone: the record is blanked, and the next syncs have nothing to do.
  ASSERT_EQ(Curl("-X DELETE " + book + bob + ".vcf"), "200");
  VdirSync();
  ASSERT_EQ(Sync().status, 0);
  EXPECT_EQ(Record(2), std::string(kRecordBytes, ' '));
  VdirSync();
  EXPECT_THAT(Sync().output, HasSubstr(": nothing to sync"));
  EXPECT_THAT(Shell("khard list").output, AllOf(HasSubstr("Alice Walker-Ray"), Not(HasSubstr("BOB"))));
}

TEST_F(SyncWithEngines, AConflictIsLeftAloneUntilPreferSettlesIt) {
  AddInTheProgram({"alice walker", "bob stone"});
  ASSERT_NO_FATAL_FAILURE(RunPhoneSetUp());
  const std::string alice = UidOf(1);
  const std::string bob = UidOf(2);

  // Both sides change Alice: reported, neither changes; Bob's change still goes across.
  const auto changeBoth = [&](const std::string& localCity, const std::string& phoneName) {
    std::string records = ReadFile(dir + "/address.dat");
    records.replace(60, localCity.size(), localCity);
    WriteFile(dir + "/address.dat", records);
    Put(alice, ServerCard(alice, phoneName));
    VdirSync();
  };
  changeBoth("BOSTON  ", "Alice On The Phone");
  Put(bob, ServerCard(bob, "Bob Stone Jr"));
  VdirSync();
  const std::string before = Record(1);
  const Ran conflict = Sync();
  EXPECT_EQ(conflict.status, 1);
  EXPECT_THAT(conflict.output, HasSubstr("conflict: record 1 (UID \"" + alice +
                                         "\"): changed both in the address file and in "));
  EXPECT_EQ(Record(1), before);
  EXPECT_THAT(ReadFile(dir + vdir.substr(1) + "/" + alice + ".vcf"), HasSubstr("FN:Alice On The Phone"));
  EXPECT_EQ(Record(2).substr(0, 13), "BOB STONE JR ");

  // The phone's side wins.
  const Ran remote = Sync("--prefer remote");
  EXPECT_EQ(remote.status, 0) << remote.output;
  EXPECT_EQ(Record(1).substr(0, 19), "ALICE ON THE PHONE ");
  EXPECT_EQ(Record(1).substr(35, 25 + 14), std::string(25 + 14, ' '));  // the phone's card has no address

  // Next time the program's side wins, on the server too.
  changeBoth("SALEM   ", "Alice Elsewhere");
  const Ran local = Sync("--prefer local");
  EXPECT_EQ(local.status, 0) << local.output;
  VdirSync();
  EXPECT_THAT(Get(alice),
              AllOf(HasSubstr("FN:ALICE ON THE PHONE"), HasSubstr("SALEM"), Not(HasSubstr("Elsewhere"))));
  EXPECT_THAT(Sync().output, HasSubstr(": nothing to sync"));
}

// A phone's contact without a name, only an e-mail address or a number: its record is named by
// it, and no later sync takes it for deleted, here or on the server.
TEST_F(SyncWithEngines, AContactWithoutANameIsKeptOnEverySide) {
  // khard, the set-up's last step, fails on an empty book: one card typed first.
  AddInTheProgram({"alice walker"});
  ASSERT_NO_FATAL_FAILURE(RunPhoneSetUp());
  Put("mail-only",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:mail-only\r\nFN:\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n");
  Put("tel-only", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:tel-only\r\nFN:\r\nTEL:(860) 555-0142\r\nEND:VCARD\r\n");
  VdirSync();
  const Ran first = Sync();
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(Record(2).substr(0, 16), "ANN@EXAMPLE.ORG ");
  EXPECT_EQ(Record(3).substr(0, 15), "(860) 555-0142 ");
  for (int round = 1; round <= 2; ++round) {
    VdirSync();
    EXPECT_THAT(Sync().output, HasSubstr(": nothing to sync"));
  }
  EXPECT_THAT(Get("mail-only"), HasSubstr("ann@example.org"));
  EXPECT_THAT(Get("tel-only"), HasSubstr("555-0142"));
}

// The line of a card (unfolded) that holds the text, or nothing.
std::string LineWith(std::string card, std::string_view text) {
  for (std::size_t at; (at = card.find("\r\n ")) != std::string::npos;) card.erase(at, 3);
  const std::size_t at = card.find(text);
  if (at == std::string::npos) return "";
  const std::size_t start = card.rfind('\n', at) + 1;
  return card.substr(start, card.find('\r', at) - start);
}

// An iPhone's card with three numbers, the preferred one its mobile, and a work address with a
// suite, a ZIP+4 and its country.
constexpr std::string_view kIphoneCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.4//EN\r\nUID:wei-iphone\r\n"
    "N:Chen;Wei;;;\r\nFN:Wei Chen\r\n"
    "TEL;type=CELL;type=VOICE;type=pref:(415) 555-0123\r\n"
    "TEL;type=HOME;type=VOICE:(415) 555-0188\r\n"
    "item1.TEL:(415) 555-0177\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n"
    "item2.ADR;type=WORK;type=pref:;Suite 200;1 Market St;San Francisco;CA;94105-1420;United States\r\n"
    "item2.X-ABADR:us\r\nEND:VCARD\r\n";

// A phone's card edited in the program: the number keeps its mobile type and preference, the
// other numbers and the address's suite and country stay, as khard shows them; a card written
// from a typed record tells khard its family name and its home address. A card the record cannot
// take is said once, and the syncs after it succeed.
TEST_F(SyncWithEngines, APhonesCardKeepsItsTypesItsOtherNumbersAndItsCountry) {
  AddInTheProgram({"alice walker"});
  ASSERT_NO_FATAL_FAILURE(RunPhoneSetUp());
  Put("wei-iphone", std::string(kIphoneCard));
  Put("wang-iphone",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:wang-iphone\r\nN:王;小明;;;\r\nFN:王小明\r\n"
      "TEL;type=CELL;type=VOICE;type=pref:(415) 555-0166\r\nEND:VCARD\r\n");
  VdirSync();
  const Ran first = Sync();
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_THAT(first.output, HasSubstr("wang-iphone.vcf\": not taken: line 1: skipped: the name"));
  EXPECT_EQ(Record(2).substr(0, 9), "WEI CHEN ");
  EXPECT_EQ(Record(2).substr(81, 10), "4155550123");

  // Name, area code and prefix kept; the line number (a full field moves on) and the city.
  EditInTheProgram(2, "\r\r\r0999\roakland\r\r\r\r", "f");
  SyncAll();
  // The server writes the card its own way (parameters, order, case): its lines are compared.
  const std::string card = Get("wei-iphone");
  EXPECT_THAT(LineWith(card, "+1-415-555-0999"),
              AllOf(StartsWith("TEL;"), HasSubstr("CELL"), HasSubstr("pref")));
  EXPECT_THAT(LineWith(card, "(415) 555-0188"), AllOf(StartsWith("TEL;"), HasSubstr("HOME")));
  EXPECT_EQ(LineWith(card, "(415) 555-0177"), "item1.TEL:(415) 555-0177");
  EXPECT_THAT(LineWith(card, "OAKLAND"),
              AllOf(StartsWith("item2.ADR;"), HasSubstr("WORK"),
                    HasSubstr(":;Suite 200;1 Market St;OAKLAND;CA;94105-1420;United States")));
  EXPECT_EQ(LineWith(card, "FN:"), "FN:Wei Chen");
  EXPECT_THAT(Shell("khard phone --parsable").output,
              AllOf(HasSubstr("+1-415-555-0999\tWei Chen\tCELL, VOICE, pref"),
                    HasSubstr("(415) 555-0188\tWei Chen\tHOME, VOICE"),
                    HasSubstr("+1-860-555-0000\tALICE WALKER\thome, voice")));
  EXPECT_THAT(
      Shell("khard postaddress --parsable").output,
      AllOf(HasSubstr("'extended': 'Suite 200', 'street': '1 Market St', 'code': '94105-1420', 'city': "
                      "'OAKLAND', 'region': 'CA', 'country': 'United States'}\tWei Chen\tWORK, pref"),
            HasSubstr("'city': 'HARTFORD', 'region': 'CT', 'country': ''}\tALICE WALKER\thome")));
  EXPECT_THAT(Shell("khard show --format yaml ALICE").output,
              AllOf(HasSubstr("\nFirst name: ALICE\n"), HasSubstr("\nLast name: WALKER\n")));

  VdirSync();
  const Ran later = Sync();
  EXPECT_EQ(later.status, 0) << later.output;
  EXPECT_THAT(later.output, AllOf(Not(HasSubstr("not taken: ")),
                                  HasSubstr(": nothing to sync; 1 card not taken, as reported before\n")));
}

// The man page's example configuration is the README's, which the tests above run.
TEST(PhoneSetUpInTheManPage, IsTheReadmes) {
  std::vector<ReadmeBlock> blocks = ReadmeBlocks(ReadFile(MAPLECARDS_README), kPhoneSetUp);
  const ReadmeBlock* config = VdirsyncerConfig(blocks);
  ASSERT_NE(config, nullptr);
  const std::string page = ReadFile(MAPLECARDS_FILE_MAN_PAGE);
  const std::size_t from = page.find("\n[general]\n") + 1;
  ASSERT_NE(from, 0u);
  EXPECT_EQ(page.substr(from, page.find("\n.fi\n", from) + 1 - from),
            config->text.substr(config->text.find('\n') + 1));
}

// The program's add and edit while syncs run one after the other beside it: every card saved
// in the program is in the file once, and in the folder once after the last sync.
TEST(SyncBesideTheProgram, CardsSavedDuringSyncsAreKept) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  WriteFile(dir + "/address.dat", Records(3));
  // Syncs until the test has quit the program, at most 2,000.
  const std::string loop = "cd '" + dir +
                           "' && for i in $(seq 2000); do [ -e stop ] && break; '" MAPLECARDS_FILE_BINARY
                           "' sync cards 2>>sync.log; echo $i > syncs.done; done";
  FILE* syncs = popen(loop.c_str(), "r");
  ASSERT_NE(syncs, nullptr);
  {
    PtySession s(ProgramOptions(dir));
    ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
    ASSERT_TRUE(OpenAddCard(s));
    for (const char* name : {"first new", "second new"}) {
      ASSERT_TRUE(TypeCard(s, name));
      s.Send("y");
      ASSERT_TRUE(Shows(s, 22, 35, " SAVED! "));
      ASSERT_TRUE(s.WaitUntil([&] { return s.Row(22, 35, 8) != " SAVED! "; })) << s.Dump();
    }
    s.Send(kEsc);
    ASSERT_TRUE(AtTop(s));
    QuitAndExpectRestored(s, dir);
  }
  WriteFile(dir + "/stop", "");
  ASSERT_EQ(pclose(syncs), 0);
  EXPECT_GT(std::stoi(ReadFile(dir + "/syncs.done")), 10) << "the syncs ran beside the program";
  ASSERT_EQ(std::system(("cd '" + dir + "' && '" MAPLECARDS_FILE_BINARY "' sync cards 2>>sync.log").c_str()),
            0)
      << ReadFile(dir + "/sync.log");
  EXPECT_EQ(ReadFile(dir + "/address.dat"),
            Records(3) + TypedRecord("first new") + TypedRecord("second new"));
  int cards = 0;
  std::string names;
  for (const auto& entry : fs::directory_iterator(dir + "/cards")) {
    ++cards;
    names += ReadFile(entry.path());
  }
  EXPECT_EQ(cards, 5);
  EXPECT_THAT(names, AllOf(HasSubstr("FN:FIRST NEW\r\n"), HasSubstr("FN:SECOND NEW\r\n")));
}

}  // namespace
}  // namespace e2e
