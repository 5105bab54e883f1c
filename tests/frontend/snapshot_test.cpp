// The PNG snapshots of the screen, read back with libpng, and the host that
// writes one at each pause with a changed screen.
#include "frontend/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/screenshot.h"
#include "frontend/snapshot_host.h"
#include "support/pc_video_test_support.h"
#include "support/temp_dir.h"

namespace {

using pc_video_test::Bios;
namespace fs = std::filesystem;

// What read_png decoded from one file, copied out so that it outlives libpng's own structures. The
// defaults stand for "not found": width 0 and no rows after a failed read, and a phys_unit of -1,
// which no pHYs chunk gives, so a missing chunk can't pass for PNG_RESOLUTION_UNKNOWN (0).
struct Png {
  uint32_t width = 0, height = 0;
  int bit_depth = 0, color_type = 0;
  std::vector<png_color> palette;
  bool has_phys = false;
  png_uint_32 phys_x = 0, phys_y = 0;
  int phys_unit = -1;
  std::vector<std::vector<uint8_t>> rows;
};

// The file's bytes and how far libpng has read them. `at` stays at or below bytes.size(), which
// read_from_memory relies on when it subtracts the two.
struct Reader {
  std::vector<uint8_t> bytes;
  size_t at = 0;
};

// libpng's read callback: it must deliver exactly `count` bytes or not return at all. On a short
// file png_error jumps back to the setjmp in read_png, so the copy below runs only when the bytes
// are there.
void read_from_memory(png_structp png, png_bytep out, size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->bytes.size() - reader->at < count) png_error(png, "truncated");
  std::memcpy(out, reader->bytes.data() + reader->at, count);
  reader->at += count;
}

// Loads the whole file into memory, then has libpng decode it through read_from_memory. A failure
// is recorded with ADD_FAILURE, which does not end the test, and an empty Png comes back; callers
// therefore assert the size of rows or palette, or use at(), before they index into them.
Png read_png(const std::string& path) {
  Png out;
  Reader reader;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    uint8_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
      reader.bytes.insert(reader.bytes.end(), chunk, chunk + n);
    std::fclose(file);
  } else {
    ADD_FAILURE() << "cannot open " << path;
    return out;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Errors inside the libpng calls below land here. The result is a fresh Png, not `out`, which
  // may be half filled by then.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ADD_FAILURE() << "libpng could not read " << path;
    return Png{};
  }
  png_set_read_fn(png, &reader, read_from_memory);
  // IDENTITY asks for no conversion, so the rows keep the stored palette indexes instead of RGB
  // values; the tests compare these with the bytes they put in video memory.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bit_depth = png_get_bit_depth(png, info);
  out.color_type = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  // The palette belongs to `info` and goes with it in png_destroy_read_struct, so the entries are
  // copied. The same holds for the rows below.
  if (png_get_PLTE(png, info, &palette, &entries)) out.palette.assign(palette, palette + entries);
  out.has_phys = png_get_pHYs(png, info, &out.phys_x, &out.phys_y, &out.phys_unit) != 0;
  png_bytepp rows = png_get_rows(png, info);
  // Copies `width` bytes of each row, which is one byte per pixel as in an 8-bit palette picture.
  for (uint32_t y = 0; y < out.height; ++y) out.rows.emplace_back(rows[y], rows[y] + out.width);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

using TempFolder = harness::TempDir;

// The names directly in `folder`, with links and folders among them. A directory iterator gives no
// fixed order, so they are sorted to compare with a literal list.
std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets one DAC register the way a program does: the triple goes into the program's data segment at
// 4000h, then INT 10h function 1012h gets the first register, a count of 1 and that address. The
// components are 6-bit values, 0 to 3Fh.
void set_dac_entry(Bios& bios, uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* table = program_data(0x4000);
  table[0] = r;
  table[1] = g;
  table[2] = b;
  bios.call(0x1012, index, 1, 0x4000, pc::kProgramDataSegment);
}

TEST(Snapshot, Mode13hPictureWithPaletteAndTallPixels) {
  Bios bios;
  bios.set_mode(0x13);
  set_dac_entry(bios, 1, 0x3F, 0x2A, 0x15);
  set_dac_entry(bios, 200, 0x01, 0x10, 0x20);
  uint8_t* screen = window_span(0xA000);
  // Each pixel is its row plus its column, modulo 256, so a shifted or swapped row shows: (20, 10)
  // holds 30 and (200, 150) holds 350 - 256 = 94.
  for (uint32_t i = 0; i < 64000; ++i) screen[i] = static_cast<uint8_t>((i / 320 + i % 320) & 0xFF);
  // The first and last pixels are set after the fill, which would otherwise leave 0 and 518 & FFh
  // = 6 there.
  screen[0] = 1;
  screen[199 * 320 + 319] = 200;
  TempFolder folder;
  std::string error;
  // The braces give the folder, the name's prefix, and the first and last number to try; 1 to 1
  // allows a-0001.png and no other name.
  const frontend::PngWrite written = frontend::write_png_snapshot(bios.adapter(), {folder.path(), "a-", 1, 1});
  ASSERT_TRUE(written.ok) << written.error;
  const Png png = read_png(folder.at("a-0001.png"));
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 256u);
  // (v << 2) | (v >> 4): 3Fh -> FFh, 2Ah -> AAh, 15h -> 55h, 01h -> 04h,
  // 10h -> 41h, 20h -> 82h; entry 0 of the default table is black.
  EXPECT_EQ(png.palette[1].red, 0xFF);
  EXPECT_EQ(png.palette[1].green, 0xAA);
  EXPECT_EQ(png.palette[1].blue, 0x55);
  EXPECT_EQ(png.palette[200].red, 0x04);
  EXPECT_EQ(png.palette[200].green, 0x41);
  EXPECT_EQ(png.palette[200].blue, 0x82);
  EXPECT_EQ(png.palette[0].red, 0x00);
  EXPECT_EQ(png.palette[15].green, 0xFF);  // default white
  EXPECT_EQ(png.palette[6].green, 0x55);   // default brown: 15h green
  // 5:6 pixels: 6 across and 5 down per unit.
  EXPECT_TRUE(png.has_phys);
  // A pixel is 4/320 wide and 3/200 tall on 4:3 glass, which is 5:6. pHYs counts pixels per unit,
  // so the narrower direction has the larger number. With the unit unknown, the two numbers state
  // a ratio and no physical size.
  EXPECT_EQ(png.phys_x, 6u);
  EXPECT_EQ(png.phys_y, 5u);
  EXPECT_EQ(png.phys_unit, PNG_RESOLUTION_UNKNOWN);
  ASSERT_EQ(png.rows.size(), 200u);
  EXPECT_EQ(png.rows[0][0], 1);
  EXPECT_EQ(png.rows[199][319], 200);
  EXPECT_EQ(png.rows[10][20], 30);
  EXPECT_EQ(png.rows[150][200], (150 + 200) & 0xFF);
}

TEST(Snapshot, VesaModeRowsComeFromBytesPerLine) {
  // 100 x 50 visible, 128 bytes per line: row y starts at y * 128.
  Bios bios(pc_video_test::card_with_record(pc::packed_mode_record(100, 50, 128)));
  // AL = 4Fh says the VBE function is supported and AH = 0 that it succeeded.
  ASSERT_EQ(bios.set_vbe_mode(0x120).x.ax, 0x004F);
  uint8_t* memory = window_span(0xA000);
  memory[0] = 7;
  memory[99] = 8;
  memory[100] = 9;  // past the visible row: not in the picture
  // The first pixel of row 1. Were rows taken as 100 bytes apart, the 9 at offset 100 would appear
  // there instead of this 10.
  memory[128] = 10;
  memory[49 * 128 + 99] = 11;
  TempFolder folder;
  std::string error;
  const frontend::PngWrite written = frontend::write_png_snapshot(bios.adapter(), {folder.path(), "b-", 1, 1});
  ASSERT_TRUE(written.ok) << written.error;
  const Png png = read_png(folder.at("b-0001.png"));
  EXPECT_EQ(png.width, 100u);
  EXPECT_EQ(png.height, 50u);
  // Across the 4:3 glass a pixel is 4/100 wide and 3/50 tall, 2:3: three
  // pixels per unit across, two down.
  EXPECT_EQ(png.phys_x, 3u);
  EXPECT_EQ(png.phys_y, 2u);
  ASSERT_EQ(png.rows.size(), 50u);
  EXPECT_EQ(png.rows[0][0], 7);
  EXPECT_EQ(png.rows[0][99], 8);
  EXPECT_EQ(png.rows[1][0], 10);
  EXPECT_EQ(png.rows[49][99], 11);
}

// A 640 x 480 picture takes 307,200 bytes, far more than the 64 KB window shows at once, so the
// snapshot has to reach banks other than the first.
TEST(Snapshot, PixelsInLaterBanksAppear) {
  Bios bios;
  bios.set_vbe_mode(0x101);
  // (0, 200) of 640 bytes per line is linear 128,000: bank 1, offset 62,464.
  bios.set_window(0, 1);
  // The window now shows bank 1, so this offset counts from linear 65,536: 65,536 + 62,464 =
  // 128,000.
  window_span(0xA000)[62464] = 42;
  TempFolder folder;
  std::string error;
  const frontend::PngWrite written = frontend::write_png_snapshot(bios.adapter(), {folder.path(), "c-", 1, 1});
  ASSERT_TRUE(written.ok) << written.error;
  const Png png = read_png(folder.at("c-0001.png"));
  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 480u);
  ASSERT_EQ(png.rows.size(), 480u);
  EXPECT_EQ(png.rows[200][0], 42);
  EXPECT_EQ(png.rows[199][0], 0);
}

// No mode is set here: a new Bios is in text mode, for which the write reports failure and creates
// no file.
TEST(Snapshot, TextModeIsNotWritten) {
  Bios bios;
  TempFolder folder;
  EXPECT_FALSE(frontend::write_png_snapshot(bios.adapter(), {folder.path(), "t-", 1, 1}).ok);
  EXPECT_FALSE(fs::exists(folder.at("t-0001.png")));
}

TEST(Snapshot, UnwritableFolderFailsWithoutLeavingAFile) {
  Bios bios;
  bios.set_mode(0x13);
  TempFolder folder;
  const frontend::PngWrite written = frontend::write_png_snapshot(bios.adapter(), {folder.at("missing"), "", 7, 9});
  EXPECT_FALSE(written.ok);
  // Tells this failure from a full range of names: the caller learns that the folder could not be
  // written, not that 7 to 9 were used up.
  EXPECT_FALSE(written.every_name_taken);
  EXPECT_EQ(written.error, std::strerror(ENOENT));
  EXPECT_EQ(written.number, 7u) << "the first number is the one named";
  EXPECT_EQ(written.path, folder.at("missing/0007.png"));
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

// 0001.png a link to a file of the user's, 0002.png that file's copy, 0003.png
// a folder: each is stepped over, the picture is written once under 0004.png,
// and no temporary file is left.
TEST(Snapshot, AnExistingFileLinkOrFolderIsNeverReplacedNorFollowed) {
  Bios bios;
  bios.set_mode(0x13);
  TempFolder folder;
  {
    // The link's target. Its text is read back at the end, since a write that followed the link
    // would change this file and leave the link itself looking untouched.
    std::FILE* mine = std::fopen(folder.at("victim").c_str(), "w");
    ASSERT_NE(mine, nullptr);
    std::fputs("precious\n", mine);
    std::fclose(mine);
  }
  fs::create_symlink(folder.at("victim"), folder.at("0001.png"));
  fs::copy_file(folder.at("victim"), folder.at("0002.png"));
  fs::create_directory(folder.at("0003.png"));
  // The range 1 to 3 holds just the three occupied names, so nothing can be written and the number
  // reported is the last one tried.
  const frontend::PngWrite all_taken = frontend::write_png_snapshot(bios.adapter(), {folder.path(), "", 1, 3});
  EXPECT_FALSE(all_taken.ok);
  EXPECT_TRUE(all_taken.every_name_taken);
  EXPECT_EQ(all_taken.number, 3u);
  // The same folder with a slash at its end and a wider range: 1 to 3 are stepped over again and 4
  // is free.
  const frontend::PngWrite written = frontend::write_png_snapshot(bios.adapter(), {folder.path() + "/", "", 1, 9999});
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(written.number, 4u);
  EXPECT_EQ(written.path, folder.at("0004.png")) << "one slash between the folder and the name";
  EXPECT_EQ(read_png(folder.at("0004.png")).width, 320u);
  EXPECT_TRUE(fs::is_symlink(folder.at("0001.png")));
  EXPECT_TRUE(fs::is_directory(folder.at("0003.png")));
  EXPECT_TRUE(fs::is_empty(folder.at("0003.png")));
  for (const char* name : {"victim", "0002.png"}) {
    std::FILE* in = std::fopen(folder.at(name).c_str(), "r");
    ASSERT_NE(in, nullptr);
    char line[32] = "";
    EXPECT_NE(std::fgets(line, sizeof line, in), nullptr);
    std::fclose(in);
    EXPECT_STREQ(line, "precious\n") << name;
  }
  EXPECT_EQ(files_in(folder.path()),
            (std::vector<std::string>{"0001.png", "0002.png", "0003.png", "0004.png", "victim"}))
      << "no file left over";
}

// The screenshots' names: a prefix, and the first free number from 1.
TEST(Snapshot, APrefixedNameTakesTheFirstFreeNumber) {
  Bios bios;
  bios.set_mode(0x13);
  TempFolder folder;
  folder.write("vistaro-0001.png", "mine");
  // Number 2 without the prefix: it is a different name, so it must not make vistaro-0002.png
  // count as taken.
  folder.write("0002.png", "another series");
  const frontend::PngWrite written = frontend::write_png_snapshot(bios.adapter(), {folder.path(), "vistaro-", 1, 9999});
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(written.path, folder.at("vistaro-0002.png"));
  EXPECT_EQ(read_png(written.path).height, 200u);
  EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"0002.png", "vistaro-0001.png", "vistaro-0002.png"}));
}

// The folder of the picture is the current folder and every screenshot name
// in it, vistaro-0001.png to vistaro-9999.png, is taken: the message says
// so, naming the folder, and each of those files is left as it was.
TEST(Screenshot, EveryNameTakenIsSaidAndNothingIsReplaced) {
  Bios bios;
  bios.set_mode(0x13);
  TempFolder folder;
  const std::string picture = folder.write("pictures/quads.gif", "GIF89a");
  const std::string pictures = folder.at("pictures");
  char name[32];
  for (int n = 1; n <= 9999; ++n) {
    std::snprintf(name, sizeof name, "vistaro-%04d.png", n);
    // Each file holds its own name, so a file that was replaced, emptied or swapped with another
    // is found by the comparison below.
    folder.write(std::string("pictures/") + name, name);
  }
  // `here` is declared after `folder` and so destroyed before it: the old current folder is back
  // by the time the temporary one goes, also when an ASSERT leaves the test early.
  struct InFolder {  // the current folder for the test's length
    // Initialised before the constructor's body runs, so it holds the folder from before the
    // change.
    fs::path before = fs::current_path();
    explicit InFolder(const std::string& path) { fs::current_path(path); }
    ~InFolder() { fs::current_path(before); }
  } here(pictures);
  const frontend::Screenshot shot = frontend::save_screenshot(bios.adapter(), picture);
  EXPECT_EQ(shot.path, "");
  EXPECT_EQ(shot.error, pictures + ": every name up to vistaro-9999.png is taken");
  const std::vector<std::string> left = files_in(pictures);
  ASSERT_EQ(left.size(), 10000u) << "the picture and the 9999 names, no file more";
  EXPECT_EQ(left.back(), "vistaro-9999.png");
  int changed = 0;
  for (int n = 1; n <= 9999; ++n) {
    std::snprintf(name, sizeof name, "vistaro-%04d.png", n);
    std::FILE* in = std::fopen((pictures + "/" + name).c_str(), "r");
    char text[32] = "";
    // The names were written without a newline and fit in `text`, so one fgets gives the file's
    // whole expected content. A file that is missing or empty counts as changed too.
    if (in == nullptr || std::fgets(text, sizeof text, in) == nullptr || std::strcmp(text, name) != 0) ++changed;
    if (in != nullptr) std::fclose(in);
  }
  EXPECT_EQ(changed, 0) << "files replaced or changed";
}

// A host that records what reaches it through the snapshot host.
class RecordingHost : public pc::Host {
 public:
  // Different keys for polling and waiting, so a host that forwarded one call to the other would
  // be noticed.
  std::optional<uint8_t> poll_key() override { return 'p'; }
  std::optional<uint8_t> wait_key() override { return 'w'; }
  void write_stdout(const char* bytes, size_t count) override { output.append(bytes, count); }
  void sleep_ms(uint32_t ms) override { slept += ms; }
  // Adds both arguments into one number: tone(2200, 100) leaves 2300, which shows that frequency
  // and length both arrived.
  void tone(uint16_t hz, uint16_t ms) override { tones += hz + ms; }
  void mode_changed(const pc::Screen&) override { ++modes; }
  void refresh(const pc::Screen&) override { ++refreshes; }
  void pause(const pc::Screen&) override { ++pauses; }
  std::string output;
  uint32_t slept = 0, tones = 0;
  int modes = 0, refreshes = 0, pauses = 0;
};

// Runs one host through a series of pauses and then checks the files, the counter and the wrapped
// host together. A picture is due when the visible pixels or the DAC differ from the last one, and
// not in text mode.
TEST(SnapshotHost, WritesAPictureAtEachPauseWithAChangedScreen) {
  Bios bios;
  TempFolder folder;
  auto inner = std::make_unique<RecordingHost>();
  // Taken before the move, because `inner` is empty afterwards. The snapshot host owns the object,
  // so this pointer is good only while `host` lives.
  RecordingHost* recorder = inner.get();
  frontend::SnapshotHost host(std::move(inner), folder.path());
  pc::Adapter& adapter = bios.adapter();

  host.pause(adapter);  // text mode: nothing
  EXPECT_TRUE(files_in(folder.path()).empty());

  bios.set_mode(0x13);
  window_span(0xA000)[0] = 5;
  host.pause(adapter);  // 0001
  host.pause(adapter);  // unchanged: nothing
  window_span(0xA000)[1] = 6;
  host.pause(adapter);  // pixels changed: 0002
  // Entry 5 is the colour of pixel 0. The pixels stay as they are, so only a comparison that
  // includes the palette sees this change.
  set_dac_entry(bios, 5, 1, 2, 3);
  host.pause(adapter);             // DAC changed: 0003
  // The visible pixels are offsets 0 to 63,999 (320 x 200), so this is the first byte beyond them.
  window_span(0xA000)[64000] = 9;  // past the visible screen
  host.pause(adapter);             // nothing shown changed
  bios.set_mode(0x03);
  host.pause(adapter);  // text mode: nothing

  EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"0001.png", "0002.png", "0003.png", "index.tsv"}));
  EXPECT_EQ(host.snapshots_written(), 3u);
  EXPECT_EQ(read_png(folder.at("0001.png")).rows.at(0).at(1), 0);
  EXPECT_EQ(read_png(folder.at("0002.png")).rows.at(0).at(1), 6);
  EXPECT_EQ(read_png(folder.at("0003.png")).palette.at(5).blue, 0x0C);  // 3 -> 0Ch
  // All seven pauses reach the wrapped host, including the four that wrote no picture.
  EXPECT_EQ(recorder->pauses, 7);
}

TEST(SnapshotHost, ForwardsEverythingToTheWrappedHost) {
  Bios bios;
  TempFolder folder;
  auto inner = std::make_unique<RecordingHost>();
  RecordingHost* recorder = inner.get();
  frontend::SnapshotHost host(std::move(inner), folder.path());
  EXPECT_EQ(host.poll_key(), 'p');
  EXPECT_EQ(host.wait_key(), 'w');
  host.write_stdout("ab", 2);
  host.sleep_ms(7);
  host.tone(2200, 100);
  host.mode_changed(bios.adapter());
  host.refresh(bios.adapter());
  EXPECT_EQ(recorder->output, "ab");
  EXPECT_EQ(recorder->slept, 7u);
  EXPECT_EQ(recorder->tones, 2300u);
  EXPECT_EQ(recorder->modes, 1);
  EXPECT_EQ(recorder->refreshes, 1);
}

TEST(SnapshotHost, EveryFailedSnapshotIsNamedAndItsNumberIsNotUsedAgain) {
  Bios bios;
  TempFolder folder;
  // A file where the folder should be: nothing can be created below it.
  fs::create_directory(folder.at("shots"));
  // Takes the first name while the folder can still be written, so the host's first attempt at
  // creating a file is 0002.png.
  std::FILE* blocker = std::fopen(folder.at("shots/0001.png").c_str(), "w");
  ASSERT_NE(blocker, nullptr);
  std::fclose(blocker);
  fs::permissions(folder.at("shots"), fs::perms::owner_read | fs::perms::owner_exec);
  // Root may write in spite of the permission bits, and then the failures this test waits for
  // would not come. The permissions are put back before the skip, since deleting files from a
  // folder needs write permission on it.
  if (access(folder.at("shots").c_str(), W_OK) == 0) {
    fs::permissions(folder.at("shots"), fs::perms::owner_all);
    GTEST_SKIP() << "a read-only folder does not stop this user (root); the whole-run table covers a read-only mount";
  }
  frontend::SnapshotHost host(std::make_unique<RecordingHost>(), folder.at("shots"));
  bios.set_mode(0x13);
  testing::internal::CaptureStderr();
  host.pause(bios.adapter());
  // A changed pixel makes the second pause a new screen. It is tried as 0003.png, although
  // 0002.png was never created: a failed number stays used, so each message names a different
  // picture.
  window_span(0xA000)[0] = 1;
  host.pause(bios.adapter());
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("shots/0002.png: " + std::string(std::strerror(EACCES))), std::string::npos) << errors;
  EXPECT_NE(errors.find("shots/0003.png: " + std::string(std::strerror(EACCES))), std::string::npos) << errors;
  EXPECT_EQ(host.snapshots_written(), 0u);
  EXPECT_GE(host.snapshots_failed(), 2u);
  // Once the folder can be written the next new screen takes the next number.
  fs::permissions(folder.at("shots"), fs::perms::owner_all);
  // Another change, so that this pause has a new screen to write. Numbers 2 and 3 were used by the
  // failures, which makes this one 0004.png and the first to count as written.
  window_span(0xA000)[0] = 2;
  host.pause(bios.adapter());
  EXPECT_TRUE(fs::exists(folder.at("shots/0004.png")));
  EXPECT_EQ(host.snapshots_written(), 1u);
}

}  // namespace
