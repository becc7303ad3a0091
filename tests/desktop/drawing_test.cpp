// Where pictures land and how camera frames reach the screen.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "platform/desktop/camera_factory.h"
#include "platform/desktop/canvas_geometry.h"
#include "platform/desktop/kind_painters.h"
#include "platform/desktop/mat_image.h"
#include "platform/desktop/theme.h"
#include "qt_app.h"

namespace zenvor::desktop {
namespace {

TEST(MatImage, CameraPicturesAreShownFromTheirOwnPixels) {
    struct Case {
        int type;
        QImage::Format format;
    };
    for (const Case& c : {Case{CV_8UC4, QImage::Format_RGBA8888}, Case{CV_8UC3, QImage::Format_RGB888},
                          Case{CV_8UC1, QImage::Format_Grayscale8}}) {
        cv::Mat picture(48, 64, c.type, cv::Scalar(10, 20, 30, 255));
        const QImage image = ImageOver(picture);
        EXPECT_EQ(image.format(), c.format) << c.type;
        // Equal addresses prove that the image only wraps the matrix. The matrix therefore has to
        // outlive the image, as it does here.
        EXPECT_EQ(image.constBits(), picture.data) << "copied, type " << c.type;
        EXPECT_EQ(image.size(), QSize(64, 48));
    }
    // A region of a bigger picture keeps its row stride.
    cv::Mat big(100, 100, CV_8UC3, cv::Scalar(0, 0, 0));
    big(cv::Rect(10, 20, 30, 40)).setTo(cv::Scalar(255, 0, 0));
    // A row of the region is 30 * 3 = 90 bytes, but the next one starts 300 bytes on, in the big
    // picture. Reading the region's last pixel, (29, 39), would miss the red if rows were taken as
    // packed. The region's temporary header may go, because `big` keeps the pixels.
    const QImage part = ImageOver(big(cv::Rect(10, 20, 30, 40)));
    EXPECT_EQ(part.pixelColor(29, 39), QColor(255, 0, 0));
    // An empty matrix and a pixel type without a matching image format both give a null image,
    // which callers can test for.
    EXPECT_TRUE(ImageOver(cv::Mat()).isNull());
    EXPECT_TRUE(ImageOver(cv::Mat(4, 4, CV_32FC3)).isNull());
}

// A label's text that would overflow its box shrinks to fit, as in the browser shell,
// instead of being cut off; a text that fits keeps the layout's size.
TEST(LabelFont, ALongTextShrinksUntilItFitsItsBox) {
    // Qt needs its application object before fonts can be measured.
    testing::App();
    const int flags = static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter) | Qt::TextWordWrap;
    const QRectF box(0, 0, 400, 50);
    struct Row {
        const char* name;
        QString text;
        bool shrinks;
    };
    for (const Row& row : {Row{"short", "Bir hata oluştu", false},
                           Row{"three lines' worth",
                               "Bir hata oluştu\nSonuçlarınız alınamadı; internet bağlantınızı kontrol edip bu "
                               "ekranı yeniden açın.",
                               true}}) {
        const QFont font = FittingLabelFont(row.text, 20, box, flags);
        EXPECT_EQ(font.pixelSize() < 20, row.shrinks) << row.name << ": " << font.pixelSize();
        // Measured with the same flags as the fitting, since word wrap decides how many lines the
        // text takes. The half pixel below allows for rounding in the metrics.
        const QRectF need = QFontMetricsF(font).boundingRect(box, flags, row.text);
        EXPECT_LE(need.height(), box.height() + 0.5) << row.name;
        EXPECT_LE(need.width(), box.width() + 0.5) << row.name;
    }
}

TEST(PictureGeometry, APreviewShowsTwiceTheHalfHeightOverTheView) {
    // A 640x480 camera on a 1080x1920 screen: the scanning screen's half-height fits the width.
    const double halfHeight = 640.0 * 1920 / 1080 / 2;
    const QRectF shown = PreviewRect(QSizeF(640, 480), halfHeight, QRectF(0, 0, 1080, 1920));
    EXPECT_NEAR(shown.width(), 1080, 1e-6);
    EXPECT_NEAR(shown.height(), 810, 1e-6);
    EXPECT_NEAR(shown.center().y(), 960, 1e-6);
    // The smaller factor wins: 570 / 497 = 1.15 against 1080 / 640 = 1.69, so the height is filled
    // and the width is centred.
    const QRectF fitted = FittedRect(QSizeF(640, 497), QRectF(0, 160, 1080, 570));
    EXPECT_NEAR(fitted.height(), 570, 1e-6);
    EXPECT_NEAR(fitted.center().x(), 540, 1e-6);
    // Covering takes the larger factor, 1920 / 480 = 4, so the picture is 2560 wide and runs past
    // both sides of the view.
    const QRectF cover = CoverRect(QSizeF(640, 480), QRectF(0, 0, 1080, 1920));
    EXPECT_NEAR(cover.height(), 1920, 1e-6);
    EXPECT_GT(cover.width(), 1080);
}

TEST(CanvasGeometry, TheCanvasIsFittedAndCentredInTheWindow) {
    struct Case {
        QSizeF view;
        double scale;
        QPointF origin;
    };
    // The smaller of the two ratios is the scale, and the space left over is halved. At 450 x 1000
    // the canvas is 800 high, which leaves 100 above it; at 800 x 800 it is 450 wide, which leaves
    // 175 on the left.
    for (const Case& c : {Case{{450, 800}, 450.0 / 1080, {0, 0}},
                          Case{{450, 1000}, 450.0 / 1080, {0, 100}},
                          Case{{800, 800}, 800.0 / 1920, {(800 - 1080 * 800.0 / 1920) / 2, 0}}}) {
        const CanvasPlacement p = PlaceCanvas(QSizeF(1080, 1920), c.view);
        EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.view.width() << "x" << c.view.height();
        EXPECT_NEAR(p.origin.x(), c.origin.x(), 1e-9);
        EXPECT_NEAR(p.origin.y(), c.origin.y(), 1e-9);
        // Taking a point to the view and back must return it, because both directions have to use
        // the same scale and origin.
        const QPointF back = p.toCanvas(p.toView(QPointF(300, 700)));
        EXPECT_NEAR(back.x(), 300, 1e-9);
        EXPECT_NEAR(back.y(), 700, 1e-9);
    }
}

TEST(CameraFactory, ScenesAskingForTheDefaultCameraGetTheChosenOne) {
    CameraSettings asked;
    asked.requestedWidth = 640;
    // The chosen source fills in only what the scene left open; the width it asked for has to come
    // through unchanged.
    const CameraSettings chosen = DesktopCameraSettings(asked, "/tmp/sheet.avi");
    EXPECT_EQ(chosen.source, "/tmp/sheet.avi");
    EXPECT_EQ(chosen.requestedWidth, 640);
    EXPECT_TRUE(chosen.loop) << "a sample video keeps the preview going";
    EXPECT_TRUE(chosen.paceVideo) << "at its own frame rate";
    asked.source = "2";
    EXPECT_EQ(DesktopCameraSettings(asked, "/tmp/sheet.avi").source, "2") << "a named device stays";
}

}  // namespace
}  // namespace zenvor::desktop
