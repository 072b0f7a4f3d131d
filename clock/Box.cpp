#include "Box.h"

#include <algorithm>

TBox TBox::Union(const TBox& other) const {
    if (other.Empty()) {
        return *this;
    }
    if (Empty()) {
        return other;
    }
    const int left = std::min(X, other.X);
    const int bottom = std::min(Y, other.Y);
    const int right = std::max(X + Width, other.X + other.Width);
    const int top = std::max(Y + Height, other.Y + other.Height);
    return {left, bottom, right - left, top - bottom};
}

bool TBox::Intersects(const TBox& other) const {
    return !Empty() && !other.Empty() && X < other.X + other.Width && other.X < X + Width &&
           Y < other.Y + other.Height && other.Y < Y + Height;
}
