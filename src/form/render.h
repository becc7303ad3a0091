#pragma once
// Drawing the answer form with cairo: one drawing, to PDF for printing or to a
// bitmap at any resolution, blank or with a student's pencil marks.
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <cairo.h>
#include <opencv2/core.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"

namespace zenvor::form {

// Draws the whole page onto `cr`, whose user space must be paper millimetres
// (origin at the paper's top-left corner).
void DrawForm(cairo_t* cr, const FormGeometry& geometry, const FilledForm& form);

// The page as an 8-bit RGBA picture at `dpi`.
cv::Mat RenderPage(const FormGeometry& geometry, const FilledForm& form, double dpi);

// Writing a file: ok, or why not (a path that cannot be written is no bug): the
// system's reason, naming the file.
struct WriteOutcome {
    bool ok = true;
    std::string error;
};

WriteOutcome WriteFormPdf(const std::string& path, const FormGeometry& geometry,
                          const FilledForm& form);
// Several forms, one page each, in one PDF: a stack of sheets as a document feeder
// would deliver it.
WriteOutcome WriteFormsPdf(const std::string& path, const FormGeometry& geometry,
                           const std::vector<FilledForm>& forms);
WriteOutcome WriteFormPng(const std::string& path, const FormGeometry& geometry,
                          const FilledForm& form, double dpi);

// Every file the form tools write arrives whole or not at all (written beside, then
// renamed into place), readable by all as files a user makes usually are.
inline constexpr mode_t kOutputMode = 0644;
WriteOutcome WriteFileWhole(const std::string& path, std::string_view bytes);

}  // namespace zenvor::form
