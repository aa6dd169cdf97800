#include "open_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace selvarex::test {

namespace fs = std::filesystem;

#ifdef _WIN32

// Windows lists no process's handles, but refuses to open a file that is open
// already when the new handle shares nothing. Libraries are left out: the
// loaded Dravolin.dll is mapped, as on Linux, where it holds no descriptor.
std::vector<std::string> OpenFilesUnder(const fs::path& dir) {
  std::vector<std::string> open;
  std::error_code error;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(dir, error)) {
    if (!file.is_regular_file(error) || file.path().extension() == ".dll") continue;
    HANDLE handle = CreateFileW(file.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
    } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
      open.push_back(file.path().string());
    }
  }
  return open;
}

#else

std::vector<std::string> OpenFilesUnder(const fs::path& dir) {
  std::vector<std::string> open;
  std::error_code error;
  const fs::path fds("/proc/self/fd");
  if (!fs::is_directory(fds, error)) return open;
  const std::string prefix = fs::weakly_canonical(dir, error).string() + "/";
  for (const fs::directory_entry& fd : fs::directory_iterator(fds, error)) {
    const fs::path target = fs::read_symlink(fd.path(), error);
    if (!error && target.string().rfind(prefix, 0) == 0) open.push_back(target.string());
  }
  return open;
}

#endif

}  // namespace selvarex::test
