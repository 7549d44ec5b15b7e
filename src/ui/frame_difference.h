// Where one frame of a surface differs from the one before. A frame repeats most of the calls of
// the one before, in the same order: where only those repeated calls reach, its pixels are the
// ones already shown, since each call changes only pixels within its reach, always alike.
#pragma once

#include <QImage>
#include <QRect>
#include <span>

#include "ui/damage.h"
#include "ui/device_shape.h"

namespace caldovan {

// The pixels of an image of `bounds` that a call may change: exactly those of a shape written
// directly, else its reach.
void AddFootprint(const QRect& bounds, const DeviceShape& shape, Damage& damage);

// Adds the pixels that the calls of `before` and of `now` that the two do not have in common, in
// the same order, may change differently.
void AddDifferences(std::span<const DeviceShape> before, std::span<const DeviceShape> now,
                    const QRect& bounds, Damage& damage);

// Copies the pixels of `area`.
void CopyBox(const QImage& from, QImage& to, const QRect& area);

// Copies the pixels of `area` where `from` differs from `to`, and returns the rectangle that
// holds them (empty when none differ). Both images have the same size and format.
QRect CopyDifferences(const QImage& from, QImage& to, const QRect& area);

}  // namespace caldovan
