// The review list measured on the form simulator with faint and erased marks added:
// how many questions the reading rules alone grade wrong, how many of those the
// review list holds, and how many soundly read questions it flags needlessly. Then
// the distribution of bubble fills by kind of mark, and Google Benchmark timings of
// the review stage alone.
//
//   bench_review [--sheets=N] [--no-table] [benchmark flags]
//
// N photos per layout and level (default 40): random students, every sheet with a
// few faint marks (pencil 0.25 to 0.5) and a few erased ones (the old mark left at
// 0.1 to 0.3, a new one beside it), A4 and A5 taking turns, fixed seeds.
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include "every_core.h"
#include "form/filled_form.h"
#include "form/photo.h"
#include "scan/reader/confidence.h"
#include "scan/reader/still.h"

namespace {

using namespace zenvor;

enum class Kind { Untouched, Faint, Erased };

struct Photo {
    cv::Mat rgba;
    std::string intended;     // what the student meant, per question
    std::vector<Kind> kinds;  // per question
    std::vector<std::uint8_t> printed;  // per question, bit j: option j has pencil on it
    form::FrameTruth truth;
};

// Turns a few single answers into faint or erased ones; returns the intended text.
std::string AddFaults(form::FilledForm& f, std::vector<Kind>& kinds, std::mt19937_64& random) {
    const int n = f.layout->capacity;
    std::string intended = form::AnswerText(f);
    kinds.assign(n, Kind::Untouched);
    f.optionDarkness.assign(n, {});
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> letter(0, 4);
    for (int q = 0; q < n; ++q) {
        const auto bits = f.answers[q];
        if (bits == 0 || (bits & (bits - 1)) != 0) continue;  // single answers only
        const int j = __builtin_ctz(bits);
        const double roll = u(random);
        if (roll < 0.08) {
            kinds[q] = Kind::Faint;
            f.optionDarkness[q][j] = 0.25 + 0.25 * u(random);
        } else if (roll < 0.16) {
            int now = letter(random);
            if (now == j) now = (j + 1) % 5;
            kinds[q] = Kind::Erased;
            f.answers[q] = static_cast<std::uint8_t>(bits | (1 << now));
            f.optionDarkness[q][j] = 0.1 + 0.2 * u(random);
            intended[q] = "ABCDE"[now];
        }
    }
    return intended;
}

std::vector<Photo> MakePhotos(const char* level, int layout, int count) {
    std::vector<Photo> photos(count);
    const form::PhotoSettings settings = *form::PhotoSettingsForLevel(level);
    ForEachOnEveryCore(count, [&](int s) {
        const std::uint64_t seed = 520000 + 1000 * layout + s;
        std::mt19937_64 random(seed);
        form::FilledForm filled = form::RandomForm(scan::kLayouts[layout], random);
        filled.darkness = std::uniform_real_distribution<double>(0.7, 1.0)(random);
        Photo& p = photos[s];
        p.intended = AddFaults(filled, p.kinds, random);
        p.printed = filled.answers;
        const auto paper = s % 2 ? form::Paper::A4 : form::Paper::A5;
        auto shots = form::SimulateHandHeld(form::FormGeometryFor(paper), filled, settings, 1, seed);
        p.rgba = shots[0].rgba;
        p.truth = shots[0].truth;
    });
    return photos;
}

struct Tally {
    int sheets = 0, read = 0;
    int faulted = 0, wrong = 0, caught = 0;  // faulted questions; graded wrong; of those flagged
    int sound = 0, needless = 0;             // questions graded right; of those flagged
    int soundUntouched = 0, needlessUntouched = 0;  // the same on questions with no fault
    int wrongUntouched = 0, caughtUntouched = 0;
};

void Count(const std::vector<Photo>& photos, Tally& t) {
    for (const Photo& p : photos) {
        ++t.sheets;
        scan::ReadOptions options;
        options.key = std::string(p.intended.size(), 'A');
        const scan::SheetReading r = scan::ReadStill(p.rgba, options).reading;
        if (!r.read || r.layout == nullptr || r.answers.answers.size() != p.intended.size()) continue;
        ++t.read;
        for (std::size_t q = 0; q < p.intended.size(); ++q) {
            const bool wrong = r.answers.answers[q] != p.intended[q];
            const bool flagged = r.review.questions.at(q).review;
            if (p.kinds[q] != Kind::Untouched) ++t.faulted;
            if (wrong) {
                ++t.wrong, t.caught += flagged;
                if (p.kinds[q] == Kind::Untouched) ++t.wrongUntouched, t.caughtUntouched += flagged;
            } else {
                ++t.sound, t.needless += flagged;
                if (p.kinds[q] == Kind::Untouched) ++t.soundUntouched, t.needlessUntouched += flagged;
            }
        }
    }
}

void PrintTable(int sheets) {
    std::printf("Faint and erased marks, %d photos per layout and level, default reading "
                "(guard and ladder)\n", sheets);
    std::printf("%-7s %-6s %7s %8s %12s %11s %6s %14s %22s\n", "level", "layout", "read", "faulted",
                "graded wrong", "caught", "sound", "flagged sound", "of them untouched");
    for (const char* level : {"clean", "normal", "hard"}) {
        Tally all;
        for (int l = 0; l < 3; ++l) {
            Tally t;
            Count(MakePhotos(level, l, sheets), t);
            std::printf("%-7s %-6d %3d/%-3d %8d %12d %4d (%3.0f%%) %6d %6d (%4.2f%%) %7d of %5d (%4.2f%%)\n",
                        level, scan::kLayouts[l].capacity, t.read, t.sheets, t.faulted, t.wrong,
                        t.caught, t.wrong ? 100.0 * t.caught / t.wrong : 100.0, t.sound, t.needless,
                        t.sound ? 100.0 * t.needless / t.sound : 0.0, t.needlessUntouched,
                        t.soundUntouched,
                        t.soundUntouched ? 100.0 * t.needlessUntouched / t.soundUntouched : 0.0);
            all.read += t.read, all.sheets += t.sheets, all.faulted += t.faulted;
            all.wrong += t.wrong, all.caught += t.caught, all.sound += t.sound;
            all.needless += t.needless, all.wrongUntouched += t.wrongUntouched;
            all.caughtUntouched += t.caughtUntouched;
            all.soundUntouched += t.soundUntouched, all.needlessUntouched += t.needlessUntouched;
        }
        std::printf("%-7s %-6s %3d/%-3d %8d %12d %4d (%3.0f%%) %6d %6d (%4.2f%%) %7d of %5d (%4.2f%%)"
                    "   wrong on untouched questions: %d, caught %d\n",
                    level, "all", all.read, all.sheets, all.faulted, all.wrong, all.caught,
                    all.wrong ? 100.0 * all.caught / all.wrong : 100.0, all.sound, all.needless,
                    all.sound ? 100.0 * all.needless / all.sound : 0.0, all.needlessUntouched,
                    all.soundUntouched,
                    all.soundUntouched ? 100.0 * all.needlessUntouched / all.soundUntouched : 0.0,
                    all.wrongUntouched, all.caughtUntouched);
    }
    std::fflush(stdout);
}

// Fill of every bubble by what is in it, as a coarse histogram (level "normal").
void PrintFills(int sheets) {
    std::array<std::array<int, 10>, 4> bins{};  // empty, dark, faint, erased residue
    for (int l = 0; l < 3; ++l)
        for (const Photo& p : MakePhotos("normal", l, sheets)) {
            scan::ReadOptions options;
            options.key = std::string(p.intended.size(), 'A');
            const scan::SheetReading r = scan::ReadStill(p.rgba, options).reading;
            if (!r.read || r.layout == nullptr) continue;
            for (std::size_t q = 0; q < r.review.questions.size(); ++q)
                for (int j = 0; j < 5; ++j) {
                    const double fill = r.review.questions[q].fill[j];
                    const bool pencil = (p.printed[q] >> j) & 1;
                    const bool intendedMark = p.intended[q] == "ABCDE"[j];
                    int kind = pencil ? 1 : 0;
                    if (p.kinds[q] == Kind::Faint && intendedMark) kind = 2;
                    if (p.kinds[q] == Kind::Erased && pencil && !intendedMark) kind = 3;
                    ++bins[kind][std::min(9, static_cast<int>(fill * 10))];
                }
        }
    const char* names[] = {"no mark", "dark mark", "faint mark", "erased"};
    std::printf("Bubble fills (normal level): count per tenth 0.0-0.1 ... 0.9-1.0\n");
    for (int k = 0; k < 4; ++k) {
        std::printf("%-11s", names[k]);
        for (int b : bins[k]) std::printf(" %6d", b);
        std::printf("\n");
    }
    std::fflush(stdout);
}

void BM_ReviewStage(benchmark::State& state) {
    static const std::vector<Photo> photos = MakePhotos("normal", 2, 4);
    static cv::Mat corrected;
    static std::string answers;
    if (corrected.empty()) {
        scan::ReadOptions options;
        options.key = std::string(40, 'A');
        options.review.enabled = false;
        const auto r = scan::ReadStill(photos[0].rgba, options).reading;
        corrected = r.corrected;
        answers = r.answers.answers;
    }
    for (auto _ : state) {
        const auto review = scan::ReviewAnswers(scan::kLayouts[2], corrected, answers, {});
        benchmark::DoNotOptimize(review.review.size());
    }
}
BENCHMARK(BM_ReviewStage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    int sheets = 40;
    bool table = true;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sheets=", 9) == 0)
            sheets = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strcmp(argv[i], "--no-table") == 0)
            table = false;
        else
            rest.push_back(argv[i]);
    }
    if (table) {
        PrintTable(sheets);
        PrintFills(sheets / 2);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
