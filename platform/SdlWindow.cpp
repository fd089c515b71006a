#include "platform/SdlWindow.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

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

// Starts SDL's video on a real display: X11, else Wayland. SDL's fallbacks without a display
// (offscreen, dummy) are never taken, so false means the terminal. The Wayland client library
// complains on standard error when there is no Wayland session at all; that is no failure of
// ours, so its words are not passed on.
bool StartVideoOnDisplay() {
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

class SdlMsgBox final : public MsgBox {
 public:
  explicit SdlMsgBox(SDL_Window* window) : window_(window), terminal_(stdout, stdin) {}

  int32_t Show(std::string_view text, std::string_view title, int32_t style) override {
    const std::string t(text), c(title);
    const bool yes_no = (style & 0x0F) == kMsgBoxYesNo;
    const SDL_MessageBoxButtonData yes_no_buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kMsgBoxYes, "Sí"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kMsgBoxNo, "No"},
    };
    const SDL_MessageBoxButtonData ok_button[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kMsgBoxOk, "Aceptar"},
    };
    Uint32 flags = 0;
    if ((style & 0x70) == kMsgBoxCritical) flags = SDL_MESSAGEBOX_ERROR;
    if ((style & 0x70) == kMsgBoxInformation) flags = SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = window_;
    data.title = c.c_str();
    data.message = t.c_str();
    data.numbuttons = yes_no ? 2 : 1;
    data.buttons = yes_no ? yes_no_buttons : ok_button;
    // The box runs in a forked child on X11: text still buffered would be printed twice.
    std::fflush(nullptr);
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
      // The window system cannot show a box (no fonts, no dialog support): ask in the terminal
      // rather than answer for the player.
      return terminal_.Show(text, title, style);
    }
    // A box closed without a button counts as its escape button.
    if (pressed < 0) return yes_no ? kMsgBoxNo : kMsgBoxOk;
    return pressed;
  }

 private:
  SDL_Window* window_;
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

  void Blit() {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    SurfacePtr source = View(last);
    if (target == nullptr || !source) return;
    SDL_BlitSurface(source.get(), nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window);
  }
};

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height,
                                           const caption::StdPicture& icon) {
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
  if (SurfacePtr i = View(icon)) SDL_SetWindowIcon(impl->window, i.get());
  impl->box = std::make_unique<SdlMsgBox>(impl->window);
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
