/*
 * Keeps one file-wide pointer that the first constructor call fills, getInstance() reads and the
 * destructor clears.
 */
#include "engine/platform/Application.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
Application* currentApplication = nullptr;
}

Application::Application()
{
    if (currentApplication) {
        log("Application: a second application was created; the first one stays current");
        return;
    }
    currentApplication = this;
}

Application::~Application()
{
    // A second application never registered itself, so destroying it must leave the pointer alone.
    if (currentApplication == this) {
        currentApplication = nullptr;
    }
}

Application* Application::getInstance()
{
    return currentApplication;
}

} // namespace engine
