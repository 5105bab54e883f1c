// Whole runs of the vistaro binary in the forms a shell or a file manager
// gives it: several files, a directory, an unquoted wild card the shell
// expanded. Every picture is shown, in order, in one run of the program;
// each test picture has a size of its own, so the snapshots tell which.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/console_events.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using Size = std::pair<uint32_t, uint32_t>;

// The viewer beside the test binary's folder (build/tests/.. = build).
std::string vistaro_binary() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "vistaro";
  const fs::path path(std::string(self, size_t(n)));
  return (path.parent_path().parent_path() / "vistaro").string();
}

struct Outcome {
  int status = -1;
  std::string out;
};

// Runs `argv` (argv[0] the program) in `folder`, with no keys, no display
// and standard output into a pipe.
Outcome run_in(const std::string& folder, std::vector<std::string> argv) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(out[1], 1);
    close(out[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (chdir(folder.c_str()) != 0) _exit(99);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(98);
  }
  close(out[1]);
  Outcome run;
  char chunk[4096];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) run.out.append(chunk, size_t(n));
  close(out[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return run;
}

// The width and height in the IHDR chunk of each snapshot, in number order.
std::vector<Size> snapshot_sizes(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".png") names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  std::vector<Size> sizes;
  for (const auto& name : names) {
    std::ifstream in(name, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    auto be32 = [&](int at) {
      return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 | uint32_t{head[at + 2]} << 8 | head[at + 3];
    };
    sizes.emplace_back(be32(16), be32(20));
  }
  return sizes;
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A folder of pictures 320x200 (mode 13h), 640x480 and 800x600 (VESA 101h,
// 103h), a 1024x768 one with a name that is not 8.3, and what is no GIF.
struct Pictures {
  harness::TempDir dir;
  Pictures() {
    dir.write("pics/b.gif", harness::empty_gif(640, 480));
    dir.write("pics/a.gif", harness::empty_gif(320, 200));
    dir.write("pics/c.GIF", harness::empty_gif(800, 600));
    dir.write("pics/My Holiday Photo.gif", harness::empty_gif(1024, 768));
    dir.write("pics/notes.txt", "no");
    dir.write("pics/sub/d.gif", harness::empty_gif(1280, 1024));
  }
  // vistaro with the options of a batch run, then `args`.
  Outcome vistaro(std::vector<std::string> args) const {
    std::vector<std::string> argv = {vistaro_binary(), "--display=none", "--clock=virtual", "--snapshot=shots"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_in(dir.path(), argv);
  }
  std::vector<Size> shown() const { return snapshot_sizes(dir.path() + "/shots"); }
};

const char* kBanner = "Vistaro Version";

TEST(ShellForms, SeveralFilesAreShownInTheOrderGivenInOneRun) {
  Pictures p;
  const Outcome run = p.vistaro({"pics/c.GIF", "pics/a.gif", "pics/My Holiday Photo.gif", "pics/b.gif"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(count_of(run.out, kBanner), 1u) << run.out;
  EXPECT_EQ(p.shown(), (std::vector<Size>{{800, 600}, {320, 200}, {1024, 768}, {640, 480}}));
}

TEST(ShellForms, ADirectoryShowsItsGifFiles) {
  Pictures p;
  const Outcome run = p.vistaro({"pics"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(count_of(run.out, kBanner), 1u);
  // In the order of the host names; the text file and the folder's own
  // folder are left out.
  EXPECT_EQ(p.shown(), (std::vector<Size>{{1024, 768}, {320, 200}, {640, 480}, {800, 600}}));
}

TEST(ShellForms, AnUnquotedWildCardTheShellExpandedShowsEveryMatch) {
  Pictures p;
  const Outcome run = run_in(
      p.dir.path(), {"/bin/sh", "-c", "LC_ALL=C exec \"$0\" --display=none --clock=virtual --snapshot=shots pics/*.gif",
                     vistaro_binary()});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(count_of(run.out, kBanner), 1u);
  // The shell's match is case-sensitive (c.GIF is not in it) and sorted.
  EXPECT_EQ(p.shown(), (std::vector<Size>{{1024, 768}, {320, 200}, {640, 480}}));
}

TEST(ShellForms, AQuotedWildCardIsTheViewersToMatch) {
  Pictures p;
  const Outcome run = p.vistaro({"pics/*.gif"});
  EXPECT_EQ(run.status, 0) << run.out;
  // DOS matching is case-blind: c.GIF matches too.
  EXPECT_EQ(p.shown(), (std::vector<Size>{{1024, 768}, {320, 200}, {640, 480}, {800, 600}}));
}

TEST(ShellForms, AnOptionAfterTheFilesIsHonouredOrRefused) {
  Pictures p;
  const Outcome honoured = run_in(p.dir.path(), {vistaro_binary(), "pics/a.gif", "pics/b.gif", "--display", "none",
                                                 "--clock=virtual", "--snapshot", "later"});
  EXPECT_EQ(honoured.status, 0) << honoured.out;
  EXPECT_EQ(snapshot_sizes(p.dir.path() + "/later"), (std::vector<Size>{{320, 200}, {640, 480}}));

  const Outcome refused = p.vistaro({"pics/a.gif", "--no-such-option"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "") << "nothing runs";
}

}  // namespace
