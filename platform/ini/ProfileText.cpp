/*
 * Keeps the text as one string of bytes and derives everything else from it on demand: each lookup
 * or edit splits it into line offsets and classifies the lines one at a time. No parsed form is
 * stored, so none can fall out of step with the bytes. Offsets and views hold only until the bytes
 * change, which is why an edit makes its single replacement or insertion as its last step.
 */
#include "platform/ini/ProfileText.h"

#include "platform/os/CaseInsensitivePath.h"

namespace platform {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the same bytes; Set relies on this to work out where a name lies. CR
// and LF are not blanks here.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What one line of the text is.
struct Parsed {
  // kOther covers blank lines, comments and lines without "=": lookups pass over them and edits
  // keep them.
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
};

Parsed Parse(std::string_view line) {
  std::string_view t = Trim(line);
  Parsed p;
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    std::string_view inner = t.substr(1);
    // Without a "]" the name runs to the end of the line, so "[A" opens section A. Text after the
    // "]" is ignored.
    size_t close = inner.find(']');
    p.kind = Parsed::kSection;
    p.name = Trim(inner.substr(0, close));
    return p;
  }
  // The first "=" divides the line: "k = a = b" has the value "a = b".
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.kind = Parsed::kKey;
  p.name = Trim(t.substr(0, eq));
  p.value = Trim(t.substr(eq + 1));
  return p;
}

}  // namespace

ProfileText::ProfileText(std::string bytes) : bytes_(std::move(bytes)) {}

std::vector<ProfileText::Line> ProfileText::Lines() const {
  std::vector<Line> lines;
  // Left in place, the mark would hide the "[" of a header on the first line.
  size_t pos = bytes_.compare(0, kBom.size(), kBom) == 0 ? kBom.size() : 0;
  while (pos < bytes_.size()) {
    size_t lf = bytes_.find('\n', pos);
    // For "x=1\r\n" at the start of the text, begin is 0, end becomes 3 once the CR is dropped,
    // and next is 5.
    Line line{pos, lf == std::string::npos ? bytes_.size() : lf, 0};
    line.next = lf == std::string::npos ? bytes_.size() : lf + 1;
    // A CR before the LF belongs to the line ending; so does one that ends the file, so that
    // terminating that line later does not change what it says.
    if (line.end > pos && bytes_[line.end - 1] == '\r') --line.end;
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

std::string ProfileText::Terminator(const std::vector<Line>& lines, std::string_view eol) const {
  if (lines.empty() || bytes_.back() == '\n') return "";
  // A lone CR needs only its LF. Adding CRLF after "x=1\r" would leave two CRs, and the first
  // would become part of the value.
  return bytes_.back() == '\r' ? "\n" : std::string(eol);
}

std::optional<std::string> ProfileText::Get(std::string_view section, std::string_view key) const {
  section = Trim(section);
  key = Trim(key);
  bool inside = false;
  for (const Line& l : Lines()) {
    Parsed p = Parse(std::string_view(bytes_).substr(l.begin, l.end - l.begin));
    // Each header decides afresh, so a later section of the same name is searched too.
    if (p.kind == Parsed::kSection) inside = EqualsIgnoringCase(p.name, section);
    else if (inside && p.kind == Parsed::kKey && EqualsIgnoringCase(p.name, key)) return std::string(p.value);
  }
  return std::nullopt;
}

std::vector<ProfileText::Entry> ProfileText::Entries() const {
  std::vector<Entry> entries;
  // Empty until the first header, which tells keys before any section from keys under "[]".
  std::optional<std::string_view> current;
  for (const Line& l : Lines()) {
    Parsed p = Parse(std::string_view(bytes_).substr(l.begin, l.end - l.begin));
    if (p.kind == Parsed::kSection) current = p.name;
    else if (current && p.kind == Parsed::kKey) entries.push_back({std::string(*current), std::string(p.name)});
  }
  return entries;
}

bool ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  // Names are checked after trimming, so a key of blanks alone counts as empty. The value is
  // written with its blanks.
  if (key.empty() || key.front() == '[' || key.front() == ';' ||
      key.find_first_of("=\r\n") != std::string_view::npos ||
      section.find_first_of("]\r\n") != std::string_view::npos ||
      value.find_first_of("\r\n") != std::string_view::npos) {
    return false;
  }

  const std::vector<Line> lines = Lines();
  // The file's own line ending for new lines; CRLF, the original platform's, for a new file.
  std::string eol = "\r\n";
  for (const Line& l : lines) {
    // A final line ending in a lone CR also has next > end, but shows no complete line ending to
    // copy.
    if (l.next > l.end && bytes_[l.next - 1] == '\n') {
      eol = bytes_.substr(l.end, l.next - l.end);
      break;
    }
  }

  bool inside = false;
  std::optional<size_t> last_of_section;  // last non-blank line of the first matching section
  bool first_section_done = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    std::string_view text = std::string_view(bytes_).substr(l.begin, l.end - l.begin);
    Parsed p = Parse(text);
    if (p.kind == Parsed::kSection) {
      // From the next header on, the place for a new key is fixed, but the scan goes on because
      // the key may already stand in a later section of that name.
      if (inside) first_section_done = true;
      inside = EqualsIgnoringCase(p.name, section);
      if (inside && !first_section_done) last_of_section = i;
      continue;
    }
    if (!inside) continue;
    if (p.kind == Parsed::kKey && EqualsIgnoringCase(p.name, key)) {
      // Rewrite this line, keeping its indentation and the key as the file spells it.
      size_t name_at = static_cast<size_t>(p.name.data() - bytes_.data());
      std::string line = bytes_.substr(l.begin, name_at - l.begin);
      line.append(p.name).append("=").append(value);
      bytes_.replace(l.begin, l.end - l.begin, line);
      return true;
    }
    // Blank lines do not move the place, so a new key goes above the gap that separates two
    // sections.
    if (!first_section_done && !Trim(text).empty()) last_of_section = i;
  }

  std::string added;
  size_t at;
  if (last_of_section) {
    const Line& l = lines[*last_of_section];
    at = l.next;
    // Only the text's last line can lack an ending: "[A]" first gets CRLF, then "k=v" and its own.
    if (l.next == bytes_.size()) added = Terminator(lines, eol);
    added.append(key).append("=").append(value).append(eol);
  } else {
    at = bytes_.size();
    added = Terminator(lines, eol);
    added.append("[").append(section).append("]").append(eol);
    added.append(key).append("=").append(value).append(eol);
  }
  bytes_.insert(at, added);
  return true;
}

}  // namespace platform
