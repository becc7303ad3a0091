#include "scan/reader/registration.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "scan/reader/evidence_map.h"

namespace zenvor::scan {
namespace {

// A row of bubbles is looked for within this part of the smaller pitch of where the rows
// nearer the corners predict it: a bend moves neighbouring rows alike, and the grid,
// periodic, would match a pitch off as well.
constexpr double kRowReach = 0.4;
// A row found at the edge of that reach must match this part better than at the prediction.
constexpr double kRowCost = 0.3;
// The prediction: a plane through the rows found, weighted over this reach (sheet px),
// its slopes (per 100 px) held back by this much weight.
constexpr double kPredictSigma = 110;
constexpr double kSlopeRidge = 0.5;
// A row moves off its prediction only for a match this much better.
constexpr double kClearlyBetter = 0.02;
// The field: Gaussian-weighted mean of the band shifts and the corner marks' zeros.
constexpr double kFieldSigma = 40;
constexpr int kFieldNodesX = 21, kFieldNodesY = 16;
// Warping again pays only when some bubble moves this far, and only when the grid fits
// the sheet better by this part.
constexpr double kMoveFrom = 1.5;
constexpr double kBetterBy = 0.03;
// Rows lie within this part of the smaller pitch of the field through them (the median;
// nine in ten within twice that).
constexpr double kSmoothWithin = 0.1;

struct Block {
    std::vector<PixelPoint> points;  // bubble centres, by row of the block
    int rows = 10;
    int perRow = 5;
};

std::vector<Block> BlocksOf(const Layout& l) {
    std::vector<Block> blocks;
    for (int c = 0; c < l.columns; ++c) {
        Block b;
        for (int r = 0; r < 10; ++r)
            for (int j = 0; j < 5; ++j) b.points.push_back(BubbleCentre(l, 10 * c + r, j));
        blocks.push_back(std::move(b));
    }
    Block number;
    for (int d = 0; d < 10; ++d)
        for (int column = 0; column < 5; ++column) number.points.push_back(DigitCentre(l, column, d));
    blocks.push_back(std::move(number));
    return blocks;
}

// The spread of the evidence: wide enough that a printed ring's middle gathers the most
// (about its radius), narrow enough to keep neighbouring bubbles apart.
double SpreadOf(const Layout& l) { return 0.3 * std::min(l.optionPitch, l.rowPitch); }

double ScoreAt(EvidenceMap& evidence, const std::vector<PixelPoint>& points, size_t from,
               size_t to, int dx, int dy) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += evidence.At(points[i].x + dx, points[i].y + dy);
    return sum;
}

// The scores of points [from, to) shifted within `reach` of `around`, as ScoreAt gives
// them; read straight from the map's pixels when the whole window is worked out.
class ShiftScores {
public:
    ShiftScores(EvidenceMap& evidence, const std::vector<PixelPoint>& points, size_t from, size_t to,
                cv::Point around, int reach)
        : evidence_(evidence), points_(points), from_(from), to_(to) {
        int left = kSheetWidth, top = kSheetHeight, right = 0, bottom = 0;
        for (size_t i = from; i < to; ++i) {
            left = std::min(left, points[i].x), right = std::max(right, points[i].x);
            top = std::min(top, points[i].y), bottom = std::max(bottom, points[i].y);
        }
        const cv::Rect window(left + around.x - reach, top + around.y - reach, right - left + 2 * reach + 1,
                              bottom - top + 2 * reach + 1);
        if (from >= to || !evidence.Holds(window)) return;
        for (size_t i = from; i < to; ++i)
            offsets_.push_back(static_cast<ptrdiff_t>(points[i].y) * static_cast<ptrdiff_t>(evidence.step()) + points[i].x);
    }

    double operator()(int dx, int dy) const {
        if (offsets_.empty()) return ScoreAt(evidence_, points_, from_, to_, dx, dy);
        const uint8_t* at = evidence_.data() + static_cast<ptrdiff_t>(dy) * static_cast<ptrdiff_t>(evidence_.step()) + dx;
        int sum = 0;
        for (const ptrdiff_t offset : offsets_) sum += at[offset];
        return sum;
    }

private:
    EvidenceMap& evidence_;
    const std::vector<PixelPoint>& points_;
    size_t from_, to_;
    std::vector<ptrdiff_t> offsets_;  // of each point in the map's pixels; empty: read each through At
};

// The best shift of points [from, to) within `reach` of `around`, a shift costing
// `cost` of the best score per pixel squared away from `around`.
cv::Point BestShift(EvidenceMap& evidence, const std::vector<PixelPoint>& points, size_t from,
                    size_t to, cv::Point around, int reach, double costPerPx2) {
    // Every second shift first, then the pixels around the best of them. A shift must do
    // clearly better than the prediction: on blank paper every shift scores alike.
    const ShiftScores scoreAt(evidence, points, from, to, around, reach + 1);
    cv::Point at = around;
    double best = scoreAt(around.x, around.y) * (1 + kClearlyBetter) + 1;
    const auto tryShift = [&](int dx, int dy, double scale) {
        const double d2 = (dx - around.x) * (dx - around.x) + (dy - around.y) * (dy - around.y);
        const double s = scoreAt(dx, dy) * (1 - costPerPx2 * d2 * scale);
        if (s > best) best = s, at = {dx, dy};
    };
    for (int dy = around.y - reach; dy <= around.y + reach; dy += 2)
        for (int dx = around.x - reach; dx <= around.x + reach; dx += 2) tryShift(dx, dy, 1);
    const cv::Point coarse = at;
    for (int dy = coarse.y - 1; dy <= coarse.y + 1; ++dy)
        for (int dx = coarse.x - 1; dx <= coarse.x + 1; ++dx) tryShift(dx, dy, 1);
    return at;
}

cv::Point2d MiddleOf(const std::vector<PixelPoint>& points, size_t from, size_t to) {
    cv::Point2d sum(0, 0);
    for (size_t i = from; i < to; ++i) sum += cv::Point2d(points[i].x, points[i].y);
    return sum / static_cast<double>(to - from);
}

// A row of a block is matched with the rows either side of it, around the shift its
// solved neighbours predict.
struct Tile {
    size_t from = 0, to = 0;  // points of the block matched
    cv::Point2d at;           // the middle of the row it stands for
    double reach = 0;
};

std::vector<GridShift> CornerAnchors() {
    std::vector<GridShift> anchors;
    for (const cv::Point2d corner : {cv::Point2d(0, 0), cv::Point2d(kSheetWidth, 0),
                                     cv::Point2d(kSheetWidth, kWarpHeight), cv::Point2d(0, kWarpHeight)})
        anchors.push_back({corner, {0, 0}});
    return anchors;
}

double NearestCorner(cv::Point2d p) {
    double nearest = 1e18;
    for (const GridShift& c : CornerAnchors()) nearest = std::min(nearest, cv::norm(p - c.at));
    return nearest;
}

// The shift at `p` from the shifts found so far: a plane fitted to them, each weighted by
// its nearness; the slopes held back so that few samples do not extrapolate wildly.
cv::Point2d Predict(const std::vector<GridShift>& known, cv::Point2d p) {
    cv::Matx33d a = cv::Matx33d::zeros();
    cv::Vec3d bx(0, 0, 0), by(0, 0, 0);
    const double k = -0.5 / (kPredictSigma * kPredictSigma);
    for (const GridShift& s : known) {
        const cv::Point2d d = s.at - p;
        const double w = std::exp(k * d.dot(d));
        const cv::Vec3d v(1, d.x / 100, d.y / 100);
        a += w * v * v.t();
        bx += w * s.shift.x * v;
        by += w * s.shift.y * v;
    }
    a(1, 1) += kSlopeRidge, a(2, 2) += kSlopeRidge;
    a(0, 0) += 1e-9;
    const cv::Matx33d inv = a.inv(cv::DECOMP_SVD);
    return {(inv * bx)[0], (inv * by)[0]};
}

std::vector<GridShift> MatchRows(EvidenceMap& evidence, const Layout& l) {
    const double small = std::min(l.optionPitch, l.rowPitch);
    struct Job {
        const Block* block;
        Tile tile;
    };
    const std::vector<Block> blocks = BlocksOf(l);
    std::vector<Job> jobs;
    for (const Block& b : blocks)
        for (int row = 0; row < b.rows; ++row) {
            // Where row r's points begin in the block's list.
            const auto rowStart = [&b](int r) { return static_cast<size_t>(r) * static_cast<size_t>(b.perRow); };
            Tile t;
            t.from = rowStart(std::max(0, row - 1));
            t.to = rowStart(std::min(b.rows, row + 2));
            t.at = MiddleOf(b.points, rowStart(row), rowStart(row + 1));
            t.reach = kRowReach * small;
            jobs.push_back({&b, t});
        }
    // From the corner marks inwards: each row is predicted from rows nearer the corners.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        return NearestCorner(a.tile.at) < NearestCorner(b.tile.at);
    });
    std::vector<GridShift> known = CornerAnchors();
    std::vector<GridShift> shifts;
    for (const Job& j : jobs) {
        const cv::Point2d guess = Predict(known, j.tile.at);
        const cv::Point around(static_cast<int>(std::lround(guess.x)), static_cast<int>(std::lround(guess.y)));
        const cv::Point s = BestShift(evidence, j.block->points, j.tile.from, j.tile.to, around,
                                      static_cast<int>(j.tile.reach), kRowCost / (j.tile.reach * j.tile.reach));
        known.push_back({j.tile.at, cv::Point2d(s)});
        shifts.push_back(known.back());
    }
    return shifts;
}

// The smooth field on a coarse grid of nodes placed so that a linear resize to the
// sheet's size interpolates between them exactly.
cv::Mat FieldOf(const std::vector<GridShift>& shifts) {
    std::vector<GridShift> samples = shifts;
    for (const GridShift& corner : CornerAnchors()) samples.push_back(corner);
    cv::Mat nodes(kFieldNodesY, kFieldNodesX, CV_32FC2);
    const double k = -0.5 / (kFieldSigma * kFieldSigma);
    for (int j = 0; j < kFieldNodesY; ++j)
        for (int i = 0; i < kFieldNodesX; ++i) {
            const cv::Point2d p((i + 0.5) * kSheetWidth / kFieldNodesX - 0.5,
                                (j + 0.5) * kSheetHeight / kFieldNodesY - 0.5);
            cv::Point2d sum(0, 0);
            double weight = 1e-12;
            for (const GridShift& s : samples) {
                const cv::Point2d d = p - s.at;
                const double w = std::exp(k * d.dot(d));
                sum += w * s.shift;
                weight += w;
            }
            nodes.at<cv::Vec2f>(j, i) = cv::Vec2f(static_cast<float>(sum.x / weight),
                                                  static_cast<float>(sum.y / weight));
        }
    cv::Mat field;
    cv::resize(nodes, field, cv::Size(kSheetWidth, kSheetHeight), 0, 0, cv::INTER_LINEAR);
    return field;
}

// The grid's score with each bubble moved by the field there (nearest pixel).
double FieldScore(EvidenceMap& evidence, const Layout& l, const cv::Mat* field, double* largest) {
    double sum = 0;
    for (const Block& b : BlocksOf(l))
        for (const PixelPoint p : b.points) {
            int dx = 0, dy = 0;
            if (field != nullptr) {
                const cv::Vec2f f = field->at<cv::Vec2f>(std::clamp(p.y, 0, kSheetHeight - 1),
                                                         std::clamp(p.x, 0, kSheetWidth - 1));
                dx = static_cast<int>(std::lround(f[0])), dy = static_cast<int>(std::lround(f[1]));
                if (largest != nullptr) *largest = std::max(*largest, std::hypot(double(f[0]), double(f[1])));
            }
            sum += evidence.At(p.x + dx, p.y + dy);
        }
    return sum;
}

cv::Matx33d SheetToFrame(const Corners& corners) { return FrameToSheet(corners).inv(); }

}  // namespace

namespace {

bool IsSheetPicture(const cv::Mat& corrected) {
    return corrected.cols == kSheetWidth && corrected.rows == kSheetHeight && corrected.channels() >= 3;
}

// A bend moves neighbouring rows alike: rows found scattered about the smooth field (as
// when rings printed wider than the bubbles draw each row to one side of them) are no bend.
bool Smooth(const std::vector<GridShift>& shifts, const cv::Mat& field, double pitch) {
    std::vector<double> off;
    for (const GridShift& s : shifts) {
        const cv::Vec2f f = field.at<cv::Vec2f>(std::clamp(static_cast<int>(s.at.y), 0, kSheetHeight - 1),
                                                std::clamp(static_cast<int>(s.at.x), 0, kSheetWidth - 1));
        off.push_back(std::hypot(s.shift.x - f[0], s.shift.y - f[1]));
    }
    if (off.empty()) return false;
    std::sort(off.begin(), off.end());
    return off[off.size() / 2] <= kSmoothWithin * pitch && off[off.size() * 9 / 10] <= 2 * kSmoothWithin * pitch;
}

// Another layout than the code's is taken only when its grid, registered, fits this much
// better.
constexpr double kOtherGridBetter = 1.25;
// On a flat sheet another layout's grid is registered only when, as warped, it already
// lies this much better than the code's.
constexpr double kSuspect = 1.1;

GridRegistration Register(const Layout& layout, EvidenceMap& evidence) {
    GridRegistration r;
    r.shifts = MatchRows(evidence, layout);
    const double bubbles = 50.0 * (layout.columns + 1);
    double farthest = 0;
    for (const GridShift& s : r.shifts) farthest = std::max(farthest, cv::norm(s.shift));
    if (farthest < kMoveFrom) {  // a flat sheet: no field to build
        r.fit = FieldScore(evidence, layout, nullptr, nullptr) / bubbles;
        return r;
    }
    cv::Mat field = FieldOf(r.shifts);
    const double before = FieldScore(evidence, layout, nullptr, nullptr);
    const double after = FieldScore(evidence, layout, &field, &r.largest);
    r.moved = r.largest >= kMoveFrom && after > (1 + kBetterBy) * before &&
              Smooth(r.shifts, field, std::min(layout.optionPitch, layout.rowPitch));
    r.fit = (r.moved ? after : before) / bubbles;
    if (r.moved) r.field = std::move(field);
    return r;
}

}  // namespace

GridRegistration RegisterGrid(const Layout& layout, const cv::Mat& corrected, EvidenceBuffers* buffers) {
    if (!IsSheetPicture(corrected)) return {};
    EvidenceMap evidence(corrected, SpreadOf(layout), buffers);
    return Register(layout, evidence);
}

BestGrid RegisterBestGrid(const cv::Mat& corrected, const Layout& read, RegistrationBuffers* buffers) {
    BestGrid best;
    if (!IsSheetPicture(corrected)) return best;
    // The fits of every layout are taken on the code's layout's map, so that they compare.
    EvidenceMap common(corrected, SpreadOf(read), buffers != nullptr ? &buffers->read : nullptr);
    best = {&read, Register(read, common)};
    // The other layouts' grids as they lie: registered only when the sheet is bent or one
    // of them already lies better than the code's own.
    const auto fitOf = [&](const Layout& l, const cv::Mat* field) {
        return FieldScore(common, l, field, nullptr) / (50.0 * (l.columns + 1));
    };
    const double readFit = fitOf(read, best.registration.moved ? &best.registration.field : nullptr);
    const double readAsWarped = fitOf(read, nullptr);
    BestGrid other;
    double otherFit = 0;
    for (const Layout& l : kLayouts) {
        if (&l == &read) continue;
        if (!best.registration.moved && fitOf(l, nullptr) < kSuspect * readAsWarped) continue;
        EvidenceMap own(corrected, SpreadOf(l), buffers != nullptr ? &buffers->other : nullptr);
        GridRegistration r = Register(l, own);
        if (!r.moved) continue;
        const double fit = fitOf(l, &r.field);
        if (other.layout == nullptr || fit > otherFit) other = {&l, std::move(r)}, otherFit = fit;
    }
    if (other.layout != nullptr && otherFit > kOtherGridBetter * readFit) return other;
    return best;
}

cv::Mat WarpThroughField(const cv::Mat& frame, const Corners& corners, const cv::Mat& field) {
    cv::Mat points(kSheetHeight, kSheetWidth, CV_32FC2);
    for (int y = 0; y < kSheetHeight; ++y) {
        const cv::Vec2f* f = field.ptr<cv::Vec2f>(y);
        cv::Vec2f* p = points.ptr<cv::Vec2f>(y);
        for (int x = 0; x < kSheetWidth; ++x) p[x] = cv::Vec2f(x + f[x][0], y + f[x][1]);
    }
    cv::Mat map;
    cv::perspectiveTransform(points, map, cv::Mat(SheetToFrame(corners)));
    cv::Mat sheet;
    cv::remap(frame, sheet, map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    return sheet;
}

}  // namespace zenvor::scan
