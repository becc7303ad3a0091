#pragma once
// The mark search's edge map: what cv::Canny(picture, edges, low, high) gives with its
// defaults (3 x 3 Sobel derivatives, the L1 gradient), bit for bit. The library's edge
// detector is built here for the SSE2 baseline and spends most of a search's time in it,
// a third of that on a window a mark's size; this one derives, thins and links in one
// pass over three rows at a time, in loops the compiler vectorises.
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace zenvor::scan {

// The working rows and maps of CannyEdges, kept by a caller across pictures.
struct CannyBuffers {
    std::vector<std::int16_t> rows;   // padded picture rows' derivatives and magnitudes
    std::vector<std::uint8_t> map;    // the edge map with a border of one pixel
    std::vector<std::uint8_t*> stack; // strong edge pixels whose neighbours are still to link
};

// `edges` (8-bit, 255 on an edge, 0 elsewhere) of the 8-bit grey `picture`, as cv::Canny
// with thresholds `low` and `high` (swapped when low is the larger) finds them.
// `buffers` may be null: fresh ones for this picture.
void CannyEdges(const cv::Mat& picture, cv::Mat& edges, double low, double high, CannyBuffers* buffers = nullptr);

}  // namespace zenvor::scan
