// Modal message boxes: a text, a title and a style that picks the buttons and the icon, with the
// platform's style numbers, answered by the pressed button. The window and terminal forms live
// with the window; tests use ScriptedMsgBox.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Style numbers: buttons (low nibble) plus an icon.
inline constexpr int32_t kMsgBoxOkOnly = 0;
inline constexpr int32_t kMsgBoxYesNo = 4;
inline constexpr int32_t kMsgBoxCritical = 16;
inline constexpr int32_t kMsgBoxInformation = 64;

// Pressed buttons.
inline constexpr int32_t kMsgBoxOk = 1;
inline constexpr int32_t kMsgBoxYes = 6;
inline constexpr int32_t kMsgBoxNo = 7;

class MsgBox {
 public:
  virtual ~MsgBox() = default;

  // Shows `text` under `title` with the buttons and icon of `style` and waits until the user
  // closes the box. Returns the pressed button (kMsgBoxOk, kMsgBoxYes or kMsgBoxNo).
  virtual int32_t Show(std::string_view text, std::string_view title, int32_t style) = 0;
};

// A box for tests: records every box it is asked to show and answers from a script.
class ScriptedMsgBox final : public MsgBox {
 public:
  struct Shown {
    std::string text;
    std::string title;
    int32_t style;
  };

  // `answers` are returned in order, one per box; once they are used up, every further box is
  // answered with its first button (OK, or Yes for a Yes/No box).
  explicit ScriptedMsgBox(std::vector<int32_t> answers = {});

  int32_t Show(std::string_view text, std::string_view title, int32_t style) override;

  // Every box shown so far, oldest first.
  const std::vector<Shown>& shown() const noexcept { return shown_; }

 private:
  std::vector<int32_t> answers_;
  size_t next_ = 0;
  std::vector<Shown> shown_;
};

}  // namespace platform
