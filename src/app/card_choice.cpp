/*
 * Turns an adapter name or path and an optional memory size into a card or an error message, and
 * lists the profiles that can be named. Built-in names are tried first, then paths, then NAME.toml
 * in the folders of card_folders. Listing and building go through those folders in the same order,
 * so where two hold one name both take the first folder's file.
 */
#include "app/card_choice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/card_file.h"

namespace vistaro {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCardSuffix = ".toml";
constexpr const char* kCardsBelowPrefix = "share/vistaro/cards";

// The length test keeps a bare ".toml" a name: "x.toml" (6 characters) is a path, ".toml" (5) is
// not.
bool names_a_file(const std::string& value) {
  return value.find('/') != std::string::npos ||
         (value.size() > 5 && value.compare(value.size() - 5, 5, kCardSuffix) == 0);
}

BuiltCard from_file(const std::string& path, const CardChoice& choice) {
  CardFile file = vistaro::read_card_file(path);
  if (!file.card) return {std::nullopt, "vistaro: " + file.error};
  pc::Card card = std::move(*file.card);
  // The order matters: the fit has to see the memory asked for, and the page counts the file
  // itself gives are written after it so that they stand.
  if (choice.video_memory_bytes) card.video_memory_bytes = *choice.video_memory_bytes;
  pc::fit_modes_to_memory(card);
  for (const auto& [mode, pages] : file.image_pages)
    card.mode_records[mode][pc::mode_info::kNumberOfImagePages] = pages;
  return {std::move(card), ""};
}

}  // namespace

std::vector<std::string> card_folders() {
  std::vector<std::string> folders;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For /opt/v/bin/vistaro these are /opt/v/share/vistaro/cards and
    // /opt/v/bin/share/vistaro/cards. Both are left out when the link cannot be read.
    folders.push_back((exe.parent_path().parent_path() / kCardsBelowPrefix).string());
    folders.push_back((exe.parent_path() / kCardsBelowPrefix).string());
  }
#ifdef VISTARO_CARDS_INSTALL_DIR
  folders.push_back(VISTARO_CARDS_INSTALL_DIR);
#endif
  return folders;
}

std::vector<CardProfile> card_profiles() {
  std::vector<CardProfile> profiles = {
      {"vesa", "the default: VBE 1.2, 4 MB, 640x400 to 1280x1024, window A in 64 KB steps", ""},
      {"vga", "a VGA without VBE: every picture in 320x200", ""},
  };
  const size_t built_in = profiles.size();
  for (const std::string& folder : card_folders()) {
    std::error_code ec;
    std::vector<fs::path> files;
    // With ec, a folder that does not exist gives an empty walk instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (entry.path().extension() == kCardSuffix) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string name = file.stem().string();
      // The built-in cards are in the list from the start, so a vesa.toml in a folder does not
      // appear beside them, just as build_card would not reach it.
      const bool known =
          std::any_of(profiles.begin(), profiles.end(), [&](const CardProfile& p) { return p.name == name; });
      if (known) continue;
      const vistaro::CardFile card = vistaro::read_card_file(file.string());
      profiles.push_back({name, card.card ? card.description : "(refused: " + card.error + ")", file.string()});
    }
  }
  std::sort(profiles.begin() + static_cast<std::ptrdiff_t>(built_in), profiles.end(),
            [](const CardProfile& a, const CardProfile& b) { return a.name < b.name; });
  return profiles;
}

BuiltCard build_card(const CardChoice& choice) {
  const uint32_t memory = choice.video_memory_bytes.value_or(pc::kDefaultVideoMemory);
  if (choice.adapter == "vesa") return {pc::default_vesa_card(memory), ""};
  if (choice.adapter == "vga") {
    pc::Card card = pc::vga_card();
    card.video_memory_bytes = memory;
    return {std::move(card), ""};
  }
  if (names_a_file(choice.adapter)) return from_file(choice.adapter, choice);
  for (const std::string& folder : card_folders()) {
    const fs::path path = fs::path(folder) / (choice.adapter + kCardSuffix);
    std::error_code ec;
    // The first folder with the file settles it: if that file is refused, its error is returned
    // and later folders are not tried.
    if (fs::is_regular_file(path, ec)) return from_file(path.string(), choice);
  }
  return {std::nullopt, "vistaro: no card called '" + choice.adapter +
                            "' (vistaro --adapter=list shows them; a card file is given by its path)"};
}

}  // namespace vistaro
