/*
 * Turns property bags, alone or grouped as named controls, into line-based text and back. Writing
 * walks the bag's entries and appends the text of each value. Reading goes through one Reader, a
 * cursor over the caller's text: NextLine advances it, and the parsing methods take views of the
 * current line apart from left to right. Syntax errors leave through Fail, which reports the
 * cursor's current line, so code that finds a block unclosed first moves the line number back to
 * where the block began.
 */
#include "caption/PropertyBagText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "caption/Error.h"
#include "caption/Utf.h"

namespace caption {
namespace {

// Checked before the pixel text is parsed. With both sides at most 4096, the product is at most
// 16777216 pixels, far from overflowing the 64-bit multiplication in ParsePicture.
constexpr int32_t kMaxPictureSide = 4096;
constexpr double kMaxFontSize = 2048;

// --- Writing ------------------------------------------------------------------------------

void AppendHex(std::string& out, uint32_t v, int digits) {
  // REQUIRES: 1 to 8 digits. Four digits give shifts of 12, 8, 4 and 0, highest digit first with
  // leading zeros, so 0x1 becomes "0001". Bits above the requested digits are dropped.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kDigits[(v >> shift) & 0xF]);
}

// Escapes line feeds and other control characters, so a text stays on one line whatever it holds;
// both NextLine and the indenting of controls depend on that.
std::string Quote(std::u16string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool paired =
        high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (paired) {
      out += ToUtf8(text.substr(i, 2));
      ++i;
    } else if (u == '"') {
      out += "\\\"";
    } else if (u == '\\') {
      out += "\\\\";
    } else if (u == '\n') {
      out += "\\n";
    } else if (u == '\r') {
      out += "\\r";
    } else if (u == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F || (u >= 0xD800 && u <= 0xDFFF)) {
      out += "\\u";
      AppendHex(out, u, 4);
    } else {
      out += ToUtf8(text.substr(i, 1));
    }
  }
  out += '"';
  return out;
}

const char* BooleanText(bool b) { return b ? "True" : "False"; }

// to_chars without a precision gives the shortest text that reads back to the same double, and
// ignores the locale, so 9.75 is written with a point everywhere.
std::string DoubleText(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void WriteValue(std::string& out, const std::string& key, const PropertyValue& value) {
  // A font comes first because it takes a block of lines instead of "key = value"; it returns
  // before the shared prefix and the closing line feed below.
  if (const auto* font = std::get_if<StdFont>(&value)) {
    out += "BeginProperty " + key + "\n";
    out += "   Name = " + Quote(ToUtf16(font->Name)) + "\n";
    out += "   Size = " + DoubleText(font->Size) + "\n";
    out += "   Weight = " + std::to_string(font->Weight) + "\n";
    out += "   Charset = " + std::to_string(font->Charset) + "\n";
    out += std::string("   Italic = ") + BooleanText(font->Italic) + "\n";
    out += std::string("   Underline = ") + BooleanText(font->Underline) + "\n";
    out += std::string("   Strikethrough = ") + BooleanText(font->Strikethrough) + "\n";
    out += "EndProperty\n";
    return;
  }
  out += key + " = ";
  if (std::holds_alternative<std::monostate>(value)) {
    out += "Nothing";
  } else if (const auto* b = std::get_if<bool>(&value)) {
    out += BooleanText(*b);
  } else if (const auto* n = std::get_if<int64_t>(&value)) {
    out += std::to_string(*n);
  } else if (const auto* s = std::get_if<std::u16string>(&value)) {
    out += Quote(*s);
  } else if (const auto* p = std::get_if<PicturePtr>(&value)) {
    // A null picture is written like an empty value, so it reads back as std::monostate. SameValue
    // treats the two as equal.
    if (!*p) {
      out += "Nothing";
    } else {
      out += "Picture " + std::to_string((*p)->Width) + " " + std::to_string((*p)->Height) + " \"";
      // Fixed width lets the reader cut the digits into pixels without separators: 0xFF becomes
      // "000000FF".
      for (uint32_t px : (*p)->Pixels) AppendHex(out, px, 8);
      out += '"';
    }
  }
  out += '\n';
}

// --- Reading ------------------------------------------------------------------------------

class Reader {
 public:
  // Keeps only a view: the text must outlive the Reader. The bags and controls it returns own
  // their strings.
  explicit Reader(std::string_view text) : text_(text) {}

  PropertyBag Read() { return ReadEntries(false); }

  std::vector<StoredControl> ReadControls() {
    std::vector<StoredControl> controls;
    while (NextLine()) {
      std::string_view rest = line_;
      StoredControl control;
      // Word removes what it returns from `rest`, so three calls take the keyword, the class and
      // the name, and anything left is an error. A missing word comes back empty, which IsName
      // refuses.
      if (!IsKeyword(Word(rest), "Begin")) Fail("se esperaba \"Begin Clase Nombre\"");
      control.kind = std::string(Word(rest));
      control.name = std::string(Word(rest));
      if (!IsName(control.kind) || !IsName(control.name) || !Trim(rest).empty()) {
        Fail("se esperaba \"Begin Clase Nombre\"");
      }
      // Done before the body is read, so the error names the line of the second Begin. Names
      // differing only in case count as repeated.
      for (const auto& other : controls) {
        if (EqualsIgnoringCase(other.name, control.name))
          Fail("el control \"" + control.name + "\" está repetido");
      }
      control.bag = ReadEntries(true);
      controls.push_back(std::move(control));
    }
    return controls;
  }

 private:
  static bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return IsKeyword(a, b); }

  // Entries up to the end of the text, or up to a line "End" when `until_end`.
  PropertyBag ReadEntries(bool until_end) {
    PropertyBag bag;
    // The caller has just read the Begin line, so this is the line to report if End is missing.
    const int open_line = line_no_;
    while (NextLine()) {
      std::string_view rest = line_;
      const std::string_view first = Word(rest);
      // Needs the word alone on its line: "End = 1" leaves "= 1" in `rest` and is read as an entry
      // whose key is End.
      if (until_end && IsKeyword(first, "End") && Trim(rest).empty()) return bag;
      // "BeginProperty = 1" is an entry whose key happens to be that word, as ToText writes it.
      if (IsKeyword(first, "BeginProperty") && !Trim(rest).starts_with('=')) {
        const std::string key(Word(rest));
        if (key.empty() || !IsName(key) || !Trim(rest).empty())
          Fail("se esperaba \"BeginProperty Nombre\"");
        // ReadFont consumes the lines through EndProperty before AddOnce runs, so a repeated font
        // key is reported at its EndProperty line.
        AddOnce(bag, key, ReadFont());
        continue;
      }
      auto [key, value_text] = SplitAssignment(line_);
      AddOnce(bag, std::string(key), ParseValue(value_text));
    }
    if (until_end) {
      line_no_ = open_line;
      Fail("falta End");
    }
    return bag;
  }

  // Being noreturn, it may stand where a value would otherwise have to be returned or assigned.
  [[noreturn]] void Fail(const std::string& why) const {
    throw Error(ErrorCode::kSyntax, "Formato de propiedades no válido en la línea " +
                                        std::to_string(line_no_) + ": " + why + ".");
  }

  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Dropping a trailing '\r' is what lets text with CRLF line endings be read.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
      s.remove_suffix(1);
    return s;
  }

  // Folds only the ASCII letters, so the result does not depend on the locale.
  static bool IsKeyword(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
      if (lower(word[i]) != lower(keyword[i])) return false;
    }
    return true;
  }

  // ASCII letters, digits and '_', not starting with a digit. Such a name cannot contain '=' or a
  // blank, nor start with the comment mark, so it survives being split off its line again.
  static bool IsName(std::string_view s) {
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
      if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
  }

  // The next word of `rest` (up to a blank), removed from it.
  static std::string_view Word(std::string_view& rest) {
    rest = Trim(rest);
    size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
  }

  // Moves to the next line that is not blank or a comment; false at the end of the text.
  bool NextLine() {
    while (pos_ < text_.size()) {
      size_t end = text_.find('\n', pos_);
      if (end == std::string_view::npos) end = text_.size();
      line_ = Trim(text_.substr(pos_, end - pos_));
      // Steps past the line feed, or past the end of the text on the last line, which ends the
      // loop at the next call. A final line feed therefore adds no extra line.
      pos_ = end + 1;
      // Counts blank and comment lines too, so that reported numbers match the text as an editor
      // shows it.
      ++line_no_;
      if (!line_.empty() && line_.front() != '\'') return true;
    }
    return false;
  }

  std::pair<std::string_view, std::string_view> SplitAssignment(std::string_view line) const {
    // The first '=' separates, since a key cannot contain one; in Caption = "a=b" the second stays
    // in the value.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) Fail("se esperaba \"Clave = valor\"");
    const std::string_view key = Trim(line.substr(0, eq));
    if (!IsName(key)) Fail("nombre de clave no válido");
    return {key, Trim(line.substr(eq + 1))};
  }

  // Contains ignores case, so "Borders" and "borders" clash.
  void AddOnce(PropertyBag& bag, const std::string& key, PropertyValue value) const {
    if (bag.Contains(key)) Fail("la clave \"" + key + "\" está repetida");
    bag.Put(key, std::move(value));
  }

  int64_t ParseInteger(std::string_view s) const {
    int64_t v = 0;
    // The result is the unsigned reading: &H8000000F& gives 2147483663, not a negative number. The
    // closing '&' is optional, and more than 32 bits is refused.
    if (s.size() > 2 && (s[0] == '&') && (s[1] == 'H' || s[1] == 'h')) {
      std::string_view digits = s.substr(2);
      if (!digits.empty() && digits.back() == '&') digits.remove_suffix(1);
      uint64_t u = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), u, 16);
      if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() ||
          u > 0xFFFFFFFFu) {
        Fail("número hexadecimal no válido");
      }
      return static_cast<int64_t>(u);
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) Fail("número fuera de rango");
    // The second test refuses leftovers: "1x" parses as 1 but stops before the x.
    if (ec != std::errc() || p != s.data() + s.size()) Fail("valor no reconocido");
    return v;
  }

  // A quoted text at the start of `s`; `s` keeps what follows it.
  std::u16string ParseQuoted(std::string_view& s) const {
    if (s.empty() || s.front() != '"') Fail("se esperaba un texto entre comillas");
    std::u16string out;
    size_t i = 1;
    size_t run = 1;  // start of plain UTF-8 not yet converted
    // Converts the plain stretch from `run` up to an escape or the closing quote. Cutting there
    // cannot split a character, because '"' and '\\' do not occur inside a multi-byte UTF-8
    // sequence.
    auto flush = [&](size_t end) { out += ToUtf16(s.substr(run, end - run)); };
    for (;; ++i) {
      if (i >= s.size()) Fail("falta la comilla final");
      const char c = s[i];
      if (c == '"') break;
      if (c != '\\') continue;
      flush(i);
      if (++i >= s.size()) Fail("escape incompleto");
      switch (s[i]) {
        case '"':
          out += u'"';
          break;
        case '\\':
          out += u'\\';
          break;
        case 'n':
          out += u'\n';
          break;
        case 'r':
          out += u'\r';
          break;
        case 't':
          out += u'\t';
          break;
        case 'u': {
          // The four digits sit at i + 1 to i + 4, so all of them must lie inside `s` before
          // from_chars is given that range.
          if (i + 4 >= s.size()) Fail("escape \\u incompleto");
          uint32_t unit = 0;
          const char* first = s.data() + i + 1;
          auto [p, ec] = std::from_chars(first, first + 4, unit, 16);
          if (ec != std::errc() || p != first + 4) Fail("escape \\u no válido");
          // Adds one UTF-16 unit, not a whole character, which is how an unpaired surrogate is
          // restored.
          out += static_cast<char16_t>(unit);
          i += 4;
          break;
        }
        default:
          Fail("escape desconocido");
      }
      run = i + 1;
    }
    flush(i);
    s.remove_prefix(i + 1);
    return out;
  }

  // False means that `s` is neither word; `out` is then left as it was.
  bool ParseBoolean(std::string_view s, bool& out) const {
    if (IsKeyword(s, "True")) return out = true, true;
    if (IsKeyword(s, "False")) return out = false, true;
    return false;
  }

  PicturePtr ParsePicture(std::string_view rest) const {
    const std::string_view w = Word(rest);
    const std::string_view h = Word(rest);
    const int64_t width = ParseInteger(w);
    const int64_t height = ParseInteger(h);
    if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
      Fail("tamaño de imagen fuera de rango");
    }
    rest = Trim(rest);
    const std::u16string hex = ParseQuoted(rest);
    if (!Trim(rest).empty()) Fail("texto sobrante tras la imagen");
    const auto count = static_cast<size_t>(width * height);
    // Checked before indexing: 2 by 1 needs exactly 16 digits. A zero side needs an empty text.
    if (hex.size() != count * 8) Fail("los píxeles no corresponden al tamaño de la imagen");
    std::vector<uint32_t> pixels(count);
    for (size_t i = 0; i < count; ++i) {
      uint32_t v = 0;
      for (size_t k = 0; k < 8; ++k) {
        const char16_t c = hex[i * 8 + k];
        uint32_t d;
        if (c >= '0' && c <= '9')
          d = c - '0';
        else if (c >= 'A' && c <= 'F')
          d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
          d = c - 'a' + 10;
        else
          Fail("píxel no hexadecimal");
        v = (v << 4) | d;
      }
      pixels[i] = v;
    }
    return MakePicture(static_cast<int32_t>(width), static_cast<int32_t>(height),
                       std::move(pixels));
  }

  // The quote is tested first, so "True" in quotes stays a text while a bare True is a Boolean.
  // What matches no other form must be an integer.
  PropertyValue ParseValue(std::string_view s) const {
    if (s.empty()) Fail("falta el valor");
    if (s.front() == '"') {
      std::string_view rest = s;
      std::u16string text = ParseQuoted(rest);
      if (!Trim(rest).empty()) Fail("texto sobrante tras las comillas");
      return text;
    }
    bool b = false;
    if (ParseBoolean(s, b)) return b;
    if (IsKeyword(s, "Nothing")) return std::monostate{};
    std::string_view rest = s;
    if (IsKeyword(Word(rest), "Picture")) return ParsePicture(rest);
    return ParseInteger(s);
  }

  // Fields may come in any order. A missing one keeps StdFont's initial value, and a repeated one
  // takes the last value, unlike a repeated key in a bag.
  StdFont ReadFont() {
    StdFont font;
    std::optional<int> open_line = line_no_;
    while (NextLine()) {
      std::string_view rest = line_;
      if (IsKeyword(Word(rest), "EndProperty") && Trim(rest).empty()) return font;
      auto [key, value] = SplitAssignment(line_);
      if (IsKeyword(key, "Name")) {
        std::string_view v = value;
        font.Name = ToUtf8(ParseQuoted(v));
        if (!Trim(v).empty()) Fail("texto sobrante tras el nombre");
      } else if (IsKeyword(key, "Size")) {
        double size = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
        // from_chars accepts "nan" and "inf", hence the isfinite test beside the range.
        if (ec != std::errc() || p != value.data() + value.size() || !std::isfinite(size) ||
            size <= 0 || size > kMaxFontSize) {
          Fail("tamaño de letra no válido");
        }
        font.Size = size;
      } else if (IsKeyword(key, "Weight") || IsKeyword(key, "Charset")) {
        const int64_t n = ParseInteger(value);
        if (n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max()) {
          Fail("número fuera de rango");
        }
        (IsKeyword(key, "Weight") ? font.Weight : font.Charset) = static_cast<int16_t>(n);
      } else {
        bool b = false;
        if (!ParseBoolean(value, b)) Fail("se esperaba True o False");
        if (IsKeyword(key, "Italic"))
          font.Italic = b;
        else if (IsKeyword(key, "Underline"))
          font.Underline = b;
        else if (IsKeyword(key, "Strikethrough"))
          font.Strikethrough = b;
        else
          Fail("campo de fuente desconocido");
      }
    }
    // The text ran out, so the cursor is on the last line; the error should name the BeginProperty
    // line.
    line_no_ = *open_line;
    Fail("falta EndProperty");
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string_view line_;
  int line_no_ = 0;
};

}  // namespace

std::string ToText(const PropertyBag& bag) {
  std::string out;
  for (const auto& [key, value] : bag.entries()) WriteValue(out, key, value);
  return out;
}

PropertyBag FromText(std::string_view text) { return Reader(text).Read(); }

std::string ToText(const std::vector<StoredControl>& controls) {
  std::string out;
  for (const StoredControl& control : controls) {
    out += "Begin " + control.kind + " " + control.name + "\n";
    std::string body = ToText(control.bag);
    size_t start = 0;
    while (start < body.size()) {
      const size_t end = body.find('\n', start);
      // The indent is for readers only, as NextLine trims it. Each line of `body` ends in a line
      // feed, so `end` is always found; an empty bag gives Begin directly followed by End.
      out += "   " + body.substr(start, end - start) + "\n";
      start = end + 1;
    }
    out += "End\n";
  }
  return out;
}

std::vector<StoredControl> ControlsFromText(std::string_view text) {
  return Reader(text).ReadControls();
}

}  // namespace caption
