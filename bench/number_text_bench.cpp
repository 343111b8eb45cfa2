// Throughput of the number steps against the C library on one mixed corpus:
// ParseNumber against strtoul and wcstoul, the formatters against snprintf.
#include "number_text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

namespace
{

// One text in the three forms the parsers take, and the base it is read in.
struct Entry
{
    std::string narrow;
    std::wstring wide;
    wxString text;
    int base = 10;
};

std::string InBase(std::uint32_t value, int base)
{
    if (base == 2)
    {
        std::string bits;
        do
        {
            bits.insert(bits.begin(), static_cast<char>('0' + (value & 1u)));
            value >>= 1;
        } while (value != 0);
        return bits;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, base == 16 ? "%X" : "%u", value);
    return buffer;
}

// What people type: mostly plain numbers of every length in the three bases,
// some with blanks, signs or a 0x prefix, some one past the limit, and some
// that are not numbers at all. Fixed seed, so every run reads the same texts.
const std::vector<Entry>& Corpus()
{
    static const std::vector<Entry> corpus = []
    {
        std::mt19937 random(20261218);
        const int bases[] = {10, 16, 2};
        std::vector<Entry> entries;
        for (int i = 0; i < 1024; ++i)
        {
            const int base = bases[random() % 3];
            // Spread the magnitudes: as many short numbers as long ones.
            const unsigned bits = 1 + random() % 32;
            const auto value = static_cast<std::uint32_t>(
                random() & (bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1));
            std::string s = InBase(value, base);
            switch (random() % 16)
            {
            case 0:
                s = "  " + s;
                break;
            case 1:
                s = "-" + s;
                break;
            case 2:
                s = base == 16 ? "0x" + s : "+" + s;
                break;
            case 3:
                s += "9"; // past the limit when long; a wrong digit in binary
                break;
            case 4:
                s += "g";
                break;
            case 5:
                s = s.substr(0, s.size() / 2) + " " + s.substr(s.size() / 2);
                break;
            default:
                break;
            }
            entries.push_back({s, std::wstring(s.begin(), s.end()),
                               wxString::FromAscii(s.c_str()), base});
        }
        return entries;
    }();
    return corpus;
}

std::vector<std::uint32_t> CorpusValues()
{
    std::vector<std::uint32_t> values;
    for (const Entry& e : Corpus())
        values.push_back(ParseNumber(e.text, e.base).value_or(0));
    return values;
}

int64_t CorpusCharacters()
{
    int64_t n = 0;
    for (const Entry& e : Corpus())
        n += static_cast<int64_t>(e.narrow.size());
    return n;
}

void SetCounters(benchmark::State& state, int64_t items, int64_t bytes)
{
    state.SetItemsProcessed(items * state.iterations());
    state.SetBytesProcessed(bytes * state.iterations());
}

// Each parser accepts a text only when it consumed all of it, as Convert needs.
void BM_ParseNumber(benchmark::State& state)
{
    const auto& corpus = Corpus();
    for (auto _ : state)
    {
        for (const Entry& e : corpus)
            benchmark::DoNotOptimize(ParseNumber(e.text, e.base));
    }
    SetCounters(state, static_cast<int64_t>(corpus.size()), CorpusCharacters());
}
BENCHMARK(BM_ParseNumber);

void BM_strtoul(benchmark::State& state)
{
    const auto& corpus = Corpus();
    for (auto _ : state)
    {
        for (const Entry& e : corpus)
        {
            const char* begin = e.narrow.c_str();
            char* end = nullptr;
            // Not const: Google Benchmark 1.8 deprecates DoNotOptimize on a
            // const value.
            unsigned long value = std::strtoul(begin, &end, e.base);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(end != begin && *end == '\0');
        }
    }
    SetCounters(state, static_cast<int64_t>(corpus.size()), CorpusCharacters());
}
BENCHMARK(BM_strtoul);

void BM_wcstoul(benchmark::State& state)
{
    const auto& corpus = Corpus();
    for (auto _ : state)
    {
        for (const Entry& e : corpus)
        {
            const wchar_t* begin = e.wide.c_str();
            wchar_t* end = nullptr;
            unsigned long value = std::wcstoul(begin, &end, e.base);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(end != begin && *end == L'\0');
        }
    }
    SetCounters(state, static_cast<int64_t>(corpus.size()), CorpusCharacters());
}
BENCHMARK(BM_wcstoul);

template <wxString (*Format)(std::uint32_t)>
void BM_Format(benchmark::State& state)
{
    const std::vector<std::uint32_t> values = CorpusValues();
    for (auto _ : state)
    {
        for (std::uint32_t v : values)
            benchmark::DoNotOptimize(Format(v));
    }
    state.SetItemsProcessed(static_cast<int64_t>(values.size()) *
                            state.iterations());
}
BENCHMARK(BM_Format<FormatDecimal>)->Name("BM_FormatDecimal");
BENCHMARK(BM_Format<FormatHex>)->Name("BM_FormatHex");
BENCHMARK(BM_Format<FormatBinary>)->Name("BM_FormatBinary");

// snprintf alone into a buffer, and with the wxString the fields need.
void BM_snprintf(benchmark::State& state, const char* format, bool toWxString)
{
    const std::vector<std::uint32_t> values = CorpusValues();
    char buffer[16];
    for (auto _ : state)
    {
        for (std::uint32_t v : values)
        {
            const int n = std::snprintf(buffer, sizeof buffer, format, v);
            if (toWxString)
                benchmark::DoNotOptimize(
                    wxString::FromAscii(buffer, static_cast<size_t>(n)));
            else
                benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(values.size()) *
                            state.iterations());
}
BENCHMARK_CAPTURE(BM_snprintf, u, "%u", false);
BENCHMARK_CAPTURE(BM_snprintf, X, "%X", false);
BENCHMARK_CAPTURE(BM_snprintf, u_wxString, "%u", true);
BENCHMARK_CAPTURE(BM_snprintf, X_wxString, "%X", true);

} // namespace

BENCHMARK_MAIN();
