#pragma once

#include <QWidget>

namespace viewer {

// Control positions and sizes are single-precision pixel values; Qt widgets hold whole pixels.
// A value is rounded to the nearest pixel, and a size below zero is held as zero.

float widthOf(const QWidget& control);
float heightOf(const QWidget& control);

void setTop(QWidget& control, float top);
void setWidth(QWidget& control, float width);
void setHeight(QWidget& control, float height);

// The whole pixels a widget takes for a size, from 0 to the largest size Qt accepts.
int sizeInPixels(float size);

} // namespace viewer
