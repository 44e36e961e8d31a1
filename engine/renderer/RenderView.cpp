/*
 * Keeps a copy of the visiting view in file globals, with a counter that moves when a newly set
 * view culls differently from the last.
 */
#include "engine/renderer/RenderView.h"

#include "engine/core/Vec4.h"

namespace engine {
namespace {

RenderView g_visitingView;
bool g_hasVisitingView = false;
unsigned int g_generation = 0;

bool cullsAlike(const RenderView& a, const RenderView& b) {
    return a.culls == b.culls && a.visibleRect.equals(b.visibleRect) &&
           a.viewProjectionMatrix == b.viewProjectionMatrix;
}

}  // namespace

float RenderView::getDepthInView(const Mat4& transform) const {
    const float* v = viewMatrix.m;
    const float* t = transform.m;
    // The view matrix's third row dotted with the transform's translation is camera-space z,
    // negated so points in front come out positive.
    return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

Vec2 RenderView::project(const Vec3& worldPoint) const {
    Vec4 clip;
    viewProjectionMatrix.transformVector(Vec4(worldPoint.x, worldPoint.y, worldPoint.z, 1.0f),
                                         &clip);
    const Size& size = visibleRect.size;
    // Dividing by w gives -1..1, mapped to 0..size; e.g. x/w = 0 gives width/2.
    return Vec2(size.width * (clip.x / clip.w + 1.0f) * 0.5f,
                size.height * (clip.y / clip.w + 1.0f) * 0.5f);
}

const RenderView* RenderView::getVisiting() {
    return g_hasVisitingView ? &g_visitingView : nullptr;
}

void RenderView::setVisiting(const RenderView* view) {
    // Clearing never moves the generation; the first view set after a clear always does.
    if (view && (!g_hasVisitingView || !cullsAlike(*view, g_visitingView))) ++g_generation;
    g_hasVisitingView = view != nullptr;
    if (view) {
        g_visitingView = *view;
    }
}

unsigned int RenderView::getVisitingGeneration() { return g_generation; }

}  // namespace engine
