// CanvasProbe CANVAS.ppm COVERED.pgm: runs the main window of the Windows
// program in-process on the device library beside it, as an operator's
// session of start-up, "Record" and close, and writes what the window drew:
// its canvas as a binary PPM, and a PGM whose non-zero pixels are covered by
// a visible control. The end-to-end test of the release program compares the
// program's picture on the screen with these for the same session.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/win32/Win32MainWindow.h"
#include "app/win32/Win32Platform.h"
#include "device/DeviceLibrary.h"

namespace {

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

struct CoverWalk {
  HWND window;
  std::vector<unsigned char>* covered;
};

BOOL CALLBACK MarkCovered(HWND child, LPARAM data) {
  auto& walk = *reinterpret_cast<CoverWalk*>(data);
  if (!IsWindowVisible(child)) return TRUE;
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, walk.window, reinterpret_cast<POINT*>(&r), 2);
  for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, kClientHeight); ++y) {
    for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, kClientWidth); ++x) {
      (*walk.covered)[static_cast<size_t>(y) * kClientWidth + x] = 255;
    }
  }
  return TRUE;
}

// The client-area pixels covered by the window's visible child controls.
std::vector<unsigned char> CoveredPixels(HWND window) {
  std::vector<unsigned char> covered(static_cast<size_t>(kClientWidth) * kClientHeight, 0);
  CoverWalk walk{window, &covered};
  EnumChildWindows(window, MarkCovered, reinterpret_cast<LPARAM>(&walk));
  return covered;
}

bool Write(const char* path, const std::string& header, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
            std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: CanvasProbe CANVAS.ppm COVERED.pgm\n");
    return 2;
  }
  Win32Platform platform;
  SetPlatform(&platform);
  std::string reason;
  if (!BindDeviceLibrary(reason)) {
    std::fprintf(stderr, "CanvasProbe: %s\n", reason.c_str());
    return 1;
  }
  const std::string size = std::to_string(kClientWidth) + " " + std::to_string(kClientHeight);
  bool written = false;
  {
    Win32MainWindow window;
    window.Show();
    PumpMessages();
    const HWND record = window.Hwnd(Control::Button3);
    SendMessageA(window.Handle(), WM_COMMAND,
                 MAKEWPARAM(Win32MainWindow::CommandId(Control::Button3), BN_CLICKED),
                 reinterpret_cast<LPARAM>(record));
    PumpMessages();
    std::vector<unsigned char> rgb;
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = 0; x < kClientWidth; ++x) {
        const Rgb pixel = window.canvas().Pixel(x, y);
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
      }
    }
    written = Write(argv[1], "P6\n" + size + "\n255\n", rgb) &&
              Write(argv[2], "P5\n" + size + "\n255\n", CoveredPixels(window.Handle()));
    SendMessageA(window.Handle(), WM_CLOSE, 0, 0);
    PumpMessages();
  }
  SetPlatform(nullptr);
  if (!written) std::fprintf(stderr, "CanvasProbe: cannot write %s or %s\n", argv[1], argv[2]);
  return written ? 0 : 1;
}
