/*
 * Turns a filled form into simulated camera frames together with the reading expected from them. A
 * simulator settles its scene once, in the constructor: table, light, channel gains, blur, JPEG
 * quality and the optional hardships. Shooting a pose then warps the cached page picture over a
 * copy of the table and hands the result to Expose, which adds the optical and sensor effects.
 * Marks and glare are projected with the same geometry as the pixels, so the truth matches the
 * picture. Two random streams run through all of this, so the order and number of draws decide
 * what a seed produces.
 */
#include "form/photo.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "form/camera_effects.h"
#include "form/render.h"

namespace zenvor::form {
namespace {

constexpr double kDegree = M_PI / 180;
constexpr double kMmPerInch = 25.4;
// Paper is rendered a little finer than it appears, so the warp only shrinks it.
constexpr double kOversample = 1.25;
// Auto-exposure keeps the brightest lit paper below saturation.
constexpr double kBrightestLevel = 240;

// Applied to a column vector, the x tilt comes first, then the y tilt, then the roll. Depth grows
// away from the camera, so a positive x tilt moves the bottom of the sheet farther off, and a
// positive y tilt brings its right side nearer.
cv::Matx33d Rotation(double rollDeg, double tiltXDeg, double tiltYDeg) {
    const double r = rollDeg * kDegree, x = tiltXDeg * kDegree, y = tiltYDeg * kDegree;
    const cv::Matx33d rz(std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1);
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(x), -std::sin(x), 0, std::sin(x), std::cos(x));
    const cv::Matx33d ry(std::cos(y), 0, std::sin(y), 0, 1, 0, -std::sin(y), 0, std::cos(y));
    return rz * ry * rx;
}

// Maps a point through a homography. The division by the third component is what gives
// perspective; it must not be zero, which would be a point on the horizon.
cv::Point2d Apply(const cv::Matx33d& h, cv::Point2d p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1);
    return {v[0] / v[2], v[1] / v[2]};
}

// The table: a dark, slightly uneven brownish surface.
cv::Mat TableReflectance(cv::Size size, std::mt19937_64& random) {
    // Channels are in RGB order like the paper picture, so the tint raises red and lowers blue.
    // The base level lies between 0.18 and 0.35 of full reflectance.
    std::uniform_real_distribution<double> u(0, 1);
    const double level = 0.18 + 0.17 * u(random);
    const cv::Vec3f tint(static_cast<float>(1.1 + 0.1 * u(random)), 0.95f,
                         static_cast<float>(0.75 + 0.1 * u(random)));
    // Only 4 by 6 random cells, each 0.8 to 1.2 times the level, are enlarged to the whole frame,
    // which gives broad soft patches and not grain.
    cv::Mat coarse(4, 6, CV_32FC1);
    for (int y = 0; y < coarse.rows; ++y)
        for (int x = 0; x < coarse.cols; ++x)
            coarse.at<float>(y, x) = static_cast<float>(level * (0.8 + 0.4 * u(random)));
    cv::Mat smooth;
    cv::resize(coarse, smooth, size, 0, 0, cv::INTER_CUBIC);
    cv::Mat table(size, CV_32FC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) table.at<cv::Vec3f>(y, x) = tint * smooth.at<float>(y, x);
    return table;
}

// A light ramp across the frame and, sometimes, a soft-edged shadow.
cv::Mat Illumination(cv::Size size, const PhotoSettings& s, std::mt19937_64& random) {
    // The shadow's place, angle, softness and depth are drawn even when there is no shadow, so the
    // draws that follow start from the same point of the stream either way.
    std::uniform_real_distribution<double> u(0, 1);
    const double angle = 2 * M_PI * u(random);
    const double gradient = s.lightGradient * (0.5 + 0.5 * u(random));
    const double halfDiagonal = std::hypot(size.width, size.height) / 2;
    const bool shadow = u(random) < s.shadowChance;
    const cv::Point2d through(size.width * u(random), size.height * u(random));
    const double shadowAngle = 2 * M_PI * u(random);
    const double softness = 15 + 45 * u(random);
    const double depth = s.shadowDepth * (0.6 + 0.4 * u(random));
    // Dividing by the half diagonal bounds the ramp by the gradient even in the corners. At 1280 x
    // 720 the half diagonal is about 734 px, so a gradient of 0.2 pointing right adds 0.2 * 640 /
    // 734, about 0.17, at the right edge.
    const double gx = gradient * std::cos(angle) / halfDiagonal;
    const double gy = gradient * std::sin(angle) / halfDiagonal;
    // The shadow is a logistic step across a line through `through`, with softness in pixels. With
    // a depth of 0.3 the light is multiplied by 0.85 on the line itself, and three softness
    // lengths into the shadow about 95 % of the depth is reached.
    const double sx = std::cos(shadowAngle) / softness, sy = std::sin(shadowAngle) / softness;
    cv::Mat light(size, CV_32FC1);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            double l = 1 + gx * (x - size.width / 2.0) + gy * (y - size.height / 2.0);
            if (shadow)
                l *= 1 - depth / (1 + std::exp(-((x - through.x) * sx + (y - through.y) * sy)));
            light.at<float>(y, x) = static_cast<float>(l);
        }
    }
    return light;
}

}  // namespace

// Derived levels call this function again for "hard" or "normal" and change a few fields, so an
// edit to either base reaches the levels built on it. Dereferencing those results relies on both
// names keeping their own branch. An unknown name gives nullopt.
std::optional<PhotoSettings> PhotoSettingsForLevel(std::string_view level) {
    PhotoSettings s;  // the defaults are "clean"
    if (level == "clean") return s;
    if (level == "normal") {
        s.coverageMin = 0.62;
        s.coverageMax = 0.9;
        s.rollDeg = 6;
        s.tiltDeg = 10;
        s.blurMin = 0.5;
        s.blurMax = 1.0;
        s.noise = 3;
        s.paperLevelMin = 175;
        s.paperLevelMax = 230;
        s.lightGradient = 0.2;
        s.shadowChance = 0.4;
        s.shadowDepth = 0.3;
        s.colourCast = 0.06;
        s.jpegMin = 75;
        s.jpegMax = 90;
        s.jitterPx = 3;
        s.jitterDeg = 0.4;
        return s;
    }
    if (level == "rough") {
        // A sheet out of a bag, shot in a dim room under a desk lamp by a hand that
        // shakes: each hardship moderate, all of them at once.
        s = *PhotoSettingsForLevel("hard");
        s.bowPartMin = 0.01;
        s.bowPartMax = 0.08;
        s.liftMm = 6;
        s.foldChance = 0.35;
        s.foldMm = 5;
        s.motionBlurPx = 4;
        s.dimExposureMin = 0.4;
        s.dimNoise = 6;
        s.glareChance = 0.5;
        s.glareLevel = 400;
        s.glareSize = 0.06;
        return s;
    }
    if (level == "bow" || level == "glare" || level == "shake" || level == "faint" ||
        level == "erased") {
        // "faint" and "erased" match none of the branches below and leave with the normal settings
        // unchanged.
        s = *PhotoSettingsForLevel("normal");
        if (level == "bow") {
            s.bowPartMin = 0.01;
            s.bowPartMax = 0.08;
        } else if (level == "glare") {
            // From half to all of the level at the middle: enough to wash paper and pencil
            // out to pure white over the spot's core in every photo.
            s.glareChance = 1;
            s.glareLevel = 500;
            s.glareSize = 0.08;
        } else if (level == "shake") {
            s.motionBlurMinPx = 3;
            s.motionBlurPx = 4;
        }
        return s;
    }
    if (level == "small" || level == "far" || level == "edge") {
        s = *PhotoSettingsForLevel("hard");
        if (level == "far") {
            // Coverage is of the frame's limiting side, the height at 16:9: 0.345 to 0.553
            // of it spans 25 to 40 % of the width.
            s.coverageMin = 0.345;
            s.coverageMax = 0.553;
            s.motionBlurChance = 0.5;
            s.motionBlurMinPx = 3;
            s.motionBlurPx = 5;
        } else if (level == "small") {
            s.coverageMin = 0.4;
            s.coverageMax = 0.46;
        } else {
            s.coverageMin = 0.88;
            s.coverageMax = 0.98;
            // With an offset of 1 the pose may use up all the free room, so the margin alone holds
            // the marks inside: 0.75 of a side from centre to frame edge leaves about a quarter
            // side beyond the mark's own half.
            s.offset = 1;
            s.frameMargin = 0.75;
        }
        return s;
    }
    if (level == "hard") {
        s.coverageMin = 0.45;
        s.coverageMax = 0.95;
        s.rollDeg = 12;
        s.tiltDeg = 15;
        s.blurMin = 0.8;
        s.blurMax = 1.6;
        s.noise = 6;
        s.paperLevelMin = 140;
        s.paperLevelMax = 235;
        s.lightGradient = 0.4;
        s.shadowChance = 0.7;
        s.shadowDepth = 0.5;
        s.colourCast = 0.12;
        s.jpegMin = 55;
        s.jpegMax = 80;
        s.jitterPx = 6;
        s.jitterDeg = 0.8;
        return s;
    }
    return std::nullopt;
}

// The views point at string literals and the vector is static, so the reference stays valid. A
// name added here also needs a branch in PhotoSettingsForLevel, or looking it up gives nullopt.
const std::vector<std::string_view>& PhotoLevels() {
    static const std::vector<std::string_view> levels = {
        "clean", "normal", "hard", "small", "far", "edge", "rough", "bow", "glare", "shake", "faint", "erased"};
    return levels;
}

// Both generators start from the one seed, with a constant mixed into the second so that the
// streams differ. The draws below run in a fixed order; inserting one changes everything drawn
// after it for the same seed.
PhotoSimulator::PhotoSimulator(const FormGeometry& geometry, const FilledForm& form,
                               const PhotoSettings& settings, std::uint64_t seed)
    : geometry_(geometry), form_(form), settings_(settings), random_(seed),
      hardships_(seed ^ 0x9e3779b97f4a7c15ull) {
    const cv::Size size = settings_.frameSize;
    scene_.table = TableReflectance(size, random_);
    scene_.light = Illumination(size, settings_, random_);
    const double level = Uniform(settings_.paperLevelMin, settings_.paperLevelMax);
    double brightest = 0;
    for (int c = 0; c < 3; ++c) {
        // Each channel gets its own factor, which makes the colour cast: at level 200 with a cast
        // of 0.06 a channel lands between 188 and 212.
        scene_.gain[c] = static_cast<float>(level * (1 + Uniform(-1, 1) * settings_.colourCast));
        brightest = std::max(brightest, static_cast<double>(scene_.gain[c]));
    }
    double maxLight = 0;
    cv::minMaxLoc(scene_.light, nullptr, &maxLight);
    // All channels are scaled by one factor, so the cast survives. For example, a gain of 243.8
    // under a light of 1.2 would reach about 293, so the gains are multiplied by about 0.82 to
    // bring the peak to 240.
    if (brightest * maxLight > kBrightestLevel)
        scene_.gain *= static_cast<float>(kBrightestLevel / (brightest * maxLight));
    scene_.blur = Uniform(settings_.blurMin, settings_.blurMax);
    scene_.jpeg = settings_.jpegMax <= 0
                      ? 0
                      : static_cast<int>(std::lround(Uniform(settings_.jpegMin, settings_.jpegMax)));
    scene_.noise = settings_.noise;
    // Must come after the gain and noise are set, since dim light scales the one and adds to the
    // other.
    DrawHardships();
}

// Each hardship is guarded by its own setting and draws nothing when that is off. What is drawn
// here stays fixed for the scene; only the hand shake is drawn per frame, in Expose.
void PhotoSimulator::DrawHardships() {
    const PhotoSettings& s = settings_;
    const auto draw = [&](double lo, double hi) { return HardshipUniform(lo, hi); };
    const auto coin = [&] { return draw(0, 1) < 0.5; };
    PaperShape& shape = scene_.shape;
    shape.paperMm = {geometry_.paperWidthMm, geometry_.paperHeightMm};
    if (s.bowPartMax > 0) {
        const bool alongX = coin();
        const double part = draw(s.bowPartMin, s.bowPartMax) * (coin() ? 1 : -1);
        // The height is a part of the paper's width even when the bend runs along its height: 0.08
        // on a sheet 210 mm wide is 16.8 mm.
        shape.bends.push_back({PaperBend::Kind::Bow, alongX, true, part * geometry_.paperWidthMm});
    } else if (s.bowMm > 0) {
        const bool alongX = coin();
        shape.bends.push_back({PaperBend::Kind::Bow, alongX, true, draw(-1, 1) * s.bowMm});
    }
    if (s.liftMm > 0) {
        const bool alongX = coin(), farEdge = coin();
        const double height = draw(0, s.liftMm);
        // A lift is never negative, so the edge curls toward the camera only, over 15 to 35 % of
        // the sheet's extent.
        shape.bends.push_back({PaperBend::Kind::Lift, alongX, farEdge, height, draw(0.15, 0.35)});
    }
    if (s.foldChance > 0 && draw(0, 1) < s.foldChance) {
        const bool alongX = coin();
        shape.bends.push_back({PaperBend::Kind::Fold, alongX, true, draw(-1, 1) * s.foldMm});
    }
    // Shade returns 1 for a flat sheet without reading the light's direction, so none is drawn for
    // it. Cosine and sine keep the vector at unit length, as Shade's slope formula needs.
    if (!shape.flat()) {
        const double angle = draw(0, 2 * M_PI);
        shape.lightWay = {std::cos(angle), std::sin(angle)};
    }
    // The noise rises in proportion to the light lost. With a minimum of 0.4 and dimNoise 6, an
    // exposure of 0.7 adds 6 * 0.3 / 0.6 = 3 levels. The condition also keeps the divisor above
    // zero.
    if (s.dimExposureMin < 1) {
        const double exposure = draw(s.dimExposureMin, 1);
        scene_.gain *= static_cast<float>(exposure);
        scene_.noise += s.dimNoise * (1 - exposure) / (1 - s.dimExposureMin);
    }
    if (s.glareChance > 0 && draw(0, 1) < s.glareChance) {
        Spot spot;
        const double x = draw(0, 1), y = draw(0, 1);
        // Kept in paper millimetres, so the spot follows the sheet from pose to pose; Shoot
        // converts it to frame pixels.
        spot.centre = geometry_.markedOriginMm +
                      cv::Point2d(x * geometry_.markedWidthMm, y * geometry_.markedHeightMm());
        spot.sigma = draw(0.5, 1) * s.glareSize * geometry_.markedWidthMm;
        spot.level = draw(0.5, 1) * s.glareLevel;
        scene_.glare = spot;
    }
}

// Needs lo <= hi. Equal bounds give that value but still advance the stream.
double PhotoSimulator::Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random_);
}

double PhotoSimulator::HardshipUniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(hardships_);
}

// The camera sits at the origin and the sheet's middle lies `focal` pixels in front of it, so a
// flat, untilted sheet appears at exactly `scale` pixels per mm. Height is subtracted from the
// depth, which enlarges raised paper: with focal 1280 and scale 4, a point 100 mm right of the
// middle and 10 mm up lands 1280 * 400 / 1240, about 413 px from the centre instead of 400.
cv::Point2d PhotoSimulator::Pinhole::operator()(cv::Point2d paperMm, double heightMm) const {
    const cv::Point2d q = (paperMm - middle) * scale;
    const cv::Vec3d x = rotation * cv::Vec3d(q.x, q.y, -heightMm * scale) + cv::Vec3d(0, 0, focal);
    return {focal * x[0] / x[2] + centre.x, focal * x[1] / x[2] + centre.y};
}

// At zero height this must agree with PaperToFrame, because WarpBent takes the difference between
// the two as the effect of the bend.
PhotoSimulator::Pinhole PhotoSimulator::PinholeFor(const SheetPose& pose) const {
    const cv::Size f = settings_.frameSize;
    const double w = geometry_.markedWidthMm, h = geometry_.markedHeightMm();
    Pinhole p;
    p.rotation = Rotation(pose.rollDeg, pose.tiltXDeg, pose.tiltYDeg);
    p.middle = geometry_.markedOriginMm + cv::Point2d(w / 2, h / 2);
    p.centre = cv::Point2d(f.width / 2.0, f.height / 2.0) + pose.shift;
    // The tighter side of the frame sets the scale. A marked area of 180 x 240 mm in 1280 x 720
    // allows 7.1 and 3 px per mm, so coverage 0.9 gives 2.7.
    p.scale = pose.coverage * std::min(f.width / w, f.height / h);
    p.focal = settings_.focalFrames * f.width;
    return p;
}

// Projects the four paper corners at zero height and solves for the homography from paper
// millimetres to frame pixels that joins them. The corners in `from` and `to` must stay in the
// same order.
cv::Matx33d PhotoSimulator::PaperToFrame(const SheetPose& pose) const {
    const cv::Size f = settings_.frameSize;
    const double w = geometry_.markedWidthMm, h = geometry_.markedHeightMm();
    const double scale = pose.coverage * std::min(f.width / w, f.height / h);
    const cv::Point2d middle = geometry_.markedOriginMm + cv::Point2d(w / 2, h / 2);
    const double focal = settings_.focalFrames * f.width;
    const cv::Matx33d r = Rotation(pose.rollDeg, pose.tiltXDeg, pose.tiltYDeg);
    const cv::Point2d paper[4] = {{0, 0},
                                  {geometry_.paperWidthMm, 0},
                                  {geometry_.paperWidthMm, geometry_.paperHeightMm},
                                  {0, geometry_.paperHeightMm}};
    cv::Point2f from[4], to[4];
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d q = (paper[i] - middle) * scale;
        const cv::Vec3d x = r * cv::Vec3d(q.x, q.y, 0) + cv::Vec3d(0, 0, focal);
        from[i] = cv::Point2f(static_cast<float>(paper[i].x), static_cast<float>(paper[i].y));
        to[i] = cv::Point2f(static_cast<float>(focal * x[0] / x[2] + f.width / 2.0 + pose.shift.x),
                            static_cast<float>(focal * x[1] / x[2] + f.height / 2.0 + pose.shift.y));
    }
    return cv::Matx33d(cv::getPerspectiveTransform(from, to));
}

SheetPose PhotoSimulator::RandomPose() {
    SheetPose pose;
    pose.coverage = Uniform(settings_.coverageMin, settings_.coverageMax);
    pose.rollDeg = Uniform(-settings_.rollDeg, settings_.rollDeg);
    pose.tiltXDeg = Uniform(-settings_.tiltDeg, settings_.tiltDeg);
    pose.tiltYDeg = Uniform(-settings_.tiltDeg, settings_.tiltDeg);
    // Step back until the five marks fit, centre them, then move them by part of
    // the room left around them.
    const cv::Size f = settings_.frameSize;
    // The shift is still zero here, so the extents are measured around the frame's centre. Retries
    // draw nothing, so their number does not disturb the stream. After eight reductions the ninth
    // pass accepts the pose as it is.
    for (int attempt = 0;; ++attempt) {
        const cv::Matx33d h = PaperToFrame(pose);
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const cv::Point2d& m : MarkCentres(geometry_)) {
            const cv::Point2d p = Apply(h, geometry_.ToPaper(m));
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        // The marks' width in the frame over the sheet's width turns the mark side into frame
        // pixels, so the margin shrinks along with the sheet.
        const double margin =
            settings_.frameMargin * geometry_.mark.side * (x1 - x0) / scan::kSheetWidth;
        const double fit = std::min((f.width - 2 * margin) / (x1 - x0),
                                    (f.height - 2 * margin) / (y1 - y0));
        if (fit < 1 && attempt < 8) {
            // Marks spanning 800 px in height with a margin of 20 in a 720 px frame give a fit of
            // 680 / 800 = 0.85. The further 2 % leaves slack, as a tilted sheet's projected size
            // is not exactly proportional to its coverage.
            pose.coverage *= fit * 0.98;
            continue;
        }
        // Half the free width is the farthest the centred marks can move either way: a span of 600
        // px with a margin of 20 in 1280 leaves 320, of which an offset of 0.5 uses up to 160.
        // Clamping at zero leaves a sheet that still does not fit centred.
        const double roomX = std::max(0.0, (f.width - 2 * margin - (x1 - x0)) / 2);
        const double roomY = std::max(0.0, (f.height - 2 * margin - (y1 - y0)) / 2);
        // The first term brings the middle of the marks' bounding box to the frame's middle, since
        // tilt pushes that box off centre.
        pose.shift.x = (f.width - (x0 + x1)) / 2 + Uniform(-1, 1) * settings_.offset * roomX;
        pose.shift.y = (f.height - (y0 + y1)) / 2 + Uniform(-1, 1) * settings_.offset * roomY;
        return pose;
    }
}

// Changes are relative to the pose passed in, so feeding each result back makes a random walk.
// Nothing here holds the marks inside the frame; Shoot reports that in sheetInView.
SheetPose PhotoSimulator::Jitter(const SheetPose& pose) {
    SheetPose next = pose;
    const double px = settings_.jitterPx, deg = settings_.jitterDeg;
    next.shift += cv::Point2d(Uniform(-px, px), Uniform(-px, px));
    next.rollDeg += Uniform(-deg, deg);
    next.tiltXDeg += Uniform(-deg, deg);
    next.tiltYDeg += Uniform(-deg, deg);
    next.coverage *= 1 + Uniform(-0.004, 0.004);
    return next;
}

const cv::Mat& PhotoSimulator::PaperPicture(double pxPerMm) {
    // A picture within 15 % of the wanted resolution is reused, so jittered poses do not render
    // the page again. At 10 px per mm cached, requests from 8.5 to 11.5 share it. Even at the
    // upper end the picture stays finer than the frame, as 1.25 / 1.15 is about 1.09. Callers must
    // therefore scale by paperPxPerMm_, not by what they asked for.
    if (paper_.empty() || std::abs(pxPerMm - paperPxPerMm_) > 0.15 * paperPxPerMm_) {
        const cv::Mat rgba = RenderPage(geometry_, form_, pxPerMm * kMmPerInch);
        cv::Mat rgb;
        cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
        rgb.convertTo(paper_, CV_32FC3, 1.0 / 255);
        paperPxPerMm_ = pxPerMm;
    }
    return paper_;
}

// Works backwards from each frame pixel to the paper point seen there, then samples the page
// through that map. `reflectance` must come in holding the table at frame size, since pixels the
// paper does not cover keep what they had.
void PhotoSimulator::WarpBent(const cv::Mat& paper, double pxPerMm, const cv::Matx33d& flat,
                              const SheetPose& pose, cv::Mat& reflectance) const {
    const PaperShape& shape = scene_.shape;
    const Pinhole project = PinholeFor(pose);
    const cv::Matx33d toPaper = flat.inv();
    const cv::Size f = settings_.frameSize;
    cv::Mat map(f, CV_32FC2), shade(f, CV_32FC1);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            // The paper point seen at (x, y): where the flat sheet would have it, then
            // moved until the bent sheet's point there projects onto (x, y). The bend
            // moves points a few pixels, so a few steps settle it well below a pixel.
            const cv::Point2d seen = Apply(toPaper, cv::Point2d(x, y));
            cv::Point2d p = seen;
            // Each step projects the bent point, reads the landing place back as flat paper and
            // corrects by the miss. On an untilted sheet with focal 1280, scale 2.7 and a height
            // of 10 mm, a guess of 100 mm from the middle appears at 102.15, so it moves to 97.85;
            // that appears at 99.95, and the next correction is only 0.05 mm.
            for (int step = 0; step < 6; ++step)
                p += seen - Apply(toPaper, project(p, shape.HeightMm(p)));
            // Pixel centres sit half a pixel in, the same convention as pixelToMm in Shoot;
            // without the 0.5 bent and flat sheets would be sampled half a paper pixel apart.
            map.at<cv::Vec2f>(y, x) = cv::Vec2f(static_cast<float>(p.x * pxPerMm - 0.5),
                                                static_cast<float>(p.y * pxPerMm - 0.5));
            // Heights are clamped at the paper's edge, so slopes beyond it mean nothing; a factor
            // of 1 leaves the table's brightness alone.
            const bool onPaper = p.x >= 0 && p.y >= 0 && p.x <= shape.paperMm.width &&
                                 p.y <= shape.paperMm.height;
            shade.at<float>(y, x) = static_cast<float>(onPaper ? shape.Shade(p) : 1);
        }
    }
    cv::remap(paper, reflectance, map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    for (int y = 0; y < f.height; ++y) {
        cv::Vec3f* row = reflectance.ptr<cv::Vec3f>(y);
        const float* light = shade.ptr<float>(y);
        for (int x = 0; x < f.width; ++x) row[x] *= light[x];
    }
}

SimulatedFrame PhotoSimulator::Shoot(const SheetPose& pose) {
    const cv::Matx33d h = PaperToFrame(pose);
    const cv::Size f = settings_.frameSize;
    const double w = geometry_.markedWidthMm, mh = geometry_.markedHeightMm();
    const double scale = pose.coverage * std::min(f.width / w, f.height / mh);
    const cv::Mat& paper = PaperPicture(scale * kOversample);
    // The resolution actually cached, which may differ from the one just requested.
    const double r = paperPxPerMm_;
    const PaperShape& shape = scene_.shape;
    // The sheet is drawn into a copy, because the scene's table serves later frames too.
    cv::Mat reflectance = scene_.table.clone();
    if (shape.flat()) {
        // Paper pixel i covers millimetres [i, i + 1) / r: its centre is at (i + 0.5) / r.
        const cv::Matx33d pixelToMm(1 / r, 0, 0.5 / r, 0, 1 / r, 0.5 / r, 0, 0, 1);
        cv::warpPerspective(paper, reflectance, cv::Mat(h * pixelToMm), f, cv::INTER_LINEAR,
                            cv::BORDER_TRANSPARENT);
    } else {
        WarpBent(paper, r, h, pose, reflectance);
    }
    const Pinhole project = PinholeFor(pose);
    // A flat sheet uses the homography that placed its pixels, and a bent one the full projection
    // with height, so the recorded marks lie where the picture shows them.
    const auto inFrame = [&](cv::Point2d paperMm) {
        return shape.flat() ? Apply(h, paperMm) : project(paperMm, shape.HeightMm(paperMm));
    };

    FrameTruth truth;
    truth.code = std::string(form_.layout->code);
    truth.answers = AnswerText(form_);
    truth.number = NumberText(form_);
    const auto marks = MarkCentres(geometry_);
    // Half a mark in frame pixels: sheet pixels to millimetres, then to the frame. Tilt is
    // ignored.
    const double half = geometry_.mark.side / 2 * scale * geometry_.mmPerSheetPx();
    // The first four marks are the recorded corners; the fifth counts only toward sheetInView. A
    // mark is inside when its whole square keeps a pixel clear of the border, from 1 to 1278
    // across a 1280 px frame.
    for (int i = 0; i < 5; ++i) {
        const cv::Point2d p = inFrame(geometry_.ToPaper(marks[i]));
        if (i < 4) truth.corners[i] = p;
        const bool inside = p.x - half >= 1 && p.y - half >= 1 && p.x + half <= f.width - 2 &&
                            p.y + half <= f.height - 2;
        truth.sheetInView = truth.sheetInView && inside;
    }
    // A copy is converted, so the scene's spot stays in millimetres for the next shot.
    std::optional<Spot> glare = scene_.glare;
    if (glare) {
        glare->centre = inFrame(glare->centre);
        glare->sigma *= scale;
    }
    return Expose(reflectance, std::move(truth), glare);
}

// Expose still draws from the random streams here, so an empty shot between two others changes the
// noise and blur of the later one.
SimulatedFrame PhotoSimulator::ShootEmpty() {
    FrameTruth truth;
    truth.sheetInView = false;
    return Expose(scene_.table.clone(), std::move(truth));
}

// Follows the light through the camera: illumination and gain, defocus, shake, glare, noise, 8-bit
// rounding, then JPEG. Noise comes after both blurs because they would smooth it away.
SimulatedFrame PhotoSimulator::Expose(const cv::Mat& reflectance, FrameTruth truth,
                                      const std::optional<Spot>& glare) {
    const cv::Size f = settings_.frameSize;
    cv::Mat lit(f, CV_32FC3);
    for (int y = 0; y < f.height; ++y) {
        const cv::Vec3f* in = reflectance.ptr<cv::Vec3f>(y);
        const float* light = scene_.light.ptr<float>(y);
        cv::Vec3f* out = lit.ptr<cv::Vec3f>(y);
        // Reflectance runs from about 0 to 1 and the gain is in 8-bit levels, so from here on
        // values are floating-point levels that may pass 255.
        for (int x = 0; x < f.width; ++x) out[x] = in[x].mul(scene_.gain) * light[x];
    }
    const double sigma = scene_.blur * Uniform(0.85, 1.15);
    if (sigma > 0.05) cv::GaussianBlur(lit, lit, cv::Size(0, 0), sigma);
    // The chance is drawn only where there is one, so that the other levels' frames stay
    // as they were.
    const bool smeared = settings_.motionBlurPx > 0 &&
                         (settings_.motionBlurChance >= 1 || HardshipUniform(0, 1) < settings_.motionBlurChance);
    if (smeared) {
        const double length = HardshipUniform(settings_.motionBlurMinPx, settings_.motionBlurPx);
        // Half a turn covers every direction, since a straight smear looks the same from either
        // end.
        const double angle = HardshipUniform(0, M_PI);
        cv::filter2D(lit, lit, -1, MotionBlurKernel(length, angle), cv::Point(-1, -1), 0,
                     cv::BORDER_REFLECT);
    }
    // The spot is soft already, so it goes on after the blur; where it outshines the
    // sensor's range it saturates.
    if (glare) AddGlare(lit, glare->centre, glare->sigma, glare->level);
    if (scene_.noise > 0) {
        cv::Mat noise(f, CV_32FC3);
        // One draw seeds the whole noise image, so the scene's stream moves on by the same amount
        // whatever the frame size.
        cv::RNG rng(random_());
        rng.fill(noise, cv::RNG::NORMAL, 0, scene_.noise);
        lit += noise;
    }
    cv::Mat rgb;
    // The conversion rounds and saturates: 300 becomes 255 and -2 becomes 0.
    lit.convertTo(rgb, CV_8UC3);
    // Encoding and decoding in memory leaves real compression artefacts in the pixels. OpenCV's
    // codecs work in BGR, hence the swap on both sides.
    if (scene_.jpeg > 0) {
        cv::Mat bgr;
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        std::vector<uchar> bytes;
        cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, scene_.jpeg});
        cv::cvtColor(cv::imdecode(bytes, cv::IMREAD_COLOR), rgb, cv::COLOR_BGR2RGB);
    }
    SimulatedFrame frame;
    cv::cvtColor(rgb, frame.rgba, cv::COLOR_RGB2RGBA);
    frame.truth = std::move(truth);
    return frame;
}

// The first frame shows the drawn pose itself; later ones drift from it, as each jitter starts
// from the previous pose. A count of zero or less gives an empty vector.
std::vector<SimulatedFrame> SimulateHandHeld(const FormGeometry& geometry, const FilledForm& form,
                                             const PhotoSettings& settings, int frames,
                                             std::uint64_t seed) {
    PhotoSimulator simulator(geometry, form, settings, seed);
    SheetPose pose = simulator.RandomPose();
    std::vector<SimulatedFrame> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(simulator.Shoot(pose));
        pose = simulator.Jitter(pose);
    }
    return out;
}

}  // namespace zenvor::form
