/*
 * Turns the TOML text of a card description into a pc::Card, or into a message that names the line
 * of the first fault. The text comes from the caller or from a file of at most 1 MiB; toml++
 * parses it into a table, and a CardFileReader checks that table key by key and fills the card.
 * Any check that fails throws a Refusal, which parse turns into a result without a card. Page
 * counts that depend on the memory are not worked out here: the caller fits the modes once the
 * memory size is final.
 */
#include "app/card_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "pc/card.h"
#include "pc/video_rom.h"

namespace vistaro {

using pc::Card;
using pc::VbeRecord;

namespace {

// The first fault of a file ends the reading; this carries it out.
struct Refusal {
  std::string message;
};

// Reads one table, once: read moves the card and the result out of the members, so a second call
// would start from moved-from state. Fields the file leaves out keep the values a default Card
// has, apart from the modes, which come from the file alone.
class CardFileReader {
 public:
  explicit CardFileReader(std::string name) : name_(std::move(name)) {}

  CardFile read(const toml::table& top) {
    using Reader = CardFileReader;
    using Node = toml::node;
    using Name = std::string;
    // The card's fields: each reads its value, with its range or shape, into its place.
    static constexpr struct {
      const char* name;
      // A plain function pointer, which a lambda without captures converts to; that is why the
      // reader is passed in as an argument.
      void (*read)(Reader&, const Node&, const Name&);
    } kCardFields[] = {
        {"description", [](Reader& r, const Node& n, const Name& f) { r.result_.description = r.text(n, f, 200); }},
        {"vbe", [](Reader& r, const Node& n, const Name& f) { r.card_.has_vbe = r.boolean(n, f); }},
        {"vbe_version", [](Reader& r, const Node& n, const Name& f) { r.card_.vbe_version = r.version(n, f); }},
        {"oem_string",
         [](Reader& r, const Node& n, const Name& f) { r.card_.oem_string = r.text(n, f, pc::kRomOemStringMax); }},
        {"video_memory", [](Reader& r, const Node& n, const Name& f) { r.card_.video_memory_bytes = r.size(n, f); }},
        {"capabilities",
         [](Reader& r, const Node& n, const Name& f) {
           r.card_.capabilities = static_cast<uint32_t>(r.integer(n, f, 0, 0xFFFFFFFF));
         }},
        {"mode_list_in", [](Reader& r, const Node& n, const Name& f) { r.card_.list_place = r.list_place(n, f); }},
        {"mode_list", [](Reader& r, const Node& n, const Name& f) { r.listed_ = r.mode_list(n, f); }},
        {"mode", [](Reader& r, const Node& n, const Name& f) { r.modes_ = r.tables(n, f); }},
        {"bank_position_bits",
         [](Reader& r, const Node& n, const Name& f) {
           r.card_.bank_position_bits = static_cast<uint8_t>(r.integer(n, f, 1, 16));
         }},
        {"bank_past_memory",
         [](Reader& r, const Node& n, const Name& f) { r.card_.bank_past_memory = r.past_memory(n, f); }},
    };
    // Drops whatever modes a default Card brings, so that the tables and the list of the file are
    // not mixed with them.
    card_.mode_list.clear();
    card_.mode_records.clear();
    for (const auto& [key, node] : top) {
      const std::string field(key.str());
      const auto* known =
          std::find_if(std::begin(kCardFields), std::end(kCardFields), [&](const auto& f) { return field == f.name; });
      // An unknown key is refused, not ignored, so that a misspelt field does not silently leave
      // its default in place. The line reported is the key's own.
      if (known == std::end(kCardFields)) fail(key.source(), field, "not a field of a card file");
      known->read(*this, node, field);
    }
    std::vector<uint16_t> in_order;
    // The tables are read after the loop over the keys, in the order they stand in the file; that
    // order becomes the mode list when no mode_list is given.
    if (modes_ != nullptr) {
      for (const toml::node& element : *modes_) {
        const toml::table* table = element.as_table();
        if (table == nullptr) fail(element, "mode", "[[mode]] tables");
        in_order.push_back(mode(*table));
      }
    }
    // A mode_list that is given wins even when it is empty, which is why listed_ is an optional
    // and not tested for being empty.
    card_.mode_list = listed_ ? *listed_ : in_order;
    // Entries take two bytes each. The list may run to the end of the 256-byte controller record
    // or of the 64 KB ROM segment, and the "- 1" keeps one entry free for the end mark.
    const size_t room = card_.list_place == Card::ListPlace::controller_record
                            ? (256 - pc::vbe_info::kListInRecord) / 2 - 1
                            : (0x10000 - pc::kRomModeListOffset) / 2 - 1;
    if (card_.mode_list.size() > room) {
      fail(top.source(), "mode_list", "at most " + std::to_string(room) + " modes fit where the list lies");
    }
    // 0xFFFF ends a VBE mode list. It is added after the size check, which has already counted it,
    // and mode_list refuses it as a number so that a list cannot end early.
    card_.mode_list.push_back(0xFFFF);
    result_.card = std::move(card_);
    return std::move(result_);
  }

  // Gives messages of the form "my.toml:12: mode.x_resolution: a whole number from 1 to 4096". It
  // does not return, so the readers below can use a value right after their check.
  [[noreturn]] void fail(const toml::source_region& where, const std::string& field, const std::string& what) {
    throw Refusal{name_ + ":" + std::to_string(where.begin.line) + ": " + field + ": " + what};
  }
  [[noreturn]] void fail(const toml::node& node, const std::string& field, const std::string& what) {
    fail(node.source(), field, what);
  }

 private:
  // Both bounds are inclusive, and a float or a quoted number is refused as well. Callers narrow
  // the result with a cast, so the bounds they pass must fit the type they cast to.
  int64_t integer(const toml::node& node, const std::string& field, int64_t low, int64_t high) {
    const auto* value = node.as_integer();
    if (value == nullptr || value->get() < low || value->get() > high) {
      fail(node, field, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value->get();
  }

  std::string text(const toml::node& node, const std::string& field, size_t longest) {
    if (!node.is_string()) fail(node, field, "a string in quotes");
    const std::string value(node.as_string()->get());
    // The length is counted in bytes, so a UTF-8 character outside ASCII counts as two or more.
    if (value.size() > longest) fail(node, field, "at most " + std::to_string(longest) + " characters");
    for (const char c : value) {
      // The cast is needed where char is signed: bytes from 0x80 up would be negative there and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) fail(node, field, "one line of printable characters");
    }
    return value;
  }

  bool boolean(const toml::node& node, const std::string& field) {
    if (!node.is_boolean()) fail(node, field, "true or false");
    return node.as_boolean()->get();
  }

  uint32_t size(const toml::node& node, const std::string& field) {
    // A bare number gives nothing here just as an unreadable string does, so both end in the same
    // message.
    const std::optional<uint32_t> bytes =
        node.is_string() ? pc::parse_memory_size(node.as_string()->get()) : std::nullopt;
    if (!bytes) fail(node, field, "a size such as \"256K\", \"512K\", \"1M\", \"2M\" or \"4M\"");
    return *bytes;
  }

  Card::ListPlace list_place(const toml::node& node, const std::string& field) {
    // A value that is not a string becomes "", which matches neither word and so falls through to
    // the refusal.
    const std::string place = node.is_string() ? std::string(node.as_string()->get()) : "";
    if (place == "rom") return Card::ListPlace::rom;
    if (place == "controller-record") return Card::ListPlace::controller_record;
    fail(node, field, "\"rom\" or \"controller-record\"");
  }

  Card::BankPastMemory past_memory(const toml::node& node, const std::string& field) {
    const std::string answer = node.is_string() ? std::string(node.as_string()->get()) : "";
    if (answer == "accept") return Card::BankPastMemory::accept;
    if (answer == "refuse") return Card::BankPastMemory::refuse;
    fail(node, field, "\"accept\" or \"refuse\"");
  }

  // The pointer leads into the parsed table, which must outlive the reading. Whether each element
  // is a table is checked in read.
  const toml::array* tables(const toml::node& node, const std::string& field) {
    const toml::array* array = node.as_array();
    if (array == nullptr) fail(node, field, "[[mode]] tables");
    return array;
  }

  // "1.2" (major.minor) or the BCD word itself (0x0102).
  uint16_t version(const toml::node& node, const std::string& field) {
    // An integer is taken as the word itself, so 0x0102 and "1.2" mean the same. An unquoted 1.2
    // is a float in TOML and is refused.
    if (node.is_integer()) return static_cast<uint16_t>(integer(node, field, 0, 0xFFFF));
    const std::string value = node.is_string() ? std::string(node.as_string()->get()) : "";
    unsigned major = 0, minor = 0;
    const char* end = value.data() + value.size();
    const auto [dot, ec1] = std::from_chars(value.data(), end, major);
    if (ec1 == std::errc() && dot != end && *dot == '.') {
      const auto [last, ec2] = std::from_chars(dot + 1, end, minor);
      // The whole string must be used up, so "1.2a" and "1." are refused; the limit of 99 keeps
      // each part within two BCD digits.
      if (ec2 == std::errc() && last == end && major <= 99 && minor <= 99 && dot + 1 != end) {
        // One decimal digit goes into each four bits: "1.2" gives 0x0102, "12.34" gives 0x1234.
        // The minor part is a number, not a fraction, so "1.10" gives 0x0110.
        return static_cast<uint16_t>(((major / 10) << 12) | ((major % 10) << 8) | ((minor / 10) << 4) | (minor % 10));
      }
    }
    fail(node, field, "a version such as \"1.2\"");
  }

  std::vector<uint16_t> mode_list(const toml::node& node, const std::string& field) {
    const toml::array* list = node.as_array();
    if (list == nullptr) fail(node, field, "a list of mode numbers, as in [0x101, 0x103]");
    std::vector<uint16_t> numbers;
    for (const toml::node& element : *list)
      numbers.push_back(static_cast<uint16_t>(integer(element, field, 0, 0xFFFE)));
    return numbers;
  }

  // Builds one record in two passes: the keys are first collected and checked, then the record is
  // filled in the order of kFields. Values worked out from others can thus rely on these being in
  // place, whatever order the file gives them in.
  uint16_t mode(const toml::table& table) {
    using namespace pc::mode_info;
    struct Field {
      const char* name;
      int offset;
      int bytes;  // 1 or 2
      int64_t low, high;
      // -1 means there is no fixed default: the value is either required or worked out from
      // others.
      int64_t initial;
    };
    // The record fields a file may set, their ranges, and the values a field
    // left out takes.
    static constexpr Field kFields[] = {
        {"mode_attributes", kModeAttributes, 2, 0, 0xFFFF, 0x1B},
        {"win_a_attributes", kWinAAttributes, 1, 0, 0xFF, 0x07},
        {"win_b_attributes", kWinBAttributes, 1, 0, 0xFF, 0x00},
        {"win_granularity", kWinGranularity, 2, 0, 0xFFFF, 64},
        {"win_size", kWinSize, 2, 0, 0xFFFF, 64},
        {"win_a_segment", kWinASegment, 2, 0, 0xFFFF, 0xA000},
        {"win_b_segment", kWinBSegment, 2, 0, 0xFFFF, 0x0000},
        {"bytes_per_scan_line", kBytesPerScanLine, 2, 0, 0xFFFF, -1},  // from the resolution and the pixel format
        {"x_resolution", kXResolution, 2, 1, 4096, -1},
        {"y_resolution", kYResolution, 2, 1, 4096, -1},
        {"x_char_size", kXCharSize, 1, 0, 0xFF, 8},
        {"y_char_size", kYCharSize, 1, 0, 0xFF, 16},
        {"number_of_planes", kNumberOfPlanes, 1, 0, 0xFF, 1},
        {"bits_per_pixel", kBitsPerPixel, 1, 0, 0xFF, 8},
        {"number_of_banks", kNumberOfBanks, 1, 0, 0xFF, 1},
        {"memory_model", kMemoryModel, 1, 0, 0xFF, 4},
        {"bank_size", kBankSize, 1, 0, 0xFF, 0},
        {"number_of_image_pages", kNumberOfImagePages, 1, 0, 0xFF, -1},  // from the memory
    };
    std::map<std::string, int64_t> given;
    std::optional<int64_t> number;
    for (const auto& [key, node] : table) {
      const std::string name(key.str());
      const std::string field = "mode." + name;
      if (name == "number") {
        // The number is the key of the record and not part of it, so it is handled before the
        // search in kFields.
        number = integer(node, field, 0, 0x7FFF);
        continue;
      }
      const Field* known =
          std::find_if(std::begin(kFields), std::end(kFields), [&](const Field& f) { return name == f.name; });
      if (known == std::end(kFields)) fail(key.source(), field, "not a field of a mode record");
      given[name] = integer(node, field, known->low, known->high);
    }
    if (!number) fail(table.source(), "mode.number", "every mode needs its number");
    // Without this check a missing resolution would stay 0 in the record, since its initial value
    // of -1 is skipped below.
    for (const char* needed : {"x_resolution", "y_resolution"}) {
      if (!given.count(needed)) fail(table.source(), std::string("mode.") + needed, "every mode needs its resolution");
    }
    const auto mode_number = static_cast<uint16_t>(*number);
    // TOML refuses a key given twice in one table but not two [[mode]] tables with one number; the
    // later would replace the earlier record.
    if (card_.mode_records.count(mode_number)) {
      fail(table.source(), "mode.number", "a second mode " + hex(mode_number) + " (each number once)");
    }
    VbeRecord record{};
    // A real-mode far pointer: the offset word comes first, the segment word after it. No field of
    // the file can change it.
    pc::set_record_word(record, kWinFuncPtr, pc::kRomWindowFunctionOffset);
    pc::set_record_word(record, kWinFuncPtr + 2, pc::kVideoRomSegment);
    for (const Field& f : kFields) {
      const auto found = given.find(f.name);
      int64_t value = found != given.end() ? found->second : f.initial;
      // The record starts zeroed, so a value skipped here reads 0 until it is worked out.
      if (value < 0) continue;
      if (f.bytes == 2)
        pc::set_record_word(record, f.offset, static_cast<uint16_t>(value));
      else
        record[f.offset] = static_cast<uint8_t>(value);
    }
    if (!given.count("bytes_per_scan_line")) {
      // One row of the pixel format: x bits per pixel, spread over the planes.
      const uint32_t planes = record[kNumberOfPlanes] > 1 ? record[kNumberOfPlanes] : 1;
      const uint32_t bits = uint32_t{pc::record_word(record, kXResolution)} * record[kBitsPerPixel];
      // Rounds up to whole bytes in each plane. 640 pixels of 8 bits in one plane give (5120 + 7)
      // / 8 = 640; 800 pixels of 4 bits in 4 planes give (3200 + 31) / 32 = 100.
      const uint32_t bytes = (bits + 8 * planes - 1) / (8 * planes);
      // The ranges allow this: 4096 pixels of 128 bits make 65,536 bytes, one more than the word
      // holds.
      if (bytes > 0xFFFF) fail(table.source(), "mode.bytes_per_scan_line", "a row this wide needs it given");
      pc::set_record_word(record, kBytesPerScanLine, static_cast<uint16_t>(bytes));
    }
    // Kept apart from the record too, so that the caller can put the file's count back after
    // fitting the modes to the memory.
    if (given.count("number_of_image_pages")) {
      result_.image_pages[mode_number] = static_cast<uint8_t>(given["number_of_image_pages"]);
    }
    card_.mode_records[mode_number] = record;
    return mode_number;
  }

  // The longest text is four digits, the "h" and the closing zero, 6 of the 8 bytes: 0x101 gives
  // "101h".
  static std::string hex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%Xh", value);
    return text;
  }

  std::string name_;
  Card card_;
  CardFile result_;
  std::optional<std::vector<uint16_t>> listed_;
  // Not owned; null when the file has no mode field, which leaves the card without records.
  const toml::array* modes_ = nullptr;
};

CardFile refused(std::string message) {
  CardFile result;
  result.error = std::move(message);
  return result;
}

CardFile parse(std::string_view text, const std::string& name) {
  // Declared outside the try block because the reader keeps a pointer into it while it reads.
  toml::table top;
  try {
    top = toml::parse(text, name);
  } catch (const toml::parse_error& error) {
    return refused(name + ":" + std::to_string(error.source().begin.line) + ": " + std::string(error.description()));
  }
  try {
    return CardFileReader(name).read(top);
  } catch (const Refusal& refusal) {
    return refused(refusal.message);
  }
}

}  // namespace

// The name only labels the messages; no file is opened.
CardFile parse_card_text(std::string_view text, const std::string& name) { return parse(text, name); }

CardFile read_card_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return refused(path + ": cannot be read: " + std::strerror(errno));
  std::string text;
  char chunk[4096];
  size_t n = 0;
  // A card file is a few kilobytes; anything far larger is not one.
  constexpr size_t kLargest = 1u << 20;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && text.size() <= kLargest) text.append(chunk, n);
  // Asked before fclose, after which the stream may no longer be used. A read that fails partway
  // is thus refused, not parsed as a shorter file.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return refused(path + ": cannot be read");
  // The loop stops once the text has passed the limit, so at most one chunk more than 1 MiB is
  // held; a file of exactly 1 MiB is still parsed.
  if (text.size() > kLargest) return refused(path + ": too large for a card file");
  return parse(text, path);
}

}  // namespace vistaro
