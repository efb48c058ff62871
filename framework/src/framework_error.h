/*
 * Routes the framework's messages through macros, so that the logged line number is that of the
 * place that raised them, and keeps the two texts for calls made while the framework is not
 * initialised.
 */
#pragma once
// The framework's one failure convention: ERROR line (source Kestrel), glfwTerminate(), std::runtime_error.
#include "core/log.h"

#define KST_ERROR(message) fatalError(kSourceKestrel, (message), __LINE__)
#define KST_WARNING(message) writeLogLine(LogTag::Warning, kSourceKestrel, (message), __LINE__)
#define KST_LOG(message) writeLogLine(LogTag::Log, kSourceKestrel, (message), __LINE__)

inline constexpr const char* kNotInitializedMessage =
    "Framework not initialized. Ensure to invoke kstInitFramework beforehand!";
inline constexpr const char* kAlreadyDestroyedMessage =
    "Framework not initialized. Ensure to not invoke kstDestroyFramework beforehand!";
