#include "hosts/window/window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "hosts/window/argb.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "hosts/window/software_scaler.hpp"
#include "hosts/common/stop_signal.hpp"

namespace platform {

struct Window::Sdl {
  SDL_Window* window = nullptr;
  // The accelerated renderer: the 640 x 350 picture in a texture, enlarged by the renderer.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;   // 640 x 350, the attributes through the palette
  SDL_Texture* upscaled = nullptr;  // a whole multiple of it, nearest-neighbour
  int upscaledWidth = 0;
  int upscaledHeight = 0;
  // SDL's software renderer: no renderer is kept; the picture is scaled straight into the
  // window's own surface, in its own pixel format, and only the rows that changed are sent.
  bool software = false;
  SDL_Surface* drawnSurface = nullptr;  // the window surface the scaler last drew into
  SDL_Surface* argbSurface = nullptr;   // only for a window whose format the scaler cannot draw
  SoftwareScaler scaler;
  std::vector<SDL_Rect> sentRows;
  // Fullscreen asked of a window manager that may not be there: when the window has not taken
  // the display's size a while after the request, it is made that size by hand instead.
  std::chrono::steady_clock::time_point fullscreenAskedAt{};
  bool fullscreenPending = false;  // asked, and the window's true size not yet seen to follow
  bool fullscreenByHand = false;
  SDL_Rect windowedBounds{};
  // XGetGeometry, looked up in the X library SDL has loaded: the window's true size, which SDL's
  // own idea of it may not be (it takes a fullscreen request as done).
  using GetGeometry = int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
  void* x11 = nullptr;
  GetGeometry getGeometry = nullptr;
};

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

// Keys that the PC reports as extended keys: character 0 and the scan code.
std::optional<char> ExtendedScanCode(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return scan::kUp;
    case SDLK_DOWN: return scan::kDown;
    case SDLK_LEFT: return scan::kLeft;
    case SDLK_RIGHT: return scan::kRight;
    case SDLK_HOME: return scan::kHome;
    case SDLK_END: return scan::kEnd;
    case SDLK_PAGEUP: return scan::kPageUp;
    case SDLK_PAGEDOWN: return scan::kPageDown;
    case SDLK_INSERT: return scan::kInsert;
    case SDLK_DELETE: return scan::kDelete;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return static_cast<char>(scan::kF1 + (key - SDLK_F1));
  return std::nullopt;
}

// Keys that give one control character.
std::optional<char> ControlCharacter(const SDL_Keysym& keysym) {
  switch (keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kEnterChar;
    case SDLK_BACKSPACE: return kBackspaceChar;
    case SDLK_ESCAPE: return kEscapeChar;
    case SDLK_TAB: return kTabChar;
    default: break;
  }
  if ((keysym.mod & KMOD_CTRL) && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
    return static_cast<char>(keysym.sym - SDLK_a + 1);
  }
  return std::nullopt;
}

// The largest window the display and the renderer can take; the window is held within it.
SDL_Point LargestWindow(SDL_Window* window, SDL_Renderer* renderer) {
  SDL_Rect bounds{0, 0, 0, 0};
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) bounds = {0, 0, 4096, 4096};
  SDL_Point largest{bounds.w, bounds.h};
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    if (info.max_texture_width > 0) largest.x = std::min(largest.x, info.max_texture_width);
    if (info.max_texture_height > 0) largest.y = std::min(largest.y, info.max_texture_height);
  }
  return largest;
}

}  // namespace

Window::Window(const WindowOptions& options) : sdl_(std::make_unique<Sdl>()), options_(options) {
  // The program handles SIGINT and SIGTERM itself, so every state ends the same clean way.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) Fail("cannot start SDL");
  const int width = options.scale > 0 ? 640 * options.scale : kDefaultWidth;
  const int height = options.scale > 0 ? 480 * options.scale : kDefaultHeight;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl_->window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!sdl_->window) Fail("cannot open the window");
  // The software renderer draws into the window's surface. Left to itself, SDL 2.26 puts an
  // OpenGL renderer behind that surface (Mesa's software GL where there is no GPU), which costs
  // about 100 ms at start, some 90 MB of memory, and more processor time than the drawing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, 0);
  if (!sdl_->renderer) Fail("cannot create a renderer");
  SDL_RendererInfo info{};
  sdl_->software = SDL_GetRendererInfo(sdl_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(sdl_->window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
    sdl_->x11 = SDL_LoadObject("libX11.so.6");
    if (sdl_->x11) {
      sdl_->getGeometry = reinterpret_cast<Sdl::GetGeometry>(SDL_LoadFunction(sdl_->x11, "XGetGeometry"));
    }
  }
  {
    const SDL_Point largest = LargestWindow(sdl_->window, sdl_->renderer);
    SDL_SetWindowMaximumSize(sdl_->window, largest.x, largest.y);
  }
  if (sdl_->software) {
    // The software renderer would only copy our pixels into the window's surface once more and
    // convert their format on the way; the picture is drawn into that surface itself.
    SDL_DestroyRenderer(sdl_->renderer);
    sdl_->renderer = nullptr;
  } else {
    sdl_->picture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      kScreenWidth, kScreenHeight);
    if (!sdl_->picture) Fail("cannot create the picture texture");
    SDL_SetTextureScaleMode(sdl_->picture, SDL_ScaleModeNearest);
  }
  SDL_StartTextInput();
  start_ = std::chrono::steady_clock::now();
  // Show a black window at once, before the game draws its first picture.
  Render();
  if (options.fullscreen) {
    // Started fullscreen: looked after like a fullscreen asked by Alt+Enter, and Alt+Enter gives
    // the window its usual size, centred.
    SDL_Rect display{};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sdl_->window)), &display);
    sdl_->windowedBounds = {display.x + (display.w - width) / 2, display.y + (display.h - height) / 2, width, height};
    sdl_->fullscreenAskedAt = std::chrono::steady_clock::now();
    sdl_->fullscreenPending = true;
  }
}

Window::~Window() {
  if (sdl_->argbSurface) SDL_FreeSurface(sdl_->argbSurface);
  if (sdl_->upscaled) SDL_DestroyTexture(sdl_->upscaled);
  if (sdl_->picture) SDL_DestroyTexture(sdl_->picture);
  if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
  if (sdl_->window) SDL_DestroyWindow(sdl_->window);
  if (sdl_->x11) SDL_UnloadObject(sdl_->x11);
  SDL_Quit();
}

double Window::RealElapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double Window::TrueTimeOfDay(const Platform&) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
  return (local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec + std::clamp(fraction, 0.0, 0.999999);
}

void Window::TakeEvents(Platform& platform, double timeoutSeconds) {
  SDL_Event event;
  int timeoutMs = static_cast<int>(std::ceil(std::max(0.0, timeoutSeconds) * 1000.0));
  // The wait is cut into short slices so a signal is noticed promptly.
  timeoutMs = std::min(timeoutMs, 50);
  bool got = timeoutMs > 0 ? SDL_WaitEventTimeout(&event, timeoutMs) != 0 : SDL_PollEvent(&event) != 0;
  while (got) {
    switch (event.type) {
      case SDL_QUIT:
        platform.RequestStop();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          if (!StopSignalled()) Render();
        }
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym& keysym = event.key.keysym;
        if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT)) {
          ToggleFullscreen();
          break;
        }
        if (auto code = ExtendedScanCode(keysym.sym)) {
          platform.keys().Push(ExtendedKey(*code));
        } else if (auto control = ControlCharacter(keysym)) {
          platform.keys().Push(std::string(1, *control));
        }
        break;
      }
      case SDL_TEXTINPUT:
        // Printable characters as the active layout types them; only ASCII reaches the game.
        for (const char* c = event.text.text; *c; ++c) {
          if (*c >= 32 && *c < 127) platform.keys().Push(std::string(1, *c));
        }
        break;
      default:
        break;
    }
    got = SDL_PollEvent(&event) != 0;
  }
  // A still picture is drawn only on events; an unanswered fullscreen request is looked after here.
  if (sdl_->fullscreenPending && !StopSignalled()) Render();
  if (StopSignalled()) platform.RequestStop();
}

void Window::OnPoll(Platform& platform) {
  TakeEvents(platform, 0.0);
  if (platform.keys().Empty()) {
    // Nothing queued: sleep until a key, the next clock tick or the next refresh, whichever is
    // first. The game cannot tell this from a busy poll, and the processor stays idle.
    platform.ShowIfDue();
    const double timeOfDay = TrueTimeOfDay(platform);
    double until = NextTickTime(timeOfDay) - timeOfDay;
    const double refresh = platform.NextRefreshAt() - platform.now();
    until = std::min(until, std::max(0.0, refresh));
    TakeEvents(platform, until);
  }
  platform.CatchUpTo(RealElapsed());
}

void Window::OnTimeAdvanced(Platform& platform) {
  // Modelled time runs ahead of real time while the game draws and counts; sleep it off once
  // there is enough of it to notice.
  constexpr double kSleepThreshold = 0.004;
  double ahead = platform.now() - RealElapsed();
  if (ahead < kSleepThreshold) return;
  while (ahead > 0.0005) {
    TakeEvents(platform, ahead);
    if (StopSignalled()) platform.RequestStop();
    ahead = platform.now() - RealElapsed();
  }
}

void Window::Show(const ShownPicture& picture, double) {
  ComposeShownPicture(picture, shownAttributes_);
  shownPalette_ = picture.palette;
  havePicture_ = true;
  freshPicture_ = true;
  Render();
  freshPicture_ = false;
}

void Window::ToggleFullscreen() {
  if (sdl_->fullscreenByHand) {
    const SDL_Rect& back = sdl_->windowedBounds;
    sdl_->fullscreenByHand = false;
    SDL_SetWindowBordered(sdl_->window, SDL_TRUE);
    SDL_SetWindowSize(sdl_->window, back.w, back.h);
    SDL_SetWindowPosition(sdl_->window, back.x, back.y);
    return;
  }
  const bool full = (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) {
    SDL_GetWindowPosition(sdl_->window, &sdl_->windowedBounds.x, &sdl_->windowedBounds.y);
    SDL_GetWindowSize(sdl_->window, &sdl_->windowedBounds.w, &sdl_->windowedBounds.h);
    sdl_->fullscreenAskedAt = std::chrono::steady_clock::now();
  }
  sdl_->fullscreenPending = !full;
  SDL_SetWindowFullscreen(sdl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Returns false when the window is not yet fit to draw in: it was larger than the display and the
// renderer can take (a window manager's limits do not hold without one), or a fullscreen request
// went unanswered. Either is mended here; the resize that follows draws the picture again.
bool Window::HoldWindowSize() {
  SDL_Window* window = sdl_->window;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  unsigned trueW = static_cast<unsigned>(w), trueH = static_cast<unsigned>(h);
  // Asked of the X server only while a fullscreen request waits for an answer: otherwise SDL's
  // size is the true one (it follows every resize the server reports).
  if (full && sdl_->fullscreenPending && sdl_->getGeometry) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned border = 0, depth = 0;
    if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE) {
      sdl_->getGeometry(wm.info.x11.display, wm.info.x11.window, &root, &x, &y, &trueW, &trueH, &border, &depth);
    }
  }
  if (full && (trueW != static_cast<unsigned>(w) || trueH != static_cast<unsigned>(h))) {
    // A window manager takes some milliseconds to answer; none has answered after this long.
    constexpr auto kManagerAnswers = std::chrono::milliseconds(300);
    if (std::chrono::steady_clock::now() - sdl_->fullscreenAskedAt < kManagerAnswers) return false;
    SDL_Rect display{};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display);
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
    sdl_->fullscreenByHand = true;
    sdl_->fullscreenPending = false;
    return false;
  }
  if (full) sdl_->fullscreenPending = false;  // the window took the display's size
  const SDL_Point largest = LargestWindow(window, sdl_->renderer);
  if (!full && (static_cast<int>(trueW) > largest.x || static_cast<int>(trueH) > largest.y)) {
    SDL_SetWindowSize(window, std::min(static_cast<int>(trueW), largest.x), std::min(static_cast<int>(trueH), largest.y));
    return false;
  }
  return true;
}

namespace {

// Where the picture goes in a window of outW x outH: the monitor showed the 640 x 350 picture in
// a 4:3 shape (or, asked for, with square pixels); that shape is letterboxed in the window.
SDL_Rect PictureArea(int outW, int outH, bool squarePixels) {
  const double aspect = squarePixels ? 640.0 / 350.0 : 4.0 / 3.0;
  int destW = outW, destH = static_cast<int>(std::lround(outW / aspect));
  if (destH > outH) {
    destH = outH;
    destW = static_cast<int>(std::lround(outH * aspect));
  }
  return {(outW - destW) / 2, (outH - destH) / 2, destW, destH};
}

// Whether the scaler can draw in this format: 32 bits a pixel, each colour channel a whole byte.
bool ScalerDraws(const SDL_PixelFormat& format) {
  auto wholeByte = [](Uint32 mask) {
    return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
  };
  return format.BytesPerPixel == 4 && wholeByte(format.Rmask) && wholeByte(format.Gmask) && wholeByte(format.Bmask);
}

}  // namespace

void Window::Render() {
  if (!HoldWindowSize()) return;
  if (sdl_->software) {
    RenderSoftware();
  } else {
    RenderAccelerated();
  }
}

void Window::RenderSoftware() {
  SDL_Surface* surface = SDL_GetWindowSurface(sdl_->window);
  if (!surface) return;
  const SDL_Rect dest = PictureArea(surface->w, surface->h, options_.squarePixels);
  // A new surface (the window was resized) holds nothing of ours, and SDL may hand it out at the
  // old one's address: whenever the window asks (exposed, resized), bars and picture are drawn anew.
  const bool newSurface = !freshPicture_ || surface != sdl_->drawnSurface;
  if (newSurface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    sdl_->drawnSurface = surface;
    sdl_->scaler.Forget();
  }
  const bool direct = ScalerDraws(*surface->format);
  SDL_Surface* target = surface;
  if (!direct) {
    if (!sdl_->argbSurface || sdl_->argbSurface->w != dest.w || sdl_->argbSurface->h != dest.h) {
      if (sdl_->argbSurface) SDL_FreeSurface(sdl_->argbSurface);
      sdl_->argbSurface = SDL_CreateRGBSurfaceWithFormat(0, dest.w, dest.h, 32, SDL_PIXELFORMAT_ARGB8888);
      sdl_->scaler.Forget();
    }
    target = sdl_->argbSurface;
  }
  sdl_->sentRows.clear();
  if (havePicture_ && target && dest.w > 0 && dest.h > 0) {
    ColourTable colours{};
    for (int i = 0; i < 16; ++i) {
      const Rgb c = PaletteColour(shownPalette_[static_cast<std::size_t>(i)]);
      colours[static_cast<std::size_t>(i)] = SDL_MapRGB(target->format, c.r, c.g, c.b);
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* pixels = static_cast<std::uint8_t*>(target->pixels);
    if (direct) pixels += static_cast<std::ptrdiff_t>(dest.y) * target->pitch + dest.x * 4;
    for (const SoftwareScaler::Band& band :
         sdl_->scaler.Draw(shownAttributes_.data(), colours, pixels, target->pitch, dest.w, dest.h)) {
      SDL_Rect rows{dest.x, dest.y + band.first, dest.w, band.count};
      if (!direct) {
        SDL_Rect from{0, band.first, dest.w, band.count};
        SDL_BlitSurface(target, &from, surface, &rows);
      }
      sdl_->sentRows.push_back(rows);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }
  // A new picture sends only the rows that changed; a redraw for the window sends all of it.
  if (!newSurface) {
    if (!sdl_->sentRows.empty()) {
      SDL_UpdateWindowSurfaceRects(sdl_->window, sdl_->sentRows.data(), static_cast<int>(sdl_->sentRows.size()));
    }
  } else {
    SDL_UpdateWindowSurface(sdl_->window);
  }
}

void Window::RenderAccelerated() {
  SDL_Renderer* renderer = sdl_->renderer;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  const SDL_Rect dest = PictureArea(outW, outH, options_.squarePixels);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  if (havePicture_) {
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl_->picture, nullptr, &texels, &pitch) == 0) {
      const ColourTable colours = ArgbColours(shownPalette_);
      for (int r = 0; r < kScreenHeight; ++r) {
        ConvertThroughColours(shownAttributes_.data() + static_cast<std::size_t>(r) * kScreenWidth, kScreenWidth,
                              colours,
                              reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + r * pitch));
      }
      SDL_UnlockTexture(sdl_->picture);
    }
  }
  // The renderer enlarges: a whole-factor nearest upscale first, so pixels stay sharp, then a
  // linear scale to the window.
  const int factorX = std::max(1, (dest.w + kScreenWidth - 1) / kScreenWidth);
  const int factorY = std::max(1, (dest.h + kScreenHeight - 1) / kScreenHeight);
  const int upW = kScreenWidth * factorX, upH = kScreenHeight * factorY;
  if (!sdl_->upscaled || sdl_->upscaledWidth != upW || sdl_->upscaledHeight != upH) {
    if (sdl_->upscaled) SDL_DestroyTexture(sdl_->upscaled);
    sdl_->upscaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, upW, upH);
    sdl_->upscaledWidth = upW;
    sdl_->upscaledHeight = upH;
    if (sdl_->upscaled) SDL_SetTextureScaleMode(sdl_->upscaled, SDL_ScaleModeLinear);
  }
  if (havePicture_ && sdl_->upscaled && SDL_SetRenderTarget(renderer, sdl_->upscaled) == 0) {
    SDL_RenderCopy(renderer, sdl_->picture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, sdl_->upscaled, nullptr, &dest);
  } else {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderClear(renderer);
    if (havePicture_) SDL_RenderCopy(renderer, sdl_->picture, nullptr, &dest);
  }
  SDL_RenderPresent(renderer);
}

}  // namespace platform
