#pragma once

// Median, minimum and maximum of a benchmark's samples.

#include <algorithm>
#include <vector>

struct Stats {
    double median;
    double min;
    double max;
};

inline Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}
