/*
 * Makes a folder of its own under the system's temporary directory and keeps its path; files,
 * folders and pipes are then made below it by relative name, and the destructor removes the whole
 * tree.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace harness {

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in this string itself, so afterwards it holds the real
  // path.
  std::string pattern = (std::filesystem::temp_directory_path() / "vistaro-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, remove_all reports a file system failure instead of throwing; an exception
  // leaving a destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::at(const std::string& relative) const {
  return (std::filesystem::path(path_) / relative).string();
}

std::string TempDir::write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
  return write(relative, std::string(bytes.begin(), bytes.end()));
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path file = at(relative);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

std::string TempDir::mkdir(const std::string& relative) const {
  std::filesystem::create_directories(at(relative));
  return at(relative);
}

std::string TempDir::fifo(const std::string& relative) const {
  if (mkfifo(at(relative).c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return at(relative);
}

}  // namespace harness
