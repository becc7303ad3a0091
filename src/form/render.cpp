/*
 * Draws one form page with cairo and delivers it as a PDF, a PNG or an RGBA matrix. The output
 * functions differ in the surface they create and the scale they set, then hand DrawForm a context
 * in paper millimetres. DrawForm paints the paper and its text, switches to sheet pixels for the
 * printed marked area, and lays the pencil marks over that print last. The PDF and PNG writers
 * stream cairo's bytes through WriteToFile into a ReplacingFile, and finished commits it only once
 * neither the file nor cairo has reported an error.
 */
#include "form/render.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <cairo-pdf.h>
#include <cairo.h>
#include <opencv2/imgproc.hpp>

#include "platform/stores/atomic_file.h"

namespace zenvor::form {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72;
constexpr const char* kFont = "DejaVu Sans";

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Reads the channels as red, green, blue in cairo's 0 to 1 range, not in OpenCV's usual blue-first
// order or as 8-bit levels.
void SetColour(cairo_t* cr, const cv::Scalar& c) { cairo_set_source_rgb(cr, c[0], c[1], c[2]); }

enum class Align { Left, Centre, Right };

// Text whose visual middle sits at y, aligned on x.
void Text(cairo_t* cr, const std::string& text, double x, double y, double size, Align align,
          bool bold = false) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // x_bearing runs from the pen origin to the ink's left edge, so subtracting it aligns the
    // visible ink and not the pen. Right-aligned at x = 100 with bearing 1 and width 10, the pen
    // starts at 89 and the ink spans 90 to 100.
    double left = x - e.x_bearing;
    if (align == Align::Centre) left = x - e.x_bearing - e.width / 2;
    if (align == Align::Right) left = x - e.x_bearing - e.width;
    // y_bearing is negative for ink above the baseline. With y = 50, y_bearing = -8 and height 8
    // the baseline lands at 54, so the ink spans 46 to 54 around y.
    cairo_move_to(cr, left, y - e.y_bearing - e.height / 2);
    cairo_show_text(cr, text.c_str());
}

// A filled square with corners rounded by `radius`.
void Square(cairo_t* cr, cv::Point2d centre, double side, double radius) {
    radius = std::min(radius, side / 2);  // a small centre square becomes a disc
    // Offset from the centre to each corner arc's own centre: side 20 and radius 3 give 7, so the
    // arcs reach out to 10. At the radius limit it is 0 and the four arcs form one circle.
    const double h = side / 2 - radius;
    // Drops the current point that cairo_show_text may have left; cairo_arc would otherwise join
    // it to the first corner with a line. The straight sides come from that same joining between
    // successive arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x + h, centre.y - h, radius, -M_PI / 2, 0);
    cairo_arc(cr, centre.x + h, centre.y + h, radius, 0, M_PI / 2);
    cairo_arc(cr, centre.x - h, centre.y + h, radius, M_PI / 2, M_PI);
    cairo_arc(cr, centre.x - h, centre.y - h, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Frame, ring, centre: drawn as three nested squares, dark, paper, dark.
void DrawMark(cairo_t* cr, const FormGeometry& g, cv::Point2d centre) {
    const MarkShape& m = g.mark;
    SetColour(cr, g.colours.ink);
    Square(cr, centre, m.side, m.corner);
    SetColour(cr, g.colours.paper);
    Square(cr, centre, m.side - 2 * m.frame, m.corner * 0.6);
    SetColour(cr, g.colours.ink);
    Square(cr, centre, m.centreSide(), m.corner * 0.6);
}

void DrawCodeCells(cairo_t* cr, const FormGeometry& g, const scan::Layout& layout) {
    SetColour(cr, g.colours.ink);
    const CodeCellShape& cell = g.codeCell;
    for (size_t i = 0; i < scan::kCodeCells.size(); ++i) {
        // A 1 at position i prints cell i and anything else leaves paper, so layout.code must have
        // at least as many characters as kCodeCells has entries.
        if (layout.code[i] != '1') continue;
        const double x = scan::kCodeCells[i][0];
        cairo_rectangle(cr, x - cell.width / 2, cell.top, cell.width, cell.bottom - cell.top);
        cairo_fill(cr);
    }
}

void Bubble(cairo_t* cr, const FormGeometry& g, scan::PixelPoint at, double diameter,
            const std::string& label) {
    SetColour(cr, g.colours.dropOut);
    cairo_set_line_width(cr, g.bubble.outline);
    cairo_new_sub_path(cr);
    cairo_arc(cr, at.x, at.y, diameter / 2, 0, 2 * M_PI);
    cairo_stroke(cr);
    Text(cr, label, at.x, at.y, diameter * g.bubble.letterSize, Align::Centre);
}

void DrawAnswerGrid(cairo_t* cr, const FormGeometry& g, const scan::Layout& layout) {
    const double d = BubbleDiameter(g, layout);
    for (int q = 0; q < layout.capacity; ++q) {
        for (int j = 0; j < 5; ++j)
            Bubble(cr, g, scan::BubbleCentre(layout, q, j), d, std::string(1, "ABCDE"[j]));
        const scan::PixelPoint a = scan::BubbleCentre(layout, q, 0);
        SetColour(cr, g.colours.dropOut);
        // The number's ink ends 3 sheet pixels left of the first bubble: centre 100 and diameter
        // 20 put its right edge at 87.
        Text(cr, std::to_string(q + 1), a.x - d / 2 - 3, a.y, 9, Align::Right, true);
    }
}

void DrawNumberBlock(cairo_t* cr, const FormGeometry& g, const scan::Layout& layout) {
    const double d = BubbleDiameter(g, layout);
    for (int column = 0; column < 5; ++column)
        for (int digit = 0; digit < 10; ++digit)
            Bubble(cr, g, scan::DigitCentre(layout, column, digit), d, std::to_string(digit));
    const double middle = (scan::DigitCentre(layout, 0, 0).x + scan::DigitCentre(layout, 4, 0).x) / 2;
    SetColour(cr, g.colours.dropOut);
    Text(cr, "ÖĞRENCİ NO", middle, layout.firstRow - d / 2 - 10, 10, Align::Centre, true);
}

// Inside the marked area, in sheet pixels.
void DrawMarkedArea(cairo_t* cr, const FormGeometry& g, const scan::Layout& layout) {
    SetColour(cr, g.colours.dropOut);
    Text(cr, "CEVAP KÂĞIDI", 490, 40, 16, Align::Centre, true);
    Text(cr, std::to_string(layout.capacity) + " SORU", 490, 62, 10, Align::Centre);
    DrawAnswerGrid(cr, g, layout);
    DrawNumberBlock(cr, g, layout);
    DrawCodeCells(cr, g, layout);
    for (const cv::Point2d& centre : MarkCentres(g)) DrawMark(cr, g, centre);
}

// Pencil over print: multiplying keeps the faint print visible through the graphite.
void Fill(cairo_t* cr, const FormGeometry& g, const FilledForm& form, scan::PixelPoint at,
          double diameter, double darkness) {
    const cv::Scalar& p = g.colours.pencil;
    const double k = std::clamp(darkness, 0.0, 1.0);
    // Each channel moves from white towards the pencil colour as k goes from 0 to 1: pencil 0.3 at
    // darkness 0.5 gives 0.65. White changes nothing under the multiply operator that DrawFills
    // sets, so darkness 0 leaves the print as it was.
    cairo_set_source_rgb(cr, 1 - k * (1 - p[0]), 1 - k * (1 - p[1]), 1 - k * (1 - p[2]));
    cairo_new_sub_path(cr);
    cairo_arc(cr, at.x, at.y, diameter * form.fillScale / 2, 0, 2 * M_PI);
    cairo_fill(cr);
}

void DrawFills(cairo_t* cr, const FormGeometry& g, const FilledForm& form) {
    const scan::Layout& layout = *form.layout;
    const double d = BubbleDiameter(g, layout);
    cairo_save(cr);
    // Stays in force for every Fill below; the save and restore around it return later drawing to
    // the operator in use before.
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    // Bit j of an answer stands for letter j, so 5 (binary 00101) fills A and C. Questions beyond
    // the end of form.answers stay unmarked, and answers beyond the capacity are ignored. A bubble
    // whose bit is clear still gets its residue when that is above 0.
    for (int q = 0; q < layout.capacity && q < static_cast<int>(form.answers.size()); ++q)
        for (int j = 0; j < 5; ++j)
            if (form.answers[q] & (1 << j))
                Fill(cr, g, form, scan::BubbleCentre(layout, q, j), d, form.DarknessOf(q, j));
            else if (q < static_cast<int>(form.residue.size()) && form.residue[q][j] > 0)
                Fill(cr, g, form, scan::BubbleCentre(layout, q, j), d, form.residue[q][j]);
    // Each column is a bit set as well: 128 fills the 7, and several bits fill several digits.
    for (int column = 0; column < 5; ++column)
        for (int digit = 0; digit < 10; ++digit)
            if (form.digits[column] & (1 << digit))
                Fill(cr, g, form, scan::DigitCentre(layout, column, digit), d, form.darkness);
    cairo_restore(cr);
}

// Outside the marked area, in paper millimetres: who filled the form and how.
void DrawPaperText(cairo_t* cr, const FormGeometry& g, const scan::Layout& layout) {
    const double s = g.paperWidthMm / 210;  // A5 text is A4 text scaled down
    const double left = g.markedOriginMm.x, right = left + g.markedWidthMm;
    // Text heights are measured from the marked area's top edge, minus going up the page, so the
    // text follows the area when its origin moves.
    const double top = g.markedOriginMm.y;
    SetColour(cr, g.colours.text);
    Text(cr, "Cevap Kâğıdı", g.paperWidthMm / 2, top - 80 * s, 8 * s, Align::Centre, true);
    Text(cr, std::to_string(layout.capacity) + " soruluk optik form", g.paperWidthMm / 2,
         top - 71 * s, 4 * s, Align::Centre);
    cairo_set_line_width(cr, 0.3 * s);
    const double fields[2] = {top - 60 * s, top - 50 * s};
    Text(cr, "Ad Soyad:", left, fields[0], 4 * s, Align::Left);
    Text(cr, "Sınıf / Şube:", left, fields[1], 4 * s, Align::Left);
    for (const double y : fields) {
        cairo_move_to(cr, left + 32 * s, y + 2 * s);
        cairo_line_to(cr, right, y + 2 * s);
        cairo_stroke(cr);
    }
    Text(cr, "Yuvarlakları kurşun kalemle tam doldurun; işaretlerin çevresine yazmayın.",
         g.paperWidthMm / 2, top - 34 * s, 3.2 * s, Align::Centre);
    Text(cr, "Form kodu " + std::string(layout.code), g.paperWidthMm / 2,
         top + g.markedHeightMm() + 16 * s, 3 * s, Align::Centre);
}

}  // namespace

void DrawForm(cairo_t* cr, const FormGeometry& g, const FilledForm& form) {
    const scan::Layout& layout = *form.layout;
    // Keeps the caller's millimetre space, because WriteFormsPdf draws page after page with one
    // context; without the restore the second page would start in the first one's sheet pixels.
    cairo_save(cr);
    SetColour(cr, g.colours.paper);
    cairo_paint(cr);
    DrawPaperText(cr, g, layout);
    // Translate before scale: the origin is in millimetres, and the other way round it would be
    // multiplied by the pixel scale.
    cairo_translate(cr, g.markedOriginMm.x, g.markedOriginMm.y);
    cairo_scale(cr, g.mmPerSheetPx(), g.mmPerSheetPx());
    DrawMarkedArea(cr, g, layout);
    DrawFills(cr, g, form);
    cairo_restore(cr);
}

cv::Mat RenderPage(const FormGeometry& g, const FilledForm& form, double dpi) {
    const double pxPerMm = dpi / kMmPerInch;
    const int w = static_cast<int>(std::lround(g.paperWidthMm * pxPerMm));
    const int h = static_cast<int>(std::lround(g.paperHeightMm * pxPerMm));
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), cairo_surface_destroy);
    {
        Context cr(cairo_create(surface.get()), cairo_destroy);
        cairo_scale(cr.get(), pxPerMm, pxPerMm);
        DrawForm(cr.get(), g, form);
    }
    // cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface.get());
    // RGB24 is one native-endian 32-bit word per pixel: B, G, R, unused on little-endian.
    const cv::Mat bgrx(h, w, CV_8UC4, cairo_image_surface_get_data(surface.get()),
                       cairo_image_surface_get_stride(surface.get()));
    cv::Mat rgba;
    cv::cvtColor(bgrx, rgba, cv::COLOR_BGRA2RGBA);
    // The fourth byte of RGB24 carries no defined value and has arrived as alpha, so it is
    // overwritten with opaque 255.
    cv::Mat alpha(h, w, CV_8UC1, cv::Scalar(255));
    cv::insertChannel(alpha, rgba, 3);
    return rgba;
}

namespace {

// cairo calls this for each chunk of output, with the ReplacingFile as closure. A failed write is
// returned as a cairo error, so it ends up in the status that finished receives.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<ReplacingFile*>(closure);
    return file->write(std::string_view(reinterpret_cast<const char*>(data), length)) ? CAIRO_STATUS_SUCCESS
                                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

// The file put in place when cairo and every write succeeded; else why not, in the
// system's words where a write failed (cairo's would only say a write failed).
WriteOutcome finished(ReplacingFile& file, cairo_status_t status) {
    if (!file.status()) return {false, file.status().error};
    if (status != CAIRO_STATUS_SUCCESS) return {false, std::string(cairo_status_to_string(status))};
    const IoResult done = file.commit();
    return {done.ok, done.error};
}

}  // namespace

WriteOutcome WriteFormPdf(const std::string& path, const FormGeometry& g, const FilledForm& form) {
    return WriteFormsPdf(path, g, {form});
}

WriteOutcome WriteFormsPdf(const std::string& path, const FormGeometry& g,
                           const std::vector<FilledForm>& forms) {
    // PDF surfaces are measured in points: 72 / 25.4 is about 2.835 per millimetre, making 210 mm
    // about 595.3.
    const double ptPerMm = kPointsPerInch / kMmPerInch;
    // Declared before the surface so that it is destroyed after it: cairo holds a pointer to this
    // file and may write through it until the surface is finished.
    ReplacingFile file(path, kOutputMode);
    if (!file.status()) return {false, file.status().error};
    Surface surface(cairo_pdf_surface_create_for_stream(WriteToFile, &file, g.paperWidthMm * ptPerMm,
                                                        g.paperHeightMm * ptPerMm),
                    cairo_surface_destroy);
    {
        Context cr(cairo_create(surface.get()), cairo_destroy);
        cairo_scale(cr.get(), ptPerMm, ptPerMm);
        for (const FilledForm& form : forms) {
            DrawForm(cr.get(), g, form);
            cairo_show_page(cr.get());
            if (!file.status()) break;  // a full disk: no use drawing the rest
        }
    }
    // Finishing writes the remaining PDF data through WriteToFile, so it must come before the
    // status is read and the file committed.
    cairo_surface_finish(surface.get());
    return finished(file, cairo_surface_status(surface.get()));
}

WriteOutcome WriteFormPng(const std::string& path, const FormGeometry& g, const FilledForm& form,
                          double dpi) {
    const double pxPerMm = dpi / kMmPerInch;
    const int w = static_cast<int>(std::lround(g.paperWidthMm * pxPerMm));
    const int h = static_cast<int>(std::lround(g.paperHeightMm * pxPerMm));
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), cairo_surface_destroy);
    {
        Context cr(cairo_create(surface.get()), cairo_destroy);
        cairo_scale(cr.get(), pxPerMm, pxPerMm);
        DrawForm(cr.get(), g, form);
    }
    // Checked before the file is opened, so a bitmap cairo could not create, such as one too
    // large, is reported without starting any output.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return {false, path + ": " + cairo_status_to_string(cairo_surface_status(surface.get()))};
    ReplacingFile file(path, kOutputMode);
    if (!file.status()) return {false, file.status().error};
    return finished(file, cairo_surface_write_to_png_stream(surface.get(), WriteToFile, &file));
}

WriteOutcome WriteFileWhole(const std::string& path, std::string_view bytes) {
    ReplacingFile file(path, kOutputMode);
    file.write(bytes);
    const IoResult done = file.commit();
    return {done.ok, done.error};
}

}  // namespace zenvor::form
