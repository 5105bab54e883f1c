// 8.3 names, aliases and the DOS wild-card rules, one case per line.
#include <gtest/gtest.h>

#include <set>

#include "pc/dos_names.h"

namespace {

using pc::dosname::assign;
using pc::dosname::Pattern;
using pc::dosname::plain;

// Checks the naming rules on plain strings, with no machine or folder involved. A Pattern is
// matched in two ways, against an 8.3 name and against a host name, and both tests use rows of
// this type. plain gives the upper-case 8.3 form of a host name, or an empty string if it has
// none, while assign names a whole list at once, because an alias depends on the other names in
// it. The last test uses plain to check what assign made.
struct MatchCase {
  const char* pattern;
  const char* name;
  bool expected;
};

TEST(DosWildCards, OnTheEightThreeName) {
  // Both sides act as blank-padded fields of 8 and 3 characters. "*.G?F" against X.GF compares G?F
  // with G, F, blank: the last F meets a blank and fails, while "*.GI?" accepts X.GI because "?"
  // takes the blank.
  const MatchCase cases[] = {
      {"*.*", "A.GIF", true},
      {"*.*", "README", true},  // "???" matches the blank extension
      {"*.GIF", "PHOTO.GIF", true},
      {"*.GIF", "PHOTO.GI", false},
      {"*.GIF", "PHOTO", false},
      {"*", "README", true},
      {"*", "A.GIF", false},  // no extension in the pattern: only names without one
      {"*.", "README", true},
      {"*.", "A.GIF", false},
      {"A?.GIF", "A.GIF", true},  // "?" matches the padding blank
      {"A?.GIF", "AB.GIF", true},
      {"A?.GIF", "ABC.GIF", false},
      {"?.GIF", "AB.GIF", false},
      {"*.GI?", "X.GI", true},
      {"*.G?F", "X.GAF", true},
      {"*.G?F", "X.GF", false},
      {"A*B.GIF", "AZZZ.GIF", true},  // "*" fills its field: what follows it is ignored
      {"photo.gif", "PHOTO.GIF", true},
      {"LONGFILENAME.GIF", "LONGFILE.GIF", true},  // the name field keeps 8
      {"A.GIFS", "A.GIF", true},                   // the extension field keeps 3
      {"A.", "A", true},
      {"A.", "A.B", false},
      {"????????.???", "LONGNAME.EXT", true},
      {".GIF", "X.GIF", false},
      {"", "A", false},
      {"B.GIF", "A.GIF", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pattern(c.pattern).matches_dos(c.name), c.expected) << c.pattern << " vs " << c.name;
}

TEST(DosWildCards, OnTheHostNameCaseBlind) {
  // Here text after a "*" counts, so "*Photo*.gif" finds a word in the middle, and "?" needs a
  // real character, so "?ab.gif" rejects ab.gif. The extension starts at the last dot, as
  // archive.tar.gz shows.
  const MatchCase cases[] = {
      {"My Holiday Photo.gif", "My Holiday Photo.gif", true},
      {"MY HOLIDAY PHOTO.GIF", "My Holiday Photo.gif", true},
      {"*.gif", "My Holiday Photo.gif", true},
      {"My*.GIF", "My Holiday Photo.gif", true},
      {"*Photo*.gif", "My Holiday Photo.gif", true},
      {"*", "My Holiday Photo.gif", false},  // no extension in the pattern
      {"*", "read me", true},
      {"*.*", "read me", true},
      {"*.jpg", "My Holiday Photo.gif", false},
      {"*.gz", "archive.tar.gz", true},
      {"?ab.gif", "xab.gif", true},
      {"?ab.gif", "ab.gif", false},
      {"", "x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pattern(c.pattern).matches_host(c.name), c.expected) << c.pattern << " vs " << c.name;
}

TEST(DosNames, ValidEightThreeNamesStandAsTheyAreInUpperCase) {
  // An empty result means the name is not valid 8.3. The row of punctuation fills both fields
  // exactly, 8 characters and 3.
  const std::pair<const char*, const char*> cases[] = {
      {"A.GIF", "A.GIF"},
      {"photo.gif", "PHOTO.GIF"},
      {"README", "README"},
      {"12345678.123", "12345678.123"},
      {"NAME~1.GIF", "NAME~1.GIF"},
      {"A$#!.()", "A$#!.()"},
      {"-@^_`'%&.{}~", "-@^_`'%&.{}~"},
      {"123456789.GIF", ""},  // name too long
      {"A.GIFS", ""},         // extension too long
      {"A.B.C", ""},          // several dots
      {"ABC.", ""},
      {".bashrc", ""},
      {"My Photo.gif", ""},
      {"a+b.gif", ""},
      {"a,b", ""},
      {"a;b", ""},
      {"a=b", ""},
      {"a[1]", ""},
      {"caf\xc3\xa9.gif", ""},
      {"tab\t", ""},
  };
  for (const auto& [host, dos] : cases) EXPECT_EQ(plain(host), dos) << host;
}

TEST(DosNames, AliasesInTheEmulatorStyle) {
  // Both lists run in parallel, so a name stands at the index of its host file. "My Holiday
  // Photo.gif" loses its blanks, keeps six letters, MYHOLI, and gets ~1 and the extension. In the
  // last row ab.gif keeps AB.GIF although the file before it needs an alias with the same letters.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"My Holiday Photo.gif"}, {"MYHOLI~1.GIF"}},
      {{"My Holiday Photo.gif", "My Holiday Trip.gif"}, {"MYHOLI~1.GIF", "MYHOLI~2.GIF"}},
      // Case collisions: the first in sorted order keeps the plain name.
      {{"PHOTO.GIF", "Photo.gif", "photo.gif"}, {"PHOTO.GIF", "PHOTO~1.GIF", "PHOTO~2.GIF"}},
      // An alias never takes a name that a file has.
      {{"MYHOLI~1.GIF", "My Holiday Photo.gif"}, {"MYHOLI~1.GIF", "MYHOLI~2.GIF"}},
      {{".hidden"}, {"HIDDEN~1"}},
      {{"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
      {{"a.jpeg"}, {"A~1.JPE"}},
      {{"+++"}, {"_~1"}},
      {{"caf\xc3\xa9.gif"}, {"CAF~1.GIF"}},
      {{"a b.GIF", "ab.gif"}, {"AB~1.GIF", "AB.GIF"}},
  };
  for (const auto& [hosts, names] : cases) EXPECT_EQ(assign(hosts), names) << hosts.front();
}

TEST(DosNames, TheTenthAliasOfAStemShortensItsLeadingLetters) {
  std::vector<std::string> hosts;
  // The stem and its number share 8 characters: LONGNA~9 is full, so ~10 leaves room for only five
  // letters, LONGN.
  for (int i = 1; i <= 10; ++i) hosts.push_back("longname" + std::to_string(1000 + i) + ".gif");
  const auto names = assign(hosts);
  EXPECT_EQ(names[0], "LONGNA~1.GIF");
  EXPECT_EQ(names[8], "LONGNA~9.GIF");
  EXPECT_EQ(names[9], "LONGN~10.GIF");
}

TEST(DosNames, ManySimilarNamesGetDistinctValidAliases) {
  std::vector<std::string> hosts;
  // All 3000 names begin with the same letters, so the numbers reach four digits and the stem has
  // to shrink more than once.
  for (int i = 0; i < 3000; ++i) hosts.push_back("holiday picture " + std::to_string(10000 + i) + ".gif");
  hosts.push_back("HOLIDA~7.GIF");  // a real file in the way of one alias
  // Upper case sorts before lower case, so the real file moves from the end of the list to the
  // front.
  std::sort(hosts.begin(), hosts.end());
  const auto names = assign(hosts);
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), hosts.size());
  // plain returns an empty string for an invalid name and upper case for a valid one, so equality
  // proves both the form and the case.
  for (const auto& n : names) EXPECT_EQ(plain(n), n) << "an alias is itself a valid 8.3 name: " << n;
  EXPECT_EQ(assign(hosts), names) << "the same names on every run";
}

}  // namespace
