// What the probes that time stages from inside Wine share: the clock, and a
// stage's median over five rounds.
#pragma once

#include <windows.h>

#include <algorithm>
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

}  // namespace probe
