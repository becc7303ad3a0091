// The mark test by nesting depth, the corner choice from the pair distances and
// the perspective correction, on values built by hand.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "contour_fixture.h"
#include "contour_reader/contour_marks.h"
#include "contour_reader/corner_choice.h"

namespace zenvor::contour::testing {
namespace {

// A chain of contours 0 -> 1 -> ... -> depth, each the first child of the one before.
Hierarchy Chain(int depth) {
    Hierarchy h;
    for (int i = 0; i <= depth; ++i) h.push_back({-1, -1, i < depth ? i + 1 : -1, i - 1});
    return h;
}

TEST(RegistrationMark, OnlyExactlyFiveLevelsOfFirstChildrenCount) {
    struct Row { int depth; bool mark; };
    for (const Row row : {Row{3, false}, Row{4, false}, Row{5, true}, Row{6, false}, Row{7, false}})
        EXPECT_EQ(IsRegistrationMark(Chain(row.depth), 0), row.mark) << "depth " << row.depth;
    // Inside a deeper chain, the contour with five below it is the mark.
    const Hierarchy seven = Chain(7);
    EXPECT_FALSE(IsRegistrationMark(seven, 1));
    EXPECT_TRUE(IsRegistrationMark(seven, 2));
}

TEST(RegistrationMark, SiblingsBelowAreNotFollowed) {
    // 0's first child 1 has no child; its sibling 2 starts a chain of four more.
    Hierarchy h = {{-1, -1, 1, -1}, {2, -1, -1, 0}, {-1, 1, 3, 0}, {-1, -1, 4, 2},
                   {-1, -1, 5, 3},  {-1, -1, 6, 4}, {-1, -1, -1, 5}};
    EXPECT_FALSE(IsRegistrationMark(h, 0));
    EXPECT_FALSE(IsRegistrationMark(h, 2)) << "2 has four levels below";
}

TEST(RegistrationMark, CentreIsTheCentroidAndAFlatContourGetsThePointsMean) {
    const cv::Point2d square = ContourCentre({{10, 10}, {30, 10}, {30, 50}, {10, 50}});
    EXPECT_DOUBLE_EQ(square.x, 20);
    EXPECT_DOUBLE_EQ(square.y, 30);
    const cv::Point2d line = ContourCentre({{0, 4}, {6, 4}, {3, 4}});
    EXPECT_DOUBLE_EQ(line.x, 3);
    EXPECT_DOUBLE_EQ(line.y, 4);
}

// Centres indexed by contour; the marks are contours 1, 3, 5, 7 and 9.
struct Arrangement {
    FiveMarks marks{1, 3, 5, 7, 9};
    std::vector<cv::Point2d> centres = std::vector<cv::Point2d>(10, cv::Point2d(-1, -1));
    void place(const std::array<cv::Point2d, 5>& at) {
        for (size_t k = 0; k < 5; ++k) centres[static_cast<size_t>(marks[k])] = at[k];
    }
};

TEST(CornerChoice, KnownArrangementGivesItsFourCorners) {
    // A: bottom-left, B: a fifth mark just below-left of it, C: top-left,
    // D: top-right, E: bottom-right. The top edge is the shortest side.
    Arrangement a;
    a.place({cv::Point2d(40, 600), {20, 620}, {60, 40}, {420, 40}, {440, 600}});
    std::vector<distanceClass> mydistance;
    const CornerChoice choice = ChooseCorners(a.marks, a.centres, mydistance);

    // Shortest AB (A, fifth), next CD (top edge, shares neither): the shared
    // index is B, the other A, q is C; near to A of D, E is E.
    EXPECT_EQ(choice.corners.p1Point, cv::Point2d(60, 40));    // q
    EXPECT_EQ(choice.corners.p2Point, cv::Point2d(40, 600));   // other
    EXPECT_EQ(choice.corners.p3Point, cv::Point2d(420, 40));   // far
    EXPECT_EQ(choice.corners.p4Point, cv::Point2d(440, 600));  // near
    EXPECT_FLOAT_EQ(choice.distances[0], cv_distance({40, 600}, {20, 620}));
    EXPECT_FLOAT_EQ(choice.distances[7], 360);

    ASSERT_EQ(mydistance.size(), 10u);
    EXPECT_EQ(mydistance[0].itemList, (std::vector<int>{1, 3}));
    EXPECT_EQ(mydistance[7].itemList, (std::vector<int>{5, 7})) << "CD shares no index: kept whole";
}

TEST(CornerChoice, SecondPairLosesTheSharedIndexInPlace) {
    // Fifth mark C beside top-left A: AC shortest, then CB along the top.
    Arrangement a;
    a.place({cv::Point2d(40, 40), {440, 40}, {100, 90}, {440, 600}, {40, 600}});
    std::vector<distanceClass> mydistance;
    const CornerChoice choice = ChooseCorners(a.marks, a.centres, mydistance);
    EXPECT_EQ(choice.corners.p1Point, cv::Point2d(440, 40));   // q: B
    EXPECT_EQ(choice.corners.p2Point, cv::Point2d(40, 40));    // other: A
    EXPECT_EQ(choice.corners.p3Point, cv::Point2d(440, 600));  // far from A: D
    EXPECT_EQ(choice.corners.p4Point, cv::Point2d(40, 600));   // near to A: E
    EXPECT_EQ(mydistance[4].itemList, (std::vector<int>{3})) << "BC without its shared C";
}

TEST(CornerChoice, TiedDistancesKeepTheOrderABToDE) {
    // A square with its centre: the four centre pairs tie; AE comes before BE.
    Arrangement a;
    a.place({cv::Point2d(0, 0), {100, 0}, {100, 100}, {0, 100}, {50, 50}});
    std::vector<distanceClass> mydistance;
    const CornerChoice choice = ChooseCorners(a.marks, a.centres, mydistance);
    // S0 = AE (s = A, t = E), S1 = BE: shares E, so other = A, q = B.
    EXPECT_EQ(choice.corners.p1Point, cv::Point2d(100, 0));
    EXPECT_EQ(choice.corners.p2Point, cv::Point2d(0, 0));
    // Of C and D, D is nearer to A (100 against 141).
    EXPECT_EQ(choice.corners.p3Point, cv::Point2d(100, 100));
    EXPECT_EQ(choice.corners.p4Point, cv::Point2d(0, 100));
}

TEST(CornerChoice, NearAndFarTieMakesTheSecondRemainingIndexNear) {
    // A and B form the shortest pair, A and C the next; D and E are equally far from B.
    Arrangement a;
    a.place({cv::Point2d(0, 0), {0, 10}, {12, 0}, {100, 10}, {-100, 10}});
    std::vector<distanceClass> mydistance;
    const CornerChoice choice = ChooseCorners(a.marks, a.centres, mydistance);
    EXPECT_EQ(choice.corners.p2Point, cv::Point2d(0, 10));     // other: B
    EXPECT_EQ(choice.corners.p1Point, cv::Point2d(12, 0));     // q: C
    EXPECT_EQ(choice.corners.p4Point, cv::Point2d(-100, 10));  // near on a tie: E
    EXPECT_EQ(choice.corners.p3Point, cv::Point2d(100, 10));
}

TEST(CornerChoice, RecordsLeftByAnEarlierSearchTakePartInTheSort) {
    Arrangement a;
    a.place({cv::Point2d(40, 40), {440, 40}, {100, 90}, {440, 600}, {40, 600}});
    // A shorter pair of contours 7 (D) and 9 (E) from an abandoned search.
    std::vector<distanceClass> mydistance{{5, {7, 9}}};
    const CornerChoice choice = ChooseCorners(a.marks, a.centres, mydistance);
    ASSERT_EQ(mydistance.size(), 11u);
    // S0 is the old record (s = D, t = E); S1 = AC shares neither: shared E,
    // other D, q = A; B and C remain, B nearer to D than C.
    EXPECT_EQ(choice.corners.p1Point, cv::Point2d(40, 40));
    EXPECT_EQ(choice.corners.p2Point, cv::Point2d(440, 600));
    EXPECT_EQ(choice.corners.p4Point, cv::Point2d(440, 40));
    EXPECT_EQ(choice.corners.p3Point, cv::Point2d(100, 90));
}

TEST(CornerChoice, RecordsNamingUnknownContoursThrowOutOfRange) {
    Arrangement a;
    a.place({cv::Point2d(40, 40), {440, 40}, {100, 90}, {440, 600}, {40, 600}});
    std::vector<distanceClass> stale{{1, {42, 43}}};
    EXPECT_THROW(ChooseCorners(a.marks, a.centres, stale), std::out_of_range);
    std::vector<distanceClass> halfEmpty{{1, {7}}};
    EXPECT_THROW(ChooseCorners(a.marks, a.centres, halfEmpty), std::out_of_range);
}

TEST(PerspectiveCorrection, MapsTheCornersOntoTheRectangleAndFlipsTheResult) {
    cv::Mat frame(700, 500, CV_8UC4, kPaper);
    cv::randu(frame, 0, 255);
    // Corners already where the rectangle's are: the warp is the identity on it.
    const SheetCorners at{{480, 0}, {0, 640}, {0, 0}, {480, 640}};
    const cv::Mat out = CorrectPerspective(frame, at, 480, 640);
    ASSERT_EQ(out.size(), frame.size()) << "the corrected picture keeps the frame's size";
    const cv::Mat upright = Flipped(out);
    EXPECT_TRUE(SamePicture(upright(cv::Rect(0, 0, 480, 640)), frame(cv::Rect(0, 0, 480, 640))));

    // Swapping p3 and p4 turns the picture about its diagonal: (0, 0) samples (480, 640).
    const SheetCorners turned{{480, 0}, {0, 640}, {480, 640}, {0, 0}};
    const cv::Mat t = Flipped(CorrectPerspective(frame, turned, 480, 640));
    EXPECT_EQ(t.at<cv::Vec4b>(0, 0), frame.at<cv::Vec4b>(640, 480));
}

}  // namespace
}  // namespace zenvor::contour::testing
