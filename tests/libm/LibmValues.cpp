// libm-values: one line per maths function the show and its physics call from the C library,
// with a hash of its results over a fixed spread of arguments. The Windows program carries the
// Linux C library's maths (tools/windows/glibc-maths); this prints what both must agree on.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Count = 200000;

// splitmix64: the same arguments on every system.
struct TArguments {
    uint64_t State = 0x5EED;
    uint64_t Next()
    {
        uint64_t z = State += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Between(double low, double high)
    {
        return low + (high - low) * static_cast<double>(Next() >> 11) * 0x1p-53;
    }
};

// FNV-1a over the results' bits.
struct THash {
    uint64_t Value = 0xCBF29CE484222325ull;
    template <class T>
    void Add(T result)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &result, sizeof(T));
        for (size_t i = 0; i < sizeof(T) && i < 10; ++i)  // long double: its ten bytes of value
            Value = (Value ^ bytes[i]) * 0x100000001B3ull;
    }
};

template <class Each>
void Print(const char* name, Each each)
{
    TArguments arguments;
    THash hash;
    for (int i = 0; i < Count; ++i)
        each(arguments, hash);
    std::printf("%-8s %016llx\n", name, static_cast<unsigned long long>(hash.Value));
}

// A function of one argument of type T, taken between LOW and HIGH. The argument is read from a
// volatile, so that no call is worked out by the compiler instead.
template <class T, class Function>
void PrintOfOne(const char* name, double low, double high, Function function)
{
    Print(name, [&](TArguments& a, THash& h) {
        volatile T x = static_cast<T>(a.Between(low, high));
        function(x, h);
    });
}

}  // namespace

int main()
{
    PrintOfOne<float>("sinf", -40, 40, [](float x, THash& h) { h.Add(std::sin(x)); });
    PrintOfOne<float>("cosf", -40, 40, [](float x, THash& h) { h.Add(std::cos(x)); });
    PrintOfOne<float>("sincosf", -40, 40, [](float x, THash& h) {
        float s = 0, c = 0;
        sincosf(x, &s, &c);
        h.Add(s);
        h.Add(c);
    });
    Print("powf", [](TArguments& a, THash& h) {
        volatile float x = static_cast<float>(a.Between(0, 2)), y = static_cast<float>(a.Between(-4, 40));
        h.Add(std::pow(x, y));
    });
    PrintOfOne<float>("acosf", -1, 1, [](float x, THash& h) { h.Add(std::acos(x)); });
    PrintOfOne<float>("asinf", -1, 1, [](float x, THash& h) { h.Add(std::asin(x)); });
    Print("atan2f", [](TArguments& a, THash& h) {
        volatile float y = static_cast<float>(a.Between(-10, 10)), x = static_cast<float>(a.Between(-10, 10));
        h.Add(std::atan2(y, x));
    });
    PrintOfOne<float>("cbrtf", -8, 8, [](float x, THash& h) { h.Add(std::cbrt(x)); });
    PrintOfOne<double>("sin", -40, 40, [](double x, THash& h) { h.Add(std::sin(x)); });
    PrintOfOne<double>("cos", -40, 40, [](double x, THash& h) { h.Add(std::cos(x)); });
    PrintOfOne<double>("sincos", -40, 40, [](double x, THash& h) {
        h.Add(std::sin(x));
        h.Add(std::cos(x));
    });
    PrintOfOne<double>("tan", -3, 3, [](double x, THash& h) { h.Add(std::tan(x)); });
    PrintOfOne<long double>("sinl", -10, 10, [](long double x, THash& h) { h.Add(std::sin(x)); });
    return 0;
}
