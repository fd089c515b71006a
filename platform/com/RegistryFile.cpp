/*
 * Turns `.reg` text into an ordered vector of keys and back, and edits that vector in memory.
 * Parse fills keys_, the edits find keys by a linear search that ignores case, and Serialize
 * writes the vector in its order. No two entries share a path up to case: Parse merges repeated
 * sections, and CreateKey searches before it calls AddKey. Inserting or erasing keys moves the
 * vector's elements, so a RegistryKey pointer or reference must not be kept across an edit.
 */
#include "platform/com/RegistryFile.h"

#include "platform/os/CaseInsensitivePath.h"

namespace platform {
namespace {

// The separator test keeps siblings apart: "HKEY_X\AB" starts with "HKEY_X\A" but has 'B' where
// the backslash must be. The size test comes first to keep that index in range, and it also means
// that a key is not below itself.
bool IsBelow(std::string_view path, std::string_view ancestor) noexcept {
  return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
         EqualsIgnoringCase(path.substr(0, ancestor.size()), ancestor);
}

bool HoldsLineBreak(std::string_view s) noexcept {
  // The explicit length 3 puts the zero byte in the set; a plain C string would end before it.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Reads a quoted string at the start of `line` (escapes \\ and \" only); advances past it.
bool Unquote(std::string_view& line, std::string& out) {
  if (line.empty() || line[0] != '"') return false;
  out.clear();
  for (size_t i = 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      // What follows the closing quote stays in `line`, so the caller can demand '=' after a name
      // and nothing but blanks after a value.
      line.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"')) return false;
      c = line[++i];
    }
    out += c;
  }
  return false;
}

bool OnlyBlanks(std::string_view s) noexcept {
  return s.find_first_not_of(" \t") == std::string_view::npos;
}

bool IsRawKind(std::string_view data) noexcept {
  return data.starts_with("dword:") || data.starts_with("hex:") || data.starts_with("hex(");
}

}  // namespace

bool RegistryFile::IsValidKeyPath(std::string_view path) noexcept {
  if (path.size() < 5 || !EqualsIgnoringCase(path.substr(0, 5), "HKEY_") || HoldsLineBreak(path)) {
    return false;
  }
  size_t start = 0;
  for (;;) {
    size_t end = path.find('\\', start);
    // An empty name shows up in two ways: a doubled backslash makes `end` equal `start`, and a
    // trailing one leaves `start` at path.size(), where find gives npos.
    if (end == start || start == path.size()) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool RegistryFile::Parse(std::string_view text, std::string* error) {
  keys_.clear();
  auto fail = [&](size_t line_number, const std::string& what) {
    // Drops the sections already read, so a fault far down does not leave a half-filled registry.
    keys_.clear();
    if (error != nullptr) *error = "línea " + std::to_string(line_number) + ": " + what;
    return false;
  };
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (text.empty()) return true;

  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (lines[0] != kHeader) return fail(1, "falta la cabecera \"" + std::string(kHeader) + "\"");

  // Points into keys_, which grows only at a section header; `current` is set again there, so a
  // reallocation does not leave it dangling.
  RegistryKey* current = nullptr;
  for (size_t n = 1; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    if (OnlyBlanks(line)) continue;
    if (line[0] == '[') {
      if (!line.ends_with(']')) return fail(n + 1, "clave sin cerrar");
      std::string_view path = line.substr(1, line.size() - 2);
      if (!IsValidKeyPath(path)) return fail(n + 1, "nombre de clave no válido");
      // A repeated section continues the first one, which keeps its place and spelling.
      current = Find(path);
      if (current == nullptr) current = &keys_.emplace_back(RegistryKey{std::string(path), {}});
      continue;
    }
    // Lines starting with ';' are refused here too: RegistryKey has no field for them, so the next
    // Serialize would lose them.
    if (line[0] != '@' && line[0] != '"') return fail(n + 1, "línea no reconocida");
    if (current == nullptr) return fail(n + 1, "valor fuera de una clave");
    RegistryValue value;
    if (line[0] == '@') {
      line.remove_prefix(1);
    } else if (!Unquote(line, value.name) || value.name.empty()) {
      // An empty quoted name is refused because an empty name already stands for '@'.
      return fail(n + 1, "nombre de valor no válido");
    }
    if (line.empty() || line[0] != '=') return fail(n + 1, "falta '='");
    line.remove_prefix(1);
    if (!line.empty() && line[0] == '"') {
      if (!Unquote(line, value.data) || !OnlyBlanks(line)) return fail(n + 1, "texto no válido");
    } else if (IsRawKind(line)) {
      value.raw = true;
      value.data = line;
      while (lines[n].ends_with('\\')) {
        // Moving `n` itself makes the outer loop resume after the value. When the lines run out,
        // `n` equals lines.size(), which is the last line's number counted from 1, hence fail(n)
        // and not n + 1.
        if (++n >= lines.size()) return fail(n, "valor sin terminar");
        value.data += '\n';
        value.data += lines[n];
      }
    } else {
      return fail(n + 1, "tipo de valor no reconocido");
    }
    bool replaced = false;
    for (RegistryValue& v : current->values) {
      if (EqualsIgnoringCase(v.name, value.name)) {
        // The later duplicate wins, in the earlier one's position and with its own spelling of the
        // name.
        v = value;
        replaced = true;
      }
    }
    if (!replaced) current->values.push_back(std::move(value));
  }
  return true;
}

std::string RegistryFile::Serialize() const {
  std::string out(kHeader);
  out += '\n';
  for (const RegistryKey& key : keys_) {
    out += "\n[" + key.path + "]\n";
    for (const RegistryValue& v : key.values) {
      out += v.name.empty() ? std::string("@") : Quote(v.name);
      out += '=';
      out += v.raw ? v.data : Quote(v.data);
      out += '\n';
    }
  }
  return out;
}

RegistryKey* RegistryFile::Find(std::string_view path) noexcept {
  for (RegistryKey& key : keys_) {
    if (EqualsIgnoringCase(key.path, path)) return &key;
  }
  return nullptr;
}

const RegistryKey* RegistryFile::FindKey(std::string_view path) const noexcept {
  // Find changes nothing, so casting the const away lets both lookups share one search.
  return const_cast<RegistryFile*>(this)->Find(path);
}

RegistryKey& RegistryFile::AddKey(std::string_view path) {
  // After the last key at or below the nearest existing ancestor; at the end when there is none.
  size_t at = keys_.size();
  // Tries ever shorter prefixes. With CLSID, CLSID\{A} and Otro under one root, a new CLSID\{B}
  // finds CLSID, `at` becomes 2 and the key lands before Otro.
  for (size_t cut = path.rfind('\\'); cut != std::string_view::npos; cut = path.rfind('\\', cut - 1)) {
    std::string_view ancestor = path.substr(0, cut);
    if (Find(ancestor) != nullptr) {
      // Runs to the end without stopping at a gap, since a parsed file may hold the keys of one
      // subtree apart.
      for (size_t i = 0; i < keys_.size(); ++i) {
        if (EqualsIgnoringCase(keys_[i].path, ancestor) || IsBelow(keys_[i].path, ancestor)) at = i + 1;
      }
      break;
    }
    // From 0, cut - 1 would wrap round to npos and start the search from the end again.
    if (cut == 0) break;
  }
  return *keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(at), RegistryKey{std::string(path), {}});
}

bool RegistryFile::CreateKey(std::string_view path) {
  if (!IsValidKeyPath(path)) return false;
  size_t first = path.find('\\');
  if (first == std::string_view::npos) return true;  // a root
  // Starts at the second backslash to skip the root. "HKEY_CLASSES_ROOT\CLSID\{A}" gives the
  // prefix ending in CLSID, then, with `cut` at npos, the whole path. Going from parent to child
  // lets AddKey place each new key by the one just made.
  for (size_t cut = path.find('\\', first + 1);; cut = path.find('\\', cut + 1)) {
    std::string_view prefix = path.substr(0, cut);
    if (Find(prefix) == nullptr) AddKey(prefix);
    if (cut == std::string_view::npos) break;
  }
  return true;
}

bool RegistryFile::DeleteKeyTree(std::string_view path) {
  size_t before = keys_.size();
  std::erase_if(keys_, [&](const RegistryKey& key) {
    return EqualsIgnoringCase(key.path, path) || IsBelow(key.path, path);
  });
  return keys_.size() != before;
}

bool RegistryFile::RecreateKey(std::string_view path) {
  if (!IsValidKeyPath(path)) return false;
  size_t at = keys_.size();
  // The index the key will have once its subtree is gone. In a parsed file subkeys may precede
  // their key: with A\x, B, A the key is at 2, but only B stays ahead of it, so it goes back at 1.
  size_t kept_before = 0;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (EqualsIgnoringCase(keys_[i].path, path)) {
      at = i;
      break;
    }
    if (!IsBelow(keys_[i].path, path)) ++kept_before;
  }
  const bool existed = at != keys_.size();
  DeleteKeyTree(path);
  if (!existed) return CreateKey(path);
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(kept_before), RegistryKey{std::string(path), {}});
  return true;
}

bool RegistryFile::SetValue(std::string_view key, std::string_view name, std::string_view data) {
  // The text checks run before CreateKey, so a refused name or value does not leave an empty key
  // behind.
  if (HoldsLineBreak(name) || HoldsLineBreak(data) || !CreateKey(key)) return false;
  RegistryKey* k = Find(key);
  if (k == nullptr) return false;  // a root holds no values of its own here
  for (RegistryValue& v : k->values) {
    if (EqualsIgnoringCase(v.name, name)) {
      // Assigning the whole value also clears `raw`: a dword of that name becomes a string in the
      // same position.
      v = RegistryValue{std::string(name), std::string(data), false};
      return true;
    }
  }
  k->values.push_back(RegistryValue{std::string(name), std::string(data), false});
  return true;
}

std::optional<std::string> RegistryFile::GetValue(std::string_view key, std::string_view name) const {
  const RegistryKey* k = FindKey(key);
  if (k == nullptr) return std::nullopt;
  for (const RegistryValue& v : k->values) {
    if (!v.raw && EqualsIgnoringCase(v.name, name)) return v.data;
  }
  return std::nullopt;
}

bool RegistryFile::HasSubkeys(std::string_view path) const noexcept {
  for (const RegistryKey& key : keys_) {
    if (IsBelow(key.path, path)) return true;
  }
  return false;
}

}  // namespace platform
