#pragma once

// Two games' windows on one test display cover each other (each is as large as the display). While a
// WindowRedirect lives, the X server keeps every top-level window's picture in a pixmap of its own and puts the
// screen together from them, so that WindowShot::take reads what a covered window itself shows, at once, instead
// of what covers it or what a window raised a moment ago has not drawn yet. The redirection belongs to this
// object's own connection to the display and ends with it. Xlib and its composite extension are looked up at run
// time, as WindowShot does; without them (or the display's extension) nothing is redirected.
#include <dlfcn.h>

class WindowRedirect {
public:
    WindowRedirect()
    {
        x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        composite_ = dlopen("libXcomposite.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!x11_ || !composite_)
            return;
        auto openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        auto rootWindow = reinterpret_cast<unsigned long (*)(void*, int)>(dlsym(x11_, "XRootWindow"));
        auto defaultScreen = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XDefaultScreen"));
        auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XSync"));
        auto queryExtension
            = reinterpret_cast<int (*)(void*, int*, int*)>(dlsym(composite_, "XCompositeQueryExtension"));
        auto redirect
            = reinterpret_cast<void (*)(void*, unsigned long, int)>(dlsym(composite_, "XCompositeRedirectSubwindows"));
        using ErrorHandler = int (*)(void*, void*);
        auto setErrorHandler = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(x11_, "XSetErrorHandler"));
        closeDisplay_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        if (!openDisplay || !rootWindow || !defaultScreen || !sync || !queryExtension || !redirect || !setErrorHandler
            || !closeDisplay_)
            return;
        display_ = openDisplay(nullptr);
        int eventBase = 0;
        int errorBase = 0;
        if (!display_ || !queryExtension(display_, &eventBase, &errorBase))
            return;
        // A refusal (another program redirects the windows for itself) would end the process through Xlib's
        // default error handler: it is only noted while the request is made.
        static bool refused;
        refused = false;
        const ErrorHandler previous = setErrorHandler([](void*, void*) {
            refused = true;
            return 0;
        });
        constexpr int REDIRECT_AUTOMATIC = 0;
        redirect(display_, rootWindow(display_, defaultScreen(display_)), REDIRECT_AUTOMATIC);
        sync(display_, 0);
        setErrorHandler(previous);
        redirected_ = !refused;
    }
    ~WindowRedirect()
    {
        if (display_ && closeDisplay_)
            closeDisplay_(display_);
        if (composite_)
            dlclose(composite_);
        if (x11_)
            dlclose(x11_);
    }
    WindowRedirect(const WindowRedirect&) = delete;
    WindowRedirect& operator=(const WindowRedirect&) = delete;

    // Whether the windows draw into pictures of their own now.
    bool redirected() const { return redirected_; }

private:
    void* x11_ = nullptr;
    void* composite_ = nullptr;
    void* display_ = nullptr;
    int (*closeDisplay_)(void*) = nullptr;
    bool redirected_ = false;
};
