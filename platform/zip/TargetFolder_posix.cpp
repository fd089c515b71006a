// The target folder's operations on POSIX: every call is relative to an open folder descriptor
// (openat, mkdirat, renameat, fstatat) and every folder is opened with O_NOFOLLOW, so a link can
// never lead outside, and the cost of a file does not depend on how deep the target folder is.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/zip/TargetFolder.h"

namespace platform {
namespace {

// Folders stay open while they are used; a package of thousands of folders must not run out of
// descriptors, so beyond this many the least recently opened one is closed and reopened on need.
constexpr size_t kOpenFolders = 128;

class PosixFile final : public TargetFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int Write(std::span<const std::byte> data, uint64_t offset) override {
    while (!data.empty()) {
      const ssize_t n = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(offset));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      data = data.subspan(static_cast<size_t>(n));
      offset += static_cast<uint64_t>(n);
    }
    return 0;
  }

  int Finish(std::optional<int64_t> mtime, std::optional<uint32_t> exact_mode) override {
    int error = 0;
    if (exact_mode && ::fchmod(fd_, static_cast<mode_t>(*exact_mode)) != 0) error = errno;
    if (error == 0 && mtime) {
      const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*mtime), 0}};
      // A file system without stored times still holds the whole data: not a failure.
      ::futimens(fd_, times);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
  }

 private:
  int fd_;
};

class PosixTargetFolder final : public TargetFolder {
 public:
  explicit PosixTargetFolder(int root) { folders_.push_back({0, {}, root}); }
  ~PosixTargetFolder() override {
    for (const Folder& f : folders_) {
      if (f.fd >= 0) ::close(f.fd);
    }
  }

  int Look(FolderId folder, std::string_view name, NodeInfo& info) override {
    int fd = -1;
    if (int error = Descriptor(folder, fd)) return error;
    struct stat st {};
    if (::fstatat(fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return errno;
      info = {NodeKind::Missing, 0};
      return 0;
    }
    info.mode = st.st_mode & 07777;
    switch (st.st_mode & S_IFMT) {
      case S_IFREG: info.kind = NodeKind::File; break;
      case S_IFDIR: info.kind = NodeKind::Folder; break;
      case S_IFLNK: info.kind = NodeKind::Link; break;
      default: info.kind = NodeKind::Other;
    }
    return 0;
  }

  int List(FolderId folder, const std::function<void(std::string_view)>& each) override {
    int fd = -1;
    if (int error = Descriptor(folder, fd)) return error;
    // A descriptor of its own: closedir closes it, and the position of `fd` stays untouched.
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return errno;
    DIR* dir = ::fdopendir(own);
    if (dir == nullptr) {
      const int error = errno;
      ::close(own);
      return error;
    }
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name(e->d_name);
      if (name != "." && name != "..") each(name);
      errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
  }

  int OpenFolder(FolderId parent, std::string_view name, FolderId& child) override {
    return Add(parent, name, child);
  }

  int MakeFolder(FolderId parent, std::string_view name, FolderId& child) override {
    int fd = -1;
    if (int error = Descriptor(parent, fd)) return error;
    if (::mkdirat(fd, std::string(name).c_str(), 0777) != 0) return errno;
    return Add(parent, name, child);
  }

  int RemoveFolder(FolderId parent, std::string_view name) override {
    int fd = -1;
    if (int error = Descriptor(parent, fd)) return error;
    return ::unlinkat(fd, std::string(name).c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
  }

  int CreateFile(FolderId folder, std::string_view name, uint32_t mode, std::unique_ptr<TargetFile>& file) override {
    int fd = -1;
    if (int error = Descriptor(folder, fd)) return error;
    const int out = ::openat(fd, std::string(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             static_cast<mode_t>(mode & 07777));
    if (out < 0) return errno;
    file = std::make_unique<PosixFile>(out);
    return 0;
  }

  int Replace(FolderId folder, std::string_view from, std::string_view to) override {
    int fd = -1;
    if (int error = Descriptor(folder, fd)) return error;
    return ::renameat(fd, std::string(from).c_str(), fd, std::string(to).c_str()) == 0 ? 0 : errno;
  }

  int RemoveFile(FolderId folder, std::string_view name) override {
    int fd = -1;
    if (int error = Descriptor(folder, fd)) return error;
    return ::unlinkat(fd, std::string(name).c_str(), 0) == 0 ? 0 : errno;
  }

 private:
  struct Folder {
    FolderId parent;
    std::string name;
    int fd;  // -1 while closed
  };

  int Add(FolderId parent, std::string_view name, FolderId& child) {
    const FolderId id = static_cast<FolderId>(folders_.size());
    folders_.push_back({parent, std::string(name), -1});
    int fd = -1;
    if (int error = Descriptor(id, fd)) {
      folders_.pop_back();
      return error;
    }
    child = id;
    return 0;
  }

  // The open descriptor of `id`, reopened from its parent (never through a link) when it was
  // closed to make room.
  int Descriptor(FolderId id, int& fd) {
    if (id >= folders_.size()) return EINVAL;
    if (folders_[id].fd >= 0) {
      fd = folders_[id].fd;
      return 0;
    }
    int parent = -1;
    if (int error = Descriptor(folders_[id].parent, parent)) return error;
    const int opened = ::openat(parent, folders_[id].name.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) return errno;
    MakeRoom(id);
    folders_[id].fd = opened;
    open_.push_back(id);
    fd = opened;
    return 0;
  }

  void MakeRoom(FolderId keep) {
    while (open_.size() >= kOpenFolders) {
      const FolderId victim = open_.front();
      open_.erase(open_.begin());
      if (victim == keep || folders_[victim].fd < 0) continue;
      ::close(folders_[victim].fd);
      folders_[victim].fd = -1;
    }
  }

  std::vector<Folder> folders_;
  std::vector<FolderId> open_;  // folders other than the root, in the order they were opened
};

}  // namespace

std::unique_ptr<TargetFolder> OpenTargetFolder(const std::filesystem::path& path, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  error = 0;
  return std::make_unique<PosixTargetFolder>(fd);
}

}  // namespace platform
