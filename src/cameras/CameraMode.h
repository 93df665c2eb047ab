#pragma once

// The player camera's views.
enum class CameraMode : int { Chase = 0, Fixed = 1, FirstPerson = 2 };
