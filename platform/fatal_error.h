// The one exception of the program: an unhandled file or device error, shown as the fatal report.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class FatalError : public std::runtime_error {
 public:
  // what: the error ("Disk full", "File not found: com.dat"); where: the operation that met it.
  FatalError(const std::string& what, std::string where)
      : std::runtime_error(what), where_(std::move(where)) {}
  const std::string& where() const { return where_; }

 private:
  std::string where_;
};

}  // namespace platform
