// Writes the shell completions of vistaro from its option table:
// make_completions DIR writes DIR/vistaro.bash, DIR/_vistaro, DIR/vistaro.fish.
#include <cstdio>
#include <fstream>
#include <string>

#include "app/completions.h"

// Exits with 2 on a wrong argument count and 1 at the first file that fails, leaving those already
// written in place. DIR must exist, since opening a stream creates no directories.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_completions DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::pair<const char*, vistaro::Shell> files[] = {{"vistaro.bash", vistaro::Shell::bash},
                                                          {"_vistaro", vistaro::Shell::zsh},
                                                          {"vistaro.fish", vistaro::Shell::fish}};
  for (const auto& [name, shell] : files) {
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out << vistaro::completion_script(shell);
    // A failed open also ends up here, because the stream stays in its failed state; without the
    // flush, an error in writing the buffered tail would pass unnoticed in the destructor.
    if (!out.flush()) {
      std::fprintf(stderr, "make_completions: cannot write %s/%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}
