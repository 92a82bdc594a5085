// The maths functions that PROJ's oblique stereographic and geocentric steps call at every
// point of a conversion, each timed over 20,000,000 arguments of the range they get there:
// the floor that a maths library sets the converter. bench/maths.sh builds it natively
// (glibc's) and for 64-bit Windows (musl's, as the converter links them, and MinGW-w64's).
// Prints a line a function: its name, nanoseconds a call, and the sum of its results (so
// that no call is left out).

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Calls = 20'000'000;

// The calls do not depend on each other, so this is the time a call takes beside others.
template <typename Function>
void Time(const char* name, Function function)
{
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Calls; ++i)
        sum += function(0.76 + i * 4e-9);  // latitudes of 43.5 to 48.1 degrees, in radians
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    std::printf("%s %.2f %.17g\n", name, took.count() / Calls, sum);
}

}  // namespace

int main()
{
    // The Gauss sphere's inverse iterates on these three, six times at a point of Romania.
    Time("pow", [](double x) { return std::pow(0.9 + x * 0.01, -0.0409); });
    Time("atan", [](double x) { return std::atan(x * 1.1); });
    Time("sin", [](double x) { return std::sin(x); });
    Time("cos", [](double x) { return std::cos(x); });
    Time("tan", [](double x) { return std::tan(x); });
    Time("asin", [](double x) { return std::asin(x * 0.5); });
    Time("atan2", [](double x) { return std::atan2(x, 0.3); });
    Time("hypot", [](double x) { return std::hypot(x * 1e6, 3e5); });
    Time("sqrt", [](double x) { return std::sqrt(x * 1e6); });
    return 0;
}
