#pragma once

// A box of whole pixels in window coordinates as GL counts them: x from the left, y from the
// bottom, the pixels X to X + Width - 1 and Y to Y + Height - 1.
struct TBox {
    int X = 0, Y = 0, Width = 0, Height = 0;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(Width) * Height; }
    // The smallest box holding both.
    TBox Union(const TBox& other) const;
    bool Intersects(const TBox& other) const;
    bool operator==(const TBox&) const = default;
};
