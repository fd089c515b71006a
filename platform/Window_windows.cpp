// The Windows form of the updater's window (platform/SdlWindow.h): a Win32 window of a fixed client
// size showing the program's frame from a DIB section, and the system's own message boxes.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/SdlWindow.h"
#include "platform/WindowsText.h"

namespace platform {
namespace {

constexpr wchar_t kClassName[] = L"ValdoriaUpdater";
// No sizing border or maximize box, so the client area keeps the size of the frame. Open uses the
// same style to compute the outer size and to create the window; the two must agree.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// 0xAABBGGRR (bytes R, G, B, A) to the DIB's bytes B, G, R, A.
uint32_t ToBgra(uint32_t p) { return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16); }

// The icon from the picture: colour with its alpha, and an all-opaque mask.
HICON MakeIcon(const caption::StdPicture& picture) {
  // The copy below writes one bitmap pixel for each element of Pixels, so a count that differs
  // from width times height would overrun the bitmap. The null result leaves the window without
  // this icon.
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height)) {
    return nullptr;
  }
  // The V5 header is used because it can declare an alpha mask.
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = picture.Width;
  header.bV5Height = -picture.Height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  // The masks describe what ToBgra produces: opaque red, 0xFF0000FF in the picture, becomes
  // 0xFFFF0000.
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP colour = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  auto* out = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < picture.Pixels.size(); ++i) out[i] = ToBgra(picture.Pixels[i]);
  HBITMAP mask = ::CreateBitmap(picture.Width, picture.Height, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  // The system copies both bitmaps into the icon, so they can be deleted straight after.
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(colour);
  ::DeleteObject(mask);
  return icon;
}

// Message boxes of the system, owned by the window: the style numbers are the system's own.
class WindowsMsgBox final : public MsgBox {
 public:
  explicit WindowsMsgBox(HWND owner) : owner_(owner) {}
  int32_t Show(std::string_view text, std::string_view title, int32_t style) override {
    // MessageBoxW returns 0 on failure. The low four bits of the style hold the set of buttons,
    // which picks the fallback answer.
    const int answer = ::MessageBoxW(owner_, Widen(text).c_str(), Widen(title).c_str(), static_cast<UINT>(style));
    // A box that could not be shown answers as the user's "No" would: nothing is started.
    if (answer == 0) return (style & 0x0F) == kMsgBoxYesNo ? kMsgBoxNo : kMsgBoxOk;
    return answer;
  }

 private:
  HWND owner_;
};

}  // namespace

struct SdlWindow::Impl {
  HWND window = nullptr;
  HICON big_icon = nullptr;    // the title bar's and the task switcher's
  HICON small_icon = nullptr;
  HDC memory = nullptr;
  HBITMAP frame = nullptr;
  // Points into the memory of `frame` and is valid only while that bitmap exists.
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  bool shown = false;
  std::unique_ptr<WindowsMsgBox> box;

  ~Impl() {
    if (window != nullptr) ::DestroyWindow(window);
    if (memory != nullptr) ::DeleteDC(memory);
    if (frame != nullptr) ::DeleteObject(frame);
    if (big_icon != nullptr) ::DestroyIcon(big_icon);
    if (small_icon != nullptr) ::DestroyIcon(small_icon);
  }

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null for messages that arrive while CreateWindowExW is still running, because Open stores
    // the pointer afterwards.
    auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint marks the area as painted; without it the system would keep sending WM_PAINT.
        HDC dc = ::BeginPaint(hwnd, &paint);
        if (self != nullptr && self->memory != nullptr) {
          ::BitBlt(dc, 0, 0, self->width, self->height, self->memory, 0, 0, SRCCOPY);
        }
        ::EndPaint(hwnd, &paint);
        return 0;
      }
      case WM_CLOSE:  // the run ends the program itself; a close request is ignored
        return 0;
      default:
        return ::DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }
};

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height,
                                           std::span<const caption::StdPicture* const> icons) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  auto impl = std::make_unique<Impl>();
  // The image nearest the system's size of each kind: 32 x 32 big, 16 x 16 small.
  auto nearest = [&icons](int size) -> const caption::StdPicture* {
    const caption::StdPicture* best = nullptr;
    for (const caption::StdPicture* icon : icons) {
      if (best == nullptr || std::abs(icon->Width - size) < std::abs(best->Width - size)) best = icon;
    }
    return best;
  };
  if (const caption::StdPicture* p = nearest(::GetSystemMetrics(SM_CXICON))) impl->big_icon = MakeIcon(*p);
  if (const caption::StdPicture* p = nearest(::GetSystemMetrics(SM_CXSMICON))) impl->small_icon = MakeIcon(*p);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = &Impl::Procedure;
  type.hInstance = instance;
  type.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  type.lpszClassName = kClassName;
  type.hIcon = impl->big_icon;
  type.hIconSm = impl->small_icon;
  if (!::RegisterClassExW(&type) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("no se pudo registrar la ventana: " + DescribeWindowsError(::GetLastError()));
  }
  impl->width = width;
  impl->height = height;
  RECT outer{0, 0, width, height};
  ::AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  impl->window = ::CreateWindowExW(0, kClassName, Widen(title).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                   outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  if (impl->window == nullptr) {
    throw std::runtime_error("no se pudo crear la ventana: " + DescribeWindowsError(::GetLastError()));
  }
  ::SetWindowLongPtrW(impl->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl.get()));
  // The class carries them too, but a class registered before (by an earlier window of the
  // process) keeps its own: the window is given both.
  if (impl->big_icon != nullptr) ::SendMessageW(impl->window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(impl->big_icon));
  if (impl->small_icon != nullptr) ::SendMessageW(impl->window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(impl->small_icon));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows, as the frame's
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  impl->frame = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  impl->memory = ::CreateCompatibleDC(nullptr);
  if (impl->frame == nullptr || impl->memory == nullptr) throw std::runtime_error("no se pudo crear la imagen de la ventana");
  impl->bits = static_cast<uint32_t*>(bits);
  ::SelectObject(impl->memory, impl->frame);
  impl->box = std::make_unique<WindowsMsgBox>(impl->window);
  return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

// Copies the part of the frame that fits the window, then paints it at once. Where a frame is
// smaller than the window, the earlier pixels stay.
void SdlWindow::Present(const caption::StdPicture& frame) {
  Impl& w = *impl_;
  for (int y = 0; y < w.height && y < frame.Height; ++y) {
    for (int x = 0; x < w.width && x < frame.Width; ++x) {
      w.bits[static_cast<size_t>(y) * static_cast<size_t>(w.width) + static_cast<size_t>(x)] =
          ToBgra(frame.Pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.Width) + static_cast<size_t>(x)]);
    }
  }
  ::GdiFlush();
  // The window is first shown here, after the pixels are in place, so it does not appear before it
  // has a picture.
  if (!w.shown) {
    ::ShowWindow(w.window, SW_SHOWNORMAL);
    ::SetForegroundWindow(w.window);
    w.shown = true;
  }
  // Painted now, not when the run next waits: the run holds the thread.
  ::InvalidateRect(w.window, nullptr, FALSE);
  ::UpdateWindow(w.window);
  // The run does not pump messages while it works, so each frame does; otherwise the system would
  // report the window as not responding.
  DrainEvents();
}

// Handles the messages already queued and returns without waiting for more.
void SdlWindow::DrainEvents() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Input is ignored: the window only shows the run.
    if ((message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
        (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST)) {
      // Dropped before dispatch, so no key or client-area click reaches the procedure. Mouse
      // messages of the title bar lie outside these ranges and still work, so the window can be
      // moved.
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// The box belongs to this window, so the reference must not outlive it.
MsgBox& SdlWindow::Box() { return *impl_->box; }

}  // namespace platform
