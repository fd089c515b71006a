// Arbitrary bytes as an archive: reading either fails with a clear ErrorArchivo or gives a header
// and index inside the file; a consistent archive then takes a patch that reads back consistent,
// and the journal of that patch restores the original bytes. Arbitrary bytes as a journal decode
// or are refused, never read out of bounds.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/FileAccess.h"
#include "updater/archive/ArchivoRecursos.h"
#include "updater/archive/Journal.h"

namespace {

using updater::ArchivoLeido;

// A file held in memory, so that each input runs without touching the disk.
class ArchivoEnMemoria final : public platform::File {
 public:
  explicit ArchivoEnMemoria(std::vector<std::byte> bytes)
      : File("memoria.VDR"), bytes_(std::move(bytes)) {}

  size_t ReadAt(uint64_t offset, std::span<std::byte> out) override {
    if (offset >= bytes_.size()) return 0;
    const size_t n = std::min<size_t>(out.size(), bytes_.size() - offset);
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
  }
  void WriteAt(uint64_t offset, std::span<const std::byte> data) override {
    if (offset + data.size() > bytes_.size()) bytes_.resize(offset + data.size());
    std::memcpy(bytes_.data() + offset, data.data(), data.size());
  }
  uint64_t Size() override { return bytes_.size(); }
  void Truncate(uint64_t size) override { bytes_.resize(size); }
  void Sync() override {}

  const std::vector<std::byte>& bytes() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

void Exige(bool condicion) {
  if (!condicion) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* inicio = reinterpret_cast<const std::byte*>(data);
  const std::vector<std::byte> original(inicio, inicio + size);
  (void)updater::DecodificarJournal(original);

  ArchivoEnMemoria archivo(original);
  ArchivoLeido leido;
  try {
    leido = updater::LeerArchivo(archivo);
  } catch (const updater::ErrorArchivo&) {
    return 0;
  }
  Exige(leido.cabecera.NumArchivos >= 0 && leido.cabecera.PosIndice > 6);
  Exige(leido.indice.size() == static_cast<size_t>(leido.cabecera.NumArchivos) + 1);
  Exige(leido.cabecera.PosIndice - 1 + leido.indice.size() * updater::kLargoEntrada <= size);
  if (!updater::ProblemasDeEntradas(leido).empty()) return 0;

  // A patch chosen by the input's last bytes.
  const int64_t numero = size > 0 ? data[size - 1] % (leido.cabecera.NumArchivos + 4) : 0;
  const uint64_t largo = 1 + (size > 1 ? data[size - 2] % 64 : 0);
  const updater::Parche parche = updater::PlanearParche(leido, numero, largo);

  updater::Journal journal;
  journal.cabecera = updater::CodificarCabecera(leido.cabecera);
  journal.largo = size;
  journal.desde = parche.desde;
  journal.guardado.assign(original.begin() + static_cast<ptrdiff_t>(parche.desde),
                          original.begin() + static_cast<ptrdiff_t>(std::min<uint64_t>(size, parche.fin)));

  std::array<std::byte, 2> cuenta;
  std::array<std::byte, 4> posicion;
  const auto cabecera = updater::CodificarCabecera({parche.NumArchivos, parche.PosIndice});
  std::memcpy(cuenta.data(), cabecera.data(), 2);
  std::memcpy(posicion.data(), cabecera.data() + 2, 4);
  if (parche.creceTabla) archivo.WriteAt(0, cuenta);
  archivo.WriteAt(parche.desde, std::vector<std::byte>(largo, std::byte{0x5A}));
  archivo.WriteAt(parche.desde + largo, updater::CodificarIndice(parche.indice));
  archivo.WriteAt(2, posicion);

  const ArchivoLeido despues = updater::LeerArchivo(archivo);
  Exige(updater::ProblemasDeEntradas(despues).empty());
  Exige(despues.cabecera.NumArchivos == std::max<int64_t>(leido.cabecera.NumArchivos, numero));
  Exige(despues.cabecera.PosIndice == leido.cabecera.PosIndice + static_cast<int32_t>(largo));
  Exige(despues.indice[static_cast<size_t>(numero)] ==
        (updater::EntradaIndice{leido.cabecera.PosIndice, static_cast<int32_t>(largo)}));
  for (size_t k = 0; k < despues.indice.size(); ++k) {
    if (k == static_cast<size_t>(numero)) continue;
    Exige(despues.indice[k] == (k < leido.indice.size() ? leido.indice[k] : updater::EntradaIndice{}));
  }

  const auto codificado = updater::CodificarJournal(journal);
  const auto vuelta = updater::DecodificarJournal(codificado);
  Exige(vuelta.has_value());
  updater::DeshacerConJournal(archivo, *vuelta);
  Exige(archivo.bytes() == original);
  return 0;
}
