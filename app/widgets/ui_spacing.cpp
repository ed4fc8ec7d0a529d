/*
 * Builds blank widgets that hold a gap open along one axis and leave the other to the layout.
 */
#include "app/widgets/ui_spacing.h"

#include <QWidget>

namespace orvo {

namespace {
QWidget* spacer(QWidget* parent, int width, int height)
{
    auto* box = new QWidget(parent);
    // Zero means the axis is not fixed: (8, 0) is 8 wide and free in height.
    if (width > 0) box->setFixedWidth(width);
    if (height > 0) box->setFixedHeight(height);
    return box;
}
}  // namespace

QWidget* UISpacing::horizontalSpaceSmall(QWidget* parent) { return spacer(parent, 8, 0); }
QWidget* UISpacing::horizontalSpaceLarge(QWidget* parent) { return spacer(parent, 32, 0); }
QWidget* UISpacing::verticalSpaceMedium(QWidget* parent) { return spacer(parent, 0, 16); }
QWidget* UISpacing::verticalSpaceLarge(QWidget* parent) { return spacer(parent, 0, 32); }

}  // namespace orvo
