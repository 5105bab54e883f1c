// Card files: every field of a card and of a mode record as the BIOS then
// reports it through 4F00h and 4F01h, the values a field left out takes,
// and each kind of fault with the line and the field it is reported at.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/card_choice.h"
#include "app/card_file.h"
#include "app/host_entry.h"
#include "support/harness.h"
#include "support/host_in_child.h"
#include "support/pc_video_test_support.h"

namespace {

using pc_video_test::Bios;
using pc_video_test::kRecordOffset;
using pc_video_test::kRecordSegment;
using pc_video_test::record_bytes;

// Puts the low byte first, as the x86 stores a word, so the bytes 04h 03h read as 0304h. Going
// byte by byte also keeps the result independent of the alignment of p.
uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The mode list names 155h twice and leaves out 156h, though 156h has a record of its own: the
// list and the records are checked as separate things. Many values of 154h differ from what a
// left-out field takes (granularity 16 against 64, character cell 9x14 against 8x16), so a field
// dropped on the way shows up.
const char kEveryField[] = R"(description = "every field set"
vbe = true
vbe_version = "2.0"
oem_string = "Test OEM 7"
video_memory = "2M"
capabilities = 0x01020304
mode_list_in = "controller-record"
mode_list = [0x155, 0x154, 0x155]
bank_position_bits = 8
bank_past_memory = "refuse"

[[mode]]
number = 0x154
x_resolution = 800
y_resolution = 600
bytes_per_scan_line = 832
mode_attributes = 0x1F
win_a_attributes = 0x03
win_b_attributes = 0x05
win_granularity = 16
win_size = 32
win_a_segment = 0xA000
win_b_segment = 0xA800
x_char_size = 9
y_char_size = 14
number_of_planes = 1
bits_per_pixel = 8
number_of_banks = 1
memory_model = 4
bank_size = 3
number_of_image_pages = 2

[[mode]]
number = 0x155
x_resolution = 640
y_resolution = 480

[[mode]]
number = 0x156
x_resolution = 800
y_resolution = 600
bits_per_pixel = 4
number_of_planes = 4
memory_model = 3
)";

// A card file written into a temporary folder and built as --adapter=PATH
// builds it (memory fitted, image pages counted).
struct CardOnDisk {
  // Kept beside the path because build() reads the file from disk each time it is called, so the
  // folder has to last as long as this object.
  harness::TempDir dir;
  std::string path;
  explicit CardOnDisk(const std::string& text) {
    path = dir.write("card.toml", std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Only the adapter is set here, so the memory size is the file's own. A test that overrides it
  // fills in a CardChoice itself.
  vistaro::BuiltCard build() const {
    vistaro::CardChoice choice;
    choice.adapter = path;
    return vistaro::build_card(choice);
  }
};

TEST(CardFile, EveryFieldOfTheCardReachesTheControllerRecord) {
  CardOnDisk file(kEveryField);
  vistaro::BuiltCard built = file.build();
  // ASSERT and not EXPECT: the card is dereferenced next, and a failed build leaves it empty with
  // the reason in error.
  ASSERT_TRUE(built.card) << built.error;
  Bios bios(*built.card);
  // A filler that matches none of the expected values: a word the BIOS does not write reads EEEEh
  // and fails its check, where zeros could pass for an answer.
  std::memset(record_bytes(), 0xEE, 256);
  bios.call(0x4F00, 0, 0, 0, kRecordSegment, kRecordOffset);
  const uint8_t* r = record_bytes();
  // The signature is four characters with no terminating zero, hence the explicit length.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r), 4), "VESA");
  EXPECT_EQ(word_at(r + 4), 0x0200);
  // A far pointer lies in memory with its offset first (6) and its segment second (8), while MK_FP
  // takes the segment first.
  EXPECT_STREQ(reinterpret_cast<const char*>(MK_FP(word_at(r + 8), word_at(r + 6))), "Test OEM 7");
  // The 32-bit capabilities 01020304h are stored low word first: 0304h at offset 10, then 0102h at
  // 12.
  EXPECT_EQ(word_at(r + 10), 0x0304);
  EXPECT_EQ(word_at(r + 12), 0x0102);
  // The list inside the record itself, from offset 22h: the words as listed.
  EXPECT_EQ(word_at(r + 16), kRecordSegment);
  EXPECT_EQ(word_at(r + 14), kRecordOffset + 0x22);
  // The order of the file and the repeated 155h must survive, so the list is neither sorted nor
  // made unique. The closing FFFFh is not in the file; it is added when the list is stored.
  const uint16_t want[] = {0x155, 0x154, 0x155, 0xFFFF};
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(word_at(r + 0x22 + 2 * i), want[i]) << i;
  EXPECT_EQ(word_at(r + 18), 32);  // 2 MB in 64 KB blocks
  // The two bank settings have no place in the controller record, so they are read from the built
  // card itself.
  EXPECT_EQ(built.card->bank_position_bits, 8);
  EXPECT_EQ(built.card->bank_past_memory, pc::Card::BankPastMemory::refuse);
}

TEST(CardFile, ACardSaysNothingOfBanksPastMemoryAcceptsThemWithEveryPositionBit) {
  CardOnDisk file("[[mode]]\nnumber = 0x101\nx_resolution = 640\ny_resolution = 480\n");
  vistaro::BuiltCard built = file.build();
  ASSERT_TRUE(built.card) << built.error;
  // 16 is the full width of DX, the register that carries the bank position; the parser refuses 17
  // for the same reason.
  EXPECT_EQ(built.card->bank_position_bits, 16);
  EXPECT_EQ(built.card->bank_past_memory, pc::Card::BankPastMemory::accept);
}

// A field of a mode record as 4F01h reports it: `bytes` (1 or 2) at `offset`.
struct RecordField {
  const char* name;
  // Offsets count from the start of the record, in decimal.
  int offset, bytes;
  uint16_t value;
};

// The fields need not cover the whole record: the case for 156h checks just the one value that
// depends on its planes.
struct ModeRecordCase {
  const char* what;
  uint16_t mode;
  std::vector<RecordField> fields;
};

// kEveryField's modes: 154h sets every field, 155h only its number and
// resolution (the others those of a packed-pixel mode in window A), 156h a
// planar pixel format.
TEST(CardFile, EachModeRecordHoldsTheFieldsGivenAndThoseOfAPackedPixelModeForTheRest) {
  // The expected defaults in bits: window attributes 07h mean a window that exists and can be read
  // and written, and 00h means there is no window B. Mode attributes 1Bh differ from the 1Fh given
  // for 154h only in bit 2.
  const ModeRecordCase cases[] = {
      {"every field of a mode reaches its record",
       0x154,
       {{"mode_attributes", 0, 2, 0x1F},
        {"win_a_attributes", 2, 1, 0x03},
        {"win_b_attributes", 3, 1, 0x05},
        {"win_granularity", 4, 2, 16},
        {"win_size", 6, 2, 32},
        {"win_a_segment", 8, 2, 0xA000},
        {"win_b_segment", 10, 2, 0xA800},
        {"win_func_ptr offset: the ROM's window routine at C000:003Ch", 12, 2, 0x003C},
        {"win_func_ptr segment", 14, 2, 0xC000},
        {"bytes_per_scan_line", 16, 2, 832},
        {"x_resolution", 18, 2, 800},
        {"y_resolution", 20, 2, 600},
        {"x_char_size", 22, 1, 9},
        {"y_char_size", 23, 1, 14},
        {"number_of_planes", 24, 1, 1},
        {"bits_per_pixel", 25, 1, 8},
        {"number_of_banks", 26, 1, 1},
        {"memory_model", 27, 1, 4},
        {"bank_size", 28, 1, 3},
        // Given by the file; the memory alone would give 2,097,152 / 499,200 - 1 = 3.
        {"number_of_image_pages", 29, 1, 2}}},
      {"fields left out take those of a packed-pixel mode in window A",
       0x155,
       {{"mode_attributes", 0, 2, 0x1B},
        {"win_a_attributes", 2, 1, 0x07},
        {"win_b_attributes", 3, 1, 0x00},
        {"win_granularity", 4, 2, 64},
        {"win_size", 6, 2, 64},
        {"win_a_segment", 8, 2, 0xA000},
        {"win_b_segment", 10, 2, 0},
        {"bytes_per_scan_line: one byte per pixel", 16, 2, 640},
        {"x_char_size", 22, 1, 8},
        {"y_char_size", 23, 1, 16},
        {"number_of_planes", 24, 1, 1},
        {"bits_per_pixel", 25, 1, 8},
        {"number_of_banks", 26, 1, 1},
        {"memory_model", 27, 1, 4},
        {"bank_size", 28, 1, 0},
        {"number_of_image_pages: 2,097,152 / 307,200 = 6 screens, 5 further", 29, 1, 5}}},
      {"a planar mode's scan line counts one plane's bytes",
       0x156,
       {{"bytes_per_scan_line: 800 pixels x 4 bits / 4 planes / 8", 16, 2, 100}}},
  };
  CardOnDisk file(kEveryField);
  vistaro::BuiltCard built = file.build();
  ASSERT_TRUE(built.card) << built.error;
  Bios bios(*built.card);
  for (const ModeRecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(record_bytes(), 0xEE, 256);  // nothing left from the call before
    // 4F01h takes the mode number in CX and the address of the record in ES:DI.
    bios.call(0x4F01, 0, c.mode, 0, kRecordSegment, kRecordOffset);
    const uint8_t* r = record_bytes();
    // One-byte fields must be read alone: the window attributes 03h and 05h at offsets 2 and 3
    // would come out as 0503h if read as a word.
    for (const RecordField& f : c.fields)
      EXPECT_EQ(f.bytes == 2 ? word_at(r + f.offset) : r[f.offset], f.value) << f.name;
  }
}

TEST(CardFile, ACardWithoutVbeAnswersNoVbeCall) {
  CardOnDisk file("description = \"plain VGA\"\nvbe = false\n");
  vistaro::BuiltCard built = file.build();
  ASSERT_TRUE(built.card) << built.error;
  Bios bios(*built.card);
  std::memset(record_bytes(), 0, 256);
  const REGS out = bios.call(0x4F00, 0, 0, 0, kRecordSegment, kRecordOffset);
  // A VBE BIOS returns 4Fh in AL for a function it supports. With AX still 4F00h, AL is 0, which
  // is how a program learns that there is no VBE.
  EXPECT_EQ(out.x.ax, 0x4F00);  // left as it was
  EXPECT_EQ(record_bytes()[0], 0);
}

TEST(CardFile, VideoMemoryGivenOnTheCommandLineReplacesTheFilesOwn) {
  CardOnDisk file("video_memory = \"4M\"\n[[mode]]\nnumber = 0x101\nx_resolution = 640\ny_resolution = 480\n");
  vistaro::CardChoice choice;
  choice.adapter = file.path;
  // 262,144 bytes in place of the file's 4,194,304. The mode records have to be worked out from
  // this size, since it decides which modes fit.
  choice.video_memory_bytes = 256u << 10;
  vistaro::BuiltCard built = vistaro::build_card(choice);
  ASSERT_TRUE(built.card) << built.error;
  EXPECT_EQ(built.card->video_memory_bytes, 256u << 10);
  // 307,200 bytes do not fit in 262,144: not supported.
  EXPECT_EQ(built.card->mode_records.at(0x101)[0], 0x1A);
}

struct BadFile {
  const char* what;
  std::string text;
  // Counted from 1. A missing field has no line of its own, so it is reported at the [[mode]] line
  // of its table.
  int line;
  // Empty for text that is not valid TOML, where no field can be named.
  const char* field;
};

TEST(CardFile, EachFaultIsReportedWithItsLineAndField) {
  const std::string mode = "[[mode]]\nnumber = 0x101\nx_resolution = 640\ny_resolution = 480\n";
  // The last case passes each field's own range, yet 4096 pixels x 255 bits / 8 = 130,560 bytes a
  // row, more than a 16-bit field holds. The fault therefore names bytes_per_scan_line, which the
  // file never gives, at the line of the table.
  const std::vector<BadFile> cases = {
      {"not TOML", "description = \"a\"\nvbe_version = \n", 2, ""},
      {"an unclosed string", "\n\noem_string = \"abc\n", 3, ""},
      {"an unknown card field", "description = \"a\"\ncolour = 1\n", 2, "colour"},
      {"an unknown mode field", mode + "refresh_rate = 70\n", 5, "mode.refresh_rate"},
      {"a version that is a float", "vbe_version = 1.5\n", 1, "vbe_version"},
      {"a version that is not one", "vbe_version = \"one\"\n", 1, "vbe_version"},
      {"a version without a minor", "vbe_version = \"1.\"\n", 1, "vbe_version"},
      {"a memory size that is not one", "\nvideo_memory = \"3K\"\n", 2, "video_memory"},
      {"a memory size as a number", "video_memory = 1024\n", 1, "video_memory"},
      {"an OEM string too long", "oem_string = \"" + std::string(192, 'x') + "\"\n", 1, "oem_string"},
      {"an OEM string of two lines", "oem_string = \"a\\nb\"\n", 1, "oem_string"},
      {"a description that is a number", "description = 5\n", 1, "description"},
      {"vbe as a string", "vbe = \"yes\"\n", 1, "vbe"},
      {"negative capabilities", "capabilities = -1\n", 1, "capabilities"},
      {"an unknown list place", "mode_list_in = \"ram\"\n", 1, "mode_list_in"},
      {"a list that is not a list", "mode_list = \"0x101\"\n", 1, "mode_list"},
      {"a list word past 16 bits", "mode_list = [\n  0x101,\n  0x10000,\n]\n", 3, "mode_list"},
      {"the terminator in the list", "mode_list = [0xFFFF]\n", 1, "mode_list"},
      {"mode not tables", "mode = 5\n", 1, "mode"},
      {"no bank position bits", "bank_position_bits = 0\n", 1, "bank_position_bits"},
      {"more bank position bits than DX has", "bank_position_bits = 17\n", 1, "bank_position_bits"},
      {"an unknown answer past memory", "\nbank_past_memory = \"wrap\"\n", 2, "bank_past_memory"},
      {"a mode without its number", "\n[[mode]]\nx_resolution = 640\ny_resolution = 480\n", 2, "mode.number"},
      {"a mode without its height", "[[mode]]\nnumber = 0x101\nx_resolution = 640\n", 1, "mode.y_resolution"},
      {"a mode number with bit 15", "[[mode]]\nnumber = 0x8101\n", 2, "mode.number"},
      {"a window size past 16 bits", mode + "win_size = 70000\n", 5, "mode.win_size"},
      {"a window attribute past 8 bits", mode + "win_a_attributes = 256\n", 5, "mode.win_a_attributes"},
      {"a width of 0", "[[mode]]\nnumber = 0x101\nx_resolution = 0\ny_resolution = 480\n", 3, "mode.x_resolution"},
      {"a height past 4096", "[[mode]]\nnumber = 0x101\nx_resolution = 640\ny_resolution = 4097\n", 4,
       "mode.y_resolution"},
      {"a field of the wrong type", mode + "memory_model = \"packed\"\n", 5, "mode.memory_model"},
      {"a mode number twice", mode + "\n" + mode, 6, "mode.number"},
      {"a row too wide to work out",
       "[[mode]]\nnumber = 0x120\nx_resolution = 4096\ny_resolution = 1\nbits_per_pixel = 255\n", 1,
       "mode.bytes_per_scan_line"},
  };
  for (const BadFile& c : cases) {
    // Parses from memory; the name given is only used to begin the message.
    const vistaro::CardFile file = vistaro::parse_card_text(c.text, "my.toml");
    EXPECT_FALSE(file.card.has_value()) << c.what;
    const std::string where = "my.toml:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(file.error.compare(0, where.size(), where), 0) << c.what << ": " << file.error;
    if (*c.field) {
      // The two extra characters are the ": " after the name, so a longer name beginning with the
      // same letters does not pass.
      EXPECT_EQ(file.error.compare(where.size(), std::strlen(c.field) + 2, std::string(c.field) + ": "), 0)
          << c.what << ": " << file.error;
    }
  }
}

TEST(CardFile, AListTooLongForTheControllerRecordIsRefused) {
  // The record holds 111 words from offset 22h: 110 modes and the terminator.
  std::string list = "mode_list_in = \"controller-record\"\nmode_list = [";
  // Numbers 100h to 16Eh, written in decimal: 111 modes, which with the terminator make 112 words,
  // one too many. None of them has a [[mode]] table, and the shorter list is still accepted.
  for (int i = 0; i < 111; ++i) list += (i ? ", " : "") + std::to_string(0x100 + i);
  const vistaro::CardFile refused = vistaro::parse_card_text(list + "]\n", "long.toml");
  EXPECT_FALSE(refused.card.has_value());
  EXPECT_NE(refused.error.find("mode_list: "), std::string::npos) << refused.error;
  // Cuts the last comma and the number after it, leaving 110 modes. This works because the closing
  // bracket is added only in the calls and is never part of the string.
  list.erase(list.rfind(','));
  EXPECT_TRUE(vistaro::parse_card_text(list + "]\n", "long.toml").card.has_value());
}

TEST(CardFile, AFileThatCannotBeReadSaysSo) {
  harness::TempDir dir;
  const vistaro::CardFile missing = vistaro::read_card_file(dir.path() + "/none.toml");
  EXPECT_FALSE(missing.card.has_value());
  EXPECT_NE(missing.error.find("none.toml: cannot be read"), std::string::npos) << missing.error;
  // A folder does exist under its name, so testing for existence alone would not catch it; the
  // reading itself has to fail.
  const vistaro::CardFile folder = vistaro::read_card_file(dir.mkdir("folder.toml"));
  EXPECT_FALSE(folder.card.has_value());
  EXPECT_NE(folder.error.find("cannot be read"), std::string::npos) << folder.error;
}

using support::HostRun;

HostRun run_host(std::vector<std::string> args) { return support::run_host_in_child(std::move(args)); }

TEST(CardFile, ABrokenFileOnTheCommandLineEndsWithItsLineAndStatusTwo) {
  CardOnDisk file(
      "description = \"x\"\n[[mode]]\nnumber = 0x101\nx_resolution = 640\ny_resolution = 480\nwin_size = -4\n");
  const HostRun run = run_host({"--display=none", "--adapter=" + file.path, "PIC.GIF"});
  EXPECT_EQ(run.status, 2);
  // The message begins with the path as given on the command line, so the user can find the file
  // and line from it.
  EXPECT_NE(run.err.find(file.path + ":6: mode.win_size: "), std::string::npos) << run.err;
  // A name that matches no card ends with the same status, but the message has only the name to
  // point at.
  const HostRun unknown = run_host({"--display=none", "--adapter=no-such-card", "PIC.GIF"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("no-such-card"), std::string::npos) << unknown.err;
}

}  // namespace
