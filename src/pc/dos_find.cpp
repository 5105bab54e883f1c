// Find First (4Eh) and Find Next (4Fh). Find First takes the directory's
// listing once and keeps it in a search slot; the record's reserved bytes
// name the slot and hold the index where Find Next goes on, so a walk over a
// directory is linear in its size and never rescans it.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "pc/dos_call.h"
#include "pc/dos_machine.h"
#include "pc/dos_names.h"
#include "pc/machine.h"

namespace pc {

namespace {

// DOS attribute bits.
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kDirectory = 0x10, kArchive = 0x20;

// The reserved bytes of the find record, as this DOS uses them.
struct __attribute__((packed)) SearchState {
  uint8_t magic[2];  // 'V', 'S'
  uint8_t slot;
  uint8_t attrib;
  uint32_t serial;  // the search that owns the slot
  uint32_t next;    // index into the listing where Find Next goes on
  uint8_t unused[9];
};
static_assert(sizeof(SearchState) == sizeof(dos::ffblk::ff_reserved));

void dos_date_time(time_t mtime, uint16_t* date, uint16_t* time_of_day) {
  tm local{};
  localtime_r(&mtime, &local);
  int year = local.tm_year + 1900;
  if (year < 1980) {
    *date = (1 << 5) | 1;  // 1 January 1980, the earliest DOS date
    *time_of_day = 0;
    return;
  }
  if (year > 2107) year = 2107;
  *date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  *time_of_day = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (std::min(local.tm_sec, 59) / 2));
}

}  // namespace

bool Dos::find_first(const char* filespec, dos::ffblk* record, uint8_t attrib) {
  enter(BreakRule::checked, dos_call({.ax = 0x4E00, .cx = attrib}, filespec != nullptr ? filespec : ""));
  machine_.host().search_begun();
  if (filespec == nullptr || record == nullptr) return false;

  // A folder on the way that the host may not read is the host's failure,
  // not a pattern that matched nothing.
  char letter = 0;
  DosDir dir;
  std::string name;
  drives_.clear_blocked();
  if (!drives_.resolve_parent(filespec, &letter, &dir, &name)) {
    if (drives_.blocked_error() == EACCES)
      fail_host("vistaro: cannot read the folder " + drives_.blocked_folder() + ": " + std::strerror(EACCES));
    return false;
  }
  // One name in one letter case needs no reading of its folder, however
  // large: the search walks a listing of that entry alone.
  std::shared_ptr<const Listing> listing;
  if (attrib == 0) {
    const Drives::Direct direct = drives_.direct_lookup(letter, dir, name);
    if (direct.told && (!direct.entry || direct.entry->kind != DirEntry::Kind::file)) return false;
    if (direct.told) listing = Listing::of_files({drives_.entry_path(letter, dir, *direct.entry)});
  }
  int error = 0;
  if (listing == nullptr) listing = drives_.listing(letter, dir, &error);
  if (listing == nullptr) {
    const std::string folder = drives_.host_path(letter, dir);
    fail_if_host_exhausted(error, "read the folder", folder);
    if (error == EACCES) fail_host("vistaro: cannot read the folder " + folder + ": " + std::strerror(error));
    return false;
  }

  // A free slot, else the one used longest ago.
  size_t slot = 0;
  for (size_t i = 0; i < kSearches; ++i) {
    if (searches_[i] == nullptr || searches_[i]->listing == nullptr) {
      slot = i;
      break;
    }
    if (searches_[i]->last_use < searches_[slot]->last_use) slot = i;
  }
  if (searches_[slot] == nullptr) searches_[slot] = std::make_unique<Search>();
  Search& search = *searches_[slot];
  search.serial = ++search_serial_;
  search.last_use = search.serial;
  search.listing = std::move(listing);
  search.pattern = dosname::Pattern(name);
  search.attrib = attrib;

  SearchState state{};
  state.magic[0] = 'V';
  state.magic[1] = 'S';
  state.slot = static_cast<uint8_t>(slot);
  state.attrib = attrib;
  state.serial = search.serial;
  state.next = 0;
  std::memcpy(record->ff_reserved, &state, sizeof state);
  return continue_search(search, record);
}

bool Dos::find_next(dos::ffblk* record) {
  enter(BreakRule::checked, dos_call(0x4F00));
  Search* search = search_of(record);
  if (search == nullptr) return false;
  search->last_use = ++search_serial_;
  return continue_search(*search, record);
}

Dos::Search* Dos::search_of(const dos::ffblk* record) {
  if (record == nullptr) return nullptr;
  SearchState state;
  std::memcpy(&state, record->ff_reserved, sizeof state);
  if (state.magic[0] != 'V' || state.magic[1] != 'S' || state.slot >= kSearches) return nullptr;
  Search* search = searches_[state.slot].get();
  if (search == nullptr || search->serial != state.serial || search->listing == nullptr) return nullptr;
  return search;
}

bool Dos::continue_search(Search& search, dos::ffblk* record) {
  SearchState state;
  std::memcpy(&state, record->ff_reserved, sizeof state);
  const auto& entries = search.listing->entries();
  for (uint32_t i = state.next; i < entries.size(); ++i) {
    const DirEntry& entry = entries[i];
    if (entry.kind == DirEntry::Kind::other) continue;  // FIFOs, sockets, devices: never
    if (entry.kind == DirEntry::Kind::directory && !(search.attrib & kDirectory)) continue;
    if (entry.hidden && !(search.attrib & kHidden)) continue;
    if (!search.pattern.matches(entry.dos, entry.host)) continue;
    struct stat st;
    if (stat(search.listing->path_of(entry).c_str(), &st) != 0) continue;  // gone since
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;

    uint8_t attrib = S_ISDIR(st.st_mode) ? kDirectory : kArchive;
    if (entry.hidden) attrib |= kHidden;
    if (!(st.st_mode & S_IWUSR)) attrib |= kReadOnly;
    record->ff_attrib = attrib;
    uint16_t date = 0, time_of_day = 0;
    dos_date_time(st.st_mtime, &date, &time_of_day);
    record->ff_ftime = time_of_day;
    record->ff_fdate = date;
    record->ff_fsize = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
    std::memset(record->ff_name, 0, sizeof record->ff_name);
    std::memcpy(record->ff_name, entry.dos.data(), std::min(entry.dos.size(), sizeof record->ff_name - 1));
    state.next = i + 1;
    std::memcpy(record->ff_reserved, &state, sizeof state);
    return true;
  }
  // Done: the slot is free for the next search.
  search.listing = nullptr;
  search.serial = 0;
  return false;
}

}  // namespace pc
