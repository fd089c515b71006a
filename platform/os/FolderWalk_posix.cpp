/*
 * Walks the tree without recursion, keeping a stack of open listings whose top is the folder being
 * read. A folder the visitor accepts is opened relative to its parent's descriptor and pushed, so
 * its contents come before the parent's remaining entries; a finished listing is popped and
 * closed. The stack holds one descriptor for each level of depth.
 */
#include "platform/os/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// `fd` as a listing (which then owns it), or null (with `fd` closed).
Dir Listing(int fd) {
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) ::close(fd);
  return Dir(dir);
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

struct Level {
  Dir dir;
  std::filesystem::path path;
  int depth;
};

}  // namespace

void WalkFolder(const std::filesystem::path& folder, const std::function<bool(const FolderEntry&)>& visit) {
  Dir root = Listing(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) return;
  std::vector<Level> levels;
  levels.push_back({std::move(root), folder, 0});
  while (!levels.empty()) {
    Level& level = levels.back();
    const dirent* e = ::readdir(level.dir.get());
    if (e == nullptr) {
      levels.pop_back();
      continue;
    }
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const int at = ::dirfd(level.dir.get());
    // Entries of the starting folder get depth 0; those in a folder found there get 1.
    FolderEntry entry{level.path / name, level.depth, EntryKind::kOther};
    switch (e->d_type) {
      case DT_REG: entry.kind = EntryKind::kFile; break;
      case DT_DIR: entry.kind = EntryKind::kFolder; break;
      case DT_LNK: entry.kind = EntryKind::kLink; break;
      case DT_UNKNOWN: {
        // Some file systems leave the type out of their listings.
        struct stat st {};
        if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        entry.kind = KindOf(st.st_mode);
        break;
      }
      default: break;
    }
    // The visitor runs before the folder is opened, so one it has removed simply fails to open and
    // is passed over.
    if (!visit(entry) || entry.kind != EntryKind::kFolder) continue;
    // Never through a link that took the folder's place since it was listed.
    Dir inner = Listing(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // `level` is read before push_back, which may move the vector's elements and leave the
    // reference dangling; don't use it after this.
    if (inner) levels.push_back({std::move(inner), std::move(entry.path), level.depth + 1});
  }
}

}  // namespace platform
