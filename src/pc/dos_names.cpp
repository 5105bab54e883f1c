#include "pc/dos_names.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace pc::dosname {

namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The allowed characters of `text`, upper case, at most `limit` of them.
std::string keep_allowed(std::string_view text, size_t limit) {
  std::string kept;
  for (char c : text) {
    if (kept.size() == limit) break;
    if (allowed(static_cast<unsigned char>(fold(c)))) kept.push_back(fold(c));
  }
  return kept;
}

// Name and extension of a DOS 8.3 name as the 11 blank-padded bytes of an FCB.
void to_fields(std::string_view dos_name, char fields[11]) {
  std::fill(fields, fields + 11, ' ');
  const size_t dot = dos_name.find('.');
  const std::string_view name = dos_name.substr(0, dot);
  for (size_t i = 0; i < name.size() && i < 8; ++i) fields[i] = name[i];
  if (dot != std::string_view::npos) {
    const std::string_view ext = dos_name.substr(dot + 1);
    for (size_t i = 0; i < ext.size() && i < 3; ++i) fields[8 + i] = ext[i];
  }
}

// Glob over one part of a host name: "*" any run, "?" exactly one character.
bool glob(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Name and extension of a host name or pattern: split at the last dot that
// is not the first character.
void split_last_dot(std::string_view text, std::string_view* name, std::string_view* ext, bool* has_ext) {
  const size_t dot = text.rfind('.');
  *has_ext = dot != std::string_view::npos && dot > 0;
  *name = *has_ext ? text.substr(0, dot) : text;
  *ext = *has_ext ? text.substr(dot + 1) : std::string_view{};
}

}  // namespace

bool allowed(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '`':
    case '{':
    case '}':
    case '~': return true;
    default: return false;
  }
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold(c);
  return out;
}

bool same_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::string plain(std::string_view host) {
  const size_t dot = host.find('.');
  const std::string_view name = host.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : host.substr(dot + 1);
  if (name.empty() || name.size() > 8) return {};
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return {};
  for (char c : name)
    if (!allowed(static_cast<unsigned char>(fold(c)))) return {};
  for (char c : ext)
    if (!allowed(static_cast<unsigned char>(fold(c)))) return {};  // a second dot fails here
  return upper(host);
}

std::vector<std::string> assign(const std::vector<std::string>& sorted_hosts, const Aliases& earlier) {
  std::vector<std::string> names(sorted_hosts.size());
  std::unordered_set<std::string> taken;
  taken.reserve(sorted_hosts.size() * 2);
  // Valid names first, so that no alias can take a name that a file has.
  for (size_t i = 0; i < sorted_hosts.size(); ++i) {
    std::string name = plain(sorted_hosts[i]);
    if (!name.empty() && taken.insert(name).second) names[i] = std::move(name);
  }
  // Then the aliases given before, where still free.
  for (size_t i = 0; i < sorted_hosts.size() && !earlier.empty(); ++i) {
    if (!names[i].empty()) continue;
    const auto it = earlier.find(sorted_hosts[i]);
    if (it != earlier.end() && taken.insert(it->second).second) names[i] = it->second;
  }
  // Where numbering goes on for each stem, so that many similar names stay
  // linear: the next N to try.
  std::unordered_map<std::string, unsigned> next_number;
  for (size_t i = 0; i < sorted_hosts.size(); ++i) {
    if (!names[i].empty()) continue;
    std::string_view host = sorted_hosts[i];
    while (!host.empty() && host.front() == '.') host.remove_prefix(1);
    std::string_view name_part, ext_part;
    bool has_ext = false;
    split_last_dot(host, &name_part, &ext_part, &has_ext);
    std::string stem = keep_allowed(name_part, 8);
    if (stem.empty()) stem.push_back('_');  // nothing DOS could show
    const std::string ext = keep_allowed(ext_part, 3);
    std::string key = stem.substr(0, 6);
    key.push_back('.');
    key.append(ext);
    unsigned& n = next_number.try_emplace(key, 1).first->second;
    for (;; ++n) {
      char tail[16];
      std::snprintf(tail, sizeof tail, "~%u", n);
      const std::string_view tail_view(tail);
      std::string alias = stem.substr(0, 8 - std::min<size_t>(tail_view.size(), 7));
      alias += tail_view;
      if (!ext.empty()) {
        alias.push_back('.');
        alias.append(ext);
      }
      if (taken.insert(alias).second) {
        names[i] = std::move(alias);
        ++n;
        break;
      }
    }
  }
  return names;
}

Pattern::Pattern(std::string_view text) : text_(text) {
  // Filled like DOS fills an FCB from a file name: up to 8 name characters,
  // up to 3 after the first dot, "*" turning the rest of its field into "?".
  std::fill(fields_, fields_ + 11, ' ');
  size_t pos = 0;
  for (size_t i = 0; pos < text.size() && text[pos] != '.'; ++pos) {
    if (text[pos] == '*') {
      while (i < 8) fields_[i++] = '?';
    } else if (i < 8) {
      fields_[i++] = fold(text[pos]);
    }
  }
  if (pos < text.size()) ++pos;  // the dot
  for (size_t i = 8; pos < text.size() && text[pos] != '.'; ++pos) {
    if (text[pos] == '*') {
      while (i < 11) fields_[i++] = '?';
    } else if (i < 11) {
      fields_[i++] = fold(text[pos]);
    }
  }
}

bool Pattern::matches_dos(std::string_view dos_name) const {
  if (text_.empty()) return false;
  char fields[11];
  to_fields(dos_name, fields);
  for (int i = 0; i < 11; ++i)
    if (fields_[i] != '?' && fields_[i] != fields[i]) return false;
  return true;
}

bool Pattern::matches_host(std::string_view host_name) const {
  if (text_.empty()) return false;
  std::string_view pattern_name, pattern_ext, host_name_part, host_ext;
  bool pattern_has_ext = false, host_has_ext = false;
  split_last_dot(text_, &pattern_name, &pattern_ext, &pattern_has_ext);
  split_last_dot(host_name, &host_name_part, &host_ext, &host_has_ext);
  if (!pattern_has_ext && host_has_ext) return false;
  return glob(pattern_name, host_name_part) && glob(pattern_ext, host_ext);
}

bool Pattern::matches(std::string_view dos_name, std::string_view host_name) const {
  return matches_dos(dos_name) || matches_host(host_name);
}

}  // namespace pc::dosname
