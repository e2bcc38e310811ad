// Launch: fix the design resolution and show the splash.
#include "AppDelegate.h"

#include "SplashActivity.h"

using namespace engine;

bool AppDelegate::applicationDidFinishLaunching() {
    Director* d = Director::getInstance();
    d->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    d->setDisplayStats(false);
    d->setAnimationInterval(1.0 / 60.0);
    d->runWithScene(SplashActivity::scene().get());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { Director::getInstance()->startAnimation(); }
