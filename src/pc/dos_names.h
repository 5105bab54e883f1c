// DOS file names over host names: which host names are valid 8.3 names as
// they stand, the short aliases ("MYHOLI~1.GIF") for the rest, and the DOS
// wild-card rules of Find First, applied to the 8.3 name and, case-blind, to
// the host name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc::dosname {

// A character DOS allows in a file name (after folding to upper case).
bool allowed(unsigned char c);
// ASCII letters folded to upper case; every other byte unchanged.
std::string upper(std::string_view text);
// Case-blind equality over ASCII letters.
bool same_folded(std::string_view a, std::string_view b);

// The 8.3 name of `host` when it is a valid DOS name apart from letter case
// (one to eight characters, at most one dot and then one to three more, all
// allowed); empty otherwise.
std::string plain(std::string_view host);

// The DOS names of one directory's entries, for host names given in sorted
// order. A valid 8.3 name keeps its upper-case form unless an earlier name
// took it; every other name gets an alias of leading allowed characters, "~N"
// and the first three allowed characters of its extension, numbered in this
// order and never equal to another name of the directory. Only the set of
// names decides, so the aliases are the same on every run. `earlier` holds
// the aliases this directory's names were given before (host name -> alias):
// a name keeps its alias while no file takes it, so that a name a program
// was handed still opens the same file after the directory has changed.
using Aliases = std::unordered_map<std::string, std::string>;
std::vector<std::string> assign(const std::vector<std::string>& sorted_hosts, const Aliases& earlier = {});

// A Find First name pattern ("*.GIF", "A?.GIF", "My Holiday Photo.gif").
class Pattern {
 public:
  explicit Pattern(std::string_view text);

  // The pattern names nothing (an empty name part).
  bool empty() const { return text_.empty(); }
  // DOS rules on the 8.3 name, or case-blind wild cards on the host name.
  bool matches(std::string_view dos_name, std::string_view host_name) const;

  // The DOS rules: name and extension are padded to 8 and 3 with blanks, "*"
  // fills the rest of its field with "?", "?" matches any character,
  // including the padding blank.
  bool matches_dos(std::string_view dos_name) const;
  // On a host name: split at the last dot (a missing extension matches only
  // a missing one), "*" any run of characters, "?" one character.
  bool matches_host(std::string_view host_name) const;

 private:
  std::string text_;
  char fields_[11];
};

}  // namespace pc::dosname
