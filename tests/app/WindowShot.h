#pragma once

// A picture of a window on the test's display, taken through Xlib, and the pixel counts the window tests read
// from it. The Xlib functions are looked up at run time (the test's link line does not name the X library), and
// no X header is included: their macros (None, Bool, Status...) would clash with the headers that follow.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <dlfcn.h>

// 8-bit RGB, row by row.
struct WindowShot {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(unsigned x, unsigned y) const
    {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
    // Pixels in [x0, x1) x [y0, y1) that pass the test (r, g, b).
    int count(unsigned x0, unsigned y0, unsigned x1, unsigned y1, const std::function<bool(int, int, int)>& test) const
    {
        int n = 0;
        for (unsigned y = y0; y < y1 && y < height; ++y)
            for (unsigned x = x0; x < x1 && x < width; ++x) {
                const unsigned char* p = at(x, y);
                if (test(p[0], p[1], p[2]))
                    ++n;
            }
        return n;
    }
    void savePpm(const std::string& path) const
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    }

    // The window's picture (empty when Xlib or the display cannot be had). With TARNVEL_SCREENSHOT_DIR set it
    // is also written there as name.ppm, for the developer to look at (not for an empty name: a picture only
    // looked at by the test).
    static WindowShot take(unsigned long window, unsigned width, unsigned height, const std::string& name)
    {
        WindowShot shot;
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11)
            return shot;
        // Display and XImage stay opaque; XGetPixel and XDestroyImage are the library's function forms.
        constexpr unsigned long ALL_PLANES = ~0UL;
        constexpr int Z_PIXMAP = 2;
        auto openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
        auto closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
        auto getImage
            = reinterpret_cast<void* (*)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int)>(
                dlsym(x11, "XGetImage"));
        auto getPixel = reinterpret_cast<unsigned long (*)(void*, int, int)>(dlsym(x11, "XGetPixel"));
        auto destroyImage = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XDestroyImage"));
        void* display
            = openDisplay && closeDisplay && getImage && getPixel && destroyImage ? openDisplay(nullptr) : nullptr;
        if (display) {
            if (void* image = getImage(display, window, 0, 0, width, height, ALL_PLANES, Z_PIXMAP)) {
                shot.width = width;
                shot.height = height;
                shot.rgb.resize(static_cast<std::size_t>(width) * height * 3);
                for (unsigned y = 0; y < height; ++y)
                    for (unsigned x = 0; x < width; ++x) {
                        const unsigned long pixel = getPixel(image, static_cast<int>(x), static_cast<int>(y));
                        unsigned char* p = &shot.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                        p[0] = static_cast<unsigned char>((pixel >> 16) & 0xff);
                        p[1] = static_cast<unsigned char>((pixel >> 8) & 0xff);
                        p[2] = static_cast<unsigned char>(pixel & 0xff);
                    }
                destroyImage(image);
            }
            closeDisplay(display);
        }
        dlclose(x11);
        if (const char* dir = std::getenv("TARNVEL_SCREENSHOT_DIR"); dir && *dir && shot.width > 0 && !name.empty())
            shot.savePpm(std::string(dir) + "/" + name + ".ppm");
        return shot;
    }
};
