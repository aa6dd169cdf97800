// Which files the test process still holds open: a process must close its
// image and its log on every way out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace selvarex::test {

// The open files of this process that lie inside dir: Linux lists them in
// /proc; on Windows, the files under dir that cannot be opened exclusively
// (libraries aside). Empty where neither way works.
std::vector<std::string> OpenFilesUnder(const std::filesystem::path& dir);

}  // namespace selvarex::test
