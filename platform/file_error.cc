// The fatal report of a failed file operation: the failure in plain words, the file, the system's words.
#include "platform/file_error.h"

#include <cerrno>
#include <cstring>

#include "platform/fatal_error.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

const char* PlainWords(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    case EFBIG:
      return "File size limit reached";
    case EACCES:
    case EPERM:
      return "Permission denied";
    case EROFS:
      return "Read-only file system";
    case EISDIR:
      return "Is a directory";
    case ENOENT:
      return "Path not found";
    default:
      return "File error";
  }
}

}  // namespace

void ThrowFileError(int error, const std::string& path, const char* where) {
  const std::string plain = PlainWords(error);
  std::string what = plain + ": " + path;
  const std::string system = ErrnoText(error);
  if (system != plain) what += ": " + system;
  throw FatalError(what, where);
}

}  // namespace platform
