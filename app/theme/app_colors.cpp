/*
 * Expands the colour table of the header into three palettes and two parallel lists, one of member
 * pointers and one of names. Blending walks the member pointers, so a new row in the table is
 * blended without a change here.
 */
#include "app/theme/app_colors.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

QColor argb(quint32 value)
{
    // fromRgba keeps the alpha byte, which the QColor(QRgb) constructor ignores: 0x1A4CAF50 stays
    // at alpha 26.
    return QColor::fromRgba(value);
}

int lerpChannel(int a, int b, double t)
{
    // Rounds to nearest, so 117 to 176 at 0.5 gives 147. The clamp serves a t outside 0..1: 255 to
    // 74 at -0.2 gives 291, kept at 255.
    return std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255);
}

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

}  // namespace

AppColors AppColors::light()
{
    AppColors c;
#define ORVO_SET(name, light, ocean, dark) c.name = argb(light);
    ORVO_APP_COLORS(ORVO_SET)
#undef ORVO_SET
    return c;
}

AppColors AppColors::oceanBlue()
{
    AppColors c;
#define ORVO_SET(name, light, ocean, dark) c.name = argb(ocean);
    ORVO_APP_COLORS(ORVO_SET)
#undef ORVO_SET
    return c;
}

AppColors AppColors::dark()
{
    AppColors c;
#define ORVO_SET(name, light, ocean, dark) c.name = argb(dark);
    ORVO_APP_COLORS(ORVO_SET)
#undef ORVO_SET
    return c;
}

const std::array<QColor AppColors::*, AppColors::kFieldCount>& AppColors::fields()
{
    static const std::array<QColor AppColors::*, kFieldCount> list = {
#define ORVO_MEMBER(name, light, ocean, dark) &AppColors::name,
        ORVO_APP_COLORS(ORVO_MEMBER)
#undef ORVO_MEMBER
    };
    return list;
}

const std::array<const char*, AppColors::kFieldCount>& AppColors::fieldNames()
{
    static const std::array<const char*, kFieldCount> list = {
#define ORVO_NAME(name, light, ocean, dark) #name,
        ORVO_APP_COLORS(ORVO_NAME)
#undef ORVO_NAME
    };
    return list;
}

AppColors AppColors::lerp(const AppColors* other, double t) const
{
    if (!other) return *this;
    AppColors result;
    for (auto field : fields()) result.*field = lerpColor(this->*field, other->*field, t);
    return result;
}

}  // namespace orvo
