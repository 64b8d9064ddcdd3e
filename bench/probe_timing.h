// What the probes that time stages from inside Wine share: the clock, a
// stage's median over five rounds, and the line that tells of it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace probe {

// Milliseconds on the performance counter.
inline double Now() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

template <typename Stage>
double MedianMs(Stage stage) {
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        const double start = Now();
        stage();
        times.push_back(Now() - start);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

// The same for a stage that times itself and returns its milliseconds, so
// that what each round sets up stays off the clock.
template <typename Stage>
double MedianOfRounds(Stage stage) {
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        times.push_back(stage());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

// One line of a probe's table: "<stage> <ms> <MiB/s>", the stage's name in a
// column width wide.
inline void PrintStage(int width, const char* stage, double ms, std::size_t bytes) {
    std::printf("%-*s %9.2f ms %9.1f MiB/s\n", width, stage, ms,
                static_cast<double>(bytes) / (1 << 20) / (ms / 1000.0));
}

}  // namespace probe
