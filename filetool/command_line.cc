// The command line of maplecards-file: its commands and options, and the exit status.
#include "filetool/command_line.h"

#include "filetool/check_command.h"
#include "filetool/diagnostics.h"
#include "filetool/export_command.h"
#include "filetool/field_rules.h"
#include "filetool/import_command.h"
#include "filetool/plain_text.h"
#include "filetool/sync_command.h"
#include "records/address_record.h"

#ifndef MAPLECARDS_VERSION
// Used when the build defines no version. The value is written to a stream as it stands, so a
// build must pass it as a quoted string.
#define MAPLECARDS_VERSION "unknown"
#endif

namespace filetool {
namespace {

constexpr std::string_view kUsage =
    "Usage: maplecards-file COMMAND [OPTION]... [FILE]\n"
    "Export, import, check, compact, sync and search the address file of maplecards:\n"
    "address.dat in the current directory, or FILE.\n"
    "\n"
    "  export --format vcard|vcard3|csv [--relation friend|business] [--safe-csv] [FILE]\n"
    "        write the records to standard output in record order, as vCard 4.0, vCard 3.0\n"
    "        or CSV, blank records left out; the values are exact unless --safe-csv puts an\n"
    "        apostrophe before those that start with = + - @, which a spreadsheet would take\n"
    "        for a formula\n"
    "  import --format vcard|csv [--relation friend|business] [--quiet] [FILE]\n"
    "        append the cards read from standard input, stored as the program's add stores\n"
    "        them; --relation names the relationship of cards that name none (friend\n"
    "        without it); --quiet leaves out the list of what a card held that the record\n"
    "        has no field for; nothing is appended unless every card can be; exit status 1\n"
    "        when the input held cards and none could be taken\n"
    "  check [FILE]\n"
    "        report the record count and every field that breaks the content rules; exit\n"
    "        status 0 only for a sound file\n"
    "  compact [--sort name|city|zip] [FILE]\n"
    "        remove the blank records (every text field blank), sort if asked; record\n"
    "        numbers change; the old file is kept as FILE.bak\n"
    "  sync [--prefer local|remote] [--allow-deletes] DIR [FILE]\n"
    "        two-way sync with the vdir DIR (one .vcf file per card, as vdirsyncer and\n"
    "        khard keep it): new, changed and deleted cards and records go across; a card\n"
    "        changed on both sides is a conflict, reported and left alone unless --prefer\n"
    "        names the side that wins; deleting more than half of one side's cards asks\n"
    "        for --allow-deletes; what was synced is kept in FILE.sync\n"
    "  find [--field name|street|city|state|zip|area|relation|phone] [--format tsv|vcard]\n"
    "       TEXT [FILE]\n"
    "        the cards whose field (the name unless --field says) holds TEXT, by the rule of\n"
    "        the program's SEARCH menu; one line each, the record number and the eleven\n"
    "        fields tab-separated, or vCards; a relation is friend or business, a phone the\n"
    "        digits of a number whatever the punctuation; exit status 1 when none matched\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage. See maplecards-file(1).\n";

// The value of an option, given as --name=value or as the next argument.
std::string OptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
  const std::string& arg = args[i];
  // IsOption has already matched the name, so a longer argument has '=' right after it. "--sort="
  // gives an empty value, which SortNamed then refuses.
  if (arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
  if (i + 1 >= args.size()) throw UsageError("option '" + std::string(name) + "' needs a value");
  // Moves the caller's loop index on, so that the value is not read again as an option or a FILE.
  // The next argument is taken whatever it looks like, even with a leading '-'.
  return args[++i];
}

bool IsOption(std::string_view arg, std::string_view name) {
  // The '=' keeps longer words from matching: "--format=csv" is --format, "--formats" is not and
  // ends up refused.
  return arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

CardFormat FormatNamed(const std::string& value) {
  // Values are matched in any case, so "CSV" works; the error quotes the value as it was typed.
  const std::string lower = Lower(value);
  if (lower == "vcard") return CardFormat::kVcard;
  if (lower == "vcard3") return CardFormat::kVcard3;
  if (lower == "csv") return CardFormat::kCsv;
  throw UsageError("--format is vcard, vcard3 or csv, not '" + value + "'");
}

// Invocation keeps the returned view and not a copy, so it must point at a constant that outlives
// this call, never into `lower`.
std::string_view RelationOption(const std::string& value) {
  const std::string lower = Lower(value);
  if (lower == "friend") return records::kFriend;
  if (lower == "business") return records::kBusiness;
  throw UsageError("--relation is friend or business, not '" + value + "'");
}

Prefer PreferNamed(const std::string& value) {
  const std::string lower = Lower(value);
  if (lower == "local") return Prefer::kLocal;
  if (lower == "remote") return Prefer::kRemote;
  throw UsageError("--prefer is local or remote, not '" + value + "'");
}

// SortKey::kNone has no word of its own: it is what stays when --sort is left out.
SortKey SortNamed(const std::string& value) {
  const std::string lower = Lower(value);
  if (lower == "name") return SortKey::kName;
  if (lower == "city") return SortKey::kCity;
  if (lower == "zip") return SortKey::kZip;
  throw UsageError("--sort is name, city or zip, not '" + value + "'");
}

Command CommandNamed(const std::string& word) {
  if (word == "export") return Command::kExport;
  if (word == "import") return Command::kImport;
  if (word == "check") return Command::kCheck;
  if (word == "compact") return Command::kCompact;
  if (word == "sync") return Command::kSync;
  if (word == "find") return Command::kFind;
  throw UsageError("no command '" + word + "' (export, import, check, compact, sync or find)");
}

std::string_view CommandWord(Command command) {
  switch (command) {
    case Command::kExport:
      return "export";
    case Command::kImport:
      return "import";
    case Command::kCheck:
      return "check";
    case Command::kSync:
      return "sync";
    case Command::kFind:
      return "find";
    default:
      return "compact";
  }
}

}  // namespace

Invocation ParseCommandLine(const std::vector<std::string>& args) {
  Invocation invocation;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return invocation;
    if (arg == "--version") {
      invocation.command = Command::kVersion;
      return invocation;
    }
  }
  if (args.empty()) throw UsageError("no command given");
  invocation.command = CommandNamed(args[0]);
  const bool cardCommand = invocation.command == Command::kExport || invocation.command == Command::kImport;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto refuse = [&] {
      throw UsageError("'" + arg + "' is not an option of " + std::string(CommandWord(invocation.command)));
    };
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && IsOption(arg, "--format") && invocation.command == Command::kFind) {
      const std::string value = OptionValue(args, i, "--format");
      const std::optional<FindFormat> format = FindFormatNamed(value);
      if (!format) throw UsageError("--format of find is tsv or vcard, not '" + value + "'");
      invocation.find.format = *format;
    } else if (!optionsEnded && IsOption(arg, "--format")) {
      if (!cardCommand) refuse();
      invocation.format = FormatNamed(OptionValue(args, i, "--format"));
    } else if (!optionsEnded && IsOption(arg, "--field")) {
      if (invocation.command != Command::kFind) refuse();
      const std::string value = OptionValue(args, i, "--field");
      const std::optional<FindField> field = FindFieldNamed(value);
      if (!field)
        throw UsageError("--field is name, street, city, state, zip, area, relation or phone, not '" + value +
                         "'");
      invocation.find.field = *field;
    } else if (!optionsEnded && IsOption(arg, "--relation")) {
      if (!cardCommand) refuse();
      invocation.relation = RelationOption(OptionValue(args, i, "--relation"));
    } else if (!optionsEnded && arg == "--quiet") {
      if (invocation.command != Command::kImport) refuse();
      invocation.quiet = true;
    } else if (!optionsEnded && arg == "--safe-csv") {
      if (invocation.command != Command::kExport) refuse();
      invocation.safeCsv = true;
    } else if (!optionsEnded && IsOption(arg, "--sort")) {
      if (invocation.command != Command::kCompact) refuse();
      invocation.sort = SortNamed(OptionValue(args, i, "--sort"));
    } else if (!optionsEnded && IsOption(arg, "--prefer")) {
      if (invocation.command != Command::kSync) refuse();
      invocation.prefer = PreferNamed(OptionValue(args, i, "--prefer"));
    } else if (!optionsEnded && arg == "--allow-deletes") {
      if (invocation.command != Command::kSync) refuse();
      invocation.allowDeletes = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      refuse();
    } else {
      operands.push_back(arg);
    }
  }
  if (invocation.command == Command::kSync) {
    if (operands.empty()) throw UsageError("sync needs the folder DIR");
    invocation.dir = operands.front();
    operands.erase(operands.begin());
  }
  if (invocation.command == Command::kFind) {
    if (operands.empty()) throw UsageError("find needs the TEXT to look for");
    invocation.find.text = operands.front();
    operands.erase(operands.begin());
    if (const std::string fault = FindTextFault(invocation.find); !fault.empty()) throw UsageError(fault);
  }
  if (operands.size() > 1)
    throw UsageError("one FILE at most, not '" + operands[0] + "' and '" + operands[1] + "'");
  const std::optional<std::string> path =
      operands.empty() ? std::nullopt : std::optional<std::string>(operands.front());
  if (cardCommand && !invocation.format) {
    throw UsageError(std::string(CommandWord(invocation.command)) + " needs --format vcard or --format csv");
  }
  if (invocation.safeCsv && invocation.format != CardFormat::kCsv) {
    throw UsageError("--safe-csv goes with --format csv");
  }
  if (path) invocation.path = *path;
  return invocation;
}

int RunFileTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
  Invocation invocation;
  try {
    invocation = ParseCommandLine(args);
  } catch (const UsageError& error) {
    Warn(err, error.what());
    err << "Try '" << kProgramName << " --help' for more information.\n";
    return kExitUsage;
  }
  int status = kExitSuccess;
  try {
    switch (invocation.command) {
      case Command::kHelp:
        out << kUsage;
        break;
      case Command::kVersion:
        out << kProgramName << ' ' << MAPLECARDS_VERSION << '\n';
        break;
      case Command::kExport:
        ExportRecords({*invocation.format, invocation.relation, invocation.path, invocation.safeCsv}, out,
                      err);
        break;
      case Command::kImport:
        if (!ImportCards(
                {*invocation.format, invocation.relation, invocation.path, TodayText(), invocation.quiet}, in,
                err)) {
          status = kExitFailure;
        }
        break;
      case Command::kCheck:
        status = CheckFile(invocation.path, out) ? kExitSuccess : kExitFailure;
        break;
      case Command::kCompact:
        CompactFile(invocation.path, invocation.sort, err);
        break;
      case Command::kFind: {
        FindOptions options = invocation.find;
        options.path = invocation.path;
        status = FindCards(options, out, err) ? kExitSuccess : kExitFailure;
        break;
      }
      case Command::kSync:
        if (!SyncWithFolder(
                {invocation.dir, invocation.path, invocation.prefer, TodayText(), invocation.allowDeletes},
                err)) {
          return kExitFailure;
        }
        break;
    }
  } catch (const ToolError& error) {
    Warn(err, error.what());
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    Warn(err, "out of memory");
    return kExitFailure;
  }
  // A report or a message that was lost is a failure, even after a change that stays made.
  if (!out.flush()) {
    Warn(err, "standard output: the report could not be written");
    return kExitFailure;
  }
  return err.flush() ? status : kExitFailure;
}

}  // namespace filetool
