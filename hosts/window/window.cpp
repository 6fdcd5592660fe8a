#include "hosts/window/window.hpp"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hosts/common/stop_signal.hpp"
#include "hosts/common/terminal_text.hpp"
#include "hosts/window/argb.hpp"
#include "hosts/window/input_names.hpp"
#include "hosts/window/screenshot.hpp"
#include "hosts/window/software_scaler.hpp"
#include "hosts/window/stop_wakeup.hpp"
#include "hosts/window/window_fit.hpp"
#include "hosts/window/x11_window.hpp"
#include "platform/clock.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"

namespace hosts::window {

struct Window::Sdl {
  // First, so it is in place before SDL starts and stays until SDL has quit.
  X11StaleWakeupForgiveness staleWakeups;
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
  Scanlines scanlines;
  std::optional<bool> scanlinesShown;  // on the last picture drawn, with the scanlines look
  std::vector<SDL_FRect> scanlineRects;
  std::vector<SDL_Rect> sentRows;
  // Fullscreen asked of a window manager that may not be there: when the window has not taken
  // the display's size a while after the request, it is made that size by hand instead.
  std::chrono::steady_clock::time_point fullscreenAskedAt{};
  bool fullscreenPending = false;  // asked, and the window's true size not yet seen to follow
  bool fullscreenByHand = false;
  SDL_Rect windowedBounds{};
  // The window neither maximised nor fullscreen, as last seen: what a maximised window goes back to.
  SDL_Rect normalBounds{};
  // Until when the window's size may still be changing (a fullscreen toggle, a resize).
  std::chrono::steady_clock::time_point sizeSettlesBy{};
  // The window's true size (SDL's own idea of it may not be: it takes a fullscreen request as done)
  // and its frame.
  std::unique_ptr<X11Window> x11;
  std::vector<SDL_GameController*> gamepads;
  // The pointer is hidden over the picture in fullscreen, and in a window once it rests.
  std::chrono::steady_clock::time_point pointerMovedAt{};
  bool pointerShown = true;
  // A line the title shows for a while (a screenshot saved or not), and until when.
  std::string titleNote;
  std::chrono::steady_clock::time_point titleNoteUntil{};
  std::string shownTitle;
};

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

// Keys that the PC reports as extended keys: character 0 and the scan code.
std::optional<char> ExtendedScanCode(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
      return platform::scan::kUp;
    case SDLK_DOWN:
      return platform::scan::kDown;
    case SDLK_LEFT:
      return platform::scan::kLeft;
    case SDLK_RIGHT:
      return platform::scan::kRight;
    case SDLK_HOME:
      return platform::scan::kHome;
    case SDLK_END:
      return platform::scan::kEnd;
    case SDLK_PAGEUP:
      return platform::scan::kPageUp;
    case SDLK_PAGEDOWN:
      return platform::scan::kPageDown;
    case SDLK_INSERT:
      return platform::scan::kInsert;
    case SDLK_DELETE:
      return platform::scan::kDelete;
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return static_cast<char>(platform::scan::kF1 + (key - SDLK_F1));
  return std::nullopt;
}

// Keys that give one control character.
std::optional<char> ControlCharacter(const SDL_Keysym& keysym) {
  switch (keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return platform::kEnterChar;
    case SDLK_BACKSPACE:
      return platform::kBackspaceChar;
    case SDLK_ESCAPE:
      return platform::kEscapeChar;
    case SDLK_TAB:
      return platform::kTabChar;
    default:
      break;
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

// The window's icon, decoded from the PNG built into the program.
void SetIcon(SDL_Window* window) {
  static constexpr unsigned char kIconPng[] = {
#include "window_icon.inc"
  };
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, kIconPng, sizeof kIconPng)) return;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return;
  }
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                                         32, static_cast<int>(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_RGBA32);
  if (icon) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

}  // namespace

Window::Window(const WindowOptions& options)
    : sdl_(std::make_unique<Sdl>()),
      options_(options),
      keyBindings_(options.keys ? *options.keys : hosts::common::DefaultKeyBindings(SdlInputNames())),
      typematic_(options.repeat),
      gamepad_(options.pad ? *options.pad : hosts::common::DefaultPadBindings(SdlInputNames()), SdlInputNames()),
      heldControls_(options.repeat) {
  // The program handles SIGINT and SIGTERM itself, so every state ends the same clean way.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The software path draws into the window's surface. Left to itself, SDL 2.26 puts an OpenGL
  // renderer behind that surface (Mesa's software GL where there is no GPU), which costs about
  // 100 ms at start, some 90 MB of memory, and more processor time than the drawing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) Fail("cannot start SDL");
  stopWakeup_ = std::make_unique<StopWakeup>();
  // With the display it was given out of reach, SDL falls back to a driver that shows nothing, and
  // the game would run unseen, which looks like a hang. Only a driver asked for by name may be one.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && !SDL_getenv("SDL_VIDEODRIVER") &&
      (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    SDL_Quit();
    throw std::runtime_error(
        "cannot open a window: the display named by DISPLAY or WAYLAND_DISPLAY cannot be reached "
        "(use --headless to play without a window)");
  }
  // Gamepads are welcome but not needed: without the subsystem the keyboard still plays.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0 && options.verbose) {
    std::cerr << "flightsim: no gamepads: " << SDL_GetError() << '\n';
  }
  if (!options.testGamepad.empty()) {
    testGamepad_ = std::make_unique<TestGamepad>(options.testGamepad);
  }
  int width = 0, height = 0;
  PlaceWindow(width, height);
  SetIcon(sdl_->window);
  if (options_.accelerated) {
    sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, 0);
    if (!sdl_->renderer) {
      std::cerr << "flightsim: the accelerated renderer cannot start (" << SDL_GetError()
                << "); drawing in software instead\n";
    }
  }
  SDL_RendererInfo info{};
  // SDL_RENDER_DRIVER=software gives SDL's software renderer even when the accelerated one is
  // asked for: it is then dropped, as the software path needs no renderer at all.
  sdl_->software =
      !sdl_->renderer || (SDL_GetRendererInfo(sdl_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0);
  if (options_.verbose && sdl_->renderer && !sdl_->software) {
    std::cerr << "flightsim: SDL's renderer: " << info.name << '\n';
  }
  {
    const SDL_Point largest = LargestWindow(sdl_->window, sdl_->renderer);
    SDL_SetWindowMaximumSize(sdl_->window, largest.x, largest.y);
  }
  // Shown once its renderer is there: an accelerated renderer may make the window anew.
  SDL_ShowWindow(sdl_->window);
  if (options_.remembered && options_.remembered->maximised) SDL_MaximizeWindow(sdl_->window);
  if (options_.fullscreen) SDL_SetWindowFullscreen(sdl_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (sdl_->software) {
    // A renderer would only copy our pixels into the window's surface once more and convert
    // their format on the way; the picture is drawn into that surface itself.
    if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
    sdl_->renderer = nullptr;
  } else {
    sdl_->picture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      platform::kScreenWidth, platform::kScreenHeight);
    if (!sdl_->picture) Fail("cannot create the picture texture");
    SDL_SetTextureScaleMode(sdl_->picture, SDL_ScaleModeNearest);
  }
  SDL_StartTextInput();
  start_ = std::chrono::steady_clock::now();
  sdl_->pointerMovedAt = start_;
  // Show a black window at once, before the game draws its first picture.
  Render();
  if (options_.fullscreen) {
    // Started fullscreen: looked after like a fullscreen asked by Alt+Enter, and Alt+Enter gives
    // the window back its windowed size and place.
    SDL_GetWindowPosition(sdl_->window, &sdl_->windowedBounds.x, &sdl_->windowedBounds.y);
    sdl_->windowedBounds.w = width;
    sdl_->windowedBounds.h = height;
    sdl_->fullscreenAskedAt = std::chrono::steady_clock::now();
    sdl_->fullscreenPending = true;
  }
}

// Opens the window: where the last run left it (kept on this screen), or the largest 4:3 size
// that fits the usable area with its frame, centred; never off the screen, frame and all.
void Window::PlaceWindow(int& width, int& height) {
  SDL_Rect usableArea{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usableArea) != 0 || usableArea.w <= 0 || usableArea.h <= 0) {
    if (SDL_GetDisplayBounds(0, &usableArea) != 0) usableArea = {0, 0, kDefaultWidth, kDefaultHeight};
  }
  const Rect usable{usableArea.x, usableArea.y, usableArea.w, usableArea.h};
  const auto& remembered = options_.remembered;
  auto place = [&](const FrameBorders& frame) {
    const WindowPlacement first = PlaceFirstWindow(usable, frame, options_.scale);
    if (first.note) std::cerr << "flightsim: " << *first.note << '\n';
    if (!remembered || !remembered->width || !remembered->height) return first.inner;
    Rect inner{first.inner.x, first.inner.y, *remembered->width, *remembered->height};
    if (remembered->x && remembered->y) {
      inner.x = *remembered->x;
      inner.y = *remembered->y;
    } else {
      inner.x = usable.x + (usable.width - inner.width) / 2;
      inner.y = usable.y + (usable.height - inner.height) / 2;
    }
    return KeepOnScreen(inner, usable, frame);
  };
  // Made hidden: a window manager tells its frame before the window is shown, and the window is
  // sized and placed within it first.
  // Made for OpenGL when the accelerated renderer is asked for, so SDL need not make it anew
  // (a new X window) for the renderer.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                       (options_.accelerated ? static_cast<Uint32>(SDL_WINDOW_OPENGL) : 0u);
  sdl_->window = SDL_CreateWindow(kTitle, usable.x, usable.y, kDefaultWidth, kDefaultHeight, flags);
  if (!sdl_->window && options_.accelerated) {
    // No OpenGL to be had: the renderer will say so and fall back to software.
    sdl_->window = SDL_CreateWindow(kTitle, usable.x, usable.y, kDefaultWidth, kDefaultHeight,
                                    flags & ~static_cast<Uint32>(SDL_WINDOW_OPENGL));
  }
  if (!sdl_->window) Fail("cannot open the window");
  SDL_SetWindowMinimumSize(sdl_->window, kLeastWindowWidth, kLeastWindowHeight);
  sdl_->x11 = std::make_unique<X11Window>(sdl_->window);
  FrameBorders frame{};
  if (sdl_->x11->WindowManagerRuns()) {
    sdl_->x11->RequestFrameExtents();
    // A window manager answers in a few milliseconds; one that has not answered by then is taken
    // to put no frame around the window.
    constexpr auto kFrameAnswered = std::chrono::milliseconds(500);
    const auto deadline = std::chrono::steady_clock::now() + kFrameAnswered;
    std::optional<FrameBorders> extents = sdl_->x11->FrameExtents();
    while (!extents && std::chrono::steady_clock::now() < deadline) {
      SDL_Delay(2);
      extents = sdl_->x11->FrameExtents();
    }
    if (extents) frame = *extents;
  }
  const Rect inner = place(frame);
  SDL_SetWindowSize(sdl_->window, inner.width, inner.height);
  // The window manager puts the frame's corner where the window asks to be; SDL takes off the part
  // of the frame it already knows of.
  int knownTop = 0, knownLeft = 0, knownBottom = 0, knownRight = 0;
  if (SDL_GetWindowBordersSize(sdl_->window, &knownTop, &knownLeft, &knownBottom, &knownRight) != 0) {
    knownTop = knownLeft = 0;
  }
  SDL_SetWindowPosition(sdl_->window, inner.x - frame.left + knownLeft, inner.y - frame.top + knownTop);
  sdl_->normalBounds = {inner.x, inner.y, inner.width, inner.height};
  width = inner.width;
  height = inner.height;
  if (remembered && remembered->fullscreen) options_.fullscreen = true;
}

WindowState Window::StateToRemember() const {
  WindowState state;
  const Uint32 flags = SDL_GetWindowFlags(sdl_->window);
  const bool full = sdl_->fullscreenByHand || (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  const bool maximised = !full && (flags & SDL_WINDOW_MAXIMIZED) != 0;
  // Maximised or fullscreen, the size kept is the one the window goes back to.
  const SDL_Rect bounds = full ? sdl_->windowedBounds : maximised ? sdl_->normalBounds : WindowedBounds();
  if (bounds.w > 0 && bounds.h > 0) {
    state.width = std::max(bounds.w, kLeastWindowWidth);
    state.height = std::max(bounds.h, kLeastWindowHeight);
    state.x = bounds.x;
    state.y = bounds.y;
  }
  state.fullscreen = full;
  state.maximised = maximised;
  return state;
}

// The windowed window's place and size: the size as the X server has it, where SDL's idea of it
// may lag behind a fullscreen request just taken back.
SDL_Rect Window::WindowedBounds() const {
  SDL_Rect bounds{};
  SDL_GetWindowPosition(sdl_->window, &bounds.x, &bounds.y);
  SDL_GetWindowSize(sdl_->window, &bounds.w, &bounds.h);
  if (const auto size = sdl_->x11->TrueSize()) {
    bounds.w = size->width;
    bounds.h = size->height;
  }
  return bounds;
}

Window::~Window() {
  stopWakeup_.reset();
  testGamepad_.reset();
  for (SDL_GameController* pad : sdl_->gamepads) SDL_GameControllerClose(pad);
  if (sdl_->argbSurface) SDL_FreeSurface(sdl_->argbSurface);
  if (sdl_->upscaled) SDL_DestroyTexture(sdl_->upscaled);
  if (sdl_->picture) SDL_DestroyTexture(sdl_->picture);
  if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
  sdl_->x11.reset();
  if (sdl_->window) SDL_DestroyWindow(sdl_->window);
  SDL_Quit();
}

double Window::RealElapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double Window::TrueTimeOfDay(const platform::Platform&) {
  clockReadSincePoll_ = true;
  return TimeOfDayNow();
}

double Window::TimeOfDayNow() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
  double timeOfDay = (local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec + std::clamp(fraction, 0.0, 0.999999);
  // The game's clock stood still while it was paused.
  timeOfDay = std::fmod(timeOfDay - pausedSeconds_, 86400.0);
  return timeOfDay < 0.0 ? timeOfDay + 86400.0 : timeOfDay;
}

std::int64_t Window::RealNanoseconds() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
}

void Window::PressKey(platform::Platform& platform, platform::Typematic::KeyId id, const std::string& gameKey) {
  if (!typematic_.KeyDown(id, RealNanoseconds())) return;
  std::erase_if(heldKeys_, [id](const auto& held) { return held.first == id; });
  if (gameKey.empty()) return;
  heldKeys_.emplace_back(id, gameKey);
  platform.keys().Push(gameKey);
}

void Window::ReleaseKey(platform::Typematic::KeyId id) {
  typematic_.KeyUp(id);
  std::erase_if(heldKeys_, [id](const auto& held) { return held.first == id; });
}

void Window::PushDueRepeats(platform::Platform& platform) {
  if (options_.watching) return;
  for (const hosts::common::HeldControls::Repeat& repeat : heldControls_.Due(RealNanoseconds()))
    platform.keys().Push(repeat.gameKey);
  for (const platform::Typematic::Repeat& repeat : typematic_.Due(RealNanoseconds())) {
    for (const auto& [id, gameKey] : heldKeys_) {
      if (id == repeat.key) platform.keys().Push(gameKey);
    }
  }
}

void Window::TakeKeyDown(platform::Platform& platform, const SDL_KeyboardEvent& key) {
  const SDL_Keysym& keysym = key.keysym;
  // The desktop's repeats are not ours: the window repeats a held key itself, the same on every
  // desktop. The text a repeated key-down brings goes with it.
  if (key.repeat) {
    dropNextText_ = true;
    return;
  }
  dropNextText_ = false;
  printableDown_.reset();
  if (options_.watching) {
    TakeWatcherKey(platform, key);
    return;
  }
  if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT)) {
    ToggleFullscreen();
    return;
  }
  if (keysym.sym == SDLK_F12) {
    TakeScreenshot();
    return;
  }
  // A key pressed stops the gamepad's repeats, as a new key stops the PC's repeat.
  heldControls_.StopAll();
  // Mended: a bound key is looked up by the key itself before its text, so keys that type nothing
  // the game reads (the keypad's, Ctrl, F1 to F11, letters beyond ASCII) work when bound. Printable
  // ASCII keys keep going by their text, which follows the keyboard's layout.
  const bool printableAscii = keysym.sym >= ' ' && keysym.sym < 127;
  if (!platform.typingLine() && !printableAscii) {
    if (const auto action = keyBindings_.ActionFor(static_cast<hosts::common::KeyCode>(keysym.sym))) {
      dropNextText_ = true;  // what the key types, if anything, is not for the game
      PressKey(platform, keysym.sym, hosts::common::ActionKey(*action));
      return;
    }
  }
  std::optional<std::string> asTyped;
  if (auto code = ExtendedScanCode(keysym.sym)) {
    asTyped = platform::ExtendedKey(*code);
  } else if (auto control = ControlCharacter(keysym)) {
    asTyped = std::string(1, *control);
  }
  if (!asTyped) {
    // A printable key: its character follows as text, in the layout's own way.
    typematic_.KeyDown(keysym.sym, RealNanoseconds());
    std::erase_if(heldKeys_, [&](const auto& held) { return held.first == keysym.sym; });
    printableDown_ = keysym.sym;
    return;
  }
  // Typed lines take the keys as typed; elsewhere a key gives its action's key.
  const std::optional<std::string> gameKey =
      platform.typingLine() ? asTyped
                            : keyBindings_.GameKeyForPress(static_cast<hosts::common::KeyCode>(keysym.sym), *asTyped);
  PressKey(platform, keysym.sym, gameKey.value_or(""));
}

// Mended: watching a replay, the keyboard is the watcher's, not the game's.
void Window::TakeWatcherKey(platform::Platform& platform, const SDL_KeyboardEvent& key) {
  const SDL_Keysym& keysym = key.keysym;
  if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT)) {
    ToggleFullscreen();
  } else if (keysym.sym == SDLK_F12) {
    TakeScreenshot();
  } else if (keysym.sym == SDLK_ESCAPE) {
    escapeAsked_ = true;
    platform.RequestStop();
  } else if (keysym.sym == SDLK_p && !replayEnded_) {
    replayPaused_ = !replayPaused_;
    SetTitle();
  }
}

void Window::TakeText(platform::Platform& platform, const char* text) {
  // Watching: what the watcher types is not the game's.
  if (options_.watching) return;
  if (dropNextText_) {
    dropNextText_ = false;
    return;
  }
  // Printable characters as the active layout types them; only ASCII reaches the game.
  for (const char* c = text; *c; ++c) {
    if (*c < 32 || *c >= 127) continue;
    const std::string typed(1, *c);
    const std::optional<std::string> gameKey =
        platform.typingLine() ? typed : keyBindings_.GameKeyForPress(TypedKeyCode(*c), typed);
    if (!gameKey || gameKey->empty()) continue;
    platform.keys().Push(*gameKey);
    if (printableDown_) {
      // The held key repeats what it gave.
      std::erase_if(heldKeys_, [&](const auto& held) { return held.first == *printableDown_; });
      heldKeys_.emplace_back(*printableDown_, *gameKey);
    }
  }
  printableDown_.reset();
}

void Window::TakeEvents(platform::Platform& platform, double timeoutSeconds) {
  SDL_Event event;
  for (const auto nextRepeat : {typematic_.NextRepeatAt(), heldControls_.NextRepeatAt()}) {
    if (!nextRepeat) continue;
    timeoutSeconds = std::min(timeoutSeconds, static_cast<double>(*nextRepeat - RealNanoseconds()) * 1e-9);
  }
  if (testGamepad_) {
    testGamepad_->Play();
    timeoutSeconds = std::min(timeoutSeconds, 0.01);
  }
  // (an endless wait is cut below; the clamp keeps the conversion defined)
  int timeoutMs = static_cast<int>(std::ceil(std::clamp(timeoutSeconds, 0.0, 3600.0) * 1000.0));
  // A signal ends the wait at once when the stop wakeup runs; else the wait is cut into short
  // slices so it is noticed promptly. Either way SDL looks for a plugged gamepad at least once a
  // second.
  constexpr int kSignalSliceMs = 50;
  constexpr int kGamepadLookMs = 1000;
  timeoutMs = std::min(timeoutMs, stopWakeup_ && stopWakeup_->running() ? kGamepadLookMs : kSignalSliceMs);
  bool got = timeoutMs > 0 ? SDL_WaitEventTimeout(&event, timeoutMs) != 0 : SDL_PollEvent(&event) != 0;
  bool movedOrResized = false;
  while (got) {
    switch (event.type) {
      case SDL_QUIT:
        closeAsked_ = true;
        platform.RequestStop();
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) NoteSizeChanging();
            if (!hosts::common::StopSignalled()) Render();
            movedOrResized = true;
            break;
          case SDL_WINDOWEVENT_MOVED:
            movedOrResized = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            // Keys let go elsewhere are never seen let go here.
            typematic_.FocusLost();
            heldKeys_.clear();
            heldControls_.StopAll();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        TakeKeyDown(platform, event.key);
        break;
      case SDL_KEYUP:
        ReleaseKey(event.key.keysym.sym);
        break;
      case SDL_TEXTINPUT:
        TakeText(platform, event.text.text);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // Plugged in (or there at the start): opened, and its buttons come as events.
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) sdl_->gamepads.push_back(pad);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(sdl_->gamepads, [&](SDL_GameController* pad) {
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != event.cdevice.which) return false;
          SDL_GameControllerClose(pad);
          return true;
        });
        TakePadKeys(platform, gamepad_.Disconnected());
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        TakePadKeys(platform, gamepad_.Button(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN,
                                              platform.typingLine()));
        break;
      case SDL_CONTROLLERAXISMOTION:
        TakePadKeys(platform, gamepad_.Axis(event.caxis.axis, event.caxis.value, platform.typingLine()));
        break;
      case SDL_MOUSEMOTION:
        sdl_->pointerMovedAt = std::chrono::steady_clock::now();
        break;
      default:
        break;
    }
    got = SDL_PollEvent(&event) != 0;
  }
  if (movedOrResized) NoteNormalBounds();
  PushDueRepeats(platform);
  UpdatePointer();
  SetTitle();
  // A still picture is drawn only on events; an unanswered fullscreen request is looked after here.
  if (sdl_->fullscreenPending && !hosts::common::StopSignalled()) Render();
  if (hosts::common::StopSignalled()) platform.RequestStop();
}

void Window::NoteNormalBounds() {
  // Looked at once the events that came together are all taken: a window manager that maximises
  // a window says so beside the new size, in either order.
  const Uint32 flags = SDL_GetWindowFlags(sdl_->window);
  if (sdl_->fullscreenByHand || sdl_->fullscreenPending ||
      (flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) {
    return;
  }
  sdl_->normalBounds = WindowedBounds();
}

bool Window::Paused() const {
  // At a replay's end nothing moves any more: there is nothing to pause.
  if (replayEnded_) return false;
  return replayPaused_ || (options_.pauseWhenUnfocused && (!focused_ || minimised_));
}

void Window::WaitWhilePaused(platform::Platform& platform) {
  if (!Paused() || closeAsked_ || hosts::common::StopSignalled()) return;
  const auto pausedAt = std::chrono::steady_clock::now();
  SetTitle();
  // Each wait ends on an event, or after a slice so a signal is seen at once.
  while (Paused() && !closeAsked_ && !escapeAsked_ && !hosts::common::StopSignalled()) TakeEvents(platform, 1.0);
  const auto away = std::chrono::steady_clock::now() - pausedAt;
  // The game goes on where it stood: the time away is not its time.
  start_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(away);
  pausedSeconds_ += std::chrono::duration<double>(away).count();
  // The replay of this game stands still there too, for as long.
  if (replayNotes_) replayNotes_->NoteFocusPause(std::chrono::duration<double>(away).count());
  SetTitle();
}

void Window::SetTitle() {
  if (recordingFailure_ && !recordingFailureShown_ && !recordingFailure_->empty()) {
    // Told once, as it happens; the end of the program tells it again.
    recordingFailureShown_ = true;
    ShowTitleNote("Recording stopped: " + *recordingFailure_);
  }
  std::string title = kTitle;
  if (!sdl_->titleNote.empty()) {
    if (std::chrono::steady_clock::now() < sdl_->titleNoteUntil) {
      title += " - " + sdl_->titleNote;
    } else {
      sdl_->titleNote.clear();
    }
  }
  if (Paused()) title += " (paused)";
  if (replayEnded_) title += " (replay ended)";
  if (title != sdl_->shownTitle) {
    SDL_SetWindowTitle(sdl_->window, title.c_str());
    sdl_->shownTitle = title;
  }
}

void Window::UpdatePointer() {
  constexpr auto kPointerRests = std::chrono::seconds(2);
  const bool full = sdl_->fullscreenByHand || (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  const bool show = !full && std::chrono::steady_clock::now() - sdl_->pointerMovedAt < kPointerRests;
  if (show != sdl_->pointerShown) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    sdl_->pointerShown = show;
  }
}

void Window::OnPoll(platform::Platform& platform) {
  TakeEvents(platform, 0.0);
  WaitWhilePaused(platform);
  // Watching: the replay moves the time, as recorded, and OnTimeAdvanced sleeps it off.
  if (options_.watching) return;
  // Only a poll that follows a poll waits: one that follows drawing is part of a frame's work.
  const bool maySleep = pollPace_.PollMaySleep();
  // A game that has not read the clock since its last poll waits for a key alone (the menu, the
  // help): no clock tick can change what it does next, so the wait is for the window's events.
  const bool keysAlone = !clockReadSincePoll_;
  clockReadSincePoll_ = false;
  if (platform.keys().Empty() && maySleep) {
    // Nothing queued: sleep until a key, the next clock tick or the next refresh, whichever is
    // first. The game cannot tell this from a busy poll, and the processor stays idle.
    platform.ShowIfDue();
    const double timeOfDay = TimeOfDayNow();
    double until = keysAlone ? std::numeric_limits<double>::infinity() : platform::NextTickTime(timeOfDay) - timeOfDay;
    const double refresh = platform.NextRefreshAt() - platform.now();
    until = std::min(until, std::max(0.0, refresh));
    TakeEvents(platform, until);
    WaitWhilePaused(platform);
  }
  platform.CatchUpTo(RealElapsed());
}

void Window::OnTimeAdvanced(platform::Platform& platform) {
  pollPace_.NoteWork();
  // Modelled time runs ahead of real time while the game draws and counts; sleep it off once
  // there is enough of it to notice.
  constexpr double kSleepThreshold = 0.004;
  double ahead = platform.now() - RealElapsed();
  if (ahead < kSleepThreshold) return;
  while (ahead > 0.0005) {
    TakeEvents(platform, ahead);
    WaitWhilePaused(platform);
    if (hosts::common::StopSignalled()) platform.RequestStop();
    if (closeAsked_ || escapeAsked_ || hosts::common::StopSignalled()) return;
    ahead = platform.now() - RealElapsed();
  }
}

void Window::Show(const platform::ShownPicture& picture, double) {
  pollPace_.NoteWork();
  platform::ComposeShownPicture(picture, shownAttributes_);
  shownPalette_ = picture.palette;
  havePicture_ = true;
  freshPicture_ = true;
  Render();
  freshPicture_ = false;
}

void Window::TakePadKeys(platform::Platform& platform, const std::vector<hosts::common::PadKeyEvent>& events) {
  if (options_.watching) return;
  for (const hosts::common::PadKeyEvent& key : events) {
    // Mended: every held control of the gamepad acts, in turns, where the keyboard's rule let
    // only the last one pressed repeat. A press stops the keyboard's repeat, so the game never
    // gets more than one repeating stream.
    if (key.down) {
      if (key.gameKey.empty() || !heldControls_.Press(key.source, key.gameKey, RealNanoseconds())) continue;
      typematic_.FocusLost();
      heldKeys_.clear();
      platform.keys().Push(key.gameKey);
    } else {
      heldControls_.Release(key.source);
    }
  }
}

void Window::RecordInto(hosts::common::replay::Notes& notes, const std::string& failure) {
  replayNotes_ = &notes;
  recordingFailure_ = &failure;
}

void Window::StopRecording() {
  replayNotes_ = nullptr;
  recordingFailure_ = nullptr;
}

void Window::ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) {
  if (!complete) std::cerr << "flightsim: " << hosts::common::EscapedForTerminal(why) << '\n';
  WaitAfterReplay(platform);
  throw platform::ProgramEnd{complete ? 0 : 1};
}

int Window::Finish(platform::Platform& platform, int status) {
  if (options_.watching && platform.endedByGame() && !replayEnded_) WaitAfterReplay(platform);
  return status;
}

// Mended: at a replay's end the program waits for the watcher instead of ending with the game.
void Window::WaitAfterReplay(platform::Platform& platform) {
  replayEnded_ = true;
  replayPaused_ = false;
  SetTitle();
  // The last picture stays (redrawn when the window asks) until the watcher is done with it.
  while (!escapeAsked_ && !closeAsked_ && !hosts::common::StopSignalled()) TakeEvents(platform, 1.0);
}

void Window::ShowTitleNote(const std::string& note) {
  sdl_->titleNote = note;
  constexpr auto kNoteShown = std::chrono::seconds(2);
  sdl_->titleNoteUntil = std::chrono::steady_clock::now() + kNoteShown;
}

void Window::TakeScreenshot() {
  // Noted at the key's moment: the replay knows which picture this is.
  if (replayNotes_) replayNotes_->NoteScreenshot();
  // The picture as the standard window shows it: 4:3 at twice 640 x 480, or with square pixels
  // twice 640 x 350.
  const int width = 2 * 640;
  const int height = options_.squarePixels ? 2 * platform::kScreenHeight : 2 * 480;
  ScreenshotResult result{false, "no picture shown yet", {}};
  if (havePicture_) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    SoftwareScaler scaler;
    const auto& bands = scaler.Draw(shownAttributes_.data(), ArgbColours(shownPalette_),
                                    reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, width, height);
    // What the window shows: with its scanlines when it shows them.
    if (sdl_->scanlinesShown.value_or(false)) {
      Scanlines scanlines;
      scanlines.Darken(reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, width, height, bands, 0x00FFFFFFu);
    }
    result = SaveScreenshot(pixels.data(), width, height);
  }
  ShowTitleNote((result.saved ? "Screenshot saved: " : "Screenshot failed: ") + result.text);
  // Paths come from the environment and the desktop's files: echoed escaped.
  if (!result.warning.empty())
    std::cerr << "flightsim: warning: " << hosts::common::EscapedForTerminal(result.warning) << '\n';
  if (!result.saved) {
    std::cerr << "flightsim: " << hosts::common::EscapedForTerminal(sdl_->titleNote) << '\n';
    screenshotFailed_ = true;
  }
  SetTitle();
}

void Window::ToggleFullscreen() {
  NoteSizeChanging();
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
  SDL_Rect display{};
  SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display);
  // Asked of the X server only while a fullscreen request waits for an answer: otherwise SDL's
  // size is the true one (it follows every resize the server reports). SDL may take the request
  // as done at once, or keep the windowed size until it is: the answer is the display's size.
  bool answered = true;
  if (full && sdl_->fullscreenPending) {
    if (const auto size = sdl_->x11->TrueSize()) {
      trueW = static_cast<unsigned>(size->width);
      trueH = static_cast<unsigned>(size->height);
      answered = size->width == display.w && size->height == display.h;
    }
  }
  if (full && !answered) {
    // A window manager takes some milliseconds to answer; none has answered after this long.
    constexpr auto kManagerAnswers = std::chrono::milliseconds(300);
    if (std::chrono::steady_clock::now() - sdl_->fullscreenAskedAt < kManagerAnswers) return false;
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
    sdl_->fullscreenByHand = true;
    sdl_->fullscreenPending = false;
    return false;
  }
  // The window took the display's size; SDL's idea of it follows with the server's next event.
  if (full && (trueW != static_cast<unsigned>(w) || trueH != static_cast<unsigned>(h))) return false;
  if (full) sdl_->fullscreenPending = false;
  const SDL_Point largest = LargestWindow(window, sdl_->renderer);
  // Without a window manager nobody else holds the window within its least and largest sizes.
  const int heldW = std::clamp(static_cast<int>(trueW), std::min(kLeastWindowWidth, largest.x), largest.x);
  const int heldH = std::clamp(static_cast<int>(trueH), std::min(kLeastWindowHeight, largest.y), largest.y);
  if (!full && (heldW != static_cast<int>(trueW) || heldH != static_cast<int>(trueH))) {
    SDL_SetWindowSize(window, heldW, heldH);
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
  // While the window's size may be changing, SDL's idea of it can trail the X server's by a
  // picture or two: a picture laid out for it would show cut off, or in a corner. It is drawn once
  // SDL has caught up (its size-changed event draws it).
  const bool settling = std::chrono::steady_clock::now() < sdl_->sizeSettlesBy;
  if (settling || options_.logLayout) {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_->window, &w, &h);
    const auto trueSize = sdl_->x11->TrueSize();
    if (settling && trueSize && (trueSize->width != w || trueSize->height != h)) return;
    if (options_.logLayout && trueSize) {
      std::cerr << "flightsim: layout " << w << "x" << h << " window " << trueSize->width << "x" << trueSize->height
                << '\n';
    }
  }
  if (sdl_->software) {
    RenderSoftware();
  } else {
    RenderAccelerated();
  }
}

void Window::NoteSizeChanging() {
  // Long enough for a window manager's answer and SDL's events after it.
  constexpr auto kSizeSettles = std::chrono::seconds(1);
  sdl_->sizeSettlesBy = std::chrono::steady_clock::now() + kSizeSettles;
}

bool Window::ScanlinesAt(int height) {
  if (options_.look != Look::kScanlines) return false;
  const bool shown = Scanlines::ShownAt(height);
  if (options_.verbose && !shown && sdl_->scanlinesShown != shown) {
    std::cerr << "flightsim: the picture is " << height << " rows high, under the " << Scanlines::kLeastHeight
              << " the scanlines look needs: shown sharp\n";
  }
  sdl_->scanlinesShown = shown;
  return shown;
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
      const platform::Rgb c = platform::PaletteColour(shownPalette_[static_cast<std::size_t>(i)]);
      colours[static_cast<std::size_t>(i)] = SDL_MapRGB(target->format, c.r, c.g, c.b);
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* pixels = static_cast<std::uint8_t*>(target->pixels);
    if (direct) pixels += static_cast<std::ptrdiff_t>(dest.y) * target->pitch + dest.x * 4;
    const std::vector<SoftwareScaler::Band>& bands =
        sdl_->scaler.Draw(shownAttributes_.data(), colours, pixels, target->pitch, dest.w, dest.h);
    if (ScanlinesAt(dest.h)) {
      const SDL_PixelFormat& format = *target->format;
      sdl_->scanlines.Darken(pixels, target->pitch, dest.w, dest.h, bands, format.Rmask | format.Gmask | format.Bmask);
    }
    for (const SoftwareScaler::Band& band : bands) {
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
      for (int r = 0; r < platform::kScreenHeight; ++r) {
        ConvertThroughColours(shownAttributes_.data() + static_cast<std::size_t>(r) * platform::kScreenWidth,
                              platform::kScreenWidth, colours,
                              reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + r * pitch));
      }
      SDL_UnlockTexture(sdl_->picture);
    }
  }
  // The renderer enlarges: a whole-factor nearest upscale first, so pixels stay sharp, then a
  // linear scale to the window.
  const int factorX = std::max(1, (dest.w + platform::kScreenWidth - 1) / platform::kScreenWidth);
  const int factorY = std::max(1, (dest.h + platform::kScreenHeight - 1) / platform::kScreenHeight);
  const int upW = platform::kScreenWidth * factorX, upH = platform::kScreenHeight * factorY;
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
    if (ScanlinesAt(dest.h)) {
      // Multiplied by 153/255: each channel at 60 %.
      sdl_->scanlineRects.clear();
      for (int y : sdl_->scanlines.DarkRows(dest.h)) {
        sdl_->scanlineRects.push_back(
            {static_cast<float>(dest.x), static_cast<float>(dest.y + y), static_cast<float>(dest.w), 1.0f});
      }
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_MOD);
      SDL_SetRenderDrawColor(renderer, 153, 153, 153, 255);
      SDL_RenderFillRectsF(renderer, sdl_->scanlineRects.data(), static_cast<int>(sdl_->scanlineRects.size()));
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    }
  } else {
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderClear(renderer);
    if (havePicture_) SDL_RenderCopy(renderer, sdl_->picture, nullptr, &dest);
  }
  SDL_RenderPresent(renderer);
}

}  // namespace hosts::window
