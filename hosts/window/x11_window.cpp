/*
 * Asks the X server directly about an SDL window: its size, its frame borders and whether a window
 * manager runs. The Xlib functions are looked up in libX11 at run time and kept in Calls with the
 * SDL window. Each query first goes through Current, which has SDL name the display and X window
 * afresh, and comes back empty or false when the window is not on X11 or a function was not found.
 * A separate object replaces Xlib's process-wide error handler for as long as it lives.
 */
#include "hosts/window/x11_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace hosts::window {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// SDL wakes its own wait by sending an event to the window on a second connection to the X
// server. When closing the window pushes the quit event, a loaded server can take that send after
// the window's destruction on the first connection; the BadWindow it earns was read as SDL closed
// that connection, and Xlib's default handler then ended the program with status 1.
int ForgiveStaleWakeup(Display*, XErrorEvent* error) {
  constexpr unsigned char kSendEvent = 25;  // X_SendEvent
  // Both conditions have to hold: a BadWindow earned by any other request still ends the program
  // below.
  if (error->error_code == BadWindow && error->request_code == kSendEvent) return 0;
  std::fprintf(stderr, "flightsim: X error %d on request %d.%d (resource 0x%lx)\n", error->error_code,
               error->request_code, error->minor_code, error->resourceid);
  // Ends the program as Xlib's default handler would; returning would let it run on after an
  // unexpected error.
  std::exit(1);
}

SetErrorHandler FindSetErrorHandler(void* library) {
  return library ? reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(library, "XSetErrorHandler")) : nullptr;
}

}  // namespace

// Opening a library the process has already loaded yields the same copy, so the handler set here
// also serves the connections SDL opens through it. The object has to live until SDL has closed
// those connections, since the late error is read only then.
X11StaleWakeupForgiveness::X11StaleWakeupForgiveness() : library_(SDL_LoadObject("libX11.so.6")) {
  if (SetErrorHandler set = FindSetErrorHandler(library_)) {
    handlerBefore_ = reinterpret_cast<void*>(set(ForgiveStaleWakeup));
  } else if (library_) {
    // A null library_ afterwards tells the destructor that no handler was installed.
    SDL_UnloadObject(library_);
    library_ = nullptr;
  }
}

X11StaleWakeupForgiveness::~X11StaleWakeupForgiveness() {
  if (!library_) return;
  // The earlier handler goes back before the library is let go, while the function that sets it
  // can still be called.
  FindSetErrorHandler(library_)(reinterpret_cast<ErrorHandler>(handlerBefore_));
  SDL_UnloadObject(library_);
}

struct X11Window::Calls {
  using GetGeometry = int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
  using InternAtom = Atom (*)(Display*, const char*, int);
  using GetWindowProperty = int (*)(Display*, ::Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                                    unsigned long*, unsigned char**);
  using SendEvent = int (*)(Display*, ::Window, int, long, XEvent*);
  using Flush = int (*)(Display*);
  using Free = int (*)(void*);
  using DefaultRootWindow = ::Window (*)(Display*);

  // Keeps the function pointers below valid. Calls does not release it itself: X11Window's
  // destructor does, and its constructor on the path where a function is missing.
  void* library = nullptr;
  SDL_Window* sdlWindow = nullptr;
  // Display and window are filled in by Current at each use and are not to be relied on between
  // queries.
  Display* display = nullptr;
  ::Window window = 0;
  GetGeometry getGeometry = nullptr;
  InternAtom internAtom = nullptr;
  GetWindowProperty getWindowProperty = nullptr;
  SendEvent sendEvent = nullptr;
  Flush flush = nullptr;
  Free free = nullptr;
  DefaultRootWindow defaultRootWindow = nullptr;

  bool Complete() const {
    return getGeometry && internAtom && getWindowProperty && sendEvent && flush && free && defaultRootWindow;
  }

  // Up to `count` 32-bit values of a property, as Xlib hands them out (in longs).
  std::optional<std::vector<long>> Property(::Window of, const char* name, Atom type, long count) const {
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The zero after the offset `count` arguments leaves the property in place on the server; a
    // result other than 0 (Success) means the request failed.
    if (getWindowProperty(display, of, internAtom(display, name, 0), 0, count, 0, type, &actualType, &format, &items,
                          &after, &data) != 0) {
      return std::nullopt;
    }
    std::optional<std::vector<long>> values;
    // A property that does not exist comes back with type None and format 0, so it ends as nullopt
    // here, as does one of another type.
    if (data && format == 32 && actualType == type) {
      // Xlib stores each 32-bit value in a long, which takes 8 bytes on 64-bit Linux; reading the
      // data as 32-bit integers would split the values.
      const auto* longs = reinterpret_cast<const long*>(data);
      values.emplace(longs, longs + items);
    }
    // The values have been copied by now. Xlib may hand out a buffer even when the type did not
    // match, so it is freed either way.
    if (data) free(data);
    return values;
  }
};

X11Window::X11Window(SDL_Window* window) {
  SDL_SysWMinfo wm;
  // SDL reads the version from the struct before filling it in, so it must be set first.
  SDL_VERSION(&wm.version);
  // Under another video system, such as Wayland, calls_ stays null and every query reports
  // nothing.
  if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return;
  auto calls = std::make_unique<Calls>();
  calls->library = SDL_LoadObject("libX11.so.6");
  if (!calls->library) return;
  auto find = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(SDL_LoadFunction(calls->library, name));
  };
  find(calls->getGeometry, "XGetGeometry");
  find(calls->internAtom, "XInternAtom");
  find(calls->getWindowProperty, "XGetWindowProperty");
  find(calls->sendEvent, "XSendEvent");
  find(calls->flush, "XFlush");
  find(calls->free, "XFree");
  find(calls->defaultRootWindow, "XDefaultRootWindow");
  if (!calls->Complete()) {
    SDL_UnloadObject(calls->library);
    return;
  }
  calls->sdlWindow = window;
  calls_ = std::move(calls);
}

// SDL makes its X window anew when a renderer needs another kind: asked for at each use.
X11Window::Calls* X11Window::Current() const {
  if (!calls_) return nullptr;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(calls_->sdlWindow, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  calls_->display = wm.info.x11.display;
  calls_->window = wm.info.x11.window;
  return calls_.get();
}

X11Window::~X11Window() {
  if (calls_) SDL_UnloadObject(calls_->library);
}

std::optional<X11Window::Size> X11Window::TrueSize() const {
  Calls* calls = Current();
  if (!calls) return std::nullopt;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // XGetGeometry returns zero on failure. The width and height it gives leave out the window's
  // border.
  if (!calls->getGeometry(calls->display, calls->window, &root, &x, &y, &width, &height, &border, &depth)) {
    return std::nullopt;
  }
  return Size{static_cast<int>(width), static_cast<int>(height)};
}

bool X11Window::WindowManagerRuns() const {
  Calls* calls = Current();
  if (!calls) return false;
  const ::Window root = calls->defaultRootWindow(calls->display);
  // A window manager that follows the EWMH conventions keeps the id of a window of its own in this
  // root property.
  const auto check = calls->Property(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  return check && !check->empty() && (*check)[0] != 0;
}

// Asks the window manager to estimate the borders, which can be done before the window is mapped.
// Nothing is returned or waited for: the answer arrives later as the property that FrameExtents
// reads.
void X11Window::RequestFrameExtents() const {
  Calls* calls = Current();
  if (!calls) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = calls->window;
  event.xclient.message_type = calls->internAtom(calls->display, "_NET_REQUEST_FRAME_EXTENTS", 0);
  event.xclient.format = 32;
  // Sent to the root window with these two masks, the message reaches the window manager, which
  // listens there.
  calls->sendEvent(calls->display, calls->defaultRootWindow(calls->display), 0,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Without the flush the message could sit in Xlib's output buffer until some later request.
  calls->flush(calls->display);
}

std::optional<FrameBorders> X11Window::FrameExtents() const {
  Calls* calls = Current();
  if (!calls) return std::nullopt;
  const auto extents = calls->Property(calls->window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  // The property holds left, right, top and bottom, passed on in that order; any other number of
  // values is taken as no answer.
  if (!extents || extents->size() != 4) return std::nullopt;
  const auto& e = *extents;
  return FrameBorders{static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2]), static_cast<int>(e[3])};
}

}  // namespace hosts::window
