// What the terminal can do, as terminfo describes TERM: read once, then turned into bytes.
//
// term.h defines a macro for every capability name (columns, lines, bell ...): it is included
// here only, where nothing else is named.
#include "platform/terminal_capabilities.h"

#include <term.h>

#include <cstring>

namespace platform {
namespace {

std::string StringCapability(const char* name) {
  const char* value = ::tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

int NumberCapability(const char* name) {
  const int value = ::tigetnum(name);
  return value < 0 ? 0 : value;
}

bool FlagCapability(const char* name) { return ::tigetflag(name) > 0; }

// Where tputs puts the bytes of the capability being worked out.
std::string* gCollected = nullptr;

int Collect(int c) {
  gCollected->push_back(static_cast<char>(c));
  return c;
}

// The bytes of a capability whose parameters are worked out: padding is written $<n>, which
// tputs turns into delay bytes or nothing; without it the capability is its own bytes.
std::string Padded(const char* capability) {
  if (std::strstr(capability, "$<") == nullptr) return capability;
  std::string bytes;
  gCollected = &bytes;
  ::tputs(capability, 1, Collect);
  gCollected = nullptr;
  return bytes;
}

}  // namespace

TerminalCapabilities TerminalCapabilities::FromLoadedDescription() {
  TerminalCapabilities c;
  c.cup = StringCapability("cup");
  c.hpa = StringCapability("hpa");
  c.vpa = StringCapability("vpa");
  c.cuf = StringCapability("cuf");
  c.cub = StringCapability("cub");
  c.cuu = StringCapability("cuu");
  c.cud = StringCapability("cud");
  c.cuf1 = StringCapability("cuf1");
  c.cub1 = StringCapability("cub1");
  c.cuu1 = StringCapability("cuu1");
  c.cud1 = StringCapability("cud1");
  c.cr = StringCapability("cr");
  c.home = StringCapability("home");
  c.clear = StringCapability("clear");
  c.sgr0 = StringCapability("sgr0");
  c.bold = StringCapability("bold");
  c.dim = StringCapability("dim");
  c.blink = StringCapability("blink");
  c.rev = StringCapability("rev");
  c.smul = StringCapability("smul");
  c.setaf = StringCapability("setaf");
  c.setab = StringCapability("setab");
  c.setf = StringCapability("setf");
  c.setb = StringCapability("setb");
  c.op = StringCapability("op");
  c.civis = StringCapability("civis");
  c.cnorm = StringCapability("cnorm");
  c.cvvis = StringCapability("cvvis");
  c.ss = StringCapability("Ss");
  c.se = StringCapability("Se");
  c.smcup = StringCapability("smcup");
  c.rmcup = StringCapability("rmcup");
  c.bel = StringCapability("bel");
  c.rmam = StringCapability("rmam");
  c.smam = StringCapability("smam");
  c.colours = NumberCapability("colors");
  c.descriptionRows = NumberCapability("lines");
  c.descriptionColumns = NumberCapability("cols");
  c.ncv = NumberCapability("ncv");
  c.am = FlagCapability("am");
  c.xenl = FlagCapability("xenl");
  c.bce = FlagCapability("bce");
  c.msgr = FlagCapability("msgr");
  return c;
}

bool LoadTerminalDescription(int fd) { return LoadTerminalDescription(nullptr, fd); }

bool LoadTerminalDescription(const char* term, int fd) {
  int error = 0;
  TERMINAL* const previous = cur_term;
  // With somewhere to put the error, setupterm reports nothing itself.
  const bool loaded = ::setupterm(term, fd, &error) == 0;
  // One description is loaded at a time: the one before is freed once another took its place.
  if (loaded && previous != nullptr && previous != cur_term) ::del_curterm(previous);
  return loaded;
}

std::string Bytes(const std::string& capability) {
  return capability.empty() ? std::string() : Padded(capability.c_str());
}

std::string Parameters(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  const char* text = ::tiparm(capability.c_str(), first, second);
  return text == nullptr ? std::string() : Padded(text);
}

}  // namespace platform
