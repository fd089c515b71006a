// The progress as the displays get it: the share of all bytes (or of the packages when a length
// is missing), the speed over the last second, and no more than a few redraws a second.
#include "updater/ProgresoDescargas.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/os/TempFolder.h"
#include "updater/TerminalDisplay.h"

namespace updater {
namespace {

using namespace std::chrono_literals;

struct Shown {
  int32_t percent;
  int64_t kbs;
  bool operator==(const Shown&) const = default;
};

class Recording final : public ProgressDisplay {
 public:
  void SetProgress(int32_t percent, int64_t kilobytes_per_second) override { shown.push_back({percent, kilobytes_per_second}); }
  std::vector<Shown> shown;
};

struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  ProgresoDescargas::Clock Get() {
    return [this] { return now; };
  }
};

TEST(ProgresoDescargas, ShareOfAllBytesAndTheSpeedOfTheLastSecond) {
  Recording d;
  FakeClock clock;
  ProgresoDescargas p(d, 4 * 1024 * 1024, 2, clock.Get());
  p.Empieza(1);
  clock.now += 100ms;
  p.Recibidos(512 * 1024);  // too soon after the last redraw: not shown
  clock.now += 150ms;
  p.Recibidos(1024 * 1024);
  clock.now += 750ms;
  p.Recibidos(2 * 1024 * 1024);
  p.Empieza(2);  // shown at once
  clock.now += 1000ms;
  p.Recibidos(1024 * 1024);
  clock.now += 1000ms;
  p.Termina();
  const std::vector<Shown> expected = {{0, 0},      {25, 4096}, {50, 2048},
                                       {50, 2048},  {75, 1024}, {100, 1024}};  // 3 MiB in 3 s
  EXPECT_EQ(d.shown, expected);
}

TEST(ProgresoDescargas, WithoutEveryLengthTheShareOfPackagesDone) {
  for (std::optional<uint64_t> total : {std::optional<uint64_t>{}, std::optional<uint64_t>{0}}) {
    Recording d;
    FakeClock clock;
    ProgresoDescargas p(d, total, 4, clock.Get());
    for (int i = 1; i <= 4; ++i) {
      p.Empieza(i);
      clock.now += 1s;
      p.Recibidos(1000);
    }
    p.Termina();
    std::vector<int32_t> percents;
    for (const Shown& s : d.shown) percents.push_back(s.percent);
    EXPECT_EQ(percents, (std::vector<int32_t>{0, 0, 25, 25, 50, 50, 75, 75, 100}));
  }
}

TEST(ProgresoDescargas, APackageThatStartsOverShowsTheSpeedOfTheNewBytes) {
  Recording d;
  FakeClock clock;
  ProgresoDescargas p(d, 4 * 1024 * 1024, 1, clock.Get());
  p.Empieza(1);
  clock.now += 1s;
  p.Recibidos(2 * 1024 * 1024);
  clock.now += 1s;
  p.Recibidos(3 * 1024 * 1024);
  clock.now += 500ms;
  p.Recibidos(1024);  // the server sent the file again from its start
  clock.now += 1s;
  p.Recibidos(1024 + 512 * 1024);
  const std::vector<Shown> expected = {{0, 0}, {50, 2048}, {75, 1024}, {0, 0}, {12, 512}};
  EXPECT_EQ(d.shown, expected);
}

TEST(ProgresoDescargas, MoreBytesThanAnnouncedStopAt100) {
  Recording d;
  FakeClock clock;
  ProgresoDescargas p(d, 100, 1, clock.Get());
  p.Empieza(1);
  clock.now += 1s;
  p.Recibidos(250);
  EXPECT_EQ(d.shown.back().percent, 100);
}

std::string Written(const std::function<void(TerminalDisplay&)>& use) {
  // A file of a folder of its own: the C library's tmpfile on Windows shares names across processes.
  const platform::TempFolder dir;
  std::FILE* out = std::fopen((dir.path() / "out").string().c_str(), "w+b");
  {
    TerminalDisplay t(out);
    use(t);
  }
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

TEST(TerminalDisplay, OneProgressLineRedrawnInPlaceBelowTheStatusLines) {
  EXPECT_EQ(Written([](TerminalDisplay& t) {
              t.SetCaption("Descargando 1 de 2 actualizaciones");
              t.SetProgress(10, 300);
              t.SetProgress(40, 310);
              t.SetCaption("Descargando 2 de 2 actualizaciones");
              t.SetProgress(70, 320);
              t.SetProgress(100, 315);
              t.SetCaption("Instalando actualizaciones");
            }),
            "Descargando 1 de 2 actualizaciones\n"
            "\r\x1b[K10%  Velocidad: 300 kb/s"
            "\r\x1b[K40%  Velocidad: 310 kb/s"
            "\r\x1b[KDescargando 2 de 2 actualizaciones\n40%  Velocidad: 310 kb/s"
            "\r\x1b[K70%  Velocidad: 320 kb/s"
            "\r\x1b[K100%  Velocidad: 315 kb/s\n"
            "Instalando actualizaciones\n");
  // A box after a download that failed starts on a line of its own.
  EXPECT_EQ(Written([](TerminalDisplay& t) {
              platform::ScriptedMsgBox scripted;
              TerminalBoxBelowProgress box(t, scripted);
              t.SetProgress(37, 12);
              box.Show("texto", "titulo", platform::kMsgBoxCritical);
              box.Show("texto", "titulo", platform::kMsgBoxCritical);
            }),
            "\r\x1b[K37%  Velocidad: 12 kb/s\n");
  // Without progress: the status lines exactly as they are.
  EXPECT_EQ(Written([](TerminalDisplay& t) {
              t.SetCaption("Buscando actualizaciones");
              t.SetCaption("No hay actualizaciones disponibles");
            }),
            "Buscando actualizaciones\nNo hay actualizaciones disponibles\n");
}

}  // namespace
}  // namespace updater
