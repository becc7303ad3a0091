/*
 * Compares the percentile in a box and the mean in a disc with slow reference loops that test
 * pixel by pixel. Both sides get the same seeded noise: the functions under test the whole
 * picture, the references its first channel. Hand-picked regions cover the kinds of clipping, a
 * sweep over a tiny picture covers the rest, and two short tests fix the rank order and the
 * refusal of 16-bit pictures.
 */
#include "scan/reader/channel_stats.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zenvor::scan {
namespace {

// The plain loops the readers measured with before: every pixel of the box tested
// against the picture and the disc, read through cv::Mat::at of a parted plane.
double ReferencePercentile(const cv::Mat& plane, const cv::Rect& box, double part, cv::Point centre, int beyond) {
    std::array<int, 256> counts{};
    int total = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (x < 0 || y < 0 || x >= plane.cols || y >= plane.rows) continue;
            const int dx = x - centre.x, dy = y - centre.y;
            // Pixels strictly nearer than beyond are left out; one at exactly that distance
            // counts, and beyond 0 leaves out none.
            if (dx * dx + dy * dy < beyond * beyond) continue;
            ++counts[plane.at<uchar>(y, x)];
            ++total;
        }
    if (total == 0) return 0;
    // The rank is truncated: for 3, 3, 7, 9, 200 and part 0.8 it is int(3.2) = 3. The running
    // count is 2 after value 3, 3 after 7 and 4 after 9, the first above 3, so the result is 9.
    const int rank = static_cast<int>(part * (total - 1));
    int seen = 0;
    for (int v = 0; v < 256; ++v)
        if ((seen += counts[v]) > rank) return v;
    return 255;
}

// The rim belongs to the disc: radius 0 is the centre pixel, radius 1 is five pixels. Sums of
// bytes are exact in a double, so the tests can compare means with EXPECT_EQ.
double ReferenceMean(const cv::Mat& plane, cv::Point centre, int radius, double outside) {
    double sum = 0;
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int x = centre.x + dx, y = centre.y + dy;
            if (dx * dx + dy * dy > radius * radius || x < 0 || y < 0 || x >= plane.cols || y >= plane.rows)
                continue;
            sum += plane.at<uchar>(y, x);
            ++n;
        }
    return n == 0 ? outside : sum / n;
}

cv::Mat Noise(cv::Size size, int type, unsigned seed) {
    cv::Mat picture(size, type);
    cv::RNG random(seed);
    random.fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}

// The functions under test measure channel 0 of an interleaved picture, so the reference gets that
// channel alone.
cv::Mat FirstPlane(const cv::Mat& picture) {
    cv::Mat plane;
    cv::extractChannel(picture, plane, 0);
    return plane;
}

struct Region {
    const char* name;
    cv::Rect box;
    cv::Point centre;
    int beyond;  // for the box; the disc's radius for the mean
};

// Boxes inside, across each edge and corner, wholly outside; discs cut by the edges,
// centred off the picture, of radius 0 and 1, larger than the box.
const std::vector<Region> kRegions = {
    {"inside, disc left out", {100, 100, 36, 36}, {118, 118}, 16},
    {"inside, no disc", {100, 100, 36, 36}, {118, 118}, 0},
    {"disc larger than the box", {100, 100, 20, 20}, {110, 110}, 30},
    {"centre off the box", {100, 100, 30, 30}, {90, 140}, 12},
    {"across the top edge", {40, -12, 48, 30}, {53, 3}, 16},
    {"across the left edge", {-10, 50, 30, 30}, {2, 60}, 9},
    {"across the bottom-right corner", {620, 480, 40, 40}, {639, 496}, 10},
    {"centre off the picture", {600, 470, 50, 50}, {660, 510}, 25},
    {"wholly outside", {700, 600, 20, 20}, {710, 610}, 4},
    {"empty box", {100, 100, 0, 0}, {100, 100}, 0},
    {"radius 1", {0, 0, 3, 3}, {0, 0}, 1},
    {"radius 0", {5, 5, 1, 1}, {5, 5}, 0},
    {"odd sizes", {333, 211, 27, 19}, {346, 220}, 7},
};

TEST(ChannelStats, PercentileAndMeanMatchThePlainLoopsOnEveryRegion) {
    for (const int type : {CV_8UC1, CV_8UC3, CV_8UC4}) {
        const cv::Mat picture = Noise({640, 497}, type, 7 + type);
        const cv::Mat plane = FirstPlane(picture);
        for (const Region& r : kRegions) {
            SCOPED_TRACE(std::string(r.name) + ", channels " + std::to_string(picture.channels()));
            for (const double part : {0.0, 0.5, 0.8, 1.0})
                EXPECT_EQ(PercentileInBox(picture, r.box, part, r.centre, r.beyond),
                          ReferencePercentile(plane, r.box, part, r.centre, r.beyond))
                    << "part " << part;
            // No mean of bytes is -1, so it shows that the disc held no pixel. From centre (660,
            // 510) the nearest pixel, (639, 496), is at squared distance 441 + 196 = 637: radius
            // 25 (625) misses it and gives -1, radius 40 reaches it.
            for (const int radius : {0, 1, 2, r.beyond, 40})
                EXPECT_EQ(MeanInDisc(picture, r.centre, radius, -1), ReferenceMean(plane, r.centre, radius, -1))
                    << "radius " << radius;
        }
    }
}

// Every centre and reach over a small picture, so that each row's span of the disc is
// cut at every place the edges can cut it.
TEST(ChannelStats, EveryCentreAndReachOfASmallPicture) {
    const cv::Mat picture = Noise({13, 11}, CV_8UC4, 3);
    const cv::Mat plane = FirstPlane(picture);
    for (int cy = -3; cy < 14; ++cy)
        for (int cx = -3; cx < 16; ++cx)
            for (int reach = 0; reach < 9; ++reach) {
                SCOPED_TRACE(testing::Message() << "centre " << cx << "," << cy << " reach " << reach);
                // The box runs from 5 left to 4 right of the centre, and 4 up and down. Its
                // farthest corner is at squared distance 25 + 16 = 41, so reaches 7 and 8 leave
                // nothing to count and the percentile must be 0.
                const cv::Rect box(cx - 5, cy - 4, 10, 9);
                ASSERT_EQ(PercentileInBox(picture, box, 0.5, {cx, cy}, reach),
                          ReferencePercentile(plane, box, 0.5, {cx, cy}, reach));
                ASSERT_EQ(MeanInDisc(picture, {cx, cy}, reach, 255), ReferenceMean(plane, {cx, cy}, reach, 255));
            }
}

// Sorted, the values are 3, 3, 7, 9, 200, and ranks count from 0. Rank 5 is past the last of them
// and gives 255.
TEST(ChannelStats, ValueAtRankCountsInAscendingOrder) {
    const cv::Mat picture = (cv::Mat_<uchar>(1, 5) << 9, 3, 7, 3, 200);
    const ChannelCounts c = CountInBox(picture, {0, 0, 5, 1});
    EXPECT_EQ(c.total, 5);
    EXPECT_EQ(ValueAtRank(c, 0), 3);
    EXPECT_EQ(ValueAtRank(c, 1), 3);
    EXPECT_EQ(ValueAtRank(c, 2), 7);
    EXPECT_EQ(ValueAtRank(c, 4), 200);
    EXPECT_EQ(ValueAtRank(c, 5), 255);
}

TEST(ChannelStats, RefusesPicturesOfWiderValues) {
    const cv::Mat wide(10, 10, CV_16UC1, cv::Scalar(0));
    EXPECT_THROW(CountInBox(wide, {0, 0, 5, 5}), std::invalid_argument);
    EXPECT_THROW(MeanInDisc(wide, {5, 5}, 2, 0), std::invalid_argument);
}

}  // namespace
}  // namespace zenvor::scan
