// Reading a PNG file back on Windows, through the Windows Imaging
// Component's PNG decoder (wine's windowscodecs under wine): a decoder of
// the system's, independent of the encoder the Windows build writes with.
// Pixels come as 32-bit BGRA, a format wine converts every PNG to.
#include <windows.h>
#include <wincodec.h>

#include <string>
#include <vector>

#include "chart_picture.h"

namespace mlogtest {

namespace {

// A COM interface pointer released when it goes.
template <typename T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  T** put() { return &p; }
};

std::wstring wideOf(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::optional<Picture> readPng(const std::string& path) {
  const HRESULT started = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(started) && started != RPC_E_CHANGED_MODE) return std::nullopt;
  std::optional<Picture> result;
  {
    Com<IWICImagingFactory> factory;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    GUID container{};
    UINT width = 0, height = 0;
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                     reinterpret_cast<void**>(factory.put()))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(wideOf(path).c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, decoder.put())) &&
        SUCCEEDED(decoder->GetContainerFormat(&container)) && container == GUID_ContainerFormatPng &&
        SUCCEEDED(decoder->GetFrame(0, frame.put())) && SUCCEEDED(factory->CreateFormatConverter(converter.put())) &&
        SUCCEEDED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&width, &height))) {
      const UINT stride = width * 4;
      std::vector<BYTE> bytes(static_cast<std::size_t>(stride) * height);
      if (SUCCEEDED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(bytes.size()), bytes.data()))) {
        Picture pic{static_cast<int>(width), static_cast<int>(height), {}};
        for (UINT y = 0; y < height; ++y)
          for (UINT x = 0; x < width; ++x) {
            const BYTE* bgr = &bytes[static_cast<std::size_t>(y) * stride + x * 4];
            pic.rgb.push_back(std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0]);
          }
        result = std::move(pic);
      }
    }
  }
  if (SUCCEEDED(started)) ::CoUninitialize();
  return result;
}

}  // namespace mlogtest
