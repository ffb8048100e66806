#pragma once

// Positions on the game's screens are written once for a 1920 x 1080 client
// area and scaled per axis to the real one.
namespace tessera {

// (x1, y1, x2, y2), far edges exclusive.
struct Region {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    friend bool operator==(const Region&, const Region&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Vertical span (y_start, y_end) of one affix line.
struct LineSpan {
    int y_start = 0;
    int y_end = 0;
};

// Truncated toward zero, like every scaled coordinate of the system.
inline int scale_coord(int value, double factor) {
    return static_cast<int>(value * factor);
}

inline Region scale_region(const Region& r, double scale_x, double scale_y) {
    return {scale_coord(r.x1, scale_x), scale_coord(r.y1, scale_y), scale_coord(r.x2, scale_x),
            scale_coord(r.y2, scale_y)};
}

inline Point scale_point(const Point& p, double scale_x, double scale_y) {
    return {scale_coord(p.x, scale_x), scale_coord(p.y, scale_y)};
}

}  // namespace tessera
