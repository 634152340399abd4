// Running a helper program apart from the terminal: found by PATH, in a
// session of its own, text on its standard input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The file of the program called name in a directory of PATH (or of
// "/usr/bin:/bin" when PATH is unset) that may be run; empty when none is.
std::string FindInPath(std::string_view name);

enum HELPER_RESULT : int16_t { HELPER_DONE, HELPER_FAILED, HELPER_RUNNING };

// Run the program at path with the arguments argv (the first its name, a
// null after the last), no shell between: in a session of its own, without the terminal, its standard
// input a pipe that holds text (smaller than a pipe holds) and is closed,
// its output and errors to /dev/null. Wait at most wait_ms for it to exit:
// DONE with status 0, FAILED when it could not start or exited otherwise,
// RUNNING when it still runs then (it is never killed: a clipboard helper
// may stay to serve what it copied). A program left running is reaped later.
HELPER_RESULT RunHelper(const std::string& path, const char* const* argv, std::string_view text, int wait_ms);
