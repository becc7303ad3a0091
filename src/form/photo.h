#pragma once
// Camera frames of a filled form held over a table: perspective, defocus, uneven
// light, colour cast, sensor noise and JPEG, and, when asked for, paper that is not
// flat, hand shake, dim light and glare; deterministic from a seed, each with the
// reading the scanner should produce.
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/paper_shape.h"

namespace zenvor::form {

// How hard the pictures are. Ranges are drawn uniformly; "±" fields are symmetric.
struct PhotoSettings {
    cv::Size frameSize{1280, 720};
    double coverageMin = 0.8;     // marked area's size as a part of the frame's limiting side
    double coverageMax = 0.9;
    double rollDeg = 2;           // ± in-plane rotation
    double tiltDeg = 3;           // ± tilt about each axis in the paper's plane
    double focalFrames = 1.0;     // focal length in frame widths (1: about 53 degrees across)
    double offset = 0.5;          // how far off centre, as a part of the free room (0..1)
    double frameMargin = 1;       // least room between a mark's centre and the frame edge, mark sides
    double blurMin = 0.3;         // defocus: Gaussian sigma in frame pixels
    double blurMax = 0.5;
    double noise = 1.5;           // sensor noise sigma, 8-bit levels
    double paperLevelMin = 205;   // white paper's level before light and cast; below 255,
    double paperLevelMax = 225;   // since the reader counts a saturated 255 as a mark
    double lightGradient = 0.05;  // ± brightness change from frame centre to edge
    double shadowChance = 0;      // chance of a soft shadow over part of the frame
    double shadowDepth = 0;       // how much light the shadow takes away
    double colourCast = 0.02;     // ± gain per channel
    int jpegMin = 92;             // JPEG quality range; 0 skips the round trip
    int jpegMax = 95;
    double jitterPx = 1.5;        // hand-held: ± shift between frames, frame pixels
    double jitterDeg = 0.2;       // hand-held: ± roll and tilt change between frames
    // Paper that is not flat (paper_shape.h), one shape per scene, heights in mm drawn
    // uniformly up to these; the marks move with the paper, the print stays what it is.
    double bowMm = 0;             // bow across the whole sheet at its middle, either way
    double bowPartMin = 0;        // or, when bowPartMax > 0, a bow of this part of the paper's
    double bowPartMax = 0;        // width (drawn uniformly, either way) in place of bowMm
    double liftMm = 0;            // one edge curled toward the camera
    double foldChance = 0;        // chance of a fold across the middle, standing at the
    double foldMm = 0;            // crease up to this, either way
    // Hand shake while the shutter is open: a straight smear up to this long in any
    // direction, new in every frame; frame pixels.
    double motionBlurPx = 0;
    double motionBlurMinPx = 0;   // the shortest smear drawn
    double motionBlurChance = 1;  // the part of the frames that have one
    // Dim light: the exposure drawn down to this part of the usual one (1: never dim),
    // the sensor noise rising by up to dimNoise as it falls there.
    double dimExposureMin = 1;
    double dimNoise = 0;
    // A lamp reflected on glossy paper: with glareChance, a spot somewhere over the
    // marked area adding up to glareLevel at its middle (8-bit levels, from half of it)
    // and glareSize across (Gaussian sigma as a part of the marked width, from half).
    double glareChance = 0;
    double glareLevel = 0;
    double glareSize = 0;
};

// "clean", "normal" or "hard"; "small" (hard conditions, the sheet far off: corner
// marks about 25 px across at 1280 x 720), "far" (hard conditions, the sheet's marked
// area 25-40 % of the frame's width, corner marks 20-32 px at 1280 x 720, half of the
// photos smeared 3-5 px by a shaking hand), "edge" (hard conditions, the sheet near
// and off centre: its paper runs off the frame while the marks stay inside) and
// "rough" (hard conditions on a bent sheet, with hand shake, dim light and glare).
// One hardship each over normal conditions: "bow" (bowed 1-8 % of the paper's width),
// "glare" (a lamp's reflection with a pure-white core in every photo), "shake" (a 3-4 px
// smear); "faint" and "erased" are normal photos whose pencil PencilForLevel varies.
std::optional<PhotoSettings> PhotoSettingsForLevel(std::string_view level);

// Every level's name, the plain ones first.
const std::vector<std::string_view>& PhotoLevels();

// Where the sheet is: the marked area's centre shift from the frame centre (frame
// pixels), its scale, and its rotation.
struct SheetPose {
    double coverage = 0.85;
    double rollDeg = 0;
    double tiltXDeg = 0;  // about the horizontal axis: top nearer or farther
    double tiltYDeg = 0;  // about the vertical axis: left nearer or farther
    cv::Point2d shift{0, 0};
};

// What the scanner should read from a frame.
struct FrameTruth {
    bool sheetInView = true;      // false: only the table, or not all five marks
    std::string code;             // the layout's form-type code
    std::string answers;          // one "A".."E", "*" or " " per question of the layout
    std::string number;           // five characters, untrimmed
    std::array<cv::Point2d, 4> corners{};  // corner-mark centres in the frame: TL, TR, BR, BL
};

struct SimulatedFrame {
    cv::Mat rgba;  // frameSize, 8-bit RGBA
    FrameTruth truth;
};

// One scene: a form on a table under one light. Frames differ by pose and noise.
class PhotoSimulator {
public:
    PhotoSimulator(const FormGeometry& geometry, const FilledForm& form,
                   const PhotoSettings& settings, std::uint64_t seed);

    // A pose drawn from the settings that keeps every mark inside the frame.
    SheetPose RandomPose();
    // `pose` moved a little, as a hand moves between two frames.
    SheetPose Jitter(const SheetPose& pose);
    SimulatedFrame Shoot(const SheetPose& pose);
    // The table alone.
    SimulatedFrame ShootEmpty();

    const PhotoSettings& settings() const { return settings_; }

private:
    struct Spot {                      // a glare spot: paper mm in the scene, frame px when shot
        cv::Point2d centre;
        double sigma = 0;
        double level = 0;              // 8-bit levels added at the centre
    };
    struct Scene {
        cv::Mat table;                 // CV_32FC3 reflectance of the background
        cv::Mat light;                 // CV_32FC1 illumination over the frame
        cv::Vec3f gain;                // colour cast times exposure, per channel
        double blur = 0;
        double noise = 0;              // sensor noise sigma, 8-bit levels
        int jpeg = 0;
        PaperShape shape;
        std::optional<Spot> glare;
    };
    // The camera's view of a pose: where a paper point (mm) standing `heightMm` toward
    // the camera lands in the frame.
    struct Pinhole {
        cv::Matx33d rotation;
        cv::Point2d middle, centre;
        double scale = 1, focal = 1;
        cv::Point2d operator()(cv::Point2d paperMm, double heightMm) const;
    };
    void DrawHardships();
    Pinhole PinholeFor(const SheetPose& pose) const;
    cv::Matx33d PaperToFrame(const SheetPose& pose) const;
    // The paper picture (`pxPerMm`) warped onto `reflectance` as the bent sheet lies,
    // shaded; `flat` is the pose's homography, a first guess of where paper points land.
    void WarpBent(const cv::Mat& paper, double pxPerMm, const cv::Matx33d& flat,
                  const SheetPose& pose, cv::Mat& reflectance) const;
    const cv::Mat& PaperPicture(double pxPerMm);
    SimulatedFrame Expose(const cv::Mat& reflectance, FrameTruth truth,
                          const std::optional<Spot>& glare = std::nullopt);
    double Uniform(double lo, double hi);
    double HardshipUniform(double lo, double hi);

    FormGeometry geometry_;
    FilledForm form_;
    PhotoSettings settings_;
    std::mt19937_64 random_;
    // Bends, shake, dim light and glare draw from a stream of their own, so that a scene
    // with them is the scene without them (pose, light, noise) with only them added.
    std::mt19937_64 hardships_;
    Scene scene_;
    cv::Mat paper_;         // CV_32FC3 page reflectance, cached at paperPxPerMm_
    double paperPxPerMm_ = 0;
};

// `frames` frames of the sheet held in one hand: one random pose, then jitter.
std::vector<SimulatedFrame> SimulateHandHeld(const FormGeometry& geometry, const FilledForm& form,
                                             const PhotoSettings& settings, int frames,
                                             std::uint64_t seed);

// The truth as the JSON text written beside a frame, and read back.
std::string TruthJson(const FrameTruth& truth);
std::optional<FrameTruth> TruthFromJson(std::string_view text);

}  // namespace zenvor::form
