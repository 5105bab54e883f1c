// Whole runs of the built vistaro, one row per way a run can lose a file,
// report a failure as success or raise a false alarm: snapshot folders with
// planted links and earlier pictures, folders and disks that cannot be
// written, signals, standard output on a full device, folders the user may
// pass through but not read, a start folder removed during the run, few file
// descriptors, little memory, a rolling demo nobody watches.
//
// Some rows need the host to refuse something to the run: the run then goes
// as the user "nobody" where the tests run as root (permissions do not stop
// root), or in a private mount namespace with a small or read-only tmpfs.
// Where that is not possible the row says why and is skipped.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

// Designated initializers leave a row's other Run members at their defaults;
// g++ 12 warns about those all the same.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#if defined(__SANITIZE_ADDRESS__)
#define VISTARO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VISTARO_TEST_ASAN 1
#endif
#endif

namespace {

#ifdef VISTARO_TEST_ASAN
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace fs = std::filesystem;
using frontend_test::eventually;
using frontend_test::read_file;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
// The child's status when it could not set up what its row needs.
constexpr int kCannotMount = 120;
constexpr int kCannotBecomeUser = 121;

std::string samples_dir() { return std::string(VISTARO_TESTS_SOURCE_DIR) + "/../samples"; }

// The five samples in the order the DOS walks them (sorted host names).
const std::vector<std::string> kSamples = {"plasma.gif", "sunset.gif", "testcard.gif", "tiles.gif", "wheel.gif"};

// What a row asks of one run.
struct Run {
  std::vector<std::string> args;  // after the binary's name
  std::string dir;                // working directory
  std::string input;              // standard input (then its end) unless keep_input_open
  bool keep_input_open = false;   // a pipe that stays open: the run waits at each key read
  std::string stdout_path;        // empty: captured
  rlim_t open_files = 0;          // RLIMIT_NOFILE; 0: as is
  rlim_t address_space = 0;       // RLIMIT_AS in bytes; 0: as is
  rlim_t file_size = 0;           // RLIMIT_FSIZE in bytes; 0: as is
  std::vector<int> ignored;       // signals ignored from the start, as nohup leaves them
  bool as_nobody = false;         // only where the tests run as root
  std::string tmpfs;              // a tmpfs mounted here for the run (private mount namespace)
  std::string tmpfs_options;      // e.g. "size=48k" or "ro"
  // Runs in the test while the child runs: its pid and the write end of its input.
  std::function<void(pid_t, int)> during;
  double seconds = 90;
};

struct Outcome {
  bool finished = false;  // within the time
  bool exited = false;    // rather than killed by a signal
  int status = -1;        // exit status, or the signal's number
  long max_rss_kb = 0;    // the run's peak resident memory
  std::string out, err;
};

// The test runs as root: permissions only stop another user.
bool running_as_root() { return geteuid() == 0; }

// chdir, one step at a time where the whole path is longer than the host
// takes in one call.
bool enter_folder(const std::string& path) {
  if (chdir(path.c_str()) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
  if (path.front() == '/' && chdir("/") != 0) return false;
  std::istringstream steps(path);
  for (std::string step; std::getline(steps, step, '/');)
    if (!step.empty() && chdir(step.c_str()) != 0) return false;
  return true;
}

// `levels` folders, each inside the last, named by `name_of(level)`, made
// below `top` one step at a time (the whole path may be longer than the host
// can name), with the files `copies` (host path -> name) in the deepest one;
// the path from `top` to it.
std::string make_deep_folder(const std::string& top, int levels, const std::function<std::string(int)>& name_of,
                             const std::map<std::string, std::string>& copies) {
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = top;
  for (int level = 1; level <= levels && fd >= 0; ++level) {
    const std::string name = name_of(level);
    EXPECT_EQ(mkdirat(fd, name.c_str(), 0755), 0) << level;
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    path += "/" + name;
  }
  for (const auto& [from, name] : copies) {
    const std::string bytes = read_file(from);
    const int out = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(::write(out, bytes.data(), bytes.size()), ssize_t(bytes.size())) << name;
    close(out);
  }
  close(fd);
  return path;
}

class Scene {
 public:
  Scene() : root_(temp_.path()) {
    chmod(root_.c_str(), 0755);  // "nobody" must reach its rows' folders
  }
  ~Scene() {
    // What a row made read-only can be removed again.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root_, ec)) {
      if (entry.is_directory(ec) && !entry.is_symlink(ec)) fs::permissions(entry.path(), fs::perms::owner_all, ec);
    }
  }
  std::string at(const std::string& relative) const { return root_ + "/" + relative; }
  std::string dir(const std::string& relative) const {
    fs::create_directories(at(relative));
    return at(relative);
  }
  // The samples (or `names` of them) copied into `relative`.
  std::string pictures(const std::string& relative, const std::vector<std::string>& names = kSamples) const {
    const std::string folder = dir(relative);
    for (const auto& name : names) fs::copy_file(samples_dir() + "/" + name, folder + "/" + name);
    return folder;
  }
  void write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(at(relative), std::ios::binary) << bytes;
  }

  Outcome run(const Run& run) const {
    // VISTARO_UNDER_TEST runs the table against another build of vistaro.
    const char* other = std::getenv("VISTARO_UNDER_TEST");
    std::string binary = other != nullptr ? std::string(other) : frontend_test::vistaro_binary();
    // The user nobody runs a copy in the scene, which it reaches wherever
    // the build folder lies.
    if (run.as_nobody) {
      chmod(dir(".bin").c_str(), 0755);
      binary = frontend_test::vistaro_binary_in(at(".bin"), binary);
    }
    const std::string out_path = run.stdout_path.empty() ? at(".out") : run.stdout_path;
    const std::string err_path = at(".err");
    // A child killed before it opens them leaves nothing of an earlier run.
    std::error_code ec;
    if (run.stdout_path.empty()) fs::remove(out_path, ec);
    fs::remove(err_path, ec);
    int input[2] = {-1, -1};
    if (pipe(input) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) child(run, binary, input[0], out_path, err_path);
    close(input[0]);
    if (!run.keep_input_open) {
      [[maybe_unused]] ssize_t n = ::write(input[1], run.input.data(), run.input.size());
      close(input[1]);
      input[1] = -1;
    }
    if (run.during) run.during(pid, input[1]);
    Outcome outcome;
    int raw = 0;
    rusage usage{};
    outcome.finished = eventually([&] { return wait4(pid, &raw, WNOHANG, &usage) == pid; }, run.seconds);
    outcome.max_rss_kb = usage.ru_maxrss;
    if (!outcome.finished) {
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
    }
    if (input[1] >= 0) close(input[1]);
    outcome.exited = WIFEXITED(raw);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WTERMSIG(raw);
    if (run.stdout_path.empty()) outcome.out = read_file(out_path);
    outcome.err = read_file(err_path);
    return outcome;
  }

 private:
  [[noreturn]] static void child(const Run& run, const std::string& binary, int input, const std::string& out_path,
                                 const std::string& err_path) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(input, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Only the three standard descriptors go on, so that a limit on open
    // files means the same in every row.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (!run.tmpfs.empty()) {
      if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        _exit(kCannotMount);
      const bool read_only = run.tmpfs_options == "ro";
      if (mount("tmpfs", run.tmpfs.c_str(), "tmpfs", read_only ? MS_RDONLY : 0,
                read_only ? nullptr : run.tmpfs_options.c_str()) != 0)
        _exit(kCannotMount);
      // The mount ends with the namespace: what the run left in it is
      // copied out beside it ("DIR-seen") for the row to look at.
      const pid_t run_pid = fork();
      if (run_pid != 0) {
        int raw = 0;
        waitpid(run_pid, &raw, 0);
        std::error_code ec;
        fs::copy(run.tmpfs, run.tmpfs + "-seen", fs::copy_options::recursive, ec);
        _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
      }
    }
    if (run.as_nobody) {
      if (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0) _exit(kCannotBecomeUser);
    }
    if (!run.dir.empty() && !enter_folder(run.dir)) _exit(126);
    if (run.open_files != 0) {
      const rlimit limit{run.open_files, run.open_files};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (run.address_space != 0) {
      const rlimit limit{run.address_space, run.address_space};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (run.file_size != 0) {
      const rlimit limit{run.file_size, run.file_size};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const int signal_number : run.ignored) signal(signal_number, SIG_IGN);
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }

  harness::TempDir temp_;
  std::string root_;
};

// --- what the rows look at -------------------------------------------------

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> numbered(int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", n);
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> with_index(std::vector<std::string> names) {
  names.push_back("index.tsv");
  std::sort(names.begin(), names.end());
  return names;
}

bool is_png(const std::string& path) { return read_file(path).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

// The index's picture lines, split at the tabs.
std::vector<std::vector<std::string>> index_rows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(read_file(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// The host path column of the index's picture lines, in order.
std::vector<std::string> host_paths(const std::string& index) {
  std::vector<std::string> paths;
  for (const auto& row : index_rows(index)) paths.push_back(row.size() > 2 ? row[2] : "?");
  return paths;
}

// Width x height of a PNG from its IHDR chunk (bytes 16-23, big-endian).
std::string png_size(const std::string& path) {
  const std::string bytes = read_file(path);
  if (bytes.size() < 24) return "?";
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  return std::to_string(be32(16)) + "x" + std::to_string(be32(20));
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string strerror_text(int error) { return std::strerror(error); }

const std::vector<std::string> kHeadless = {"--display=none", "--clock=virtual"};

std::vector<std::string> headless(std::vector<std::string> args) {
  args.insert(args.begin(), kHeadless.begin(), kHeadless.end());
  return args;
}

// Waits for `path` to exist, then sends `signal_number`.
std::function<void(pid_t, int)> signal_when(std::string path, int signal_number) {
  return [path, signal_number](pid_t pid, int) {
    EXPECT_TRUE(eventually([&] { return fs::exists(path); })) << path << " never appeared";
    kill(pid, signal_number);
  };
}

// --- the rows --------------------------------------------------------------

struct Row {
  const char* name;
  std::function<void(const Scene&)> body;
};

// A signal once the first snapshot is written: the run ends through the
// user break with `status`, its first picture saved and no temporary file
// left.
Row stop_signal_row(const char* name, int signal_number, int status) {
  return {name, [signal_number, status](const Scene& scene) {
            const std::string pics = scene.pictures("pics");
            const Outcome o = scene.run({.args = headless({"--snapshot=S", "*.gif"}),
                                         .dir = pics,
                                         .keep_input_open = true,
                                         .during = signal_when(scene.at("pics/S/0001.png"), signal_number)});
            EXPECT_TRUE(o.exited) << "killed by signal " << o.status;
            EXPECT_EQ(o.status, status);
            EXPECT_TRUE(has(o.out, "**** User Break! ****")) << o.out;
            EXPECT_EQ(names_in(scene.at("pics/S")), with_index(numbered(1, 1)));
          }};
}

const Row kRows[] = {
    {"APlantedPartLinkIsNeverFollowed",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       scene.write("victim", "precious\n");
       scene.dir("pics/S");
       fs::create_symlink(scene.at("victim"), scene.at("pics/S/0001.png.part"));
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "plasma.gif"}), .dir = pics});
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_EQ(read_file(scene.at("victim")), "precious\n");
       EXPECT_FALSE(fs::is_symlink(scene.at("pics/S/0001.png")));
       EXPECT_TRUE(is_png(scene.at("pics/S/0001.png")));
       EXPECT_TRUE(fs::is_symlink(scene.at("pics/S/0001.png.part"))) << "the planted link is left alone";
     }},
    {"ASecondRunGoesOnNumberingAndSaysSoInTheIndex",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics");
       const Run run{.args = headless({"--snapshot=S", "*.gif"}), .dir = pics};
       ASSERT_EQ(scene.run(run).status, 0);
       std::map<std::string, std::string> first;
       for (const auto& name : numbered(1, 5)) first[name] = read_file(scene.at("pics/S/" + name));
       const Outcome o = scene.run(run);
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_EQ(names_in(scene.at("pics/S")), with_index(numbered(1, 10)));
       for (const auto& [name, bytes] : first) EXPECT_EQ(read_file(scene.at("pics/S/" + name)), bytes) << name;
       for (int i = 0; i < 5; ++i) {
         EXPECT_EQ(read_file(scene.at("pics/S/" + numbered(i + 1, i + 1)[0])),
                   read_file(scene.at("pics/S/" + numbered(i + 6, i + 6)[0])));
       }
       EXPECT_TRUE(has(read_file(scene.at("pics/S/index.tsv")), "# numbering goes on after 0005.png"));
       EXPECT_EQ(index_rows(scene.at("pics/S/index.tsv")).size(), 10u);
     }},
    {"TheUsersOwn0001InTheCurrentFolderIsKept",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       scene.write("pics/0001.png", "mine");
       const Outcome o = scene.run({.args = headless({"--snapshot=.", "plasma.gif"}), .dir = pics});
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_EQ(read_file(scene.at("pics/0001.png")), "mine");
       EXPECT_TRUE(is_png(scene.at("pics/0002.png")));
     }},
    {"TheIndexNamesEachPictureItsFileModeAndSize",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics");
       const Outcome o = scene.run({.args = headless({"--snapshot=" + scene.at("S"), "*.gif"}), .dir = pics});
       EXPECT_EQ(o.status, 0) << o.err;
       const auto rows = index_rows(scene.at("S/index.tsv"));
       ASSERT_EQ(rows.size(), kSamples.size());
       for (size_t i = 0; i < rows.size(); ++i) {
         ASSERT_EQ(rows[i].size(), 5u);
         EXPECT_EQ(rows[i][0] + ".png", numbered(int(i) + 1, int(i) + 1)[0]);
         std::string dos_name = kSamples[i];
         std::transform(dos_name.begin(), dos_name.end(), dos_name.begin(), ::toupper);
         EXPECT_EQ(rows[i][1], dos_name);
         EXPECT_EQ(rows[i][2], fs::canonical(pics + "/" + kSamples[i]).string());
         EXPECT_EQ(rows[i][3].back(), 'h');
         EXPECT_EQ(rows[i][4], png_size(scene.at("S/" + rows[i][0] + ".png")));
       }
       EXPECT_EQ(rows[0][3], "13h") << "plasma.gif is 320x200: mode 13h";
     }},
    stop_signal_row("SighupEndsThroughTheUserBreakWith129AndNoTemporaryFile", SIGHUP, 128 + SIGHUP),
    stop_signal_row("SigtermEndsThroughTheUserBreakWith143", SIGTERM, 128 + SIGTERM),
    stop_signal_row("SigintStaysTheUsersBreakWithStatus0", SIGINT, 0),
    {"AFolderNamed0001IsSteppedOver",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics");
       scene.dir("pics/S/0001.png");
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "*.gif"}), .dir = pics});
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_EQ(names_in(scene.at("pics/S")), with_index(numbered(1, 6)));
       for (const auto& name : numbered(2, 6)) EXPECT_TRUE(is_png(scene.at("pics/S/" + name))) << name;
     }},
    {"EverySnapshotOnAReadOnlyFileSystemIsNamedAndTheStatusIs1",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics");
       const std::string shots = scene.dir("ro");
       const Outcome o = scene.run(
           {.args = headless({"--snapshot=" + shots, "*.gif"}), .dir = pics, .tmpfs = shots, .tmpfs_options = "ro"});
       if (o.exited && o.status == kCannotMount)
         GTEST_SKIP() << "no private mount namespace here (needs CAP_SYS_ADMIN)";
       EXPECT_EQ(o.status, 1);
       for (const auto& name : numbered(1, 5))
         EXPECT_TRUE(has(o.err, shots + "/" + name + ": " + strerror_text(EROFS))) << name << "\n" << o.err;
       EXPECT_TRUE(has(o.out, "VESA BIOS detected.")) << "the show goes on";
     }},
    {"AFullDiskNamesEachFailureAndNeverReusesANumber",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics");
       ASSERT_EQ(scene.run({.args = headless({"--snapshot=" + scene.at("ref"), "*.gif"}), .dir = pics}).status, 0);
       const std::string shots = scene.dir("full");
       // Room for some of the pictures (10 to 34 KB each), not all.
       const Outcome o = scene.run({.args = headless({"--snapshot=" + shots, "*.gif"}),
                                    .dir = pics,
                                    .tmpfs = shots,
                                    .tmpfs_options = "size=48k"});
       if (o.exited && o.status == kCannotMount)
         GTEST_SKIP() << "no private mount namespace here (needs CAP_SYS_ADMIN)";
       EXPECT_EQ(o.status, 1);
       EXPECT_TRUE(has(o.err, strerror_text(ENOSPC))) << o.err;
       EXPECT_FALSE(has(o.err, "Write Error")) << o.err;
       // Each number is either a picture that is the same as the one of that
       // number in the reference run, or a failure named on stderr.
       int failed = 0, saved = 0;
       for (const auto& name : numbered(1, 5)) {
         const std::string path = shots + "-seen/" + name;
         if (fs::exists(path)) {
           ++saved;
           EXPECT_EQ(read_file(path), read_file(scene.at("ref/" + name))) << name << " is not its picture";
           EXPECT_FALSE(has(o.err, "/" + name + ": ")) << name;
         } else {
           ++failed;
           EXPECT_TRUE(has(o.err, shots + "/" + name + ": " + strerror_text(ENOSPC))) << name << "\n" << o.err;
         }
       }
       EXPECT_GE(failed, 1);
       EXPECT_GE(saved, 1);
       EXPECT_FALSE(fs::exists(shots + "-seen/0006.png")) << "a number after the last picture";
     }},
    {"AReadOnlyFolderOfAnotherUserGivesStatus1",
     [](const Scene& scene) {
       if (!running_as_root()) GTEST_SKIP() << "runs as the user nobody, which only root can do";
       const std::string pics = scene.pictures("pics");
       scene.dir("pics/S");
       chmod(scene.at("pics/S").c_str(), 0555);
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "*.gif"}), .dir = pics, .as_nobody = true});
       if (o.exited && o.status == kCannotBecomeUser) GTEST_SKIP() << "cannot become nobody";
       EXPECT_EQ(o.status, 1);
       for (const auto& name : numbered(1, 5))
         EXPECT_TRUE(has(o.err, "S/" + name + ": " + strerror_text(EACCES))) << name << "\n" << o.err;
     }},
    {"AFullStandardOutputGivesStatus1AndAMessage",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       const Outcome o = scene.run({.args = headless({"plasma.gif"}), .dir = pics, .stdout_path = "/dev/full"});
       EXPECT_EQ(o.status, 1);
       EXPECT_TRUE(has(o.err, "standard output: " + strerror_text(ENOSPC))) << o.err;
       const Outcome help = scene.run({.args = {"--help"}, .dir = pics, .stdout_path = "/dev/full"});
       EXPECT_EQ(help.status, 1);
       EXPECT_TRUE(has(help.err, strerror_text(ENOSPC))) << help.err;
     }},
    {"ASearchOnlyParentIsNoReasonToFail",
     [](const Scene& scene) {
       if (!running_as_root()) GTEST_SKIP() << "runs as the user nobody below a root-owned folder of mode 711";
       const std::string pics = scene.pictures("parent/pics");
       chmod(scene.at("parent").c_str(), 0711);
       chown(pics.c_str(), kNobody, kNoGroup);
       const Outcome o = scene.run({.args = headless({"*.gif"}), .dir = pics, .as_nobody = true});
       if (o.exited && o.status == kCannotBecomeUser) GTEST_SKIP() << "cannot become nobody";
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_EQ(o.err, "");
     }},
    {"ARemovedStartFolderKeeps255AndIsNamed",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       const Outcome o = scene.run({.args = headless({"--snapshot=" + scene.at("S"), "plasma.gif"}),
                                    .dir = pics,
                                    .keep_input_open = true,
                                    .during = [&](pid_t, int input) {
                                      EXPECT_TRUE(eventually([&] { return fs::exists(scene.at("S/0001.png")); }));
                                      fs::remove_all(pics);
                                      [[maybe_unused]] ssize_t n = write(input, "\n", 1);
                                    }});
       EXPECT_EQ(o.status, 255);
       EXPECT_TRUE(has(o.err, pics)) << o.err;
     }},
    {"ANameAmongSeveralThatCannotBeShownIsNamedAndTheStatusIs1",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif", "sunset.gif"});
       ASSERT_EQ(mkfifo(scene.at("pics/pipe.gif").c_str(), 0644), 0);
       const Outcome o = scene.run(
           {.args = headless({"--snapshot=S", "plasma.gif", "typo.gif", "pipe.gif", "sunset.gif", "/dev/zero"}),
            .dir = pics});
       ASSERT_TRUE(o.finished) << "still running";
       EXPECT_EQ(o.status, 1) << o.err;
       EXPECT_TRUE(has(o.err, "vistaro: not shown: typo.gif: " + strerror_text(ENOENT) + "\n")) << o.err;
       EXPECT_TRUE(has(o.err, "vistaro: not shown: pipe.gif: a FIFO, not a file\n")) << o.err;
       EXPECT_TRUE(has(o.err, "vistaro: not shown: /dev/zero: a device, not a file\n")) << o.err;
       EXPECT_EQ(host_paths(scene.at("pics/S/index.tsv")),
                 (std::vector<std::string>{pics + "/plasma.gif", pics + "/sunset.gif"}));
     }},
    {"EveryMixOfFilesFoldersAndTheSwitchShowsWhatItNames",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif", "wheel.gif"});
       scene.pictures("pics/sub");
       const Outcome mixed = scene.run({.args = headless({"--snapshot=S", "sub", "sub/wheel.gif"}), .dir = pics});
       EXPECT_EQ(mixed.status, 0) << mixed.err;
       std::vector<std::string> expected;
       for (const auto& name : kSamples) expected.push_back(pics + "/sub/" + name);
       expected.push_back(pics + "/sub/wheel.gif");
       EXPECT_EQ(host_paths(scene.at("pics/S/index.tsv")), expected);

       const Outcome rolled =
           scene.run({.args = headless({"--snapshot=R", "plasma.gif", "/r", "wheel.gif"}), .dir = pics});
       ASSERT_TRUE(rolled.finished) << "still running";
       EXPECT_EQ(rolled.status, 0) << rolled.err;
       EXPECT_TRUE(has(rolled.out, "**** User Break! ****")) << "the rolling demo, ended after a round: " << rolled.out;
       EXPECT_EQ(host_paths(scene.at("pics/R/index.tsv")),
                 (std::vector<std::string>{pics + "/plasma.gif", pics + "/wheel.gif"}));
     }},
    {"AFifoGivenAloneIsSaidToBeOneNotUnmatched",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       ASSERT_EQ(mkfifo(scene.at("pics/pipe.gif").c_str(), 0644), 0);
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "pipe.gif"}), .dir = pics});
       ASSERT_TRUE(o.finished) << "still running";
       EXPECT_EQ(o.status, 1) << o.err;
       EXPECT_TRUE(has(o.err, "vistaro: not shown: pipe.gif: a FIFO, not a file\n")) << o.err;
       EXPECT_FALSE(has(o.out, "No file(s) matching")) << o.out;
     }},
    {"AStartFolderAHundredLevelsDownShowsItsFiles",
     [](const Scene& scene) {
       const std::string deep = make_deep_folder(
           scene.dir("deep"), 100, [](int level) { return "level" + std::to_string(level); },
           {{samples_dir() + "/plasma.gif", "plasma.gif"}, {samples_dir() + "/wheel.gif", "wheel.gif"}});
       ASSERT_GT(deep.size(), 800u);
       const std::string shots = scene.at("S");
       // Quoted wild cards: here, in a name that climbs up and down again, in the full path.
       for (const std::string& spec : std::vector<std::string>{"*.gif", "../level100/w*.gif", deep + "/p*.gif"}) {
         const Outcome o = scene.run({.args = headless({"--snapshot=" + shots, spec}), .dir = deep});
         EXPECT_EQ(o.status, 0) << spec << "\n" << o.out << o.err;
         EXPECT_FALSE(has(o.out, "too long")) << o.out;
       }
       EXPECT_EQ(host_paths(shots + "/index.tsv"),
                 (std::vector<std::string>{deep + "/plasma.gif", deep + "/wheel.gif", deep + "/wheel.gif",
                                           deep + "/plasma.gif"}));
     }},
    {"AStartFolderLongerThanTheHostCanNameShowsItsFiles",
     [](const Scene& scene) {
       const std::string deep = make_deep_folder(
           scene.dir("deeper"), 200, [](int level) { return "a-folder-with-a-long-name-" + std::to_string(level); },
           {{samples_dir() + "/plasma.gif", "plasma.gif"}, {samples_dir() + "/wheel.gif", "wheel.gif"}});
       ASSERT_GT(deep.size(), size_t{PATH_MAX});
       const std::string shots = scene.at("S");
       const Outcome one = scene.run({.args = headless({"--snapshot=" + shots, "*.gif"}), .dir = deep});
       EXPECT_EQ(one.status, 0) << one.out << one.err;
       EXPECT_FALSE(has(one.out, "No file(s) matching")) << one.out;
       const Outcome two =
           scene.run({.args = headless({"--snapshot=" + shots, "wheel.gif", "plasma.gif"}), .dir = deep});
       EXPECT_EQ(two.status, 0) << two.out << two.err;
       const auto rows = index_rows(shots + "/index.tsv");
       std::vector<std::string> names;
       for (const auto& row : rows) names.push_back(row.size() > 1 ? row[1] : "?");
       EXPECT_EQ(names, (std::vector<std::string>{"PLASMA.GIF", "WHEEL.GIF", "WHEEL.GIF", "PLASMA.GIF"}));
       // The host cannot name it from the root: what is left is removed step by step.
       EXPECT_EQ(std::system(("rm -rf '" + scene.at("deeper") + "'").c_str()), 0);
     }},
    {"OneFileOfAFolderTheUserMayNotListIsShown",
     [](const Scene& scene) {
       if (!running_as_root()) GTEST_SKIP() << "runs as the user nobody in a root-owned folder of mode 711";
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       fs::copy_file(pics + "/plasma.gif", pics + "/My Holiday Photo.gif");
       chmod(pics.c_str(), 0711);
       // Named, each is shown, although the folder cannot be listed to find it.
       for (const char* name : {"plasma.gif", "My Holiday Photo.gif"}) {
         const Outcome o = scene.run({.args = headless({name}), .dir = pics, .as_nobody = true});
         if (o.exited && o.status == kCannotBecomeUser) GTEST_SKIP() << "cannot become nobody";
         EXPECT_EQ(o.status, 0) << name << "\n" << o.out << o.err;
         EXPECT_EQ(o.err, "") << name;
       }
     }},
    {"FewFileDescriptorsAreNamedNotBlamedOnThePattern",
     [](const Scene& scene) {
       if (kAddressSanitizer)
         GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own (a pipe for its memory checks)";
       const std::string pics = scene.pictures("pics");
       const Outcome o = scene.run({.args = headless({"*.gif"}), .dir = pics, .open_files = 5});
       EXPECT_NE(o.status, 0);
       EXPECT_TRUE(has(o.err, strerror_text(EMFILE))) << o.err;
       EXPECT_FALSE(has(o.out, "No file(s) matching")) << o.out;
     }},
    {"AFolderTheUserMayNotReadIsNamed",
     [](const Scene& scene) {
       if (!running_as_root()) GTEST_SKIP() << "runs as the user nobody, which only root can do";
       scene.pictures("locked", {"plasma.gif"});
       chmod(scene.at("locked").c_str(), 0700);
       const Outcome o = scene.run({.args = headless({"locked/*.gif"}), .dir = scene.at(""), .as_nobody = true});
       if (o.exited && o.status == kCannotBecomeUser) GTEST_SKIP() << "cannot become nobody";
       EXPECT_EQ(o.status, 1);
       EXPECT_TRUE(has(o.err, scene.at("locked") + ": " + strerror_text(EACCES))) << o.err;
       EXPECT_FALSE(has(o.out, "No file(s) matching")) << o.out;
     }},
    {"LittleMemoryEndsWithAMessageAndStatus1",
     [](const Scene& scene) {
       if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here";
       const std::string pics = scene.pictures("pics");
       // Down from a limit the run fits in, to the first one it does not:
       // that run ends with status 1 and a message, not an abort. The
       // message is the viewer's own when its memory runs out, or the
       // host's failure (a folder it cannot read: "Cannot allocate memory")
       // when the host's side runs out first, as it may on another machine.
       // (Far lower, the dynamic loader itself cannot start the program.)
       int out_of_memory = 0;
       for (rlim_t kb = 40000; kb >= 6000 && out_of_memory == 0; kb -= 1000) {
         const Outcome o = scene.run({.args = headless({"*.gif"}), .dir = pics, .address_space = kb * 1024});
         ASSERT_TRUE(o.exited) << kb << " KB: killed by signal " << o.status << "\n" << o.err;
         if (o.status == 0) continue;
         EXPECT_EQ(o.status, 1) << kb << " KB\n" << o.err;
         EXPECT_TRUE(has(o.err, "vistaro: out of memory") ||
                     (has(o.err, "vistaro: cannot ") && has(o.err, ": " + strerror_text(ENOMEM))))
             << kb << " KB\n"
             << o.err;
         ++out_of_memory;
       }
       EXPECT_GT(out_of_memory, 0) << "no limit between 6 and 40 MB ran out of memory";
     }},
    {"AHeadlessRollingDemoSavesEachScreenOnceAndEnds",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics");
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "*.gif", "/r"}), .dir = pics});
       ASSERT_TRUE(o.finished) << "still running";
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_TRUE(has(o.out, "**** User Break! ****")) << o.out;
       EXPECT_EQ(names_in(scene.at("pics/S")), with_index(numbered(1, 5)));
     }},
    {"TwoFilesWithTheSamePictureGetOneSnapshotEach",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       fs::copy_file(pics + "/plasma.gif", pics + "/plasma2.gif");
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "*.gif"}), .dir = pics});
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_EQ(names_in(scene.at("pics/S")), with_index(numbered(1, 2)));
     }},
    {"NoSnapshotFolderWithoutASnapshot",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics");
       const Outcome none = scene.run({.args = headless({"--snapshot=S", "nothing*.gif"}), .dir = pics});
       EXPECT_EQ(none.status, 1);
       const Outcome usage = scene.run({.args = headless({"--snapshot=S"}), .dir = pics});
       EXPECT_EQ(usage.status, 0);
       EXPECT_FALSE(fs::exists(scene.at("pics/S")));
     }},
    {"ARunGoesOnAfterThePicturesAnotherRunWroteMeanwhile",
     [](const Scene& scene) {
       // This run waits at its first picture while another has written
       // 1,000 pictures into the same folder.
       const std::string pics = scene.pictures("pics", {"plasma.gif", "sunset.gif"});
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "*.gif"}),
                                    .dir = pics,
                                    .keep_input_open = true,
                                    .during = [&](pid_t, int input) {
                                      EXPECT_TRUE(eventually([&] { return fs::exists(scene.at("pics/S/0001.png")); }));
                                      for (const auto& name : numbered(2, 1001)) scene.write("pics/S/" + name, "other");
                                      [[maybe_unused]] ssize_t n = write(input, "\n\n", 2);
                                    }});
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_TRUE(is_png(scene.at("pics/S/1002.png"))) << o.err;
       const auto rows = index_rows(scene.at("pics/S/index.tsv"));
       ASSERT_EQ(rows.size(), 2u);
       EXPECT_EQ(rows[0][0], "0001");
       EXPECT_EQ(rows[1][0], "1002");
       EXPECT_EQ(read_file(scene.at("pics/S/0002.png")), "other");
     }},
    {"TheSnapshotFolderSwappedForALinkIsNotFollowed",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif", "sunset.gif"});
       scene.dir("elsewhere");
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "*.gif"}),
                                    .dir = pics,
                                    .keep_input_open = true,
                                    .during = [&](pid_t, int input) {
                                      EXPECT_TRUE(eventually([&] { return fs::exists(scene.at("pics/S/0001.png")); }));
                                      fs::rename(scene.at("pics/S"), scene.at("pics/S-moved"));
                                      fs::create_directory_symlink(scene.at("elsewhere"), scene.at("pics/S"));
                                      [[maybe_unused]] ssize_t n = write(input, "\n\n", 2);
                                    }});
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_EQ(names_in(scene.at("elsewhere")), std::vector<std::string>{});
       EXPECT_EQ(names_in(scene.at("pics/S-moved")), with_index(numbered(1, 2)));
       EXPECT_EQ(index_rows(scene.at("pics/S-moved/index.tsv")).size(), 2u);
     }},
    {"AFifoPlantedAsTheIndexIsRefusedWithoutWaiting",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics");
       scene.dir("pics/S");
       ASSERT_EQ(mkfifo(scene.at("pics/S/index.tsv").c_str(), 0666), 0);
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "*.gif"}), .dir = pics, .seconds = 60});
       ASSERT_TRUE(o.finished) << "waited on the FIFO";
       EXPECT_EQ(o.status, 1);
       EXPECT_TRUE(has(o.err, "S/index.tsv: it is not a regular file")) << o.err;
       EXPECT_EQ(names_in(scene.at("pics/S")), with_index(numbered(1, 5)));
       struct stat st {};
       EXPECT_TRUE(lstat(scene.at("pics/S/index.tsv").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
     }},
    {"AnIndexLinkedElsewhereIsNeitherReadNorWritten",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       scene.write("secret", "9999\tsecret\n");
       scene.dir("pics/S");
       fs::create_symlink(scene.at("secret"), scene.at("pics/S/index.tsv"));
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "plasma.gif"}), .dir = pics});
       EXPECT_EQ(o.status, 1);
       EXPECT_TRUE(has(o.err, "S/index.tsv: it is a symbolic link")) << o.err;
       EXPECT_TRUE(is_png(scene.at("pics/S/0001.png"))) << "the secret's numbers are not read";
       EXPECT_EQ(read_file(scene.at("secret")), "9999\tsecret\n");
     }},
    {"AHugeIndexIsReadInLittleMemoryAndASignalEndsTheRead",
     [](const Scene& scene) {
       if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here";
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       scene.dir("pics/S");
       // One line of 8 TB of zero bytes (a sparse file), longer than any
       // read of it could finish in the time.
       const int fd = open(scene.at("pics/S/index.tsv").c_str(), O_WRONLY | O_CREAT, 0644);
       ASSERT_GE(fd, 0);
       const bool sparse = ftruncate(fd, off_t(8) << 40) == 0;
       close(fd);
       if (!sparse) GTEST_SKIP() << "this file system has no room for a sparse 8 TB file";
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "plasma.gif"}),
                                    .dir = pics,
                                    .keep_input_open = true,
                                    .address_space = rlim_t(2) << 30,  // should all else fail
                                    .during =
                                        [&](pid_t pid, int) {
                                          // Once the index is open for reading, a stop request.
                                          const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
                                          EXPECT_TRUE(eventually([&] {
                                            std::error_code ec;
                                            for (const auto& e : fs::directory_iterator(fds, ec)) {
                                              if (has(fs::read_symlink(e.path(), ec).string(), "index.tsv"))
                                                return true;
                                            }
                                            return false;
                                          }));
                                          kill(pid, SIGTERM);
                                        },
                                    .seconds = 60});
       ASSERT_TRUE(o.finished) << "the read went on after SIGTERM";
       EXPECT_TRUE(o.exited) << "killed by signal " << o.status;
       EXPECT_EQ(o.status, 128 + SIGTERM) << o.err;
       EXPECT_TRUE(has(o.out, "**** User Break! ****")) << o.out;
       EXPECT_LT(o.max_rss_kb, 100 * 1024) << "the line was held in memory";
     }},
    {"ALineCutOnAFullDiskIsEndedBeforeTheNextRunsLine",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       // The index may grow by 10 bytes only: the picture (a file of its
       // own) fits, its line does not.
       const rlim_t limit = 64 * 1024;
       scene.dir("pics/S");
       std::string notes;
       while (notes.size() < limit - 10 - 40) notes += "# a note of an earlier run, to fill the index\n";
       notes += std::string(limit - 10 - notes.size() - 1, '#') + "\n";
       scene.write("pics/S/index.tsv", notes);
       const Outcome full = scene.run(
           {.args = headless({"--snapshot=S", "plasma.gif"}), .dir = pics, .file_size = limit, .ignored = {SIGXFSZ}});
       EXPECT_EQ(full.status, 1);
       EXPECT_TRUE(has(full.err, "S/index.tsv: " + strerror_text(EFBIG))) << full.err;
       const std::string after_full = read_file(scene.at("pics/S/index.tsv"));
       EXPECT_EQ(after_full.substr(0, notes.size()), notes);
       const Outcome next = scene.run({.args = headless({"--snapshot=S", "plasma.gif"}), .dir = pics});
       EXPECT_EQ(next.status, 0) << next.err;
       EXPECT_TRUE(has(read_file(scene.at("pics/S/index.tsv")), after_full + "\n# numbering goes on after 0001.png"))
           << "glued to the cut line";
       const auto rows = index_rows(scene.at("pics/S/index.tsv"));
       ASSERT_FALSE(rows.empty());
       ASSERT_EQ(rows.back().size(), 5u);
       EXPECT_EQ(rows.back()[0], "0002");
       EXPECT_EQ(rows.back()[1], "PLASMA.GIF");
     }},
    {"ASignalIgnoredAtStartStaysIgnored",
     [](const Scene& scene) {
       // As nohup leaves a run: a hang-up is no reason to stop.
       const std::string pics = scene.pictures("pics", {"plasma.gif", "sunset.gif"});
       std::string ignored_mask;
       const Outcome o = scene.run({.args = headless({"--snapshot=S", "*.gif"}),
                                    .dir = pics,
                                    .keep_input_open = true,
                                    .ignored = {SIGHUP},
                                    .during = [&](pid_t pid, int input) {
                                      EXPECT_TRUE(eventually([&] { return fs::exists(scene.at("pics/S/0001.png")); }));
                                      std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
                                      for (std::string line; std::getline(status, line);)
                                        if (line.rfind("SigIgn:", 0) == 0) ignored_mask = line.substr(7);
                                      kill(pid, SIGHUP);
                                      [[maybe_unused]] ssize_t n = write(input, "\n\n", 2);
                                    }});
       EXPECT_TRUE(o.exited) << "killed by signal " << o.status;
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_FALSE(has(o.out, "**** User Break! ****")) << o.out;
       EXPECT_EQ(names_in(scene.at("pics/S")), with_index(numbered(1, 2)));
       EXPECT_TRUE(std::stoull(ignored_mask, nullptr, 16) & (1ull << (SIGHUP - 1))) << "SigIgn:" << ignored_mask;
     }},
    {"ASignalInTheFirstMomentsIsTheUsersBreakAndSaysSo",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       // SIGTERM from 0 to 6 ms after the start, in steps of 0.1 ms (ten
       // times that under the address sanitizer, whose start is slower).
       // Before the process can catch anything (while it is being loaded)
       // the signal ends it unseen; from then on the run ends through the
       // user break, whole banner and message, with 143.
       const useconds_t step_us = kAddressSanitizer ? 1000 : 100;
       int caught = 0;
       for (int step = 0; step < 60; ++step) {
         const Outcome o = scene.run({.args = headless({"plasma.gif"}),
                                      .dir = pics,
                                      .keep_input_open = true,
                                      .during = [step, step_us](pid_t pid, int) {
                                        usleep(useconds_t(step) * step_us);
                                        kill(pid, SIGTERM);
                                      }});
         ASSERT_TRUE(o.finished) << step;
         if (!o.exited) {
           EXPECT_EQ(o.status, SIGTERM) << step;
           EXPECT_EQ(o.out, "") << step;
           continue;
         }
         ++caught;
         EXPECT_EQ(o.status, 128 + SIGTERM) << step << "\n" << o.err;
         EXPECT_TRUE(has(o.out, "Vistaro developers.\n\n")) << step << "\n" << o.out;
         EXPECT_TRUE(has(o.out, "**** User Break! ****\n")) << step << "\n" << o.out;
       }
       EXPECT_GT(caught, 0) << "every signal came before the process could catch it";
     }},
    {"AHeadlessRollingDemoWithNothingToSaveEndsAfterOneRound",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics");
       const Outcome o = scene.run({.args = headless({"*.gif", "/r"}), .dir = pics, .seconds = 60});
       ASSERT_TRUE(o.finished) << "still running";
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_TRUE(has(o.out, "**** User Break! ****")) << o.out;
     }},
    {"ControlCharactersFromOutsideAreEscapedInMessagesAndTheIndex",
     [](const Scene& scene) {
       const std::string pics = scene.pictures("pics", {"plasma.gif"});
       const std::string planted = "\x1b]2;PWN\a\x1b[2J\r";
       auto no_escape_byte = [](const std::string& text) { return text.find_first_of("\x1b\r") == std::string::npos; };
       // The viewer's own message repeats the name: the name's controls are
       // escaped, its own bytes are not.
       const Outcome missing = scene.run({.args = headless({"nope" + planted + ".gif"}), .dir = pics});
       EXPECT_EQ(missing.status, 1);
       EXPECT_TRUE(has(missing.out, "\n\nNo file(s) matching 'nope\\e]2;PWN\a\\e[2J\\r.gif' found.\n")) << missing.out;
       EXPECT_TRUE(no_escape_byte(missing.out + missing.err)) << missing.out << missing.err;
       // The host's messages: an unknown option, a snapshot folder that
       // cannot be made.
       const Outcome option = scene.run({.args = headless({"--bogus" + planted, "plasma.gif"}), .dir = pics});
       EXPECT_EQ(option.status, 2);
       EXPECT_TRUE(has(option.err, "--bogus\\e]2;PWN")) << option.err;
       EXPECT_TRUE(no_escape_byte(option.err)) << option.err;
       scene.write("pics/S" + planted, "a file, not a folder");
       const Outcome folder = scene.run({.args = headless({"--snapshot=S" + planted, "plasma.gif"}), .dir = pics});
       EXPECT_EQ(folder.status, 1);
       EXPECT_TRUE(has(folder.err, "S\\e]2;PWN\\x07\\e[2J\\r")) << folder.err;
       EXPECT_TRUE(no_escape_byte(folder.err)) << folder.err;
       // The index names the host path with its controls escaped.
       fs::copy_file(pics + "/plasma.gif", pics + "/a" + planted + ".gif");
       const Outcome shown = scene.run({.args = headless({"--snapshot=T", "*.gif"}), .dir = pics});
       EXPECT_EQ(shown.status, 0) << shown.err;
       const std::string index = read_file(scene.at("pics/T/index.tsv"));
       EXPECT_TRUE(no_escape_byte(index)) << index;
       EXPECT_TRUE(has(index, "/a\\e]2;PWN\\x07\\e[2J\\r.gif\t")) << index;
     }},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class WholeRun : public ::testing::TestWithParam<Row> {};

TEST_P(WholeRun, Case) {
  Scene scene;
  GetParam().body(scene);
}

INSTANTIATE_TEST_SUITE_P(Table, WholeRun, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
