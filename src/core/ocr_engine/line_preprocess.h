#pragma once

#include <opencv2/core.hpp>

// Preparing a line image for the PP-OCR recognition model.
namespace tessera {

inline constexpr int REC_HEIGHT = 48;
// Trimmed lines wider than this (after scaling to REC_HEIGHT) are squeezed;
// real affix lines stay far below it, and it bounds the work per read.
inline constexpr int REC_MAX_WIDTH = 1920;

// Any 8-bit image as 3-channel BGR (grey and BGRA accepted); empty when the
// image cannot be used.
cv::Mat to_bgr(const cv::Mat& image);

// The columns that hold text: those whose brightest pixel stands at least
// `contrast` grey levels above the line's median (for dark text on a light
// ground, darkest below), widened by a quarter of the line height on each
// side. The model fed the untrimmed crop drops the characters at the ends
// ("+N" above all) and appends junk. Returns an empty rect when no column
// stands out, which is an empty line.
cv::Rect text_columns(const cv::Mat& bgr, int contrast = 45);

// Width of the line once scaled to REC_HEIGHT, as PP-OCR computes it.
int scaled_width(const cv::Size& size);

// The trimmed line scaled to REC_HEIGHT and normalised as PP-OCR does
// ((x / 255 - 0.5) / 0.5 per BGR channel), written into columns [0, width) of
// `blob` (CV_32F, N x 3 x REC_HEIGHT x W) at batch index `n`; the columns
// beyond stay 0, which is the padding.
void write_line_blob(const cv::Mat& bgr_line, int width, cv::Mat& blob, int n);

}  // namespace tessera
