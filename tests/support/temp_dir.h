// A temporary host folder for a test or a benchmark, removed with everything
// in it at the end of scope.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace harness {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The host path of `relative` inside the folder.
  std::string at(const std::string& relative) const;
  // Writes a file (making its folders) and returns its host path.
  std::string write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  std::string write(const std::string& relative, const std::string& bytes = "x") const;
  std::string mkdir(const std::string& relative) const;
  // A named pipe (not a regular file).
  std::string fifo(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace harness
