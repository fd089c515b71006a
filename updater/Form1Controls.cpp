#include "updater/Form1Controls.h"

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/ui/Utf.h"

extern const std::span<const std::byte> kForm1Frm;

namespace updater {

std::vector<caption::StoredControl> ControlesForm1() {
  return caption::ControlsFromText(
      std::string_view(reinterpret_cast<const char*>(kForm1Frm.data()), kForm1Frm.size()));
}

std::string TextoInicialEstado() {
  for (const caption::StoredControl& c : ControlesForm1()) {
    if (c.name == "estado") {
      return caption::ToUtf8(caption::AsText(c.bag.ReadProperty("caption", std::u16string()), "caption"));
    }
  }
  // A form without `estado` gives an empty text, not an error.
  return "";
}

}  // namespace updater
