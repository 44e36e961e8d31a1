/*
 * Reads the platform's system version as a number, allows only the two landscape orientations to
 * autorotate, and after a rotation passes the director's GL surface size to the application.
 */
#include "app/RootViewController.h"

#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/PlatformProfile.h"

float RootViewController::systemVersion() {
    // strtof reads only the leading number, so "7.1.2" gives 7.1 and text with no number gives 0.
    return std::strtof(engine::PlatformProfile::current().systemVersion().c_str(), nullptr);
}

bool RootViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == kLandscapeRight || orientation == kLandscapeLeft;
}

void RootViewController::didRotateFromInterfaceOrientation(int /*fromOrientation*/) {
    auto* view =
        dynamic_cast<engine::GLViewImpl*>(engine::Director::getInstance()->getOpenGLView());
    engine::Application* application = engine::Application::getInstance();
    // The rotation is silently ignored when the director's view is not a GLViewImpl, has no EAGL
    // view, or no application exists.
    if (view == nullptr || view->getEAGLView() == nullptr || application == nullptr) return;
    application->applicationScreenSizeChanged(view->getEAGLView()->getWidth(),
                                              view->getEAGLView()->getHeight());
}
