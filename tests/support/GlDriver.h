#pragma once

#include <string>
#include <vector>

// Keeps the GL driver that this system uses mapped until the process ends.
//
// The software GL driver keeps a few blocks (a realloc'ed table among them) in its own globals. When the
// driver is unloaded as the last window goes, or by the GL library's own clean-up at exit, those globals
// stop being roots for the exit-time leak check, and the blocks are reported as leaks of an "<unknown
// module>". On some machines this happens, on others it does not. The window-test program calls this once at
// start: it makes one GL context, notes every module that making it loaded (the GL vendor library, the DRI
// driver and what they pull in; no name or path is assumed) and opens each again with RTLD_NODELETE, so the
// driver stays mapped and its blocks stay reachable through its globals. It also keeps one connection to the
// display open until the process ends, so the X server never resets between tests. Without a reachable
// display it does nothing.
//
// Returns the paths of the modules kept loaded (empty when there is no display or nothing new was loaded).
// Call at most once, before any other thread uses GL.
std::vector<std::string> keepGlDriverLoaded();

// What keepGlDriverLoaded kept loaded in this process (empty before it was called).
const std::vector<std::string>& keptGlDriverModules();

// The modules that were mapped when keepGlDriverLoaded started, sorted (empty before it was called or
// without a display).
const std::vector<std::string>& modulesMappedBeforeGl();

// The paths of the shared objects mapped into the process now (the main program left out).
std::vector<std::string> loadedModules();
