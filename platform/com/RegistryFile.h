// The registry as a text file in the `.reg` format: the header line, then for each key a blank
// line, "[ROOT\path]" and its values one a line (`@="..."` for the default value, `"Name"="..."`
// for a named one, with \ and " written as \\ and \"). Key and value names compare without regard
// to case. Values of other kinds ("dword:", "hex:", "hex(n):", with their continuation lines) are
// kept verbatim so that another program's keys survive a rewrite.
//
// Keys keep their order in the file. A new key goes right after the last key below its nearest
// existing ancestor (or at the end), and a key written afresh keeps its place, so that rewriting
// the same keys gives the same file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/RegistryEditor.h"

namespace platform {

struct RegistryValue {
  std::string name;  // empty for the default value
  std::string data;  // a string value, or the verbatim text after '=' when `raw`
  bool raw = false;
};

struct RegistryKey {
  std::string path;  // "HKEY_CLASSES_ROOT\\CLSID\\{...}"
  std::vector<RegistryValue> values;
};

class RegistryFile final : public RegistryEditor {
 public:
  static constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

  // Replaces the content with the parsed text (a leading byte order mark and CR before LF are
  // accepted; an empty text is an empty registry). Returns false, leaving the content empty and
  // describing the first fault in *error, when the text is not in the format.
  bool Parse(std::string_view text, std::string* error = nullptr);

  // The file's text: LF line endings, no byte order mark.
  std::string Serialize() const;

  // The key, or null.
  const RegistryKey* FindKey(std::string_view path) const noexcept;

  // Creates the key and every missing ancestor (the root alone is never a key of its own).
  // Returns false when the path is not a valid key path.
  bool CreateKey(std::string_view path) override;

  // Removes the key and every key below it. Returns whether anything was removed.
  bool DeleteKeyTree(std::string_view path) override;

  // Removes the key and everything below it and creates it again, empty, where it was (as a new
  // key when it was not there). Returns false when the path is not a valid key path.
  bool RecreateKey(std::string_view path) override;

  // Sets a string value, creating the key when needed; `name` empty for the default value.
  // Returns false (changing nothing) for an invalid key path or a name or text holding a line
  // break or a zero byte, which the format cannot carry.
  bool SetValue(std::string_view key, std::string_view name, std::string_view data) override;

  // A string value of the key; nullopt when the key, the value or a string of that name is missing.
  std::optional<std::string> GetValue(std::string_view key, std::string_view name) const;

  // True when some key lies below `path`.
  bool HasSubkeys(std::string_view path) const noexcept;

  const std::vector<RegistryKey>& keys() const noexcept { return keys_; }

  // True when `path` is a backslash-separated list of non-empty names whose first one (the root)
  // starts with "HKEY_" (any case), and it holds no line break or zero byte.
  static bool IsValidKeyPath(std::string_view path) noexcept;

 private:
  RegistryKey* Find(std::string_view path) noexcept;
  RegistryKey& AddKey(std::string_view path);

  std::vector<RegistryKey> keys_;
};

}  // namespace platform
