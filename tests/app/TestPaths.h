// Paths and helpers shared by the app tests: where the built programs and sources are, and
// running a Python check through the system's own interpreter (which has pyte).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string EnvPath(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Runs the command and returns what it printed on standard output.
inline std::string RunCapture(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// The source tree: from the environment, or as it was when the test was built.
inline std::string SourceDir()
{
    const std::string dir = EnvPath("TARVO_SOURCE");
    return dir.empty() ? TARVO_SOURCE_DIR : dir;
}

inline std::string PyteCheck(const std::string& arguments)
{
    return RunCapture("/usr/bin/python3 " + SourceDir() + "/tests/app/pyte_check.py " + arguments);
}

// A file under the test's own temporary folder.
inline std::string TempFile(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}
