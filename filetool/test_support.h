// The tests of maplecards-file: their fixtures, readers and records, over the shared scratch
// files and sample records, and the tool itself run as a child that a test can stop and kill.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "filetool/card.h"
#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/vcard_writer.h"
#include "records/address_record.h"
#include "testing/sample_records.h"
#include "testing/scratch_files.h"

namespace filetool::testing {

using test_support::Decoded;
using test_support::Encoded;
using test_support::NamesIn;
using test_support::ReadBytes;
using test_support::TestDirectory;
using test_support::WriteBytes;

// The message of the ToolError the body throws, or "no error".
inline std::string ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ToolError& error) {
    return error.what();
  }
  return "no error";
}

// Every card a reader of type R gives for the text.
template <typename R>
std::vector<Card> ReadCards(const std::string& text) {
  std::istringstream in(text);
  R reader(in);
  std::vector<Card> cards;
  while (std::optional<Card> card = reader.Next()) cards.push_back(std::move(*card));
  return cards;
}

// The numbers a card holds, each with the kinds it is typed as: "home pref 555-0100".
inline std::vector<std::string> Numbers(const Card& card) {
  std::vector<std::string> numbers;
  for (const CardTelephone& telephone : card.telephones) {
    const CardTypes& t = telephone.types;
    numbers.push_back(std::string(t.home ? "home " : "") + (t.work ? "work " : "") + (t.cell ? "cell " : "") +
                      (t.noVoice ? "fax " : "") + (telephone.preference == 1 ? "pref " : "") +
                      telephone.number);
  }
  return numbers;
}

inline std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(FILETOOL_TESTDATA) + "/" + name);
}

// A record as the add command stores it.
inline records::AddressRecord Record(std::string_view payee, std::string_view city = "SPRINGFIELD",
                                     std::string_view zip = "62701",
                                     std::string_view relation = records::kFriend) {
  return test_support::MakeRecord({std::string(payee), "12 MAIN ST", std::string(city), "IL",
                                   std::string(zip), "217", "555", "0134", std::string(relation),
                                   "MET AT THE FAIR", "03-03-1995"});
}

// A record whose text fields are all blank, which compact removes and check finds sound.
inline records::AddressRecord BlankRecord() {
  records::AddressRecord blank = Record("");
  blank.address = blank.city = blank.state = blank.comment = "";
  return blank;
}

// The records as vCard 4.0 cards, numbered from 1, one UID for all.
inline std::string Vcards(const std::vector<records::AddressRecord>& all) {
  std::string text;
  for (std::size_t i = 0; i < all.size(); ++i)
    text += VcardOf(all[i], static_cast<std::int64_t>(i + 1), "uid", VcardVersion::k4);
  return text;
}

// The names of the records in an address file's bytes, padding trimmed.
inline std::vector<std::string> Payees(const std::string& bytes) {
  std::vector<std::string> names;
  for (const records::AddressRecord& record : Decoded(bytes)) names.emplace_back(TrimPadding(record.payee));
  return names;
}

// The binary started with the arguments, standard input from `input` (or /dev/null) and its
// messages into `messages`; `stopAt` goes to the test hook. Killed if the test ends before it.
class ToolProcess {
 public:
  ToolProcess(const std::vector<std::string>& args, const std::string& input, const std::string& messages,
              const std::string& stopAt = "")
      : pid_(fork()) {
    if (pid_ != 0) return;
    const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    const int err = open(messages.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(err, 2);
    if (stopAt.empty()) {
      unsetenv("MAPLECARDS_FILE_STOP_AT");
    } else {
      setenv("MAPLECARDS_FILE_STOP_AT", stopAt.c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(FILETOOL_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(FILETOOL_BINARY, argv.data());
    _exit(127);
  }
  ~ToolProcess() { Kill(); }
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Waits until it has stopped itself at its hook; false when it ended instead.
  bool Stopped() { return Wait() < 0; }
  void Continue() { kill(pid_, SIGCONT); }

  // Lets it run to its end, continuing it at every stop; its exit status.
  int Finish() {
    for (;;) {
      Continue();
      if (const int status = Wait(); status >= 0) return status;
    }
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // The exit status (128 + the signal for one that ended it), or -1 while it is stopped.
  int Wait() {
    int status = 0;
    if (waitpid(pid_, &status, WUNTRACED) != pid_) return 999;
    if (WIFSTOPPED(status)) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t pid_;
};

}  // namespace filetool::testing
