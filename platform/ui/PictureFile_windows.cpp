// Picture files on the Windows Imaging Component: the system's own decoders and PNG encoder.
#include "platform/ui/PictureFile.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/WindowsText.h"

namespace platform {
namespace {

using Microsoft::WRL::ComPtr;

// COM for this thread while a picture is read or written; a thread that already has it (in
// another apartment model) keeps it.
class ComOnThisThread {
 public:
  ComOnThisThread() : started_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComOnThisThread() {
    if (started_) ::CoUninitialize();
  }
  ComOnThisThread(const ComOnThisThread&) = delete;
  ComOnThisThread& operator=(const ComOnThisThread&) = delete;

 private:
  bool started_;
};

void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) {
    char code[16];
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
    throw std::runtime_error(what + " (error 0x" + code + ").");
  }
}

// windowscodecs.dll's factory function (the SDK headers leave it out), or null. The library is
// loaded at the first picture rather than with the program: a run in the console shows none, and
// the library and those it brings cost every start a few milliseconds under Wine. It is taken
// from the system folder only, never from the program's, and stays loaded: the objects it makes
// run its code.
using CreateFactory = HRESULT(WINAPI*)(UINT version, IWICImagingFactory** factory);

CreateFactory FactoryFunction() {
  static const CreateFactory function = [] {
    wchar_t system[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CreateFactory{};
    const HMODULE library = ::LoadLibraryW((std::wstring(system, length) + L"\\windowscodecs.dll").c_str());
    if (library == nullptr) return CreateFactory{};
    return reinterpret_cast<CreateFactory>(
        reinterpret_cast<void*>(::GetProcAddress(library, "WICCreateImagingFactory_Proxy")));
  }();
  return function;
}

ComPtr<IWICImagingFactory> Factory() {
  // Straight from the library rather than through COM's class registry, which the program would
  // otherwise depend on being intact.
  ComPtr<IWICImagingFactory> factory;
  const CreateFactory create = FactoryFunction();
  Check(create != nullptr ? create(WINCODEC_SDK_VERSION, &factory) : HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
        "No se pudo iniciar el componente de imágenes de Windows");
  return factory;
}

// The first frame of `decoder` as the control's pixels (0xAABBGGRR: bytes R, G, B, A).
caption::PicturePtr Decode(IWICImagingFactory& factory, IWICBitmapDecoder& decoder, const std::string& name) {
  const std::string failed = "No se pudo leer la imagen \"" + name + "\"";
  ComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder.GetFrame(0, &frame), failed);
  ComPtr<IWICFormatConverter> converter;
  Check(factory.CreateFormatConverter(&converter), failed);
  Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                              WICBitmapPaletteTypeCustom),
        "No se pudo convertir la imagen \"" + name + "\"");
  UINT w = 0, h = 0;
  Check(converter->GetSize(&w, &h), failed);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) throw std::runtime_error(failed + ": tamaño no válido.");
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  Check(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(pixels.size() * 4), reinterpret_cast<BYTE*>(pixels.data())),
        failed);
  // BGRA in memory is 0xAARRGGBB: red and blue change places.
  for (uint32_t& p : pixels) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  return caption::MakePicture(static_cast<int32_t>(w), static_cast<int32_t>(h), std::move(pixels));
}

}  // namespace

caption::PicturePtr LoadPicture(const std::filesystem::path& path) {
  const ComOnThisThread com;
  const ComPtr<IWICImagingFactory> factory = Factory();
  const std::string name = Narrow(path.native());
  ComPtr<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder),
        "No se pudo leer la imagen \"" + name + "\"");
  return Decode(*factory.Get(), *decoder.Get(), name);
}

caption::PicturePtr LoadPicture(std::span<const std::byte> bytes, const std::string& name) {
  const ComOnThisThread com;
  const ComPtr<IWICImagingFactory> factory = Factory();
  const std::string failed = "No se pudo leer la imagen \"" + name + "\"";
  ComPtr<IWICStream> stream;
  Check(factory->CreateStream(&stream), failed);
  // The stream only reads the bytes; the cast drops const for its interface.
  Check(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<std::byte*>(bytes.data())),
                                     static_cast<DWORD>(bytes.size())),
        failed);
  ComPtr<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder), failed);
  return Decode(*factory.Get(), *decoder.Get(), name);
}

void SavePng(const caption::StdPicture& picture, const std::filesystem::path& path) {
  const std::string name = Narrow(path.native());
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height)) {
    throw std::runtime_error("No se puede guardar una imagen vacía en \"" + name + "\".");
  }
  const ComOnThisThread com;
  const ComPtr<IWICImagingFactory> factory = Factory();
  const std::string failed = "No se pudo guardar la imagen \"" + name + "\"";
  ComPtr<IWICStream> stream;
  Check(factory->CreateStream(&stream), failed);
  Check(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE), failed);
  ComPtr<IWICBitmapEncoder> encoder;
  Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), failed);
  Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), failed);
  ComPtr<IWICBitmapFrameEncode> frame;
  Check(encoder->CreateNewFrame(&frame, nullptr), failed);
  Check(frame->Initialize(nullptr), failed);
  Check(frame->SetSize(static_cast<UINT>(picture.Width), static_cast<UINT>(picture.Height)), failed);
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  Check(frame->SetPixelFormat(&format), failed);
  if (format != GUID_WICPixelFormat32bppBGRA) throw std::runtime_error(failed + ": formato no admitido.");
  std::vector<uint32_t> bgra(picture.Pixels);
  for (uint32_t& p : bgra) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  Check(frame->WritePixels(static_cast<UINT>(picture.Height), static_cast<UINT>(picture.Width) * 4,
                           static_cast<UINT>(bgra.size() * 4), reinterpret_cast<BYTE*>(bgra.data())),
        failed);
  Check(frame->Commit(), failed);
  Check(encoder->Commit(), failed);
}

}  // namespace platform
