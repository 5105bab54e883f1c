// --batch=OUT: the picture of each input below OUT, one record a line in
// OUT/batch.tsv, never a file replaced, resumable, and the records safe when
// many processes append at once. Whole runs of the built vistaro, and the
// pieces that name pictures and write records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "frontend/printable_text.h"
#include "frontend/record_file.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using frontend_test::read_file;

std::string samples_dir() { return std::string(VISTARO_TESTS_SOURCE_DIR) + "/../samples"; }

struct Ended {
  int status = -1;
  std::string err;
};

// vistaro ARGS in `dir`, standard input from /dev/null.
Ended run_vistaro(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{frontend_test::vistaro_binary()};
  argv.insert(argv.end(), args.begin(), args.end());
  frontend_test::Child child(argv, {}, dir, dir + "/.out", dir + "/.err");
  Ended run;
  EXPECT_TRUE(child.wait(&run.status, 120)) << "the batch did not end";
  run.err = read_file(dir + "/.err");
  return run;
}

// The records of OUT/batch.tsv: the lines that are not notes, split at tabs.
std::vector<std::vector<std::string>> records(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(read_file(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
      const size_t tab = line.find('\t', at);
      fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    rows.push_back(fields);
  }
  return rows;
}

// Each input's last record, by input.
std::map<std::string, std::vector<std::string>> by_input(const std::vector<std::vector<std::string>>& rows) {
  std::map<std::string, std::vector<std::string>> last;
  for (const auto& row : rows) last[row.at(0)] = row;
  return last;
}

// Width and height from a PNG's IHDR (bytes 16-23, big-endian).
std::pair<uint32_t, uint32_t> png_size(const std::string& path) {
  const std::string bytes = read_file(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {be32(16), be32(20)};
}

TEST(BatchPicturePath, MirrorsThePathAsGivenBelowTheOutputFolder) {
  struct Case {
    std::string out, input;
    std::optional<std::string> picture;
  } cases[] = {
      {"out", "a.gif", "out/a.gif.png"},
      {"out/", "pics/a.GIF", "out/pics/a.GIF.png"},
      {"out", "./pics//sub/./a.gif", "out/pics/sub/a.gif.png"},
      {"out", "/data/pics/a.gif", "out/data/pics/a.gif.png"},
      {"/", "a.gif", "/a.gif.png"},
      {"out", "../a.gif", std::nullopt},
      {"out", "pics/../../a.gif", std::nullopt},
      {"out", "pics/..x/a.gif", "out/pics/..x/a.gif.png"},
      {"out", "./", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(vistaro::batch_picture_path(c.out, c.input), c.picture) << c.input;
}

TEST(BatchPicturePath, AFolderTakesTheNamesThatEndInGifInAnyCase) {
  EXPECT_TRUE(vistaro::is_gif_name("a.gif"));
  EXPECT_TRUE(vistaro::is_gif_name("A.GIF"));
  EXPECT_TRUE(vistaro::is_gif_name("x.y.Gif"));
  EXPECT_FALSE(vistaro::is_gif_name(".gif"));
  EXPECT_FALSE(vistaro::is_gif_name("a.gif.png"));
  EXPECT_FALSE(vistaro::is_gif_name("agif"));
}

TEST(RecordFile, EveryControlCharacterOfAFieldIsEscaped) {
  EXPECT_EQ(frontend::escaped_field("plain name.gif"), "plain name.gif");
  EXPECT_EQ(frontend::escaped_field("a\tb\nc\\d\re"), "a\\tb\\nc\\\\d\\re");
  EXPECT_EQ(frontend::escaped_field("\x1b]2;PWN\a"), "\\e]2;PWN\\x07");
  EXPECT_EQ(frontend::escaped_field("del\x7f"), "del\\x7F");
  EXPECT_EQ(frontend::escaped_field("caf\xc3\xa9"), "caf\xc3\xa9");  // UTF-8 stays as it is
  // A C1 control, as UTF-8 or as one byte, would work a terminal that shows
  // the file; a byte that is not UTF-8 is written as its value.
  EXPECT_EQ(frontend::escaped_field("csi\xc2\x9b"
                                    "2J"),
            "csi\\xC2\\x9B2J");
  EXPECT_EQ(frontend::escaped_field("raw\x9b\\"), "raw\\x9B\\\\");
}

TEST(RecordFile, ManyProcessesAppendingAtOnceLoseAndMixNoLine) {
  harness::TempDir dir;
  const std::string path = dir.at("batch.tsv");
  constexpr int kProcesses = 16, kLines = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      frontend::RecordFile file;
      if (!file.open(path, "# header\n").empty()) _exit(1);
      // Lines longer than a pipe's atomic write, so that mixing would show.
      const std::string filler(5000, char('a' + p));
      for (int i = 0; i < kLines; ++i)
        if (!file.append(std::to_string(p) + "\t" + std::to_string(i) + "\t" + filler + "\n").empty()) _exit(1);
      _exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  }
  std::istringstream in(read_file(path));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "# header");
  std::map<int, int> next;  // each process's lines in its order
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    const int p = std::stoi(line.substr(0, line.find('\t')));
    ASSERT_GE(p, 0);
    ASSERT_LT(p, kProcesses);
    EXPECT_EQ(line, std::to_string(p) + "\t" + std::to_string(next[p]++) + "\t" + std::string(5000, char('a' + p)));
  }
  EXPECT_EQ(count, kProcesses * kLines);
}

TEST(RecordFile, ALineCutShortBeforeIsEndedAndAPlantedFileIsRefused) {
  harness::TempDir dir;
  const std::string path = dir.write("batch.tsv", "# header\ncut-sho");
  frontend::RecordFile file;
  ASSERT_EQ(file.open(path, "# header\n"), "");
  ASSERT_EQ(file.append("next\n"), "");
  EXPECT_EQ(read_file(path), "# header\ncut-sho\nnext\n");

  // A FIFO or a link in its place: refused at once, nothing followed.
  const std::string fifo = dir.fifo("fifo.tsv");
  frontend::RecordFile at_fifo;
  EXPECT_NE(at_fifo.open(fifo, "# header\n"), "");
  const std::string target = dir.write("elsewhere", "keep");
  fs::create_symlink(target, dir.at("link.tsv"));
  frontend::RecordFile at_link;
  EXPECT_NE(at_link.open(dir.at("link.tsv"), "# header\n"), "");
  EXPECT_EQ(read_file(target), "keep");
}

// A folder with each kind of input a batch meets.
class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.at("pics/sub"));
    for (const char* name : {"plasma.gif", "sunset.gif", "wheel.gif"})
      fs::copy_file(samples_dir() + "/" + name, dir_.at(std::string("pics/") + name));
    fs::copy_file(samples_dir() + "/plasma.gif", dir_.at("pics/sub/AGAIN.GIF"));
    // Cut inside the first image's data: the viewer's read error.
    const std::string sunset = read_file(samples_dir() + "/sunset.gif");
    dir_.write("pics/sub/cut.gif", sunset.substr(0, 1000));
    dir_.write("pics/notes.txt", "not a picture");
  }
  std::string at(const std::string& relative) const { return dir_.at(relative); }
  harness::TempDir dir_;
};

TEST_F(BatchRun, EachInputHasItsPictureOrItsFailureRecorded) {
  const Ended run = run_vistaro(dir_.path(), {"--batch=out", "pics", "missing.gif"});
  EXPECT_EQ(run.status, 1) << run.err;
  const auto last = by_input(records(at("out/batch.tsv")));
  ASSERT_EQ(last.size(), 6u);
  // The modes and sizes the README gives for the samples.
  struct Shown {
    std::string input, mode, size;
    uint32_t width, height;
  } shown[] = {
      {"pics/plasma.gif", "13h", "320x200", 320, 200},
      {"pics/sunset.gif", "105h", "1024x768", 1024, 768},
      {"pics/wheel.gif", "101h", "640x480", 640, 480},
      {"pics/sub/AGAIN.GIF", "13h", "320x200", 320, 200},
  };
  for (const auto& s : shown) {
    ASSERT_EQ(last.count(s.input), 1u) << s.input;
    const auto& row = last.at(s.input);
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[1], "shown") << s.input;
    EXPECT_EQ(row[2], "");
    EXPECT_EQ(row[3], s.mode);
    EXPECT_EQ(row[4], s.size);
    EXPECT_EQ(row[5], "out/" + s.input + ".png");
    EXPECT_EQ(png_size(at(row[5])), std::make_pair(s.width, s.height)) << s.input;
  }
  EXPECT_EQ(last.at("pics/sub/cut.gif")[1], "failed");
  EXPECT_EQ(last.at("pics/sub/cut.gif")[2], "\\x07*** Unexpected end of file, or disk read error! ***");
  EXPECT_FALSE(fs::exists(at("out/pics/sub/cut.gif.png")));
  EXPECT_EQ(last.at("missing.gif")[1], "failed");
  EXPECT_EQ(last.at("missing.gif")[2], "No such file or directory");
  EXPECT_EQ(last.count("pics/notes.txt"), 0u);  // a folder's walk takes GIF files only
  // Each failure named on standard error with its input.
  EXPECT_NE(run.err.find("vistaro: pics/sub/cut.gif: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("vistaro: missing.gif: No such file or directory"), std::string::npos) << run.err;
}

TEST_F(BatchRun, APictureIsTheScreenAnOrdinaryRunSaves) {
  ASSERT_EQ(run_vistaro(dir_.path(), {"--batch=out", "pics/sunset.gif"}).status, 0);
  const Ended ordinary =
      run_vistaro(dir_.path(), {"--display=none", "--clock=virtual", "--snapshot=shots", "pics/sunset.gif"});
  ASSERT_EQ(ordinary.status, 0) << ordinary.err;
  EXPECT_EQ(read_file(at("out/pics/sunset.gif.png")), read_file(at("shots/0001.png")));
}

TEST_F(BatchRun, ASecondRunSkipsWhatIsShownReplacesNothingAndTriesTheFailuresAgain) {
  // A file of someone else's where one picture would go.
  fs::create_directories(at("out/pics"));
  std::ofstream(at("out/pics/wheel.gif.png")) << "mine";
  ASSERT_EQ(run_vistaro(dir_.path(), {"--batch=out", "pics"}).status, 1);
  EXPECT_EQ(read_file(at("out/pics/wheel.gif.png")), "mine");
  struct stat before {};
  ASSERT_EQ(stat(at("out/pics/plasma.gif.png").c_str(), &before), 0);

  const Ended second = run_vistaro(dir_.path(), {"--batch=out", "pics"});
  EXPECT_EQ(second.status, 1);  // cut.gif fails again
  const auto rows = records(at("out/batch.tsv"));
  ASSERT_EQ(rows.size(), 10u);  // five inputs, twice
  const std::vector<std::vector<std::string>> second_run(rows.begin() + 5, rows.end());
  for (const auto& row : second_run) EXPECT_EQ(row[1], row[0] == "pics/sub/cut.gif" ? "failed" : "skipped") << row[0];
  EXPECT_EQ(read_file(at("out/pics/wheel.gif.png")), "mine");
  struct stat after {};
  ASSERT_EQ(stat(at("out/pics/plasma.gif.png").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // Every input shown (or shown before): status 0.
  fs::remove(at("pics/sub/cut.gif"));
  EXPECT_EQ(run_vistaro(dir_.path(), {"--batch=out", "pics"}).status, 0);
}

TEST_F(BatchRun, AnInputOutsideTheOutputFolderOrWithControlCharactersIsHandledSafely) {
  fs::copy_file(samples_dir() + "/plasma.gif", at("pics/odd\tname\x1b[2J.gif"));
  fs::create_directories(at("work"));
  const Ended run = run_vistaro(at("work"), {"--batch=out", "../pics/plasma.gif", "../pics/odd\tname\x1b[2J.gif"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "a raw escape reached standard error";
  const std::string tsv = read_file(at("work/out/batch.tsv"));
  EXPECT_EQ(tsv.find('\x1b'), std::string::npos);
  const auto last = by_input(records(at("work/out/batch.tsv")));
  ASSERT_EQ(last.count("../pics/odd\\tname\\e[2J.gif"), 1u) << tsv;
  EXPECT_EQ(last.at("../pics/plasma.gif")[1], "failed");
  EXPECT_EQ(std::distance(fs::directory_iterator(at("work/out")), fs::directory_iterator()), 1) << "only batch.tsv";

  // From the folder above, the same names have their place.
  EXPECT_EQ(run_vistaro(dir_.path(), {"--batch=out", "pics/odd\tname\x1b[2J.gif"}).status, 0);
  EXPECT_TRUE(fs::exists(at("out/pics/odd\tname\x1b[2J.gif.png")));
}

TEST_F(BatchRun, OptionsThatCannotComeWithABatchAreRefused) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--batch=out"},
           {"--batch=out", "--snapshot=s", "pics"},
           {"--batch=out", "--display=window", "pics"},
           {"--batch=out", "--command-line=x.gif"},
       }) {
    const Ended run = run_vistaro(dir_.path(), args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_NE(run.err.find("--batch"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(at("out")));
}

TEST_F(BatchRun, ARunThatEndsItsWorkerFailsThatInputAloneAndTheBatchGoesOn) {
  // On the real clock each input waits for its beep, so the worker is busy
  // with one input or between two when it is killed: either way that input,
  // and only it, fails with the signal.
  constexpr int kCopies = 40;
  fs::create_directories(at("many"));
  for (int i = 0; i < kCopies; ++i)
    fs::create_hard_link(samples_dir() + "/plasma.gif", at("many/p" + std::to_string(i) + ".gif"));
  frontend_test::Child child({frontend_test::vistaro_binary(), "--batch=out", "--clock=real", "many"}, {}, dir_.path(),
                             at(".out"), at(".err"));
  auto worker = [&] {
    std::istringstream children(
        read_file("/proc/" + std::to_string(child.pid()) + "/task/" + std::to_string(child.pid()) + "/children"));
    pid_t pid = 0;
    children >> pid;
    return pid;
  };
  ASSERT_TRUE(frontend_test::eventually([&] { return records(at("out/batch.tsv")).size() >= 2 && worker() > 0; }, 60));
  const pid_t killed = worker();
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  int status = -1;
  ASSERT_TRUE(child.wait(&status, 120));
  EXPECT_EQ(status, 1);
  const auto last = by_input(records(at("out/batch.tsv")));
  EXPECT_EQ(last.size(), size_t(kCopies));
  int failed = 0;
  for (const auto& [input, row] : last) {
    if (row[1] == "failed") {
      ++failed;
      EXPECT_EQ(row[2], "the run ended by signal 9 (Killed)") << input;
    } else {
      EXPECT_EQ(row[1], "shown") << input;
    }
  }
  EXPECT_EQ(failed, 1);
}

TEST_F(BatchRun, AStopEndsTheBatchAndTheNextRunGoesOnWhereItStopped) {
  // On the real clock each input waits for its beep, so the stop comes
  // while the batch is under way (or, on a slow machine, after its end:
  // both are allowed for).
  constexpr int kCopies = 100;
  fs::create_directories(at("many"));
  for (int i = 0; i < kCopies; ++i)
    fs::create_hard_link(samples_dir() + "/plasma.gif", at("many/p" + std::to_string(i) + ".gif"));
  frontend_test::Child child({frontend_test::vistaro_binary(), "--batch=out", "--clock=real", "many"}, {}, dir_.path(),
                             at(".out"), at(".err"));
  ASSERT_TRUE(frontend_test::eventually(
      [&] { return fs::exists(at("out/batch.tsv")) && records(at("out/batch.tsv")).size() > 0; }, 60));
  kill(child.pid(), SIGTERM);
  int status = -1;
  ASSERT_TRUE(child.wait(&status, 60));
  const auto first = records(at("out/batch.tsv"));
  EXPECT_TRUE(status == 128 + SIGTERM || (status == 0 && first.size() == kCopies)) << status;
  // Whatever was recorded was shown, and nothing half-written is left.
  for (const auto& row : first) {
    EXPECT_EQ(row[1], "shown") << row[0];
    EXPECT_EQ(png_size(at(row[5])), std::make_pair(320u, 200u)) << row[0];
  }
  for (const auto& entry : fs::directory_iterator(at("out/many")))
    EXPECT_EQ(entry.path().extension(), ".png") << entry.path();

  ASSERT_EQ(run_vistaro(dir_.path(), {"--batch=out", "many"}).status, 0);
  const auto all = records(at("out/batch.tsv"));
  std::map<std::string, int> shown;
  for (const auto& row : all)
    if (row[1] == "shown") ++shown[row[0]];
  EXPECT_EQ(shown.size(), size_t(kCopies));
  for (const auto& [input, times] : shown) EXPECT_EQ(times, 1) << input;
}

}  // namespace
