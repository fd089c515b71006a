#include "platform/SdlWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ClassicMsgBox.h"
#include "platform/FontResolver.h"
#include "platform/TerminalMsgBox.h"

namespace platform {
namespace {

static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "pixels are laid out for little-endian machines");

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A view of a picture's pixels as an SDL surface (no copy; SDL only reads them).
SurfacePtr View(const caption::StdPicture& picture) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.Pixels.data()),
                                                      picture.Width, picture.Height, 32, picture.Width * 4,
                                                      SDL_PIXELFORMAT_RGBA32));
}

// The window's icon in every size it comes in. SDL sets one image; on X11 the window's
// _NET_WM_ICON then gets them all (width, height, then ARGB pixels, one after the other), so that
// a title bar shows the 16 x 16 image rather than the 32 x 32 one scaled down.
void SetIcons(SDL_Window* window, std::span<const caption::StdPicture* const> icons) {
  const caption::StdPicture* largest = nullptr;
  for (const caption::StdPicture* icon : icons) {
    if (largest == nullptr || icon->Width * icon->Height > largest->Width * largest->Height) largest = icon;
  }
  if (largest == nullptr) return;
  if (SurfacePtr i = View(*largest)) SDL_SetWindowIcon(window, i.get());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  // Format 32 properties are passed as longs, whatever their width.
  std::vector<unsigned long> data;
  for (const caption::StdPicture* icon : icons) {
    data.push_back(static_cast<unsigned long>(icon->Width));
    data.push_back(static_cast<unsigned long>(icon->Height));
    for (uint32_t p : icon->Pixels) {  // 0xAABBGGRR to 0xAARRGGBB
      data.push_back((p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16));
    }
  }
  Display* display = info.info.x11.display;
  XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  XFlush(display);
}

// Starts SDL's video on a real display: X11, else Wayland. SDL's fallbacks without a display
// (offscreen, dummy) are never taken, so false means the terminal. The Wayland client library
// complains on standard error when there is no Wayland session at all; that is no failure of
// ours, so its words are not passed on.
bool StartVideoOnDisplay() {
  // SIGINT and SIGTERM end the program as they do in the terminal, instead of becoming a quit
  // event that the window ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  std::fflush(stderr);
  int saved = ::dup(2);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) ::dup2(null, 2);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (saved >= 0) {
    ::dup2(saved, 2);
    ::close(saved);
  }
  if (null >= 0) ::close(null);
  return started;
}

// A window that closes itself.
struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

void Blit(SDL_Window* window, const caption::StdPicture& picture) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  SurfacePtr source = View(picture);
  if (target == nullptr || !source) return;
  SDL_BlitSurface(source.get(), nullptr, target, nullptr);
  SDL_UpdateWindowSurface(window);
}

std::optional<ClassicMsgBox::Key> BoxKey(const SDL_KeyboardEvent& e) {
  switch (e.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return ClassicMsgBox::Key::kReturn;
    case SDLK_ESCAPE:
      return ClassicMsgBox::Key::kEscape;
    case SDLK_SPACE:
      return ClassicMsgBox::Key::kSpace;
    case SDLK_TAB:
      return (e.keysym.mod & KMOD_SHIFT) != 0 ? ClassicMsgBox::Key::kPrevious : ClassicMsgBox::Key::kNext;
    case SDLK_RIGHT:
    case SDLK_DOWN:
      return ClassicMsgBox::Key::kNext;
    case SDLK_LEFT:
    case SDLK_UP:
      return ClassicMsgBox::Key::kPrevious;
    default:
      return std::nullopt;
  }
}

// Modal boxes drawn by the program itself (the window system's own boxes cannot show every
// text whole in every locale, draw no icon and open anywhere), centred over the window.
class SdlMsgBox final : public MsgBox {
 public:
  // `redraw_parent` presents the window's last frame again when it is uncovered.
  SdlMsgBox(SDL_Window* window, std::function<void()> redraw_parent)
      : window_(window), redraw_parent_(std::move(redraw_parent)), terminal_(stdout, stdin) {}

  int32_t Show(std::string_view text, std::string_view title, int32_t style) override {
    try {
      if (std::optional<int32_t> answer = ShowBox(text, title, style)) return *answer;
    } catch (const std::exception&) {
      // No font to draw with: asked below.
    }
    // The window system cannot show a box: ask in the terminal rather than answer for the player.
    return terminal_.Show(text, title, style);
  }

 private:
  std::optional<int32_t> ShowBox(std::string_view text, std::string_view title, int32_t style) {
    if (!fonts_) fonts_ = std::make_shared<FontResolver>();
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_Rect screen{0, 0, 800, 600};
    if (SDL_GetDisplayUsableBounds(display, &screen) != 0) SDL_GetDisplayBounds(display, &screen);
    ClassicMsgBox box(text, style, screen.w, screen.h, fonts_);
    int px = 0, py = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(window_, &px, &py);
    SDL_GetWindowSize(window_, &pw, &ph);
    const int x = std::clamp(px + (pw - box.width()) / 2, screen.x, std::max(screen.x, screen.x + screen.w - box.width()));
    const int y = std::clamp(py + (ph - box.height()) / 2, screen.y, std::max(screen.y, screen.y + screen.h - box.height()));
    const std::string t(title);
    WindowPtr w(SDL_CreateWindow(t.c_str(), x, y, box.width(), box.height(), SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR));
    if (!w) return std::nullopt;
    SDL_SetWindowModalFor(w.get(), window_);
    SDL_ShowWindow(w.get());
    SDL_RaiseWindow(w.get());
    SDL_SetWindowInputFocus(w.get());
    const Uint32 id = SDL_GetWindowID(w.get());
    const Uint32 parent_id = SDL_GetWindowID(window_);
    Blit(w.get(), *box.Draw());
    for (;;) {
      SDL_Event e;
      if (SDL_WaitEvent(&e) == 0) return std::nullopt;
      std::optional<int32_t> answer;
      bool redraw = false;
      switch (e.type) {
        case SDL_KEYDOWN:
          if (e.key.windowID != id) break;
          if (std::optional<ClassicMsgBox::Key> key = BoxKey(e.key)) {
            answer = box.OnKey(*key);
            redraw = true;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
            box.OnMouseDown(e.button.x, e.button.y);
            redraw = true;
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
            answer = box.OnMouseUp(e.button.x, e.button.y);
            redraw = true;
          }
          break;
        case SDL_WINDOWEVENT:
          if (e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_CLOSE) answer = box.EscapeAnswer();
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
            if (e.window.windowID == id) redraw = true;
            if (e.window.windowID == parent_id) redraw_parent_();
          }
          break;
        default:
          break;
      }
      if (answer) return answer;
      if (redraw) Blit(w.get(), *box.Draw());
    }
  }

  SDL_Window* window_;
  std::function<void()> redraw_parent_;
  std::shared_ptr<FontResolver> fonts_;
  TerminalMsgBox terminal_;
};

}  // namespace

struct SdlWindow::Impl {
  SDL_Window* window = nullptr;
  caption::StdPicture last;
  std::unique_ptr<SdlMsgBox> box;
  bool shown = false;

  ~Impl() {
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Blit() { platform::Blit(window, last); }
};

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height,
                                           std::span<const caption::StdPicture* const> icons) {
  if (!StartVideoOnDisplay()) return nullptr;
  // The frame is drawn in software: a window surface through a GPU renderer would make SDL
  // replace the window by an OpenGL one after it is shown, and load the GL libraries for nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto impl = std::make_unique<Impl>();
  impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_HIDDEN);
  if (impl->window == nullptr) {
    throw std::runtime_error(std::string("No se pudo abrir la ventana: ") + SDL_GetError());
  }
  SetIcons(impl->window, icons);
  impl->box = std::make_unique<SdlMsgBox>(impl->window, [raw = impl.get()] {
    if (raw->shown) raw->Blit();
  });
  return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

void SdlWindow::Present(const caption::StdPicture& frame) {
  impl_->last = frame;
  if (!impl_->shown) {
    SDL_ShowWindow(impl_->window);
    impl_->shown = true;
  }
  DrainEvents();
  impl_->Blit();
}

void SdlWindow::DrainEvents() {
  SDL_Event e;
  bool exposed = false;
  while (SDL_PollEvent(&e) != 0) {
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)) {
      exposed = true;
    }
  }
  if (exposed && impl_->shown) impl_->Blit();
}

MsgBox& SdlWindow::Box() { return *impl_->box; }

}  // namespace platform
