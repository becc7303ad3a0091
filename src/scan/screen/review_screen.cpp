// The scanning screen's review list: the questions whose marks sit near the line are
// circled on the result picture and counted on the result panel. The grade is the
// reading rules' own; the list says where to look before sending.
#include "scan/reader/confidence.h"
#include "scan/screen/scan_manager.h"

namespace zenvor::scan {

void ScanManager::ShowReview(const Layout& layout, const cv::Mat& clean) {
    const SheetReview review = ReviewAnswers(layout, clean, ogrenci_cevaplari, ReviewOptions{});
    if (review.review.empty()) return;
    DrawReviewMarks(transformedMat, layout, review);
    std::string which;
    for (int q : review.review) which += (which.empty() ? "" : ", ") + std::to_string(q);
    incelemeText->text = "İncelenecek soru: " + std::to_string(review.review.size()) + " (" + which + ")";
    log().info("review: " + which);
}

}  // namespace zenvor::scan
