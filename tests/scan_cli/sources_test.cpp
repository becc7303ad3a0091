// Sheets from every source a teacher has, read the way zenvor-scan reads them, in the
// default mode and by the reading rules alone: phone photos, digital images, flatbed
// scans (JPEG and lossless), PDF pages and multi-page TIFF frames. Each row counts
// sheets read right, misread and not read; a misread is far worse than a refusal.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "form/render.h"
#include "form/scan.h"
#include "inputs.h"
#include "scan_input.h"
#include "support/temp_dir.h"

namespace zenvor::cli {
namespace {

namespace fs = std::filesystem;

struct Counts {
    int right = 0, misread = 0, notRead = 0;
    std::string firstMisread;
};

struct Sheet {
    form::FilledForm form;
    Input input;
};

ScanOptions DefaultMode() {
    ScanOptions o;
    o.read.readAllWithoutKey = true;
    return o;
}

ScanOptions ExactMode() {
    ScanOptions o = DefaultMode();
    o.read.guard = false;
    o.read.whiteIsPaper = false;
    o.retry = false;
    return o;
}

Counts Read(const std::vector<Sheet>& sheets, const ScanOptions& options) {
    Counts c;
    for (const Sheet& s : sheets) {
        const ScanOutcome o = ScanInput(s.input, options);
        const auto& r = o.reading;
        if (!r.read) {
            ++c.notRead;
        } else if (r.code == s.form.layout->code && r.answers.answers == form::AnswerText(s.form) &&
                   r.numberText == form::NumberText(s.form)) {
            ++c.right;
        } else {
            if (c.firstMisread.empty()) c.firstMisread = s.input.name() + " read as code " + r.code;
            ++c.misread;
        }
    }
    return c;
}

// Random students over the three layouts in turn.
std::vector<form::FilledForm> Students(int n, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<form::FilledForm> forms;
    for (int i = 0; i < n; ++i) forms.push_back(form::RandomForm(scan::kLayouts[i % 3], random));
    return forms;
}

void WriteRgba(const fs::path& path, const cv::Mat& rgba) {
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    ASSERT_TRUE(cv::imwrite(path.string(), bgr)) << path;
}

constexpr int kSheets = 12;

class Sources : public testing::Test {
protected:
    std::vector<Sheet> PhonePhotos() {
        std::vector<Sheet> sheets;
        int i = 0;
        for (const form::FilledForm& f : Students(kSheets, 11)) {
            const auto frames = form::SimulateHandHeld(form::FormGeometryFor(form::Paper::A4), f,
                                                       *form::PhotoSettingsForLevel("normal"), 1,
                                                       100 + i);
            const fs::path p = dir_ / ("photo_" + std::to_string(i++) + ".jpg");
            WriteRgba(p, frames[0].rgba);
            sheets.push_back({f, Input::File(Input::Kind::Image, p.string())});
        }
        return sheets;
    }
    std::vector<Sheet> DigitalImages() {
        std::vector<Sheet> sheets;
        const double dpis[] = {100, 150, 300, 600};
        int i = 0;
        for (const form::FilledForm& f : Students(kSheets, 12)) {
            const fs::path p = dir_ / ("digital_" + std::to_string(i) + ".png");
            WriteRgba(p, form::RenderPage(form::FormGeometryFor(form::Paper::A4), f, dpis[i % 4]));
            sheets.push_back({f, Input::File(Input::Kind::Image, p.string())});
            ++i;
        }
        return sheets;
    }
    std::vector<Sheet> FlatbedScans() {
        std::vector<Sheet> sheets;
        int i = 0;
        for (const form::FilledForm& f : Students(kSheets, 13)) {
            form::ScanSettings s;
            s.dpi = i % 2 == 0 ? 200 : 300;
            s.jpegQuality = i % 3 == 0 ? 0 : 80;
            const fs::path p = dir_ / ("scan_" + std::to_string(i) + (s.jpegQuality ? ".jpg" : ".png"));
            WriteRgba(p, form::SimulateScan(form::FormGeometryFor(form::Paper::A4), f, s, 200 + i));
            sheets.push_back({f, Input::File(Input::Kind::Image, p.string())});
            ++i;
        }
        return sheets;
    }
    std::vector<Sheet> PdfPages() {
        const std::vector<form::FilledForm> forms = Students(kSheets, 14);
        const fs::path p = dir_ / "feeder.pdf";
        EXPECT_TRUE(form::WriteFormsPdf(p.string(), form::FormGeometryFor(form::Paper::A4), forms).ok);
        return PagesOf(p, forms);
    }
    std::vector<Sheet> TiffFrames() {
        const std::vector<form::FilledForm> forms = Students(4, 15);
        std::vector<cv::Mat> pages;
        for (size_t i = 0; i < forms.size(); ++i) {
            form::ScanSettings s;
            s.jpegQuality = 0;
            cv::Mat bgr;
            cv::cvtColor(form::SimulateScan(form::FormGeometryFor(form::Paper::A4), forms[i], s, 300 + i),
                         bgr, cv::COLOR_RGBA2BGR);
            pages.push_back(bgr);
        }
        const fs::path p = dir_ / "stack.tif";
        EXPECT_TRUE(cv::imwritemulti(p.string(), pages));
        return PagesOf(p, forms);
    }
    // The inputs a multi-page file expands to, each with the form on its page.
    static std::vector<Sheet> PagesOf(const fs::path& file, const std::vector<form::FilledForm>& forms) {
        const ExpandedInputs pages = ExpandInputs({file.string()});
        EXPECT_EQ(pages.inputs.size(), forms.size()) << file;
        std::vector<Sheet> sheets;
        for (size_t i = 0; i < forms.size() && i < pages.inputs.size(); ++i)
            sheets.push_back({forms[i], pages.inputs[i]});
        return sheets;
    }

    // Prints the row and checks the default mode: nothing misread, and for the
    // sources with pure white paper every sheet right.
    void Check(const char* source, const std::vector<Sheet>& sheets, int minRight) {
        const Counts d = Read(sheets, DefaultMode()), e = Read(sheets, ExactMode());
        std::printf("%-14s default: %2d right, %2d misread, %2d not read | exact: %2d right, %2d "
                    "misread, %2d not read (of %zu)\n",
                    source, d.right, d.misread, d.notRead, e.right, e.misread, e.notRead,
                    sheets.size());
        EXPECT_EQ(d.misread, 0) << source << ": " << d.firstMisread;
        EXPECT_GE(d.right, minRight) << source;
    }

    test::TempDir dir_;
};

TEST_F(Sources, PhonePhotosReadWithoutMisreads) { Check("phone photo", PhonePhotos(), kSheets - 2); }
TEST_F(Sources, DigitalImagesReadRightAt100To600Dpi) { Check("digital image", DigitalImages(), kSheets); }
TEST_F(Sources, FlatbedScansReadRight) { Check("flatbed scan", FlatbedScans(), kSheets); }
TEST_F(Sources, PdfPagesReadRightEachAsItsOwnInput) { Check("PDF page", PdfPages(), kSheets); }
TEST_F(Sources, TiffFramesReadRightEachAsItsOwnInput) { Check("TIFF frame", TiffFrames(), 4); }

// By the rules alone, pure white paper is a filled cell everywhere: the code names
// no layout, so every such sheet "reads" with the wrong code. The default mode is
// there for exactly this.
TEST_F(Sources, ByTheRulesAloneWhitePaperReadsAsNoLayout) {
    const std::vector<Sheet> pages = PdfPages();
    ASSERT_FALSE(pages.empty());
    const ScanOutcome o = ScanInput(pages[0].input, ExactMode());
    ASSERT_TRUE(o.reading.read) << o.reason;
    EXPECT_EQ(o.reading.code, "11111");
}

}  // namespace
}  // namespace zenvor::cli
