// The text of an INI file (sections in square brackets, key=value lines), read and edited in
// memory. An edit changes one line or adds lines; every other byte (other sections and keys,
// comments, blank lines, CRLF or LF line endings, a UTF-8 byte order mark) stays as it was.
// The text is bytes in the system's ANSI code page and is never re-encoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileText {
 public:
  explicit ProfileText(std::string bytes);

  // The value of `key` in `section` with its leading and trailing blanks (spaces, tabs) stripped,
  // or nullopt when the section or the key is missing. Names are compared without regard to case
  // and without their surrounding blanks; the first such key of any section of that name counts.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // Sets `key` in `section` to `value`: the key's line is rewritten in place, or a new line is
  // added after the section's last line, or the section is added at the end of the text.
  // Returns false and changes nothing when the write could break the file's structure: a key that
  // is empty, contains "=", CR or LF, or starts with "[" or ";"; a section containing "]", CR or
  // LF; a value containing CR or LF.
  bool Set(std::string_view section, std::string_view key, std::string_view value);

  const std::string& bytes() const noexcept { return bytes_; }

  struct Entry {
    std::string section;
    std::string key;
  };
  // Every key that Get can find, in file order (each section and key name as written).
  std::vector<Entry> Entries() const;

 private:
  struct Line {
    size_t begin;  // first byte of the line's text
    size_t end;    // one past its last byte, line ending excluded
    size_t next;   // first byte of the next line
  };
  std::vector<Line> Lines() const;
  // What must follow the text's last line before a line is added after it ("" when it ends in LF).
  std::string Terminator(const std::vector<Line>& lines, std::string_view eol) const;

  std::string bytes_;
};

}  // namespace platform
