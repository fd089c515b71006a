#include "platform/os/TemporaryName.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

constexpr std::string_view kReplacementTag = ".tmp-";
constexpr std::string_view kExtractionStart = ".unzip-", kRemovalStart = ".borrado-", kNumberedEnd = ".tmp";
constexpr std::string_view kSetAsideTag = ".old-", kStagedEnd = ".new";
constexpr std::string_view kPartialEnd = ".part", kRecordEnd = ".part-info", kOldPartialTag = ".part-";

bool Letters(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool Digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `count` decimal numbers joined by "-".
bool Numbers(std::string_view s, int count) {
  for (int i = 0; i < count; ++i) {
    const size_t dash = i + 1 < count ? s.find('-') : s.size();
    if (dash == std::string_view::npos || !Digits(s.substr(0, dash))) return false;
    s.remove_prefix(std::min(s.size(), dash + 1));
  }
  return true;
}

// "." + of + tag + unique, with a check of the unique part: the `of` part, else nothing.
std::optional<std::string> OfWithTag(std::string_view name, std::string_view tag, size_t unique_size,
                                     bool (*unique_ok)(std::string_view)) {
  if (name.size() < 2 + tag.size() + unique_size || name[0] != '.') return std::nullopt;
  const size_t at = unique_size == 0 ? name.rfind(tag) : name.size() - unique_size - tag.size();
  if (at == std::string_view::npos || at < 2 || name.substr(at, tag.size()) != tag) return std::nullopt;
  if (!unique_ok(name.substr(at + tag.size()))) return std::nullopt;
  return std::string(name.substr(1, at - 1));
}

}  // namespace

std::string TemporaryName(TemporaryKind kind, std::string_view of, std::string_view unique) {
  const std::string dotted = "." + std::string(of);
  switch (kind) {
    case TemporaryKind::kReplacement: return dotted + std::string(kReplacementTag) + std::string(unique);
    case TemporaryKind::kExtraction: return std::string(kExtractionStart) + std::string(unique) + std::string(kNumberedEnd);
    case TemporaryKind::kRemoval: return std::string(kRemovalStart) + std::string(unique) + std::string(kNumberedEnd);
    case TemporaryKind::kSetAside: return dotted + std::string(kSetAsideTag) + std::string(unique);
    case TemporaryKind::kStaged: return dotted + std::string(kStagedEnd);
    case TemporaryKind::kPartial: return dotted + std::string(kPartialEnd);
    case TemporaryKind::kPartialRecord: return dotted + std::string(kRecordEnd);
    case TemporaryKind::kOldPartial: return dotted + std::string(kOldPartialTag) + std::string(unique);
  }
  return {};
}

std::optional<ParsedTemporary> ParseTemporaryName(std::string_view name) {
  const auto numbered = [name](std::string_view start, int count) {
    return name.starts_with(start) && name.ends_with(kNumberedEnd) && name.size() > start.size() + kNumberedEnd.size() &&
           Numbers(name.substr(start.size(), name.size() - start.size() - kNumberedEnd.size()), count);
  };
  if (numbered(kExtractionStart, 3)) return ParsedTemporary{TemporaryKind::kExtraction, ""};
  if (numbered(kRemovalStart, 2)) return ParsedTemporary{TemporaryKind::kRemoval, ""};
  // The longer forms first: a record's own replacement ends like a replacement, not a record.
  const auto letters = [](std::string_view s) { return s.size() == kTemporaryRandomLetters && Letters(s); };
  if (auto of = OfWithTag(name, kReplacementTag, kTemporaryRandomLetters, letters)) {
    return ParsedTemporary{TemporaryKind::kReplacement, *of};
  }
  if (name.ends_with(kRecordEnd)) {
    if (auto of = OfWithTag(name, kRecordEnd, 0, [](std::string_view s) { return s.empty(); })) {
      return ParsedTemporary{TemporaryKind::kPartialRecord, *of};
    }
  }
  if (auto of = OfWithTag(name, kOldPartialTag, kTemporaryRandomLetters, letters)) {
    return ParsedTemporary{TemporaryKind::kOldPartial, *of};
  }
  if (name.ends_with(kPartialEnd)) {
    if (auto of = OfWithTag(name, kPartialEnd, 0, [](std::string_view s) { return s.empty(); })) {
      return ParsedTemporary{TemporaryKind::kPartial, *of};
    }
  }
  if (name.ends_with(kStagedEnd)) {
    if (auto of = OfWithTag(name, kStagedEnd, 0, [](std::string_view s) { return s.empty(); })) {
      return ParsedTemporary{TemporaryKind::kStaged, *of};
    }
  }
  const size_t old = name.rfind(kSetAsideTag);
  if (old != std::string_view::npos) {
    const std::string_view pid = name.substr(old + kSetAsideTag.size());
    if (auto of = OfWithTag(name, kSetAsideTag, pid.size(), Digits)) return ParsedTemporary{TemporaryKind::kSetAside, *of};
  }
  return std::nullopt;
}

}  // namespace platform
