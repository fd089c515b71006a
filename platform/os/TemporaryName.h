// The names of every file that the updater writes for a while and then renames or deletes. They
// are made here and recognised here, so that the cleanup at the start of a run knows every form a
// crash can leave behind: a new kind of temporary is a new TemporaryKind, which the cleanup's
// switch and its table test then cannot miss.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class TemporaryKind {
  kReplacement,    // ".NAME.tmp-XXXXXX": NAME's new content before it is renamed over NAME
  kExtraction,     // ".unzip-PID-RANDOM-N.tmp": a file of a zip package before it takes its place
  kRemoval,        // ".borrado-PID-N.tmp": a file being deleted, moved aside first (Windows)
  kSetAside,       // ".NAME.old-PID": a running NAME moved aside to be replaced, or a copy of the running
                   // program that puts its staged replacement in place once it has ended (Windows)
  kStaged,         // ".NAME.new": the running program's new content, waiting for it to end (Windows)
  kPartial,        // ".NAME.part": the part of a download of NAME that has come
  kPartialRecord,  // ".NAME.part-info": what resuming that download needs
  kOldPartial,     // ".NAME.part-XXXXXX": a partial download of older builds (no longer made)
};

// Every kind, for the code and the tests that must handle each of them.
inline constexpr TemporaryKind kEveryTemporaryKind[] = {
    TemporaryKind::kReplacement, TemporaryKind::kExtraction,    TemporaryKind::kRemoval,
    TemporaryKind::kSetAside,    TemporaryKind::kStaged,        TemporaryKind::kPartial,
    TemporaryKind::kPartialRecord, TemporaryKind::kOldPartial,
};

// Letters and digits in the unique part of kReplacement and kOldPartial.
inline constexpr size_t kTemporaryRandomLetters = 6;

// The name of the temporary of `kind` for the file named `of` (ignored by kExtraction and
// kRemoval, which belong to no one file). `unique` is the part that sets it apart from others of
// its kind: kTemporaryRandomLetters letters and digits for kReplacement and kOldPartial ("XXXXXX"
// as mkstemp's template), decimal numbers joined by "-" for kExtraction (three), kRemoval (two)
// and kSetAside (one); kStaged, kPartial and kPartialRecord have none.
std::string TemporaryName(TemporaryKind kind, std::string_view of, std::string_view unique = {});

struct ParsedTemporary {
  TemporaryKind kind;
  std::string of;  // the file it belongs to; "" for kExtraction and kRemoval
};

// What `name` is when it has one of the forms above (letters and digits where random ones go,
// decimal numbers where numbers go), else nothing.
std::optional<ParsedTemporary> ParseTemporaryName(std::string_view name);

}  // namespace platform
