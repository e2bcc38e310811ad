// Fit to width for captions whose translations run long.
#include "screen/LabelWrap.h"

#include <cmath>

void wrapText(engine::Label* label, float size) {
    if (!label) return;
    const float width = label->getRenderedTextSize().width;
    if (width <= 0.f) return; // nothing rendered, nothing to fit
    const float current = label->getFontSize();
    const float fitted = std::trunc(current * size / width);
    if (fitted < current && fitted >= 1.f) label->setFontSize(fitted);
}
