// The OpenGL driver's preload (see DriverPreload.h). The libraries are opened by name, as SDL
// opens them, so the game links neither; their handles stay open, so the loaded driver stays.
#include "platform/render/DriverPreload.h"

#include <mutex>
#include <thread>

#ifdef __linux__
#include <dlfcn.h>
#endif

namespace mb::render {

namespace {

std::once_flag gStarted;
std::thread gWorker;
std::mutex gWorkerMutex;

#ifdef __linux__
void Preload() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!x11 || !gl) return;
    using InitThreads = int (*)();
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using DefaultScreen = int (*)(void*);
    using GetConfigs = void* (*)(void*, int, int*);
    using Free = int (*)(void*);
    auto initThreads = reinterpret_cast<InitThreads>(dlsym(x11, "XInitThreads"));
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    auto screen = reinterpret_cast<DefaultScreen>(dlsym(x11, "XDefaultScreen"));
    auto xfree = reinterpret_cast<Free>(dlsym(x11, "XFree"));
    auto configs = reinterpret_cast<GetConfigs>(dlsym(gl, "glXGetFBConfigs"));
    if (!initThreads || !open || !close || !screen || !xfree || !configs) return;
    // Two threads now talk to the display, each over its own connection (SDL asks for the same).
    initThreads();
    void* display = open(nullptr);
    if (!display) return;
    // Listing the configurations makes the driver load and start for this display's screen.
    int count = 0;
    if (void* list = configs(display, screen(display), &count)) xfree(list);
    close(display);
}
#endif

} // namespace

void StartDriverPreload() {
#ifdef __linux__
    std::call_once(gStarted, [] {
        std::lock_guard lock(gWorkerMutex);
        gWorker = std::thread(Preload);
    });
#endif
}

void FinishDriverPreload() {
    std::lock_guard lock(gWorkerMutex);
    if (gWorker.joinable()) gWorker.join();
}

} // namespace mb::render
