#include "app/batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "frontend/fd_io.h"
#include "frontend/none_host.h"
#include "frontend/picture_host.h"
#include "frontend/printable_text.h"
#include "frontend/record_file.h"
#include "pc/machine.h"
#include "viewer/driver/driver.h"

namespace vistaro {
namespace {

constexpr const char* kRecordsName = "batch.tsv";
constexpr const char* kRecordsHeader = "# input\tstatus\tmessage\tmode\tsize\tpicture\n";
// The drive whose root holds the one file of a run.
constexpr char kInputDrive = 'D';

// The first of SIGINT, SIGTERM and SIGHUP that came, and the run it is passed
// on to (a run ends at a stop as the program does at a user break).
volatile sig_atomic_t stop_signal = 0;
volatile pid_t running_child = 0;

void on_stop_signal(int signal_number) {
  if (stop_signal == 0) stop_signal = signal_number;
  if (running_child > 0) kill(running_child, signal_number);
}

// The stop signals go to the batch while it lives; one ignored at start
// (nohup) stays ignored.
class BatchStopSignals {
 public:
  BatchStopSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i) {
      struct sigaction old {};
      sigaction(kSignals[i], nullptr, &old);
      if (old.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = on_stop_signal;
      sigemptyset(&action.sa_mask);
      sigaction(kSignals[i], &action, &old_[i]);
      installed_[i] = true;
    }
    // A worker that died leaves a closed pipe: the write says so, no signal.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_pipe_);
  }
  ~BatchStopSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i)
      if (installed_[i]) sigaction(kSignals[i], &old_[i], nullptr);
    sigaction(SIGPIPE, &old_pipe_, nullptr);
  }
  BatchStopSignals(const BatchStopSignals&) = delete;
  BatchStopSignals& operator=(const BatchStopSignals&) = delete;

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> old_{};
  std::array<bool, 3> installed_{};
  struct sigaction old_pipe_ {};
};

// What a run sends back to the batch through a pipe.
struct RunReport {
  int32_t status = 0;
  uint8_t taken = 0;    // a graphics screen was met
  uint8_t written = 0;  // and saved
  uint8_t existed = 0;  // its name was taken meanwhile
  uint16_t mode = 0, width = 0, height = 0;
  char message[1024] = "";
};

// The last line of the program's output that holds more than blanks.
std::string last_line(const std::string& output) {
  size_t end = output.size();
  while (end > 0) {
    while (end > 0 && (output[end - 1] == '\n' || output[end - 1] == '\r')) --end;
    size_t begin = output.rfind('\n', end == 0 ? 0 : end - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    const std::string line = output.substr(begin, end - begin);
    if (line.find_first_not_of(" \t") != std::string::npos) return line;
    end = begin;
  }
  return {};
}

// Everything a descriptor holds, from its start.
std::string read_whole(int fd) {
  std::string text;
  if (lseek(fd, 0, SEEK_SET) != 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// One run of the program in this process, from its start state on a new
// machine, its one file on a drive of its own; its output goes to
// `output_fd` (emptied first) and is kept to say why it failed.
RunReport run_here(const HostOptions& options, const std::string& file, const std::string& picture, int input_fd,
                   int output_fd) {
  RunReport report;
  std::string message;
  if (ftruncate(output_fd, 0) != 0 || lseek(output_fd, 0, SEEK_SET) != 0) message = std::strerror(errno);
  try {
    reset_program_state();
    pc::MachineConfig config = options.machine;
    if (!options.clock_given) config.virtual_clock = true;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    config.file_drives[kInputDrive] = {ec ? file : absolute.string()};
    auto host =
        std::make_unique<frontend::PictureHost>(std::make_unique<frontend::NoneHost>(input_fd, output_fd), picture);
    {
      pc::Machine machine(config, *host);
      report.status = machine.run(vistaro_main, {"VISTARO", std::string(1, kInputDrive) + ":\\*.*"});
    }
    report.taken = host->taken();
    report.written = host->written().ok;
    report.existed = host->written().existed;
    report.mode = host->mode();
    report.width = host->width();
    report.height = host->height();
    if (report.taken && !report.written && !report.existed)
      message = "cannot write " + picture + ": " + host->written().error;
  } catch (const std::bad_alloc&) {
    report.status = 1;
    message = "vistaro: out of memory";
  } catch (const pc::HostFailure& failure) {
    report.status = pc::kHostFailureStatus;
    message = failure.message;
  }
  if (message.empty()) message = last_line(read_whole(output_fd));
  std::snprintf(report.message, sizeof report.message, "%s", message.c_str());
  return report;
}

bool read_all(int fd, void* bytes, size_t count) {
  auto* at = static_cast<char*>(bytes);
  while (count > 0) {
    const ssize_t n = read(fd, at, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool write_text(int fd, const std::string& text) {
  const auto size = static_cast<uint32_t>(text.size());
  return frontend::write_all(fd, &size, sizeof size) && frontend::write_all(fd, text);
}

bool read_text(int fd, std::string* text) {
  uint32_t size = 0;
  if (!read_all(fd, &size, sizeof size)) return false;
  text->resize(size);
  return read_all(fd, text->data(), size);
}

// The child process that runs the inputs one after another, each from the
// program's start state on a new machine (reset_program_state and a new
// pc::Machine: what a new process would start from, without its cost). A
// run that crashes it ends that input alone: the batch records it and starts
// a new worker for the inputs after it. A worker ends after a number of
// runs, so that memory one file kept cannot add up.
class Worker {
 public:
  explicit Worker(const HostOptions& options) : options_(options) {}
  ~Worker() { finish(); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // What running `file` gave; nothing when the worker ended during the run
  // (or could not be started), with its wait status in *ended (-1: never
  // started, errno in *error).
  std::optional<RunReport> run(const std::string& file, const std::string& picture, int* ended, int* error) {
    *ended = -1;
    *error = 0;
    if (runs_ == kRunsPerWorker) finish();
    if (pid_ == 0 && !start(error)) return std::nullopt;
    ++runs_;
    RunReport report;
    if (write_text(jobs_fd_, file) && write_text(jobs_fd_, picture) && read_all(reports_fd_, &report, sizeof report))
      return report;
    *ended = finish();
    return std::nullopt;
  }

 private:
  static constexpr uint32_t kRunsPerWorker = 1000;

  bool start(int* error) {
    int jobs[2], reports[2];
    if (pipe2(jobs, O_CLOEXEC) != 0) {
      *error = errno;
      return false;
    }
    if (pipe2(reports, O_CLOEXEC) != 0) {
      *error = errno;
      close(jobs[0]);
      close(jobs[1]);
      return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
      *error = errno;
      for (const int fd : {jobs[0], jobs[1], reports[0], reports[1]}) close(fd);
      return false;
    }
    if (pid == 0) {
      close(jobs[1]);
      close(reports[0]);
      serve(jobs[0], reports[1]);
    }
    close(jobs[0]);
    close(reports[1]);
    pid_ = pid;
    running_child = pid;
    jobs_fd_ = jobs[1];
    reports_fd_ = reports[0];
    runs_ = 0;
    if (stop_signal != 0) kill(pid, stop_signal);  // it came between the fork and now
    return true;
  }

  // The worker's loop: a job (the file, the picture's path), its report, until
  // the batch closes the jobs.
  [[noreturn]] void serve(int jobs_fd, int reports_fd) {
    const int input_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int output_fd = memfd_create("vistaro-output", MFD_CLOEXEC);
    if (output_fd < 0) output_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string file, picture;
    while (read_text(jobs_fd, &file) && read_text(jobs_fd, &picture)) {
      const RunReport report = run_here(options_, file, picture, input_fd, output_fd);
      if (!frontend::write_all(reports_fd, &report, sizeof report)) break;
    }
    _exit(0);
  }

  // Ends the worker: its jobs closed, its end waited for. Its wait status.
  int finish() {
    if (pid_ == 0) return -1;
    close(jobs_fd_);
    close(reports_fd_);
    int raw = 0;
    while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    running_child = 0;
    return raw;
  }

  const HostOptions& options_;
  pid_t pid_ = 0;
  int jobs_fd_ = -1;
  int reports_fd_ = -1;
  uint32_t runs_ = 0;
};

// One input's line of the batch's records.
struct Record {
  explicit Record(std::string of) : input(std::move(of)) {}
  std::string input;
  std::string status;  // shown, skipped or failed
  std::string message;
  std::string mode;
  std::string size;
  std::string picture;
};

std::string record_line(const Record& r) {
  using frontend::escaped_field;
  return escaped_field(r.input) + "\t" + r.status + "\t" + escaped_field(r.message) + "\t" + r.mode + "\t" + r.size +
         "\t" + escaped_field(r.picture) + "\n";
}

class Batch {
 public:
  explicit Batch(const HostOptions& options) : options_(options), out_(options.batch_dir) {
    while (out_.size() > 1 && out_.back() == '/') out_.pop_back();
  }

  // Makes OUT and opens its records; false with the reason on stderr.
  bool start() {
    std::error_code ec;
    std::filesystem::create_directories(out_, ec);
    if (ec) {
      std::fprintf(stderr, "vistaro: cannot create the batch folder %s: %s\n", frontend::printable(out_).c_str(),
                   ec.message().c_str());
      return false;
    }
    const std::string path = out_ + "/" + kRecordsName;
    if (const std::string error = records_.open(path, kRecordsHeader); !error.empty()) {
      std::fprintf(stderr, "vistaro: cannot add to %s: %s\n", frontend::printable(path).c_str(), error.c_str());
      return false;
    }
    return true;
  }

  // A command-line argument: a file, or a folder to walk.
  void argument(const std::string& argument) {
    struct stat st {};
    if (stat(argument.c_str(), &st) != 0) {
      fail(Record(argument), std::strerror(errno));
    } else if (S_ISDIR(st.st_mode)) {
      walk(argument);
    } else if (S_ISREG(st.st_mode)) {
      show(argument);
    } else {
      fail(Record(argument), "not a regular file or a folder");
    }
  }

  bool stopped() const { return stop_signal != 0; }

  int status() const {
    if (stop_signal != 0) return 128 + stop_signal;
    return failed_ > 0 ? 1 : 0;
  }

 private:
  // The GIF files below `folder`, depth first, each folder as the file
  // system lists it: nothing is gathered, so the first picture comes at once
  // and a folder of any size costs the same memory.
  void walk(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct Open {
      DIR* dir;
      std::string path;
    };
    std::vector<Open> stack;
    auto enter = [&](const std::string& path) {
      DIR* dir = opendir(path.c_str());
      if (dir == nullptr)
        fail(Record(path), std::string("cannot read the folder: ") + std::strerror(errno));
      else
        stack.push_back({dir, path});
    };
    enter(folder);
    while (!stack.empty() && !stopped()) {
      errno = 0;
      const dirent* entry = readdir(stack.back().dir);
      if (entry == nullptr) {
        if (errno != 0) fail(Record(stack.back().path), std::string("cannot read the folder: ") + std::strerror(errno));
        closedir(stack.back().dir);
        stack.pop_back();
        continue;
      }
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      const std::string path = (stack.back().path == "/" ? "" : stack.back().path) + "/" + name;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (fstatat(dirfd(stack.back().dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
          type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_FIFO;
      }
      if (type == DT_DIR) {
        enter(path);
        continue;
      }
      if (!is_gif_name(name)) continue;
      struct stat st {};
      if (type == DT_REG || (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)))
        show(path);
      else
        fail(Record(path), "not a regular file");
    }
    for (const Open& open : stack) closedir(open.dir);
  }

  void show(const std::string& input) {
    Record record(input);
    const std::optional<std::string> picture = batch_picture_path(out_, input);
    if (!picture) {
      fail(record, "a path with a .. component has no place below the batch folder");
      return;
    }
    record.picture = *picture;
    struct stat st {};
    if (lstat(picture->c_str(), &st) == 0) {
      skip(record, "the picture exists");
      return;
    }
    if (const std::string error = make_folders_for(*picture); !error.empty()) {
      record.picture.clear();
      fail(record, error);
      return;
    }
    run(record);
  }

  // The folders between OUT and the picture, made where missing; a link or a
  // file in their place is refused rather than followed.
  std::string make_folders_for(const std::string& picture) {
    const std::string folder = picture.substr(0, picture.rfind('/'));
    if (folder == made_folder_) return {};
    size_t at = out_.size();
    while (at < folder.size()) {
      at = folder.find('/', at + 1);
      if (at == std::string::npos) at = folder.size();
      const std::string part = folder.substr(0, at);
      if (mkdir(part.c_str(), 0777) == 0) continue;
      const int error = errno;
      struct stat st {};
      if (error != EEXIST) return "cannot create the folder " + part + ": " + std::strerror(error);
      if (lstat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return part + " is there and is not a folder";
    }
    made_folder_ = folder;
    return {};
  }

  void run(Record record) {
    int ended = -1, error = 0;
    std::optional<RunReport> ran = worker_.run(record.input, record.picture, &ended, &error);
    if (!ran) {
      record.picture.clear();
      if (stopped()) return;  // stopped: left for the next run
      if (ended == -1)
        fail(record, std::string("cannot start the run: ") + std::strerror(error));
      else if (WIFSIGNALED(ended))
        fail(record,
             "the run ended by signal " + std::to_string(WTERMSIG(ended)) + " (" + strsignal(WTERMSIG(ended)) + ")");
      else
        fail(record, "the run ended with status " + std::to_string(WEXITSTATUS(ended)) + " and said nothing");
      return;
    }
    RunReport& report = *ran;
    report.message[sizeof report.message - 1] = '\0';
    if (report.taken) {
      char mode[16], size[32];
      std::snprintf(mode, sizeof mode, "%Xh", static_cast<unsigned>(report.mode));
      std::snprintf(size, sizeof size, "%ux%u", static_cast<unsigned>(report.width),
                    static_cast<unsigned>(report.height));
      record.mode = mode;
      record.size = size;
    }
    if (report.existed) {
      skip(record, "the picture was saved meanwhile by another run");
      return;
    }
    if (!report.written) record.picture.clear();
    if (report.written && report.status == 0) {
      record.status = "shown";
      ++shown_;
      add(record);
      return;
    }
    if (stopped() && !report.written) return;  // stopped: left for the next run
    std::string message = report.message;
    if (message.empty())
      message =
          report.status == 0 ? "no picture was shown" : "the run ended with status " + std::to_string(report.status);
    fail(record, message);
  }

  void skip(Record record, const std::string& why) {
    record.status = "skipped";
    record.message = why;
    ++skipped_;
    add(record);
  }

  void fail(Record record, const std::string& why) {
    record.status = "failed";
    record.message = why;
    ++failed_;
    std::fprintf(stderr, "vistaro: %s: %s\n", frontend::printable(record.input).c_str(),
                 frontend::printable(why).c_str());
    add(record);
  }

  void add(const Record& record) {
    if (const std::string error = records_.append(record_line(record)); !error.empty()) {
      std::fprintf(stderr, "vistaro: cannot add %s to %s/%s: %s\n", frontend::printable(record.input).c_str(),
                   frontend::printable(out_).c_str(), kRecordsName, error.c_str());
      ++failed_;
    }
  }

  const HostOptions& options_;
  std::string out_;
  Worker worker_{options_};
  frontend::RecordFile records_;
  std::string made_folder_;
  uint64_t shown_ = 0, skipped_ = 0, failed_ = 0;
};

}  // namespace

std::optional<std::string> batch_picture_path(const std::string& out, const std::string& input) {
  std::string relative;
  size_t at = 0;
  while (at <= input.size()) {
    size_t end = input.find('/', at);
    if (end == std::string::npos) end = input.size();
    const std::string_view part(input.data() + at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    relative += "/";
    relative += part;
  }
  if (relative.empty()) return std::nullopt;
  std::string folder = out;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") folder.clear();
  return folder + relative + ".png";
}

bool is_gif_name(std::string_view name) {
  return name.size() > 4 && strncasecmp(name.data() + name.size() - 4, ".gif", 4) == 0;
}

int run_batch(const HostOptions& options) {
  BatchStopSignals signals;
  Batch batch(options);
  if (!batch.start()) return 1;
  for (const std::string& argument : options.batch_inputs) {
    if (batch.stopped()) break;
    batch.argument(argument);
  }
  return batch.status();
}

}  // namespace vistaro
