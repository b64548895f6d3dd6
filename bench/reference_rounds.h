// Benchmarks that time a step beside the reference toolkit: one round of
// bench/hot_path_reference.py (run by Debian's python3 with python3-rdkit)
// between the benchmark's own rounds, and the machine's load, printed beside
// the ratios because the machine is shared.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench
{

struct ReferenceRound
{
    bool ok = false;
    double seconds = 0;
    double slowest = 0;
    int molecules = 0;
};

// The script's path, fixed when the benchmark is built.
inline const char* referenceScript()
{
#ifdef HOT_PATH_REFERENCE
    return HOT_PATH_REFERENCE;
#else
    return "bench/hot_path_reference.py";
#endif
}

inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the script by Debian's python3 with the arguments (each quoted) and
// collects its output lines; false when it cannot be started or fails (as
// it does when python3-rdkit is missing).
inline bool runScript(const std::string& script, const std::vector<std::string>& args, std::vector<std::string>& lines)
{
    std::string command = "/usr/bin/python3 " + shellQuoted(script);
    for (const std::string& arg : args)
        command += " " + shellQuoted(arg);
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char line[4096];
    while (fgets(line, sizeof(line), pipe) != nullptr)
        lines.push_back(line);
    return pclose(pipe) == 0;
}

// Runs one round of the script; ok is false when the toolkit is missing or
// the script failed.
inline ReferenceRound runReference(const char* mode, const std::string& path, const std::string& extra = "")
{
    ReferenceRound round;
    std::vector<std::string> args = {mode, path};
    if (!extra.empty())
        args.push_back(extra);
    std::vector<std::string> lines;
    bool ran = runScript(referenceScript(), args, lines);
    for (const std::string& line : lines)
    {
        if (sscanf(line.c_str(), "seconds %lf molecules %d slowest %lf", &round.seconds, &round.molecules,
                   &round.slowest) == 3)
            round.ok = true;
        else if (sscanf(line.c_str(), "written %d", &round.molecules) == 1)
            round.ok = true;
    }
    round.ok = round.ok && ran;
    return round;
}

// The load averages of the last 1, 5 and 15 minutes.
inline std::string machineLoad()
{
    FILE* file = fopen("/proc/loadavg", "r");
    if (file == nullptr)
        return "unknown";
    char text[128] = {0};
    double one = 0, five = 0, fifteen = 0;
    if (fgets(text, sizeof(text), file) == nullptr || sscanf(text, "%lf %lf %lf", &one, &five, &fifteen) != 3)
    {
        fclose(file);
        return "unknown";
    }
    fclose(file);
    char out[128];
    snprintf(out, sizeof(out), "%.2f, %.2f, %.2f", one, five, fifteen);
    return out;
}

} // namespace bench
