// zenvor-scan's decoding and reading of one input file, fed the small real files of
// fuzz/seeds/scan with bytes changed, cut, doubled and spliced: every input must end
// as read or as "not read" with a reason of its own, never in a crash or a throw.
// The same walk runs under libFuzzer as fuzz/fuzz_scan_file.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "fuzz/scan_file_walk.h"

namespace zenvor::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3000;

std::vector<std::string> Seeds() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(ZENVOR_FUZZ_SEEDS) / "scan"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> seeds;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// Edits as a fuzzer makes them, half of them in the first 64 bytes where the headers
// that say sizes, counts and offsets live.
class ByteMutator {
public:
    explicit ByteMutator(std::uint64_t seed) : rng_(seed) {}
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::string mutate(std::string s, const std::vector<std::string>& others) {
        for (std::size_t edits = 1 + below(6); edits > 0; --edits) {
            const std::size_t at = below(2) == 0 ? below(std::min<std::size_t>(64, s.size())) : below(s.size());
            switch (below(6)) {
                case 0: if (!s.empty()) s[at] = static_cast<char>(below(256)); break;
                case 1: if (!s.empty()) s[at] = static_cast<char>(0xFF); break;  // a size at its largest
                case 2: s.erase(at, 1 + below(64)); break;
                case 3: s.resize(at); break;
                case 4: s.insert(at, s.substr(at, below(256))); break;
                default: {  // a piece of another seed
                    const std::string& other = others[below(others.size())];
                    const std::size_t from = below(other.size());
                    s.insert(at, other.substr(from, below(512)));
                }
            }
        }
        return s;
    }

private:
    std::mt19937_64 rng_;
};

TEST(FuzzScanFile, TheSeedsThemselvesKeepTheRules) {
    const fs::path folder = fs::temp_directory_path() / ("zenvor-fuzz-seeds-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<std::string> seeds = Seeds();
    ASSERT_GE(seeds.size(), 6u);
    int read = 0;
    for (const std::string& seed : seeds) {
        const ScanWalk walk = ScanOneFile(seed, folder);
        EXPECT_EQ(walk.fault, "");
        read += walk.read;
    }
    EXPECT_GE(read, 1) << "the photo among the seeds reads";
    fs::remove_all(folder);
}

TEST(FuzzScanFile, MutatedFilesEndAsReadOrNotReadWithAReason) {
    const fs::path folder = fs::temp_directory_path() / ("zenvor-fuzz-scan-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<std::string> seeds = Seeds();
    ASSERT_FALSE(seeds.empty());
    ByteMutator mutator(20261225);
    int read = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string input = mutator.mutate(seeds[static_cast<std::size_t>(round) % seeds.size()], seeds);
        const ScanWalk walk = ScanOneFile(input, folder);
        ASSERT_EQ(walk.fault, "") << "round " << round << " (seed " << round % seeds.size() << ")";
        read += walk.read;
    }
    // Mutations that leave a sheet readable reach the reader, not only the decoders.
    EXPECT_GT(read, 0);
    std::printf("%d of %d mutated files held a sheet that was read\n", read, kRounds);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace zenvor::fuzz
