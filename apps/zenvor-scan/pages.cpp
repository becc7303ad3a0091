#include "pages.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <opencv2/imgproc.hpp>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "picture_budget.h"
#include "picture_size.h"


namespace zenvor::cli {
namespace {

// poppler reports its complaints through one process-wide function; each thread
// points it at the warnings of the page it is working on.
thread_local std::vector<std::string>* currentWarnings = nullptr;

void collectPopplerMessage(const std::string& message, void*) {
    if (currentWarnings != nullptr) currentWarnings->push_back(message);
}

struct PopplerMessages {
    explicit PopplerMessages(std::vector<std::string>* sink) {
        static const bool installed = [] {
            poppler::set_debug_error_function(collectPopplerMessage, nullptr);
            return true;
        }();
        (void)installed;
        currentWarnings = sink;
    }
    ~PopplerMessages() { currentWarnings = nullptr; }
};

std::unique_ptr<poppler::document> openPdf(const std::string& path, std::string& error) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc) error = "not a readable PDF";
    else if (doc->is_locked()) error = "the PDF is protected by a password", doc.reset();
    return doc;
}

// The document each reading thread has open: pages of one PDF are read one after
// another, and parsing the file again for every page would cost more than the page.
// Documents are never shared between threads.
struct OpenPdf {
    std::string path;
    std::unique_ptr<poppler::document> doc;
};
thread_local OpenPdf openOnThisThread;

poppler::document* pdfOnThisThread(const std::string& path, std::string& error) {
    if (openOnThisThread.doc == nullptr || openOnThisThread.path != path) {
        openOnThisThread.doc = openPdf(path, error);
        openOnThisThread.path = openOnThisThread.doc ? path : std::string();
    }
    return openOnThisThread.doc.get();
}

}  // namespace

double PdfRenderDpi(double widthPoints, double heightPoints) {
    const double longSideInches = std::max(widthPoints, heightPoints) / 72.0;
    if (!(longSideInches > 0)) return 150;
    return std::clamp(kPdfLongSidePixels / longSideInches, 100.0, 300.0);
}

PageCount CountPdfPages(const std::string& path) {
    std::vector<std::string> ignored;
    PopplerMessages messages(&ignored);
    PageCount count;
    if (auto doc = openPdf(path, count.error)) count.pages = doc->pages();
    return count;
}

Decoded RenderPdfPage(const std::string& path, int page) {
    Decoded out;
    PopplerMessages messages(&out.warnings);
    poppler::document* doc = pdfOnThisThread(path, out.error);
    if (doc == nullptr) return out;
    std::unique_ptr<poppler::page> p(doc->create_page(page - 1));
    if (!p) {
        out.error = "no page " + std::to_string(page);
        return out;
    }
    const poppler::rectf box = p->page_rect();
    const double dpi = PdfRenderDpi(box.width(), box.height());
    // The page's box says how large its picture would be before anything is rendered.
    if (auto why = PictureSizeRefusal({box.width() * dpi / 72, box.height() * dpi / 72})) {
        char shown[96];
        std::snprintf(shown, sizeof shown, "page %d, %.0f x %.0f pt at %.0f dpi: ", page,
                      box.width(), box.height(), dpi);
        out.error = shown + *why;
        return out;
    }
    TakePixels(box.width() * dpi / 72 * box.height() * dpi / 72);
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_bgr24);
    const poppler::image image = renderer.render_page(p.get(), dpi, dpi);
    if (!image.is_valid()) {
        out.error = "page " + std::to_string(page) + " cannot be rendered";
        return out;
    }
    const cv::Mat bgr(image.height(), image.width(), CV_8UC3, const_cast<char*>(image.const_data()),
                      static_cast<size_t>(image.bytes_per_row()));
    cv::cvtColor(bgr, out.rgba, cv::COLOR_BGR2RGBA);
    return out;
}

}  // namespace zenvor::cli
