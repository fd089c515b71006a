/*
 * Walks the tree without recursion over a stack of Windows searches, the top one being the folder
 * in progress. Opening a search already yields its first entry, so each step copies the waiting
 * entry, advances the search, and only then calls the visitor. An accepted folder gets a search of
 * its own on top, and its parent resumes when that one runs out.
 */
#include "platform/os/FolderWalk.h"

#include <windows.h>

#include <vector>

namespace platform {
namespace {

struct Search {
  HANDLE handle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW found{};
  std::filesystem::path path;
  int depth = 0;

  // An empty folder name lists "." but `path` stays empty, so reported paths gain no "." prefix.
  Search(const std::filesystem::path& folder, int level) : path(folder), depth(level) {
    const std::filesystem::path pattern = (folder.empty() ? std::filesystem::path(L".") : folder) / L"*";
    // Large fetches list a big folder in fewer calls; systems before Windows 7 refuse the flag.
    handle = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_INVALID_PARAMETER) {
      handle = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    }
  }
  ~Search() {
    if (handle != INVALID_HANDLE_VALUE) ::FindClose(handle);
  }
  // Growing the vector moves its elements; emptying the old handle keeps its destructor from
  // closing the search the new one now owns.
  Search(Search&& other) noexcept
      : handle(other.handle), found(other.found), path(std::move(other.path)), depth(other.depth) {
    other.handle = INVALID_HANDLE_VALUE;
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  Search& operator=(Search&&) = delete;

  bool valid() const { return handle != INVALID_HANDLE_VALUE; }
};

EntryKind KindOf(DWORD attributes) {
  // Tested first because a junction carries the folder attribute too; taken for a folder, it would
  // be followed and could lead the walk in a circle.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kFolder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::kOther;
  return EntryKind::kFile;
}

}  // namespace

void WalkFolder(const std::filesystem::path& folder, const std::function<bool(const FolderEntry&)>& visit) {
  std::vector<Search> searches;
  searches.emplace_back(folder, 0);
  if (!searches.back().valid()) return;
  // Each search holds the entry it found last and not yet visited.
  while (!searches.empty()) {
    Search& search = searches.back();
    const std::wstring name = search.found.cFileName;
    const DWORD attributes = search.found.dwFileAttributes;
    const int depth = search.depth;
    FolderEntry entry{search.path / name, depth, KindOf(attributes)};
    // The copies above must come first: FindNextFileW overwrites `found`, and pop_back destroys
    // `search`. The last entry is still visited after its search has closed.
    if (!::FindNextFileW(search.handle, &search.found)) searches.pop_back();
    if (name == L"." || name == L"..") continue;
    if (!visit(entry) || entry.kind != EntryKind::kFolder) continue;
    // Built outside the vector, so a folder that cannot be listed never reaches the stack.
    Search inner(entry.path, depth + 1);
    if (inner.valid()) searches.push_back(std::move(inner));
  }
}

}  // namespace platform
